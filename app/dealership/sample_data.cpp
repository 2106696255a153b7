/*
 * Fills a store with a fixed demo set dated around today. One SampleDays reading of the clock
 * dates every record; insertCar and insertLead wrap insertRecord with fields taken from a small
 * struct or from parameters. loadSampleData inserts cars first, then costs, customers, deals and
 * payments, each referring to earlier records by the ids that insertRecord returned, so that order
 * is needed. sampleChassisNumber derives a chassis text that depends only on the registration.
 */
#include "dealership/sample_data.h"

#include "dealership/dealership_keys.h"
#include "model/accessors.h"
#include "model/clock.h"
#include "engine/record_operations.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {
// Passed to insertRecord for deals and payments only; the other collections are inserted without a
// prefix.
const QString dealPrefix = u"DL-"_s;
const QString paymentPrefix = u"RV-"_s;
// The first name sells deal A and follows every lead, the second sells deal B, so the salesman
// report gets two rows when both deals fall in the current month.
const QString salesmanA = u"Bilal"_s;
const QString salesmanB = u"Usman"_s;

// Amounts are whole currency units; daysInStock sets how many days back the car was bought and
// also drives its mileage.
struct SampleCar {
    QString title;
    QString make;
    QString model;
    int year;
    QString color;
    QString reg;
    QString source;
    qint64 cost;
    qint64 asking;
    int daysInStock;
};

// Dates are counted in 24-hour steps from today's local midnight, all from one reading of
// the clock, so a run that crosses midnight still gives one consistent set.
class SampleDays {
public:
    SampleDays() : m_midnight(Clock::now().date(), QTime(0, 0)) {}
    // The qint64 cast keeps days × 86,400 seconds from overflowing an int, which it would beyond
    // about 24,855 days.
    QString from(int days) const { return isoDate(m_midnight.addSecs(qint64(days) * 24 * 60 * 60).date()); }

private:
    QDateTime m_midnight;
};

Record insertCar(RecordStore &store, const SampleCar &car, const SampleDays &days)
{
    // Commission is 250,000 only for consignment cars; mileage is 300 per day in stock plus
    // 30,000, so 95 days gives 58,500; the engine digits are the title's length × 1371, so a
    // 29-character title gives 39759.
    return insertRecord(store, CollectionKey::cars,
                        {{CarField::title, car.title},
                         {CarField::make, car.make},
                         {CarField::model, car.model},
                         {CarField::year, car.year},
                         {CarField::color, car.color},
                         {CarField::reg, car.reg},
                         {CarField::source, car.source},
                         {CarField::cost, car.cost},
                         {CarField::asking, car.asking},
                         {CarField::commission, qint64(car.source == CarSource::consignment ? 250'000 : 0)},
                         {CarField::bought, days.from(-car.daysInStock)},
                         {CarField::chassis, sampleChassisNumber(car.reg)},
                         {CarField::engine, u"2ZR"_s + QString::number(car.title.size() * 1371)},
                         {CarField::mileage, qint64(car.daysInStock) * 300 + 30'000},
                         {CarField::fuel, u"Petrol"_s},
                         {CarField::transmission, u"Automatic"_s}});
}

Record insertLead(RecordStore &store, const SampleDays &days, const QString &name, const QString &phone,
                  const QString &wants, qint64 budget, const QString &source, const QString &stage, int followUpIn)
{
    // followUpIn counts days from today, so 0 makes the follow-up today, which leadBadge shows as
    // due.
    return insertRecord(store, CollectionKey::leads,
                        {{LeadField::name, name},
                         {LeadField::phone, phone},
                         {LeadField::wants, wants},
                         {LeadField::budget, budget},
                         {LeadField::source, source},
                         {LeadField::status, stage},
                         {LeadField::followUp, days.from(followUpIn)},
                         {LeadField::salesman, salesmanA}});
}
} // namespace

QString sampleChassisNumber(const QString &registration)
{
    // 32-bit FNV-1a over the UTF-8 bytes: unsigned, so no absolute value is needed.
    quint32 hash = 2166136261u;
    // Hashing the UTF-8 bytes makes non-ASCII registrations give the same result on every
    // platform.
    for (const char byte : registration.toUtf8()) {
        // The quint8 cast keeps a signed char above 0x7F from spreading its sign bit into the
        // hash.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    // hash % 900,000 lies in 0 to 899,999, so adding 100,000 always gives exactly six digits.
    return u"NRE"_s + QString::number(hash % 900'000 + 100'000);
}

void loadSampleData(RecordStore &store)
{
    // A single reading of the clock dates every record inserted below.
    const SampleDays days;
    // The first three cars are referenced by index below; the fourth is a consignment with a cost
    // of 0.
    const SampleCar cars[] = {
        {u"Toyota Corolla Altis 1.6 2021"_s, u"Toyota"_s, u"Corolla Altis 1.6"_s, 2021, u"White"_s, u"LEA-21-4821"_s,
         CarSource::purchased, 5'450'000, 5'950'000, 95},
        {u"Honda Civic Oriel 2020"_s, u"Honda"_s, u"Civic Oriel"_s, 2020, u"Grey"_s, u"LEB-20-1377"_s,
         CarSource::tradeIn, 5'900'000, 6'500'000, 40},
        {u"Suzuki Cultus VXL 2022"_s, u"Suzuki"_s, u"Cultus VXL"_s, 2022, u"Red"_s, u"ICT-22-6045"_s,
         CarSource::purchased, 3'150'000, 3'450'000, 20},
        {u"Toyota Hilux Revo 2019"_s, u"Toyota"_s, u"Hilux Revo"_s, 2019, u"Silver"_s, u"KHI-19-3310"_s,
         CarSource::consignment, 0, 9'800'000, 12},
        {u"Kia Sportage AWD 2021"_s, u"Kia"_s, u"Sportage AWD"_s, 2021, u"Black"_s, u"LEC-21-7702"_s,
         CarSource::purchased, 7'200'000, 7'850'000, 30},
    };
    // Kept so that costs and deals can refer to the inserted cars by id.
    QList<Record> car;
    for (const SampleCar &c : cars)
        car.append(insertCar(store, c, days));

    // The two costs attach to the first two cars, 80 and 35 days back.
    insertRecord(store, CollectionKey::costs,
                 {{CostField::car, car[0].id},
                  {CostField::date, days.from(-80)},
                  {CostField::description, u"Full detailing and paint touch-up"_s},
                  {CostField::category, u"Paint"_s},
                  {CostField::amount, qint64(65'000)}});
    insertRecord(store, CollectionKey::costs,
                 {{CostField::car, car[1].id},
                  {CostField::date, days.from(-35)},
                  {CostField::description, u"New tyres"_s},
                  {CostField::category, u"Parts"_s},
                  {CostField::amount, qint64(88'000)}});

    const Record customer1 = insertRecord(store, CollectionKey::customers,
                                          {{CustomerField::name, u"Imran Qureshi"_s},
                                           {CustomerField::phone, u"+92 300 4172583"_s},
                                           {CustomerField::idNo, u"35202-4817265-3"_s}});
    const Record customer2 = insertRecord(store, CollectionKey::customers,
                                          {{CustomerField::name, u"Sana Malik"_s},
                                           {CustomerField::phone, u"+92 321 8836104"_s},
                                           {CustomerField::idNo, u"42101-7390528-6"_s}});

    // Deal A's two payments, 500,000 and 5,900,000, add up to its price of 6,400,000.
    const Record dealA = insertRecord(store, CollectionKey::deals,
                                      {{DealField::car, car[1].id},
                                       {DealField::customer, customer1.id},
                                       {DealField::date, days.from(-6)},
                                       {DealField::price, qint64(6'400'000)},
                                       {DealField::payment, DealPayment::cash},
                                       {DealField::salesman, salesmanA},
                                       {DealField::agentFee, qint64(30'000)},
                                       {DealField::status, DealStatus::delivered},
                                       {DealField::delivered, days.from(-4)}},
                                      dealPrefix);
    insertRecord(store, CollectionKey::payments,
                 {{PaymentField::deal, dealA.id},
                  {PaymentField::date, days.from(-6)},
                  {PaymentField::amount, qint64(500'000)},
                  {PaymentField::method, u"Cash"_s},
                  {PaymentField::note, u"Token"_s}},
                 paymentPrefix);
    insertRecord(store, CollectionKey::payments,
                 {{PaymentField::deal, dealA.id},
                  {PaymentField::date, days.from(-4)},
                  {PaymentField::amount, qint64(5'900'000)},
                  {PaymentField::method, u"Pay order"_s}},
                 paymentPrefix);

    // Deal B pays 1,200,000 down of 3,400,000, leaving 2,200,000 over 12 installments; its only
    // payment is that down payment.
    const Record dealB = insertRecord(store, CollectionKey::deals,
                                      {{DealField::car, car[2].id},
                                       {DealField::customer, customer2.id},
                                       {DealField::date, days.from(-2)},
                                       {DealField::price, qint64(3'400'000)},
                                       {DealField::payment, DealPayment::installments},
                                       {DealField::down, qint64(1'200'000)},
                                       {DealField::count, qint64(12)},
                                       {DealField::salesman, salesmanB},
                                       {DealField::status, DealStatus::booked}},
                                      dealPrefix);
    insertRecord(store, CollectionKey::payments,
                 {{PaymentField::deal, dealB.id},
                  {PaymentField::date, days.from(-2)},
                  {PaymentField::amount, qint64(1'200'000)},
                  {PaymentField::method, u"Bank transfer"_s},
                  {PaymentField::note, u"Down payment"_s}},
                 paymentPrefix);

    // Each lead has a different source and stage, so the leads-by-source report gets four groups
    // of one lead, none of them won; the first two follow up today.
    insertLead(store, days, u"Hamza Sheikh"_s, u"+92 333 5120947"_s, u"Honda Civic 2019 or newer"_s, 6'800'000,
               u"Facebook"_s, LeadStage::testDrive, 0);
    insertLead(store, days, u"Ayesha Rahman"_s, u"+92 345 2268731"_s, u"Toyota Corolla automatic"_s, 6'000'000,
               u"Walk-in"_s, LeadStage::contacted, 0);
    insertLead(store, days, u"Faisal Karim"_s, u"+971 50 3318426"_s, u"Kia Sportage"_s, 8'000'000, u"Website"_s,
               LeadStage::newLead, 1);
    insertLead(store, days, u"Nadia Hussain"_s, u"+92 302 9945016"_s, u"Suzuki Alto"_s, 2'500'000,
               u"OLX / classifieds"_s, LeadStage::lost, 5);
}
