#include "exchange/import_table.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// The rows as plain lists of cells, empty cells included.
QList<QStringList> plain(const RawRows &rows)
{
    QList<QStringList> out;
    for (const RawRow &row : rows.rows)
        out.append(rows.cellsOf(row));
    return out;
}

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ImportError &e) {
        return e.message();
    }
    return {};
}
} // namespace

TEST(ParseCsv, Dialect)
{
    struct Case {
        QString text;
        QList<QStringList> rows;
    } cases[] = {
        {u"a,b\n1,2"_s, {{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}}},
        {u"a,b\r\n1,2\r\n"_s, {{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}}},
        // A quoted cell holds the delimiter, a line break and doubled quotes.
        {u"a,b\n\"x,\ny\",\"say \"\"hi\"\"\""_s, {{u"a"_s, u"b"_s}, {u"x,\ny"_s, u"say \"hi\""_s}}},
        // A quote starts quoting mid-cell; text after a closing quote stays in the cell.
        {u"a,b\nab\"c,d\"e,f"_s, {{u"a"_s, u"b"_s}, {u"abc,de"_s, u"f"_s}}},
        // An unclosed quote takes the rest of the text.
        {u"a,b\n1,\"2\n3,4"_s, {{u"a"_s, u"b"_s}, {u"1"_s, u"2\n3,4"_s}}},
        // A CR before a delimiter stays; only the last cell loses one.
        {u"a\r,b\r\r\n1,2"_s, {{u"a\r"_s, u"b\r"_s}, {u"1"_s, u"2"_s}}},
        // CR alone ends no row.
        {u"a,b\r1,2\r"_s, {{u"a"_s, u"b\r1"_s, u"2"_s}}},
        // Blank rows are dropped.
        {u"a\n\n  \n,\nb"_s, {{u"a"_s}, {u"b"_s}}},
        {u"a;b;c\n1;2;3"_s, {{u"a"_s, u"b"_s, u"c"_s}, {u"1"_s, u"2"_s, u"3"_s}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plain(parseCsv(c.text)), c.rows) << c.text.toStdString();
}

TEST(ParseCsv, DelimiterDetection)
{
    struct Case {
        QString text;
        char16_t delimiter;
    } cases[] = {
        {u"a,b;c"_s, u','}, {u"a;b;c"_s, u';'}, {u"a\tb\tc"_s, u'\t'}, {u"abc"_s, u','},
        {u"\"a;b;c\",d"_s, u','}, {u"\"\"\"a,b,c\";d"_s, u';'},
        // Only the first 8 lines count.
        {u"a\nb\nc\nd\ne\nf\ng\nh;i\n,,,,,"_s, u';'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(detectDelimiter(c.text), QChar(c.delimiter)) << c.text.toStdString();
}

TEST(ParseCsv, RowLimitAtAndOneOver)
{
    QString text = u"h\n"_s;
    for (int i = 0; i < maxImportRows; ++i)
        text += u"x\n\n"_s;
    EXPECT_EQ(readImportTable(text.toUtf8(), u"a.csv"_s).rows.size(), size_t(maxImportRows));
    text += u"y"_s;
    EXPECT_EQ(errorOf([&] { readImportTable(text.toUtf8(), u"a.csv"_s); }), u"The file has more than 200000 rows."_s);
}

TEST(ParseCsv, WideRowsCostTheirOwnCells)
{
    // 100,000 commas: the columns past the limit are dropped and empty cells keep nothing.
    const QString text = u"name"_s + QString(100000, u',') + u"\nCivic"_s + QString(100000, u',') + u"x\n"_s;
    const RawRows rows = parseCsv(text);
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0].width, maxImportColumns);
    EXPECT_EQ(rows.rows[0].cells.size(), 1u);
    EXPECT_EQ(rows.rows[1].cells.size(), 1u);
    const ImportTable table = buildImportTable(parseCsv(text));
    EXPECT_EQ(table.headers.size(), maxImportColumns);
    EXPECT_EQ(table.headers[16383], u"column16384"_s);
    EXPECT_EQ(table.value(table.rows[0], u"name"_s), u"Civic"_s);
}

TEST(DecodeImportText, MarksAndFallbacks)
{
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"\xEF\xBB\xBFname", u"name"_s},
        {"\xEF\xBB\xBF\xEF\xBB\xBFname", u"\uFEFFname"_s},
        {QByteArray("\xFF\xFE" "a\0b\0c", 7), u"ab"_s},
        // A lone surrogate half is taken as it comes.
        {QByteArray("\xFF\xFE\x00\xD8x\0", 6), QString(QChar(0xD800)) + u'x'},
        {"caf\xC3\xA9", u"café"_s},
        // One malformed sequence makes the whole text Latin-1.
        {"caf\xC3\xA9 \xE9", u"caf\u00C3\u00A9 \u00E9"_s},
        {"\xFE\xFFx", u"\u00FE\u00FFx"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeImportText(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(ImportHeaders, NormalisedAndUnique)
{
    EXPECT_EQ(uniqueHeaders({u"Price"_s, u"price"_s, u"PRICE"_s, u""_s, u"Sale  Price"_s, u"sale_price"_s}),
              (QStringList{u"price"_s, u"price_2"_s, u"price_3"_s, u"column4"_s, u"saleprice"_s, u"saleprice_2"_s}));
    EXPECT_EQ(uniqueHeaders({u"Constructor"_s, u"prototype"_s, u"قیمت"_s}),
              (QStringList{u"column_1"_s, u"column_2"_s, u"column3"_s}));
    EXPECT_EQ(normaliseKey(u"PRİCE"), u"price"_s);
    // Coinciding final names: the later column's cell wins.
    const ImportTable table = buildImportTable(parseCsv(u"a,b,column2\n1,2,3\n4\n,,,x"_s));
    EXPECT_EQ(table.headers, (QStringList{u"a"_s, u"b"_s, u"column2"_s}));
    EXPECT_EQ(table.value(table.rows[0], u"column2"_s), u"3"_s);
    EXPECT_EQ(table.value(table.rows[1], u"b"_s), u""_s);
    EXPECT_EQ(table.value(table.rows[1], u"nothing"_s), u""_s);
    ASSERT_EQ(table.rows.size(), 3u); // the last row's only cell lies beyond the headers
    EXPECT_TRUE(table.rows[2].cells.empty());
}

TEST(ReadImportTable, RefusalsAndDispatch)
{
    struct Case {
        QByteArray bytes;
        QString name;
        QString error;
    } cases[] = {
        {"", u"a.csv"_s, u"The file is empty."_s},
        {QByteArray(maxImportFileBytes + 1, 'a'), u"a.csv"_s, u"The file is larger than 15 MB."_s},
        {"a,b\n1,2", u"OLD.XLS"_s, u"Old .xls files are not supported. Save the file as .xlsx or .csv."_s},
        {"a,b\n1,2", u"a.XLSX"_s, u"This XLSX file is not a valid ZIP-based workbook."_s},
        {"a,b\n1,2", u"a.xlsm"_s, u"This XLSX file is not a valid ZIP-based workbook."_s},
        {"PK\x03\x04 not really", u"a.csv"_s, u"This XLSX file is not a valid ZIP-based workbook."_s},
        {"PK\x03\x04 not really", u"a.xls"_s, u"This XLSX file is not a valid ZIP-based workbook."_s},
        {"a,b\r1,2\r", u"a.csv"_s, u"The file needs a header row and at least one data row."_s},
        {QByteArray("a,b\n1,\0", 7), u"a.csv"_s, u"The file is not a text file."_s},
        {"PKID,name\n1,x", u"x.x"_s, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf([&] { readImportTable(c.bytes, c.name); }), c.error) << c.name.toStdString();

    // Exactly at the size limit is read.
    QByteArray big = "h\n";
    big += QByteArray(maxImportFileBytes - big.size(), 'x');
    EXPECT_EQ(readImportTable(big, u"big.txt"_s).rows.size(), 1u);
}
