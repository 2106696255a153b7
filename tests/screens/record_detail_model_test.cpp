/*
 * Tests the record detail model over the shared screens fixture, without QML. Each test adds
 * records to the fixture's store, opens a detail page with pushRecordDetailPage and reads the
 * model back from the fixture's host. A store change reaches an open page only at
 * controller.notify(), which is why tests call it after putRecord or removeRecord. The host
 * collects questions, pages pushed and popped, and snackbars, and tests feed it the answers to its
 * questions. Delete, action and print flows are judged by what it collected, and
 * ScreenServicesScope swaps in fake launchers, forms and print flows for single tests.
 */
#include "record_screens_fixture.h"

#include "documents/print_flow.h"
#include "model/deletion_plan.h"
#include "model/printable_document.h"
#include "platform/url_launcher.h"
#include "screens/record_detail_model.h"
#include "screens/record_form_model.h"
#include "model/async.h"
#include "model/printable_document.h"
#include "support/test_util.h"
#include "text/translate.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
const QString cars = QStringLiteral("cars");
const QString deals = QStringLiteral("deals");

// Keeps each URL it is asked to open instead of launching anything.
class RecordingLauncher : public UrlLauncher {
public:
    void openUrl(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};

struct DetailTest : ::testing::Test, ScreensFixture {
    // Every test starts with this car, added when the fixture is built.
    Record car = add(cars, {{QStringLiteral("make"), Value(QStringLiteral("Civic"))},
                            {QStringLiteral("price"), Value(1500.0)},
                            {QStringLiteral("fuel"), Value(QStringLiteral("Petrol"))}});

    RecordDetailModel *open(const Record &r)
    {
        pushRecordDetailPage(&controller, r.collection, r.id);
        // The page just pushed is the top one, so this is the detail model for that record.
        return host.top<RecordDetailModel>();
    }
    QStringList labels(const QList<ValueCell> &cells)
    {
        QStringList out;
        for (const ValueCell &c : cells)
            out.append(c.label);
        return out;
    }
};

TEST_F(DetailTest, ShowsDeletedOnceTheRecordIsGone)
{
    RecordDetailModel *detail = open(car);
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(detail->isDeleted());
    // The title is the singular label, a middle dot and the record's title field.
    EXPECT_EQ(detail->title(), u"Car \u00B7 Civic");
    controller.store().removeRecord(car);
    // The page sees the removal only at this notify. It then empties its title, field cells and
    // document buttons instead of keeping stale values.
    controller.notify();
    EXPECT_TRUE(detail->isDeleted());
    EXPECT_TRUE(detail->title().isEmpty());
    EXPECT_TRUE(detail->fieldCells().isEmpty());
    EXPECT_EQ(detail->documentButtonModel()->count(), 0);
}

TEST_F(DetailTest, FieldCardAndComputedCard)
{
    RecordDetailModel *detail = open(car);
    const QList<ValueCell> &fields = detail->fieldCells();
    // Empty fields keep their cells and show a dash, so the count does not depend on which values
    // are set.
    ASSERT_EQ(fields.size(), 11);
    EXPECT_EQ(fields.first().label, u"Make");
    EXPECT_EQ(fields.at(1).value, u"\u2014"); // empty year

    const QList<ValueCell> &computed = detail->computedCells();
    ASSERT_EQ(computed.size(), 2);
    // The first computed cell is coloured by its value; the second has no colour and shows a dash.
    EXPECT_EQ(computed.at(0).colour, green);
    EXPECT_FALSE(computed.at(1).colour.has_value());
    EXPECT_EQ(computed.at(1).value, u"\u2014");

    Record cheap = car;
    // Dropping the price to 10 turns the first computed cell from green to red at the next
    // notification.
    cheap.set(QStringLiteral("price"), Value(10.0));
    controller.store().putRecord(cheap);
    controller.notify();
    EXPECT_EQ(detail->computedCells().at(0).colour, red);

    // A numbered collection shows its number first, even before one is drawn.
    const Record deal = add(deals, {{QStringLiteral("car"), Value(car.id)}});
    RecordDetailModel *dealDetail = open(deal);
    // The number comes first even though the deal has none yet, and it shows as a dash.
    EXPECT_EQ(labels(dealDetail->fieldCells()), (QStringList{QStringLiteral("Number"), QStringLiteral("Car"), QStringLiteral("Amount")}));
    EXPECT_EQ(dealDetail->fieldCells().first().value, u"\u2014");
    EXPECT_FALSE(dealDetail->hasComputed());
    EXPECT_EQ(dealDetail->actionButtonModel()->count(), 0);
    EXPECT_FALSE(dealDetail->isReminderVisible());
}

TEST_F(DetailTest, ActionsFollowShownWhen)
{
    RecordDetailModel *detail = open(car);
    // The values are indexes into the car's actions; with Petrol both pass their shown-when test.
    EXPECT_EQ(detail->shownActions(), (QList<int>{0, 1}));
    Record diesel = car;
    diesel.set(QStringLiteral("fuel"), Value(QStringLiteral("Diesel")));
    controller.store().putRecord(diesel);
    controller.notify();
    // Diesel hides the first action and keeps the second.
    EXPECT_EQ(detail->shownActions(), QList<int>{1});
    ASSERT_EQ(detail->sectionModel()->count(), 1);
}

TEST_F(DetailTest, ReminderLinkCarriesDigitsAndEncodedText)
{
    struct Case {
        QString phone;
        QString text;
        QByteArray link;
    };
    const QList<Case> cases = {
        {QStringLiteral("+92 (300) 123-4567"), QStringLiteral("Hi Ali"), "https://wa.me/923001234567?text=Hi%20Ali"},
        {QStringLiteral("03001234567"), QStringLiteral("Due:\nRs 5,000 + fee"),
         "https://wa.me/03001234567?text=Due%3A%0ARs%205%2C000%20%2B%20fee"},
        {QStringLiteral("1234567"), QStringLiteral("Ödeme (now)! ~*'-_."), "https://wa.me/1234567?text=%C3%96deme%20(now)!%20~*'-_."},
    };
    // Only the digits of the phone are kept, and no country code is added. The text is
    // percent-encoded, with letters, digits and a few marks left as they are.
    for (const Case &c : cases)
        EXPECT_EQ(reminderLink(ReminderMessage{c.phone, c.text}), c.link);

    RecordingLauncher launcher;
    // Installed only for this part; the reset below removes it before more records are opened.
    std::optional<ScreenServicesScope> launcherScope(std::in_place, withUrlLauncher(&launcher));
    const Record customer = add(QStringLiteral("customers"), {{QStringLiteral("name"), Value(QStringLiteral("Ali Raza"))},
                                                              {QStringLiteral("phone"), Value(QStringLiteral("+92 300 1234567"))}});
    RecordDetailModel *detail = open(customer);
    ASSERT_TRUE(detail->isReminderVisible());
    // Opening the reminder hands the link to the installed launcher, which keeps it.
    detail->openReminder();
    ASSERT_EQ(launcher.opened.size(), 1);
    EXPECT_EQ(launcher.opened.first().toEncoded(), "https://wa.me/923001234567?text=Dear%20Ali%20Raza");
    launcherScope.reset();

    const Record shortPhone = add(QStringLiteral("customers"), {{QStringLiteral("name"), Value(QStringLiteral("B"))},
                                                                {QStringLiteral("phone"), Value(QStringLiteral("12-34-56"))}});
    // A phone of six digits hides the reminder.
    EXPECT_FALSE(open(shortPhone)->isReminderVisible());
}

TEST_F(DetailTest, ChildListsInNumberOrderAndTableOrder)
{
    const Record d1 = add(deals, {{QStringLiteral("car"), Value(car.id)}, {QStringLiteral("number"), Value(QStringLiteral("DL-0001"))}});
    const Record none = add(deals, {{QStringLiteral("car"), Value(car.id)}});
    const Record d10000 = add(deals, {{QStringLiteral("car"), Value(car.id)}, {QStringLiteral("number"), Value(QStringLiteral("DL-10000"))}});
    const Record d9999 = add(deals, {{QStringLiteral("car"), Value(car.id)}, {QStringLiteral("number"), Value(QStringLiteral("DL-9999"))}});
    add(deals, {{QStringLiteral("car"), Value(QStringLiteral("other"))}, {QStringLiteral("number"), Value(QStringLiteral("DL-5"))}});
    const Record c1 = add(QStringLiteral("costs"), {{QStringLiteral("car"), Value(car.id)}, {QStringLiteral("amount"), Value(2.0)}});
    const Record c2 = add(QStringLiteral("costs"), {{QStringLiteral("car"), Value(car.id)}, {QStringLiteral("amount"), Value(1.0)}});

    RecordDetailModel *detail = open(car);
    const QList<ChildList> &lists = detail->childLists();
    // The car has two child lists, deals first and then costs.
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0].collection->key, deals);
    QStringList ids;
    for (const Record &r : lists[0].records)
        ids.append(r.id);
    // Deals sort by number from highest to lowest, with the digits compared as numbers so that
    // DL-10000 comes before DL-9999. A deal without a number comes last, and the deal of another
    // car is left out.
    EXPECT_EQ(ids, (QStringList{d10000.id, d9999.id, d1.id, none.id}));
    ASSERT_EQ(lists[1].records.size(), 2);
    // Costs keep table order, so the cost added first stays first although its amount is larger.
    EXPECT_EQ(lists[1].records[0].id, c1.id);
    EXPECT_EQ(lists[1].records[1].id, c2.id);

    // A plain text comparison would put DL-10000 before DL-9999; numberLess compares the digits as
    // numbers.
    EXPECT_TRUE(numberLess(QStringLiteral("DL-9999"), QStringLiteral("DL-10000")));
    EXPECT_FALSE(numberLess(QStringLiteral("DL-10000"), QStringLiteral("DL-9999")));
    EXPECT_TRUE(numberLess(QStringLiteral("DL-0002"), QStringLiteral("DL-0003")));
}

TEST_F(DetailTest, ChildRowsUpdateByIdAtANotification)
{
    definition.collections[4].fields[1].showInList = true; // the cost's amount in its row
    const Record c1 = add(QStringLiteral("costs"), {{QStringLiteral("car"), Value(car.id)}, {QStringLiteral("amount"), Value(2.0)}});
    const Record c2 = add(QStringLiteral("costs"), {{QStringLiteral("car"), Value(car.id)}, {QStringLiteral("amount"), Value(1.0)}});
    RecordDetailModel *detail = open(car);
    RowListModel *costs = detail->childRowModel(QStringLiteral("costs"));
    ASSERT_NE(costs, nullptr);
    // Fatal mode stops the test at once if any update below breaks a model rule.
    QAbstractItemModelTester tester(costs, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(costs->ids(), (QStringList{c1.id, c2.id}));
    // The rows role of the child list model hands out the same object the detail returns for
    // costs.
    EXPECT_EQ(detail->childListModel()->value(1, "rows").value<QObject *>(), costs);
    const QString summaryBefore = costs->value(1, "summary").toString();

    // The edit and the new cost are both made before a single notify, so the model has to work out
    // both from one refresh.
    QSignalSpy resets(costs, &QAbstractItemModel::modelReset);
    QSignalSpy changed(costs, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(costs, &QAbstractItemModel::rowsInserted);
    Record edited = c2;
    edited.set(QStringLiteral("amount"), Value(7.0));
    controller.store().putRecord(edited);
    const Record c3 = add(QStringLiteral("costs"), {{QStringLiteral("car"), Value(car.id)}, {QStringLiteral("amount"), Value(3.0)}});
    controller.notify();
    // Rows are matched by id: there is no reset, one dataChanged for the edited row at index 1,
    // and one insert for the new cost at the end.
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(costs->ids(), (QStringList{c1.id, c2.id, c3.id}));
    EXPECT_NE(costs->value(1, "summary").toString(), summaryBefore);
    // The same row model object survives the notification, so anything holding it keeps working.
    EXPECT_EQ(detail->childRowModel(QStringLiteral("costs")), costs);
    EXPECT_EQ(detail->fieldCellModel()->value(0, "label").toString(), detail->fieldCells().first().label);
}

TEST_F(DetailTest, AddChildPresetsTheParentAndEditWorksOnACopy)
{
    RecordDetailModel *detail = open(car);
    // addChild pushes a deal form whose car reference is preset to this car; processEvents lets
    // the form reach the host.
    detail->addChild(deals);
    processEvents();
    auto *form = host.top<RecordFormModel>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), u"New deal");
    FieldEditor *carEditor = form->editor(u"car");
    ASSERT_GE(carEditor->currentIndex(), 0);
    // The preset is stored as the car's index among the items of the reference editor.
    EXPECT_EQ(carEditor->itemValues().at(carEditor->currentIndex()), car.id);
    form->close();
    processEvents();

    detail->edit();
    processEvents();
    form = host.top<RecordFormModel>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), u"Edit car");
    form->editor(u"make")->setText(QStringLiteral("Accord"));
    form->editor(u"bought")->pickDate(QDate(2024, 1, 2));
    // Edits live in the form's copy of the record, so the store still holds Civic until the save.
    EXPECT_EQ(textValue(*controller.store().tableFor(cars).find(car.id), u"make"), u"Civic");
    form->save();
    // The save pops the form, leaving the same detail model on top again.
    ASSERT_TRUE(waitUntil([&] { return host.top<RecordDetailModel>() == detail; }));
    EXPECT_EQ(textValue(*controller.store().tableFor(cars).find(car.id), u"make"), u"Accord");
    EXPECT_EQ(detail->title(), u"Car \u00B7 Accord");
}

TEST_F(DetailTest, DeleteAsksFirstAndPopsOnePage)
{
    // Two deals on the car, the first with three payments and the second with none, plus one cost.
    // The consequence text counts every descendant by collection.
    for (int i = 0; i < 2; ++i) {
        const Record deal = add(deals, {{QStringLiteral("car"), Value(car.id)}});
        for (int p = 0; p < (i == 0 ? 3 : 0); ++p)
            add(QStringLiteral("payments"), {{QStringLiteral("deal"), Value(deal.id)}});
    }
    add(QStringLiteral("costs"), {{QStringLiteral("car"), Value(car.id)}});
    EXPECT_EQ(deleteConsequenceText(controller, car), u"This also deletes 2 deals, 3 payments and 1 cost.");

    RecordDetailModel *detail = open(car);
    const int pagesBefore = int(host.pages.size());
    // The question is declined, so nothing is deleted and nothing is popped.
    host.answers = {false};
    runTask(detail->confirmAndDeleteRecord());
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_EQ(host.questions[0].first, u"Delete this car?");
    // The question body is the translated removal notice, a blank line, and then the consequence
    // text.
    EXPECT_EQ(host.questions[0].second,
              translate(QStringLiteral("{name} will be removed from this device. This cannot be undone."),
                        {{QStringLiteral("name"), recordTitle(controller, &car)}})
                  + QStringLiteral("\n\nThis also deletes 2 deals, 3 payments and 1 cost."));
    EXPECT_NE(controller.store().tableFor(cars).find(car.id), nullptr);
    EXPECT_TRUE(host.popped.isEmpty());

    host.answers = {true};
    runTask(detail->confirmAndDeleteRecord());
    EXPECT_EQ(controller.store().tableFor(cars).find(car.id), nullptr);
    ASSERT_EQ(host.popped.size(), 1);
    EXPECT_EQ(host.popped.first(), detail);
    // A confirmed delete pops just the detail page and shows no snackbar.
    EXPECT_EQ(int(host.pages.size()), pagesBefore - 1);
    EXPECT_TRUE(host.snackbars.isEmpty());
}

// The question and the delete read one plan: what the question lists is what goes, and a
// record outside it that names a descendant holds the delete back.
TEST_F(DetailTest, DeleteTakesWhatItsQuestionListed)
{
    // A cost may name a deal besides its car; the delete follows only the parent field.
    definition.collections[4].fields.push_back(field(QStringLiteral("deal"), QStringLiteral("Deal"), FieldType::ref).refersTo(deals));
    const QString payments = QStringLiteral("payments"), costs = QStringLiteral("costs");
    const Record otherCar = add(cars, {{QStringLiteral("make"), Value(QStringLiteral("City"))}});
    const Record deal1 = add(deals, {{QStringLiteral("car"), Value(car.id)}});
    const Record deal2 = add(deals, {{QStringLiteral("car"), Value(car.id)}});
    add(deals, {{QStringLiteral("car"), Value(otherCar.id)}});
    for (const Record &deal : {deal1, deal1, deal2})
        add(payments, {{QStringLiteral("deal"), Value(deal.id)}});
    // This cost hangs off the car, so it is deleted along with it even though it also names a
    // deal.
    add(costs, {{QStringLiteral("car"), Value(car.id)}, {QStringLiteral("deal"), Value(deal1.id)}}); // goes along
    // The blocker belongs to the other car but names the second deal, a descendant of this car, so
    // the delete is held back.
    const Record blocker = add(costs, {{QStringLiteral("car"), Value(otherCar.id)}, {QStringLiteral("deal"), Value(deal2.id)}});
    const auto count = [&](const QString &collection) { return controller.store().tableFor(collection).size(); };

    // The levels hold records by distance from the car: the deals and the cost are its children,
    // and the payments come one level below.
    const DeletionPlan plan = deletionPlan(definition, controller.store(), car);
    ASSERT_EQ(plan.levels.size(), 2);
    EXPECT_EQ(plan.levels[0].size(), 3); // two deals and a cost
    EXPECT_EQ(plan.levels[1].size(), 3); // the payments
    ASSERT_EQ(plan.blocking.size(), 1);
    EXPECT_EQ(plan.blocking[0].record.id, blocker.id);
    const QString listed = QStringLiteral("This also deletes 2 deals, 3 payments and 1 cost.");
    EXPECT_EQ(deleteConsequenceText(controller, car), listed);

    RecordDetailModel *detail = open(car);
    host.answers = {true};
    // The blocked delete still asks first. It then shows one snackbar naming the blocker and
    // leaves every count as it was: cars 2, deals 3, payments 3, costs 2.
    runTask(detail->confirmAndDeleteRecord());
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.questions[0].second.endsWith(listed));
    ASSERT_EQ(host.snackbars.size(), 1);
    EXPECT_EQ(host.snackbars[0].first,
              translate(QStringLiteral("This record is used by {n} other records ({what} {name}). Delete or change those first."),
                        {{QStringLiteral("n"), QStringLiteral("1")}, {QStringLiteral("what"), QStringLiteral("cost")},
                         {QStringLiteral("name"), recordTitle(controller, &blocker)}}));
    EXPECT_EQ(count(cars), 2);
    EXPECT_EQ(count(deals), 3);
    EXPECT_EQ(count(payments), 3);
    EXPECT_EQ(count(costs), 2);

    // Clearing the blocker's deal lets the same plan go through: cars 2 to 1, deals 3 to 1,
    // payments 3 to 0, costs 2 to 1.
    Record freed = blocker;
    freed.set(QStringLiteral("deal"), Value());
    controller.store().putRecord(freed);
    host.answers = {true};
    runTask(detail->confirmAndDeleteRecord());
    ASSERT_EQ(host.questions.size(), 2);
    EXPECT_TRUE(host.questions[1].second.endsWith(listed));
    // No new snackbar follows the successful delete.
    EXPECT_EQ(host.snackbars.size(), 1);
    EXPECT_EQ(count(cars), 1);
    EXPECT_EQ(count(deals), 1);
    EXPECT_EQ(count(payments), 0);
    EXPECT_EQ(count(costs), 1);
    ASSERT_EQ(host.popped.size(), 1);
}

// Needs the store's delete rules: a car naming the customer blocks deleting the customer.
TEST_F(DetailTest, RefusedDeleteKeepsTheScreenAndShowsWhy)
{
    const Record customer = add(QStringLiteral("customers"), {{QStringLiteral("name"), Value(QStringLiteral("Ali"))}});
    Record owned = car;
    owned.set(QStringLiteral("customer"), Value(customer.id));
    // The car now names the customer, so deleting that customer is refused.
    controller.store().putRecord(owned);
    RecordDetailModel *detail = open(customer);
    host.answers = {true};
    runTask(detail->confirmAndDeleteRecord());
    ASSERT_EQ(host.snackbars.size(), 1);
    EXPECT_EQ(host.snackbars[0].second, 4000);
    EXPECT_EQ(host.snackbars[0].first,
              translate(QStringLiteral("This record is used by {n} other records ({what} {name}). Delete or change those first."),
                        {{QStringLiteral("n"), QStringLiteral("1")}, {QStringLiteral("what"), QStringLiteral("car")},
                         {QStringLiteral("name"), recordTitle(controller, &owned)}}));
    // The refused delete leaves the page open and shown.
    EXPECT_TRUE(host.popped.isEmpty());
    EXPECT_TRUE(detail->isShown());
}

// The co_return makes this a coroutine, so the exception is carried by the task to whoever awaits
// it rather than thrown at the call.
QCoro::Task<> refusingAction(ActionContext)
{
    // A UserError's message becomes the snackbar text exactly as written.
    throw UserError(QStringLiteral("This car is already sold."));
    co_return;
}

QCoro::Task<> brokenAction(ActionContext)
{
    // Any other exception becomes a snackbar that contains its message.
    throw std::runtime_error("disk full");
    co_return;
}

TEST_F(DetailTest, ActionFailuresBecomeSnackbars)
{
    // The two actions are set up so that one refuses and the other breaks.
    definition.collections[1].actions = {ActionDefinition{QStringLiteral("Sell"), QStringLiteral("sell"), refusingAction, {}},
                                         ActionDefinition{QStringLiteral("Break"), QStringLiteral("x"), brokenAction, {}}};
    RecordDetailModel *detail = open(car);
    runTask(detail->runRecordAction(0));
    runTask(detail->runRecordAction(1));
    ASSERT_EQ(host.snackbars.size(), 2);
    EXPECT_EQ(host.snackbars[0], std::make_pair(QStringLiteral("This car is already sold."), 4000));
    // The generic failure keeps the exception text within the snackbar.
    EXPECT_TRUE(host.snackbars[1].first.contains(u"disk full"));
}
namespace {
class FailingPrintService : public PrintService {
public:
    QCoro::Task<bool> print(QString, PrintBytesCallback) override
    {
        throw std::runtime_error("printer offline");
        co_return false;
    }
};
} // namespace

TEST_F(DetailTest, PrintFailureBecomesASnackbar)
{
    definition.collections[1].documents = {DocumentDefinition{
        QStringLiteral("Spec sheet"), [](const Record &, const RecordStore &) {
            return std::make_shared<PrintableDocument>(PrintableDocument{.title = QStringLiteral("For sale")});
        }}};
    FailingPrintService failing;
    ScreenServices s = screenServices();
    // The real print flow over the failing service, installed for this test only through the
    // scope.
    s.printDocument = printFlow(&failing);
    ScreenServicesScope scope(s);
    RecordDetailModel *detail = open(car);
    runTask(detail->printRecordDocument(0));
    ASSERT_EQ(host.snackbars.size(), 1);
    EXPECT_TRUE(host.snackbars[0].first.contains(u"printer offline"));
    // The screen goes on working.
    runTask(detail->printRecordDocument(0));
    // A second failure gives a second snackbar, so the first left no flow stuck.
    EXPECT_EQ(host.snackbars.size(), 2);
}

// An action that asks for a form, then prints and leaves a notice, as the dealership's do.
QCoro::Task<> formThenPrintAction(ActionContext context)
{
    ActionFormRequest request{QStringLiteral("Receive payment"), {}, QStringLiteral("Save"), {}};
    const std::optional<Values> values = co_await context.screen.showForm(std::move(request));
    // A cancelled form ends the action quietly.
    if (!values)
        co_return;
    // Printing is skipped when the screen closed while the form was open. showNotice is still
    // called, and the second half of the test shows that it adds no snackbar then.
    if (context.screen.isOpen())
        co_await context.screen.print(std::make_shared<PrintableDocument>());
    context.screen.showNotice(QStringLiteral("Done"));
}

// The screen services the detail screen hands its actions: the installed form and print flow.
TEST_F(DetailTest, ActionsReachTheInstalledFormAndPrintFlow)
{
    QStringList forms;
    int prints = 0;
    ScreenServices fakes = screenServices();
    fakes.actionForm = [&](QObject *context, ActionFormRequest request) -> QCoro::Task<std::optional<Values>> {
        // Records the title, and whether a screen context was passed.
        forms.append(request.title + (context ? QStringLiteral(" on a screen") : QString()));
        co_return Values{{QStringLiteral("amount"), 1.0}};
    };
    fakes.printDocument = [&](AppController *, std::shared_ptr<PrintableDocument>) -> QCoro::Task<> {
        ++prints;
        co_return;
    };
    ScreenServicesScope scope(fakes);
    definition.collections[1].actions = {ActionDefinition{QStringLiteral("Pay"), QStringLiteral("payments"),
                                                          formThenPrintAction, {}}};
    RecordDetailModel *detail = open(car);
    runTask(detail->runRecordAction(0));
    EXPECT_EQ(forms, QStringList{QStringLiteral("Receive payment on a screen")});
    // The action's print went through the installed print fake.
    EXPECT_EQ(prints, 1);
    ASSERT_EQ(host.snackbars.size(), 1);
    EXPECT_EQ(host.snackbars[0].first, QStringLiteral("Done"));

    // Closed while the form was open: nothing is printed and no notice is shown.
    fakes.actionForm = [detail](QObject *, ActionFormRequest) -> QCoro::Task<std::optional<Values>> {
        // This fake closes the detail page from inside the form, before the action checks isOpen.
        detail->markClosed();
        co_return Values{};
    };
    // A nested scope installs the closing fake over the first one.
    ScreenServicesScope closing(fakes);
    runTask(detail->runRecordAction(0));
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(host.snackbars.size(), 1);
}

TEST_F(DetailTest, ThrowingDefinitionFunctionsNeverEscapeANotification)
{
    // A badge that throws for one record, on the detail screen and in a child list.
    for (const int at : {1, 2})
        definition.collections[size_t(at)].badge = [](const Record &r, const RecordStore &) -> std::optional<BadgeSpec> {
            // The badge throws for a car made Boom or for a record with amount 13.
            if (textValue(r, u"make") == u"Boom" || numberValue(r, u"amount") == 13)
                throw std::logic_error("No element");
            return std::nullopt;
        };
    QStringList reported;
    // Failures caught inside a notification are sent to this reporter.
    const FailureReporterScope reporter([&](const QString &message) { reported.append(message); });
    add(deals, {{QStringLiteral("car"), Value(car.id)}, {QStringLiteral("amount"), Value(13.0)}});
    RecordDetailModel *detail = open(car);
    ASSERT_NE(detail, nullptr);
    ASSERT_GT(detail->childListModel()->count(), 0);
    auto *rows = qobject_cast<RowListModel *>(detail->childListModel()->value(0, "rows").value<QObject *>());
    ASSERT_NE(rows, nullptr);
    // The deal with amount 13 is still listed as a row.
    EXPECT_EQ(rows->count(), 1);

    Record boom = car;
    boom.set(QStringLiteral("make"), Value(QStringLiteral("Boom")));
    controller.store().putRecord(boom);
    // The car's badge throws during notify. It is reported once, and the rest of the refresh still
    // runs, as the new title shows.
    EXPECT_NO_THROW(controller.notify());
    EXPECT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.value(0).contains(u"No element"));
    EXPECT_EQ(detail->title(), u"Car \u00B7 Boom");

    // A collection key the definition does not know opens nothing.
    const int pushed = host.pushed;
    // An unknown collection key neither throws nor pushes a page.
    EXPECT_NO_THROW(detail->openChild(QStringLiteral("nosuch"), car.id));
    EXPECT_EQ(host.pushed, pushed);
}
} // namespace
