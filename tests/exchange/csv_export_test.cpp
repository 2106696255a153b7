/*
 * Tests CSV export in three parts: single-cell escaping, report tables with their file names, and
 * collection export through the fake save dialog. The pure functions are checked directly against
 * expected text. The collection export runs as a task whose boolean tells whether a file was
 * written.
 */
#include "exchange_fixture.h"

#include "exchange/csv_export.h"
#include "model/accessors.h"
#include "support/test_util.h"

#include <limits>

using namespace Qt::StringLiterals;

TEST(EscapeCsvCell, GuardAndQuoting)
{
    // The cases show the rules. Doubles keep at least one decimal, and NaN becomes empty. Text
    // beginning with =, @, + or - gains a leading apostrophe unless it reads as a number, as "-40"
    // and "+1.5e3" do. Cells containing a quote, line break, tab, CR, comma or semicolon are
    // wrapped in quotes, with inner quotes doubled.
    struct Case {
        Value value;
        QString cell;
    } cases[] = {
        {Value(), u""_s},
        {Value(qint64(15)), u"15"_s},
        {Value(12.5), u"12.5"_s},
        {Value(1500000.0), u"1500000.0"_s},
        {Value(std::numeric_limits<double>::quiet_NaN()), u""_s},
        {Value(-40.0), u"-40.0"_s},
        {Value(u"-40"_s), u"-40"_s},
        {Value(u"+1.5e3"_s), u"+1.5e3"_s},
        {Value(u"=1+1"_s), u"'=1+1"_s},
        {Value(u"@SUM"_s), u"'@SUM"_s},
        {Value(u"-"_s), u"'-"_s},
        {Value(u"+92 300 1234567"_s), u"'+92 300 1234567"_s},
        {Value(u"\t123"_s), u"\"\t123\""_s},
        {Value(u"\r=x"_s), u"\"'\r=x\""_s},
        {Value(u"=1,2"_s), u"\"'=1,2\""_s},
        {Value(u"a;=b"_s), u"\"a;=b\""_s},
        {Value(u"say \"hi\""_s), u"\"say \"\"hi\"\"\""_s},
        {Value(u"two\nlines"_s), u"\"two\nlines\""_s},
        {Value(QDate(2025, 3, 5)), u"2025-03-05"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(escapeCsvCell(c.value), c.cell) << c.cell.toStdString();
}

// Report text starts with a byte-order mark and uses LF endings. A short row writes only its own
// cells, so "Alto" has no trailing commas. An empty Value in the totals row becomes an empty cell.
TEST(ReportCsv, RowsTotalsAndName)
{
    TableData table;
    table.headers = {u"Car"_s, u"Sold"_s, u"Profit"_s};
    table.rows = {{u"Civic"_s, QDate(2025, 1, 2), 12.5}, {u"Alto"_s}};
    table.totalsRow = QList<Value>{u"Total"_s, Value(), qint64(15)};
    EXPECT_EQ(reportCsvText(table), u"\uFEFFCar,Sold,Profit\nCivic,2025-01-02,12.5\nAlto\nTotal,,15\n"_s);
    EXPECT_EQ(reportCsvFileName(u"Profit per car sold"_s), u"profit-per-car-sold.csv"_s);
    // The file name is lowercased, and each run of other characters becomes one hyphen, including
    // at the start and end.
    EXPECT_EQ(reportCsvFileName(u" Leads (by source)"_s), u"-leads-by-source-.csv"_s);
}

class CsvExportTest : public ExchangeTest {};

// An empty collection exports just the byte-order mark and one header line, with field labels
// first and computed column labels after them.
TEST_F(CsvExportTest, CollectionBytes)
{
    const CollectionDefinition &customers = collectionDefinitionOf(controller->definition(), u"customers");
    QString header = u"\uFEFF"_s;
    QStringList labels;
    for (const FieldDefinition &f : customers.fields)
        labels.append(f.label);
    for (const ComputedColumnDefinition &c : customers.computedColumns)
        labels.append(c.label);
    header += labels.join(u',') + u'\n';
    EXPECT_EQ(collectionCsvText(*controller, customers), header);

    dialogs.savePath = path(u"out.csv"_s);
    EXPECT_TRUE(runTask(exportCollectionCsv(dialogs, *controller, u"deals"_s)));
    EXPECT_EQ(dialogs.suggestedName, u"deals.csv"_s);
    const QByteArray bytes = readFile(u"out.csv"_s);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFNumber,Car,Customer,"));
    // Line endings are LF only, with no CR.
    EXPECT_FALSE(bytes.contains('\r'));

    putRecord(controller->store(), Record(u"deals"_s, u"d1"_s, {{u"price"_s, 1500000.0}, {u"date"_s, u"2025-01-02"_s}}));
    const QString text = collectionCsvText(*controller, collectionDefinitionOf(controller->definition(), u"deals"));
    const QString row = text.split(u'\n')[1];
    // A deal with only price and date has three empty leading cells, and its date is shown in
    // display form, not ISO.
    EXPECT_TRUE(row.startsWith(u",,,02 Jan 2025,1500000.0,0.0,"_s)) << row.toStdString();

    dialogs.savePath.reset();
    // When the save dialog is cancelled, nothing is written and the task returns false.
    EXPECT_FALSE(runTask(exportCollectionCsv(dialogs, *controller, u"deals"_s)));
}

TEST_F(CsvExportTest, AFailureToWriteIsReported)
{
    dialogs.savePath = path(u"no/such/folder/out.csv"_s);
    // Saving into a folder that does not exist raises a UserError rather than returning false.
    EXPECT_THROW(runTask(exportCollectionCsv(dialogs, *controller, u"cars"_s)), UserError);
}
