// A pulled item's blob is opened with the sync key: anything that is not a sealed UTF-8
// text under that key opens to nothing. What is sealed opens to the same bytes, and any
// changed byte of a sealed blob makes it open to nothing.

#include "sync/sync_crypto.h"

#include <QStringDecoder>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray key(syncKeyLength, '\x2a');
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QByteArray> opened = decryptSyncBlob(key, bytes);
    if (opened && opened->size() + syncNonceLength + syncTagLength > bytes.size())
        std::abort();

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    const bool isUtf8 = !utf8.hasError();
    const QByteArray sealed = encryptSyncBytes(key, bytes).toLatin1();
    const std::optional<QByteArray> back = decryptSyncBlob(key, sealed);
    if (back.has_value() != isUtf8 || (back && *back != bytes))
        std::abort();
    if (isUtf8) {
        QByteArray raw = QByteArray::fromBase64(sealed);
        raw[qsizetype(size % size_t(raw.size()))] ^= 0x01;
        if (decryptSyncBlob(key, raw.toBase64()))
            std::abort();
        if (decryptSyncBlob(QByteArray(syncKeyLength, '\x2b'), sealed))
            std::abort();
    }
    return 0;
}
