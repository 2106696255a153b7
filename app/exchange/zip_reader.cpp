/*
 * Opens a workbook ZIP archive held in memory. readZipDirectory finds the end record, walks the
 * central directory and records each entry by normalised path, with caps on entry count and
 * declared sizes; it must run before any entry is read. readZipEntry follows an entry's local
 * header to its data and either copies it (stored) or inflates it into a CappedOutputSink
 * (deflated). A running total of bytes handed out is capped across all entries read. Problems are
 * reported as ImportError.
 */
#include "exchange/zip_reader.h"

#include "exchange/import_table.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr quint32 endRecordSignature = 0x06054b50;
constexpr quint32 directorySignature = 0x02014b50;
constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr qint64 endRecordSize = 22;
// The end record is 22 fixed bytes and may be followed by a comment of up to 65535 bytes, so it
// lies inside this many bytes at the end of the file.
constexpr qint64 endSearchWindow = endRecordSize + 65535;

// Inflates in pieces of this size; each piece passes the sink's room check before it is kept.
constexpr uInt inflatePiece = 64 * 1024;

// Owns one zlib stream.
class Inflater {
public:
    Inflater()
    {
        // Negative window bits select raw deflate with no zlib header, which is the form ZIP
        // entries use.
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
    }
    // Runs on every exit, including when the sink throws in the middle of inflating.
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;
    z_stream *stream() { return &m_stream; }

private:
    z_stream m_stream{};
};
} // namespace

void CappedOutputSink::copyBackReference(qint64 distance, qint64 length)
{
    // The distance must point inside the bytes already written.
    if (distance <= 0 || distance > m_bytes.size())
        throw std::out_of_range("back reference before the start");
    // When the copy overlaps its own output, the pattern repeats: whole copies of the last
    // `distance` bytes are appended first. Example: "ab", distance 2, length 5 appends "ab", "ab",
    // then "a".
    while (distance < length) {
        checkSinkRoom(distance);
        m_bytes.append(QByteArrayView(m_bytes).last(distance).toByteArray());
        length -= distance;
    }
    checkSinkRoom(length);
    const qint64 from = m_bytes.size() - distance;
    m_bytes.append(QByteArrayView(m_bytes).sliced(from, length).toByteArray());
}

QByteArray CappedOutputSink::subsetBytes(qint64 start, std::optional<qint64> end) const
{
    const qint64 n = m_bytes.size();
    // Negative bounds count from the end. Example: n = 10, start = -3, end = -1 gives bytes 7 to
    // 9, which is 2 bytes.
    qint64 from = start < 0 ? n + start : start;
    qint64 to = end ? (*end < 0 ? n + *end : *end) : n;
    from = std::clamp<qint64>(from, 0, n);
    // Clamping `to` to at least `from` turns reversed bounds into an empty result.
    to = std::clamp<qint64>(to, from, n);
    return m_bytes.sliced(from, to - from);
}

void inflateRawInto(QByteArrayView compressed, CappedOutputSink &sink)
{
    Inflater inflater;
    z_stream *zs = inflater.stream();
    QByteArray piece(inflatePiece, Qt::Uninitialized);
    qint64 offered = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (zs->avail_in == 0 && offered < compressed.size()) {
            // Input is offered in pieces of at most 1 << 30 bytes because avail_in is a 32-bit
            // uInt.
            const qint64 take = std::min<qint64>(compressed.size() - offered, 1 << 30);
            zs->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data() + offered));
            zs->avail_in = uInt(take);
            offered += take;
        }
        zs->next_out = reinterpret_cast<Bytef *>(piece.data());
        zs->avail_out = inflatePiece;
        result = inflate(zs, Z_NO_FLUSH);
        const qint64 produced = inflatePiece - zs->avail_out;
        // Outside zlib's frames: the sink may refuse the piece by throwing.
        sink.writeBytesCapped(QByteArrayView(piece.constData(), produced));
        // No progress with all input used means the deflate stream stopped before its end.
        if (result == Z_BUF_ERROR && zs->avail_in == 0 && offered >= compressed.size())
            throw ImportError(u"The XLSX file contains a damaged part."_s);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            throw ImportError(u"The XLSX file contains a damaged part."_s);
    }
}

quint16 XlsxZipReader::readU16(qint64 offset) const
{
    if (offset < 0 || offset + 2 > m_bytes.size())
        throw ImportError(u"The XLSX archive is truncated."_s);
    // Entry fields in the ZIP format are little-endian.
    return qFromLittleEndian<quint16>(m_bytes.data() + offset);
}

quint32 XlsxZipReader::readU32(qint64 offset) const
{
    if (offset < 0 || offset + 4 > m_bytes.size())
        throw ImportError(u"The XLSX archive is truncated."_s);
    return qFromLittleEndian<quint32>(m_bytes.data() + offset);
}

void XlsxZipReader::readZipDirectory(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_entries.clear();
    // Resets the running output total, which covers only entries read from this archive.
    m_handedOut = 0;
    const qint64 n = m_bytes.size();
    qint64 end = -1;
    // Scans backwards so that the last matching signature is used.
    for (qint64 p = n - endRecordSize; p >= std::max<qint64>(0, n - endSearchWindow); --p) {
        if (qFromLittleEndian<quint32>(m_bytes.data() + p) == endRecordSignature) {
            end = p;
            break;
        }
    }
    if (end < 0)
        throw ImportError(u"This XLSX file is not a valid ZIP-based workbook."_s);
    // The end record gives the total entry count at offset 10 and the directory's offset at offset
    // 16.
    const qint64 count = readU16(end + 10);
    if (count > maxZipEntries)
        throw ImportError(u"This XLSX workbook contains too many archive entries."_s);
    qint64 position = readU32(end + 16);
    qint64 declaredTotal = 0;
    for (qint64 k = 0; k < count; ++k) {
        if (readU32(position) != directorySignature)
            throw ImportError(u"The XLSX archive directory is damaged."_s);
        ZipEntryInfo info;
        // Central directory fields: flags at 8, method at 10, sizes at 20 and 24, name, extra and
        // comment lengths at 28 to 32, and the local header offset at 42.
        info.flags = readU16(position + 8);
        info.method = readU16(position + 10);
        info.compressedSize = readU32(position + 20);
        const qint64 uncompressedSize = readU32(position + 24);
        const qint64 nameLength = readU16(position + 28);
        const qint64 extraLength = readU16(position + 30);
        const qint64 commentLength = readU16(position + 32);
        info.localHeaderOffset = readU32(position + 42);
        info.uncompressedSize = quint32(uncompressedSize);
        if (uncompressedSize > maxZipEntryBytes)
            throw ImportError(u"An XLSX archive entry expands beyond the safe limit."_s);
        declaredTotal += uncompressedSize;
        // The declared sizes are checked here; readZipEntry counts the real output separately.
        if (declaredTotal > maxWorkbookBytes)
            throw ImportError(u"This XLSX workbook expands beyond the safe limit."_s);
        // The fixed central directory header is 46 bytes, followed by the name, extra field and
        // comment.
        const qint64 next = position + 46 + nameLength + extraLength + commentLength;
        if (next > n)
            throw ImportError(u"The XLSX archive directory is truncated."_s);
        // The name is normalised so lookups with paths built from relationship targets match it.
        const QString name = normaliseZipPath(QString::fromUtf8(m_bytes.sliced(position + 46, nameLength)));
        m_entries.insert(name, info);
        position = next;
    }
}

std::optional<QByteArray> XlsxZipReader::readZipEntry(const QString &name)
{
    const auto it = m_entries.constFind(name);
    // An unknown name gives no value; requireEntry turns that into an error.
    if (it == m_entries.cend())
        return std::nullopt;
    const ZipEntryInfo info = *it;
    // Flag bit 0 marks an encrypted entry.
    if (info.flags & 1)
        throw ImportError(u"Password-protected XLSX files are not supported."_s);
    const qint64 offset = info.localHeaderOffset;
    if (readU32(offset) != localHeaderSignature)
        throw ImportError(u"The XLSX archive contains a damaged file entry."_s);
    // Data follows the local header's own name and extra fields, whose lengths may differ from the
    // central directory's.
    const qint64 start = offset + 30 + readU16(offset + 26) + readU16(offset + 28);
    const qint64 end = start + qint64(info.compressedSize);
    if (end > m_bytes.size())
        throw ImportError(u"The XLSX archive entry is truncated."_s);
    const QByteArrayView data = m_bytes.sliced(start, end - start);
    QByteArray result;
    if (info.method == 0) {
        if (data.size() > maxZipEntryBytes)
            throw ImportError(u"An XLSX archive entry expands beyond the safe limit."_s);
        result = data.toByteArray();
    } else if (info.method == 8) {
        CappedOutputSink sink(maxZipEntryBytes);
        // Reserves the declared size ahead of time; the sink's cap still limits the real output.
        sink.reserve(info.uncompressedSize);
        try {
            inflateRawInto(data, sink);
        } catch (const InflateLimitError &) {
            throw ImportError(u"An XLSX archive entry expands beyond the safe limit."_s);
        }
        result = sink.takeBytes();
    } else {
        throw ImportError(u"This XLSX file uses an unsupported ZIP compression method."_s);
    }
    // The total covers every entry read since readZipDirectory, so many small entries together
    // also reach the cap.
    m_handedOut += result.size();
    if (m_handedOut > maxWorkbookBytes)
        throw ImportError(u"This XLSX file is too large to open safely."_s);
    return result;
}

QByteArray XlsxZipReader::requireEntry(const QString &name)
{
    std::optional<QByteArray> bytes = readZipEntry(name);
    if (!bytes)
        throw ImportError(u"The XLSX file is missing "_s + name + u'.');
    return std::move(*bytes);
}

// Drops empty and "." segments and lets ".." remove the segment before it. Example:
// "/xl/./worksheets/../styles.xml" becomes "xl/styles.xml", and a leading ".." is simply dropped.
QString normaliseZipPath(const QString &path)
{
    QStringList parts;
    for (const QStringView part : QStringView(path).split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part.toString());
    }
    return parts.join(u'/');
}
