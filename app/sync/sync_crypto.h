#pragma once

// The keys, blobs and document ids of end-to-end encrypted sync (OpenSSL).

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

inline constexpr int syncKdfIterations = 60000;
inline constexpr int syncKeyLength = 32;
inline constexpr int syncSaltLength = 16;
inline constexpr int syncNonceLength = 12;
inline constexpr int syncTagLength = 16;
// The plaintext of every verifier: fixed, 21 ASCII characters, the same in every build.
inline constexpr char syncCheckText[] = "tarnwell-sync-check-1";

// Secure random bytes; throws std::runtime_error when the source fails.
QByteArray syncRandomBytes(int count);

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data);
// PBKDF2-HMAC-SHA256 built on the HMAC above; between chunks of iterations it yields to the
// event loop so that the window keeps responding.
QCoro::Task<QByteArray> deriveSyncKeys(QString password, QByteArray salt, int iterations = syncKdfIterations,
                                       int length = 2 * syncKeyLength);

// nonce + ciphertext + tag, standard base64. Throws std::runtime_error when the cipher fails.
QString encryptSyncBytes(const QByteArray &key, const QByteArray &plaintext);
// The UTF-8 plaintext of a blob; nothing when it is not base64, too short, fails its tag,
// the key is missing, or the plaintext is not UTF-8. Never throws.
std::optional<QByteArray> decryptSyncBlob(const QByteArray &key, const QByteArray &blob);

// The same on a worker thread.
QCoro::Task<QString> encryptSyncText(QByteArray key, QString text);
QCoro::Task<std::optional<QString>> decryptSyncText(QByteArray key, QString blob);

// HMAC-SHA256 of the document key, 64 lowercase hex characters.
QString syncDocumentId(const QByteArray &hmacKey, const QString &documentKey);
// SHA-1 of a document text, 40 lowercase hex characters.
QByteArray syncDigest(const QByteArray &utf8);
