/*
 * Tests XlsxZipReader on archives from buildZip. It checks stored and deflated entries found by
 * normalised path, and the exact message of each refusal. It checks limits at their boundaries:
 * the comment length, the entry count and CappedOutputSink capacity. It also checks that
 * decompression bombs are stopped while inflating, and the forms normaliseZipPath accepts.
 * Refusals arrive as ImportError exceptions; errorOf turns them into their message, or an empty
 * string when nothing is thrown.
 */
#include "exchange/import_table.h"
#include "exchange/zip_reader.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Only ImportError is caught; any other exception type propagates and fails the test.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ImportError &e) {
        return e.message();
    }
    return {};
}

// Reads the directory and then requires one entry, so both directory-time and entry-time refusals
// surface. The default name matches most built archives.
QString readError(const QByteArray &zip, const QString &entry = u"a.xml"_s)
{
    return errorOf([&] {
        XlsxZipReader reader;
        reader.readZipDirectory(zip);
        (void)reader.requireEntry(entry);
    });
}

// Overwrites four bytes at offset at, in little-endian order, to corrupt one header field in
// place.
void patchU32(QByteArray &bytes, qsizetype at, quint32 v)
{
    qToLittleEndian(v, bytes.data() + at);
}
void patchU16(QByteArray &bytes, qsizetype at, quint16 v)
{
    qToLittleEndian(v, bytes.data() + at);
}
} // namespace

TEST(XlsxZipReader, StoredAndDeflatedEntriesWithDataDescriptorFlag)
{
    const QByteArray text = QByteArray("<x>hello</x>").repeated(1000);
    // The second name, with a leading slash, "." and "..", must be found as xl/b.xml, and its 0x08
    // flag leaves the reader with the directory's sizes.
    const QByteArray zip = buildZip({{u"a.xml"_s, text, 0}, {u"/xl/./x/../b.xml"_s, text, 8, 0x08}});
    XlsxZipReader reader;
    reader.readZipDirectory(zip);
    EXPECT_EQ(reader.readZipEntry(u"a.xml"_s), text);
    EXPECT_EQ(reader.readZipEntry(u"xl/b.xml"_s), text);
    // A missing entry gives nullopt from readZipEntry, but requireEntry throws with the path in
    // its message.
    EXPECT_EQ(reader.readZipEntry(u"missing"_s), std::nullopt);
    EXPECT_EQ(readError(zip, u"xl/c.xml"_s), u"The XLSX file is missing xl/c.xml."_s);
}

TEST(XlsxZipReader, OneRowPerRefusal)
{
    const QByteArray good = buildZip({{u"a.xml"_s, "<a/>", 8}});
    // With no comment the end record is the last 22 bytes; its field at +16 holds the directory's
    // offset.
    const qsizetype end = good.size() - 22;
    const qsizetype directory = qFromLittleEndian<quint32>(good.constData() + end + 16);

    QByteArray badDirectory = good;
    // Breaks the directory header's signature.
    badDirectory[directory] = 'X';
    QByteArray offsetPastEnd = good;
    patchU32(offsetPastEnd, end + 16, 0xFFFFFFF0u); // near 0xFFFFFFFF: no wrap-around
    QByteArray nameTooLong = good;
    // +28 is the name length: signature 4, two versions 4, flags 2, method 2, time and date 4, CRC
    // 4, and sizes 8.
    patchU16(nameTooLong, directory + 28, 0xFFFF);
    QByteArray badLocal = good;
    // Breaks the local header's signature.
    badLocal[0] = 'X';
    QByteArray localPastEnd = good;
    // +42 is the local header offset: 28, plus the name, extra and comment lengths (6), the disk
    // (2), internal attributes (2) and external attributes (4).
    patchU32(localPastEnd, directory + 42, 0xFFFFFFFEu);
    QByteArray dataPastEnd = good;
    // +20 is the compressed size, so the data would run past the end of the file.
    patchU32(dataPastEnd, directory + 20, 0xFFFFFFFFu);
    QByteArray damaged = buildZip({{u"a.xml"_s, "\xff\xff\xff\xff", 0}});
    patchU16(damaged, 8, 8); // local method is not read: set the directory's
    // +8 in the local header and +10 in the directory header are each the method field. These
    // bytes are declared deflated but do not inflate.
    const qsizetype damagedDirectory = qFromLittleEndian<quint32>(damaged.constData() + damaged.size() - 22 + 16);
    patchU16(damaged, damagedDirectory + 10, 8);

    // Four bytes are too short for a 22-byte end record. Appending 65536 bytes pushes the record
    // beyond the 65535-byte comment search. Declared sizes of 33554433 exceed the per-entry limit
    // by one byte, and 33554432 + 33554432 + 1 exceeds the workbook total by one byte. Flag 1
    // marks encryption.
    struct Case {
        QByteArray zip;
        QString error;
    } cases[] = {
        {"PK\x05\x06", u"This XLSX file is not a valid ZIP-based workbook."_s},
        {good + QByteArray(65536, 'c'), u"This XLSX file is not a valid ZIP-based workbook."_s},
        {buildZip({}, {}, 4097), u"This XLSX workbook contains too many archive entries."_s},
        {badDirectory, u"The XLSX archive directory is damaged."_s},
        {offsetPastEnd, u"The XLSX archive is truncated."_s},
        {nameTooLong, u"The XLSX archive directory is truncated."_s},
        {buildZip({{u"a.xml"_s, "x", 8, 0, 33554433}}), u"An XLSX archive entry expands beyond the safe limit."_s},
        {buildZip({{u"a.xml"_s, "x", 8, 0, 33554432}, {u"b.xml"_s, "x", 8, 0, 33554432}, {u"c.xml"_s, "x", 8, 0, 1}}),
         u"This XLSX workbook expands beyond the safe limit."_s},
        {buildZip({{u"a.xml"_s, "x", 8, 1}}), u"Password-protected XLSX files are not supported."_s},
        {badLocal, u"The XLSX archive contains a damaged file entry."_s},
        {localPastEnd, u"The XLSX archive is truncated."_s},
        {dataPastEnd, u"The XLSX archive entry is truncated."_s},
        {buildZip({{u"a.xml"_s, "x", 12}}), u"This XLSX file uses an unsupported ZIP compression method."_s},
        {damaged, u"The XLSX file contains a damaged part."_s},
    };
    // Each corrupted archive must produce its own message; the expected message is printed on
    // failure.
    for (const Case &c : cases)
        EXPECT_EQ(readError(c.zip), c.error) << c.error.toStdString();
    // The unpatched archive passes, so each refusal comes from its one patch.
    EXPECT_EQ(readError(good), QString());
}

TEST(XlsxZipReader, LimitsAtTheBoundary)
{
    // A comment of 65,535 bytes still lets the end record be found.
    EXPECT_EQ(readError(buildZip({{u"a.xml"_s, "<a/>", 8}}, QByteArray(65535, 'c'))), QString());
    // Exactly 4096 entries pass the count.
    QList<ZipTestEntry> many;
    // 4096 empty stored entries; finding the last one shows that every directory entry was
    // indexed.
    for (int i = 0; i < 4096; ++i)
        many.append({u"e"_s + QString::number(i), "", 0});
    EXPECT_EQ(readError(buildZip(many), u"e4095"_s), QString());
    // A sink holds exactly its limit and refuses one byte more.
    CappedOutputSink sink(4);
    // Three bytes, then distance 1 length 1 copies 'c', filling the capacity of 4 exactly; the
    // next byte throws.
    sink.writeBytesCapped("abc");
    sink.copyBackReference(1, 1);
    EXPECT_THROW(sink.writeByteCapped('x'), InflateLimitError);
    EXPECT_EQ(sink.sinkBytes(), "abcc");
    CappedOutputSink overlap(100);
    overlap.writeBytesCapped("ab");
    // The copy overlaps what it writes: from "ab", distance 2 length 5 yields a, b, a, b, a,
    // giving "abababa". subsetBytes(-3) takes the last three bytes.
    overlap.copyBackReference(2, 5);
    EXPECT_EQ(overlap.sinkBytes(), "ababab" "a");
    EXPECT_EQ(overlap.subsetBytes(-3), "aba");
}

TEST(XlsxZipReader, BombsStopAtTheSink)
{
    // 32 MiB exactly inflate; one byte more is refused while inflating, whatever the
    // directory declared.
    const QByteArray exact(maxZipEntryBytes, 'a');
    // The declared size of 10 passes the directory check, so only the inflating sink can catch the
    // real size.
    EXPECT_EQ(readError(buildZip({{u"a.xml"_s, exact, 8, 0, 10}})), QString());
    EXPECT_EQ(readError(buildZip({{u"a.xml"_s, exact + 'a', 8, 0, 10}})),
              u"An XLSX archive entry expands beyond the safe limit."_s);
    // Three entries of 32 MiB each, declared small: the third passes the workbook's total.
    const QByteArray zip = buildZip({{u"a"_s, exact, 8, 0, 1}, {u"b"_s, exact, 8, 0, 1}, {u"c"_s, "x", 8, 0, 1}});
    EXPECT_EQ(errorOf([&] {
                  XlsxZipReader reader;
                  reader.readZipDirectory(zip);
                  (void)reader.readZipEntry(u"a"_s);
                  (void)reader.readZipEntry(u"b"_s);
                  (void)reader.readZipEntry(u"c"_s);
              }),
              u"This XLSX file is too large to open safely."_s);
}

TEST(NormaliseZipPath, Forms)
{
    // Leading and doubled slashes, "." and "x/.." all reduce to the same path.
    for (const QString &path : {u"xl/workbook.xml"_s, u"/xl/workbook.xml"_s, u"xl/./x/../workbook.xml"_s, u"//xl//workbook.xml"_s})
        EXPECT_EQ(normaliseZipPath(path), u"xl/workbook.xml"_s) << path.toStdString();
    // ".." above the root is dropped, not refused.
    EXPECT_EQ(normaliseZipPath(u"../../a"_s), u"a"_s);
    // Case is kept and a backslash is not treated as a separator.
    EXPECT_EQ(normaliseZipPath(u"Xl\\A.xml"_s), u"Xl\\A.xml"_s);
}
