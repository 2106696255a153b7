#pragma once

#include "model/json.h"
#include "sync/sync_http_client.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

inline constexpr std::chrono::seconds syncRequestLimit{30};

// Sends the sync operations to "<base>/api/sync/<operation>" and reads their replies.
class SyncTransport {
public:
    SyncTransport(std::shared_ptr<SyncHttpClient> client, QString baseAddress);

    // The reply object. Throws SyncError: "No connection…" when the exchange failed, the
    // reply's "error" or "Sync failed (N)." for a status of 400 or more, and "the reply
    // could not be read" for a reply that is not an object or lacks what the operation
    // needs. Nothing is sent to a base address that is not https (loopback excepted).
    QCoro::Task<OrderedJson> postSyncOperation(QString operation, OrderedJson body);
    // The same with the body's JSON text made elsewhere (a worker).
    QCoro::Task<OrderedJson> postSyncOperationBody(QString operation, QByteArray body);

    std::chrono::milliseconds limit = syncRequestLimit;

private:
    std::shared_ptr<SyncHttpClient> m_client;
    QString m_base;
};

// The reply object of one operation from what the server sent; throws SyncError as
// postSyncOperation does.
OrderedJson readSyncReply(const QString &operation, const SyncHttpReply &reply);

// True for https, and for http to a loopback host.
bool isAllowedSyncBase(const QUrl &url);
