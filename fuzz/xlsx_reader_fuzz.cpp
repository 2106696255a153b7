// Workbook parts from anywhere. The input is split into the parts of a stored archive
// (workbook, relationships, shared strings, styles, sheet) at NUL bytes, so the fuzzer
// reaches the XML readers instead of spending itself on the container.

#include "exchange/xlsx_reader.h"
#include "exchange/zip_reader.h"

#include <QtEndian>

#include <cstdlib>

namespace {
void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    QByteArray out;
    QByteArray directory;
    for (const auto &[name, data] : entries) {
        const quint32 offset = quint32(out.size());
        putU32(out, 0x04034b50);
        out += QByteArray(22, '\0');
        putU16(out, quint16(name.size()));
        putU16(out, 0);
        out += name + data;
        putU32(directory, 0x02014b50);
        directory += QByteArray(16, '\0');
        putU32(directory, quint32(data.size()));
        putU32(directory, quint32(data.size()));
        putU16(directory, quint16(name.size()));
        directory += QByteArray(12, '\0');
        putU32(directory, offset);
        directory += name;
    }
    const quint32 at = quint32(out.size());
    out += directory;
    putU32(out, 0x06054b50);
    putU32(out, 0);
    putU16(out, quint16(entries.size()));
    putU16(out, quint16(entries.size()));
    putU32(out, quint32(directory.size()));
    putU32(out, at);
    putU16(out, 0);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\0');
    static const char *const names[] = {"xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                        "xl/styles.xml", "xl/_rels/workbook.xml.rels"};
    QList<std::pair<QByteArray, QByteArray>> entries;
    for (qsizetype i = 0; i < parts.size() && i < 5; ++i)
        entries.append({QByteArray(names[i]), parts[i]});
    try {
        const ImportTable table = readXlsxTable(storedZip(entries));
        if (table.headers.size() > maxImportColumns || table.rows.size() >= size_t(maxImportRows))
            std::abort();
    } catch (const ImportError &) {
    }
    // The whole input as an archive too.
    try {
        (void)readXlsxTable(bytes);
    } catch (const ImportError &) {
    }
    return 0;
}
