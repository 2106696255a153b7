// The collection list at dealership scale: 20,000 cars with badges and summaries.
//   --benchmark_filter=List --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "model/accessors.h"
#include "support/controller_access.h"
#include "model/definition_builder.h"
#include "screens/collection_list_model.h"
#include "engine/app_controller.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int carCount = 20000;
constexpr int customerCount = 2000;
constexpr int shownRows = 20; // rows a window shows

// An immediately invoked lambda builds the definition once into a function-local static. Every
// StockList shares it, and it outlives all the controllers.
const AppDefinition &stockDefinition()
{
    static const AppDefinition definition = [] {
        AppDefinition d;
        d.id = u"benchstock"_s;
        d.displayName = u"Stock"_s;
        d.defaultCurrency = u"Rs"_s;

        CollectionDefinition cars;
        cars.key = u"cars"_s;
        cars.pluralLabel = u"Stock"_s;
        cars.singularLabel = u"Car"_s;
        cars.icon = u"directions_car"_s;
        cars.titleField = u"title"_s;
        cars.newestFirst = true;
        // Only year, mileage, fuel and price are marked inList. supplier refers to the customers
        // collection, which is defined below in the same definition.
        cars.fields = {
            field(u"title"_s, u"Title"_s),
            field(u"make"_s, u"Make"_s),
            field(u"year"_s, u"Model year"_s, FieldType::number).inList(),
            field(u"mileage"_s, u"Mileage (km)"_s, FieldType::number).inList(),
            field(u"fuel"_s, u"Fuel"_s, FieldType::choice)
                .inList()
                .options({u"Petrol"_s, u"Diesel"_s, u"Hybrid"_s, u"CNG"_s}),
            field(u"price"_s, u"Asking price"_s, FieldType::money).inList(),
            field(u"cost"_s, u"Purchase cost"_s, FieldType::money),
            field(u"status"_s, u"Status"_s, FieldType::choice).options({u"In stock"_s, u"Reserved"_s, u"Sold"_s}),
            field(u"supplier"_s, u"Bought from"_s, FieldType::ref).refersTo(u"customers"_s),
            field(u"notes"_s, u"Notes"_s, FieldType::multiline)};
        ComputedColumnDefinition margin;
        margin.label = u"Margin"_s;
        margin.showInList = true;
        margin.isMoney = true;
        // Car i's margin is (1,500,000 + 250i) − (1,400,000 + 200i) = 100,000 + 50i, so car19999's
        // margin is 1,099,950.
        margin.compute = [](const Record &r, const RecordStore &) -> Value {
            return numberValue(r, u"price") - numberValue(r, u"cost");
        };
        cars.computedColumns.push_back(std::move(margin));
        // Sold and Reserved keep their own text. Any other status, including a missing one, is
        // shown as In stock.
        cars.badge = [](const Record &r, const RecordStore &) -> std::optional<BadgeSpec> {
            const QString status = textValue(r, u"status");
            if (status == u"Sold")
                return BadgeSpec{status, Colour::rgb(0x2E7D32)};
            if (status == u"Reserved")
                return BadgeSpec{status, Colour::rgb(0xEF6C00)};
            return BadgeSpec{u"In stock"_s, Colour::rgb(0x0277BD)};
        };
        d.collections.push_back(std::move(cars));

        CollectionDefinition customers;
        customers.key = u"customers"_s;
        customers.pluralLabel = u"Customers"_s;
        customers.singularLabel = u"Customer"_s;
        customers.icon = u"person"_s;
        customers.fields = {field(u"name"_s, u"Name"_s)};
        d.collections.push_back(std::move(customers));
        return d;
    }();
    return definition;
}

// controller is declared before model, so it is built first and destroyed after the model that
// holds its pointer.
struct StockList {
    std::unique_ptr<AppController> controller = std::make_unique<AppController>();
    CollectionListModel model;

    // The store is filled directly, then marked loaded through the test access, then attached to
    // the model. One first showRows follows. All of this happens before any timing loop.
    StockList()
    {
        initAppController(controller.get(), stockDefinition());
        RecordStore &s = controller->store();
        static const QStringList makes{u"Toyota"_s, u"Honda"_s, u"Suzuki"_s, u"Kia"_s, u"Hyundai"_s};
        static const QStringList models{u"Corolla"_s, u"Civic"_s, u"Alto"_s, u"Sportage"_s, u"Tucson"_s};
        for (int i = 0; i < customerCount; ++i)
            s.putRecord(Record(u"customers"_s, u"cu%1"_s.arg(i), {{u"name"_s, u"Customer %1"_s.arg(i)}}));
        // Make index i % 5 and model index (i / 5) % 5 are both fixed by i % 25, and so is the
        // year 2000 + i % 25. That gives 25 distinct titles, each carried by 800 of the 20,000
        // cars. One car in four is Sold, one in three is Hybrid, and car i's supplier is cu(i %
        // 2000).
        for (int i = 0; i < carCount; ++i) {
            const QString &make = makes[i % makes.size()];
            s.putRecord(Record(u"cars"_s, u"car%1"_s.arg(i),
                               {{u"title"_s, make + u' ' + models[(i / 5) % models.size()] + u" %1"_s.arg(2000 + i % 25)},
                                {u"make"_s, make},
                                {u"year"_s, double(2000 + i % 25)},
                                {u"mileage"_s, qint64(1000 + (i * 37) % 200000)},
                                {u"fuel"_s, (i % 3) ? u"Petrol"_s : u"Hybrid"_s},
                                {u"price"_s, 1500000.0 + i * 250},
                                {u"cost"_s, 1400000.0 + i * 200},
                                {u"status"_s, (i % 4) ? u"In stock"_s : u"Sold"_s},
                                {u"supplier"_s, u"cu%1"_s.arg(i % customerCount)},
                                {u"notes"_s, u"Single owner, full service history"_s}}));
        }
        AppControllerTestAccess::setLoaded(*controller, true);
        model.setController(controller.get());
        model.setCollectionKey(u"cars"_s);
        showRows();
    }
    // It reads title, summary and badge for at most 20 rows. The min keeps a search with fewer
    // hits inside the row count.
    void showRows()
    {
        for (int r = 0; r < std::min(shownRows, model.rowCount()); ++r) {
            const QModelIndex i = model.index(r);
            model.data(i, CollectionListModel::TitleRole);
            model.data(i, CollectionListModel::SummaryRole);
            model.data(i, CollectionListModel::BadgeLabelRole);
        }
    }
};

// A keystroke that needs the whole pipeline: the query is not a longer form of the last one
// (a deleted or replaced letter). Each query finds 800 cars.
void BM_ListSearchKeystroke(benchmark::State &state)
{
    StockList list;
    const QString queries[] = {u"corolla 2003"_s, u"civic 2007"_s};
    int n = 0;
    for (auto _ : state) {
        // The two queries alternate, so each round replaces the query rather than extending it.
        list.model.onSearchChanged(queries[n++ % 2]);
        list.showRows();
        benchmark::DoNotOptimize(list.model.rowCount());
    }
    // The rows counter is the row count left by the last query.
    state.counters["rows"] = list.model.rowCount();
}
BENCHMARK(BM_ListSearchKeystroke)->Unit(benchmark::kMillisecond);

// The first letter typed after the list was shown or the store changed: the searched texts
// of every record are made.
void BM_ListSearchFirstKeystroke(benchmark::State &state)
{
    StockList list;
    for (auto _ : state) {
        // Clearing the search and notifying happen with timing paused. The timed "c" is then
        // always a first keystroke after a change.
        state.PauseTiming();
        list.model.onSearchChanged(QString());
        list.controller->notify();
        state.ResumeTiming();
        list.model.onSearchChanged(u"c"_s);
        list.showRows();
        benchmark::DoNotOptimize(list.model.rowCount());
    }
    state.counters["rows"] = list.model.rowCount();
}
BENCHMARK(BM_ListSearchFirstKeystroke)->Unit(benchmark::kMillisecond);

// The next letter typed at the end of the query, the searched texts being made already.
void BM_ListSearchNextLetter(benchmark::State &state)
{
    StockList list;
    for (auto _ : state) {
        state.PauseTiming();
        // The four-letter query is set untimed, so the timed step only adds one letter to it.
        list.model.onSearchChanged(u"toyo"_s);
        state.ResumeTiming();
        list.model.onSearchChanged(u"toyot"_s);
        list.showRows();
        benchmark::DoNotOptimize(list.model.rowCount());
    }
    state.counters["rows"] = list.model.rowCount();
}
BENCHMARK(BM_ListSearchNextLetter)->Unit(benchmark::kMillisecond);

// A save of one car and the controller's notification, with the whole list shown.
void BM_ListNotificationAfterSave(benchmark::State &state)
{
    StockList list;
    AppController &c = *list.controller;
    int n = 0;
    for (auto _ : state) {
        // car19990 always exists because carCount is 20,000. Mileage gets a new value each round,
        // so every save changes the record.
        Record car = *c.store().findTable(u"cars"_s)->find(u"car19990"_s);
        car.set(u"mileage"_s, qint64(5000 + n++));
        c.store().putRecord(std::move(car));
        c.notify();
        list.showRows();
    }
}
BENCHMARK(BM_ListNotificationAfterSave)->Unit(benchmark::kMillisecond);

// The same while a search is typed.
void BM_ListNotificationWhileSearching(benchmark::State &state)
{
    StockList list;
    // The search is set once before the loop, so every notification runs with a filter active.
    list.model.onSearchChanged(u"toyota"_s);
    AppController &c = *list.controller;
    int n = 0;
    for (auto _ : state) {
        Record car = *c.store().findTable(u"cars"_s)->find(u"car19990"_s);
        car.set(u"mileage"_s, qint64(5000 + n++));
        c.store().putRecord(std::move(car));
        c.notify();
        list.showRows();
    }
    state.counters["rows"] = list.model.rowCount();
}
BENCHMARK(BM_ListNotificationWhileSearching)->Unit(benchmark::kMillisecond);

// A notification that changed nothing in the store (a sync run starting).
void BM_ListNotificationUnchanged(benchmark::State &state)
{
    StockList list;
    for (auto _ : state) {
        // notify is called with no putRecord before it.
        list.controller->notify();
        list.showRows();
    }
}
// Reported in microseconds, because nothing in the store changes.
BENCHMARK(BM_ListNotificationUnchanged)->Unit(benchmark::kMicrosecond);
} // namespace
