/*
 * Tests that a sync run copes with changes made around it. These are a record edited or a backup
 * restored while a pull is held, sync turned off or set up again while a push is held, pull
 * replies with flipped deletion flags or bad documents, a store write that fails mid-run, and
 * password checks during set-up. holdFirst makes the server hold one request, and waitUntil waits
 * until the server has counted it, so each change surely happens while the run waits.
 * server.releaseHeld then lets the run finish, and the test checks what the run kept.
 */
#include "sync_devices/sync_devices_fixture.h"

#include "exchange/backup.h"
#include "model/async.h"

#include <QDir>

#include <atomic>

namespace {
// Holds the first request of the operation that the device sends.
auto holdFirst(const QString &operation, const QString &deviceId)
{
    // held is shared by every copy of the lambda and flipped by an atomic exchange. Only the first
    // matching request from that device is held; later ones and other devices' requests get
    // nullopt.
    auto held = std::make_shared<std::atomic<bool>>(false);
    return [operation, deviceId, held](const QString &op, const OrderedJson &request, int) -> std::optional<CannedReply> {
        if (op == operation && request.value("device_id", std::string()) == deviceId.toStdString() && !held->exchange(true))
            return CannedReply{200, {}, false, true};
        return std::nullopt;
    };
}

// Reads the device id that b keeps in its secure store, which holdFirst compares with the
// request's device_id field.
QString deviceIdOf(SyncDevice &d) { return d.secure.entries.value(QStringLiteral("wq.device.v1")); }

class SyncMendsTest : public SyncPairTest {};

TEST_F(SyncMendsTest, ARecordChangedWhileTheRunWaitedIsKeptAndPushedNext)
{
    pair();
    put(*a, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("two")));
    ASSERT_EQ(run(*a), QString());
    server.intercept = holdFirst(QStringLiteral("pull"), deviceIdOf(*b));
    const int pulls = server.count(QStringLiteral("pull"));
    SyncStoreAdapter adapter = b->controller->syncStoreAdapter();
    // runSync is started straight on the store adapter and kept as a pending task, so the test can
    // act while the pull is held.
    QCoro::Task<int> running = b->sync().runSync(adapter);
    ASSERT_TRUE(waitUntil([&] { return server.count(QStringLiteral("pull")) > pulls; }));
    // The edit lands after the pull was sent but before its reply. The run must still return 0,
    // keep "mine" over the pulled "two", and push it on the next run.
    put(*b, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("mine")));
    server.releaseHeld();
    EXPECT_EQ(runTask(std::move(running)), 0);
    EXPECT_EQ(make(*b, QStringLiteral("x")), QStringLiteral("mine"));
    EXPECT_EQ(run(*b), QString());
    EXPECT_EQ(run(*a), QString());
    EXPECT_EQ(make(*a, QStringLiteral("x")), QStringLiteral("mine"));
}

TEST_F(SyncMendsTest, ARunWhoseStateWasReplacedStopsWithoutTouchingIt)
{
    pair();
    // Two passes: in the first, sync is turned off while a push is held; in the second, b joins
    // again. In both, the state file left by that step must be byte for byte what remains after
    // the held run finishes, so the stopped run writes nothing over it.
    for (bool setUpAgain : {false, true}) {
        // The second pass needs b on again, because the first pass turned sync off.
        if (!b->sync().isSyncOn()) {
            join(*a, *b);
            ASSERT_EQ(run(*b), QString());
        }
        put(*b, QStringLiteral("cars"), QStringLiteral("x"), car(setUpAgain ? QStringLiteral("p") : QStringLiteral("q")));
        server.intercept = holdFirst(QStringLiteral("push"), deviceIdOf(*b));
        const int pushes = server.count(QStringLiteral("push"));
        SyncStoreAdapter adapter = b->controller->syncStoreAdapter();
        QCoro::Task<int> running = b->sync().runSync(adapter);
        ASSERT_TRUE(waitUntil([&] { return server.count(QStringLiteral("push")) > pushes; }));
        if (setUpAgain)
            join(*a, *b);
        else
            runTask(turnOffSync(b->controller.get()));
        const QByteArray replaced = stateFile(*b);
        server.releaseHeld();
        runTask(std::move(running));
        // Lets queued events from the finished run take effect before the state file is compared.
        processEvents();
        EXPECT_EQ(stateFile(*b), replaced);
        EXPECT_EQ(b->sync().isSyncOn(), setUpAgain);
        // After the fresh join the state starts over, with no trace of the stopped run's push: not
        // joined, cursor 0, empty shadow.
        if (setUpAgain) {
            EXPECT_FALSE(b->sync().state().joined);
            EXPECT_EQ(b->sync().state().cursorOrZero(), 0);
            EXPECT_TRUE(b->sync().state().shadow->isEmpty());
        }
    }
}

TEST_F(SyncMendsTest, AFlippedDeletionFlagNeitherDeletesNorCreates)
{
    put(*a, QStringLiteral("cars"), QStringLiteral("y"), car(QStringLiteral("kept")));
    pair();
    a->store().removeRecord(Record(QStringLiteral("cars"), QStringLiteral("y")));
    put(*a, QStringLiteral("cars"), QStringLiteral("z"), car(QStringLiteral("new")));
    ASSERT_EQ(run(*a), QString());
    // a removed y and created z. The rewrite inverts del on each pulled item, so b is told y is
    // deleted and z is live. Even so, b must keep y and must not gain z.
    server.rewrite = [](const QString &op, OrderedJson &reply) {
        if (op == QLatin1String("pull"))
            for (OrderedJson &item : reply["items"])
                item["del"] = !item["del"].get<bool>();
    };
    EXPECT_EQ(run(*b), QString());
    EXPECT_EQ(make(*b, QStringLiteral("y")), QStringLiteral("kept"));
    EXPECT_EQ(make(*b, QStringLiteral("z")), QStringLiteral("<none>"));
}

TEST_F(SyncMendsTest, APoisonDocumentIsSkippedAndRecordedAndAStuckPageEndsThePull)
{
    pair();
    put(*a, QStringLiteral("cars"), QStringLiteral("good"), car(QStringLiteral("fine")));
    ASSERT_EQ(run(*a), QString());
    // b's encryption key is decoded so the test can build blobs b can decrypt. Each payload is
    // encrypted correctly but bad inside: a document whose json is not JSON, a counters document
    // with a text value, and an array instead of an object.
    const QByteArray key = QByteArray::fromBase64(b->secure.entries.value(SyncService::encryptionKeyEntry).toLatin1());
    server.rewrite = [key](const QString &op, OrderedJson &reply) {
        if (op != QLatin1String("pull"))
            return;
        for (const char *payload : {R"({"key":"cars/p1","json":"not json"})", R"({"key":"_counters/all","json":"{\"a\":\"x\"}"})",
                                    R"([1])"}) {
            OrderedJson item = OrderedJson::object();
            item["del"] = false;
            item["blob"] = encryptSyncBytes(key, QByteArray(payload)).toStdString();
            reply["items"].insert(reply["items"].begin(), item);
        }
        reply["more"] = true; // and a "seq" that never advances
        reply["seq"] = 0;
    };
    // more=true with a seq of 0 would ask for the same page again. The run must end the pull with
    // no error returned, keep the good document and record skippedDocument. The 5-second transport
    // limit caps each request's wait during this run.
    b->sync().transport().limit = std::chrono::seconds(5);
    EXPECT_EQ(run(*b), QString());
    EXPECT_EQ(make(*b, QStringLiteral("good")), QStringLiteral("fine"));
    EXPECT_EQ(make(*b, QStringLiteral("p1")), QStringLiteral("<none>"));
    EXPECT_EQ(b->sync().lastSyncError(), SyncMessages::skippedDocument());
    // Once the server stops injecting, a clean run clears lastSyncError.
    server.rewrite = nullptr;
    EXPECT_EQ(run(*b), QString());
    EXPECT_FALSE(b->sync().lastSyncError());
}

TEST_F(SyncMendsTest, AppliedDocumentsAreWrittenBeforeTheStateThatRecordsThem)
{
    pair();
    put(*a, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("two")));
    ASSERT_EQ(run(*a), QString());
    // A non-empty directory at the path cars.json.json.tmp makes writing the cars table fail.
    // runSync must throw UserError and leave the state file as it was, since applied documents
    // have to reach the store before the state records them.
    const QString blocker = b->dir.path() + QStringLiteral("/cars.json.json.tmp");
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/x")));
    const QByteArray before = stateFile(*b);
    SyncStoreAdapter adapter = b->controller->syncStoreAdapter();
    EXPECT_THROW(runTask(b->sync().runSync(adapter)), UserError);
    EXPECT_EQ(stateFile(*b), before);
    // cars stays dirty, so once the blocker is removed, persist writes the table and the next run
    // still ends with "two".
    EXPECT_TRUE(b->store().dirty.contains(QStringLiteral("cars")));
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    runTask(persist(b->controller.get()));
    EXPECT_EQ(run(*b), QString());
    EXPECT_EQ(make(*b, QStringLiteral("x")), QStringLiteral("two"));
}

TEST_F(SyncDevicesTest, SetUpRefusesShortPasswordsWrongPasswordsAndAVerifierThatDoesNotOpen)
{
    auto a = device(), b = device();
    // A seven-character password is refused before any request: the server has seen no state call.
    EXPECT_THROW(turnOn(*a, QStringLiteral("1234567")), SyncError);
    EXPECT_EQ(server.count(QStringLiteral("state")), 0);

    // The verifier the server holds after "init" must open under the new key.
    server.intercept = [](const QString &op, const OrderedJson &, int index) -> std::optional<CannedReply> {
        // The second state request returns a verifier that does not open under the new key. Set-up
        // must fail and leave no state file and no stored encryption key.
        if (op == QLatin1String("state") && index == 1)
            return CannedReply{200, R"({"ready":true,"salt":"AAAAAAAAAAAAAAAAAAAAAA==","verifier":"bm90IGl0"})"};
        return std::nullopt;
    };
    EXPECT_THROW(turnOn(*a), SyncError);
    EXPECT_FALSE(a->sync().isSyncOn());
    EXPECT_TRUE(stateFile(*a).isEmpty());
    EXPECT_FALSE(a->secure.entries.contains(SyncService::encryptionKeyEntry));
    server.intercept = nullptr;

    turnOn(*a, QStringLiteral("        ")); // eight spaces, used as typed
    EXPECT_TRUE(a->sync().isSyncOn());
    try {
        // "       x" differs from the password set on a, so b's join throws wrongPassword and
        // stores no signing key.
        join(*a, *b, QStringLiteral("       x"));
        FAIL() << "joined with a wrong password";
    } catch (const SyncError &e) {
        EXPECT_EQ(e.message(), SyncMessages::wrongPassword());
    }
    EXPECT_FALSE(b->sync().isSyncOn());
    EXPECT_FALSE(b->secure.entries.contains(SyncService::hmacKeyEntry));
    join(*a, *b, QStringLiteral("        "));
    EXPECT_TRUE(b->sync().isSyncOn());
    // A fresh join writes on, a version string, cursor 0 and an empty shadow; the version's value
    // is not checked.
    EXPECT_TRUE(stateFile(*b).startsWith(R"({"on":true,"v":")"));
    EXPECT_TRUE(stateFile(*b).endsWith(R"(","cursor":0,"shadow":{}})"));

    // A new password whose "init" fails leaves sync running with the old keys.
    const QString k = a->secure.entries.value(SyncService::encryptionKeyEntry);
    server.intercept = [](const QString &op, const OrderedJson &, int) -> std::optional<CannedReply> {
        if (op == QLatin1String("init"))
            return CannedReply{503, {}};
        return std::nullopt;
    };
    // With init answering 503, the password change throws, and the key k captured before must
    // still be a's.
    EXPECT_THROW(turnOn(*a, QStringLiteral("a new password"), true), SyncError);
    EXPECT_TRUE(a->sync().isSyncOn());
    EXPECT_EQ(a->secure.entries.value(SyncService::encryptionKeyEntry), k);
    server.intercept = nullptr;
    EXPECT_EQ(run(*a), QString());
}
} // namespace

TEST_F(SyncMendsTest, ABackupRestoredWhileTheRunWaitsIsKeptAndTheDevicesAgree)
{
    pair();
    put(*a, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("two")));
    ASSERT_EQ(run(*a), QString());

    RecordStore restored;
    restored.putRecord(Record(QStringLiteral("cars"), QStringLiteral("y"), car(QStringLiteral("restored"))));
    // restored holds only y; backupJson turns it into the bytes that restoreBackupBytes applies
    // while b's pull is held.
    const QByteArray backup = backupJson(b->controller->definition(), restored);

    server.intercept = holdFirst(QStringLiteral("pull"), deviceIdOf(*b));
    const int pulls = server.count(QStringLiteral("pull"));
    QCoro::Task<> running = syncNow(b->controller.get());
    ASSERT_TRUE(waitUntil([&] { return server.count(QStringLiteral("pull")) > pulls; }));
    runTask(restoreBackupBytes(b->controller.get(), backup));
    server.releaseHeld();
    runTask(std::move(running));

    // Four rounds of b then a give the restore's changes time to travel both ways before the
    // documents are compared.
    for (int round = 0; round < 4; ++round) {
        EXPECT_EQ(run(*b), QString());
        EXPECT_EQ(run(*a), QString());
    }
    EXPECT_EQ(make(*b, QStringLiteral("y")), QStringLiteral("restored"));
    EXPECT_EQ(documents(*a), documents(*b));
    // What b's next start reads is what it holds.
    AppController again;
    initAppController(&again, dealershipDefinition());
    again.dataFolder().cachedDirectory = b->dir.path();
    runTask(loadStore(&again));
    for (const QString &key : b->store().tableKeys())
        EXPECT_EQ(documentText(again, key), documentText(*b->controller, key)) << key.toStdString();
}
