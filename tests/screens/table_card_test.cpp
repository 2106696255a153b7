#include "record_screens_fixture.h"

#include "screens/table_card_model.h"

#include <gtest/gtest.h>

namespace {
struct TableCardTest : ::testing::Test, ScreensFixture {};

TEST_F(TableCardTest, NoRowsShowsOnlyTheEmptyText)
{
    TableData data;
    data.headers = {QStringLiteral("A")};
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
    EXPECT_EQ(card.rows[1][1], formatComputedValue(controller, Value(12.5), true));
    ASSERT_TRUE(card.totals.has_value());
    EXPECT_EQ(card.totals->at(0), u"Total");
    EXPECT_TRUE(isNumericColumn(1, data.rows[1]));
    EXPECT_FALSE(isNumericColumn(4, data.rows[1]));
    EXPECT_FALSE(isNumericColumn(1, data.rows[2]));
}
} // namespace
