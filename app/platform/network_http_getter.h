#pragma once

#include "shell/http_getter.h"

#include <QNetworkAccessManager>

// HttpGetter over Qt's network access. Replies larger than maxBodyBytes are cut off and
// count as failed.
class NetworkHttpGetter final : public HttpGetter {
public:
    static constexpr qint64 maxBodyBytes = 64 * 1024;

    QCoro::Task<std::optional<HttpReply>> get(QUrl url, std::chrono::milliseconds limit) override;

private:
    QNetworkAccessManager m_manager;
};
