// The records core at dealership scale: 20,000 cars, 30,000 deals, 60,000 payments.

#include "model/accessors.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Deal i refers to car i % 20000 and payment i to deal i % 30000, so every reference resolves and
// cars 0 to 9,999 have two deals each. There are 110,000 records in all. A payment's amount is
// stored as text, not as a number.
std::unique_ptr<RecordStore> buildStore()
{
    auto store = std::make_unique<RecordStore>();
    for (int i = 0; i < 20000; ++i)
        store->putRecord(Record(QStringLiteral("cars"), QStringLiteral("car%1").arg(i),
                                Values{{QStringLiteral("make"), QStringLiteral("Toyota")},
                                       {QStringLiteral("model"), QStringLiteral("Corolla %1").arg(i % 7)},
                                       {QStringLiteral("year"), 2015.0 + i % 9},
                                       {QStringLiteral("purchase"), 1500000.0 + i},
                                       {QStringLiteral("date"), QStringLiteral("2025-03-05")}}));
    for (int i = 0; i < 30000; ++i)
        store->putRecord(Record(QStringLiteral("deals"), QStringLiteral("deal%1").arg(i),
                                Values{{QStringLiteral("car"), QStringLiteral("car%1").arg(i % 20000)},
                                       {QStringLiteral("price"), 1800000.0 + i},
                                       {QStringLiteral("status"), QStringLiteral("Delivered")},
                                       {QStringLiteral("date"), QStringLiteral("2025-04-01")}}));
    for (int i = 0; i < 60000; ++i)
        store->putRecord(Record(QStringLiteral("payments"), QStringLiteral("pay%1").arg(i),
                                Values{{QStringLiteral("deal"), QStringLiteral("deal%1").arg(i % 30000)},
                                       {QStringLiteral("amount"), QStringLiteral("25000")},
                                       {QStringLiteral("date"), QStringLiteral("2025-05-01")}}));
    return store;
}

const RecordStore &store()
{
    // The static is built on the first call, which comes before any timing loop, and is shared by
    // all three benchmarks.
    static const auto s = buildStore();
    return *s;
}

void BM_TextAndNumberValueOverAllRecords(benchmark::State &state)
{
    const RecordStore &s = store();
    for (auto _ : state) {
        double sum = 0;
        qsizetype chars = 0;
        for (const QString &key : s.tableKeys())
            for (const Record &r : *s.findTable(key))
                for (const auto &[field, value] : r.values) {
                    chars += textValue(r, field).size();
                    sum += numberValue(r, field);
                }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * 110000);
}
BENCHMARK(BM_TextAndNumberValueOverAllRecords)->Unit(benchmark::kMillisecond);

void BM_LookupByIdPerRecord(benchmark::State &state)
{
    const RecordStore &s = store();
    // Both tables are looked up once, outside the timed loop.
    const Table &cars = *s.findTable(QStringLiteral("cars"));
    const Table &deals = *s.findTable(QStringLiteral("deals"));
    for (auto _ : state) {
        int found = 0;
        for (const Record &p : *s.findTable(QStringLiteral("payments"))) {
            // Each payment costs two lookups, deal then car, which gives the 120,000 items. Every
            // lookup finds its record, so found ends at 60,000.
            const Record *deal = deals.find(p.value(u"deal").text());
            if (deal && cars.find(deal->value(u"car").text()))
                ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 120000);
}
BENCHMARK(BM_LookupByIdPerRecord)->Unit(benchmark::kMillisecond);

void BM_DateValueOverAllDeals(benchmark::State &state)
{
    const RecordStore &s = store();
    for (auto _ : state) {
        qint64 days = 0;
        for (const Record &r : *s.findTable(QStringLiteral("deals")))
            if (const auto d = dateValue(r, u"date"))
                days += d->toJulianDay();
        benchmark::DoNotOptimize(days);
    }
}
BENCHMARK(BM_DateValueOverAllDeals)->Unit(benchmark::kMillisecond);
} // namespace
