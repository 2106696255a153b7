// Start-up load and saving at dealership scale: one cars document of about 8 MiB
// (20,000 cars of 15 fields), against plain reads and writes of the same bytes.
// Steady-state figures: many iterations on a warm heap. The cold ones, each case in a fresh
// process on a whole dealership folder, come from tarnwell_coldbench (bench/cold.py).

#include "model/accessors.h"
#include "model/async.h"
#include "model/definition_builder.h"
#include "engine/app_controller.h"
#include "store/data_folder.h"
#include "store/document_write_queue.h"
#include "store/load_store.h"
#include "engine/record_operations.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace {
// Used three ways: the number of cars the fixture stores, the table size BM_LoadFullFolder expects
// after each load, and the index BM_SaveOneCar picks (carCount / 2 = 10,000).
constexpr int carCount = 20000;

// The exception is caught and turned into a flag, and done is set on both paths. This lets run's
// loop always end; the exception's own message is dropped.
QCoro::Task<> flagWhenDone(QCoro::Task<> task, bool &done, bool &failed)
{
    try {
        co_await std::move(task);
    } catch (...) {
        failed = true;
    }
    done = true;
}

// Pumps the Qt event loop until the task has finished, so the task's queued work and I/O callbacks
// get to run on this thread. Each pass handles events for at most 50 ms before done is checked
// again.
void run(QCoro::Task<> task)
{
    bool done = false;
    bool failed = false;
    // The wrapper is kept in a local so its coroutine frame, which writes done and failed, lives
    // until the loop sees done.
    auto wrapper = flagWhenDone(std::move(task), done, failed);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (failed)
        throw std::runtime_error("task failed");
}

// Built once in a function-local static and shared by the fixture. Only cars has fields: eleven
// text, four number and one date. Deals and payments carry keys only.
const AppDefinition &definition()
{
    static const AppDefinition d = [] {
        AppDefinition d;
        d.id = QStringLiteral("storebench");
        CollectionDefinition cars;
        cars.key = QStringLiteral("cars");
        for (const char *key : {"make", "model", "variant", "colour", "registration", "chassis", "engine", "fuel",
                                "status", "location", "notes"})
            cars.fields.push_back(field(QString::fromUtf8(key), QString::fromUtf8(key)));
        for (const char *key : {"year", "mileage", "purchasePrice", "salePrice"})
            cars.fields.push_back(field(QString::fromUtf8(key), QString::fromUtf8(key), FieldType::number));
        cars.fields.push_back(field(QStringLiteral("purchaseDate"), QStringLiteral("purchaseDate"), FieldType::date));
        CollectionDefinition deals;
        deals.key = QStringLiteral("deals");
        CollectionDefinition payments;
        payments.key = QStringLiteral("payments");
        d.collections = {cars, deals, payments};
        return d;
    }();
    return d;
}

// Values vary with i so records differ. For i = 7: make is makes[2] "Suzuki", model ends in 0,
// registration is "LEA-1007", year is 2015 + 7 = 2022. Year is a qint64; mileage and prices are
// doubles. Each call takes a new id from the store.
Record car(RecordStore &store, int i)
{
    static const char *const makes[] = {"Toyota", "Honda", "Suzuki", "Hyundai", "Kia"};
    return Record(QStringLiteral("cars"), newRecordId(store),
                  Values{{QStringLiteral("make"), QString::fromUtf8(makes[i % 5])},
                         {QStringLiteral("model"), QStringLiteral("Corolla Altis %1").arg(i % 7)},
                         {QStringLiteral("variant"), QStringLiteral("1.8 CVT-i Grande")},
                         {QStringLiteral("colour"), QStringLiteral("Super White")},
                         {QStringLiteral("registration"), QStringLiteral("LEA-%1").arg(1000 + i)},
                         {QStringLiteral("chassis"), QStringLiteral("NZE170-%1").arg(700000 + i)},
                         {QStringLiteral("engine"), QStringLiteral("2ZR-%1").arg(900000 + i)},
                         {QStringLiteral("fuel"), QStringLiteral("Petrol")},
                         {QStringLiteral("status"), QStringLiteral("In stock")},
                         {QStringLiteral("location"), QStringLiteral("Main showroom")},
                         {QStringLiteral("notes"), QStringLiteral("First owner, full history, Ünregistered.")},
                         {QStringLiteral("year"), qint64(2015 + i % 9)},
                         {QStringLiteral("mileage"), 45210.5 + i},
                         {QStringLiteral("purchasePrice"), 4350000.0 + i},
                         {QStringLiteral("salePrice"), 4725000.0 + i},
                         {QStringLiteral("purchaseDate"), QStringLiteral("2025-03-05")}});
}

// One data folder with the full cars document on disk, shared by every benchmark.
struct Fixture {
    // Declaration order matters: dataRoot is built from root.path(), so root must exist first.
    // Members are destroyed in reverse, so the controller goes before the data root scope and the
    // folder.
    QTemporaryDir root;
    DataRootScope dataRoot{root.path()};
    std::unique_ptr<AppController> controller;
    // The serialized cars document; it is written by the baselines, and its size is what setBytes
    // reports.
    QByteArray carsDocument;

    Fixture()
    {
        controller = std::make_unique<AppController>();
        initAppController(controller.get(), definition());
        for (int i = 0; i < carCount; ++i)
            controller->store().putRecord(car(controller->store(), i));
        carsDocument = documentText(*controller, QStringLiteral("cars"));
        // Setup stops here instead of measuring a document larger than maxDocumentLength.
        if (carsDocument.size() > maxDocumentLength)
            throw std::runtime_error("the benchmark document is over the limit: " + std::to_string(carsDocument.size()));
        // Writes the filled store into the data folder, so the read baseline and BM_LoadFullFolder
        // find documents on disk.
        run(persist(controller.get()));
    }
};

// Built lazily by the first benchmark that calls it, before that benchmark's timed loop, so the
// 20,000 inserts and the first save are never timed.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Every benchmark reports against the cars document's size, even the full-folder load and the
// one-car save. For example, 10 iterations over 8 MiB report 80 MiB processed.
void setBytes(benchmark::State &state)
{
    state.counters["document_bytes"] = double(fixture().carsDocument.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * fixture().carsDocument.size());
}

void BM_BaselineReadFileBytes(benchmark::State &state)
{
    // The folder is named after the definition id, so this is the file the fixture's persist wrote
    // for cars.
    const QString path = fixture().root.path() + QStringLiteral("/storebench/cars.json.json");
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read");
        benchmark::DoNotOptimize(f.readAll());
    }
    setBytes(state);
}

void BM_BaselineWriteFileBytesWithFsync(benchmark::State &state)
{
    // Written beside the storebench folder rather than inside it.
    const QString path = fixture().root.path() + QStringLiteral("/baseline.bin");
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            state.SkipWithError("cannot write");
        f.write(fixture().carsDocument);
        // The flush moves QFile's buffer into the OS first; fsync only forces to disk what the OS
        // already holds.
        f.flush();
        ::fsync(f.handle());
    }
    setBytes(state);
}

// Start-up: every document of the folder read and parsed into a fresh store.
void BM_LoadFullFolder(benchmark::State &state)
{
    // The same controller is loaded again on each iteration. The size check confirms the load
    // actually produced all 20,000 cars.
    AppController *controller = fixture().controller.get();
    for (auto _ : state) {
        run(loadStore(controller));
        if (controller->store().tableFor(QStringLiteral("cars")).size() != carCount)
            state.SkipWithError("cars missing after load");
    }
    setBytes(state);
}

void BM_BuildCarsDocumentText(benchmark::State &state)
{
    // Only builds the text in memory; nothing touches the disk.
    const AppController &controller = *fixture().controller;
    for (auto _ : state)
        benchmark::DoNotOptimize(documentText(controller, QStringLiteral("cars")));
    setBytes(state);
}

// The whole cars document written again: text, temporary file, flush, rename.
void BM_PersistCarsDocument(benchmark::State &state)
{
    AppController *controller = fixture().controller.get();
    for (auto _ : state) {
        // Marking cars dirty before each persist makes every iteration write the whole cars
        // document again.
        controller->store().dirty.add(QStringLiteral("cars"));
        run(persist(controller));
    }
    setBytes(state);
}

// What every edit costs: one changed car saved into the full collection.
void BM_SaveOneCar(benchmark::State &state)
{
    AppController *controller = fixture().controller.get();
    // A copy of the middle car. Its mileage is set to 1, 2, 3 … across iterations, so each save
    // carries a changed value.
    Record record = controller->store().tableFor(QStringLiteral("cars")).records()[carCount / 2];
    qint64 mileage = 0;
    for (auto _ : state) {
        record.set(QStringLiteral("mileage"), ++mileage);
        // The coroutine lambda awaits saveRecord inside a QCoro::Task<>, the type run drives. The
        // record is taken by reference and lives in this function's frame.
        run([](AppController *c, Record &r) -> QCoro::Task<> { co_await saveRecord(c, r); }(controller, record));
    }
    setBytes(state);
}
} // namespace

// Wall-clock time is reported because the work waits on the event loop and the disk, not only on
// this thread's CPU.
BENCHMARK(BM_BaselineReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFullFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildCarsDocumentText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineWriteFileBytesWithFsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PersistCarsDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveOneCar)->Unit(benchmark::kMillisecond)->UseRealTime();
