/*
 * Tests how the controller decides when a sync run starts: a burst of saves leads to one debounced
 * run, a save during a run's own write of applied changes is told apart from the run's write, and
 * sync requests made while a run is going are queued for one later run. Each test sets the
 * debounce delay to 150 ms and restores the saved delays afterwards, because syncDelays() is
 * shared by every test. The tests drive the controller's sync functions and judge the result by
 * the test server's pull and push counts.
 */
#include "sync_devices/sync_devices_fixture.h"
#include "support/controller_access.h"

#include "model/async.h"
#include "engine/sync_control.h"

#include <QTest>

#include <atomic>

namespace {
class SyncControlTest : public SyncDevicesTest {
protected:
    void SetUp() override
    {
        // The delays are saved before being changed so TearDown can put back exactly what the next
        // test expects.
        saved = syncDelays();
        syncDelays().debounce = std::chrono::milliseconds(150);
    }
    void TearDown() override { syncDelays() = saved; }
    SyncDelays saved;
};

TEST_F(SyncControlTest, ABurstOfSavesLeadsToOneRunAfterTheLast)
{
    auto a = device();
    runTask(turnOnSync(a->controller.get(), password, false));
    ASSERT_TRUE(a->controller->periodicSyncTimer() && a->controller->periodicSyncTimer()->isActive());
    const int pulls = server.count(QStringLiteral("pull"));
    for (const char *m : {"A", "B", "C"})
        put(*a, QStringLiteral("cars"), QStringLiteral("x"), car(QString::fromLatin1(m)));
    // Saves only arm the debounce timer, so right after them no pull has been made yet.
    EXPECT_EQ(server.count(QStringLiteral("pull")), pulls);
    // Waits up to five seconds for the debounced run to push the edits to the server.
    ASSERT_TRUE(waitUntil([&] { return server.count(QStringLiteral("push")) >= 2; }, std::chrono::seconds(5)));
    ASSERT_TRUE(waitUntil([&] { return !a->controller->isSyncing(); }));
    // 400 ms is well past the 150 ms debounce, so a second run set off by the burst would have
    // pulled by now; the three saves restarted one timer and must give exactly one more pull.
    QTest::qWait(400);
    EXPECT_EQ(server.count(QStringLiteral("pull")), pulls + 1);

    runTask(turnOffSync(a->controller.get()));
    EXPECT_FALSE(a->controller->periodicSyncTimer()->isActive());
    EXPECT_FALSE(a->controller->syncDebounceTimer()->isActive());
    // Turning sync off empties the state file to an empty object, while the record keeps its last
    // value "C".
    EXPECT_EQ(stateFile(*a), "{}");
    EXPECT_EQ(make(*a, QStringLiteral("x")), QStringLiteral("C"));
}

TEST_F(SyncControlTest, SyncsOwnWriteArmsNothingButAnOverlappingSaveDoes)
{
    auto a = device(), b = device();
    put(*a, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("one")));
    runTask(turnOnSync(a->controller.get(), password, false));
    runTask(turnOnSync(b->controller.get(), password, false, a->sync().accountKey()));
    // Taking the account's record onto b applies it and writes it to disk without leaving anything
    // dirty or a debounce armed.
    EXPECT_EQ(make(*b, QStringLiteral("x")), QStringLiteral("one")); // applied and written
    EXPECT_TRUE(b->store().dirty.isEmpty());
    EXPECT_TRUE(!b->controller->syncDebounceTimer() || !b->controller->syncDebounceTimer()->isActive());

    // While the run writes what it applied, a save of the user's own still counts.
    AppController *c = b->controller.get();
    // Pretends a run is writing the changes it applied, so persisted signals are checked against
    // the run's own keys.
    AppControllerTestAccess::setApplyingRemote(*c, true);
    b->sync().ownPersistKeys = QStringList{QStringLiteral("cars")};
    // "customers" is not among the run's own keys, so this save counts as the user's and arms the
    // timer.
    Q_EMIT c->persisted({QStringLiteral("cars"), QStringLiteral("customers")});
    ASSERT_TRUE(c->syncDebounceTimer());
    EXPECT_TRUE(c->syncDebounceTimer()->isActive());
    c->syncDebounceTimer()->stop();
    // The keys match ownPersistKeys exactly, so this emission is taken as the run's write and arms
    // nothing.
    Q_EMIT c->persisted({QStringLiteral("cars")}); // the run's own
    EXPECT_FALSE(c->syncDebounceTimer()->isActive());
    // The test expects a matching emission to count as the run's own only once, so the same keys
    // again arm the timer.
    Q_EMIT c->persisted({QStringLiteral("cars")}); // the user's, with the same keys
    EXPECT_TRUE(c->syncDebounceTimer()->isActive());
    AppControllerTestAccess::setApplyingRemote(*c, false);
    // Stopped so the timer cannot start a run after the test ends.
    c->syncDebounceTimer()->stop();
}

TEST_F(SyncControlTest, ARequestDuringARunIsRememberedAndRunsAfterIt)
{
    auto a = device();
    runTask(turnOnSync(a->controller.get(), password, false));
    auto held = std::make_shared<std::atomic<bool>>(false);
    server.intercept = [held](const QString &op, const OrderedJson &, int) -> std::optional<CannedReply> {
        // exchange(true) returns false only on the first call, so only the first pull is held.
        if (op == QLatin1String("pull") && !held->exchange(true))
            return CannedReply{200, {}, false, true};
        return std::nullopt;
    };
    const int pulls = server.count(QStringLiteral("pull"));
    // detach starts the sync without waiting for it, so the test can act while its pull is held.
    detach(syncNow(a->controller.get()), QStringLiteral("test sync"));
    ASSERT_TRUE(waitUntil([&] { return server.count(QStringLiteral("pull")) > pulls; }));
    EXPECT_TRUE(a->controller->isSyncing());
    // Two requests during the running sync are expected to collapse into one run after it: pulls +
    // 2 counts the held run and that one follow-up, not three.
    detach(syncNow(a->controller.get()), QStringLiteral("test sync"));
    detach(syncNow(a->controller.get()), QStringLiteral("test sync"));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !a->controller->isSyncing(); }));
    EXPECT_EQ(server.count(QStringLiteral("pull")), pulls + 2);
}
} // namespace
