/*
 * Checks how buildTableCard turns a TableData into a card of display strings, and how
 * TableCardModel shows that card to a view. buildTableCard pads or cuts every row to the header
 * count. It marks a column numeric by the values in its data rows, formats money columns, and
 * keeps a totals row apart from the rows. TableCardModel takes a whole card through setCard. It
 * resets only when the card differs from the one it holds, so a screen rebuilt with the same table
 * keeps its cells. The fixture supplies the controller that formatting needs.
 */
#include "record_screens_fixture.h"

#include "screens/table_card_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
struct TableCardTest : ::testing::Test, ScreensFixture {};

TEST_F(TableCardTest, NoRowsShowsOnlyTheEmptyText)
{
    TableData data;
    data.headers = {QStringLiteral("A")};
    // A totals row alone does not make a card non-empty: with no data rows the card is empty and
    // holds no rows.
    data.totalsRow = QList<Value>{Value(5.0)};
    const TableCard card = buildTableCard(controller, data);
    EXPECT_TRUE(card.empty);
    EXPECT_EQ(card.emptyText, u"Nothing to show yet.");
    EXPECT_TRUE(card.rows.isEmpty());
}

TEST_F(TableCardTest, AlignmentFollowsDataRowsAndShortRowsArePadded)
{
    TableData data;
    data.headers = {QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("Total only"), QStringLiteral("Far")};
    // Traced: column 1 holds "n/a" in row 0 but 12.5 in row 1, column 3 holds 3 in row 1, and
    // column 2 holds a number only in the totals row. So columns 1 and 3 are numeric and column 2
    // is not. Row 1's fifth value has no header and is dropped.
    data.rows = {{Value(QStringLiteral("a")), Value(QStringLiteral("n/a"))},
                 {Value(QStringLiteral("b")), Value(12.5), Value(), Value(qint64(3)), Value(QStringLiteral("extra"))},
                 {Value()}};
    data.totalsRow = QList<Value>{Value(QStringLiteral("Total")), Value(12.5), Value(7.0)};
    data.moneyColumns = {1};
    const TableCard card = buildTableCard(controller, data);
    EXPECT_EQ(card.numericColumns, (QList<bool>{false, true, false, true}));
    ASSERT_EQ(card.rows.size(), 3);
    for (const QStringList &row : card.rows)
        EXPECT_EQ(row.size(), 4); // short rows padded, values beyond the headers dropped
    EXPECT_EQ(card.rows[2], (QStringList{QString(), QString(), QString(), QString()}));
    // Column 1 is listed in moneyColumns, so its cell is formatted with the money flag set to
    // true.
    EXPECT_EQ(card.rows[1][1], formatComputedValue(controller, Value(12.5), true));
    ASSERT_TRUE(card.totals.has_value());
    EXPECT_EQ(card.totals->at(0), u"Total");
    // isNumericColumn looks at one row: row 1 holds 12.5 in column 1 (true) and text in column 4
    // (false), while row 2 has only one value, so its column 1 is out of range (false).
    EXPECT_TRUE(isNumericColumn(1, data.rows[1]));
    EXPECT_FALSE(isNumericColumn(4, data.rows[1]));
    EXPECT_FALSE(isNumericColumn(1, data.rows[2]));
}
TEST_F(TableCardTest, TableModelShowsRowsThenTotalsUnderTheHeaders)
{
    TableData data;
    data.headers = {QStringLiteral("Name"), QStringLiteral("Amount")};
    data.rows = {{Value(QStringLiteral("a")), Value(12.5)}, {Value(QStringLiteral("b"))}};
    data.totalsRow = QList<Value>{Value(QStringLiteral("Total")), Value(12.5)};
    TableCardModel model;
    // The tester checks the model's invariants after every change and stops the test on the first
    // breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.rowCount(), 0);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setCard(buildTableCard(controller, data));
    EXPECT_EQ(resets.size(), 1);
    // Two data rows plus the totals row make three rows.
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"Amount");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    // This card is built without moneyColumns, so the expected text uses the money flag set to
    // false.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), formatComputedValue(controller, Value(12.5), false));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString()); // short row padded
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), u"Total");
    EXPECT_FALSE(model.isNumericColumn(0));
    EXPECT_TRUE(model.isNumericColumn(1));
    // NumericRole follows the column, so it is true even on row 1's padded, empty cell.
    EXPECT_TRUE(model.data(model.index(1, 1), TableCardModel::NumericRole).toBool());
    EXPECT_FALSE(model.data(model.index(1, 1), TableCardModel::TotalRole).toBool());
    EXPECT_TRUE(model.data(model.index(2, 1), TableCardModel::TotalRole).toBool());
    EXPECT_EQ(model.roleNames().value(Qt::DisplayRole), "display");

    // The same table again, as at every rebuild of the screen: the view keeps its cells.
    model.setCard(buildTableCard(controller, data));
    // An equal card leaves the model as it is: the reset count stays at one.
    EXPECT_EQ(resets.size(), 1);
    data.totalsRow.reset();
    model.setCard(buildTableCard(controller, data));
    // Dropping the totals row changes the card, so the model resets and now shows only the two
    // data rows.
    EXPECT_EQ(resets.size(), 2);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.hasTotals());
}
} // namespace
