// Badges and computed columns of every car and deal, and lead matching, against one plain
// pass over all records. Full scale: 20,000 cars, 30,000 deals, 60,000 payments, 40,000
// costs, 10,000 customers and 2,000 leads; the argument is the scale in percent, so the
// ratio to the plain pass can be seen not to grow with the store.

#include "dealership/dealership_definition.h"
#include "dealership/lead_matching.h"
#include "dealership/statuses.h"
#include "model/accessors.h"
#include "model/record_store.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Fixed-seed linear congruential generator, so each scale builds the same store on every run. The
// state wraps modulo 2^64 through unsigned overflow. next(bound) returns a value in [0, bound), so
// next(4) gives 0 to 3. The bound must be positive, because a bound of zero divides by zero.
struct Lcg {
    quint64 state = 12345;
    int next(int bound)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps only the state's top 31 bits, which fit in an int before the modulo. The
        // low bits of a power-of-two-modulus generator repeat with short periods.
        return int((state >> 33) % quint64(bound));
    }
};

// makes and models both hold 12 entries and are paired by index. A car of make m gets models[m] or
// models[m + 1], wrapping, so m = 11 gives models[11] or models[0].
const QStringList makes{u"Toyota"_s, u"Honda"_s, u"Suzuki"_s, u"Kia"_s, u"Hyundai"_s, u"Nissan"_s,
                        u"Mitsubishi"_s, u"Daihatsu"_s, u"Mercedes"_s, u"BMW"_s, u"Audi"_s, u"Changan"_s};
const QStringList models{u"Corolla Altis"_s, u"Civic Oriel"_s, u"Alto VXR"_s, u"Sportage AWD"_s, u"Tucson GLS"_s,
                         u"Dayz Highway"_s, u"Lancer GLX"_s, u"Mira X"_s, u"C200 Avantgarde"_s, u"320i"_s,
                         u"A4 TFSI"_s, u"Alsvin Lumiere"_s};
const QStringList colours{u"white"_s, u"black"_s, u"silver"_s, u"grey"_s, u"red"_s};

// Every count scales with percent except leads, which stays at 2,000. At 25 the store holds 5,000
// cars, 7,500 deals, 15,000 payments, 10,000 costs and 2,500 customers. The generator calls happen
// in a fixed order, so adding or moving one shifts every later value.
std::unique_ptr<RecordStore> buildStore(int percent)
{
    auto store = std::make_unique<RecordStore>();
    Lcg rng;
    const int cars = 200 * percent, deals = 300 * percent, payments = 600 * percent, costs = 400 * percent,
              customers = 100 * percent, leads = 2000;
    // Dates count back from one fixed day: date(0) is that day and date(400) is 400 days earlier.
    auto date = [&](int daysBack) { return isoDate(QDate(2025, 3, 5).addDays(-daysBack)); };
    for (int i = 0; i < cars; ++i) {
        const int m = rng.next(makes.size());
        const QString model = models[(m + rng.next(2)) % models.size()];
        // The elements of a braced list are evaluated left to right, so the generator calls run in
        // a fixed order. The year is 2010 to 2024, and the title's year suffix is drawn separately
        // from it. Cost is 1,000,000 to 4,999,999 and asking is 1,200,000 to 5,699,999. One car in
        // ten is Consignment.
        store->putRecord(Record(u"cars"_s, u"car%1"_s.arg(i),
                                {{u"title"_s, makes[m] + u' ' + model + u" 20%1"_s.arg(10 + rng.next(15))},
                                 {u"make"_s, makes[m]},
                                 {u"model"_s, model},
                                 {u"year"_s, double(2010 + rng.next(15))},
                                 {u"source"_s, rng.next(10) == 0 ? u"Consignment"_s : u"Purchased"_s},
                                 {u"bought"_s, date(rng.next(400))},
                                 {u"cost"_s, double(1000000 + rng.next(4000000))},
                                 {u"commission"_s, 50000.0},
                                 {u"asking"_s, double(1200000 + rng.next(4500000))}}));
    }
    for (int i = 0; i < customers; ++i)
        store->putRecord(Record(u"customers"_s, u"cu%1"_s.arg(i),
                                {{u"name"_s, u"Customer %1"_s.arg(i)}, {u"phone"_s, u"0300%1"_s.arg(i)}}));
    // Delivered appears twice, so first deals are Delivered half the time and Booked or Cancelled
    // a quarter each.
    const QString statuses[] = {u"Delivered"_s, u"Delivered"_s, u"Booked"_s, u"Cancelled"_s};
    const QString payKinds[] = {u"Cash"_s, u"Bank lease"_s, u"Installments"_s};
    for (int i = 0; i < deals; ++i) {
        // Most cars have one deal; the rest are second deals, mostly cancelled ones.
        const int car = i < cars ? i : rng.next(cars);
        const QString status = i < cars ? statuses[rng.next(4)] : (rng.next(4) == 0 ? u"Booked"_s : u"Cancelled"_s);
        store->putRecord(Record(u"deals"_s, u"deal%1"_s.arg(i),
                                {{u"car"_s, u"car%1"_s.arg(car)},
                                 {u"customer"_s, u"cu%1"_s.arg(rng.next(customers))},
                                 {u"date"_s, date(rng.next(700))},
                                 {u"price"_s, double(1500000 + rng.next(5000000))},
                                 {u"payment"_s, payKinds[rng.next(3)]},
                                 {u"down"_s, double(rng.next(1000000))},
                                 {u"count"_s, double(6 + rng.next(31))},
                                 {u"agentfee"_s, double(rng.next(50000))},
                                 {u"status"_s, status},
                                 {u"number"_s, u"DL-%1"_s.arg(i + 1, 4, 10, QLatin1Char('0'))}}));
    }
    // Each payment goes to a random deal, so there are two per deal on average, and some deals
    // have none.
    for (int i = 0; i < payments; ++i)
        store->putRecord(Record(u"payments"_s, u"pay%1"_s.arg(i),
                                {{u"deal"_s, u"deal%1"_s.arg(rng.next(deals))},
                                 {u"date"_s, date(rng.next(700))},
                                 {u"amount"_s, double(50000 + rng.next(900000))}}));
    for (int i = 0; i < costs; ++i)
        store->putRecord(Record(u"costs"_s, u"cost%1"_s.arg(i),
                                {{u"car"_s, u"car%1"_s.arg(rng.next(cars))},
                                 {u"description"_s, u"Work"_s},
                                 {u"amount"_s, double(1000 + rng.next(90000))}}));
    // The leads count is the same at every scale, so lead-matching time can only grow with the
    // cars searched. A lead wants a make plus the first word of any model, which need not be that
    // make's. Its budget is 0 one time in three.
    for (int i = 0; i < leads; ++i) {
        const int m = rng.next(makes.size());
        store->putRecord(Record(u"leads"_s, u"lead%1"_s.arg(i),
                                {{u"name"_s, u"Lead %1"_s.arg(i)},
                                 {u"wants"_s, makes[m] + u' ' + models[rng.next(models.size())].section(u' ', 0, 0)
                                                  + u" 2018+, "_s + colours[rng.next(colours.size())]},
                                 {u"budget"_s, double(rng.next(3) == 0 ? 0 : 1500000 + rng.next(4000000))}}));
    }
    return store;
}

// One store per percent is kept in a function-local static map. It is built on first use, before
// any timing loop starts, and lives until exit. The AfterChange benchmarks touch the same store
// the others read.
RecordStore &storeAt(int percent)
{
    static std::map<int, std::unique_ptr<RecordStore>> stores;
    // operator[] inserts an empty pointer the first time a percent is seen, and the store is then
    // built into that slot.
    auto &slot = stores[percent];
    if (!slot)
        slot = buildStore(percent);
    return *slot;
}

// Every stored record's values touched once, as a list screen's plain read would.
void BM_PlainPassOverAllRecords(benchmark::State &state)
{
    RecordStore &store = storeAt(int(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        qsizetype texts = 0;
        // Every table is read for amount and status, whether or not its records carry those
        // fields.
        for (const QString &key : store.tableKeys())
            for (const Record &r : *store.findTable(key)) {
                sum += numberValue(r, u"amount");
                texts += textValue(r, u"status").size();
            }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(texts);
    }
}

// findTable's result is dereferenced without a check, and badge is called without one. The
// definitions passed in therefore need a table in the store and a badge. Each result goes to
// DoNotOptimize so the call cannot be dropped.
void runRows(const RecordStore &store, const CollectionDefinition &c)
{
    for (const Record &r : *store.findTable(c.key)) {
        benchmark::DoNotOptimize(c.badge(r, store));
        for (const ComputedColumnDefinition &col : c.computedColumns) {
            benchmark::DoNotOptimize(col.compute(r, store));
            if (col.colour)
                benchmark::DoNotOptimize(col.colour(r, store));
        }
    }
}

// Badge and every computed column of every car and every deal. With `changed` set the
// store changes before each round, so the indexes are rebuilt inside the timing.
void carsAndDeals(benchmark::State &state, bool changed)
{
    RecordStore &store = storeAt(int(state.range(0)));
    // The definition lookups happen once, outside the timed loop.
    const AppDefinition &d = dealershipDefinition();
    const CollectionDefinition &cars = collectionDefinitionOf(d, u"cars");
    const CollectionDefinition &deals = collectionDefinitionOf(d, u"deals");
    for (auto _ : state) {
        if (changed)
            store.touch();
        runRows(store, cars);
        runRows(store, deals);
    }
}
void BM_CarAndDealRows(benchmark::State &state) { carsAndDeals(state, false); }
void BM_CarAndDealRowsAfterChange(benchmark::State &state) { carsAndDeals(state, true); }

void leadMatching(benchmark::State &state, bool changed)
{
    RecordStore &store = storeAt(int(state.range(0)));
    for (auto _ : state) {
        if (changed)
            store.touch();
        qsizetype length = 0;
        for (const Record &lead : *store.findTable(u"leads"_s))
            length += matchingCarsInStock(lead, store).size();
        benchmark::DoNotOptimize(length);
    }
}
void BM_LeadMatching2000(benchmark::State &state) { leadMatching(state, false); }
void BM_LeadMatching2000AfterChange(benchmark::State &state) { leadMatching(state, true); }
} // namespace

// Each benchmark runs at 25, 50 and 100 percent, and its time is reported in milliseconds.
#define DEALERSHIP_SCALES Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PlainPassOverAllRecords)->DEALERSHIP_SCALES;
BENCHMARK(BM_CarAndDealRows)->DEALERSHIP_SCALES;
BENCHMARK(BM_CarAndDealRowsAfterChange)->DEALERSHIP_SCALES;
BENCHMARK(BM_LeadMatching2000)->DEALERSHIP_SCALES;
BENCHMARK(BM_LeadMatching2000AfterChange)->DEALERSHIP_SCALES;
