// The record screens inside the real application: create a car from the stock list, find
// its row, open, edit and delete it, with the store and the data folder checked after
// each step.

#include "integration_fixture.h"

#include "screens/record_detail_model.h"
#include "screens/record_form_model.h"
#include "engine/record_operations.h"
#include "support/scoped_language.h"
#include "support/test_util.h"
#include "support/visible_texts.h"
#include "ui_singletons.h"

#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The helpers below either drive the real QML with clicks and typing or go straight to the
// controller. Saves, page pushes and list refreshes land on later event-loop turns, so checks are
// wrapped in waitUntil rather than read at once.
class RecordFlow : public IntegrationTest {
protected:
    // Opens the new-car form from the stock list's toolbar and types the required fields.
    void openAndFillNewCar(const QString &title)
    {
        openList(u"cars"_s);
        click(item(u"newRecordButton"_s));
        // Depth 2 means the form sits over the list. The save button is polled too, because the
        // stack can count the page before its content has been built.
        ASSERT_TRUE(waitUntil([&] { return pageDepth() == 2 && findItem(u"formSaveButton"_s); }));
        EXPECT_EQ(item(u"formTitle"_s)->property("text").toString(), u"New car"_s);
        // A new car starts at the first fuel option.
        EXPECT_EQ(item(u"editor_fuel_choice"_s)->property("displayText").toString(), u"Petrol"_s);
        // Fuel is left untouched, so a saved car carries the first option. typeInto selects all
        // the text first, which makes a second call replace the text rather than append to it.
        typeInto(item(u"editor_title"_s), title);
        typeInto(item(u"editor_make"_s), u"Toyota"_s);
        typeInto(item(u"editor_model"_s), u"Altis 1.6"_s);
        typeInto(item(u"editor_year"_s), u"2021"_s);
        typeInto(item(u"editor_asking"_s), u"1500000"_s);
    }

    // Null until the list view has made a row for that id, so callers poll it inside waitUntil.
    QQuickItem *rowOf(const QString &id) { return findItem(u"recordRow_"_s + id); }

    Record saveNew(const QString &collection, const Values &values)
    {
        // Builds and stores the record through the controller, with no screen involved. runTask
        // blocks until the save coroutine ends, so the record is in the store when this returns.
        Record r = newRecord(controller(), collectionDefinitionOf(controller().definition(), collection), values);
        runTask(saveRecord(&controller(), r));
        return r;
    }
    QQuickItem *topPage() const
    {
        QQuickItem *stack = findItem(u"pageStack"_s);
        // Null only when there is no stack. closePages calls this only while depth is above one,
        // so a page is there to read.
        return stack ? stack->property("currentPage").value<QQuickItem *>() : nullptr;
    }
    void openDetail(const QString &collection, const QString &id)
    {
        // Pushes the detail page directly instead of tapping a row, so the record does not need to
        // be visible in the list.
        pushRecordDetailPage(&controller(), collection, id);
        ASSERT_TRUE(waitUntil([&] { return pageDepth() == 2 && findItem(u"detailTitle"_s); }));
        // Waits for the slide-in to end, so that texts read next come from the settled page.
        settlePages();
    }
    // Leaves every record page, back to the list.
    void closePages()
    {
        while (pageDepth() > 1) {
            QObject *model = topPage()->property("model").value<QObject *>();
            // Form models have close() and detail models have back(). The meta-object lookup tells
            // the two apart, since the page only hands out a plain QObject.
            const bool form = model->metaObject()->indexOfMethod("close()") >= 0;
            QMetaObject::invokeMethod(model, form ? "close" : "back");
            // Settling after each pop keeps pageDepth and topPage in step before the loop tests
            // again.
            settlePages();
        }
    }
    // Opens the page, switches the language in place and checks that the page then reads
    // as one opened afresh in that language.
    void expectPageFollowsLanguage(const std::function<void()> &open)
    {
        ScopedLanguage language(translator());
        language.recordKeys();
        open();
        const std::string english = visibleTexts(topPage());
        ASSERT_FALSE(english.empty());
        // The switch happens with the page still open, so this checks that the page retranslates
        // in place. The whole visible text has to differ from the English afterwards.
        language.switchTo(u"de"_s, language.pseudoTable());
        settlePages();
        const std::string switched = visibleTexts(topPage());
        EXPECT_NE(switched, english);
        closePages();
        // Reopening the page in the new language and comparing it with the switched text catches
        // any string the live switch left stale or built differently from a fresh load.
        open();
        EXPECT_EQ(switched, visibleTexts(topPage()));
        closePages();
    }
};

TEST_F(RecordFlow, NewCarSavedFoundEditedAndDeleted)
{
    openAndFillNewCar(u"Corolla Altis 2021"_s);
    click(item(u"formSaveButton"_s));
    // Returning to depth 1 and the store write are polled together, because they need not happen
    // in the same event turn.
    ASSERT_TRUE(waitUntil([&] { return pageDepth() == 1 && records(u"cars"_s).size() == 1; }));

    const Record saved = records(u"cars"_s).first();
    EXPECT_EQ(saved.values.value(u"title"_s), Value(u"Corolla Altis 2021"_s));
    // Number editors store doubles, so the typed year and price come back as 2021.0 and 1500000.0.
    // The untouched fuel keeps its first option.
    EXPECT_EQ(saved.values.value(u"year"_s), Value(2021.0));
    EXPECT_EQ(saved.values.value(u"asking"_s), Value(1500000.0));
    EXPECT_EQ(saved.values.value(u"fuel"_s), Value(u"Petrol"_s));
    // The data folder is polled on its own, since the text reaching the stored documents can come
    // after the store itself changes.
    EXPECT_TRUE(waitUntil([&] { return storedText().contains(u"Corolla Altis 2021"_s); }));

    // The row is in the list; a tap opens the detail screen.
    QQuickItem *row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = rowOf(saved.id)) != nullptr; }));
    EXPECT_EQ(item(u"recordList"_s)->property("count").toInt(), 1);
    click(row);
    ASSERT_TRUE(waitUntil([&] { return pageDepth() == 2 && findItem(u"detailTitle"_s); }));
    // The detail title joins the singular label and the record's title with a middle dot.
    EXPECT_EQ(item(u"detailTitle"_s)->property("text").toString(), u"Car · Corolla Altis 2021"_s);

    // Edit: the form opens on the stored values; the saved change reaches the detail.
    click(item(u"detailEditButton"_s));
    // Editing pushes a third page over the detail page.
    ASSERT_TRUE(waitUntil([&] { return pageDepth() == 3 && findItem(u"formSaveButton"_s); }));
    EXPECT_EQ(item(u"formTitle"_s)->property("text").toString(), u"Edit car"_s);
    EXPECT_EQ(item(u"editor_asking"_s)->property("text").toString(), u"1500000"_s);
    typeInto(item(u"editor_asking"_s), u"1750000"_s);
    click(item(u"formSaveButton"_s));
    ASSERT_TRUE(waitUntil([&] { return pageDepth() == 2; }));
    ASSERT_EQ(records(u"cars"_s).size(), 1);
    EXPECT_EQ(records(u"cars"_s).first().values.value(u"asking"_s), Value(1750000.0));
    // An edit rewrites the same record, so the count stays at one and the id is unchanged.
    EXPECT_EQ(records(u"cars"_s).first().id, saved.id);

    // Delete: cancelling keeps the car; confirming removes it and returns to the list.
    click(item(u"detailDeleteButton"_s));
    ASSERT_TRUE(waitUntil([&] { return findItem(u"confirmButton"_s) != nullptr; }));
    click(item(u"cancelButton"_s));
    ASSERT_TRUE(waitUntil([&] { return findItem(u"confirmButton"_s) == nullptr; }));
    // Ten more event turns give any delayed delete the chance to land, so that the unchanged count
    // below means something.
    processEvents(10);
    EXPECT_EQ(records(u"cars"_s).size(), 1);
    EXPECT_EQ(pageDepth(), 2);

    click(item(u"detailDeleteButton"_s));
    ASSERT_TRUE(waitUntil([&] { return findItem(u"confirmButton"_s) != nullptr; }));
    click(item(u"confirmButton"_s));
    // Confirming both removes the record and pops the detail page, so depth falls back to 1.
    ASSERT_TRUE(waitUntil([&] { return pageDepth() == 1 && records(u"cars"_s).isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !storedText().contains(u"Corolla Altis 2021"_s); }));
    EXPECT_TRUE(waitUntil([&] { return findItem(u"emptyState"_s) != nullptr; }));
    // Once the only car is gone, the list shows its empty state in place of rows.
    EXPECT_EQ(item(u"emptyTitle"_s)->property("text").toString(), u"No stock yet"_s);
}

TEST_F(RecordFlow, DoubleClickOnSaveStoresOneRecord)
{
    openAndFillNewCar(u"Civic 2019"_s);
    // Two presses come in quick succession. The second must neither store a duplicate nor pop the
    // list page under it.
    doubleClick(item(u"formSaveButton"_s));
    ASSERT_TRUE(waitUntil([&] { return pageDepth() == 1 && records(u"cars"_s).size() == 1; }));
    // Twenty extra turns let a second save finish, if one was queued, before the count is checked.
    processEvents(20);
    EXPECT_EQ(records(u"cars"_s).size(), 1);
    EXPECT_EQ(pageDepth(), 1);
    // The search field being present shows the list page is still on top after both clicks.
    EXPECT_NE(findItem(u"searchField"_s), nullptr);
}

TEST_F(RecordFlow, RefusedSaveKeepsTheFormWithItsMessages)
{
    openList(u"cars"_s);
    click(item(u"newRecordButton"_s));
    ASSERT_TRUE(waitUntil([&] { return findItem(u"formSaveButton"_s) != nullptr; }));
    typeInto(item(u"editor_title"_s), u"Half-filled"_s);
    // Make is left empty and the year gets text that is not a number, so the save is refused with
    // two different messages.
    typeInto(item(u"editor_year"_s), u"twenty"_s);
    click(item(u"formSaveButton"_s));
    processEvents(10);
    EXPECT_EQ(pageDepth(), 2);
    EXPECT_TRUE(records(u"cars"_s).isEmpty());
    EXPECT_EQ(item(u"editor_title"_s)->property("text").toString(), u"Half-filled"_s);
    // The messages are read from the form model rather than from QML. Exactly one form has to
    // exist under the controller.
    const QList<RecordFormModel *> forms = controller().findChildren<RecordFormModel *>();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms.first()->editor(u"make")->error(), u"Required"_s);
    EXPECT_EQ(forms.first()->editor(u"year")->error(), u"Enter a number"_s);

    // Closing drops the half-filled form without saving anything.
    click(item(u"formCloseButton"_s));
    ASSERT_TRUE(waitUntil([&] { return pageDepth() == 1; }));
    EXPECT_TRUE(records(u"cars"_s).isEmpty());
}

TEST_F(RecordFlow, SaveWhileSearchingKeepsTheSearchText)
{
    openList(u"cars"_s);
    QQuickItem *search = item(u"searchField"_s);
    // Focus is forced first so that the typed letters land in the search field.
    search->forceActiveFocus();
    typeText(u"Cor"_s);

    // A record saved elsewhere (a sync, another screen) notifies the controller.
    Record car = newRecord(controller(), controller().definition().collections.front(),
                           {{u"title"_s, Value(u"Corolla"_s)}, {u"make"_s, Value(u"Toyota"_s)},
                            {u"model"_s, Value(u"GLi"_s)}, {u"year"_s, Value(2018.0)},
                            {u"asking"_s, Value(2500000.0)}});
    // Saving straight through the controller stands in for a change that comes from outside the
    // list while the field keeps focus.
    runTask(saveRecord(&controller(), car));
    processEvents();

    // The refresh caused by the save must not clear the search text or take the focus away. The
    // stream message prints the counts that help when the row never shows.
    EXPECT_EQ(search->property("text").toString(), u"Cor"_s);
    EXPECT_TRUE(search->hasActiveFocus());
    EXPECT_TRUE(waitUntil([&] { return rowOf(car.id) != nullptr; }))
        << "records " << records(u"cars"_s).size() << " shown " << findItem(u"emptyTitle"_s)->property("text").toString().toStdString();
}
} // namespace

TEST_F(RecordFlow, DetailPagesFollowALanguageChange)
{
    const Record car = saveNew(u"cars"_s, {{u"title"_s, Value(u"Corolla"_s)}, {u"make"_s, Value(u"Toyota"_s)},
                                           {u"model"_s, Value(u"GLi"_s)}, {u"year"_s, Value(2018.0)},
                                           {u"fuel"_s, Value(u"Diesel"_s)}, {u"asking"_s, Value(2500000.0)}});
    const Record customer = saveNew(u"customers"_s, {{u"name"_s, Value(u"Ayesha"_s)}, {u"phone"_s, Value(u"03001234567"_s)}});
    // The deal refers to the car and the customer by id, which is why those two are saved first.
    const Record deal = saveNew(u"deals"_s, {{u"car"_s, Value(car.id)}, {u"customer"_s, Value(customer.id)},
                                             {u"date"_s, Value(u"2026-01-10"_s)}, {u"price"_s, Value(2400000.0)},
                                             {u"payment"_s, Value(u"Installments"_s)}, {u"down"_s, Value(400000.0)},
                                             {u"count"_s, Value(4.0)}});
    // The list is opened first, so the detail pages are pushed over a base page that closePages
    // leaves alone.
    openList(u"cars"_s);
    // Fields, computed values, badge, buttons, child lists, and a deal's table card.
    for (const Record &r : {car, deal}) {
        // Names the collection in any failure raised inside the loop.
        SCOPED_TRACE(r.collection.toStdString());
        expectPageFollowsLanguage([&] { openDetail(r.collection, r.id); });
    }
}

TEST_F(RecordFlow, FormsFollowALanguageChange)
{
    const Record car = saveNew(u"cars"_s, {{u"title"_s, Value(u"Corolla"_s)}, {u"make"_s, Value(u"Toyota"_s)},
                                           {u"model"_s, Value(u"GLi"_s)}, {u"year"_s, Value(2018.0)},
                                           {u"asking"_s, Value(2500000.0)}});
    openList(u"cars"_s);
    struct Case {
        const char *name;
        std::function<void()> open;
    };
    // expectPageFollowsLanguage opens each case twice. Each case must therefore leave only pages
    // that closePages can pop.
    const Case cases[] = {
        // Titles, labels, hints, a chosen choice, and the messages of a refused save.
        {"new car, saved empty",
         [&] {
             click(item(u"newRecordButton"_s));
             ASSERT_TRUE(waitUntil([&] { return pageDepth() == 2 && findItem(u"formSaveButton"_s); }));
             settlePages();
             // The empty form is refused, so the page stays up with its messages for the language
             // check.
             click(item(u"formSaveButton"_s));
             processEvents(10);
         }},
        // References: one to the car, one to a collection with nothing in it yet.
        {"new deal of a car",
         [&] {
             openDetail(u"cars"_s, car.id);
             // The add button of the car's deals list opens a deal form with the car preset, as a
             // third page.
             click(item(u"addChild_deals"_s));
             ASSERT_TRUE(waitUntil([&] { return pageDepth() == 3 && findItem(u"formSaveButton"_s); }));
             settlePages();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectPageFollowsLanguage(c.open);
    }
}
