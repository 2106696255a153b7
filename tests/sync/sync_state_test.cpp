#include "dealership/dealership_definition.h"
#include "engine/app_controller.h"
#include "store/data_folder.h"
#include "store/secure_store.h"
#include "support/test_util.h"
#include "sync/fake_sync_http.h"
#include "sync/sync_service.h"
#include "sync/sync_state.h"

#include <QFile>
#include <QTemporaryDir>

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
    EXPECT_EQ(readState(), state);
}

TEST_F(SyncStateTest, StateDocumentsAndSyncOff)
{
    for (const QByteArray &bad : {QByteArray("[1]"), QByteArray("not json"), QByteArray(R"({"on":true})")}) {
        writeState(bad);
        auto s = service();
        runTask(s->loadSyncState());
        EXPECT_FALSE(s->isSyncOn()) << bad.constData();
    }
    EXPECT_TRUE(http->sent.isEmpty());
    SyncState st = parseSyncState(R"({"error":"E","last":5,"joined":true,"adopt":["a"],"cursor":2,"on":true})");
    EXPECT_EQ(syncStateJson(st), R"({"on":true,"cursor":2,"adopt":["a"],"joined":true,"last":5,"error":"E"})");
    // What was pushed without an answer is kept; an empty record of it is not written.
    st = parseSyncState(R"({"exchanged":{"cars/x":"","cars/y":"ab"},"shadow":{"cars/y":"cd"},"on":true})");
    EXPECT_EQ(syncStateJson(st), R"({"on":true,"shadow":{"cars/y":"cd"},"exchanged":{"cars/x":"","cars/y":"ab"}})");
    st.exchanged->remove(QStringLiteral("cars/x"));
    st.exchanged->remove(QStringLiteral("cars/y"));
    EXPECT_EQ(syncStateJson(st), R"({"on":true,"shadow":{"cars/y":"cd"}})");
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
    EXPECT_FALSE(secure.entries.contains(SyncService::encryptionKeyEntry));
    EXPECT_FALSE(secure.entries.contains(SyncService::hmacKeyEntry));
}
} // namespace
