#pragma once

#include "sync/sync_http_client.h"

#include <QNetworkAccessManager>

// Sync's HTTP exchange over QtNetwork: one manager for the life of the service.
class NetworkSyncHttpClient : public SyncHttpClient {
public:
    QCoro::Task<SyncHttpReply> post(QUrl url, QByteArray body, std::chrono::milliseconds limit) override;

private:
    QNetworkAccessManager m_manager;
};
