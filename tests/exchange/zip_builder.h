/*
 * Builds ZIP archive bytes in memory for tests. Each entry becomes a local header followed by its
 * stored or raw-deflated bytes. A central directory and an end record with an optional comment
 * follow all the entries. The local headers carry zero sizes and CRC, so a reader must take sizes
 * from the directory. The entry fields and declaredCount let a test misstate the uncompressed
 * size, flags, method or entry count to reach a reader's refusals.
 */
#pragma once

// Builds ZIP archives in memory for the container and workbook tests.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <zlib.h>

#include <optional>

// A method of 8 deflates data. Any other method stores data unchanged but declares that method, so
// an unsupported method can be simulated.
struct ZipTestEntry {
    QString name;
    QByteArray data;
    quint16 method = 8;
    // Written to both headers; bit 0 is the ZIP encryption flag and 0x08 the data-descriptor flag.
    quint16 flags = 0;
    std::optional<quint32> declaredSize; // the real length when absent
    QByteArray deflated;                 // when set, stored as it is (data is then unused)
};

// The negative window bits give a raw deflate stream with no zlib header or trailer, as ZIP
// entries carry. The buffer is sized by deflateBound so that one Z_FINISH call can complete, and
// total_out then trims it.
inline QByteArray rawDeflate(const QByteArray &data)
{
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Every ZIP integer field is little-endian.
inline void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
inline void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Local headers carry zero sizes, as with a data descriptor: only the directory's count.
inline QByteArray buildZip(const QList<ZipTestEntry> &entries, const QByteArray &comment = {},
                           std::optional<quint16> declaredCount = std::nullopt)
{
    QByteArray out;
    QByteArray directory;
    for (const ZipTestEntry &e : entries) {
        const QByteArray name = e.name.toUtf8();
        // Non-empty deflated bytes win. Otherwise method 8 deflates data, and any other method
        // stores data as it is. An empty deflated array therefore falls through to data.
        const QByteArray stored = !e.deflated.isEmpty() ? e.deflated : e.method == 8 ? rawDeflate(e.data) : e.data;
        const quint32 offset = quint32(out.size());
        // Local header: signature, version 20, flags, method, zero time and date, then zero CRC,
        // zero sizes, name length and no extra field.
        putU32(out, 0x04034b50);
        putU16(out, 20);
        putU16(out, e.flags);
        putU16(out, e.method);
        putU32(out, 0);
        putU32(out, 0); // crc
        putU32(out, 0);
        putU32(out, 0);
        putU16(out, quint16(name.size()));
        putU16(out, 0);
        out += name;
        out += stored;

        // Directory header: signature, version made by and version needed, flags, method, time and
        // date, CRC, the real compressed length, and the declared or real uncompressed length.
        putU32(directory, 0x02014b50);
        putU16(directory, 20);
        putU16(directory, 20);
        putU16(directory, e.flags);
        putU16(directory, e.method);
        putU32(directory, 0);
        putU32(directory, 0); // crc, never checked
        putU32(directory, quint32(stored.size()));
        // When deflated is set and data is empty, the default declared size is 0.
        putU32(directory, e.declaredSize.value_or(quint32(e.data.size())));
        // Name length, then zero extra, comment, disk, internal and external attribute fields,
        // then the local header's offset.
        putU16(directory, quint16(name.size()));
        putU16(directory, 0);
        putU16(directory, 0);
        putU16(directory, 0);
        putU16(directory, 0);
        putU32(directory, 0);
        putU32(directory, offset);
        directory += name;
    }
    // The directory starts right after the last entry's data; the end record points back to it.
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    // End record: signature, two zero disk numbers, entry counts on this disk and in total,
    // directory size and offset, then the comment length and the comment.
    putU32(out, 0x06054b50);
    putU16(out, 0);
    putU16(out, 0);
    // declaredCount replaces both counts, so buildZip({}, {}, 4097) claims 4097 entries over an
    // empty directory.
    putU16(out, declaredCount.value_or(quint16(entries.size())));
    putU16(out, declaredCount.value_or(quint16(entries.size())));
    putU32(out, quint32(directory.size()));
    putU32(out, directoryOffset);
    putU16(out, quint16(comment.size()));
    out += comment;
    return out;
}
