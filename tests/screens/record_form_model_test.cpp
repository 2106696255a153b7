/*
 * Tests a form model that builds one editor per field definition from initial values, checks typed
 * input on submit and passes the resulting values to a save callback. Most tests build a form over
 * the fixture's car fields and drive its editors. They run submit or save through runTask, then
 * check the values the callback stored in the shared `saved` slot, the editor errors and the
 * fixture host's page stack. The last tests go through openRecordEditor and actionFormHookEntry
 * instead. These push a form onto the host and return a task that resolves when the form is saved
 * or closed.
 */
#include "record_screens_fixture.h"

#include "model/clock.h"
#include "screens/action_form_hook.h"
#include "screens/record_form_model.h"
#include "support/test_util.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace {
// Collection key used to look up the car field definitions in the fixture's definition.
const QString car = QStringLiteral("cars");

// Matches the form's task-returning save callback while just storing the submitted values in the
// shared slot.
QCoro::Task<> keep(std::shared_ptr<std::optional<Values>> out, Values v)
{
    *out = std::move(v);
    co_return;
}

struct FormTest : ::testing::Test, ScreensFixture {
    // Held by shared pointer so each form's callback can keep its own reference to the same slot
    // the tests read.
    std::shared_ptr<std::optional<Values>> saved = std::make_shared<std::optional<Values>>();

    // A form over the car fields that keeps what it submits.
    std::unique_ptr<RecordFormModel> carForm(const Values &initial)
    {
        // Copies the pointer so the lambda holds the slot itself rather than capturing the
        // fixture.
        auto kept = saved;
        return std::make_unique<RecordFormModel>(
            [] { return QStringLiteral("Form"); }, QStringLiteral("Save"), &controller,
            collectionDefinitionOf(definition, car).fields, initial,
            [kept](Values v) { return keep(kept, std::move(v)); }, &host);
    }
    // Gives make, price and bought; the validation cases show a submit with only these set passes,
    // so each test changes one thing from here.
    Values filled() const
    {
        return {{QStringLiteral("make"), Value(QStringLiteral("Civic"))},
                {QStringLiteral("price"), Value(qint64(1500000))},
                {QStringLiteral("bought"), Value(QStringLiteral("2024-03-01"))}};
    }
};

TEST_F(FormTest, ValuesRoundTripThroughTheEditors)
{
    Values initial = filled();
    initial.set(QStringLiteral("year"), Value(2021.0));
    initial.set(QStringLiteral("commission"), Value(12.5));
    initial.set(QStringLiteral("customer"), Value(QStringLiteral("gone-id"))); // stale optional ref
    initial.set(QStringLiteral("fuel"), Value(QStringLiteral("Electric")));   // stale optional choice
    auto form = carForm(initial);

    EXPECT_EQ(form->editor(u"price")->text(), u"1500000");
    EXPECT_EQ(form->editor(u"price")->prefix(), u"Rs ");
    EXPECT_EQ(form->editor(u"commission")->suffix(), u"%");
    EXPECT_EQ(form->editor(u"year")->text(), u"2021");
    EXPECT_EQ(form->editor(u"commission")->text(), u"12.5");
    // Values not found among the choices show no selection, yet the submit below saves them
    // unchanged.
    EXPECT_EQ(form->editor(u"customer")->currentIndex(), -1);
    EXPECT_EQ(form->editor(u"fuel")->currentIndex(), -1);

    runTask(form->submit());
    ASSERT_TRUE(saved->has_value());
    const Values &v = **saved;
    // Eleven entries come back even though fewer were set, because every field contributes one.
    ASSERT_EQ(v.size(), 11); // one entry per field, in field order
    EXPECT_EQ(v.keyAt(0), u"make");
    // Price went in as a qint64 but comes out as a double.
    EXPECT_TRUE(v.value(u"price").isDouble());
    EXPECT_EQ(v.value(u"price").toDouble(), 1500000.0);
    EXPECT_TRUE(v.value(u"year").isDouble());
    EXPECT_EQ(v.value(u"commission").toDouble(), 12.5);
    EXPECT_EQ(v.value(u"customer"), Value(QStringLiteral("gone-id")));
    EXPECT_EQ(v.value(u"fuel"), Value(QStringLiteral("Electric")));
    EXPECT_TRUE(v.value(u"notes").isText());
    EXPECT_TRUE(v.value(u"imported").isNull()); // unset optional switch
    EXPECT_EQ(v.value(u"certified"), Value(false)); // required switch never touched
}

TEST_F(FormTest, TypedTextIsTrimmedAndNumbersReadLeniently)
{
    auto form = carForm(filled());
    form->editor(u"make")->setText(QStringLiteral("  Civic  "));
    // Lenient reading drops the "Rs " prefix and the thousands separator, so "Rs 1,500" becomes
    // 1500.
    form->editor(u"price")->setText(QStringLiteral("Rs 1,500"));
    form->editor(u"year")->setText(QString());
    runTask(form->submit());
    ASSERT_TRUE(saved->has_value());
    EXPECT_EQ((*saved)->value(u"make"), Value(QStringLiteral("Civic")));
    EXPECT_EQ((*saved)->value(u"price").toDouble(), 1500.0);
    const Value year = (*saved)->value(u"year");
    EXPECT_TRUE(year.isInt()); // an empty number is the integer 0
    EXPECT_EQ(year.toInt(), 0);
}

TEST_F(FormTest, ValidationMessagesStopTheSave)
{
    struct Case {
        const char16_t *key;
        QString text;
        QString message;
    };
    // An empty expected message means the submit should pass and reach the save callback.
    const QList<Case> cases = {
        {u"make", QString(), QStringLiteral("Required")},
        {u"make", QStringLiteral("   "), QStringLiteral("Required")},
        {u"price", QStringLiteral("abc"), QStringLiteral("Enter a number")},
        {u"year", QStringLiteral("1-2"), QStringLiteral("Enter a number")},
        {u"year", QStringLiteral("2,021"), QString()},
    };
    for (const Case &c : cases) {
        auto form = carForm(filled());
        form->editor(c.key)->setText(c.text);
        *saved = std::nullopt;
        runTask(form->submit());
        EXPECT_EQ(form->editor(c.key)->error(), c.message) << QString::fromUtf16(c.key).toStdString();
        // A save happens exactly when no message is expected.
        EXPECT_EQ(saved->has_value(), c.message.isEmpty());
    }

    // Dates: a required empty date fails; any stored text passes and is saved back.
    Values noDate = filled();
    noDate.remove(u"bought");
    auto form = carForm(noDate);
    runTask(form->submit());
    EXPECT_EQ(form->editor(u"bought")->error(), u"Required");
    // The required switch has no error although it was never set; the submit above still saves it
    // as false.
    EXPECT_TRUE(form->editor(u"certified")->error().isEmpty());
    // Required fields get " *" appended to their label.
    EXPECT_EQ(form->editor(u"certified")->label(), u"Certified *");
    EXPECT_EQ(form->editor(u"imported")->label(), u"Imported");

    Values oddDate = filled();
    oddDate.set(QStringLiteral("bought"), Value(QStringLiteral("someday")));
    form = carForm(oddDate);
    // Text that is not a date leaves the picker text empty, but the stored text is kept and saved
    // back.
    EXPECT_TRUE(form->editor(u"bought")->dateText().isEmpty());
    runTask(form->submit());
    ASSERT_TRUE(saved->has_value());
    EXPECT_EQ((*saved)->value(u"bought"), Value(QStringLiteral("someday")));
}

TEST_F(FormTest, ReferencesAreOrderedByTitleWithNoneFirst)
{
    // Names are added out of order and with mixed case to show the sort ignores case: Alpha,
    // bravo, charlie.
    add(QStringLiteral("customers"), {{QStringLiteral("name"), Value(QStringLiteral("bravo"))}});
    const Record alpha = add(QStringLiteral("customers"), {{QStringLiteral("name"), Value(QStringLiteral("Alpha"))}});
    add(QStringLiteral("customers"), {{QStringLiteral("name"), Value(QStringLiteral("charlie"))}});
    Values initial = filled();
    initial.set(QStringLiteral("customer"), Value(alpha.id));
    auto form = carForm(initial);
    FieldEditor *ref = form->editor(u"customer");
    EXPECT_EQ(ref->itemTexts(),
              (QStringList{QStringLiteral("None"), QStringLiteral("Alpha"), QStringLiteral("bravo"), QStringLiteral("charlie")}));
    // Index 1 because "None" always takes index 0.
    EXPECT_EQ(ref->currentIndex(), 1);
    EXPECT_TRUE(ref->supportingText().isEmpty());

    ref->setCurrentIndex(0); // "None"
    runTask(form->submit());
    ASSERT_TRUE(saved->has_value());
    // Choosing "None" still writes the key, with a null value.
    ASSERT_TRUE((*saved)->contains(u"customer"));
    EXPECT_TRUE((*saved)->value(u"customer").isNull());
}

TEST_F(FormTest, EmptyReferencedCollection)
{
    std::vector<FieldDefinition> fields = {
        field(QStringLiteral("owner"), QStringLiteral("Owner"), FieldType::ref)
            .refersTo(QStringLiteral("customers"))
            .required(),
        field(QStringLiteral("buyer"), QStringLiteral("Buyer"), FieldType::ref).refersTo(QStringLiteral("customers"))};
    auto kept = saved;
    // Both fields refer to customers, which has no records here, so the owner's stale value
    // matches nothing.
    RecordFormModel form([] { return QStringLiteral("Form"); }, QStringLiteral("Save"), &controller, fields,
                         {{QStringLiteral("owner"), Value(QStringLiteral("stale"))}},
                         [kept](Values v) { return keep(kept, std::move(v)); }, &host);
    FieldEditor *owner = form.editor(u"owner");
    // With nothing to pick, the required reference shows a hint and cannot open.
    EXPECT_EQ(owner->supportingText(), u"Add customers first.");
    EXPECT_FALSE(owner->canOpen());
    EXPECT_EQ(form.editor(u"buyer")->itemTexts(), QStringList{QStringLiteral("None")});
    // The optional reference can still open, offering only "None".
    EXPECT_TRUE(form.editor(u"buyer")->canOpen());
    runTask(form.submit());
    EXPECT_EQ(owner->error(), u"Required"); // a stale required reference must be chosen again
    EXPECT_FALSE(saved->has_value());
}

TEST_F(FormTest, EditorWidthRule)
{
    // At 819 both types give 779, which is 40 less; from 820 text narrows to 360 and multiline to
    // 736.
    EXPECT_EQ(FieldEditor::widthFor(FieldType::text, 819), 779);
    EXPECT_EQ(FieldEditor::widthFor(FieldType::multiline, 819), 779);
    EXPECT_EQ(FieldEditor::widthFor(FieldType::text, 820), 360);
    EXPECT_EQ(FieldEditor::widthFor(FieldType::multiline, 820), 736);
}

TEST_F(FormTest, DatePickerRangeAndPick)
{
    // Fixes "now" so a form with no date starts its picker on 2025-06-15.
    const Clock::Scope clock(Clock::fixedAt(QDateTime(QDate(2025, 6, 15), QTime(10, 0))));
    Values v = filled();
    v.set(QStringLiteral("bought"), Value(QStringLiteral("1900-05-05")));
    auto form = carForm(v);
    FieldEditor *date = form->editor(u"bought");
    // A stored date before the picker range opens the picker at 1950-01-01; one past it, at
    // 2100-01-01.
    EXPECT_EQ(date->pickerInitialDate(), QDate(1950, 1, 1));
    // A picked leap day is saved as ISO text.
    date->pickDate(QDate(2024, 2, 29));
    runTask(form->submit());
    ASSERT_TRUE(saved->has_value());
    EXPECT_EQ((*saved)->value(u"bought"), Value(QStringLiteral("2024-02-29")));

    v.set(QStringLiteral("bought"), Value(QStringLiteral("2300-01-01")));
    EXPECT_EQ(carForm(v)->editor(u"bought")->pickerInitialDate(), QDate(2100, 1, 1));
    v.remove(u"bought");
    EXPECT_EQ(carForm(v)->editor(u"bought")->pickerInitialDate(), QDate(2025, 6, 15));
}

// The post-increment compares the old count, so only the first call throws and every later one
// succeeds.
QCoro::Task<> refuseOnce(std::shared_ptr<int> calls, Values)
{
    if ((*calls)++ == 0)
        throw UserError(QStringLiteral("Price must be above zero."));
    co_return;
}

TEST_F(FormTest, RefusalShowsBannerAndSecondPressSaves)
{
    auto calls = std::make_shared<int>(0);
    // Made on the heap and pushed onto the host, so closing the page shows up in host.popped.
    auto *form = new RecordFormModel([] { return QStringLiteral("Form"); }, QStringLiteral("Save"), &controller,
                                     collectionDefinitionOf(definition, car).fields, filled(),
                                     [calls](Values v) { return refuseOnce(calls, std::move(v)); }, &host);
    host.pushPage(form);
    runTask(form->submit());
    // A UserError from the callback becomes the form's error text and leaves the page open.
    EXPECT_EQ(form->errorText(), u"Price must be above zero.");
    EXPECT_TRUE(form->isShown());
    EXPECT_EQ(form->editor(u"make")->text(), u"Civic"); // input kept
    runTask(form->submit());
    // Both presses reached the callback, and only the successful one closed the page.
    EXPECT_EQ(*calls, 2);
    EXPECT_FALSE(form->isShown());
    EXPECT_EQ(host.popped.size(), 1);
}

// Counts the call and then waits, so a second save press arrives while the first is still running.
QCoro::Task<> slowSave(std::shared_ptr<int> calls, Values)
{
    ++*calls;
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
}

TEST_F(FormTest, DoubleSaveRunsOneSaveAndClosesOnce)
{
    auto calls = std::make_shared<int>(0);
    auto *form = new RecordFormModel([] { return QStringLiteral("Form"); }, QStringLiteral("Save"), &controller,
                                     collectionDefinitionOf(definition, car).fields, filled(),
                                     [calls](Values v) { return slowSave(calls, std::move(v)); }, &host);
    host.pushPage(form);
    // Guarded pointer because the page may be gone once it closes; the wait accepts either deleted
    // or hidden.
    QPointer<RecordFormModel> page(form);
    form->save();
    // The form reports saving right after the first press, and the second press below adds no
    // call.
    EXPECT_TRUE(form->isSaving());
    form->save();
    ASSERT_TRUE(waitUntil([&] { return !page || !page->isShown(); }));
    // Lets the close finish before the pop and call counts are read.
    processEvents();
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(host.popped.size(), 1);
}

TEST_F(FormTest, RecordEditorSavesIntoTheRecordKeepingOtherKeys)
{
    const CollectionDefinition &deals = collectionDefinitionOf(definition, QStringLiteral("deals"));
    const Record carRecord = add(car, {{QStringLiteral("make"), Value(QStringLiteral("Civic"))}});
    // The record is not stored yet, which is why the form is titled "New deal".
    Record deal = newRecord(controller, deals, {{QStringLiteral("car"), Value(carRecord.id)}});
    // "number" is set on the record directly; after the save it must still be there beside the
    // edited amount.
    deal.set(QStringLiteral("number"), Value(QStringLiteral("DL-0007")));
    auto editor = openRecordEditor(nullptr, &controller, deal);
    // The editor task pushes its form only once events run.
    processEvents();
    auto *form = host.top<RecordFormModel>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), u"New deal");
    EXPECT_EQ(form->saveLabel(), u"Save");
    EXPECT_TRUE(form->isFullScreenDialog());
    form->editor(u"amount")->setText(QStringLiteral("250000"));
    form->save();
    // The task resolves true once the save has stored the record.
    EXPECT_TRUE(runTask(std::move(editor)));
    const Record *stored = controller.store().tableFor(QStringLiteral("deals")).find(deal.id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->value(u"number"), Value(QStringLiteral("DL-0007")));
    EXPECT_EQ(stored->value(u"amount"), Value(250000.0));
    EXPECT_EQ(stored->value(u"car"), Value(carRecord.id));

    // Editing a stored record: closing without saving changes nothing and returns false.
    auto again = openRecordEditor(nullptr, &controller, *stored);
    processEvents();
    form = host.top<RecordFormModel>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), u"Edit deal");
    form->editor(u"amount")->setText(QStringLiteral("1"));
    // Closing without saving resolves false, and the stored amount stays at 250000.
    form->close();
    EXPECT_FALSE(runTask(std::move(again)));
    EXPECT_EQ(controller.store().tableFor(QStringLiteral("deals")).find(deal.id)->value(u"amount"), Value(250000.0));
}

TEST_F(FormTest, ActionFormGivesNothingOnCloseAndEveryFieldOnSave)
{
    ActionFormRequest request;
    request.title = QStringLiteral("Sell this car");
    request.saveLabel = QStringLiteral("Sell");
    request.fields = {field(QStringLiteral("price"), QStringLiteral("Price"), FieldType::money),
                      field(QStringLiteral("note"), QStringLiteral("Note"), FieldType::text),
                      field(QStringLiteral("on"), QStringLiteral("Date"), FieldType::date)};
    // Only price has a start value; it goes in as an integer and comes back as a double.
    request.initialValues = {{QStringLiteral("price"), Value(qint64(900))}};

    auto closed = actionFormHookEntry(nullptr, request);
    processEvents();
    ASSERT_NE(host.top<RecordFormModel>(), nullptr);
    EXPECT_EQ(host.top<RecordFormModel>()->saveLabel(), u"Sell");
    host.top<RecordFormModel>()->close();
    // Closing the form yields no values at all.
    EXPECT_FALSE(runTask(std::move(closed)).has_value());

    auto submitted = actionFormHookEntry(nullptr, request);
    processEvents();
    EXPECT_EQ(host.top<RecordFormModel>()->title(), u"Sell this car");
    host.top<RecordFormModel>()->save();
    const std::optional<Values> values = runTask(std::move(submitted));
    ASSERT_TRUE(values.has_value());
    // Saving returns every field, even unset ones: note as empty text and the date as null.
    EXPECT_EQ(values->size(), 3);
    EXPECT_EQ(values->value(u"price"), Value(900.0));
    EXPECT_TRUE(values->value(u"price").isDouble());
    EXPECT_EQ(values->value(u"note"), Value(QString()));
    EXPECT_TRUE(values->contains(u"on"));
    EXPECT_TRUE(values->value(u"on").isNull());
}
} // namespace
