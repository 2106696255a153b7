/*
 * Checks the sample data set that loadSampleData adds to a store, with the clock fixed so every
 * relative date can be spelled out. The tests cover the counts per collection and the deal and
 * payment numbers taken from the store's counters. They also cover the per-car dates, mileages and
 * registrations, and the figures the derived-value and installment functions give for the seeded
 * deals. Seeding twice must add a second, self-contained set with fresh numbers, and chassis
 * numbers are pinned. The last test shows how a daylight-saving change shifts a date counted back
 * from today.
 */
#include "dealership/dealership_keys.h"
#include "dealership/derived_values.h"
#include "dealership/installments.h"
#include "dealership/sample_data.h"
#include "dealership_fixture.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

namespace {
// The sample set on a store, with 20 March 2025 as today: both deals fall in March and no
// date lies across a change of daylight saving time in either test zone.
class SampleData : public ::testing::Test {
protected:
    static inline const QDate today{2025, 3, 20};
    // The clock scope lives in an optional so a test can replace it with another fixed time, and
    // TearDown ends it.
    void SetUp() override { clock.emplace(Clock::fixedAt(QDateTime(today, QTime(10, 0)))); }
    void TearDown() override { clock.reset(); }

    // A missing table yields a static empty list rather than a null, so a test can index or count
    // any collection.
    const QList<Record> &records(const QString &collection) const
    {
        static const QList<Record> none;
        const Table *t = store.findTable(collection);
        return t ? t->records() : none;
    }
    // The "number" field of each record, in table order.
    QStringList numbers(const QString &collection) const
    {
        QStringList out;
        for (const Record &r : records(collection))
            out.append(textValue(r, u"number"));
        return out;
    }
    // ISO date n days from today. For example, day(-95) for 20 March 2025 counts back through
    // February's 28 days and gives 2024-12-15.
    static QString day(int n) { return isoDate(today.addDays(n)); }

    std::optional<Clock::Scope> clock;
    RecordStore store;
};

TEST_F(SampleData, EmptyStoreGetsTheSetWithItsNumbersAndDates)
{
    loadSampleData(store);
    // The order of table keys is checked, not only their presence.
    EXPECT_EQ(store.tableKeys(), (QStringList{u"cars"_s, u"costs"_s, u"customers"_s, u"deals"_s, u"payments"_s,
                                              u"leads"_s}));
    EXPECT_EQ(records(CollectionKey::cars).size(), 5);
    EXPECT_EQ(records(CollectionKey::costs).size(), 2);
    EXPECT_EQ(records(CollectionKey::customers).size(), 2);
    EXPECT_EQ(records(CollectionKey::leads).size(), 4);
    EXPECT_EQ(numbers(CollectionKey::deals), (QStringList{u"DL-0001"_s, u"DL-0002"_s}));
    EXPECT_EQ(numbers(CollectionKey::payments), (QStringList{u"RV-0001"_s, u"RV-0002"_s, u"RV-0003"_s}));
    // The counters end at the highest number handed out: DL-0002 leaves 2, and RV-0003 leaves 3.
    EXPECT_EQ(store.counter(CollectionKey::deals), 2);
    EXPECT_EQ(store.counter(CollectionKey::payments), 3);
    // Nothing is written here, but every collection and the counters are marked.
    EXPECT_TRUE(store.dirty.contains(RecordStore::countersKey));
    EXPECT_TRUE(store.dirty.contains(CollectionKey::leads));

    const Record &car1 = records(CollectionKey::cars)[0];
    EXPECT_EQ(car1.values.keys()->names(),
              (QStringList{u"title"_s, u"make"_s, u"model"_s, u"year"_s, u"color"_s, u"reg"_s, u"source"_s, u"cost"_s,
                           u"asking"_s, u"commission"_s, u"bought"_s, u"chassis"_s, u"engine"_s, u"mileage"_s,
                           u"fuel"_s, u"transmission"_s}));
    EXPECT_EQ(textValue(car1, u"bought"), day(-95));
    EXPECT_EQ(textValue(car1, u"engine"), u"2ZR39759"_s);
    EXPECT_EQ(numberValue(car1, u"mileage"), 58500);
    EXPECT_EQ(daysInStock(car1), 95);

    // Expected values per car in table order. Mileage follows days × 300 + 30000, so the first car
    // at 95 days has 58500, as checked above.
    const struct {
        int days;
        double commission;
        QString engine;
    } cars[] = {{95, 0, u"2ZR39759"_s}, {40, 0, u"2ZR30162"_s}, {20, 0, u"2ZR30162"_s}, {12, 250000, u"2ZR30162"_s},
                {30, 0, u"2ZR28791"_s}};
    QSet<QString> regs;
    for (int i = 0; i < 5; ++i) {
        const Record &car = records(CollectionKey::cars)[i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(textValue(car, u"bought"), day(-cars[i].days));
        EXPECT_EQ(numberValue(car, u"mileage"), cars[i].days * 300 + 30000);
        // The text form of a zero commission must equal QString::number(0), "0", so a zero
        // commission is stored as a number rather than left out. The fourth car has 250000.
        EXPECT_EQ(car.values.find(u"commission")->textForm(), QString::number(cars[i].commission));
        EXPECT_EQ(textValue(car, u"engine"), cars[i].engine);
        const QString reg = textValue(car, u"reg");
        // The middle part of the registration is the last two digits of the car's year.
        EXPECT_TRUE(QRegularExpression(u"^[A-Z]{3}-%1-[0-9]{4}$"_s.arg(textValue(car, u"year").right(2)))
                        .match(reg)
                        .hasMatch())
            << reg.toStdString();
        regs.insert(reg);
        EXPECT_TRUE(QRegularExpression(u"^NRE[1-9][0-9]{5}$"_s).match(textValue(car, u"chassis")).hasMatch());
        // The chassis number is derived from the registration, so the five distinct registrations
        // checked below also give five distinct chassis numbers.
        EXPECT_EQ(textValue(car, u"chassis"), sampleChassisNumber(reg));
    }
    EXPECT_EQ(regs.size(), 5);

    const QList<Record> &leads = records(CollectionKey::leads);
    EXPECT_EQ(textValue(leads[0], u"followup"), day(0));
    EXPECT_EQ(textValue(leads[1], u"followup"), day(0));
    EXPECT_EQ(textValue(leads[2], u"followup"), day(1));
    EXPECT_EQ(textValue(leads[3], u"followup"), day(5));
    // The third lead's phone must not start with the first space-separated part of the first
    // lead's phone.
    EXPECT_FALSE(textValue(leads[2], u"phone").startsWith(textValue(leads[0], u"phone").section(u' ', 0, 0)));
}

TEST_F(SampleData, TheFiguresItShowsAtOnce)
{
    loadSampleData(store);
    const QList<Record> &cars = records(CollectionKey::cars);
    const QList<Record> &deals = records(CollectionKey::deals);
    const Record &dealA = deals[0];
    const Record &dealB = deals[1];

    QStringList statuses;
    for (const Record &car : cars)
        statuses.append(carStatus(car, store));
    EXPECT_EQ(statuses, (QStringList{CarState::inStock, CarState::sold, CarState::booked, CarState::onConsignment,
                                     CarState::inStock}));

    int inStock = 0;
    double stockValue = 0;
    for (const Record &car : cars) {
        if (isCarOnHand(car, store)) {
            ++inStock;
            stockValue += carTotalCost(car, store);
        }
    }
    // Three cars are on hand although only two statuses read inStock, so isCarOnHand counts one
    // car in another state.
    EXPECT_EQ(inStock, 3);
    EXPECT_EQ(stockValue, 12715000);

    EXPECT_EQ(dealProfit(dealA, store), 382000);
    EXPECT_EQ(dealProfit(dealB, store), 250000);
    EXPECT_EQ(dealBalance(dealA, store), 0);
    EXPECT_EQ(dealBalance(dealB, store), 2200000);
    EXPECT_EQ(textValue(dealA, u"car"), cars[1].id);
    EXPECT_EQ(textValue(dealB, u"customer"), records(CollectionKey::customers)[1].id);
    EXPECT_EQ(textValue(records(CollectionKey::costs)[0], u"car"), cars[0].id);

    const auto plan = installmentPlanOfDeal(dealB, store);
    ASSERT_TRUE(plan);
    // A down payment, then twelve monthly entries. The 2,200,000 balance split twelve ways gives
    // 183,333 eleven times and 183,337 on the last entry: 183,333 × 12 = 2,199,996, and the
    // remaining 4 goes to the last entry.
    ASSERT_EQ(plan->size(), 13);
    EXPECT_EQ((*plan)[0].amount, 1200000);
    EXPECT_EQ((*plan)[0].paid, 1200000);
    for (int j = 1; j <= 12; ++j)
        EXPECT_EQ((*plan)[j].amount, j == 12 ? 183337 : 183333) << j;
    // The down payment is fully paid, so the first open entry is the first monthly one, with all
    // 183,333 left.
    const auto open = firstOpenInstallment(*plan);
    ASSERT_TRUE(open);
    EXPECT_EQ(installmentLeft(*open), 183333);
    EXPECT_FALSE(installmentPlanOfDeal(dealA, store));
}

TEST_F(SampleData, SeedingAgainAddsASecondSetWithTheNextNumbers)
{
    // With the payments counter at 7 and the deals counter untouched, deals start at DL-0001, and
    // payments start at RV-0008 and end at RV-0013 (three per set, six in all).
    store.setCounter(CollectionKey::payments, 7);
    loadSampleData(store);
    loadSampleData(store);
    EXPECT_EQ(numbers(CollectionKey::deals), (QStringList{u"DL-0001"_s, u"DL-0002"_s, u"DL-0003"_s, u"DL-0004"_s}));
    EXPECT_EQ(numbers(CollectionKey::payments).first(), u"RV-0008"_s);
    EXPECT_EQ(numbers(CollectionKey::payments).last(), u"RV-0013"_s);

    QSet<QString> ids;
    qsizetype total = 0;
    for (const QString &key : store.tableKeys()) {
        for (const Record &r : records(key))
            ids.insert(r.id);
        total += records(key).size();
    }
    // One set has 5 cars, 2 costs, 2 customers, 2 deals, 3 payments and 4 leads, 18 records in
    // all. Two sets give 36, and every id must be distinct.
    EXPECT_EQ(total, 36);
    EXPECT_EQ(ids.size(), 36);

    // The second set refers to its own records, not to the first set's.
    const QList<Record> &cars = records(CollectionKey::cars);
    // The second set's first deal is at index 2 and its car at index 6: the same positions
    // relative to the set as the first deal and cars[1].
    EXPECT_EQ(textValue(records(CollectionKey::deals)[2], u"car"), cars[6].id);
    // Registrations and chassis numbers repeat from set to set; only ids and document numbers
    // differ.
    EXPECT_EQ(textValue(cars[5], u"reg"), textValue(cars[0], u"reg"));
    EXPECT_EQ(textValue(cars[5], u"chassis"), textValue(cars[0], u"chassis"));
}

TEST_F(SampleData, ChassisNumbersAreFixedAcrossRunsAndBuilds)
{
    // Pinned: a change of the hash would give existing sample cars new numbers on a new build.
    const QString pinned[] = {u"NRE610117"_s, u"NRE321918"_s, u"NRE399652"_s, u"NRE118806"_s, u"NRE732502"_s};
    EXPECT_EQ(sampleChassisNumber(QString()), u"NRE836261"_s);

    // Two separately seeded stores must give the same chassis numbers.
    RecordStore other;
    loadSampleData(store);
    loadSampleData(other);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(textValue(records(CollectionKey::cars)[i], u"chassis"), pinned[i]) << i;
        EXPECT_EQ(textValue(other.findTable(CollectionKey::cars)->records()[i], u"chassis"), pinned[i]) << i;
    }
}

// Counted back in 24-hour steps from local midnight, a date before the start of summer
// time falls a calendar day earlier than plain counting gives.
TEST_F(SampleData, DatesAcrossADaylightSavingChange)
{
    // emplace replaces the fixture's scope, so today becomes 20 April 2025.
    clock.emplace(Clock::fixedAt(QDateTime(QDate(2025, 4, 20), QTime(10, 0))));
    loadSampleData(store);
    const QString bought = textValue(records(CollectionKey::cars)[0], u"bought");
    // Plain counting 95 days back from 20 April gives 15 January, the value expected for Karachi.
    // Berlin expects one day earlier. Any other zone skips.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone == "Europe/Berlin")
        EXPECT_EQ(bought, u"2025-01-14"_s);
    else if (zone == "Asia/Karachi")
        EXPECT_EQ(bought, u"2025-01-15"_s);
    else
        GTEST_SKIP() << "zone " << zone.toStdString();
}
} // namespace
