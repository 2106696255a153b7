#pragma once

// The one HTTP exchange sync needs: a JSON POST and its reply. The platform layer
// implements it with QtNetwork; tests and benchmarks may install their own.

#include "model/scoped_override.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

struct SyncHttpReply {
    // False when nothing complete came back: no network, a refused or dropped connection,
    // a protocol error, or the time limit.
    bool received = false;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    // The body was larger than syncReplyLimit and was not read to its end.
    bool tooLarge = false;
};

// The largest reply body a client reads: a full store's pull page is a small part of it.
inline constexpr qsizetype syncReplyLimit = qsizetype(64) * 1024 * 1024;

class SyncHttpClient {
public:
    virtual ~SyncHttpClient() = default;
    // Sends the body as "application/json; charset=utf-8", once: a dropped exchange is not
    // sent again. The whole exchange (sending, status and complete body) must end within the
    // limit, else it is aborted. Any status is a reply, read with its body. Never throws.
    virtual QCoro::Task<SyncHttpReply> post(QUrl url, QByteArray body, std::chrono::milliseconds limit) = 0;
};

// Where sync requests go: the client and the server's base address (scheme and host).
struct SyncConnection {
    std::shared_ptr<SyncHttpClient> client;
    // Empty: the build's TARNWELL_SYNC_BASE.
    QString baseAddress;
};

const SyncConnection &syncConnection();
// The base address in force: the connection's, else the build setting.
QString syncBaseAddress();

class SyncConnectionScope : ScopedOverride<SyncConnection> {
public:
    explicit SyncConnectionScope(SyncConnection connection);
};
