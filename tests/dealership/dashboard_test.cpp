/*
 * Tests the dashboard: five summary tiles (cars in stock, stock value, sold this month, profit
 * this month, balances due), each rendered as text through a ValueFormatter, and the follow-up,
 * slow-stock and balances-to-collect lists. Records go into the fixture's store, and "this month"
 * and "due" are judged against its fixed 5 March 2025 clock.
 */
#include "dealership/dashboard.h"
#include "dealership/dealership_keys.h"
#include "dealership_fixture.h"
#include "text/value_formatter.h"

#include <gtest/gtest.h>

namespace {
class DashboardTiles : public DealershipTest {
protected:
    // The second argument sets the shown decimals: the same balance shows as "Rs 970" with 0 and
    // as "Rs 970.40" with 2.
    ValueFormatter money{u"Rs"_s, 0};
    // Returns the tiles in dashboard order, so an expected list reads as count, stock value, sold,
    // profit, balances.
    QStringList tiles(const ValueFormatter &f)
    {
        return {carsInStockTile(store, f), stockValueTile(store, f), soldThisMonthTile(store, f),
                profitThisMonthTile(store, f), balancesDueTile(store, f)};
    }
    static QStringList ids(const QList<Record> &records)
    {
        QStringList out;
        for (const Record &r : records)
            out.append(r.id);
        return out;
    }
};

TEST_F(DashboardTiles, EmptyStore)
{
    EXPECT_EQ(tiles(money), (QStringList{u"0"_s, u"Rs 0"_s, u"0"_s, u"Rs 0"_s, u"Rs 0"_s}));
    EXPECT_TRUE(followUpsDueList(store).isEmpty());
    EXPECT_TRUE(slowStockList(store).isEmpty());
    EXPECT_TRUE(balancesToCollectList(store).isEmpty());
}

TEST_F(DashboardTiles, FiguresFollowTheRecords)
{
    put(CollectionKey::cars, u"stock"_s, {{CarField::cost, 1000.0}, {CarField::bought, daysAgo(61)}});
    put(CollectionKey::costs, u"paint"_s, {{CostField::car, u"stock"_s}, {CostField::amount, 200.0}});
    put(CollectionKey::cars, u"sixty"_s, {{CarField::cost, 500.0}, {CarField::bought, daysAgo(60)}});
    put(CollectionKey::cars, u"consigned"_s, {{CarField::cost, 9999.0}, {CarField::source, u"Consignment"_s},
                                              {CarField::commission, 300.0}, {CarField::bought, daysAgo(400)}});
    // The cars booked and old each get a deal below, so they are not in stock. That leaves stock,
    // sixty and consigned, the three counted.
    put(CollectionKey::cars, u"booked"_s, {{CarField::cost, 700.0}});
    put(CollectionKey::cars, u"old"_s, {{CarField::cost, 100.0}});
    // Booked today: counts this month with its profit (1000 − 700 − 50).
    put(CollectionKey::deals, u"now"_s, {{DealField::car, u"booked"_s}, {DealField::date, isoDate(today)},
                                         {DealField::price, 1000.0}, {DealField::agentFee, 50.0},
                                         {DealField::status, DealStatus::booked}});
    // The same month a year ago.
    put(CollectionKey::deals, u"lastyear"_s, {{DealField::car, u"old"_s}, {DealField::date, u"2024-03-10"_s},
                                              {DealField::price, 100.4}, {DealField::status, DealStatus::delivered}});
    put(CollectionKey::payments, u"p1"_s, {{PaymentField::deal, u"lastyear"_s}, {PaymentField::amount, 100.0}});
    // Cancelled: in no tile and no list.
    put(CollectionKey::deals, u"cancelled"_s, {{DealField::car, u"stock"_s}, {DealField::date, isoDate(today)},
                                               {DealField::price, 5000.0}, {DealField::status, DealStatus::cancelled}});
    // Overpaid by 30: lowers the balances.
    put(CollectionKey::deals, u"overpaid"_s, {{DealField::date, u"2025-02-27"_s}, {DealField::price, 10.0}});
    put(CollectionKey::payments, u"p2"_s, {{PaymentField::deal, u"overpaid"_s}, {PaymentField::amount, 40.0}});

    // In stock: stock, sixty, consigned. Stock value: 1200 + 500. Balances: 1000 + 0.40 − 30.
    EXPECT_EQ(tiles(money), (QStringList{u"3"_s, u"Rs 1,700"_s, u"1"_s, u"Rs 250"_s, u"Rs 970"_s}));
    EXPECT_EQ(balancesDueTile(store, ValueFormatter{u"Rs"_s, 2}), u"Rs 970.40"_s);
    // sixty, at exactly 60 days, is not slow, and consigned is excluded at 400 days.
    EXPECT_EQ(ids(slowStockList(store)), QStringList{u"stock"_s}) << "61 days, never a consignment car";
    EXPECT_EQ(ids(balancesToCollectList(store)), QStringList{u"now"_s}) << "0.40 is not collected";

    // The deal "many" has no car, so all 1500 new cars count as in stock: 3 + 1500 = 1503. Unlike
    // the money tiles, the count has no thousands separator.
    put(CollectionKey::deals, u"many"_s, {{DealField::date, isoDate(today)}});
    for (int i = 0; i < 1500; ++i)
        put(CollectionKey::cars, u"c"_s + QString::number(i), {});
    EXPECT_EQ(carsInStockTile(store, money), u"1503"_s) << "no separators";
}

TEST_F(DashboardTiles, FollowUpsDueUpToToday)
{
    // A lead is due when its follow-up date is today or earlier and its status is not Won or Lost.
    // A lead with no date is never due, and the list keeps table order.
    put(CollectionKey::leads, u"due"_s, {{LeadField::followUp, isoDate(today)}, {LeadField::status, u"New"_s}});
    put(CollectionKey::leads, u"late"_s, {{LeadField::followUp, daysAgo(3)}});
    put(CollectionKey::leads, u"tomorrow"_s, {{LeadField::followUp, isoDate(today.addDays(1))}});
    put(CollectionKey::leads, u"won"_s, {{LeadField::followUp, daysAgo(30)}, {LeadField::status, u"Won"_s}});
    put(CollectionKey::leads, u"lost"_s, {{LeadField::followUp, daysAgo(30)}, {LeadField::status, u"Lost"_s}});
    put(CollectionKey::leads, u"none"_s, {});
    EXPECT_EQ(ids(followUpsDueList(store)), (QStringList{u"due"_s, u"late"_s}));
    // Moving the clock one day ahead makes the lead dated for tomorrow due as well.
    clock.emplace(Clock::fixedAt(QDateTime(today.addDays(1), QTime(9, 0))));
    EXPECT_EQ(ids(followUpsDueList(store)), (QStringList{u"due"_s, u"late"_s, u"tomorrow"_s}));
}

TEST_F(DashboardTiles, DealThisMonth)
{
    // With today in March 2025, the first and last day of the month both count. Cancelled deals,
    // the month before, March of an earlier year, and a deal with no date do not.
    const struct {
        Values values;
        bool expected;
    } cases[] = {
        {{{DealField::date, u"2025-03-01"_s}}, true},
        {{{DealField::date, u"2025-03-31"_s}, {DealField::status, u"Delivered"_s}}, true},
        {{{DealField::date, u"2025-03-05"_s}, {DealField::status, u"Cancelled"_s}}, false},
        {{{DealField::date, u"2025-02-28"_s}}, false},
        {{{DealField::date, u"2024-03-05"_s}}, false},
        {{}, false},
    };
    // The streamed date text identifies the failing case in the test output.
    for (const auto &c : cases)
        EXPECT_EQ(isDealThisMonth(Record(CollectionKey::deals, u"d"_s, c.values)), c.expected)
            << Record(CollectionKey::deals, u"d"_s, c.values).value(DealField::date).textForm().toStdString();
}
} // namespace
