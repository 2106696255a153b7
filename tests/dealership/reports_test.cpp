/*
 * Tests the dealership reports built from the fixture's store: stock aging, profit per car, this
 * month's sales by salesman and leads by source. Each test stores cars, costs, deals or leads
 * under the shared collection and field keys, then checks the rows, the money columns and any
 * totals row a report returns. The empty-store test also pins how many reports, tiles and lists
 * the dealership definition holds.
 */
#include "dealership/dealership_definition.h"
#include "dealership/dealership_keys.h"
#include "dealership/reports.h"
#include "dealership_fixture.h"

#include <gtest/gtest.h>

namespace {
class Reports : public DealershipTest {
protected:
    // Reads column k from every row; value() gives an empty Value for a short row.
    static QList<Value> column(const TableData &data, int k)
    {
        QList<Value> out;
        for (const QList<Value> &row : data.rows)
            out.append(row.value(k));
        return out;
    }
};

TEST_F(Reports, EmptyStore)
{
    EXPECT_TRUE(stockAgingReport(store).rows.isEmpty());
    EXPECT_TRUE(salesBySalesmanReport(store).rows.isEmpty());
    EXPECT_TRUE(leadsBySourceReport(store).rows.isEmpty());
    const TableData profit = profitPerCarReport(store);
    EXPECT_TRUE(profit.rows.isEmpty());
    ASSERT_TRUE(profit.totalsRow);
    // Profit per car always carries a totals row, zero-filled when there are no deals.
    EXPECT_EQ(*profit.totalsRow, (QList<Value>{u"Total"_s, u""_s, u""_s, 0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(profit.moneyColumns, (QSet<int>{3, 4, 5, 6}));

    const AppDefinition &d = dealershipDefinition();
    ASSERT_EQ(d.reports.size(), 4u);
    EXPECT_EQ(d.reports[0].title, u"Stock aging"_s);
    EXPECT_EQ(d.reports[3].title, u"Leads by source"_s);
    EXPECT_EQ(d.dashboardTiles.size(), 5u);
    EXPECT_EQ(d.dashboardLists.size(), 3u);
}

TEST_F(Reports, StockAgingByDaysWithConsignmentAtAskingLessCost)
{
    // Cost 100 plus the separate cost record of 20 gives 120, and asking 150 leaves 30.
    put(CollectionKey::cars, u"new"_s, {{CarField::title, u"Swift"_s}, {CarField::reg, u"LEA-1"_s},
                                        {CarField::bought, daysAgo(3)}, {CarField::cost, 100.0}, {CarField::asking, 150.0}});
    put(CollectionKey::costs, u"k"_s, {{CostField::car, u"new"_s}, {CostField::amount, 20.0}});
    put(CollectionKey::cars, u"consigned"_s, {{CarField::title, u"Civic"_s}, {CarField::source, u"Consignment"_s},
                                              {CarField::commission, 5.0}, {CarField::asking, 900.0},
                                              {CarField::bought, daysAgo(90)}});
    put(CollectionKey::cars, u"undated"_s, {{CarField::title, u"Alto"_s}});
    put(CollectionKey::cars, u"sold"_s, {{CarField::title, u"Sold"_s}, {CarField::bought, daysAgo(500)}});
    // The car in a delivered deal is sold and drops out of the stock report.
    put(CollectionKey::deals, u"d"_s, {{DealField::car, u"sold"_s}, {DealField::status, DealStatus::delivered}});

    const TableData data = stockAgingReport(store);
    EXPECT_EQ(data.headers.size(), 6);
    ASSERT_EQ(data.rows.size(), 3);
    // The consignment car counts no cost, so its margin is the full asking price; oldest stock
    // comes first.
    EXPECT_EQ(data.rows[0], (QList<Value>{u"Civic"_s, u""_s, qint64(90), 0.0, 900.0, 900.0}));
    EXPECT_EQ(data.rows[1], (QList<Value>{u"Swift"_s, u"LEA-1"_s, qint64(3), 120.0, 150.0, 30.0}));
    // The undated car counts as 0 days in stock and sorts last.
    EXPECT_EQ(data.rows[2].value(2), Value(qint64(0)));
    EXPECT_EQ(data.moneyColumns, (QSet<int>{3, 4, 5}));
    EXPECT_FALSE(data.totalsRow);
}

TEST_F(Reports, ProfitPerCarNewestFirstUndatedLast)
{
    put(CollectionKey::cars, u"car"_s, {{CarField::make, u"Honda"_s}, {CarField::model, u"City"_s},
                                        {CarField::year, 2020.0}, {CarField::cost, 600.0}});
    // This deal has no status and no date but still counts in the profit report.
    put(CollectionKey::deals, u"undated"_s, {{DealField::number, u"DL-0001"_s}, {DealField::car, u"car"_s},
                                             {DealField::price, 1000.0}, {DealField::agentFee, 10.0}});
    put(CollectionKey::deals, u"old"_s, {{DealField::number, u"DL-0002"_s}, {DealField::date, u"2024-01-01"_s},
                                         {DealField::price, 50.0}, {DealField::status, DealStatus::booked}});
    put(CollectionKey::deals, u"new"_s, {{DealField::number, u"DL-0003"_s}, {DealField::date, u"2025-02-01"_s},
                                         {DealField::car, u"car"_s}, {DealField::price, 700.0},
                                         {DealField::status, DealStatus::delivered}});
    put(CollectionKey::deals, u"cancelled"_s, {{DealField::number, u"DL-0004"_s}, {DealField::price, 9.0},
                                               {DealField::status, DealStatus::cancelled}});

    const TableData data = profitPerCarReport(store);
    // Dated deals come newest first, the undated deal last, and the cancelled deal is left out.
    EXPECT_EQ(column(data, 1), (QList<Value>{u"DL-0003"_s, u"DL-0002"_s, u"DL-0001"_s}));
    EXPECT_EQ(data.rows[0], (QList<Value>{QDate(2025, 2, 1), u"DL-0003"_s, u"Honda City 2020"_s, 700.0, 600.0, 0.0,
                                          100.0}));
    EXPECT_EQ(data.rows[1].value(2), Value(u""_s)) << "a missing car";
    // The deal whose car is missing shows a profit of 0 rather than its 50 price.
    EXPECT_EQ(data.rows[1].value(6), Value(0.0));
    EXPECT_TRUE(data.rows[2].value(0).isNull());
    // Totals: prices 700 + 50 + 1,000, costs 600 + 0 + 600, fee 10, profit 100 + 0 + 390.
    EXPECT_EQ(*data.totalsRow, (QList<Value>{u"Total"_s, u""_s, u""_s, 1750.0, 1200.0, 10.0, 490.0}));
}

TEST_F(Reports, SalesBySalesmanThisMonthByExactName)
{
    // Deals dated today fall in this month; the 28 February deal falls in last month.
    const QString now = isoDate(today);
    put(CollectionKey::cars, u"car"_s, {{CarField::cost, 100.0}});
    put(CollectionKey::deals, u"a"_s, {{DealField::salesman, u"Omar"_s}, {DealField::date, now}, {DealField::price, 10.0}});
    put(CollectionKey::deals, u"b"_s, {{DealField::salesman, u"omar"_s}, {DealField::date, now}, {DealField::price, 20.0}});
    put(CollectionKey::deals, u"c"_s, {{DealField::salesman, u"Omar "_s}, {DealField::date, now}, {DealField::price, 30.0}});
    put(CollectionKey::deals, u"d"_s, {{DealField::date, now}, {DealField::car, u"car"_s}, {DealField::price, 150.0},
                                       {DealField::status, DealStatus::booked}});
    put(CollectionKey::deals, u"e"_s, {{DealField::salesman, u"Omar"_s}, {DealField::date, now}, {DealField::price, 5.0}});
    put(CollectionKey::deals, u"undated"_s, {{DealField::salesman, u"Omar"_s}, {DealField::price, 1000.0}});
    put(CollectionKey::deals, u"lastmonth"_s, {{DealField::salesman, u"Omar"_s}, {DealField::date, u"2025-02-28"_s}});
    put(CollectionKey::deals, u"cancelled"_s, {{DealField::salesman, u"Omar"_s}, {DealField::date, now},
                                               {DealField::status, DealStatus::cancelled}});

    const TableData data = salesBySalesmanReport(store);
    ASSERT_EQ(data.rows.size(), 4);
    // Only deals "a" and "e" count for "Omar": the undated, last-month and cancelled ones are left
    // out. Each has no car, so profit is 0.
    EXPECT_EQ(data.rows[0], (QList<Value>{u"Omar"_s, qint64(2), 15.0, 0.0}));
    EXPECT_EQ(data.rows[1].value(0), Value(u"omar"_s));
    EXPECT_EQ(data.rows[2].value(0), Value(u"Omar "_s));
    // A deal without a salesman goes under "(not set)"; its profit is 150 - 100 car cost = 50.
    EXPECT_EQ(data.rows[3], (QList<Value>{u"(not set)"_s, qint64(1), 150.0, 50.0}));
    EXPECT_EQ(data.moneyColumns, (QSet<int>{2, 3}));
}

TEST_F(Reports, LeadsBySourceWinRates)
{
    const struct {
        qint64 won, leads;
        const char16_t *rate;
    } rates[] = {{1, 8, u"13%"}, {2, 3, u"67%"}, {23, 40, u"57%"}, {0, 5, u"0%"}, {4, 4, u"100%"}};
    for (const auto &r : rates)
        EXPECT_EQ(winRateText(r.won, r.leads), QString::fromUtf16(r.rate)) << r.won << "/" << r.leads;

    int n = 0;
    auto lead = [&](const QString &source, const QString &stage) {
        put(CollectionKey::leads, QString::number(n++), {{LeadField::source, source}, {LeadField::status, stage}});
    };
    lead(u"Walk-in"_s, u"Won"_s);
    lead(u"Phone"_s, u"Lost"_s);
    for (int i = 0; i < 7; ++i)
        lead(u"Walk-in"_s, i == 0 ? u"Test drive"_s : i == 1 ? u"Negotiating"_s : u"New"_s);
    lead(QString(), u"Won"_s);

    const TableData data = leadsBySourceReport(store);
    ASSERT_EQ(data.rows.size(), 3);
    // For walk-ins: 8 leads, 3 counted in the third column (the won, test-drive and negotiating
    // ones, but not the five new ones), 1 won, so 13%.
    EXPECT_EQ(data.rows[0], (QList<Value>{u"Walk-in"_s, qint64(8), qint64(3), qint64(1), u"13%"_s}));
    EXPECT_EQ(data.rows[1], (QList<Value>{u"Phone"_s, qint64(1), qint64(0), qint64(0), u"0%"_s}));
    // A lead with no source gets its own row under an empty name.
    EXPECT_EQ(data.rows[2], (QList<Value>{u""_s, qint64(1), qint64(1), qint64(1), u"100%"_s}));
    EXPECT_TRUE(data.moneyColumns.isEmpty());
}
} // namespace
