// Hostile import and backup files, each read in a child process of its own: the reading
// ends with its refusal (or with what the readers keep of such a file), the data already
// there stays, and the child's peak resident memory stays under a bound.

#include "exchange_fixture.h"

#include "exchange/backup.h"
#include "exchange/collection_import.h"
#include "exchange/xlsx_reader.h"
#include "exchange/zip_reader.h"
#include "model/accessors.h"
#include "engine/record_operations.h"
#include "support/child_run.h"
#include "support/test_util.h"
#include "zip_builder.h"

#include <QDir>
#include <QDirIterator>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 peakBoundMib = 300;

// n copies of one byte, deflated a piece at a time so that they are never held whole.
QByteArray deflatedRun(qint64 n, char byte)
{
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const QByteArray piece(1 << 20, byte);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    QByteArray out;
    qint64 left = n;
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        const qint64 take = std::min<qint64>(left, piece.size());
        left -= take;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        zs.avail_in = uInt(take);
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
            zs.avail_out = uInt(buffer.size());
            deflate(&zs, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

const QByteArray workbookXml =
    R"(<workbook xmlns:r="r"><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";

QByteArray workbook(QList<ZipTestEntry> parts)
{
    parts.prepend({u"xl/workbook.xml"_s, workbookXml});
    return buildZip(parts);
}

QString importErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ImportError &e) {
        return e.message();
    }
    return {};
}

QString readError(const QByteArray &bytes, const QString &name)
{
    return importErrorOf([&] { (void)readImportTable(bytes, name); });
}

// Starts the peak anew from what is resident now, so the figure is the reading's, with
// its input; the whole run's peak stands when the kernel does not allow it.
void measureFromHere()
{
    QFile file(u"/proc/self/clear_refs"_s);
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// The data folder's files and their bytes.
std::map<QString, QByteArray> folderBytes(const QString &folder)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            out[f.fileName()] = f.readAll();
    }
    return out;
}

class BoundedInput : public ExchangeTest {
protected:
    void SetUp() override
    {
        if (!inTestChild())
            return;
        ExchangeTest::SetUp();
        putRecord(controller->store(), Record(u"customers"_s, u"c1"_s, {{u"name"_s, u"Ayesha"_s}}));
        controller->store().dirty.add(u"customers"_s);
        runTask(persist(controller.get()));
        before = folderBytes(root.path() + u"/data"_s);
        ASSERT_FALSE(before.empty());
    }
    void TearDown() override
    {
        if (inTestChild())
            ExchangeTest::TearDown();
    }
    // The customer put there first is still there, in memory and on disk.
    void expectNothingLost()
    {
        const Table *customers = controller->store().findTable(u"customers"_s);
        ASSERT_TRUE(customers && customers->find(u"c1"_s));
        EXPECT_EQ(customers->find(u"c1"_s)->value(u"name"), Value(u"Ayesha"_s));
        EXPECT_EQ(folderBytes(root.path() + u"/data"_s), before);
    }
    QString importError(ImportTable table)
    {
        try {
            (void)runTask(importRows(controller.get(), u"customers"_s, std::move(table)), std::chrono::minutes(5));
        } catch (const UserError &e) {
            return e.message();
        }
        return {};
    }
    std::map<QString, QByteArray> before;
};

TEST_F(BoundedInput, ZipBombsAndHugeDeclarationsAreRefusedAtTheLimit)
{
    if (!inTestChild())
        return expectPassesInChild(peakBoundMib);
    // A sheet of 1 GiB in about 1 MB, declared small; the same declared as it is; and a
    // directory that claims 65,535 entries.
    const QByteArray bomb = deflatedRun(qint64(1) << 30, 'a');
    ASSERT_LT(bomb.size(), 2 << 20);
    const QByteArray declaredSmall = workbook({{u"xl/worksheets/sheet1.xml"_s, {}, 8, 0, 1000, bomb}});
    const QByteArray declaredHuge = workbook({{u"xl/worksheets/sheet1.xml"_s, {}, 8, 0, 0xFFFFFFFFu, bomb}});
    QList<ZipTestEntry> many;
    for (int i = 0; i < 4096; ++i)
        many.append({u"xl/worksheets/sheet"_s + QString::number(i) + u".xml"_s, "<x/>", 0});
    const QByteArray manyEntries = buildZip(many, {}, 65535);
    // Shared strings of two million items and styles, 32 MiB each but declared small: with
    // the workbook part they pass what a workbook may hand out in all.
    QByteArray strings = "<sst>" + QByteArray("<si><t>x</t></si>").repeated((maxZipEntryBytes - 11) / 17);
    strings += QByteArray(maxZipEntryBytes - 6 - strings.size(), ' ') + "</sst>";
    const QByteArray styles = "<styleSheet>" + QByteArray(maxZipEntryBytes - 25, ' ') + "</styleSheet>";
    ASSERT_EQ(strings.size(), maxZipEntryBytes);
    ASSERT_EQ(styles.size(), maxZipEntryBytes);
    const QByteArray tooMuch = workbook({{u"xl/sharedStrings.xml"_s, strings, 8, 0, 1000},
                                         {u"xl/styles.xml"_s, styles, 8, 0, 1000},
                                         {u"xl/worksheets/sheet1.xml"_s, {}, 8, 0, 1000, bomb}});
    strings.clear();
    measureFromHere();

    struct Case {
        const QByteArray &bytes;
        QString error;
    } cases[] = {
        {declaredSmall, u"An XLSX archive entry expands beyond the safe limit."_s},
        {declaredHuge, u"An XLSX archive entry expands beyond the safe limit."_s},
        {manyEntries, u"This XLSX workbook contains too many archive entries."_s},
        {tooMuch, u"This XLSX file is too large to open safely."_s},
    };
    for (const Case &c : cases) {
        EXPECT_LT(c.bytes.size(), maxImportFileBytes);
        EXPECT_EQ(readError(c.bytes, u"stock.xlsx"_s), c.error);
    }
    expectNothingLost();
    reportPeakToParent();
}

TEST_F(BoundedInput, AWideRowKeepsItsFirstColumnsAndALongLineIsRefused)
{
    if (!inTestChild())
        return expectPassesInChild(peakBoundMib);
    // A million columns: the columns past XFD are dropped, the row's own cells stay.
    QByteArray wide = "Name";
    wide += QByteArray(",h").repeated(999999) + "\nBilal" + QByteArray(",v").repeated(999999) + '\n';
    const QByteArray longLine(50 << 20, 'x');
    const QByteArray longCell = "Name\n\"" + QByteArray("ab\"\"").repeated(3 << 20) + "\"\n";
    measureFromHere();

    const ImportTable table = readImportTable(wide, u"wide.csv"_s);
    EXPECT_EQ(table.headers.size(), maxImportColumns);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.value(table.rows[0], u"name"_s), u"Bilal"_s);
    EXPECT_EQ(table.value(table.rows[0], table.headers.last()), u"v"_s);
    EXPECT_EQ(readError(longLine, u"long.csv"_s), u"The file is larger than 15 MB."_s);
    EXPECT_EQ(readError(longLine.first(maxImportFileBytes), u"long.csv"_s),
              u"The file needs a header row and at least one data row."_s);
    const ImportTable one = readImportTable(longCell, u"cell.csv"_s);
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.value(one.rows[0], u"name"_s).size(), 9 << 20);

    // The wide row imports as one customer beside the one already there.
    EXPECT_EQ(importError(readImportTable(wide, u"wide.csv"_s)), QString());
    const Table *customers = controller->store().findTable(u"customers"_s);
    ASSERT_TRUE(customers);
    EXPECT_EQ(customers->size(), 2);
    EXPECT_EQ(customers->find(u"c1"_s)->value(u"name"), Value(u"Ayesha"_s));
    reportPeakToParent();
}

TEST_F(BoundedInput, AWorkbookKeepsColumnXfdAndLeavesOutWhatLiesBeyond)
{
    if (!inTestChild())
        return expectPassesInChild(peakBoundMib);
    // 100,000 rows, each with cells at A, XFD, XFE, far beyond and one without a reference
    // after them (which would be XFF).
    QByteArray sheet = "<worksheet><sheetData>"
                       R"(<row><c r="A1" t="inlineStr"><is><t>Name</t></is></c>)"
                       R"(<c r="XFD1" t="inlineStr"><is><t>Last</t></is></c>)"
                       R"(<c r="XFE1" t="inlineStr"><is><t>Beyond</t></is></c></row>)";
    for (int r = 2; r <= 100000; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>m" + n + "</t></is></c><c r=\"XFD" + n + "\"><v>" + n
            + "</v></c><c r=\"XFE" + n + "\"><v>9</v></c><c r=\"ZZZZZZZZ" + n + "\"><v>9</v></c><c><v>9</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray book = workbook({{u"xl/worksheets/sheet1.xml"_s, sheet}});
    sheet.clear();
    measureFromHere();

    const ImportTable table = readImportTable(book, u"wide.xlsx"_s);
    ASSERT_EQ(table.headers.size(), maxImportColumns);
    EXPECT_EQ(table.headers.last(), u"last"_s);
    EXPECT_FALSE(table.headers.contains(u"beyond"_s));
    ASSERT_EQ(table.rows.size(), 99999u);
    for (const size_t r : {size_t(0), size_t(99998)}) {
        EXPECT_EQ(table.rows[r].cells.size(), 2u);
        EXPECT_EQ(table.value(table.rows[r], u"last"_s), QString::number(r + 2));
    }
    expectNothingLost();
    reportPeakToParent();
}

TEST_F(BoundedInput, ASharedStringUsedByEveryCellIsHeldOnce)
{
    if (!inTestChild())
        return expectPassesInChild(peakBoundMib);
    // One string of four million characters, used by 100,000 cells.
    const QByteArray strings = "<sst><si><t>" + QByteArray(4 << 20, 'a') + "</t></si><si><t>Name</t></si></sst>";
    QByteArray sheet = R"(<worksheet><sheetData><row><c t="s"><v>1</v></c></row>)";
    for (int r = 0; r < 100000; ++r)
        sheet += R"(<row><c t="s"><v>0</v></c></row>)";
    sheet += "</sheetData></worksheet>";
    const QByteArray book = workbook({{u"xl/sharedStrings.xml"_s, strings}, {u"xl/worksheets/sheet1.xml"_s, sheet}});
    measureFromHere();

    ImportTable table = readImportTable(book, u"names.xlsx"_s);
    ASSERT_EQ(table.rows.size(), 100000u);
    EXPECT_EQ(table.value(table.rows[99999], u"name"_s).size(), 4 << 20);
    // Two such names pass the customers' document: nothing is imported.
    EXPECT_EQ(importError(std::move(table)),
              u"These records would make the customers file larger than 8 MB; only 1 of the rows fit. "
              "Nothing was imported."_s);
    expectNothingLost();
    reportPeakToParent();
}

TEST_F(BoundedInput, ABackupNestedAMillionLevelsDeepIsRefused)
{
    if (!inTestChild())
        return expectPassesInChild(peakBoundMib);
    const int levels = 1000000;
    const QByteArray arrays = QByteArray(levels, '[') + QByteArray(levels, ']');
    const QByteArray objects = QByteArray(R"({"a":)").repeated(levels) + "1" + QByteArray(levels, '}');
    const QByteArray inBackup = R"({"format":"velmora-tarnwell-backup","version":1,"settings":{"x":)" + arrays + "}}";
    const QByteArray unclosed = QByteArray(levels, '[');
    measureFromHere();

    for (const QByteArray *bytes : {&arrays, &objects, &inBackup, &unclosed}) {
        try {
            runTask(restoreBackupBytes(controller.get(), *bytes));
            ADD_FAILURE() << "restored";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), u"The backup file is nested too deeply to be read."_s);
        }
    }
    expectNothingLost();
    // Brackets inside a text are no nesting: such a backup restores.
    const QByteArray inText = R"({"format":"velmora-tarnwell-backup","version":1,"settings":{"note":")" + arrays
        + R"("},"tables":{"customers":[{"id":"c2","name":"Bilal"}]}})";
    runTask(restoreBackupBytes(controller.get(), inText));
    EXPECT_EQ(controller->store().settings().value(u"note"_s).textForm().size(), 2 * levels);
    EXPECT_TRUE(controller->store().findTable(u"customers"_s)->find(u"c2"_s));
    reportPeakToParent();
}
} // namespace
