/*
 * Checks the sync crypto helpers against OpenSSL and against tampering: key derivation, blob
 * encryption and decryption, keyed document ids and digests.
 */
#include "support/test_util.h"
#include "sync/sync_crypto.h"

#include <QRegularExpression>

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace {
// Reference derivation straight from OpenSSL, PBKDF2 with HMAC-SHA256, to compare deriveSyncKeys'
// defaults with.
QByteArray openSslPbkdf2(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray out(length, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      int(salt.size()), iterations, EVP_sha256(), length, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

QByteArray key(char fill) { return QByteArray(32, fill); }

TEST(SyncCrypto, DerivationMatchesTheOneShotFunctionAndThePublishedVector)
{
    // RFC 7914, section 11.
    EXPECT_EQ(runTask(deriveSyncKeys(QStringLiteral("passwd"), QByteArrayLiteral("salt"), 1, 64)).toHex(),
              QByteArrayLiteral("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
    const QByteArray salt = syncRandomBytes(16);
    const QString password = QStringLiteral("  mot de passe é 😀");
    const QByteArray derived = runTask(deriveSyncKeys(password, salt));
    // Shows that the default derivation equals 60000 iterations with 64 output bytes over the
    // password's UTF-8, spaces and emoji included.
    EXPECT_EQ(derived, openSslPbkdf2(password.toUtf8(), salt, 60000, 64));
    EXPECT_NE(derived, runTask(deriveSyncKeys(password, syncRandomBytes(16))));
}

TEST(SyncCrypto, BlobsOpenOnlyWhole)
{
    const QByteArray plain = QStringLiteral("{\"key\":\"cars/1\",\"json\":\"ü\"}").toUtf8();
    const QString a = encryptSyncBytes(key('a'), plain);
    const QString b = encryptSyncBytes(key('a'), plain);
    // Two encryptions of the same text differ, yet both open, so encryption is not deterministic.
    EXPECT_NE(a, b);
    // A blob's overhead is a fixed 28 bytes, whatever the plaintext length.
    EXPECT_EQ(QByteArray::fromBase64(a.toLatin1()).size(), plain.size() + 28);
    EXPECT_EQ(decryptSyncBlob(key('a'), a.toLatin1()), plain);
    EXPECT_EQ(decryptSyncBlob(key('a'), b.toLatin1()), plain);
    EXPECT_EQ(runTask(decryptSyncText(key('a'), runTask(encryptSyncText(key('a'), QStringLiteral("x"))))),
              QStringLiteral("x"));

    QByteArray raw = QByteArray::fromBase64(a.toLatin1());
    QByteArray flipped = raw;
    flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 1);
    QByteArray flippedCipher = raw;
    flippedCipher[13] = char(flippedCipher[13] ^ 0x40);
    const QByteArray empty = QByteArray::fromBase64(encryptSyncBytes(key('a'), {}).toLatin1());
    // Each of these must fail: a flipped last bit, a flipped bit inside, a blob cut to 27 bytes
    // (one short of the 28 that even an empty plaintext takes), text that is not base64, and
    // nothing at all.
    for (const QByteArray &bad : {flipped.toBase64(), flippedCipher.toBase64(), raw.left(27).toBase64(),
                                  QByteArrayLiteral("not base64 ***"), QByteArray()})
        EXPECT_FALSE(decryptSyncBlob(key('a'), bad)) << bad.constData();
    EXPECT_EQ(empty.size(), 28);
    // A key of other bytes refuses the blob.
    EXPECT_FALSE(decryptSyncBlob(key('b'), a.toLatin1()));
    EXPECT_FALSE(decryptSyncBlob(QByteArray(), a.toLatin1()));
    // Malformed UTF-8 inside a sound blob.
    EXPECT_FALSE(decryptSyncBlob(key('a'), encryptSyncBytes(key('a'), QByteArray("\xff\xfe", 2)).toLatin1()));
}

TEST(SyncCrypto, DocumentIdsAndDigests)
{
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-f]{64}$"));
    const QString id = syncDocumentId(key('m'), QStringLiteral("cars/abc"));
    EXPECT_TRUE(hex64.match(id).hasMatch()) << id.toStdString();
    // Ids are deterministic for a given key and text, change with the key, and are 64 lowercase
    // hex characters.
    EXPECT_EQ(id, syncDocumentId(key('m'), QStringLiteral("cars/abc")));
    EXPECT_NE(id, syncDocumentId(key('n'), QStringLiteral("cars/abc")));
    EXPECT_EQ(syncDigest("abc"), QByteArrayLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    // The check text is 21 characters; sizeof also counts its terminating zero.
    EXPECT_EQ(sizeof(syncCheckText) - 1, 21u);
}
} // namespace
