#pragma once

// One HTTP GET, for the update check. The platform layer implements it over the network;
// tests put a fake or a local server behind it.

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>

struct HttpReply {
    int status = 0;
    QByteArray body;
};

class HttpGetter {
public:
    virtual ~HttpGetter() = default;
    // The status and the whole body; nothing when no complete reply arrived within the
    // limit (counted for the request and the whole reply) or the connection failed.
    virtual QCoro::Task<std::optional<HttpReply>> get(QUrl url, std::chrono::milliseconds limit) = 0;
};
