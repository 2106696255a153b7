// A backup restored while an action, or an import, is still waiting: nothing crashes, the
// restored records all stay, nothing of the replaced data comes back, and what is on disk
// is what the program holds.

#include "dealership/actions.h"
#include "dealership/dealership_definition.h"
#include "dealership/dealership_keys.h"
#include "dealership_fixture.h"
#include "engine/app_controller.h"
#include "engine/record_operations.h"
#include "exchange/backup.h"
#include "exchange/collection_import.h"
#include "exchange/import_table.h"
#include "model/async.h"
#include "model/printable_document.h"
#include "store/data_folder.h"
#include "support/controller_access.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <cstdlib>
#include <functional>

namespace {
// Chooses the coroutine that races the restore. The five actions each stop at a form, and the
// import reads a CSV table and writes rows, so each one is still in progress when the restore can
// start.
enum class Waiter { sell, sellWithToken, receivePayment, deliver, addCost, import };

// One test parameter. The waiter to run, a label that goes into the generated test name and into
// PrintTo, and the signed offset that orders the two starts.
struct RaceCase {
    Waiter waiter;
    const char *name;
    // Event-loop turns from starting the waiter to starting the restore; below 0, from
    // starting the restore to starting the waiter.
    int turnsBeforeRestore;
};

// Google Test calls this to print the parameter in failure output. The sign is printed as it
// stands, so a case with -2 turns reads as "Sell +-2".
void PrintTo(const RaceCase &c, std::ostream *os)
{
    *os << c.name << " +" << c.turnsBeforeRestore;
}

// Lets a detached task report its end. Any exception is caught and stored in *error, and *done is
// set after the try block, so it becomes true on success and on failure alike. The two pointers
// must stay valid until *done is set; the test body waits for that before it returns.
QCoro::Task<> finishInto(QCoro::Task<> task, bool *done, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

// Stands in for a user filling in a form. It co_awaits yieldToEventLoop before answering, so the
// action stays suspended at its form for at least one event-loop turn. That is the gap the restore
// can fall into.
QCoro::Task<std::optional<Values>> answerAfterATurn(Values values)
{
    co_await yieldToEventLoop();
    co_return values;
}

// The CSV has a header and two data rows, so a finished import adds exactly two cars. With the
// restored car that makes the count of 3 accepted later for the import case.
QCoro::Task<> importCars(AppController *controller)
{
    ImportTable table = readImportTable(QByteArrayLiteral("Title,Cost\nImported one,100\nImported two,200\n"),
                                        u"cars.csv"_s);
    co_await importRows(controller, CollectionKey::cars, std::move(table));
}

class RestoreRace : public DealershipTest, public ::testing::WithParamInterface<RaceCase> {
protected:
    // Seeds two cars, a customer and a booked deal linking the first car to that customer, then
    // writes them to disk. Only after that does it build the backup from a separate store, so the
    // restore always replaces data that already exists.
    void SetUp() override
    {
        DealershipTest::SetUp();
        ASSERT_TRUE(root.isValid());
        // The data-root scope is built on the temporary directory before the controller exists.
        // TearDown destroys the controller first and the scope after it.
        dataRoot.emplace(root.path());
        controller = makeController();
        RecordStore &s = controller->store();
        s.putRecord(Record(CollectionKey::cars, u"old-car"_s,
                           {{CarField::title, u"Civic 2021"_s}, {CarField::cost, 800000.0}, {CarField::asking, 1000000.0}}));
        s.putRecord(Record(CollectionKey::cars, u"old-car-unsold"_s,
                           {{CarField::title, u"City 2020"_s}, {CarField::cost, 500000.0}, {CarField::asking, 600000.0}}));
        s.putRecord(Record(CollectionKey::customers, u"old-customer"_s, {{CustomerField::name, u"Ayesha"_s}}));
        s.putRecord(Record(CollectionKey::deals, u"old-deal"_s,
                           {{DealField::car, u"old-car"_s}, {DealField::customer, u"old-customer"_s},
                            {DealField::price, 900000.0}, {DealField::status, DealStatus::booked}}));
        // Every collection of the definition is marked dirty so that persist writes all of the
        // seeded tables, including the empty ones.
        for (const CollectionDefinition &c : controller->definition().collections)
            s.dirty.add(c.key);
        runTask(persist(controller.get()));

        // The backup holds one car and one customer and no deals, payments or costs. The emptiness
        // checks in the test rely on this.
        RecordStore restored;
        restored.putRecord(Record(CollectionKey::cars, u"restored-car"_s, {{CarField::title, u"Corolla 2019"_s}}));
        restored.putRecord(Record(CollectionKey::customers, u"restored-customer"_s, {{CustomerField::name, u"Bilal"_s}}));
        backup = backupJson(controller->definition(), restored);
    }
    void TearDown() override
    {
        controller.reset();
        dataRoot.reset();
        DealershipTest::TearDown();
    }

    // Marking the controller loaded through the test access lets actions run without a load from
    // disk. The final check builds a second controller the same way and then calls loadStore on it
    // itself.
    std::unique_ptr<AppController> makeController()
    {
        auto c = std::make_unique<AppController>();
        initAppController(c.get(), dealershipDefinition());
        AppControllerTestAccess::setLoaded(*c, true);
        return c;
    }

    // Builds the action's context. Every form is answered with `answer` after a turn, printing
    // does nothing, notices are dropped and the screen always reports open. If the record exists
    // it is copied from the store; otherwise a bare record with only the collection and id is
    // used.
    ActionContext contextFor(const QString &collection, const QString &id, Values answer)
    {
        ActionScreen screen;
        screen.showForm = [answer](ActionFormRequest) { return answerAfterATurn(answer); };
        screen.print = [](std::shared_ptr<PrintableDocument>) -> QCoro::Task<> { co_return; };
        screen.showNotice = [](const QString &) {};
        screen.isOpen = [] { return true; };
        const Record *record = controller->store().findTable(collection)->find(id);
        return ActionContext{nullptr, controller.get(), record ? *record : Record(collection, id), std::move(screen)};
    }

    // Sell targets the unsold car. Receive and deliver target the old deal, and add-cost targets
    // the sold car. sellWithToken differs from sell only by the 50000 token, and deliver answers
    // its form with no values.
    QCoro::Task<> waiterTask(Waiter waiter)
    {
        switch (waiter) {
        case Waiter::sell:
        case Waiter::sellWithToken: {
            Values deal{{DealField::customer, u"old-customer"_s}, {DealField::price, 950000.0},
                        {DealField::date, u"2025-03-01"_s}, {DealField::payment, u"Cash"_s}};
            if (waiter == Waiter::sellWithToken)
                deal.set(DealField::token, 50000.0);
            return sellCarAction(contextFor(CollectionKey::cars, u"old-car-unsold"_s, deal));
        }
        case Waiter::receivePayment:
            return receivePaymentAction(contextFor(CollectionKey::deals, u"old-deal"_s,
                                                   {{PaymentField::amount, 1000.0}, {PaymentField::date, u"2025-03-02"_s}}));
        case Waiter::deliver:
            return deliverCarAction(contextFor(CollectionKey::deals, u"old-deal"_s, {}));
        case Waiter::addCost:
            return addCostAction(contextFor(CollectionKey::cars, u"old-car"_s,
                                            {{CostField::amount, 5000.0}, {CostField::date, u"2025-03-02"_s}}));
        case Waiter::import:
            return importCars(controller.get());
        }
        // Reached only for a value outside the enum; returning the import keeps every path
        // returning a task.
        return importCars(controller.get());
    }

    QTemporaryDir root;
    // Held in an optional so it can be created in SetUp after the directory is checked and reset
    // in TearDown in a chosen order.
    std::optional<DataRootScope> dataRoot;
    std::unique_ptr<AppController> controller;
    QByteArray backup;
};

// Both sides run detached. The test waits for both done flags and then for the write queue,
// because a write still queued would make the disk comparison at the end race the program.
TEST_P(RestoreRace, RestoredRecordsStayAndNothingReplacedComesBack)
{
    bool waiterDone = false;
    bool restoreDone = false;
    std::exception_ptr waiterError;
    std::exception_ptr restoreError;
    const auto startWaiter = [&] {
        detach(finishInto(waiterTask(GetParam().waiter), &waiterDone, &waiterError), u"Waiter"_s);
    };
    const auto startRestore = [&] {
        detach(finishInto(restoreBackupBytes(controller.get(), backup), &restoreDone, &restoreError), u"Restore"_s);
    };
    // A non-negative offset starts the waiter first, and a negative one starts the restore first.
    // For example, -2 starts the restore, runs two event-loop turns of at most 5 ms each, then
    // starts the waiter. With 0 the two start back to back with no turn between them.
    const int turns = GetParam().turnsBeforeRestore;
    turns >= 0 ? startWaiter() : startRestore();
    for (int i = 0; i < std::abs(turns); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    turns >= 0 ? startRestore() : startWaiter();
    ASSERT_TRUE(waitUntil([&] { return waiterDone && restoreDone; }));
    ASSERT_TRUE(controller->writeQueue().waitUntilIdle(std::chrono::seconds(10)));

    // The restore must never fail, whichever point the waiter has reached.
    EXPECT_FALSE(restoreError) << userFacingMessage(restoreError).toStdString();
    if (waiterError) {
        // A refusal the user reads is all a waiter may end with.
        try {
            std::rethrow_exception(waiterError);
        } catch (const UserError &) {
        } catch (...) {
            ADD_FAILURE() << "the waiter failed with " << userFacingMessage(waiterError).toStdString();
        }
    }

    const RecordStore &s = controller->store();
    // Yields an empty list for a collection with no table, so a missing table counts as empty.
    const auto ids = [&](const QString &collection) {
        QStringList out;
        if (const Table *t = s.findTable(collection))
            for (const Record &r : *t)
                out.append(r.id);
        return out;
    };
    // Nothing of the replaced data, nor anything that points at it.
    for (const QString &collection : {CollectionKey::cars, CollectionKey::customers, CollectionKey::deals}) {
        for (const QString &id : ids(collection))
            EXPECT_FALSE(id.startsWith(u"old-"_s)) << collection.toStdString() << " " << id.toStdString();
    }
    // The backup has no deals, payments or costs, so any record here came from the old data or
    // from a waiter that wrote after the restore.
    EXPECT_TRUE(ids(CollectionKey::deals).isEmpty());
    EXPECT_TRUE(ids(CollectionKey::payments).isEmpty());
    EXPECT_TRUE(ids(CollectionKey::costs).isEmpty());
    // Every restored record, and the imported cars wholly or not at all.
    EXPECT_TRUE(ids(CollectionKey::cars).contains(u"restored-car"_s));
    // Exactly the one restored customer. A customer created by a waiter would also fail this
    // check.
    EXPECT_EQ(ids(CollectionKey::customers), QStringList{u"restored-customer"_s});
    const qsizetype cars = ids(CollectionKey::cars).size();
    // One car is the restored car alone. Three means the whole import landed; two would mean a
    // partly applied import.
    EXPECT_TRUE(cars == 1 || (GetParam().waiter == Waiter::import && cars == 3)) << cars;

    // What the next start reads is what the program held.
    auto again = makeController();
    runTask(loadStore(again.get()));
    EXPECT_TRUE(again->unreadableDocuments().isEmpty());
    for (const QString &key : s.tableKeys())
        EXPECT_EQ(documentText(*again, key), documentText(*controller, key)) << key.toStdString();
    EXPECT_EQ(documentText(*again, RecordStore::countersKey), documentText(*controller, RecordStore::countersKey));
}

// Each of the six waiters runs at each of eight offsets, from four turns restore-first to eight
// turns waiter-first: 48 cases.
std::vector<RaceCase> raceCases()
{
    const std::pair<Waiter, const char *> waiters[] = {
        {Waiter::sell, "Sell"},           {Waiter::sellWithToken, "SellWithToken"}, {Waiter::receivePayment, "Receive"},
        {Waiter::deliver, "Deliver"},     {Waiter::addCost, "AddCost"},             {Waiter::import, "Import"}};
    std::vector<RaceCase> cases;
    for (const auto &[waiter, name] : waiters)
        for (const int turns : {-4, -2, -1, 0, 1, 2, 4, 8})
            cases.push_back({waiter, name, turns});
    return cases;
}

// Test names read like "SellBefore2" or "ImportAfter8"; offset 0 gives "After0".
INSTANTIATE_TEST_SUITE_P(Waits, RestoreRace, ::testing::ValuesIn(raceCases()), [](const auto &info) {
    const int turns = info.param.turnsBeforeRestore;
    return std::string(info.param.name) + (turns < 0 ? "Before" : "After") + std::to_string(std::abs(turns));
});
} // namespace
