/*
 * Reads secure values with every failure turned into nothing, and keeps the installation's
 * identifier: a stored one that fits the pattern is reused, otherwise fresh random bytes are drawn
 * and written back.
 */
#include "store/secure_values.h"

#include "model/logging.h"

#include <QByteArray>
#include <QRegularExpression>

#include <openssl/rand.h>

#include <exception>
#include <stdexcept>

namespace {
constexpr int deviceIdBytes = 24;

QString newDeviceId()
{
    QByteArray bytes(deviceIdBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), deviceIdBytes) != 1)
        throw std::runtime_error("The secure random source failed");
    // 24 bytes give exactly 32 base64url characters, so no padding is dropped.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
} // namespace

QCoro::Task<std::optional<QString>> secureRead(SecureStore &store, QString key)
{
    try {
        co_return co_await store.read(key);
    } catch (const std::exception &e) {
        qCWarning(lcStore).noquote() << "Secure store read failed:" << e.what();
    } catch (...) {
        qCWarning(lcStore) << "Secure store read failed";
    }
    co_return std::nullopt;
}

QCoro::Task<QString> deviceId(SecureStore &store)
{
    // Accepts 22 to 64 characters of the base64url alphabet; a new 32-character id fits.
    static const QRegularExpression valid(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{22,64}")));
    const std::optional<QString> stored = co_await secureRead(store, deviceIdStoreKey);
    if (stored && valid.match(*stored).hasMatch())
        co_return *stored;
    const QString id = newDeviceId();
    // A failed write propagates, so no id is returned that was not stored.
    co_await store.write(deviceIdStoreKey, id);
    co_return id;
}
