/*
 * Checks how the adapter between the record store and sync turns store contents into documents and
 * applies pulled ones. It covers document order and text, the single form numbers are written in,
 * how counters merge, and which keys are ignored. Each test builds a fresh controller with the
 * dealership definition and reads results back through snapshots or liveText.
 */
#include "dealership/dealership_definition.h"
#include "engine/app_controller.h"
#include "model/json.h"
#include "support/test_util.h"
#include "sync/sync_crypto.h"
#include "sync/sync_store_adapter.h"

#include <gtest/gtest.h>

namespace {
class SyncStoreAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = std::make_unique<AppController>();
        initAppController(controller.get(), dealershipDefinition());
    }
    RecordStore &store() { return controller->store(); }
    // Exports the full snapshot synchronously by running the adapter's coroutine to completion.
    SyncSnapshot snapshot() { return runTask(controller->syncStoreAdapter().exportSyncSnapshot({})); }

    std::unique_ptr<AppController> controller;
};

TEST_F(SyncStoreAdapterTest, SnapshotHoldsEveryDocumentInStoreOrderAsTheStoreWritesIt)
{
    SyncSnapshot empty = snapshot();
    // An empty store still yields two documents, settings and counters, each "{}", and every key
    // counts as changed.
    EXPECT_EQ(empty.keys, (QStringList{QStringLiteral("_settings/all"), QStringLiteral("_counters/all")}));
    EXPECT_EQ(empty.texts, (QList<QByteArray>{"{}", "{}"}));
    EXPECT_EQ(empty.changed, empty.keys);

    store().putRecord(Record(QStringLiteral("customers"), QStringLiteral("c1"), {}));
    store().putRecord(Record(QStringLiteral("cars"), QStringLiteral("a1"),
                             {{QStringLiteral("make"), QStringLiteral("Civic ü")},
                              {QStringLiteral("price"), 1500.5},
                              {QStringLiteral("year"), qint64(2019)}}));
    store().setCounter(QStringLiteral("deals"), 7);
    const SyncSnapshot s = snapshot();
    // Four keys: the two records, then the settings and counters documents in the same order as in
    // the empty snapshot.
    ASSERT_EQ(s.keys.size(), 4);
    EXPECT_EQ(s.keys[0], QStringLiteral("cars/a1")); // definition order, not insertion order
    EXPECT_EQ(s.keys[1], QStringLiteral("customers/c1"));
    // Record fields are written as compact JSON; 1500.5 keeps its fraction and the integer year
    // stays 2019.
    EXPECT_EQ(s.texts[0], QStringLiteral(R"({"make":"Civic ü","price":1500.5,"year":2019})").toUtf8());
    EXPECT_EQ(s.texts[1], "{}");
    EXPECT_EQ(s.texts[3], R"({"deals":7})");
    EXPECT_EQ(s.digests[0], syncDigest(s.texts[0]));

    // Decoding a text and writing it again gives the same text.
    SyncStoreAdapter adapter = controller->syncStoreAdapter();
    // Text with a negative integer, 1e+300, a nested null and escapes is written back unchanged,
    // so this is the form the store writes.
    const QByteArray text = R"({"make":"X","price":2.0,"n":-3,"e":1e+300,"list":[1,{"a":null}],"s":"\"\n"})";
    ASSERT_TRUE(adapter.applyRemoteDocument(QStringLiteral("cars/a2"), text));
    EXPECT_EQ(adapter.liveText(QStringLiteral("cars/a2")), std::optional<QByteArray>(text));
}

TEST_F(SyncStoreAdapterTest, NumbersHaveOneFormAtEveryDepth)
{
    SyncStoreAdapter adapter = controller->syncStoreAdapter();
    struct Case {
        const char *pulled;
        const char *written; // nullptr: as pulled
    };
    const Case cases[] = {
        {R"({"v":[10000000000000000.0,0.1],"o":{"s":1.5e-7,"t":[{"u":-0.0}]}})", nullptr},
        {R"({"v":10000000000000000.0,"w":[1e+21,1.5e-7,123456789012345680000.0,-3,0.000001]})", nullptr},
        {R"({"v":[1e+16,0.1],"o":{"s":1.5e-07}})", R"({"v":[10000000000000000.0,0.1],"o":{"s":1.5e-7}})"},
        {R"({"v":[1E2,2.50,18446744073709551615,7],"o":{"a b":"\u00fc\n"}})",
         "{\"v\":[100.0,2.5,18446744073709552000.0,7],\"o\":{\"a b\":\"\xc3\xbc\\n\"}}"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(adapter.applyRemoteDocument(QStringLiteral("cars/n"), QByteArray(c.pulled)));
        const QByteArray expected(c.written ? c.written : c.pulled);
        EXPECT_EQ(adapter.liveText(QStringLiteral("cars/n")), std::optional<QByteArray>(expected)) << c.pulled;
        // And what this wrote reads back to the same text.
        ASSERT_TRUE(adapter.applyRemoteDocument(QStringLiteral("cars/n"), expected));
        EXPECT_EQ(adapter.liveText(QStringLiteral("cars/n")), std::optional<QByteArray>(expected)) << c.pulled;
    }
}

TEST_F(SyncStoreAdapterTest, PulledCountersThatNumberingCannotGoOnFromRaiseNone)
{
    SyncStoreAdapter adapter = controller->syncStoreAdapter();
    store().setCounters(Counters{{QStringLiteral("low"), 5}, {QStringLiteral("top"), 8}});
    // 7e128 once overflowed the conversion to an integer; the largest integer would block
    // every later number.
    EXPECT_TRUE(adapter.applyRemoteDocument(
        QStringLiteral("_counters/all"),
        R"({"high":7e128,"low":-7e128,"unsigned":18446744073709551615,"top":9223372036854775807,"ok":7})"));
    // Of the pulled counters only ok 7 is added: high and unsigned are dropped, and low and top
    // keep their local 5 and 8.
    EXPECT_EQ(adapter.liveText(QStringLiteral("_counters/all")), std::optional<QByteArray>(R"({"low":5,"top":8,"ok":7})"));
}

TEST_F(SyncStoreAdapterTest, ApplyingDocuments)
{
    SyncStoreAdapter adapter = controller->syncStoreAdapter();
    store().setSettings({{QStringLiteral("business"), QStringLiteral("Old")}});
    store().setCounters(Counters{{QStringLiteral("a"), 5}, {QStringLiteral("local"), 9}});

    EXPECT_TRUE(adapter.applyRemoteDocument(QStringLiteral("_counters/all"), R"({"b":1,"a":3,"c":2.9})"));
    // The remote order, then local-only counters; never smaller than the local ones.
    EXPECT_EQ(adapter.liveText(QStringLiteral("_counters/all")), std::optional<QByteArray>(R"({"b":1,"a":5,"c":2,"local":9})"));
    // A counter that is not a number makes the whole document throw.
    EXPECT_THROW(adapter.applyRemoteDocument(QStringLiteral("_counters/all"), R"({"a":"x"})"), std::runtime_error);

    store().dirty.clear();
    // Deleting the settings document leaves the local settings in place, yet marks them dirty.
    EXPECT_TRUE(adapter.applyRemoteDocument(QStringLiteral("_settings/all"), std::nullopt));
    EXPECT_EQ(store().settings().value(u"business").textForm(), QStringLiteral("Old"));
    EXPECT_TRUE(store().dirty.contains(RecordStore::settingsKey));
    EXPECT_THROW(adapter.applyRemoteDocument(QStringLiteral("_settings/all"), "[1]"), std::runtime_error);

    store().dirty.clear();
    // Keys with no table and id, with an empty table name, or naming an unknown table are refused
    // and mark nothing dirty.
    for (const char *ignored : {"nothing", "/cars", "planes/p1"})
        EXPECT_FALSE(adapter.applyRemoteDocument(QString::fromLatin1(ignored), "{}")) << ignored;
    EXPECT_TRUE(store().dirty.isEmpty());

    // Only the first slash splits the key: table cars, id "x/y".
    EXPECT_TRUE(adapter.applyRemoteDocument(QStringLiteral("cars/x/y"), R"({"make":"A"})"));
    EXPECT_EQ(store().findTable(QStringLiteral("cars"))->find(QStringLiteral("x/y"))->value(u"make").textForm(), QStringLiteral("A"));
    EXPECT_TRUE(adapter.applyRemoteDocument(QStringLiteral("cars/x/y"), std::nullopt));
    // Deleting a record that is not there still succeeds.
    EXPECT_TRUE(adapter.applyRemoteDocument(QStringLiteral("cars/absent"), std::nullopt));
    EXPECT_TRUE(store().findTable(QStringLiteral("cars"))->isEmpty());
    EXPECT_TRUE(store().dirty.contains(QStringLiteral("cars")));
}
} // namespace
