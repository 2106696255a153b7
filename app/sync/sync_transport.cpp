/*
 * Sends each sync operation as an HTTP POST and turns the reply into a checked JSON object. A
 * process-wide connection slot, which SyncConnectionScope can override for its lifetime, supplies
 * the base address, falling back to the build-time default. postSyncOperation serializes the body
 * and hands off to postSyncOperationBody. That builds the address, refuses bases that are not
 * allowed, and posts with `limit`. readSyncReply then decodes the body, maps failures to SyncError
 * and checks the members the operation needs.
 */
#include "sync/sync_transport.h"

#include "model/logging.h"
#include "sync/sync_error.h"

#include <QStringDecoder>

namespace {
// A function-local static, so the slot exists from its first use; SyncConnectionScope swaps its
// contents while the scope lives.
SyncConnection &connectionSlot()
{
    static SyncConnection c;
    return c;
}

// The charset the content type names; UTF-8 when it names none.
QString replyText(const SyncHttpReply &reply)
{
    QByteArray charset = "utf-8";
    // The last "charset=" parameter wins, with quotes stripped: "application/json;
    // charset=\"ISO-8859-1\"" decodes as ISO-8859-1, and an unknown name falls back to UTF-8.
    for (const QByteArray &part : reply.contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', "");
    }
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(reply.body);
}

bool hasNeededMembers(const QString &operation, const OrderedJson &reply)
{
    if (operation == QLatin1String("state"))
        return reply.contains("ready") && reply["ready"].is_boolean();
    if (operation == QLatin1String("pull"))
        return reply.contains("items") && reply["items"].is_array() && reply.contains("seq")
            && reply["seq"].is_number_integer();
    if (operation == QLatin1String("push"))
        return reply.contains("accepted") && reply["accepted"].is_array();
    // Operations not named above pass with any object.
    return true;
}
} // namespace

const SyncConnection &syncConnection() { return connectionSlot(); }

QString syncBaseAddress()
{
    const QString base = connectionSlot().baseAddress;
    // An empty address in the slot means the compiled-in base.
    return base.isEmpty() ? QStringLiteral(TARNWELL_SYNC_BASE) : base;
}

SyncConnectionScope::SyncConnectionScope(SyncConnection connection) : ScopedOverride(connectionSlot(), std::move(connection)) {}

bool isAllowedSyncBase(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QString host = url.host();
    return url.scheme() == QLatin1String("http")
        && (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

SyncTransport::SyncTransport(std::shared_ptr<SyncHttpClient> client, QString baseAddress)
    : m_client(std::move(client)), m_base(std::move(baseAddress))
{
}

QCoro::Task<OrderedJson> SyncTransport::postSyncOperation(QString operation, OrderedJson body)
{
    const std::string text = body.dump();
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    co_return co_await postSyncOperationBody(operation, bytes);
}

QCoro::Task<OrderedJson> SyncTransport::postSyncOperationBody(QString operation, QByteArray body)
{
    const QUrl url(m_base + QStringLiteral("/api/sync/") + operation);
    // Checked before anything is sent, so a plain-http remote base never receives the body.
    if (!m_client || !isAllowedSyncBase(url)) {
        qCWarning(lcSync) << "No usable sync server address or client";
        throw SyncError(SyncMessages::noConnection());
    }
    const SyncHttpReply reply = co_await m_client->post(url, body, limit);
    co_return readSyncReply(operation, reply);
}

OrderedJson readSyncReply(const QString &operation, const SyncHttpReply &reply)
{
    // An oversized reply is refused before the received flag is looked at.
    if (reply.tooLarge)
        throw SyncError(SyncMessages::unreadableReply());
    if (!reply.received)
        throw SyncError(SyncMessages::noConnection());
    std::optional<OrderedJson> decoded = parseJson(replyText(reply));
    const bool isObject = decoded && decoded->is_object();
    // The status is checked before the shape: 409 with {"error":"busy"} throws the error's text
    // form, while 409 with a non-object body throws failedWithStatus(409).
    if (reply.status >= 400) {
        if (isObject && decoded->contains("error") && !(*decoded)["error"].is_null())
            throw SyncError(jsonTextForm((*decoded)["error"]));
        throw SyncError(SyncMessages::failedWithStatus(reply.status));
    }
    // A captive portal or a broken proxy answers 200 too: what is not the operation's
    // reply must never read as "nothing accepted" or "no space yet".
    if (!isObject || !hasNeededMembers(operation, *decoded)) {
        qCWarning(lcSync).noquote() << "Unreadable reply to" << operation << "status" << reply.status;
        throw SyncError(SyncMessages::unreadableReply());
    }
    return std::move(*decoded);
}
