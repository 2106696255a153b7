#include "platform/network_http_getter.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

QCoro::Task<std::optional<HttpReply>> NetworkHttpGetter::get(QUrl url, std::chrono::milliseconds limit)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The reply goes with the manager when the manager goes first.
    const QPointer<QNetworkReply> reply = m_manager.get(request);
    const auto release = qScopeGuard([&reply] {
        if (reply)
            reply->deleteLater();
    });
    QNetworkReply *r = reply.data();
    // The limit holds for the whole reply: a server that trickles its body is cut off too.
    QTimer::singleShot(limit, r, [r] { r->abort(); });
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [r](qint64 received, qint64) {
        if (received > maxBodyBytes)
            r->abort();
    });
    co_await r;
    if (!reply)
        co_return std::nullopt;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 200 are the connection's (refused, closed early, timed out, aborted); the
    // others stand for an HTTP status, which the caller judges.
    if (!status.isValid() || (reply->error() != QNetworkReply::NoError && int(reply->error()) < 200))
        co_return std::nullopt;
    co_return HttpReply{status.toInt(), reply->readAll()};
}
