/*
 * Tests the XLSX reader on workbooks assembled in memory. Book holds each part's XML, and zip()
 * packs it with buildZip. The rels, shared strings and styles parts are included only when set.
 * rowsOf returns parsed cells, and errorOf returns the ImportError message from readXlsxTable. The
 * cases cover sheet lookup, cell types, date styles, bad or declared XML, the row limit, and
 * namespace prefixes.
 */
#include "exchange/xlsx_reader.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
const QByteArray plainWorkbook =
    R"(<workbook xmlns="s" xmlns:r="r"><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";

QByteArray sheetXml(const QByteArray &rows)
{
    return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

// By default, the sheet has header "h" and one data row "1" at xl/worksheets/sheet1.xml.
struct Book {
    QByteArray workbook = plainWorkbook;
    std::optional<QByteArray> rels;
    std::optional<QByteArray> sharedStrings;
    std::optional<QByteArray> styles;
    QString sheetPath = u"xl/worksheets/sheet1.xml"_s;
    QByteArray sheet = sheetXml(R"(<row><c r="A1" t="inlineStr"><is><t>h</t></is></c></row><row><c r="A2"><v>1</v></c></row>)");

    QByteArray zip() const
    {
        QList<ZipTestEntry> entries{{u"xl/workbook.xml"_s, workbook}};
        if (rels)
            entries.append({u"xl/_rels/workbook.xml.rels"_s, *rels});
        if (sharedStrings)
            entries.append({u"xl/sharedStrings.xml"_s, *sharedStrings});
        if (styles)
            entries.append({u"xl/styles.xml"_s, *styles});
        entries.append({sheetPath, sheet});
        return buildZip(entries);
    }
};

QList<QStringList> rowsOf(const Book &book)
{
    QList<QStringList> out;
    const RawRows rows = readXlsxRows(book.zip());
    for (const RawRow &row : rows.rows)
        out.append(rows.cellsOf(row));
    return out;
}

QString errorOf(const Book &book)
{
    try {
        (void)readXlsxTable(book.zip());
    } catch (const ImportError &e) {
        return e.message();
    }
    return {};
}

// The rId9 entry comes first as a decoy, so the reader must match the workbook's rId1 by id, not
// take the first entry.
QByteArray rels(const QByteArray &target)
{
    return R"(<Relationships><Relationship Id="rId9" Target="x.xml"/><Relationship Id="rId1" Target=")" + target
        + R"("/></Relationships>)";
}
} // namespace

TEST(XlsxReader, SheetResolution)
{
    // A leading slash makes the target relative to the package root. Otherwise it is resolved
    // against xl/. An empty target or missing rels falls back to sheet1.xml. The last case names a
    // part absent from the zip.
    struct Case {
        std::optional<QByteArray> rels;
        QString path;
        bool readable;
    } cases[] = {
        {rels("/xl/worksheets/data.xml"), u"xl/worksheets/data.xml"_s, true},
        {rels("worksheets/data.xml"), u"xl/worksheets/data.xml"_s, true},
        {rels(""), u"xl/worksheets/sheet1.xml"_s, true},
        {std::nullopt, u"xl/worksheets/sheet1.xml"_s, true},
        {rels("worksheets/data.xml"), u"xl/worksheets/sheet1.xml"_s, false},
    };
    for (const Case &c : cases) {
        Book book;
        book.rels = c.rels;
        book.sheetPath = c.path;
        EXPECT_EQ(errorOf(book), c.readable ? QString() : u"The XLSX file is missing xl/worksheets/data.xml."_s)
            << c.path.toStdString();
    }
    Book noSheet;
    noSheet.workbook = "<workbook><sheets/></workbook>";
    EXPECT_EQ(errorOf(noSheet), u"No worksheet was found in this XLSX file."_s);
}

// B1 and D1 place cells at columns 1 and 3, leaving gaps. Cells without r continue from the
// previous one. Shared string 1 joins its runs into "rich", and the missing index 7 reads as
// empty. An error cell is empty. Row A6 holds only a space and is dropped as blank. XFE lies past
// column XFD (16383) and is discarded.
TEST(XlsxReader, CellsStringsBooleansAndGaps)
{
    Book book;
    book.sharedStrings = "\xEF\xBB\xBF<sst><si><t>plain</t></si><si><r><t>ri</t></r><r><t>ch</t></r></si></sst>";
    book.sheet = sheetXml(R"(<row><c r="B1" t="s"><v>0</v></c><c r="D1" t="s"><v>1</v></c></row>)"
                          R"(<row><c r="C5" t="s"><v>7</v></c><c t="b"><v>1</v></c><c t="b"><v>0</v></c><c t="e"><v>#N/A</v></c><c t="str"><v>f</v></c></row>)"
                          R"(<row><c r="A6"><v> </v></c></row>)"
                          R"(<row><c r="XFD7"><v>last</v></c><c r="XFE7"><v>gone</v></c></row>)");
    const QList<QStringList> rows = rowsOf(book);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{u""_s, u"plain"_s, u""_s, u"rich"_s}));
    EXPECT_EQ(rows[1], (QStringList{u""_s, u""_s, u""_s, u"TRUE"_s, u"FALSE"_s, u""_s, u"f"_s}));
    EXPECT_EQ(rows[2].size(), 16384);
    EXPECT_EQ(rows[2].last(), u"last"_s);
}

TEST(XlsxReader, DateStylesAndSerials)
{
    Book book;
    // xf indexes 1 and 2 carry date formats. Index 3 puts its letters inside quotes, and index 4
    // inside brackets, so neither counts as a date. Index 5 is text format 49.
    book.styles = R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="0 &quot;kms&quot;"/><numFmt numFmtId="166" formatCode="[Red]0.00"/></numFmts>)"
                  R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="49"/></cellXfs></styleSheet>)";
    book.sheet = sheetXml(R"(<row><c s="1"><v>45292</v></c><c s="2"><v>-1</v></c><c s="3"><v>45292</v></c><c s="4"><v>45292</v></c><c s="1"><v>word</v></c><c s="1"><v>2958466</v></c><c s="1"><v>2958467</v></c><c s="0"><v>45292</v></c></row>)");
    // Serial 0 is 1899-12-30, so 45292 days later is 2024-01-01 and -1 is 1899-12-29. 2958466 is
    // still converted, but 2958467 stays as written.
    EXPECT_EQ(rowsOf(book).first(), (QStringList{u"2024-01-01"_s, u"1899-12-29"_s, u"45292"_s, u"45292"_s, u"word"_s,
                                                 u"10000-01-01"_s, u"2958467"_s, u"45292"_s}));
    // Under date1904, serial 0 maps to 1904-01-01.
    book.workbook = "<workbook><workbookPr date1904=\"true\"/><sheets><sheet/></sheets></workbook>";
    book.sheet = sheetXml(R"(<row><c s="1"><v>0</v></c></row>)");
    EXPECT_EQ(rowsOf(book).first(), QStringList{u"1904-01-01"_s});

    struct Serial {
        const char16_t *text;
        const char16_t *date;
    } serials[] = {{u"1", u"1899-12-31"}, {u"0", u"1899-12-30"}, {u"0.75", u"1899-12-30"}, {u" 45292 ", u"2024-01-01"},
                   // A value that rounds to 0 is a number; one too large to hold is not a serial.
                   {u"1e-400", u"1899-12-30"}, {u"-1e-400", u"1899-12-30"}, {u"+1E-999", u"1899-12-30"},
                   {u"1e400", u"1e400"}, {u"1e-400x", u"1e-400x"}};
    for (const Serial &s : serials)
        EXPECT_EQ(serialToIsoDate(QString::fromUtf16(s.text), false), QString::fromUtf16(s.date));
    // Letters are read in base 26 without regard to case, and trailing digits are ignored. A very
    // long run is held at 1048576, and text with no letters gives -1.
    EXPECT_EQ(columnIndexOf(u"A1"), 0);
    EXPECT_EQ(columnIndexOf(u"aa"), 26);
    EXPECT_EQ(columnIndexOf(u"XFD9"), 16383);
    EXPECT_EQ(columnIndexOf(u"ZZZZZZ"), 1048576);
    EXPECT_EQ(columnIndexOf(u"12"), -1);
}

TEST(XlsxReader, RefusesDeclarationsAndBadXmlInAnyPart)
{
    const QByteArray doctype = "<!doctype x [<!ENTITY a \"b\">]><x/>";
    // Each of the four parts is first given a DOCTYPE with an entity, then unclosed XML, and the
    // error names the part involved.
    for (int part = 0; part < 4; ++part) {
        Book book;
        book.rels = rels("worksheets/sheet1.xml");
        book.sharedStrings = "<sst/>";
        book.styles = "<styleSheet/>";
        // These point into the Book, so writing through target[part] changes the part that zip()
        // packs.
        QByteArray *target[] = {&book.workbook, &*book.rels, &*book.sharedStrings, &*book.styles};
        *target[part] = doctype;
        EXPECT_EQ(errorOf(book), u"The XLSX file contains unsupported XML declarations."_s) << part;
        *target[part] = "<unclosed>";
        const char16_t *names[] = {u"workbook metadata", u"workbook relationships", u"shared strings", u"styles"};
        EXPECT_EQ(errorOf(book), u"The XLSX file contains invalid "_s + QString::fromUtf16(names[part]) + u'.') << part;
    }
    Book sheet;
    sheet.sheet = "<worksheet><row>";
    EXPECT_EQ(errorOf(sheet), u"The XLSX file contains invalid first worksheet."_s);

    // The relationships are malformed after the sheet's entry, or the sheet names none.
    for (const char *workbook : {plainWorkbook.constData(), "<workbook><sheets><sheet name=\"A\"/></sheets></workbook>"}) {
        for (const char *tail : {"<", "<Relationship Id=\"rId2\" Id=\"x\"/></Relationships>", "</Other>"}) {
            Book book;
            book.workbook = workbook;
            book.rels = R"(<Relationships><Relationship Id="rId1" Type="t" Target="worksheets/sheet1.xml"/>)" + QByteArray(tail);
            EXPECT_EQ(errorOf(book), u"The XLSX file contains invalid workbook relationships."_s) << workbook << tail;
        }
    }
}

TEST(XlsxReader, PartsWithMarksAndDeclarations)
{
    Book book;
    book.workbook = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + plainWorkbook;
    // The sharedStrings bytes are UTF-8 despite the Latin-1 declaration, and they decode as café.
    book.sharedStrings = "<?xml version='1.0' encoding='ISO-8859-1'?><sst><si><t>caf\xC3\xA9</t></si></sst>";
    book.sheet = sheetXml(R"(<row><c t="s"><v>0</v></c></row><row><c><v>1</v></c></row>)");
    // Every part is read as UTF-8, whatever it declares.
    EXPECT_EQ(rowsOf(book).first(), QStringList{u"café"_s});
    // A DOCTYPE is refused whatever its letter case.
    book.sheet = "<?xml version=\"1.0\"?>\n<!DocType worksheet SYSTEM \"x\"><worksheet/>";
    EXPECT_EQ(errorOf(book), u"The XLSX file contains unsupported XML declarations."_s);
}

TEST(XlsxReader, RowLimit)
{
    QByteArray rows;
    for (int i = 0; i < maxImportRows; ++i)
        rows += "<row><c><v>1</v></c></row>";
    Book book;
    book.sheet = sheetXml(rows);
    // The header row counts toward maxImportRows, so a sheet at the limit yields one fewer data
    // row.
    EXPECT_EQ(readXlsxTable(book.zip()).rows.size(), size_t(maxImportRows - 1));
    book.sheet = sheetXml(rows + "<row><c><v>1</v></c></row>");
    EXPECT_EQ(errorOf(book), u"The file has more than 200000 rows."_s);
}

TEST(XlsxReader, PrefixedPartsReadAlikeByBothReaders)
{
    // A part that declares another encoding goes to Qt's reader, any other to the
    // scanner: both must give the same rows.
    const QByteArray ns = R"( xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    Book book;
    book.workbook = "<x:workbook" + ns + R"( xmlns:r="r"><x:sheets><x:sheet r:id="rId1"/></x:sheets></x:workbook>)";
    // The byte-order mark inside a run is kept as text, and xml:space="preserve" keeps the spaces
    // around "s".
    book.sharedStrings = "<x:sst" + ns + "><x:si><x:t>a&amp;b</x:t></x:si><x:si><x:r><x:t>\xEF\xBB\xBFr</x:t></x:r><x:r><x:t "
                         "xml:space=\"preserve\"> s </x:t></x:r></x:si></x:sst>";
    book.styles = "<x:styleSheet" + ns + R"(><x:cellXfs><x:xf numFmtId="0"/><x:xf numFmtId='14'/></x:cellXfs></x:styleSheet>)";
    // Entities, character references and CDATA are decoded. CRLF inside text becomes LF, and the
    // shared-string index " 1 " is read despite its spaces.
    book.sheet = "<x:worksheet" + ns + "><x:sheetData><!-- rows --><x:row><x:c r=\"B1\" t=\"s\"><x:v>0</x:v></x:c>"
                 "<x:c t='s'><x:v> 1 </x:v></x:c><x:c t=\"inlineStr\"><x:is><x:t>&#x41;&#66;<![CDATA[<c>]]>\r\nd</x:t></x:is></x:c>"
                 "<x:c s=\"1\"><x:v>45292</x:v></x:c><x:c t=\"b\"><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>";
    const QList<QStringList> expected{{u""_s, u"a&b"_s, u"\uFEFFr s "_s, u"AB<c>\nd"_s, u"2024-01-01"_s, u"TRUE"_s}};
    EXPECT_EQ(rowsOf(book), expected);
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    // Adding a non-UTF-8 declaration to every part sends each one down the other reader path, and
    // the expected rows stay the same.
    book.workbook.prepend(latin1);
    book.sharedStrings->prepend(latin1);
    book.styles->prepend(latin1);
    book.sheet.prepend(latin1);
    EXPECT_EQ(rowsOf(book), expected);
}
