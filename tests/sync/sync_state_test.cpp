/*
 * Checks how the sync service loads, migrates and resets its saved state, and how the state
 * document is read and written. The fixture points a data folder at a temporary directory and
 * supplies an in-memory secure store and a fake HTTP client. The tests write and read the state
 * file directly. The reader tests call readSyncState, parseSyncState and syncStateJson without a
 * service.
 */
#include "dealership/dealership_definition.h"
#include "engine/app_controller.h"
#include "store/data_folder.h"
#include "model/secure_store.h"
#include "support/test_util.h"
#include "sync/fake_sync_http.h"
#include "sync/sync_service.h"
#include "sync/sync_state.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {
class SyncStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.cachedDirectory = dir.path();
        http = std::make_shared<FakeSyncHttp>();
    }
    std::unique_ptr<SyncService> service()
    {
        SyncServiceParts parts;
        parts.dataFolder = &folder;
        parts.secureStore = &secure;
        parts.http = http;
        parts.baseAddress = QStringLiteral("https://sync.example");
        // A fixed clock, so any time the service records is the same on every run.
        parts.clock = [] { return qint64(1700000000000); };
        return std::make_unique<SyncService>(parts);
    }
    void writeState(const QByteArray &json)
    {
        QFile f(dir.path() + QStringLiteral("/sync-state.json.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    QByteArray readState()
    {
        QFile f(dir.path() + QStringLiteral("/sync-state.json.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QTemporaryDir dir;
    DataFolder folder;
    MemorySecureStore secure;
    std::shared_ptr<FakeSyncHttp> http;
};

// 32 bytes encode to 44 base64 characters: 11 groups of three bytes, the last one padded, at four
// characters each.
const QString k44 = QString::fromLatin1(QByteArray(32, 'k').toBase64());
const QString m44 = QString::fromLatin1(QByteArray(32, 'm').toBase64());

TEST_F(SyncStateTest, OlderKeysMoveToTheSecureStoreAndLeaveTheDocument)
{
    writeState(QStringLiteral(R"({"on":true,"v":"V","cursor":3,"shadow":{"cars/1":"ab"},"k":"%1","m":"%2"})")
                   .arg(k44, m44)
                   .toLatin1());
    auto s = service();
    runTask(s->loadSyncState());
    EXPECT_TRUE(s->isSyncOn());
    EXPECT_EQ(secure.entries.value(SyncService::encryptionKeyEntry), k44);
    EXPECT_EQ(secure.entries.value(SyncService::hmacKeyEntry), m44);
    // The secure store gets both keys under their entries, and the file is rewritten without "k"
    // and "m", with the other members in their order.
    EXPECT_EQ(readState(), R"({"on":true,"v":"V","cursor":3,"shadow":{"cars/1":"ab"}})");
}

TEST_F(SyncStateTest, OlderKeysStayInTheDocumentWhenTheSecureStoreFails)
{
    const QByteArray state = QStringLiteral(R"({"on":true,"k":"%1","m":"%2"})").arg(k44, m44).toLatin1();
    writeState(state);
    secure.failWrites = true;
    auto s = service();
    runTask(s->loadSyncState());
    EXPECT_TRUE(s->isSyncOn()); // this run still has the keys
    // The file stays byte for byte as it was, so the keys still exist somewhere.
    EXPECT_EQ(readState(), state);
}

TEST_F(SyncStateTest, StateDocumentsAndSyncOff)
{
    // A state that is not an object, is not JSON, or is on without keys leaves sync off, and none
    // of these sends a request.
    for (const QByteArray &bad : {QByteArray("[1]"), QByteArray("not json"), QByteArray(R"({"on":true})")}) {
        writeState(bad);
        auto s = service();
        runTask(s->loadSyncState());
        EXPECT_FALSE(s->isSyncOn()) << bad.constData();
    }
    EXPECT_TRUE(http->sent.isEmpty());
    SyncState st = parseSyncState(R"({"error":"E","last":5,"joined":true,"adopt":["a"],"cursor":2,"on":true})");
    // Members come out in a fixed order, whatever order they were read in.
    EXPECT_EQ(syncStateJson(st), R"({"on":true,"cursor":2,"adopt":["a"],"joined":true,"last":5,"error":"E"})");
    // What was pushed without an answer is kept; an empty record of it is not written.
    st = parseSyncState(R"({"exchanged":{"cars/x":"","cars/y":"ab"},"shadow":{"cars/y":"cd"},"on":true})");
    // An exchanged entry with an empty value is kept; once the map is empty, the member is left
    // out.
    EXPECT_EQ(syncStateJson(st), R"({"on":true,"shadow":{"cars/y":"cd"},"exchanged":{"cars/x":"","cars/y":"ab"}})");
    st.exchanged->remove(QStringLiteral("cars/x"));
    st.exchanged->remove(QStringLiteral("cars/y"));
    EXPECT_EQ(syncStateJson(st), R"({"on":true,"shadow":{"cars/y":"cd"}})");
}

TEST(SyncStateReader, ReadsStrictlyAndTakesTheLastOfAMemberGivenTwice)
{
    struct Case {
        const char *text;
        const char *state; // the state's text; nullptr when none is read
    };
    const Case cases[] = {
        {R"({"o\u006e":true,"cursor":1,"cursor":2})", R"({"on":true,"cursor":2})"},
        {R"({"on":true,"on":false,"v":"V","v":7})", R"({"v":null})"},
        {R"({"cursor":18446744073709551615})", R"({"cursor":9223372036854775807})"},
        {R"({"cursor":-1e30,"last":5.5})", R"({"cursor":-9223372036854775808})"},
        {R"({"shadow":{"a":"x\"y","b":"cd","b":1,"c":"ef"}})", R"({"shadow":{"c":"ef"}})"},
        {R"({"adopt":["a",1,null,[2,{"x":3}]],"error":{"deep":[1]}})", R"({"adopt":["a","1","null","[2,{\"x\":3}]"]})"},
        {"\xEF\xBB\xBF{\"on\":true}", nullptr},
        {R"({"on":true} x)", nullptr},
        {R"({"on":true,"cursor":)", nullptr},
        {"{\"error\":\"\xC3\x28\"}", nullptr},
        {"[]", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<SyncState> state = readSyncState(QByteArray(c.text));
        ASSERT_EQ(state.has_value(), c.state != nullptr) << c.text;
        if (state) {
            EXPECT_EQ(syncStateJson(*state), QByteArray(c.state)) << c.text;
        }
    }
}

TEST(SyncStateReader, RefusesDeepNestingWithoutRecursionOnASmallStack)
{
    // Both texts nest 100000 deep; reading them on a thread with a 1 MiB stack shows the reader
    // refuses them without exhausting that stack.
    const QByteArray deep = QByteArray(R"({"on":true,"adopt":)") + QByteArray(100000, '[') + QByteArray(100000, ']') + '}';
    const QByteArray deepShadow = QByteArray(R"({"shadow":{"a":)") + QByteArray(100000, '{') + '}';
    bool refused = false;
    QThread *thread = QThread::create([&] { refused = !readSyncState(deep) && !readSyncState(deepShadow); });
    thread->setStackSize(1 << 20);
    thread->start();
    // Thirty seconds is only a hang limit; the thread is joined before its result is read.
    ASSERT_TRUE(thread->wait(30000));
    delete thread;
    EXPECT_TRUE(refused);
}

TEST_F(SyncStateTest, AnUnusableStateIsKeptBeforeAnythingReplacesIt)
{
    writeState(R"({"on":true,"cursor":)");
    auto s = service();
    runTask(s->loadSyncState());
    EXPECT_FALSE(s->isSyncOn());
    // The service reports the unreadable state, and the data folder has kept a copy of it whose
    // path keptFiles holds.
    ASSERT_TRUE(s->unreadableState().has_value());
    EXPECT_EQ(s->unreadableState()->storeName, u"sync-state.json");
    const QString kept = folder.keptFiles.value(QStringLiteral("sync-state.json"));
    ASSERT_FALSE(kept.isEmpty());
    // Reset replaces the state with "{}" but leaves the kept copy with its original bytes.
    runTask(s->resetSyncState());
    EXPECT_EQ(readState(), "{}");
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), R"({"on":true,"cursor":)");
}

TEST_F(SyncStateTest, ResetEmptiesTheStateAndForgetsTheKeys)
{
    secure.entries.insert(SyncService::encryptionKeyEntry, k44);
    secure.entries.insert(SyncService::hmacKeyEntry, m44);
    writeState(R"({"on":true,"v":"V","cursor":3})");
    auto s = service();
    runTask(s->loadSyncState());
    ASSERT_TRUE(s->isSyncOn());
    runTask(s->resetSyncState());
    EXPECT_FALSE(s->isSyncOn());
    EXPECT_EQ(readState(), "{}");
    // Reset also removes both keys from the secure store.
    EXPECT_FALSE(secure.entries.contains(SyncService::encryptionKeyEntry));
    EXPECT_FALSE(secure.entries.contains(SyncService::hmacKeyEntry));
}
} // namespace
