/*
 * Drives the engine's record operations against a StoreTest folder: saveRecord with its checks and
 * number drawing, insertRecord, deleteRecord with its refusal and cascade, addSampleData, and
 * persist with its write order, failure handling, overlap and sync debounce. The fixture fixes the
 * clock and flags the controller as loaded. Its put helper adds records to the store with no
 * checks or writes and leaves the collection marked dirty; a later persist writes each marked
 * document into the folder, where readFile and fileExists inspect it. Numbers are compared against
 * expectedNumber, so the checks follow nextNumber's own format.
 */
#include "model/accessors.h"
#include "support/controller_access.h"
#include "model/clock.h"
#include "model/json.h"
#include "store/document_write_queue.h"
#include "engine/record_operations.h"
#include "store/store_fixture.h"
#include "support/test_util.h"
#include "engine/sync_control.h"
#include "sync/sync_service.h"
#include "text/value_formatter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// Each test starts with the clock fixed at one moment and the controller flagged as loaded, as if
// loadStore had already run.
class RecordOperationsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        clock.emplace(Clock::fixedAt(QDateTime(QDate(2025, 3, 5), QTime(10, 0))));
        AppControllerTestAccess::setLoaded(*controller, true);
    }
    void TearDown() override
    {
        // The clock scope ends before the base fixture's teardown, the reverse of SetUp's order.
        clock.reset();
        StoreTest::TearDown();
    }
    std::optional<Clock::Scope> clock;

    RecordStore &store() { return controller->store(); }
    const CollectionDefinition &def(const char *key)
    {
        return collectionDefinitionOf(controller->definition(), QString::fromUtf8(key));
    }
    // Builds the record through newRecord and adds it to the store with no checks and no write.
    // The collection stays only marked dirty until a persist.
    Record put(const char *collection, Values values)
    {
        Record r = newRecord(*controller, def(collection), values);
        store().putRecord(r);
        return r;
    }
    // Zero for a collection whose table was never made.
    qsizetype count(const char *collection)
    {
        const Table *t = store().findTable(QString::fromUtf8(collection));
        return t ? t->size() : 0;
    }
    // Runs the task to its end and returns the message of any UserError it throws, or "(no
    // error)". Any other exception still reaches the test.
    QString userError(QCoro::Task<> task)
    {
        try {
            runTask(std::move(task));
        } catch (const UserError &e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    }
    // Draws n deal numbers from a throwaway store and returns the last. So expectedNumber(2) is
    // the text of a second deal's number, in whatever format nextNumber uses.
    static QString expectedNumber(int n)
    {
        RecordStore scratch;
        QString number;
        for (int i = 0; i < n; ++i)
            number = nextNumber(scratch, QStringLiteral("deals"), QStringLiteral("DL-"));
        return number;
    }
};

// Wraps saveRecord in a plain Task<> for userError. The record is passed by reference, so a number
// drawn during a failed save still shows on the caller's copy.
QCoro::Task<> save(AppController *controller, Record &record)
{
    co_await saveRecord(controller, record);
}

TEST_F(RecordOperationsTest, NewNumberedRecordWritesCountersBeforeItsDocument)
{
    Record deal = newRecord(*controller, def("deals"), {{QStringLiteral("price"), 100.0}});
    // With the deals document unwritable, the counters must already be on disk.
    blockWrites(QStringLiteral("deals.json.json"));
    EXPECT_NE(userError(save(controller.get(), deal)), u"(no error)");
    EXPECT_EQ(deal.value(u"number"), Value(expectedNumber(1)));
    EXPECT_EQ(readFile(QStringLiteral("counters.json.json")), R"({"deals":1})");
    // The counters were written and cleared from the dirty set; only deals waits for a later
    // persist.
    EXPECT_EQ(store().dirty.keys(), QStringList{QStringLiteral("deals")});
    EXPECT_EQ(count("deals"), 1); // in memory all the same

    unblockWrites(QStringLiteral("deals.json.json"));
    runTask(persist(controller.get()));
    // The written document is exactly the one record's JSON inside brackets.
    EXPECT_EQ(readFile(QStringLiteral("deals.json.json")),
              QByteArray("[") + QByteArray::fromStdString(recordJson(*store().tableFor(QStringLiteral("deals")).find(deal.id))) + "]");
    EXPECT_TRUE(store().dirty.isEmpty());

    // An existing record with an empty number draws none.
    Record existing = *store().tableFor(QStringLiteral("deals")).find(deal.id);
    existing.set(QStringLiteral("number"), QString());
    runTask(save(controller.get(), existing));
    EXPECT_EQ(textValue(existing, u"number"), QString());
    EXPECT_EQ(store().counter(QStringLiteral("deals")), 1);
}

TEST_F(RecordOperationsTest, FailedCheckKeepsTheDrawnNumberAndTheSecondSaveDrawsNone)
{
    // No price is given, so the first save must fail the required check.
    Record deal = newRecord(*controller, def("deals"));
    EXPECT_EQ(userError(save(controller.get(), deal)), u"Price is required.");
    // The number is drawn before the checks run. The failed save still used up number 1 and left
    // the counters marked dirty, while no deal is stored.
    EXPECT_EQ(textValue(deal, u"number"), expectedNumber(1));
    EXPECT_EQ(store().counter(QStringLiteral("deals")), 1);
    EXPECT_TRUE(store().dirty.contains(QStringLiteral("_counters")));
    EXPECT_EQ(count("deals"), 0);

    deal.set(QStringLiteral("price"), -5.0);
    EXPECT_EQ(userError(save(controller.get(), deal)), u"Price cannot be negative.");
    // Zero passes where a negative price does not.
    deal.set(QStringLiteral("price"), 0.0);
    runTask(save(controller.get(), deal));
    // The record already holds a number, so the passing save keeps it and the counter stays at 1.
    EXPECT_EQ(store().tableFor(QStringLiteral("deals")).find(deal.id)->value(u"number"), Value(expectedNumber(1)));
    EXPECT_EQ(store().counter(QStringLiteral("deals")), 1);
    EXPECT_EQ(readFile(QStringLiteral("counters.json.json")), R"({"deals":1})");
}

// insertRecord skips every check, keeps no link to the caller's map, numbers only with a
// prefix and only an empty number, and shares the counter saveRecord draws on.
TEST_F(RecordOperationsTest, InsertRecordSharesTheCounterAndChecksNothing)
{
    Record saved = newRecord(*controller, def("deals"), {{QStringLiteral("price"), 1.0}});
    runTask(save(controller.get(), saved));
    ASSERT_EQ(textValue(saved, u"number"), expectedNumber(1));
    // Cleared so the next check sees only what insertRecord marks.
    store().dirty.clear();

    Values values{{QStringLiteral("customer"), QStringLiteral("nobody")}};
    const Record inserted = insertRecord(store(), QStringLiteral("deals"), values, QStringLiteral("DL-"));
    values.set(QStringLiteral("price"), 5.0);
    EXPECT_EQ(textValue(inserted, u"number"), expectedNumber(2)) << "no price, no check";
    EXPECT_TRUE(inserted.value(u"price").isNull());
    EXPECT_EQ(*store().findTable(QStringLiteral("deals"))->find(inserted.id), inserted);
    // Counters come first, then deals, the same order saveRecord writes in.
    EXPECT_EQ(store().dirty.keys(), (QStringList{QStringLiteral("_counters"), QStringLiteral("deals")}));

    // A given number, even with another prefix, is kept and draws nothing.
    const Record kept = insertRecord(store(), QStringLiteral("deals"), {{QStringLiteral("number"), QStringLiteral("X-1")}},
                                     QStringLiteral("DL-"));
    EXPECT_EQ(textValue(kept, u"number"), QStringLiteral("X-1"));
    const Record blank = insertRecord(store(), QStringLiteral("deals"), {{QStringLiteral("number"), QString()}},
                                      QStringLiteral("DL-"));
    EXPECT_EQ(textValue(blank, u"number"), expectedNumber(3));
    const Record cost = insertRecord(store(), QStringLiteral("costs"), {{QStringLiteral("amount"), 1.0}});
    EXPECT_TRUE(cost.value(u"number").isNull());
    // Three numbers were drawn in all: one by the save and two by the inserts with an empty or
    // absent number.
    EXPECT_EQ(store().counter(QStringLiteral("deals")), 3);
    EXPECT_NE(cost.id, blank.id);
}

TEST_F(RecordOperationsTest, RequiredFieldsHoldingOnlyBlanksAreMissing)
{
    struct Case {
        Value make;
        bool passes;
    };
    // Absent, empty and blank-only text all count as missing. Text with blanks around a letter,
    // and the non-text values 0 and false, count as given.
    const Case cases[] = {{Value(), false},         {Value(QStringLiteral(" \t\n ")), false},
                          {Value(QString()), false}, {Value(QStringLiteral(" x ")), true},
                          {Value(0), true},          {Value(false), true}};
    for (const Case &c : cases) {
        Record car = newRecord(*controller, def("cars"), {{QStringLiteral("price"), 5.0}});
        // The absent case leaves make unset rather than setting a null value.
        if (!c.make.isNull())
            car.set(QStringLiteral("make"), c.make);
        EXPECT_EQ(userError(save(controller.get(), car)), c.passes ? u"(no error)" : u"Make is required.")
            << c.make.textForm().toStdString();
    }
}

TEST_F(RecordOperationsTest, DeleteIsRefusedWhileOtherRecordsUseTheRecord)
{
    const Record customer = put("customers", {{QStringLiteral("name"), QStringLiteral("Bilal")}});
    // Two deals point at the customer, so the delete must be refused.
    const Record first = put("deals", {{QStringLiteral("number"), QStringLiteral("DL-0007")},
                                       {QStringLiteral("customer"), customer.id}});
    put("deals", {{QStringLiteral("number"), QStringLiteral("DL-0008")}, {QStringLiteral("customer"), customer.id}});
    runTask(persist(controller.get()));

    // The message counts both users but names only the first, by its record title.
    const QString expected = QStringLiteral("This record is used by 2 other records (deal %1). Delete or change those first.")
                                 .arg(recordTitle(*controller, &first));
    EXPECT_EQ(userError(deleteRecord(controller.get(), customer)), expected);
    EXPECT_EQ(count("customers"), 1);
    EXPECT_EQ(count("deals"), 2);
    // A refused delete marks nothing, so no document is rewritten.
    EXPECT_TRUE(store().dirty.isEmpty());
}

TEST_F(RecordOperationsTest, DeletingACarRemovesItsDescendantsAtEveryDepth)
{
    const Record customer = put("customers", {{QStringLiteral("name"), QStringLiteral("Bilal")}});
    const Record car = put("cars", {{QStringLiteral("make"), QStringLiteral("Civic")}});
    const Record otherCar = put("cars", {{QStringLiteral("make"), QStringLiteral("City")}});
    // Dependents reach two levels: the car's deals and costs, then the payments of those deals.
    // The customer is only pointed at by a deal, so it stays.
    const Record deal1 = put("deals", {{QStringLiteral("car"), car.id}, {QStringLiteral("customer"), customer.id}});
    const Record deal2 = put("deals", {{QStringLiteral("car"), car.id}});
    const Record otherDeal = put("deals", {{QStringLiteral("car"), otherCar.id}});
    put("costs", {{QStringLiteral("car"), car.id}});
    put("payments", {{QStringLiteral("deal"), deal1.id}});
    put("payments", {{QStringLiteral("deal"), deal2.id}});
    const Record otherPayment = put("payments", {{QStringLiteral("deal"), otherDeal.id}});
    runTask(persist(controller.get()));

    runTask(deleteRecord(controller.get(), car));
    EXPECT_EQ(count("cars"), 1);
    EXPECT_EQ(count("deals"), 1);
    EXPECT_EQ(count("costs"), 0);
    ASSERT_EQ(count("payments"), 1);
    EXPECT_EQ(store().findTable(QStringLiteral("payments"))->records()[0].id, otherPayment.id);
    EXPECT_EQ(count("customers"), 1);
    // The emptied costs collection is written as an empty array, not removed.
    EXPECT_EQ(readFile(QStringLiteral("costs.json.json")), "[]");
    EXPECT_FALSE(readFile(QStringLiteral("payments.json.json")).contains(deal1.id.toUtf8()));
}

TEST_F(RecordOperationsTest, ADescendantUsedFromOutsideHoldsTheDeleteBack)
{
    // A reminder names a deal without being its child: deleting the deal's car would leave
    // it naming nothing.
    const Record car = put("cars", {{QStringLiteral("make"), QStringLiteral("Civic")}});
    const Record deal = put("deals", {{QStringLiteral("car"), car.id}});
    const Record reminder = put("reminders", {{QStringLiteral("deal"), deal.id}, {QStringLiteral("text"), QStringLiteral("Call")}});
    runTask(persist(controller.get()));
    // The refusal names the outside user, and the deal the cascade would have removed is still
    // there.
    EXPECT_EQ(userError(deleteRecord(controller.get(), car)),
              u"This record is used by 1 other records (reminder Call). Delete or change those first.");
    EXPECT_EQ(count("deals"), 1);

    runTask(deleteRecord(controller.get(), reminder));
    // With the reminder gone, the car and its deal are deleted together.
    runTask(deleteRecord(controller.get(), car));
    EXPECT_EQ(count("cars"), 0);
    EXPECT_EQ(count("deals"), 0);
}

TEST_F(RecordOperationsTest, DeletingAnUnreferencedRecordWritesOnlyItsCollection)
{
    const Record customer = put("customers", {{QStringLiteral("name"), QStringLiteral("Bilal")}});
    store().dirty.clear();
    QSignalSpy changed(controller.get(), &AppController::changed);
    runTask(deleteRecord(controller.get(), customer));
    EXPECT_EQ(count("customers"), 0);
    EXPECT_EQ(readFile(QStringLiteral("customers.json.json")), "[]");
    // Only the deleted record's collection is written; no cars or counters document appears.
    EXPECT_FALSE(fileExists(QStringLiteral("cars.json.json")));
    EXPECT_FALSE(fileExists(QStringLiteral("counters.json.json")));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(RecordOperationsTest, PersistWithNothingMarkedWritesNothingAndNotifies)
{
    QSignalSpy changed(controller.get(), &AppController::changed);
    runTask(persist(controller.get()));
    EXPECT_EQ(changed.count(), 1);
    // With nothing marked, the folder is not even created, yet listeners are still told of a
    // change.
    EXPECT_FALSE(QDir(folderPath()).exists());
}

TEST_F(RecordOperationsTest, FailedPersistMarksTheRestAgainAheadOfLaterChanges)
{
    put("cars", {{QStringLiteral("make"), QStringLiteral("Civic")}});
    Values settings;
    settings.set(QStringLiteral("business"), QStringLiteral("Khan Motors"));
    store().setSettings(settings);
    store().dirty.add(RecordStore::settingsKey);
    put("customers", {{QStringLiteral("name"), QStringLiteral("Bilal")}});
    // A first full write gives the old settings to compare against once the next write fails.
    runTask(persist(controller.get()));
    const QByteArray oldSettings = readFile(QStringLiteral("settings.json.json"));
    EXPECT_EQ(oldSettings, R"({"business":"Khan Motors"})");

    put("cars", {{QStringLiteral("make"), QStringLiteral("City")}});
    settings.set(QStringLiteral("phone"), QStringLiteral("0300"));
    store().setSettings(settings);
    store().dirty.add(RecordStore::settingsKey);
    put("customers", {{QStringLiteral("name"), QStringLiteral("Sana")}});
    // From here the settings document cannot be written, while cars and customers still can.
    blockWrites(QStringLiteral("settings.json.json"));
    QSignalSpy changed(controller.get(), &AppController::changed);

    const QString message = userError(persist(controller.get()));
    EXPECT_TRUE(message.contains(u"could not be saved")) << message.toStdString();
    EXPECT_EQ(changed.count(), 0);
    // Documents ahead of the failed one are written, and the blocked one keeps its earlier bytes.
    EXPECT_TRUE(readFile(QStringLiteral("cars.json.json")).contains("City"));
    EXPECT_EQ(readFile(QStringLiteral("settings.json.json")), oldSettings);
    // The documents after the failed one are written all the same.
    EXPECT_TRUE(readFile(QStringLiteral("customers.json.json")).contains("Sana"));
    EXPECT_TRUE(message.contains(u"settings.json")) << message.toStdString();

    // This change comes after the failure. The failed settings key is marked again ahead of it,
    // while the cars and customers that were written are not.
    put("costs", {});
    EXPECT_EQ(store().dirty.keys(), (QStringList{QStringLiteral("_settings"), QStringLiteral("costs")}));

    unblockWrites(QStringLiteral("settings.json.json"));
    runTask(persist(controller.get()));
    // The retry writes the newer settings and, with every write now succeeding, emits changed.
    EXPECT_EQ(readFile(QStringLiteral("settings.json.json")), R"({"business":"Khan Motors","phone":"0300"})");
    EXPECT_TRUE(readFile(QStringLiteral("customers.json.json")).contains("Sana"));
    EXPECT_EQ(changed.count(), 1);
}

// Sets the flag only when persist returns, so the test can tell whether this run has finished.
QCoro::Task<> persistThenFlag(AppController *controller, bool &done)
{
    co_await persist(controller);
    done = true;
}

TEST_F(RecordOperationsTest, OverlappingPersistsEndWithTheNewestContent)
{
    Record car = put("cars", {{QStringLiteral("make"), QStringLiteral("v1")}});
    bool firstDone = false;
    auto first = persistThenFlag(controller.get(), firstDone);
    // The first run is inside its write now; change the record and persist again.
    ASSERT_FALSE(firstDone);
    car.set(QStringLiteral("make"), QStringLiteral("v2"));
    // The changed car goes straight into the store; put would make a new record instead.
    store().putRecord(car);
    put("customers", {{QStringLiteral("name"), QStringLiteral("Bilal")}});
    runTask(persist(controller.get()));
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    // Whatever order the two runs finish in, the file ends with v2, and the customers the second
    // run marked are written.
    EXPECT_TRUE(readFile(QStringLiteral("cars.json.json")).contains("v2"));
    EXPECT_TRUE(fileExists(QStringLiteral("customers.json.json")));
    // Neither run leaves its temporary file behind.
    EXPECT_FALSE(fileExists(QStringLiteral("cars.json.json.tmp")));
}

TEST_F(RecordOperationsTest, ALargeDocumentIsWrittenInPiecesByteForByte)
{
    // Well over the pieces the text is written in, with text that needs escaping and
    // encoding at every boundary the pieces might fall on.
    for (int i = 0; i < 4000; ++i)
        put("cars", {{QStringLiteral("make"), QStringLiteral("Civic \"%1\" ü 😀\n").arg(i)},
                     {QStringLiteral("price"), 1500.5 + i},
                     {QStringLiteral("notes"), QString(100, QLatin1Char('x'))}});
    runTask(persist(controller.get()));
    const QByteArray written = readFile(QStringLiteral("cars.json.json"));
    EXPECT_GT(written.size(), 600 * 1024);
    // The bytes must match documentText for the same collection, so no piece boundary split an
    // escape or a multi-byte character.
    EXPECT_EQ(written, documentText(*controller, QStringLiteral("cars")));
    EXPECT_FALSE(fileExists(QStringLiteral("cars.json.json.tmp")));
}

// A SyncService built from empty parts that only reports sync as on, so persist treats the
// controller as syncing.
class SyncOn : public SyncService {
public:
    SyncOn() : SyncService(SyncServiceParts{}) {}
    bool isSyncOn() const override { return true; }
};

TEST_F(RecordOperationsTest, PersistRestartsTheSyncDebounceOnlyWhenItWroteWithSyncOn)
{
    put("cars", {{QStringLiteral("make"), QStringLiteral("Civic")}});
    runTask(persist(controller.get()));
    // With sync off, persist never makes the debounce timer.
    EXPECT_EQ(controller->syncDebounceTimer(), nullptr); // sync off

    controller->installSyncService(std::make_unique<SyncOn>());
    put("cars", {{QStringLiteral("make"), QStringLiteral("City")}});
    runTask(persist(controller.get()));
    // After a write with sync on, the timer is a running single shot of 8000 ms.
    QTimer *timer = controller->syncDebounceTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 8000);

    // Stopped, then a persist with nothing marked; the timer must stay stopped.
    timer->stop();
    runTask(persist(controller.get())); // nothing written
    EXPECT_FALSE(timer->isActive());

    // Sync's own write of what it applied.
    AppControllerTestAccess::setApplyingRemote(*controller, true);
    // While remote changes are applied and cars is among sync's own keys, writing cars does not
    // restart the timer.
    controller->syncService().ownPersistKeys = QStringList{QStringLiteral("cars")};
    put("cars", {{QStringLiteral("make"), QStringLiteral("Alto")}});
    runTask(persist(controller.get()));
    EXPECT_FALSE(timer->isActive());

    AppControllerTestAccess::setApplyingRemote(*controller, false);
    put("cars", {{QStringLiteral("make"), QStringLiteral("Mehran")}});
    runTask(persist(controller.get()));
    // A local write restarts the same timer object rather than making another.
    EXPECT_EQ(controller->syncDebounceTimer(), timer);
    EXPECT_TRUE(timer->isActive());
}

TEST_F(RecordOperationsTest, SampleDataTwiceInsertsTwoDistinctSets)
{
    // Each call adds a full set with new ids and newly drawn numbers.
    runTask(addSampleData(controller.get()));
    runTask(addSampleData(controller.get()));
    ASSERT_EQ(count("deals"), 2);
    const auto &deals = store().findTable(QStringLiteral("deals"))->records();
    EXPECT_NE(deals[0].id, deals[1].id);
    EXPECT_NE(textValue(deals[0], u"number"), textValue(deals[1], u"number"));
    EXPECT_EQ(count("customers"), 2);
    for (const char *file : {"customers.json.json", "cars.json.json", "deals.json.json", "payments.json.json",
                             "costs.json.json", "counters.json.json"})
        EXPECT_TRUE(fileExists(QString::fromUtf8(file))) << file;
    // Two sets draw two deal numbers, so the counters document holds 2.
    EXPECT_EQ(readFile(QStringLiteral("counters.json.json")), R"({"deals":2})");
}
} // namespace
