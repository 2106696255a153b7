// The dashboard and the four reports at 20,000 cars, 30,000 deals, 60,000 payments and
// 5,000 leads (with 10,000 customers and 40,000 costs). Three states each:
//   Warm: the store unchanged since the last round (its derived-value index built).
//   AfterSave: one payment put before each round, as a save does, so what derives from
//     payments follows that change inside the timing (the dashboard's case after a save).
//   AfterCarSave: one existing car saved again (its cost changed) before each round.
//   Cold: a store built afresh before each round (outside the timing), so nothing derived
//     exists yet and the records are not in the cache.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.

#include "dealership/dealership_definition.h"
#include "support/controller_access.h"
#include "dealership/reports.h"
#include "engine/app_controller.h"
#include "model/accessors.h"
#include "model/clock.h"
#include "model/record_store.h"
#include "shell/dashboard_model.h"
#include "shell/report_models.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
struct Lcg {
    quint64 state = 4242;
    int next(int bound)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % quint64(bound));
    }
};

const QDate benchToday(2025, 3, 5);

std::unique_ptr<RecordStore> buildStore()
{
    const int cars = 20000, deals = 30000, payments = 60000, costs = 40000, customers = 10000, leads = 5000;
    const QStringList makes{u"Toyota"_s, u"Honda"_s, u"Suzuki"_s, u"Kia"_s, u"Hyundai"_s, u"Nissan"_s};
    const QStringList salesmen{u"Bilal"_s, u"Omar"_s, u"Sana"_s, u""_s, u"Imran"_s};
    const QStringList sources{u"Walk-in"_s, u"Phone"_s, u"Facebook"_s, u"Referral"_s, u""_s, u"Website"_s};
    const QStringList stages{u"New"_s, u"Contacted"_s, u"Test drive"_s, u"Negotiating"_s, u"Won"_s, u"Lost"_s};
    const QString statuses[] = {u"Delivered"_s, u"Delivered"_s, u"Booked"_s, u"Cancelled"_s};
    auto store = std::make_unique<RecordStore>();
    Lcg rng;
    auto date = [&](int daysBack) { return isoDate(benchToday.addDays(-daysBack)); };
    for (int i = 0; i < cars; ++i) {
        const QString make = makes[rng.next(makes.size())];
        store->putRecord(Record(u"cars"_s, u"car%1"_s.arg(i),
                                {{u"title"_s, make + u" Model %1"_s.arg(rng.next(50))},
                                 {u"make"_s, make},
                                 {u"model"_s, u"Model"_s},
                                 {u"year"_s, double(2010 + rng.next(15))},
                                 {u"reg"_s, u"LEA-%1"_s.arg(i)},
                                 {u"source"_s, rng.next(10) == 0 ? u"Consignment"_s : u"Purchased"_s},
                                 {u"bought"_s, date(rng.next(400))},
                                 {u"cost"_s, double(1000000 + rng.next(4000000))},
                                 {u"commission"_s, 50000.0},
                                 {u"asking"_s, double(1200000 + rng.next(4500000))}}));
    }
    for (int i = 0; i < customers; ++i)
        store->putRecord(Record(u"customers"_s, u"cu%1"_s.arg(i), {{u"name"_s, u"Customer %1"_s.arg(i)}}));
    for (int i = 0; i < deals; ++i) {
        // Three cars in four get a deal; the rest of the deals are second deals, mostly cancelled.
        const bool first = i < cars * 3 / 4;
        const int car = first ? i : rng.next(cars);
        const QString status = first ? statuses[rng.next(4)] : (rng.next(4) == 0 ? u"Booked"_s : u"Cancelled"_s);
        store->putRecord(Record(u"deals"_s, u"deal%1"_s.arg(i),
                                {{u"car"_s, u"car%1"_s.arg(car)},
                                 {u"customer"_s, u"cu%1"_s.arg(rng.next(customers))},
                                 {u"date"_s, rng.next(50) == 0 ? Value() : Value(date(rng.next(700)))},
                                 {u"price"_s, double(1500000 + rng.next(5000000))},
                                 {u"payment"_s, u"Cash"_s},
                                 {u"salesman"_s, salesmen[rng.next(salesmen.size())]},
                                 {u"agentfee"_s, double(rng.next(50000))},
                                 {u"status"_s, status},
                                 {u"number"_s, u"DL-%1"_s.arg(i + 1, 4, 10, QLatin1Char('0'))}}));
    }
    for (int i = 0; i < payments; ++i)
        store->putRecord(Record(u"payments"_s, u"pay%1"_s.arg(i),
                                {{u"deal"_s, u"deal%1"_s.arg(rng.next(deals))},
                                 {u"date"_s, date(rng.next(700))},
                                 {u"amount"_s, double(50000 + rng.next(900000))}}));
    for (int i = 0; i < costs; ++i)
        store->putRecord(Record(u"costs"_s, u"cost%1"_s.arg(i),
                                {{u"car"_s, u"car%1"_s.arg(rng.next(cars))}, {u"amount"_s, double(1000 + rng.next(90000))}}));
    for (int i = 0; i < leads; ++i)
        store->putRecord(Record(u"leads"_s, u"lead%1"_s.arg(i),
                                {{u"name"_s, u"Lead %1"_s.arg(i)},
                                 {u"source"_s, sources[rng.next(sources.size())]},
                                 {u"status"_s, stages[rng.next(stages.size())]},
                                 {u"followup"_s, rng.next(3) == 0 ? Value() : Value(date(rng.next(60) - 20))}}));
    store->dirty.clear();
    return store;
}

enum class State { warm, afterSave, cold, afterCarSave };

// A controller over the full store, today fixed on the store's last day.
struct Fixture {
    Clock::Scope clock{Clock::fixedAt(QDateTime(benchToday, QTime(10, 0)))};
    AppController controller;
    int saves = 0;
    Fixture()
    {
        AppControllerTestAccess::setDefinition(controller, &dealershipDefinition());
        AppControllerTestAccess::setStore(controller, buildStore());
    }
    // Puts the store in the state the round starts from; the caller pauses the timing.
    void prepare(State state)
    {
        if (state == State::afterSave)
            controller.store().putRecord(Record(u"payments"_s, u"saved%1"_s.arg(saves++),
                                               {{u"deal"_s, u"deal%1"_s.arg(saves % 30000)}, {u"amount"_s, 1.0}}));
        else if (state == State::cold) {
            // The old store goes first, so the allocator has tidied its memory before the
            // timing, as in a process that loads once.
            controller.store().reset();
            AppControllerTestAccess::setStore(controller, buildStore());
        }
        else if (state == State::afterCarSave) {
            Record car = *controller.store().tableFor(u"cars"_s).find(u"car%1"_s.arg((saves++ * 7919) % 20000));
            car.set(u"cost"_s, numberOf(car.value(u"cost")) + 1);
            controller.store().putRecord(std::move(car));
        }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

template<class Work>
void run(benchmark::State &bench, State state, Work work)
{
    Fixture &f = fixture();
    work(f); // the warm state starts warm
    for (auto _ : bench) {
        if (state != State::warm) {
            bench.PauseTiming();
            f.prepare(state);
            bench.ResumeTiming();
        }
        work(f);
    }
}

// The whole dashboard as the screen rebuilds it on a notification: tiles, lists, rows.
void BM_Dashboard(benchmark::State &bench)
{
    DashboardModel *model = nullptr;
    run(bench, State(bench.range(0)), [&](Fixture &f) {
        if (!model) {
            model = new DashboardModel;
            model->setController(&f.controller);
        }
        model->rebuild();
        benchmark::DoNotOptimize(model->tileList().size());
    });
    delete model;
}

void BM_Report(benchmark::State &bench)
{
    const ReportDefinition &report = dealershipDefinition().reports[size_t(bench.range(1))];
    bench.SetLabel(report.title.toStdString());
    run(bench, State(bench.range(0)), [&](Fixture &f) {
        const TableData data = report.compute(f.controller.store());
        benchmark::DoNotOptimize(data.rows.size());
    });
}

// The report screen's model over the profit report (every active deal, about 22,500 rows),
// then one screen of rows (20 rows, every column) at a new place, as a scroll step asks.
void BM_ReportScreenOpen(benchmark::State &bench)
{
    Fixture &f = fixture();
    const ReportDefinition &report = dealershipDefinition().reports[1];
    for (auto _ : bench) {
        ReportTableModel model;
        model.setTable(&f.controller, report.compute(f.controller.store()));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_ReportScrollStep(benchmark::State &bench)
{
    Fixture &f = fixture();
    ReportTableModel model;
    model.setTable(&f.controller, dealershipDefinition().reports[1].compute(f.controller.store()));
    bench.SetLabel(std::to_string(model.rowCount()) + " rows");
    int top = 0;
    for (auto _ : bench) {
        top = (top + 997) % (model.rowCount() - 20);
        for (int r = top; r < top + 20; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
    }
}

// The printed report's document (every row formatted), as handed to the document renderer.
void BM_ReportDocument(benchmark::State &bench)
{
    Fixture &f = fixture();
    const ReportDefinition &report = dealershipDefinition().reports[1];
    const TableData data = report.compute(f.controller.store());
    bench.SetLabel(std::to_string(data.rows.size()) + " rows");
    for (auto _ : bench)
        benchmark::DoNotOptimize(reportDocument(f.controller, report, data));
}
} // namespace

// range(0): 0 warm, 1 after a save, 2 cold, 3 after a car's save.
// A cold round builds a whole store first (outside the timing), so it runs a few rounds only.
BENCHMARK(BM_Dashboard)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dashboard)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report)->ArgsProduct({{0, 1, 3}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report)->ArgsProduct({{2}, {0, 1, 2, 3}})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportScreenOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportScrollStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportDocument)->Unit(benchmark::kMillisecond);
