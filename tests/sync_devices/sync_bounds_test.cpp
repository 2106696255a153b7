// A server that never stops saying "more": the run ends after its last allowed page with
// the error, keeps every page it took, and the next run goes on from there. It runs in a
// child process of its own, so its peak memory is measured alone.

#include "sync_devices/sync_devices_fixture.h"

#include "support/child_run.h"

#include <memory>

namespace {
TEST_F(SyncDevicesTest, APullThatNeverEndsStopsAtItsBoundAndKeepsWhatItTook)
{
    if (!inTestChild())
        return expectPassesInChild(300);
    auto a = device(), b = device();
    for (int i = 0; i < 40; ++i)
        a->store().putRecord(Record(QStringLiteral("cars"), QStringLiteral("car-%1").arg(i), car(QStringLiteral("m%1").arg(i))));
    runTask(persist(a->controller.get()));
    turnOn(*a);
    ASSERT_EQ(run(*a), QString());
    join(*a, *b);

    // Every reply says there is more, moves the cursor on by one and carries the first
    // page's first item once more.
    auto first = std::make_shared<OrderedJson>();
    server.rewrite = [first](const QString &op, OrderedJson &reply) {
        if (op != QLatin1String("pull"))
            return;
        if (first->is_null() && !reply["items"].empty())
            *first = reply["items"][0];
        else if (!first->is_null())
            reply["items"].push_back(*first);
        reply["more"] = true;
        reply["seq"] = reply["seq"].get<qint64>() + 1;
    };
    const int pullsBefore = server.count(QStringLiteral("pull"));
    SyncStoreAdapter adapter = b->controller->syncStoreAdapter();
    try {
        runTask(b->sync().runSync(adapter), std::chrono::minutes(5));
        ADD_FAILURE() << "the run ended without an error";
    } catch (const SyncError &e) {
        EXPECT_EQ(e.message(), SyncMessages::pullWithoutEnd());
    }
    EXPECT_EQ(server.count(QStringLiteral("pull")) - pullsBefore, syncMaxPullPages);

    // What the pages brought is in the store and on disk, and the state records the cursor
    // after the last page and the error.
    for (int i : {0, 39})
        EXPECT_EQ(make(*b, QStringLiteral("car-%1").arg(i)), QStringLiteral("m%1").arg(i));
    EXPECT_TRUE(b->store().dirty.isEmpty());
    QFile cars(b->dir.path() + QStringLiteral("/cars.json.json"));
    ASSERT_TRUE(cars.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cars.readAll().contains("car-39"));
    EXPECT_EQ(b->sync().lastSyncError(), SyncMessages::pullWithoutEnd());
    EXPECT_GE(b->sync().state().cursorOrZero(), syncMaxPullPages);
    EXPECT_TRUE(stateFile(*b).contains("The sync server kept sending more changes."));
    EXPECT_EQ(b->sync().state().shadow->size(), documents(*a).size());

    // A server that ends its pages: the next run succeeds and both devices agree.
    server.rewrite = nullptr;
    EXPECT_EQ(run(*b), QString());
    EXPECT_FALSE(b->sync().lastSyncError());
    EXPECT_EQ(run(*a), QString());
    EXPECT_EQ(documents(*a), documents(*b));
    reportPeakToParent();
}
} // namespace
