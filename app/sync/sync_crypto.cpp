/*
 * Wraps OpenSSL and Qt hashing for encrypted sync: random bytes, HMAC-SHA256, a password
 * derivation that pauses between chunks of iterations, AES-256-GCM sealing and opening of base64
 * blobs, and hex ids and digests. A blob that encryptSyncBytes writes is read back by
 * decryptSyncBlob with the same key: nonce, ciphertext, then tag. The text wrappers run sealing or
 * opening on a thread-pool worker and resume the coroutine with its result.
 */
#include "sync/sync_crypto.h"

#include "model/async.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QStringDecoder>
#include <QtConcurrentRun>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace {
// Iterations of one block between two pauses of the derivation.
constexpr int kdfChunk = 2000;

// Owns one cipher context so that every throw or early return frees it; ctx may be null when
// allocation fails, which both cipher functions test first.
struct CipherContext {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// OpenSSL takes unsigned char pointers; these view a QByteArray's storage without copying.
const unsigned char *bytes(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }
unsigned char *bytes(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }
} // namespace

QByteArray syncRandomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(bytes(out), count) != 1)
        throw std::runtime_error("The secure random source failed");
    return out;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    QByteArray out(32, Qt::Uninitialized);
    // SHA-256 gives 32 bytes, so out is filled exactly.
    unsigned int length = 32;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), bytes(data), size_t(data.size()), bytes(out), &length))
        throw std::runtime_error("HMAC failed");
    return out;
}

QCoro::Task<QByteArray> deriveSyncKeys(QString password, QByteArray salt, int iterations, int length)
{
    const QByteArray secret = password.toUtf8();
    QByteArray derived;
    // Each block is one HMAC output of 32 bytes; the default length of 64 takes two blocks, and
    // the truncate below trims any excess.
    for (quint32 block = 1; derived.size() < length; ++block) {
        QByteArray first = salt;
        // The first input of a block is the salt followed by the block number in big-endian order,
        // for example 00 00 00 01 for block 1.
        first.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
        QByteArray u = hmacSha256(secret, first);
        QByteArray t = u;
        // With 60000 iterations, i runs to 59999 and pauses at 2000, 4000 and so on up to 58000:
        // 29 pauses per block.
        for (int i = 1; i < iterations; ++i) {
            if (i % kdfChunk == 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            u = hmacSha256(secret, u);
            // t accumulates the XOR of every u in the chain; both are 32 bytes long.
            for (int j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        derived.append(t);
    }
    derived.truncate(length);
    co_return derived;
}

QString encryptSyncBytes(const QByteArray &key, const QByteArray &plaintext)
{
    if (key.size() != syncKeyLength)
        throw std::runtime_error("no sync encryption key");
    // The random nonce is written first and also serves as the IV, so the blob carries it for
    // decryption.
    QByteArray out = syncRandomBytes(syncNonceLength);
    // Layout is nonce, ciphertext, tag: a 21-byte plaintext gives 12 + 21 + 16 = 49 bytes, or 68
    // base64 characters.
    out.resize(syncNonceLength + plaintext.size() + syncTagLength);
    CipherContext c;
    int written = 0;
    unsigned char *cipher = bytes(out) + syncNonceLength;
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, syncNonceLength, nullptr) != 1
        || EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(out)) != 1
        || EVP_EncryptUpdate(c.ctx, cipher, &written, bytes(plaintext), int(plaintext.size())) != 1
        || EVP_EncryptFinal_ex(c.ctx, cipher + written, &written) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, syncTagLength, cipher + plaintext.size()) != 1)
        throw std::runtime_error("encryption failed");
    return QString::fromLatin1(out.toBase64());
}

std::optional<QByteArray> decryptSyncBlob(const QByteArray &key, const QByteArray &blob)
{
    if (key.size() != syncKeyLength)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(blob, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < syncNonceLength + syncTagLength)
        return std::nullopt;
    const QByteArray &raw = decoded.decoded;
    // A 49-byte blob leaves 49 - 12 - 16 = 21 bytes of ciphertext.
    const int cipherLength = int(raw.size()) - syncNonceLength - syncTagLength;
    QByteArray tag = raw.right(syncTagLength);
    QByteArray plain(cipherLength, Qt::Uninitialized);
    CipherContext c;
    int written = 0;
    // The expected tag must be set before the final step, which fails when the tag does not match
    // the key, nonce and ciphertext.
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, syncNonceLength, nullptr) != 1
        || EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(raw)) != 1
        || EVP_DecryptUpdate(c.ctx, bytes(plain), &written, bytes(raw) + syncNonceLength, cipherLength) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, syncTagLength, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(c.ctx, bytes(plain) + written, &written) != 1)
        return std::nullopt;
    // A stateless decoder checks only this buffer; its text is discarded, since only hasError
    // decides.
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = strict.decode(plain);
    if (strict.hasError())
        return std::nullopt;
    Q_UNUSED(text);
    return plain;
}

QCoro::Task<QString> encryptSyncText(QByteArray key, QString text)
{
    // Futures are bound to locals before they are awaited (g++ 12 destroys temporaries of a
    // co_await operand twice).
    const QByteArray utf8 = text.toUtf8();
    QFuture<QString> sealed = QtConcurrent::run([key, utf8] { return encryptSyncBytes(key, utf8); });
    co_return co_await sealed;
}

QCoro::Task<std::optional<QString>> decryptSyncText(QByteArray key, QString blob)
{
    const QByteArray b = blob.toLatin1();
    QFuture<std::optional<QByteArray>> opened = QtConcurrent::run([key, b] { return decryptSyncBlob(key, b); });
    const std::optional<QByteArray> plain = co_await opened;
    if (!plain)
        co_return std::nullopt;
    // plain has already passed the strict UTF-8 check, so this conversion replaces nothing.
    co_return QString::fromUtf8(*plain);
}

QString syncDocumentId(const QByteArray &hmacKey, const QString &documentKey)
{
    return QString::fromLatin1(hmacSha256(hmacKey, documentKey.toUtf8()).toHex());
}

QByteArray syncDigest(const QByteArray &utf8)
{
    return QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex();
}
