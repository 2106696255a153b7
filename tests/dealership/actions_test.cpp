/*
 * Tests for the dealership's sell, receive-payment, deliver and add-cost actions, run against a
 * controller whose data folder lives in a temporary directory. A FakeScreen stands in for the UI:
 * it answers each form with whatever submit set, counts prints and keeps notices, and can act as
 * closed or make printing throw. Each test adds records straight into the store, runs an action to
 * completion through runTask or failureOf, and then checks the forms shown, the records kept,
 * their numbers, and whether documents were written or left dirty. Several tests change the store
 * inside the form answer to mimic a sync arriving while the form is open.
 */
#include "dealership/actions.h"
#include "support/controller_access.h"
#include "dealership/dealership_definition.h"
#include "dealership/dealership_keys.h"
#include "dealership/derived_values.h"
#include "dealership_fixture.h"
#include "engine/app_controller.h"
#include "model/async.h"
#include "model/printable_document.h"
#include "store/data_folder.h"
#include "engine/record_operations.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// The dealership with the two documents the actions print, whether or not the build has
// them yet: a stand-in builder names the record it printed.
const AppDefinition &definitionWithDocuments()
{
    // Built once and shared by every test. ensure adds a document to a collection only when no
    // document there already has that title; the added builder puts the printed record's id in the
    // document number.
    static const AppDefinition d = [] {
        AppDefinition def = buildDealershipDefinition();
        auto ensure = [&](const QString &collection, const QString &title) {
            for (CollectionDefinition &c : def.collections) {
                if (c.key != collection)
                    continue;
                for (const DocumentDefinition &doc : c.documents)
                    if (doc.title == title)
                        return;
                c.documents.push_back({title, [title](const Record &r, const RecordStore &) {
                                           auto doc = std::make_shared<PrintableDocument>();
                                           doc->title = title;
                                           doc->number = r.id;
                                           return doc;
                                       }});
            }
        };
        ensure(CollectionKey::payments, u"Receipt"_s);
        ensure(CollectionKey::deals, u"Delivery letter"_s);
        return def;
    }();
    return d;
}

// The screen an action runs on: answers forms, records prints and notices.
struct FakeScreen {
    // With no answer set, every form returns nothing, which the actions treat as cancelled.
    std::function<std::optional<Values>(const ActionFormRequest &)> answer;
    QList<ActionFormRequest> forms;
    int prints = 0;
    QStringList notices;
    // Read through the screen's isOpen; false makes the actions skip printing.
    bool open = true;
    bool failPrint = false;
};

// Yields to the event loop before answering, so the action resumes later, as it would after a real
// dialog. Because the answer runs after the yield, a test's answer callback can change the store
// before the action sees the values.
QCoro::Task<std::optional<Values>> answerForm(FakeScreen *fake, ActionFormRequest request)
{
    fake->forms.append(request);
    co_await yieldToEventLoop();
    co_return fake->answer ? fake->answer(request) : std::nullopt;
}

QCoro::Task<> fakePrint(FakeScreen *fake, std::shared_ptr<PrintableDocument>)
{
    co_await yieldToEventLoop();
    // With failPrint set, the print fails after the yield, and prints is not counted.
    if (fake->failPrint)
        throw std::runtime_error("printer gone");
    ++fake->prints;
}

class ActionsTest : public DealershipTest {
protected:
    void SetUp() override
    {
        DealershipTest::SetUp();
        ASSERT_TRUE(root.isValid());
        // Every document the controller writes goes under this temporary directory.
        dataRoot.emplace(root.path());
        controller = std::make_unique<AppController>();
        initAppController(controller.get(), definitionWithDocuments());
        // Marks the store as loaded without reading any files, so the actions run on the records
        // added here.
        AppControllerTestAccess::setLoaded(*controller, true);
        // The car and customer go in through add, so they exist only in memory: no write, and no
        // number assigned.
        car = add(CollectionKey::cars, {{CarField::title, u"Civic 2021"_s}, {CarField::cost, 800000.0},
                                        {CarField::asking, 1000000.0}, {CarField::bought, u"2025-01-01"_s}});
        customer = add(CollectionKey::customers, {{CustomerField::name, u"Ayesha"_s}});
    }
    void TearDown() override
    {
        // The controller goes first, while the data root it used is still set.
        controller.reset();
        dataRoot.reset();
        DealershipTest::TearDown();
    }

    RecordStore &s() { return controller->store(); }
    Record add(const QString &collection, Values values)
    {
        // Puts a record straight into the store under a new id, bypassing the save path: nothing
        // is written, numbered or checked.
        Record r(collection, newRecordId(s()), std::move(values));
        s().putRecord(r);
        return r;
    }
    ActionContext contextFor(const Record &record)
    {
        ActionScreen screen;
        screen.showForm = [this](ActionFormRequest r) { return answerForm(&fake, std::move(r)); };
        screen.print = [this](std::shared_ptr<PrintableDocument> d) { return fakePrint(&fake, std::move(d)); };
        screen.showNotice = [this](const QString &t) { fake.notices.append(t); };
        screen.isOpen = [this] { return fake.open; };
        return ActionContext{nullptr, controller.get(), record, std::move(screen)};
    }
    // The message of the UserError the task ends with; "" when it ends normally.
    static QString failureOf(QCoro::Task<> task)
    {
        // Only a UserError becomes the returned message; any other exception escapes and fails the
        // test.
        try {
            runTask(std::move(task));
        } catch (const UserError &e) {
            return e.message();
        }
        return {};
    }
    QList<Record> all(const QString &collection) { return s().tableFor(collection).records(); }
    QList<Record> paymentsOf(const Record &deal)
    {
        return childRecords(s(), CollectionKey::payments, PaymentField::deal, Value(deal.id));
    }
    void blockWrites(const QString &collection)
    {
        // Makes a folder, with an entry inside, where the collection's temporary file would be
        // written, so writing that document fails until the test removes the folder again.
        ASSERT_TRUE(QDir().mkpath(root.path() + u"/tarnwell/"_s + collection + u".json.json.tmp/x"_s));
    }
    static QStringList keysOf(const std::vector<FieldDefinition> &fields)
    {
        QStringList keys;
        for (const FieldDefinition &f : fields)
            keys.append(f.key);
        return keys;
    }
    void submit(Values values)
    {
        // Every form from now on is answered with these same values.
        fake.answer = [values](const ActionFormRequest &) { return std::optional<Values>(values); };
    }

    QTemporaryDir root;
    std::optional<DataRootScope> dataRoot;
    std::unique_ptr<AppController> controller;
    FakeScreen fake;
    Record car;
    Record customer;
};

TEST_F(ActionsTest, ShownWhenFollowsTheRecords)
{
    // The car can be sold until it has a booked deal.
    EXPECT_TRUE(canSellCar(car, s()));
    const Record deal = add(CollectionKey::deals, {{DealField::car, car.id}, {DealField::price, 100.0},
                                                   {DealField::status, DealStatus::booked}});
    EXPECT_FALSE(canSellCar(car, s()));
    EXPECT_TRUE(canReceivePayment(deal, s()));
    EXPECT_TRUE(canDeliverDeal(deal, s()));

    // A deal without a car or status can still take payments but cannot be delivered. After paying
    // 99.5 of 100, the 0.5 left counts as paid.
    Record unset = add(CollectionKey::deals, {{DealField::price, 100.0}});
    EXPECT_TRUE(canReceivePayment(unset, s()));
    EXPECT_FALSE(canDeliverDeal(unset, s()));
    add(CollectionKey::payments, {{PaymentField::deal, unset.id}, {PaymentField::amount, 99.5}});
    EXPECT_FALSE(canReceivePayment(unset, s())) << "a balance of 0.5 is paid";

    // A cancelled deal takes no payments, whatever its balance.
    Record cancelled = add(CollectionKey::deals, {{DealField::price, 100.0}, {DealField::status, DealStatus::cancelled}});
    EXPECT_FALSE(canReceivePayment(cancelled, s()));
}

TEST_F(ActionsTest, SellWithoutTokenSavesTheDealAndTellsWhereItIs)
{
    // An empty token means no payment is made. The form still opens with the date 2025-03-05, the
    // car's asking price of 1000000 rather than its cost of 800000, Cash, and a count of 12.
    submit({{DealField::customer, customer.id}, {DealField::date, u"2025-03-01"_s}, {DealField::price, 950000.0},
            {DealField::token, Value()}, {DealField::payment, u"Cash"_s}});
    EXPECT_EQ(failureOf(sellCarAction(contextFor(car))), u""_s);

    ASSERT_EQ(fake.forms.size(), 1);
    const ActionFormRequest &form = fake.forms.first();
    EXPECT_EQ(form.title, u"New deal"_s);
    EXPECT_EQ(form.saveLabel, u"Save"_s);
    EXPECT_EQ(keysOf(form.fields), (QStringList{u"customer"_s, u"date"_s, u"price"_s, u"token"_s, u"payment"_s,
                                                u"down"_s, u"count"_s, u"bank"_s, u"salesman"_s, u"agentfee"_s,
                                                u"delivered"_s}));
    EXPECT_EQ(form.initialValues.value(u"date"), Value(u"2025-03-05"_s));
    EXPECT_EQ(form.initialValues.value(u"price"), Value(1000000.0));
    EXPECT_EQ(form.initialValues.value(u"payment"), Value(u"Cash"_s));
    EXPECT_EQ(form.initialValues.value(u"count"), Value(12));

    ASSERT_EQ(all(CollectionKey::deals).size(), 1);
    const Record deal = all(CollectionKey::deals).first();
    // The first deal saved through the action gets DL-0001, books the car, and writes the deals
    // document to disk.
    EXPECT_EQ(textValue(deal, DealField::number), u"DL-0001"_s);
    EXPECT_EQ(textValue(deal, DealField::status), u"Booked"_s);
    EXPECT_EQ(textValue(deal, DealField::car), car.id);
    EXPECT_TRUE(all(CollectionKey::payments).isEmpty());
    EXPECT_EQ(carStatus(car, s()), u"Booked"_s);
    EXPECT_EQ(fake.notices, QStringList{u"Deal saved. Open it from Deals to take payments and print the invoice."_s});
    EXPECT_TRUE(QFile::exists(root.path() + u"/tarnwell/deals.json.json"_s));
}

TEST_F(ActionsTest, SellWithTokenRecordsItOnTheDealDate)
{
    // A 50000 token on a 950000 sale becomes payment RV-0001 dated like the deal, which leaves
    // 950000 − 50000 = 900000 open. The payments collection is no longer dirty, so the payment was
    // written.
    submit({{DealField::customer, customer.id}, {DealField::date, u"2025-03-01"_s}, {DealField::price, 950000.0},
            {DealField::token, 50000.0}});
    EXPECT_EQ(failureOf(sellCarAction(contextFor(car))), u""_s);
    const Record deal = all(CollectionKey::deals).first();
    const QList<Record> payments = paymentsOf(deal);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(textValue(payments[0], PaymentField::date), u"2025-03-01"_s);
    EXPECT_EQ(numberValue(payments[0], PaymentField::amount), 50000.0);
    EXPECT_EQ(textValue(payments[0], PaymentField::method), u"Cash"_s);
    EXPECT_EQ(textValue(payments[0], PaymentField::note), u"Token / booking"_s);
    EXPECT_EQ(textValue(payments[0], u"number"), u"RV-0001"_s);
    EXPECT_EQ(dealBalance(deal, s()), 900000.0);
    EXPECT_FALSE(s().dirty.contains(CollectionKey::payments)) << "persisted";
}

TEST_F(ActionsTest, SaleRefusedByADealThatArrivedWhileTheFormWasOpen)
{
    // The form answer adds a booked deal for the same car, as if it had arrived while the form was
    // open. The sale must then be refused, with no deal, payment or notice added.
    fake.answer = [this](const ActionFormRequest &) {
        add(CollectionKey::deals, {{DealField::car, car.id}, {DealField::number, u"DL-0007"_s},
                                   {DealField::status, DealStatus::booked}});
        return std::optional<Values>(Values{{DealField::customer, customer.id}, {DealField::date, u"2025-03-01"_s},
                                            {DealField::price, 950000.0}, {DealField::token, 50000.0}});
    };
    EXPECT_EQ(failureOf(sellCarAction(contextFor(car))), u"This car already has a deal (DL-0007). Cancel it first."_s);
    EXPECT_EQ(all(CollectionKey::deals).size(), 1);
    EXPECT_TRUE(all(CollectionKey::payments).isEmpty());
    EXPECT_TRUE(fake.notices.isEmpty());
    // The deal number drawn for the refused sale is not given out again, so the next one is
    // DL-0002.
    EXPECT_EQ(nextNumber(s(), CollectionKey::deals, u"DL-"_s), u"DL-0002"_s) << "the refused number is skipped";
}

TEST_F(ActionsTest, ReceivePaymentSuggestsWhatIsOpen)
{
    // The plan has 1200000 − 200000 = 1000000 spread over 10 installments of 100000. Once the
    // 200000 down payment is paid, the suggestion is one installment; after another 30000 it is
    // the 70000 left of that installment. The cash deal suggests its whole balance, 500000 −
    // 100000 = 400000.
    const Record plan = add(CollectionKey::deals, {{DealField::car, car.id}, {DealField::date, u"2025-01-05"_s},
                                                   {DealField::price, 1200000.0}, {DealField::payment, u"Installments"_s},
                                                   {DealField::down, 200000.0}, {DealField::count, 10},
                                                   {DealField::status, DealStatus::booked}});
    const Record cash = add(CollectionKey::deals, {{DealField::price, 500000.0}, {DealField::payment, u"Cash"_s}});
    add(CollectionKey::payments, {{PaymentField::deal, cash.id}, {PaymentField::amount, 100000.0}});
    add(CollectionKey::payments, {{PaymentField::deal, plan.id}, {PaymentField::amount, 200000.0}});
    EXPECT_EQ(suggestedPaymentAmount(plan, s()), 100000.0) << "the down payment is paid: the first installment";
    add(CollectionKey::payments, {{PaymentField::deal, plan.id}, {PaymentField::amount, 30000.0}});
    EXPECT_EQ(suggestedPaymentAmount(plan, s()), 70000.0) << "the part still open";
    EXPECT_EQ(suggestedPaymentAmount(cash, s()), 400000.0);

    // No answer is set, so the form is cancelled: the form is shown with the suggested amount and
    // Bank transfer, but nothing is added or printed.
    runTask(receivePaymentAction(contextFor(cash)));
    ASSERT_EQ(fake.forms.size(), 1);
    EXPECT_EQ(fake.forms[0].title, u"Receive payment"_s);
    EXPECT_EQ(keysOf(fake.forms[0].fields), (QStringList{u"date"_s, u"amount"_s, u"method"_s, u"note"_s}));
    EXPECT_EQ(fake.forms[0].initialValues.value(u"amount"), Value(400000.0));
    EXPECT_EQ(fake.forms[0].initialValues.value(u"method"), Value(u"Bank transfer"_s));
    EXPECT_EQ(paymentsOf(cash).size(), 1) << "cancelled: nothing added";
    EXPECT_EQ(fake.prints, 0);
}

TEST_F(ActionsTest, OverpaymentIsTakenAndPrintsTheReceiptWhileTheScreenIsOpen)
{
    const Record deal = add(CollectionKey::deals, {{DealField::price, 1000.0}, {DealField::status, DealStatus::booked}});
    // Paying 1500 on a price of 1000 is accepted and leaves a balance of −500. With the screen
    // open, the receipt is printed once.
    submit({{PaymentField::date, u"2025-03-05"_s}, {PaymentField::amount, 1500.0}});
    EXPECT_EQ(failureOf(receivePaymentAction(contextFor(deal))), u""_s);
    EXPECT_EQ(dealBalance(deal, s()), -500.0);
    EXPECT_FALSE(canReceivePayment(deal, s()));
    EXPECT_EQ(fake.prints, 1);

    const Record other = add(CollectionKey::deals, {{DealField::price, 1000.0}});
    // With the screen closed, the payment is still saved but nothing is printed.
    fake.open = false;
    EXPECT_EQ(failureOf(receivePaymentAction(contextFor(other))), u""_s);
    EXPECT_EQ(paymentsOf(other).size(), 1);
    EXPECT_EQ(fake.prints, 1) << "the screen was closed";
}

TEST_F(ActionsTest, DeliverWithABalanceKeepsReceivePayment)
{
    // Delivering shows no form. It replaces the old delivered date with 2025-03-05, keeps the
    // salesman, marks the car Sold, prints once, and leaves the 1000 balance open for payments.
    const Record deal = add(CollectionKey::deals, {{DealField::car, car.id}, {DealField::price, 1000.0},
                                                   {DealField::status, DealStatus::booked},
                                                   {DealField::delivered, u"2020-01-01"_s}, {DealField::salesman, u"Omar"_s}});
    EXPECT_EQ(failureOf(deliverCarAction(contextFor(deal))), u""_s);
    const Record stored = *referencedRecord(s(), CollectionKey::deals, Value(deal.id));
    EXPECT_EQ(textValue(stored, DealField::status), u"Delivered"_s);
    EXPECT_EQ(textValue(stored, DealField::delivered), u"2025-03-05"_s);
    EXPECT_EQ(textValue(stored, DealField::salesman), u"Omar"_s);
    EXPECT_EQ(carStatus(car, s()), u"Sold"_s);
    EXPECT_TRUE(canReceivePayment(stored, s()));
    EXPECT_FALSE(canDeliverDeal(stored, s()));
    EXPECT_TRUE(fake.forms.isEmpty());
    EXPECT_EQ(fake.prints, 1);
}

TEST_F(ActionsTest, DeliverUsesTheStoredDealNotTheScreensCopy)
{
    // The store's copy of the deal carries price 1200 while the screen still shows the original.
    // Delivering keeps 1200, so the action works from the stored record.
    const Record shown = add(CollectionKey::deals, {{DealField::price, 1000.0}, {DealField::status, DealStatus::booked}});
    Record synced = shown;
    synced.set(DealField::price, 1200.0);
    s().putRecord(synced);
    EXPECT_EQ(failureOf(deliverCarAction(contextFor(shown))), u""_s);
    EXPECT_EQ(numberValue(*referencedRecord(s(), CollectionKey::deals, Value(shown.id)), DealField::price), 1200.0);

    // The screen shows the deal booked while the store has it cancelled. The delivery is refused,
    // and the stored status stays Cancelled.
    Record cancelled = synced;
    cancelled.id = newRecordId(s());
    cancelled.set(DealField::status, DealStatus::booked);
    const Record screenCopy = cancelled;
    cancelled.set(DealField::status, DealStatus::cancelled);
    s().putRecord(cancelled);
    EXPECT_EQ(failureOf(deliverCarAction(contextFor(screenCopy))), u"This deal was changed meanwhile, so nothing was saved."_s);
    EXPECT_EQ(textValue(*referencedRecord(s(), CollectionKey::deals, Value(cancelled.id)), DealField::status),
              u"Cancelled"_s);
}

TEST_F(ActionsTest, OneReceiptSequenceAcrossEditorTokenAndReceive)
{
    const Record deal = add(CollectionKey::deals, {{DealField::price, 1000.0}, {DealField::status, DealStatus::booked}});
    // One payment through the record editor, one token through a sale and one through receive
    // payment: all three draw from the same RV sequence, giving 0001 to 0003.
    Record edited(CollectionKey::payments, newRecordId(s()),
                  {{PaymentField::deal, deal.id}, {PaymentField::date, u"2025-03-05"_s}, {PaymentField::amount, 10.0}});
    runTask(saveRecord(controller.get(), edited));

    Record other = add(CollectionKey::cars, {{CarField::title, u"Swift"_s}, {CarField::asking, 500.0}});
    submit({{DealField::customer, customer.id}, {DealField::date, u"2025-03-02"_s}, {DealField::price, 500.0},
            {DealField::token, 50.0}});
    runTask(sellCarAction(contextFor(other)));

    submit({{PaymentField::date, u"2025-03-05"_s}, {PaymentField::amount, 20.0}});
    runTask(receivePaymentAction(contextFor(deal)));

    QStringList numbers;
    for (const Record &p : all(CollectionKey::payments))
        numbers.append(textValue(p, u"number"));
    EXPECT_EQ(numbers, (QStringList{u"RV-0001"_s, u"RV-0002"_s, u"RV-0003"_s}));
}

TEST_F(ActionsTest, AddCostChangesTheCarAtOnce)
{
    // The car's total cost starts at its 800000 purchase cost and becomes 800000 + 25000 = 825000
    // as soon as the cost is saved. Costs get no number, and the category defaults to Repair.
    EXPECT_EQ(carTotalCost(car, s()), 800000.0);
    submit({{CostField::date, u"2025-03-04"_s}, {CostField::description, u"Paint"_s}, {CostField::amount, 25000.0}});
    EXPECT_EQ(failureOf(addCostAction(contextFor(car))), u""_s);
    ASSERT_EQ(fake.forms.size(), 1);
    EXPECT_EQ(fake.forms[0].title, u"Refurb or other cost"_s);
    EXPECT_EQ(keysOf(fake.forms[0].fields), (QStringList{u"date"_s, u"description"_s, u"category"_s, u"amount"_s}));
    EXPECT_EQ(fake.forms[0].initialValues.value(u"category"), Value(u"Repair"_s));
    ASSERT_EQ(all(CollectionKey::costs).size(), 1);
    const Record cost = all(CollectionKey::costs).first();
    EXPECT_EQ(textValue(cost, CostField::car), car.id);
    EXPECT_TRUE(cost.value(u"number").isNull());
    EXPECT_EQ(carTotalCost(car, s()), 825000.0);
}

// The record the form was opened on is deleted (by a sync) before the form is saved.
TEST_F(ActionsTest, RecordDeletedWhileItsFormIsOpenAddsNothing)
{
    const Record deal = add(CollectionKey::deals, {{DealField::price, 1000.0}, {DealField::status, DealStatus::booked}});
    struct Case {
        QCoro::Task<> (*action)(ActionContext);
        Record record;
        Values submitted;
        QString message;
    };
    // Each case's form answer removes the record the action was opened on. The action must then
    // fail with that case's message, and the record is put back before the next case.
    const Case cases[] = {
        {addCostAction, car, {{CostField::description, u"Paint"_s}, {CostField::amount, 1.0}},
         u"This car was deleted meanwhile, so nothing was saved."_s},
        {sellCarAction, car, {{DealField::customer, customer.id}, {DealField::price, 1.0}, {DealField::token, 1.0}},
         u"This car was deleted meanwhile, so nothing was saved."_s},
        {receivePaymentAction, deal, {{PaymentField::amount, 1.0}},
         u"This deal was deleted meanwhile, so nothing was saved."_s},
    };
    for (const Case &c : cases) {
        fake.answer = [&](const ActionFormRequest &) {
            s().removeRecord(c.record);
            return std::optional<Values>(c.submitted);
        };
        EXPECT_EQ(failureOf(c.action(contextFor(c.record))), c.message);
        s().putRecord(c.record);
    }
    // After all three cases, nothing was added: no cost, no payment, and only the deal made at the
    // start.
    EXPECT_TRUE(all(CollectionKey::costs).isEmpty());
    EXPECT_EQ(all(CollectionKey::deals).size(), 1);
    EXPECT_TRUE(all(CollectionKey::payments).isEmpty());
}

TEST_F(ActionsTest, FailedWritesAndPrintsSayWhatWasKept)
{
    submit({{DealField::customer, customer.id}, {DealField::date, u"2025-03-01"_s}, {DealField::price, 1.0},
            {DealField::token, 1.0}});
    // With the deals document blocked, the sale fails with a message saying no token payment was
    // recorded. The deal itself stays in the store, marked dirty, for the next write.
    blockWrites(CollectionKey::deals);
    QString message = failureOf(sellCarAction(contextFor(car)));
    EXPECT_TRUE(message.startsWith(u"Your changes could not be saved"_s)) << message.toStdString();
    EXPECT_TRUE(message.endsWith(u"no token payment was recorded."_s)) << message.toStdString();
    EXPECT_TRUE(all(CollectionKey::payments).isEmpty());
    EXPECT_TRUE(s().dirty.contains(CollectionKey::deals)) << "kept for the next write";

    // Removing the folder lets the deals document be written again.
    QDir(root.path() + u"/tarnwell/deals.json.json.tmp"_s).removeRecursively();
    // The first car is booked by the kept deal now: sell another.
    const Record other = add(CollectionKey::cars, {{CarField::title, u"Swift"_s}});
    // With only payments blocked, the deal and its token are kept in the store and the message
    // says so.
    blockWrites(CollectionKey::payments);
    message = failureOf(sellCarAction(contextFor(other)));
    EXPECT_TRUE(message.endsWith(u"The deal and its token payment were recorded and stay on this device."_s))
        << message.toStdString();
    EXPECT_EQ(all(CollectionKey::payments).size(), 1);
    QDir(root.path() + u"/tarnwell/payments.json.json.tmp"_s).removeRecursively();

    // The printer fails after the payment is saved, so the message reports the save together with
    // the print error's own text, and the payment stays.
    fake.failPrint = true;
    submit({{PaymentField::amount, 1.0}});
    const Record open = add(CollectionKey::deals, {{DealField::price, 100.0}});
    message = failureOf(receivePaymentAction(contextFor(open)));
    EXPECT_EQ(message, u"The payment was saved. The document could not be printed: printer gone"_s);
    EXPECT_EQ(paymentsOf(open).size(), 1);
}
} // namespace
