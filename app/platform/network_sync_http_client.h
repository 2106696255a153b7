#pragma once

#include "sync/sync_http_client.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <memory>

// Sync's HTTP exchange: one HTTP/1.1 POST at a time over a socket of its own (TLS for
// https), kept open between the requests of a run. Each request is written whole with
// TCP_NODELAY, and it is sent once: a connection that drops before the complete reply is
// no reply, never a second copy of the request.
class NetworkSyncHttpClient : public SyncHttpClient {
public:
    NetworkSyncHttpClient();
    ~NetworkSyncHttpClient() override;
    QCoro::Task<SyncHttpReply> post(QUrl url, QByteArray body, std::chrono::milliseconds limit) override;

    // A reply body larger than this is refused after reading no more than this.
    qsizetype replyLimit = syncReplyLimit;

private:
    struct Exchange;
    std::unique_ptr<QTcpSocket> connectionFor(const QUrl &url);

    std::unique_ptr<QTcpSocket> m_socket;
    QString m_peer; // scheme, host and port of m_socket
    QElapsedTimer m_idle;
};
