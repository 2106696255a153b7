// Sync at the size of a full data folder: 100,000 documents (70,000 cars and 30,000
// customers of about a dozen fields) against the test server on loopback, which serves on
// a thread of its own. Per repetition: the first sync into an empty account, then a run
// with nothing changed. Reported: both times, the pushes of the no-change run, and the
// longest stretch the UI thread did not get to its events during the runs.

#include "engine/app_controller.h"
#include "model/async.h"
#include "engine/sync_control.h"
#include "sync/sync_service.h"
#include "sync/sync_store_adapter.h"
#include "sync_server/sync_device.h"
#include "sync_server/test_sync_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <stdexcept>

namespace {
// 70,000 + 30,000 = 100,000 records. After the first sync, the server must hold this total plus 2.
constexpr int carDocuments = 70000;
constexpr int customerDocuments = 30000;

// Unlike store_bench's run, this returns the task's value and rethrows its exception.
// std::optional holds the result, so T needs no default constructor. processEvents here waits with
// no time limit.
template<class T>
T wait(QCoro::Task<T> task)
{
    std::optional<T> out;
    std::exception_ptr error;
    bool done = false;
    // The lambda captures nothing and takes its state as parameters, because parameters are copied
    // into the coroutine frame. Captures would live in the lambda object, which is a temporary.
    auto capture = [](QCoro::Task<T> t, std::optional<T> &o, std::exception_ptr &e, bool &d) -> QCoro::Task<> {
        try {
            o.emplace(co_await std::move(t));
        } catch (...) {
            e = std::current_exception();
        }
        d = true;
    };
    auto running = capture(std::move(task), out, error, done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (error)
        std::rethrow_exception(error);
    return std::move(*out);
}

// Turns a Task<> into a Task<int>, since wait needs a value to return.
QCoro::Task<int> unit(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return 0;
}

// Ids are fixed ("car-0", "cust-0", …), unlike store_bench's generated ids. For i = 100: title is
// "Toyota Model 3 2020", and bought is "2025-01-17" (1 + 100 % 28, zero-padded to two digits).
void fill(RecordStore &store)
{
    const QStringList makes{QStringLiteral("Toyota"), QStringLiteral("Honda"), QStringLiteral("Suzuki"), QStringLiteral("Kia")};
    for (int i = 0; i < carDocuments; ++i)
        store.putRecord(Record(QStringLiteral("cars"), QStringLiteral("car-%1").arg(i),
                               {{QStringLiteral("title"), QStringLiteral("%1 Model %2 %3").arg(makes[i % 4]).arg(i % 97).arg(2010 + i % 15)},
                                {QStringLiteral("make"), makes[i % 4]},
                                {QStringLiteral("model"), QStringLiteral("Model %1").arg(i % 97)},
                                {QStringLiteral("year"), qint64(2010 + i % 15)},
                                {QStringLiteral("color"), QStringLiteral("White")},
                                {QStringLiteral("reg"), QStringLiteral("LEA-%1").arg(i)},
                                {QStringLiteral("mileage"), qint64(1000 * (i % 150))},
                                {QStringLiteral("fuel"), QStringLiteral("Petrol")},
                                {QStringLiteral("bought"), QStringLiteral("2025-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                                {QStringLiteral("cost"), 2500000.0 + i},
                                {QStringLiteral("asking"), 2750000.0 + i},
                                {QStringLiteral("notes"), QStringLiteral("First owner, full service history.")}}));
    for (int i = 0; i < customerDocuments; ++i)
        store.putRecord(Record(QStringLiteral("customers"), QStringLiteral("cust-%1").arg(i),
                               {{QStringLiteral("name"), QStringLiteral("Customer %1").arg(i)},
                                {QStringLiteral("phone"), QStringLiteral("+92 300 %1").arg(1000000 + i)},
                                {QStringLiteral("city"), QStringLiteral("Lahore")},
                                {QStringLiteral("cnic"), QStringLiteral("35202-%1-1").arg(1000000 + i)}}));
    // Sync starts from a store whose dirty set is empty.
    store.dirty.clear();
}

// The longest gap between two turns of the UI thread's event loop while it lives.
class BlockMeter {
public:
    // A 1 ms timer on this thread's loop fires only when the loop turns, so the time between two
    // timeouts is how long the loop was kept away. For example, timeouts at 10 ms and 45 ms record
    // 35 ms. It measures only while events are being processed.
    BlockMeter()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        // Zero right after start, so the first gap counts from construction.
        m_last = 0;
        m_timer.start();
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void BM_SyncFullFolder(benchmark::State &state)
{
    for (auto _ : state) {
        // A new server and device on every iteration, so each first sync goes into an empty
        // account.
        TestSyncServer server;
        SyncDevice device(server.baseAddress());
        fill(device.store());
        // Account setup happens before the clock starts.
        wait(unit(device.sync().setUpSync(QStringLiteral("correct horse"), false)));

        double firstMs = 0, noChangeMs = 0, longestBlock = 0;
        {
            // With argument 0, the first sync runs without the meter's 1 ms timer, and its block
            // figure stays 0. With argument 1, it is metered.
            std::optional<BlockMeter> meter;
            if (state.range(0))
                meter.emplace();
            QElapsedTimer t;
            t.start();
            SyncStoreAdapter adapter = device.controller->syncStoreAdapter();
            wait(device.sync().runSync(adapter));
            firstMs = double(t.nsecsElapsed()) / 1e6;
            longestBlock = meter ? meter->longestMs() : 0;
        }
        // Checked outside the timed blocks. An error or a wrong item count ends the run.
        if (device.sync().lastSyncError() || server.storedItems() != carDocuments + customerDocuments + 2)
            throw std::runtime_error("the first sync did not store every document");
        // Pushes counted before the no-change run, so the reported difference covers only that
        // run.
        const int pushesBefore = server.count(QStringLiteral("push"));
        {
            // Always metered, whatever the argument.
            BlockMeter meter;
            QElapsedTimer t;
            t.start();
            SyncStoreAdapter adapter = device.controller->syncStoreAdapter();
            wait(device.sync().runSync(adapter));
            noChangeMs = double(t.nsecsElapsed()) / 1e6;
            longestBlock = std::max(longestBlock, meter.longestMs());
        }
        // Only the first sync's time, converted from ms to seconds, is the manual iteration time;
        // the no-change time appears only as a counter.
        state.SetIterationTime(firstMs / 1000);
        state.counters["first_sync_ms"] = firstMs;
        state.counters["no_change_ms"] = noChangeMs;
        state.counters["no_change_pushes"] = server.count(QStringLiteral("push")) - pushesBefore;
        state.counters["longest_block_ms"] = longestBlock;
    }
}
// One iteration per repetition, because each iteration builds its own server and 100,000 records.
// Three repetitions are reported as aggregates only.
BENCHMARK(BM_SyncFullFolder)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);
} // namespace

namespace {
// Round trips of a small request, for the exchange's own cost.
void BM_SyncRoundTrip(benchmark::State &state)
{
    // Server and client are made once; each iteration is a single POST.
    TestSyncServer server;
    NetworkSyncHttpClient client;
    const QUrl url(server.baseAddress() + QStringLiteral("/api/sync/state"));
    // The pad string holds range(0) 'x' bytes: none for argument 0, 75,000 for argument 75000.
    QByteArray body = R"({"account_key":"a","device_id":"d","app":"tarnwell","pad":")";
    body += QByteArray(state.range(0), 'x') + "\"}";
    for (auto _ : state) {
        auto post = [&]() -> QCoro::Task<int> {
            // A five-second timeout. Any status other than 200 ends the run.
            const SyncHttpReply r = co_await client.post(url, body, std::chrono::seconds(5));
            co_return r.status;
        };
        if (wait(post()) != 200)
            throw std::runtime_error("no reply");
    }
}
BENCHMARK(BM_SyncRoundTrip)->Arg(0)->Arg(75000)->Unit(benchmark::kMillisecond);
} // namespace
