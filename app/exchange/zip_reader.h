#pragma once

// The ZIP container of a workbook, read from the bytes in memory with hard limits on the
// number of entries and on what they may expand to, declared and actually produced.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>

inline constexpr qint64 maxZipEntries = 4096;
inline constexpr qint64 maxZipEntryBytes = 32 * 1024 * 1024;
inline constexpr qint64 maxWorkbookBytes = 64 * 1024 * 1024;

// Raised by a sink asked to grow past its limit.
class InflateLimitError : public std::length_error {
public:
    InflateLimitError() : std::length_error("inflated data passes the limit") {}
};

// Where inflated bytes go; refuses any write that would pass its limit.
class CappedOutputSink {
public:
    explicit CappedOutputSink(qint64 limit = maxZipEntryBytes) : m_limit(limit) {}

    void checkSinkRoom(qint64 n) const
    {
        if (qint64(m_bytes.size()) + n > m_limit)
            throw InflateLimitError();
    }
    // Room made for the size an entry declares, so the output is not regrown; the limit
    // still counts what is actually produced.
    void reserve(qint64 n) { m_bytes.reserve(qsizetype(std::min(n, m_limit))); }
    void writeByteCapped(char byte)
    {
        checkSinkRoom(1);
        m_bytes.append(byte);
    }
    void writeBytesCapped(QByteArrayView bytes)
    {
        checkSinkRoom(bytes.size());
        m_bytes.append(bytes);
    }
    // An LZ77 match: `length` bytes copied from `distance` back, overlaps included.
    void copyBackReference(qint64 distance, qint64 length);
    // Negative positions count from the end; no end means the end.
    QByteArray subsetBytes(qint64 start, std::optional<qint64> end = std::nullopt) const;
    qint64 sinkLength() const { return m_bytes.size(); }
    const QByteArray &sinkBytes() const { return m_bytes; }
    QByteArray takeBytes() { return std::move(m_bytes); }

private:
    qint64 m_limit;
    QByteArray m_bytes;
};

struct ZipEntryInfo {
    quint32 compressedSize = 0;
    quint32 uncompressedSize = 0; // as declared (at most the entry limit)
    quint16 flags = 0;
    quint32 localHeaderOffset = 0;
    quint16 method = 0;
};

class XlsxZipReader {
public:
    // Reads the central directory of the archive (the bytes must outlive the reader).
    void readZipDirectory(const QByteArray &bytes);

    // The entry's bytes, or nothing when there is no entry of that normalised name.
    std::optional<QByteArray> readZipEntry(const QString &name);
    // The same; a missing entry is refused.
    QByteArray requireEntry(const QString &name);

    quint16 readU16(qint64 offset) const;
    quint32 readU32(qint64 offset) const;

    const QHash<QString, ZipEntryInfo> &entries() const { return m_entries; }

private:
    QByteArrayView m_bytes;
    QHash<QString, ZipEntryInfo> m_entries;
    qint64 m_handedOut = 0;
};

// Leading "/" dropped, empty and "." parts skipped, ".." takes back the last part.
QString normaliseZipPath(const QString &path);
// Raw DEFLATE data into the sink; throws InflateLimitError or ImportError for bad data.
void inflateRawInto(QByteArrayView compressed, CappedOutputSink &sink);
