/*
 * Tests how a car's status, badge, days-in-stock count and colour, active deals, costs, expected
 * profit and display name are derived from the car record and the deals and costs that point at
 * it. Each test stores records through the fixture's put and then calls the derivation functions
 * with the shared store, so the same store drives every check. Days are counted against the
 * fixture's fixed clock, and some tests move that clock to pin down edge dates.
 */
#include "dealership/colours.h"
#include "dealership/computed_columns.h"
#include "dealership/derived_values.h"
#include "dealership/statuses.h"
#include "dealership_fixture.h"

#include <QStringList>

namespace {
// One car scenario: the car's source and bought offset, the statuses of its deals, and every value
// expected from it. An empty boughtDaysAgo means no bought field is stored, and an empty
// daysColour means no colour is expected.
struct CarCase {
    const char *name;
    const char16_t *source;
    std::optional<int> boughtDaysAgo;
    QStringList dealStatuses; // deals of the car, in table order
    QString status;
    QString badge;
    Colour badgeColour;
    // Holds either a day count or, for a sold car, the dash text shown instead of a number.
    Value daysColumn;
    std::optional<Colour> daysColour;
};
} // namespace

class CarStatus : public DealershipTest {};

TEST_F(CarStatus, StatusBadgeAndDaysInStock)
{
    using namespace DealershipColour;
    // The 60-day edge: at 60 days the car is still Available and green, and at 61 the badge reads
    // "61 days in stock" and both badge and days colour turn red. A booked car keeps its orange
    // Booked badge, but its days colour still turns red at 61. With deals Cancelled, Delivered,
    // Booked, the first non-cancelled deal (Delivered) makes the car Sold, and a sold car shows
    // the dash with no colour.
    const CarCase cases[] = {
        {"only cancelled deal", u"Purchased", 10, {u"Cancelled"_s}, u"In stock"_s, u"Available"_s, green, 10, {}},
        {"consignment, cancelled deal", u"Consignment", 10, {u"Cancelled"_s}, u"On consignment"_s, u"Available"_s,
         green, 10, {}},
        {"cancelled at 70 days", u"Purchased", 70, {u"Cancelled"_s}, u"In stock"_s, u"70 days in stock"_s, red, 70,
         red},
        {"two active deals, first delivered", u"Purchased", 5, {u"Cancelled"_s, u"Delivered"_s, u"Booked"_s},
         u"Sold"_s, u"Sold"_s, blue, u"\u2014"_s, {}},
        {"two active deals, first booked", u"Purchased", 5, {u"Booked"_s, u"Delivered"_s}, u"Booked"_s, u"Booked"_s,
         orange, 5, {}},
        {"empty deal status counts as booked", u"Purchased", 5, {QString()}, u"Booked"_s, u"Booked"_s, orange, 5, {}},
        {"exactly 60 days", u"Purchased", 60, {}, u"In stock"_s, u"Available"_s, green, 60, {}},
        {"61 days", u"Purchased", 61, {}, u"In stock"_s, u"61 days in stock"_s, red, 61, red},
        {"booked at 61 days", u"Purchased", 61, {u"Booked"_s}, u"Booked"_s, u"Booked"_s, orange, 61, red},
        {"sold after 200 days", u"Purchased", 200, {u"Delivered"_s}, u"Sold"_s, u"Sold"_s, blue, u"\u2014"_s, {}},
        {"no bought date", u"Purchased", {}, {}, u"In stock"_s, u"Available"_s, green, 0, {}},
        {"bought in the future", u"Purchased", -3, {}, u"In stock"_s, u"Available"_s, green, -3, {}},
    };
    int n = 0;
    for (const CarCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own car id, and its deals are named after it, so deals from earlier
        // cases never attach to this car.
        const QString carId = u"car%1"_s.arg(++n);
        Values v{{u"source"_s, QString::fromUtf16(c.source)}};
        // With no bought date the expected day count is 0, and a negative offset stores a future
        // date that yields a negative count.
        if (c.boughtDaysAgo)
            v.set(u"bought"_s, daysAgo(*c.boughtDaysAgo));
        const Record car = put(u"cars"_s, carId, v);
        int k = 0;
        for (const QString &status : c.dealStatuses)
            put(u"deals"_s, u"%1-d%2"_s.arg(carId).arg(++k), {{u"car"_s, carId}, {u"status"_s, status}});

        EXPECT_EQ(carStatus(car, store), c.status);
        // On hand is expected exactly when the status is In stock or On consignment, so booked and
        // sold cars are not on hand.
        EXPECT_EQ(isCarOnHand(car, store), c.status == u"In stock" || c.status == u"On consignment");
        EXPECT_EQ(carBadge(car, store), (BadgeSpec{c.badge, c.badgeColour}));
        EXPECT_EQ(daysInStockColumn(car, store), c.daysColumn);
        EXPECT_EQ(daysInStockColour(car, store), c.daysColour);
    }
}

TEST_F(CarStatus, DaysInStockCountsCalendarDays)
{
    // Spans with and without a change of the clocks (Europe: last Sundays of March and October).
    const struct {
        const char *bought;
        QDate today;
        qint64 days;
    } cases[] = {
        {"2025-03-01", {2025, 5, 1}, 61},  {"2025-03-29", {2025, 3, 31}, 2}, {"2025-03-30", {2025, 3, 31}, 1},
        {"2025-10-01", {2025, 11, 1}, 31}, {"2024-12-31", {2025, 12, 31}, 365},
        {"2025-04-02", {2025, 3, 25}, -8}, {"2025-03-05T23:30", {2025, 3, 6}, 1},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bought);
        // The clock is set to 00:30, so a car bought at 2025-03-05T23:30 is only an hour old on
        // 2025-03-06 yet counts 1. Days are counted by calendar date, not by elapsed hours, and
        // the count does not shift across a clock change.
        clock.emplace(Clock::fixedAt(QDateTime(c.today, QTime(0, 30))));
        const Record car = put(u"cars"_s, u"c%1"_s.arg(++n), {{u"bought"_s, QString::fromLatin1(c.bought)}});
        EXPECT_EQ(daysInStock(car), c.days);
        EXPECT_EQ(daysInStockColumn(car, store), Value(c.days));
        // Late on the next day the count is one more.
        clock.emplace(Clock::fixedAt(QDateTime(c.today.addDays(1), QTime(23, 30))));
        EXPECT_EQ(daysInStock(car), c.days + 1);
    }
    // From 2025-03-01 to 2025-05-01 is 30 + 31 = 61 days, one past the 60-day limit, so the badge
    // and days colour are red.
    clock.emplace(Clock::fixedAt(QDateTime(QDate(2025, 5, 1), QTime(10, 0))));
    const Record car = put(u"cars"_s, u"c61"_s, {{u"bought"_s, u"2025-03-01"_s}});
    EXPECT_EQ(carBadge(car, store), (BadgeSpec{u"61 days in stock"_s, DealershipColour::red}));
    EXPECT_EQ(daysInStockColour(car, store), DealershipColour::red);
}

TEST_F(CarStatus, ActiveDealsInTableOrder)
{
    const Record car = put(u"cars"_s, u"c1"_s);
    put(u"deals"_s, u"d1"_s, {{u"car"_s, u"c1"_s}, {u"status"_s, u"Cancelled"_s}});
    put(u"deals"_s, u"d2"_s, {{u"car"_s, u"c1"_s}, {u"status"_s, u"Booked"_s}});
    put(u"deals"_s, u"d3"_s, {{u"car"_s, u"other"_s}, {u"status"_s, u"Booked"_s}});
    put(u"deals"_s, u"d4"_s, {{u"car"_s, u"c1"_s}, {u"status"_s, u"Delivered"_s}});
    QStringList ids;
    // d1 is cancelled and d3 belongs to another car, so only d2 and d4 remain, in the order they
    // were stored. activeDealOfCar returns the first of them, and a car with no deals gives an
    // empty result.
    for (const Record &d : activeDealsOfCar(car, store))
        ids.append(d.id);
    EXPECT_EQ(ids, (QStringList{u"d2"_s, u"d4"_s}));
    ASSERT_TRUE(activeDealOfCar(car, store));
    EXPECT_EQ(activeDealOfCar(car, store)->id, u"d2"_s);
    EXPECT_FALSE(activeDealOfCar(Record(u"cars"_s, u"none"_s), store));
}

TEST_F(CarStatus, CostsAndExpectedProfit)
{
    // The asking price is stored as the text "1250000" and still reads as a number. Refurb is
    // 15000 + 0 + 2500 = 17500, total cost is 1017500, and expected profit is 1250000 − 1017500 =
    // 232500. The cost k4 belongs to c2 and is not counted.
    const Record car = put(u"cars"_s, u"c1"_s, {{u"cost"_s, 1000000.0}, {u"asking"_s, u"1250000"_s}});
    put(u"costs"_s, u"k1"_s, {{u"car"_s, u"c1"_s}, {u"amount"_s, 15000.0}});
    put(u"costs"_s, u"k2"_s, {{u"car"_s, u"c1"_s}, {u"amount"_s, u"5,000"_s}}); // does not read: 0
    put(u"costs"_s, u"k3"_s, {{u"car"_s, u"c1"_s}, {u"amount"_s, qint64(2500)}});
    put(u"costs"_s, u"k4"_s, {{u"car"_s, u"c2"_s}, {u"amount"_s, 99.0}});
    EXPECT_DOUBLE_EQ(carRefurbCost(car, store), 17500.0);
    EXPECT_DOUBLE_EQ(carTotalCost(car, store), 1017500.0);
    EXPECT_EQ(expectedProfitColumn(car, store), Value(232500.0));

    // For a consignment car the expected profit is its commission alone. The asking price of 9e6
    // plays no part.
    const Record consigned = put(u"cars"_s, u"c2"_s,
                                 {{u"source"_s, u"Consignment"_s}, {u"commission"_s, 40000.0}, {u"asking"_s, 9e6}});
    EXPECT_EQ(expectedProfitColumn(consigned, store), Value(40000.0));
}

TEST(CarDisplayName, JoinsMakeModelAndYear)
{
    // The year stored as 2021.0 prints as "2021". A missing model leaves two spaces between make
    // and year, while a lone model gets no padding, and a null record gives an empty string.
    const Record a(u"cars"_s, u"a"_s, {{u"make"_s, u"Honda"_s}, {u"model"_s, u"Civic"_s}, {u"year"_s, 2021.0}});
    EXPECT_EQ(carDisplayName(&a), u"Honda Civic 2021"_s);
    const Record b(u"cars"_s, u"b"_s, {{u"make"_s, u"Honda"_s}, {u"year"_s, qint64(2010)}});
    EXPECT_EQ(carDisplayName(&b), u"Honda  2010"_s);
    const Record c(u"cars"_s, u"c"_s, {{u"model"_s, u"Civic"_s}});
    EXPECT_EQ(carDisplayName(&c), u"Civic"_s);
    EXPECT_EQ(carDisplayName(nullptr), QString());
}
