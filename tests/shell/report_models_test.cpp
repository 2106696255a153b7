/*
 * Checks that a report table reads the same in print, on screen and in its CSV helpers. One shared
 * mixed table is passed to reportDocumentTable and to ReportTableModel, and the formatted cells
 * are compared. It holds text, a date, plain numbers, a money column, a short row and a totals
 * row. A report screen model's print is sent to a ScreenServices print function that records each
 * document and can be made to throw. The fixed clock makes the printed date known in advance.
 */
#include "dealership/dealership_definition.h"
#include "engine/app_controller.h"
#include "model/async.h"
#include "model/clock.h"
#include "exchange/csv_export.h"
#include "screens/screen_services.h"
#include "shell/report_models.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
class ReportModelsTest : public ::testing::Test {
protected:
    // Every test formats through this controller, which yields money text such as "Rs 13".
    void SetUp() override { initAppController(&controller, dealershipDefinition()); }

    // Numbers in column 1 of one row only, in column 2 only in the totals row, money in
    // column 3; a short row; a date; none.
    static TableData mixed()
    {
        TableData data;
        data.headers = {u"Name"_s, u"Count"_s, u"Only totals"_s, u"Money"_s};
        // The money 12.5 in row 0 later prints as "Rs 13". Row 2 has only two cells, so its last
        // two columns print empty.
        data.rows = {{u"Won"_s, u"x"_s, u"y"_s, 12.5},
                     {QDate(2025, 3, 1), 12.0, Value(), 1000.0},
                     {u"short"_s, 12.5}};
        // Column 2 holds a number only here. It must not make that column numeric.
        data.totalsRow = QList<Value>{u"Total"_s, Value(), 3.0, 1012.5};
        data.moneyColumns = {3};
        return data;
    }

    // The fixed time of 5 March 2025 becomes the printed date "05 Mar 2025".
    Clock::Scope clock{Clock::fixedAt(QDateTime(QDate(2025, 3, 5), QTime(10, 0)))};
    AppController controller;
};

TEST_F(ReportModelsTest, PrintedTableIsFormattedAsOnScreen)
{
    const DocumentTable table = reportDocumentTable(controller, mixed());
    EXPECT_FALSE(table.title);
    EXPECT_EQ(table.headers, (QList<QString>{u"Name"_s, u"Count"_s, u"Only totals"_s, u"Money"_s}));
    ASSERT_EQ(table.rows.size(), 3);
    // Money is rounded to whole units: 12.5 gives "Rs 13" and 1012.5 gives "Rs 1,013".
    EXPECT_EQ(table.rows[0], (QList<QString>{u"Won"_s, u"x"_s, u"y"_s, u"Rs 13"_s}));
    // A whole plain number prints without decimals, 12.0 giving "12". A missing value prints as an
    // empty string.
    EXPECT_EQ(table.rows[1], (QList<QString>{u"01 Mar 2025"_s, u"12"_s, u""_s, u"Rs 1,000"_s}));
    // A plain number with a fraction keeps two decimals, 12.5 giving "12.50".
    EXPECT_EQ(table.rows[2], (QList<QString>{u"short"_s, u"12.50"_s, u""_s, u""_s}));
    EXPECT_EQ(*table.totalsRow, (QList<QString>{u"Total"_s, u""_s, u"3"_s, u"Rs 1,013"_s}));
    // Only cells in ordinary rows mark a column as numeric. Column 1 holds 12.0 and 12.5, and
    // column 3 holds money. Column 2's only number, the 3.0 in the totals row, is ignored.
    EXPECT_EQ(table.numericColumns, (QSet<int>{1, 3}));

    // With no rows the printed table still keeps its totals row, but no column counts as numeric.
    TableData empty = mixed();
    empty.rows.clear();
    const DocumentTable none = reportDocumentTable(controller, empty);
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_TRUE(none.totalsRow);
    EXPECT_TRUE(none.numericColumns.isEmpty());
}

TEST_F(ReportModelsTest, ScreenTableMakesCellsWhenAsked)
{
    ReportTableModel model;
    TableData data = mixed();
    model.setTable(&controller, data);
    EXPECT_FALSE(model.isEmpty());
    // Four rows means the three data rows plus the totals row, which sits last at index 3.
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), u"01 Mar 2025"_s);
    // Row 2 is short, so its money cell is empty rather than a formatted zero.
    EXPECT_EQ(model.data(model.index(2, 3)).toString(), u""_s);
    EXPECT_EQ(model.data(model.index(3, 3)).toString(), u"Rs 1,013"_s);
    // TotalRole is true only on the appended totals row.
    EXPECT_TRUE(model.data(model.index(3, 0), ReportTableModel::TotalRole).toBool());
    EXPECT_FALSE(model.data(model.index(0, 0), ReportTableModel::TotalRole).toBool());
    EXPECT_TRUE(model.isNumericColumn(1));
    EXPECT_FALSE(model.isNumericColumn(2));

    data.rows.clear();
    model.setTable(&controller, data);
    // The screen model differs from the printed table here: with no rows it drops the totals row
    // too and shows its empty text.
    EXPECT_TRUE(model.isEmpty()) << "a totals row alone is not shown";
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.emptyText(), u"Nothing to show yet."_s);
}

TEST_F(ReportModelsTest, PrintGoesToThePrintFlowWithTheTitleAsDefined)
{
    QList<std::shared_ptr<PrintableDocument>> printed;
    bool fail = false;
    ScreenServices services = screenServices();
    // The document is recorded before the optional throw, so a failing print is captured as well.
    services.printDocument = [&](AppController *, std::shared_ptr<PrintableDocument> document) -> QCoro::Task<> {
        printed.append(document);
        if (fail)
            throw std::runtime_error("no printer");
        co_return;
    };
    ScreenServicesScope scope(services);
    QStringList reported;
    FailureReporterScope reporter([&](const QString &m) { reported.append(m); });

    // The second report of the dealership definition. With no data yet, its screen table is empty.
    const ReportDefinition &report = dealershipDefinition().reports[1];
    ReportScreenModel page(&controller, report, nullptr);
    EXPECT_EQ(page.title(), u"Profit per car sold"_s);
    EXPECT_TRUE(page.table()->isEmpty());
    page.print();
    ASSERT_TRUE(waitUntil([&] { return printed.size() == 1; }));
    const PrintableDocument &doc = *printed[0];
    EXPECT_EQ(doc.title, u"Profit per car sold"_s);
    EXPECT_EQ(doc.number, u""_s);
    EXPECT_EQ(doc.date, u"05 Mar 2025"_s);
    EXPECT_TRUE(doc.rows.isEmpty());
    EXPECT_TRUE(doc.signatureLabels.isEmpty());
    ASSERT_EQ(doc.tables.size(), 1);
    EXPECT_EQ(doc.tables[0].headers.first(), u"Date"_s);
    // Seven columns: the label, two empty cells, then four money totals, each "Rs 0" on an empty
    // data set.
    EXPECT_EQ(*doc.tables[0].totalsRow, (QList<QString>{u"Total"_s, u""_s, u""_s, u"Rs 0"_s, u"Rs 0"_s, u"Rs 0"_s,
                                                        u"Rs 0"_s}));

    // A throw from the print function must reach the failure reporter with its message.
    fail = true;
    page.print();
    ASSERT_TRUE(waitUntil([&] { return !reported.isEmpty(); }));
    EXPECT_TRUE(reported.first().contains(u"no printer"_s)) << reported.first().toStdString();
}

TEST(ReportCsvRows, DatesAsIsoTextOthersUnchanged)
{
    // Only the date changes, becoming ISO text. The number, the text and the empty value pass
    // through as they are.
    EXPECT_EQ(csvRowValues({QDate(2025, 3, 1), 12.5, u"Won"_s, Value()}),
              (QList<Value>{u"2025-03-01"_s, 12.5, u"Won"_s, Value()}));
    EXPECT_EQ(reportCsvFileName(u"Stock aging"_s), u"stock-aging.csv"_s);
    EXPECT_EQ(reportCsvFileName(u"Profit per car sold"_s), u"profit-per-car-sold.csv"_s);
    // Runs of spaces and punctuation each become one hyphen, even at the ends. So " Sales &
    // (leads) " gives "-sales-leads-" plus ".csv".
    EXPECT_EQ(reportCsvFileName(u" Sales & (leads) "_s), u"-sales-leads-.csv"_s);
}
} // namespace
