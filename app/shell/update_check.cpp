/*
 * Asks the download server once per app id for a newer published version. checkForUpdateOnce
 * creates a cached UpdateCheck and detaches runCheck, which awaits fetchPublishedVersion and
 * stores the result through finish. finish then emits finished for the buttons watching it.
 */
#include "shell/update_check.h"

#include "model/async.h"
#include "screens/screen_services.h"
#include "shell/http_getter.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <map>
#include <memory>

namespace {
bool isPlainAppId(const QString &appId)
{
    // Only letters, digits, underscore and hyphen are allowed, so the id cannot add slashes, dots
    // or queries to the URL.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(appId).hasMatch();
}

QCoro::Task<> runCheck(UpdateCheck *check, HttpGetter *http, QString base, QString appId)
{
    std::optional<QString> version = co_await fetchPublishedVersion(http, std::move(base), std::move(appId));
    check->finish(std::move(version));
}
} // namespace

std::optional<QString> usableServerBase(const QString &base)
{
    QString trimmed = base;
    while (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        return std::nullopt;
    if (url.scheme() == u"https")
        return trimmed;
    const QHostAddress address(url.host());
    if (url.scheme() == u"http" && (url.host() == u"localhost" || address.isLoopback()))
        return trimmed;
    return std::nullopt;
}

QUrl publishedVersionUrl(const QString &base, const QString &appId)
{
    return QUrl(base + QStringLiteral("/downloads/") + appId + QStringLiteral(".version"));
}

QUrl installerDownloadLink(const QString &base, const QString &appId)
{
    return QUrl(base + QStringLiteral("/downloads/") + appId + QStringLiteral("-setup.exe"));
}

QCoro::Task<std::optional<QString>> fetchPublishedVersion(HttpGetter *http, QString base, QString appId)
{
    const std::optional<QString> server = usableServerBase(base);
    if (!http || !server || !isPlainAppId(appId))
        co_return std::nullopt;
    std::optional<HttpReply> reply;
    try {
        const QUrl url = publishedVersionUrl(*server, appId);
        reply = co_await http->get(url, updateCheckTimeout);
    } catch (...) {
        // A failed check is no news: the header simply offers nothing.
        co_return std::nullopt;
    }
    // A missing reply or any status other than 200, such as 404 for an unpublished id, yields
    // nothing.
    if (!reply || reply->status != 200)
        co_return std::nullopt;
    co_return newerPublishedVersion(reply->body);
}

void UpdateCheck::finish(std::optional<QString> version)
{
    m_version = std::move(version);
    m_done = true;
    Q_EMIT finished();
}

UpdateCheck *checkForUpdateOnce(const QString &appId)
{
    // Never emptied: a failed check is not repeated before the next start.
    static std::map<QString, std::unique_ptr<UpdateCheck>> cache;
    // operator[] inserts an empty pointer for a new id, which the code below fills. The returned
    // pointer stays valid because entries are never removed.
    std::unique_ptr<UpdateCheck> &check = cache[appId];
    if (!check) {
        const ScreenServices &services = screenServices();
        const QString base = usableServerBase(services.downloadServerBase).value_or(QString());
        check = std::make_unique<UpdateCheck>(base, appId);
        detach(runCheck(check.get(), services.httpGetter, services.downloadServerBase, appId),
               QStringLiteral("Update check"));
    }
    return check.get();
}
