/*
 * Exercises loadStore, which reads the store's documents from the test folder into the
 * controller's RecordStore, and persist, which writes marked keys back; each document name carries
 * a doubled .json.json suffix. Settings come from an object, counters from an object of numbers,
 * and each collection from an array of record objects. A document of the wrong shape leaves its
 * part empty, and one whose counter is not a number is also listed in unreadableDocuments. A load
 * emits changed once and marks nothing dirty. The last test stages a restore with .restore files
 * and an optional restore.commit marker and checks how a load settles it.
 */
#include "model/json.h"
#include "store/load_store.h"
#include "engine/record_operations.h"
#include "store/store_fixture.h"
#include "support/test_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
using LoadStoreTest = StoreTest;

TEST_F(LoadStoreTest, BuildsTheStoreFromTheDoubledNamedDocuments)
{
    writeFile(QStringLiteral("settings.json.json"), R"({"business":"Khan Motors","decimals":2,"extra":{"k":[1]}})");
    // Counter numbers are cut toward zero on load: 3.9 becomes 3 and -2.5 becomes -2, as the
    // checks below expect.
    writeFile(QStringLiteral("counters.json.json"), R"({"deals":12,"payments":3.9,"costs":-2.5})");
    writeFile(QStringLiteral("cars.json.json"),
              R"([{"id":"a","make":"Civic","price":1500.0},5,{"make":"Alto"},{"id":7,"make":"City"},{"id":"a","make":"Mehran"},"x",null])");
    // This one carries a single .json suffix, so loadStore never opens it and customers stays
    // absent or empty.
    writeFile(QStringLiteral("customers.json"), R"([{"id":"c1","name":"never read"}])");
    // An object where an array belongs, so the deals table is left empty.
    writeFile(QStringLiteral("deals.json.json"), R"({"id":"d1"})");
    writeFile(QStringLiteral("payments.json.json"), R"([{"id":"p1","amount":5}])");
    // This collection is missing from the test definition, so its document is loaded into no
    // table.
    writeFile(QStringLiteral("unknown.json.json"), R"([{"id":"u1"}])");
    // Counts the changed signal so the test can check that one load emits it once.
    QSignalSpy changed(controller.get(), &AppController::changed);

    runTask(loadStore(controller.get()));

    const RecordStore &store = controller->store();
    EXPECT_TRUE(controller->isLoaded());
    EXPECT_EQ(changed.count(), 1);
    JsonBuffer settings;
    writeJsonObject(settings, store.settings());
    // The settings come back with the same text, key order and nested extra value included.
    EXPECT_EQ(settings.view(), R"({"business":"Khan Motors","decimals":2,"extra":{"k":[1]}})");
    EXPECT_EQ(store.counter(QStringLiteral("deals")), 12);
    EXPECT_EQ(store.counter(QStringLiteral("payments")), 3);
    EXPECT_EQ(store.counter(QStringLiteral("costs")), -2);

    // Non-objects skipped, a missing id is "null", a later duplicate gets an id of its own.
    const Table *cars = store.findTable(QStringLiteral("cars"));
    ASSERT_NE(cars, nullptr);
    ASSERT_EQ(cars->size(), 4);
    // The stored values leave out the id, which Record holds apart in its id member.
    EXPECT_EQ(cars->records()[0], Record(QStringLiteral("cars"), QStringLiteral("a"), {{QStringLiteral("make"), QStringLiteral("Civic")}, {QStringLiteral("price"), 1500.0}}));
    EXPECT_EQ(cars->records()[1], Record(QStringLiteral("cars"), QStringLiteral("null"), {{QStringLiteral("make"), QStringLiteral("Alto")}}));
    // A numeric id is kept as its text, so 7 becomes "7".
    EXPECT_EQ(cars->records()[2].id, u"7");
    EXPECT_NE(cars->records()[3].id, u"a");
    EXPECT_EQ(cars->records()[3].value(u"make"), Value(QStringLiteral("Mehran")));

    const Table *customers = store.findTable(QStringLiteral("customers"));
    // Either outcome passes; the check does not fix whether an unread collection gets an empty
    // table.
    EXPECT_TRUE(!customers || customers->isEmpty());
    const Table *deals = store.findTable(QStringLiteral("deals"));
    EXPECT_TRUE(!deals || deals->isEmpty());
    EXPECT_EQ(store.findTable(QStringLiteral("payments"))->size(), 1);
    EXPECT_EQ(store.findTable(QStringLiteral("unknown")), nullptr);
    // Loading leaves nothing marked for writing, so a persist right after would write no document.
    EXPECT_TRUE(store.dirty.isEmpty());
}

TEST_F(LoadStoreTest, WrongShapesAndAbsentDocumentsLeaveThosePartsEmpty)
{
    // An array stands where an object belongs, for both settings and counters; each is left empty,
    // yet the load still completes.
    writeFile(QStringLiteral("settings.json.json"), R"(["business"])");
    writeFile(QStringLiteral("counters.json.json"), R"([1,2])");
    // The bytes ahead of the array stop it being read, so cars stays absent or empty.
    writeFile(QStringLiteral("cars.json.json"), "\xEF\xBB\xBF[{\"id\":\"a\"}]");
    runTask(loadStore(controller.get()));
    EXPECT_TRUE(controller->isLoaded());
    EXPECT_TRUE(controller->store().settings().isEmpty());
    EXPECT_TRUE(controller->store().counters().isEmpty());
    const Table *cars = controller->store().findTable(QStringLiteral("cars"));
    EXPECT_TRUE(!cars || cars->isEmpty());
}

TEST_F(LoadStoreTest, ACounterThatIsNotANumberIsSkippedAndTheDocumentKept)
{
    // One counter is a string: the number beside it is still taken, and the document is reported
    // once under its store name counters.json.
    writeFile(QStringLiteral("counters.json.json"), R"({"deals":1,"payments":"2"})");
    runTask(loadStore(controller.get()));
    EXPECT_TRUE(controller->isLoaded());
    EXPECT_EQ(controller->store().counter(QStringLiteral("deals")), 1);
    EXPECT_FALSE(controller->store().counters().contains(u"payments"));
    ASSERT_EQ(controller->unreadableDocuments().size(), 1);
    EXPECT_EQ(controller->unreadableDocuments()[0].storeName, u"counters.json");
}
TEST_F(LoadStoreTest, ACanonicalFolderIsWrittenBackByteForByte)
{
    // Each document is already in the form persist writes. That covers float forms such as 1500.0,
    // 1e+21 and -0.0, escapes, non-ASCII text and nested values, so a load followed by a full
    // write must give back the same bytes.
    const QList<std::pair<QString, QByteArray>> documents = {
        {QStringLiteral("settings.json.json"), R"({"business":"Khan Motors","decimals":2,"currency":"Rs","extra":{"k":[1,"é"]}})"},
        {QStringLiteral("counters.json.json"), R"({"deals":12,"payments":3})"},
        {QStringLiteral("customers.json.json"), R"([{"id":"c1","name":"Ayesha Khan 😀","phone":"+92 300 1234567"}])"},
        {QStringLiteral("cars.json.json"),
         R"([{"id":"a","make":"Civic","price":1500.0,"sold":false,"note":null,"big":1e+21,"small":1e-7,"neg":-0.0,"n":-7,"text":"ü\n\"\\\u001f","nested":{"a":[1,2.5]}},{"id":"b","make":"Alto"}])"},
        {QStringLiteral("deals.json.json"), R"([{"id":"d1","number":"DL-0012","customer":"c1","car":"a","price":2500000}])"},
        {QStringLiteral("payments.json.json"), "[]"},
    };
    for (const auto &[name, bytes] : documents)
        writeFile(name, bytes);
    runTask(loadStore(controller.get()));
    EXPECT_TRUE(controller->unreadableDocuments().isEmpty());

    RecordStore &store = controller->store();
    // Marking settings, counters and every collection forces persist to rewrite each document, not
    // only the changed ones.
    store.dirty.add(RecordStore::settingsKey);
    store.dirty.add(RecordStore::countersKey);
    for (const CollectionDefinition &collection : controller->definition().collections)
        store.dirty.add(collection.key);
    runTask(persist(controller.get()));
    for (const auto &[name, bytes] : documents)
        EXPECT_EQ(readFile(name), bytes) << name.toStdString();
}
} // namespace

// A restore killed between its renames: with the commit marker the staged documents are
// all put in place, without it they are all dropped, so no mix of old and new is read.
TEST_F(LoadStoreTest, AnInterruptedRestoreIsCompletedOrDroppedWhole)
{
    // Both cases run in one folder. The first pass ends by checking that no staged file or marker
    // is left, so the second pass starts only from the files it writes.
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "not committed");
        // Killed after the cars were renamed (with the marker), or before the marker was made.
        const QByteArray oldCars = R"([{"id":"old","make":"Old"}])", newCars = R"([{"id":"new","make":"Restored"}])";
        // In the committed case the cars were already renamed, so only the new cars are on disk
        // with no staged copy. Otherwise the old cars sit beside their staged replacement.
        writeFile(QStringLiteral("cars.json.json"), committed ? newCars : oldCars);
        if (!committed)
            writeFile(QStringLiteral("cars.json.json.restore"), newCars);
        writeFile(QStringLiteral("customers.json.json"), R"([{"id":"c-old","name":"Old"}])");
        writeFile(QStringLiteral("customers.json.json.restore"), R"([{"id":"c-new","name":"Restored"}])");
        writeFile(QStringLiteral("counters.json.json"), R"({"deals":1})");
        writeFile(QStringLiteral("counters.json.json.restore"), R"({"deals":7})");
        if (committed)
            writeFile(QStringLiteral("restore.commit"), "");

        // A fresh controller for each pass, so the load starts from an empty store rather than the
        // one the previous pass filled.
        controller = std::make_unique<AppController>();
        initAppController(controller.get(), storeTestDefinition());
        runTask(loadStore(controller.get()));

        const RecordStore &store = controller->store();
        const Table *customers = store.findTable(QStringLiteral("customers"));
        ASSERT_NE(customers, nullptr);
        EXPECT_NE(customers->find(committed ? QStringLiteral("c-new") : QStringLiteral("c-old")), nullptr);
        EXPECT_EQ(customers->size(), 1);
        EXPECT_NE(store.findTable(QStringLiteral("cars"))->find(committed ? QStringLiteral("new") : QStringLiteral("old")), nullptr);
        // The counters follow the same rule as the collections: 7 from the staged file when
        // committed, 1 from the old one when not.
        EXPECT_EQ(store.counter(QStringLiteral("deals")), committed ? 7 : 1);
        EXPECT_TRUE(controller->unreadableDocuments().isEmpty());
        for (const QString &left : {QStringLiteral("restore.commit"), QStringLiteral("cars.json.json.restore"),
                                    QStringLiteral("customers.json.json.restore"), QStringLiteral("counters.json.json.restore")})
            EXPECT_FALSE(fileExists(left)) << left.toStdString();
    }
}
