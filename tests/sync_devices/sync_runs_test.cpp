/*
 * Tests full sync runs between devices sharing one test server. Three devices must converge on
 * identical documents, counters and settings and then push nothing. Conflicts go to the later
 * revision clock, a password reset on one device stops another, a push batch can fail partway, and
 * the exchange itself can fail. run returns the run's error message, empty on success, and each
 * test checks it together with the device's sync state, its state file and the server's counters.
 */
#include "sync_devices/sync_devices_fixture.h"

namespace {
TEST_F(SyncDevicesTest, DevicesConvergeByteForByteAndThenSendNothing)
{
    auto a = device(), b = device(), c = device();
    put(*a, QStringLiteral("cars"), QStringLiteral("a1"), car(QStringLiteral("Civic ü")));
    // The car, the counter and the settings make the three stored items after a's first run.
    // Settings are marked dirty explicitly so that persist writes them.
    a->store().setCounter(QStringLiteral("deals"), 4);
    a->store().setSettings({{QStringLiteral("business"), QStringLiteral("Zaman Motors")}});
    a->store().dirty.add(RecordStore::settingsKey);
    runTask(persist(a->controller.get()));
    turnOn(*a);
    EXPECT_EQ(run(*a), QString());
    EXPECT_EQ(server.storedItems(), 3);

    // First join: b's own records are kept and pushed, the pulled ones win.
    put(*b, QStringLiteral("cars"), QStringLiteral("b1"), car(QStringLiteral("City")));
    // b's counters overlap a's: deals is 1 on b against 4 on a, and payments exists only on b.
    // After the rounds every device holds deals 4 and payments 2.
    b->store().setCounter(QStringLiteral("payments"), 2);
    b->store().setCounter(QStringLiteral("deals"), 1);
    join(*a, *b);
    join(*a, *c);
    // b merged the counters it pulled and pushes them a round later.
    for (int round = 0; round < 3; ++round)
        for (SyncDevice *d : {a.get(), b.get(), c.get()})
            EXPECT_EQ(run(*d), QString());
    EXPECT_EQ(documents(*a), documents(*b));
    EXPECT_EQ(documents(*a), documents(*c));
    EXPECT_EQ(a->store().counter(QStringLiteral("deals")), 4);
    EXPECT_EQ(a->store().counter(QStringLiteral("payments")), 2);
    EXPECT_EQ(a->store().settings().value(u"business").textForm(), QStringLiteral("Zaman Motors"));

    // A round with nothing changed must leave this push count as it is.
    const int pushes = server.count(QStringLiteral("push"));
    for (SyncDevice *d : {a.get(), b.get(), c.get()})
        EXPECT_EQ(run(*d), QString());
    EXPECT_EQ(server.count(QStringLiteral("push")), pushes); // no echo
    EXPECT_TRUE(a->sync().state().joined);
    EXPECT_FALSE(a->sync().lastSyncError());
    EXPECT_FALSE(stateFile(*a).contains("\"k\""));

    // A deletion travels and leaves the shadows.
    a->store().removeRecord(Record(QStringLiteral("cars"), QStringLiteral("b1")));
    runTask(persist(a->controller.get()));
    EXPECT_EQ(run(*a), QString());
    EXPECT_EQ(run(*b), QString());
    EXPECT_EQ(make(*b, QStringLiteral("b1")), QStringLiteral("<none>"));
    EXPECT_FALSE(b->sync().state().shadow->find(QStringLiteral("cars/b1")));
}

TEST_F(SyncDevicesTest, AConflictGoesToTheLaterRevision)
{
    struct Case {
        qint64 bClock; // a's edit is at 2,000,000,000,000
        const char *expected;
    };
    // Each case uses a fresh server. b's edit at 1e12 loses to a's at 2e12, and at 3e12 it wins.
    // When b loses, cars/x goes into adopt and b's cursor stays 0 so the next run takes a's
    // version. Either way both devices end on the expected make with adopt empty.
    for (const Case &c : {Case{1'000'000'000'000, "A"}, Case{3'000'000'000'000, "B"}}) {
        TestSyncServer fresh;
        SyncDevice a(fresh.baseAddress()), b(fresh.baseAddress());
        put(a, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("first")));
        turnOn(a);
        run(a);
        turnOn(b, password, false, a.sync().accountKey());
        run(b);
        put(a, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("A")));
        put(b, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("B")));
        a.clockMs = 2'000'000'000'000;
        b.clockMs = c.bClock;
        EXPECT_EQ(run(a), QString());
        EXPECT_EQ(run(b), QString()); // the local change wins the pull and is pushed
        const bool refused = QByteArray(c.expected) == "A";
        EXPECT_EQ(b.sync().state().adopt->contains(QStringLiteral("cars/x")), refused);
        if (refused) {
            EXPECT_EQ(b.sync().state().cursorOrZero(), 0);
        }
        EXPECT_EQ(run(b), QString());
        EXPECT_EQ(run(a), QString());
        EXPECT_EQ(make(a, QStringLiteral("x")), QString::fromLatin1(c.expected));
        EXPECT_EQ(make(b, QStringLiteral("x")), QString::fromLatin1(c.expected));
        EXPECT_TRUE(b.sync().state().adopt->isEmpty());
    }
}

TEST_F(SyncDevicesTest, APasswordResetElsewhereTurnsSyncOffAndKeepsTheRecords)
{
    auto a = device(), b = device();
    put(*a, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("Civic")));
    turnOn(*a);
    run(*a);
    join(*a, *b);
    run(*b);
    // a sets a new password on the account. b's next run reports passwordChanged, turns sync off,
    // drops both keys and leaves a state file holding only the error, yet its records stay.
    turnOn(*a, QStringLiteral("another password"), true);
    EXPECT_EQ(run(*b), SyncMessages::passwordChanged());
    EXPECT_FALSE(b->sync().isSyncOn());
    EXPECT_EQ(stateFile(*b), QByteArray(R"({"error":")") + SyncMessages::passwordChanged().toUtf8() + "\"}");
    EXPECT_FALSE(b->secure.entries.contains(SyncService::encryptionKeyEntry));
    EXPECT_FALSE(b->secure.entries.contains(SyncService::hmacKeyEntry));
    EXPECT_EQ(make(*b, QStringLiteral("x")), QStringLiteral("Civic"));
    // And the old password no longer joins.
    auto c = device();
    // Joining with the old password now throws; only the new one works.
    EXPECT_THROW(join(*a, *c), SyncError);
    EXPECT_NO_THROW(join(*a, *c, QStringLiteral("another password")));
}

TEST_F(SyncDevicesTest, APushBatchFailingAfterTheFirstKeepsWhatWasAnswered)
{
    auto a = device();
    // The first stored count of 150 shows the batch size. The second batch of the first run is
    // refused with 500, so only the first 150 are stored and shadowed, joined stays false, and the
    // error reaches the state file. The second run resends the rest, so the pushes total four, the
    // last carrying one item.
    for (int i = 0; i < 299; ++i)
        a->store().putRecord(Record(QStringLiteral("cars"), QStringLiteral("c%1").arg(i), car(QStringLiteral("M%1").arg(i))));
    runTask(persist(a->controller.get()));
    turnOn(*a);
    server.intercept = [](const QString &op, const OrderedJson &, int index) -> std::optional<CannedReply> {
        if (op == QLatin1String("push") && index == 1)
            return CannedReply{500, {}};
        return std::nullopt;
    };
    EXPECT_EQ(run(*a), QStringLiteral("Sync failed (500)."));
    EXPECT_EQ(server.storedItems(), 150);
    EXPECT_EQ(a->sync().state().shadow->size(), 150);
    EXPECT_EQ(a->sync().lastSyncError(), QStringLiteral("Sync failed (500)."));
    EXPECT_FALSE(a->sync().state().joined);
    EXPECT_TRUE(stateFile(*a).contains("Sync failed (500)."));

    server.intercept = nullptr;
    EXPECT_EQ(run(*a), QString());
    EXPECT_EQ(server.count(QStringLiteral("push")), 4); // 150, refused 150, then 150 and 1
    EXPECT_EQ(server.lastRequest(QStringLiteral("push"))->at("items").size(), 1u);
    EXPECT_EQ(server.storedItems(), 301);
    EXPECT_FALSE(a->sync().lastSyncError());
}

TEST_F(SyncDevicesTest, ExchangeFailuresAreRecordedAsTheRunsError)
{
    auto a = device();
    turnOn(*a);
    struct Case {
        CannedReply reply;
        QString error;
    };
    // Each case answers every push in a different way: a dropped connection, a sign-in web page, a
    // JSON array, and a 404 with an error object. Only the 404's message is used as it stands; the
    // others map to noConnection or unreadableReply.
    const Case cases[] = {
        {CannedReply{200, {}, true}, SyncMessages::noConnection()},
        {CannedReply{200, "<html>Log in to the hotel Wi-Fi</html>"}, SyncMessages::unreadableReply()},
        {CannedReply{200, "[]"}, SyncMessages::unreadableReply()},
        {CannedReply{404, R"({"error":"No such account."})"}, QStringLiteral("No such account.")},
    };
    for (const Case &c : cases) {
        // The make changes per case, so each run has a new edit to push.
        put(*a, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("M") + c.error));
        // c is captured by reference; it stays valid because this intercept is used only within
        // its own iteration.
        server.intercept = [&c](const QString &op, const OrderedJson &, int) -> std::optional<CannedReply> {
            if (op == QLatin1String("push"))
                return c.reply;
            return std::nullopt;
        };
        EXPECT_EQ(run(*a), c.error);
        // Nothing looks refused: no adopt, the cursor stays.
        EXPECT_FALSE(a->sync().state().adopt.has_value() && !a->sync().state().adopt->isEmpty());
        EXPECT_EQ(a->sync().lastSyncError(), c.error);
    }
    // A reply held past the limit.
    a->sync().transport().limit = std::chrono::milliseconds(300);
    server.intercept = [](const QString &, const OrderedJson &, int) -> std::optional<CannedReply> {
        return CannedReply{200, {}, false, true};
    };
    EXPECT_EQ(run(*a), SyncMessages::noConnection());
    server.intercept = nullptr;
    server.releaseHeld();
    EXPECT_EQ(run(*a), QString());
    EXPECT_FALSE(a->sync().lastSyncError());
}
} // namespace
