/*
 * A scripted HTTP client for sync tests: post records each URL and body in order, then replies
 * with what answer returns, or with a default reply when no answer is set; the time limit is
 * ignored.
 */
#pragma once

#include "model/json.h"
#include "sync/sync_http_client.h"

#include <QList>

#include <functional>

// Answers each request with what the test's function gives; records what was sent.
class FakeSyncHttp : public SyncHttpClient {
public:
    struct Sent {
        QUrl url;
        QByteArray body;
    };
    std::function<SyncHttpReply(const QUrl &, const QByteArray &)> answer;
    QList<Sent> sent;

    QCoro::Task<SyncHttpReply> post(QUrl url, QByteArray body, std::chrono::milliseconds) override
    {
        sent.append({url, body});
        co_return answer ? answer(url, body) : SyncHttpReply{};
    }
};

// Builds a reply with its first flag set and the given status, content type and body.
inline SyncHttpReply httpReply(int status, QByteArray body, QByteArray contentType = "application/json")
{
    return SyncHttpReply{true, status, std::move(contentType), std::move(body)};
}
