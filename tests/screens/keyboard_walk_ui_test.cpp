// The record screens by keyboard alone, with their real QML, offscreen: the form page's
// Escape and Enter, the date field's picker, the delete question's buttons and the detail
// screen's child lists.

#include "record_screens_fixture.h"
#include "support/controller_access.h"

#include "screens/quick_page_host.h"
#include "screens/record_detail_model.h"
#include "screens/record_form_model.h"
#include "screens/screen_services.h"
#include "support/qml_warning_trap.h"
#include "support/test_util.h"
#include "ui/qml_engine_objects.h"
#include "ui_singletons.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

using namespace Qt::StringLiterals;

// gtest finds these overloads when it prints the values of a failed comparison, so QString and
// QStringList show as readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(u", "_s).toStdString() << ']';
}

namespace {
// One controller, page host and window for the program: the page host is a QML singleton,
// which belongs to the first engine that reads it.
struct Screens {
    AppDefinition definition = screensDefinition();
    AppController controller;
    std::unique_ptr<QuickPageHost> host;
    std::unique_ptr<ScreenServicesScope> installed;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    static Screens &get()
    {
        // Made on first use and never deleted, so one engine and one window serve every test in
        // the program.
        static Screens *screens = new Screens;
        return *screens;
    }

private:
    Screens()
    {
        uiSingletons();
        initAppController(&controller, definition);
        // The controller counts as loaded without any data folder; each test then gives it an
        // empty store in SetUp.
        AppControllerTestAccess::setLoaded(controller, true);
        host = std::make_unique<QuickPageHost>(&controller);
        ScreenServices services;
        services.pageHost = host.get();
        // The scope lives as long as Screens, so the page host stays installed for the whole run.
        installed = std::make_unique<ScreenServicesScope>(std::move(services));
        engine = std::make_unique<QQmlApplicationEngine>();
        provideUiSingletons(engine.get());
        // Everything the QML reads is provided before loadData builds the window below.
        provideQmlObject(engine.get(), host.get());
        engine->loadData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Tarnwell
ApplicationWindow {
    width: 1000; height: 900; visible: true
    RecordPageStack { objectName: "stack"; anchors.fill: parent }
}
)"));
        // Null if the QML failed to load. SetUp asserts on it, so each test then fails with a
        // clear message.
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        if (window)
            window->requestActivate();
        processEvents(10);
    }
};

class ScreensByKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s.window);
        // A fresh empty store for each test, so records from one test never appear in another's
        // lists.
        AppControllerTestAccess::setStore(s.controller, std::make_unique<RecordStore>());
    }
    void TearDown() override
    {
        // Back to the base page.
        for (RecordFormModel *form : s.host->findChildren<RecordFormModel *>())
            form->close();
        for (RecordDetailModel *detail : s.host->findChildren<RecordDetailModel *>())
            detail->back();
        processEvents(10);
        EXPECT_EQ(depth(), 1);
        // The warning check covers everything the test's QML did, the closing pages included.
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
    }

    int depth() const
    {
        QQuickItem *stack = findItem(u"stack"_s);
        // Gives -1 when there is no stack item, a value no depth check accepts.
        return stack ? stack->property("depth").toInt() : -1;
    }
    // The first item with that name in the window, popups' contents included.
    QQuickItem *findItem(const QString &name) const { return itemNamed(s.window->contentItem(), name); }
    static QQuickItem *itemNamed(QQuickItem *root, const QString &name)
    {
        // Depth-first over child items, so the first match in that order wins when two items share
        // a name.
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = itemNamed(child, name))
                return found;
        }
        return nullptr;
    }
    // The name of the control that holds the keyboard, or of its nearest named parent.
    QString focused() const
    {
        // Walks up from the focused item, because the inner editor of a control may have no name.
        // The first named ancestor stands for the control.
        for (QQuickItem *item = s.window->activeFocusItem(); item; item = item->parentItem())
            if (!item->objectName().isEmpty())
                return item->objectName();
        return u"(none)"_s;
    }
    bool ringShown() const
    {
        QQuickItem *item = s.window->activeFocusItem();
        // visualFocus is the Qt Quick Controls property that is true when focus came from the
        // keyboard, the case in which the focus ring is drawn.
        return item && item->property("visualFocus").toBool();
    }
    void press(Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Each step is a full press and release sent to the window. Events are processed
        // afterwards so that focus moves and popups open before the caller reads them.
        for (int i = 0; i < times; ++i)
            QTest::keyClick(s.window, key, modifiers);
        processEvents(5);
    }
    void type(const char *text)
    {
        // One key click per character, so the text must be characters that map to plain keys.
        for (const char *p = text; *p; ++p)
            QTest::keyClick(s.window, *p);
        processEvents(2);
    }
    QCoro::Task<bool> openCarForm(Values values = {})
    {
        const CollectionDefinition &cars = collectionDefinitionOf(s.definition, u"cars"_s);
        // The editor task is started here and returned unfinished. Tests read its result with
        // runTask: false after a close or Escape, true after a save.
        auto task = openRecordEditor(nullptr, &s.controller, newRecord(s.controller, cars, std::move(values)));
        // The page slides in first.
        QTest::qWait(600);
        return task;
    }

    // A reference, so every test shares the one program-wide Screens.
    Screens &s = Screens::get();
    // Gathers QML warnings during the test; TearDown fails the test if there are any.
    QmlWarningTrap trap;
};

TEST_F(ScreensByKeyboard, FormClosesOnEscapeAndSavesOnEnter)
{
    // Escape closes the page, as its close button does; nothing is saved.
    auto first = openCarForm();
    ASSERT_EQ(depth(), 2);
    // The form opens with the keyboard already in the make field.
    ASSERT_EQ(focused(), u"editor_make"_s);
    type("Kia");
    press(Qt::Key_Escape);
    // Escape ends the editor task with false, as the close button does.
    EXPECT_FALSE(runTask(std::move(first)));
    processEvents(10);
    EXPECT_EQ(depth(), 1);
    // The typed make was never saved.
    EXPECT_EQ(s.controller.store().tableFor(u"cars"_s).size(), 0);

    // Enter in a one-line field saves, as the save button does.
    auto second = openCarForm({{u"price"_s, Value(500000.0)},
                               {u"bought"_s, Value(u"2026-12-01"_s)},
                               {u"certified"_s, Value(true)}});
    ASSERT_EQ(focused(), u"editor_make"_s);
    type("Kia");
    press(Qt::Key_Return);
    EXPECT_TRUE(runTask(std::move(second)));
    processEvents(10);
    ASSERT_EQ(s.controller.store().tableFor(u"cars"_s).size(), 1);
    EXPECT_EQ(s.controller.store().tableFor(u"cars"_s).records().first().value(u"make"_s).textForm(), u"Kia"_s);

    // A focused button reacts to Enter: back-tab from the first field reaches close.
    auto third = openCarForm();
    // Shift+Backtab from the first field goes back to the close button.
    press(Qt::Key_Backtab, 1, Qt::ShiftModifier);
    ASSERT_EQ(focused(), u"formCloseButton"_s);
    // The ring shows because the focus arrived by keyboard.
    EXPECT_TRUE(ringShown());
    press(Qt::Key_Return);
    EXPECT_FALSE(runTask(std::move(third)));
    processEvents(10);
    EXPECT_EQ(depth(), 1);
}

TEST_F(ScreensByKeyboard, APickedDayGivesTheKeyboardBackToTheDateField)
{
    auto form = openCarForm({{u"bought"_s, Value(u"2026-12-01"_s)}});
    QQuickItem *date = findItem(u"editor_bought_date"_s);
    ASSERT_TRUE(date);
    // TabFocusReason makes this count as keyboard focus, as if the field had been reached by Tab.
    date->forceActiveFocus(Qt::TabFocusReason);
    processEvents(2);
    ASSERT_EQ(focused(), u"editor_bought_date"_s);
    press(Qt::Key_Return);
    // The picker is a popup, declared in the date field.
    auto *picker = date->findChild<QObject *>(u"datePicker"_s);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(waitUntil([&] { return picker->property("opened").toBool(); }));
    // Right moves the picker to another day and Return picks it, which closes the picker.
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !picker->property("visible").toBool(); }));
    processEvents(5);
    EXPECT_EQ(focused(), u"editor_bought_date"_s);
    EXPECT_TRUE(date->hasActiveFocus()) << "the field's own ring shows";
    // The next Tab goes on to the next field, and typing lands there, not in the first.
    press(Qt::Key_Tab);
    // After the picker closes, Tab continues from the date field rather than from the start of the
    // form.
    EXPECT_EQ(focused(), u"editor_fuel_choice"_s);
    auto *formModel = s.host->findChild<RecordFormModel *>();
    ASSERT_TRUE(formModel);
    // Closing the form here lets the task end with false before TearDown runs.
    formModel->close();
    EXPECT_FALSE(runTask(std::move(form)));
    processEvents(10);
}

TEST_F(ScreensByKeyboard, TheQuestionOffersCancelFirstAndEnterAnswers)
{
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirm" : "cancel");
        // Cancel is passed before Delete, and the checks below expect the first Tab to land on it.
        auto question = s.host->confirm(u"Delete this car?"_s, u"It cannot be undone."_s, u"Cancel"_s, u"Delete"_s);
        ASSERT_TRUE(waitUntil([&] {
            auto *d = findItem(u"stack"_s)->findChild<QObject *>(u"confirmDialog"_s);
            return d && d->property("opened").toBool();
        }));
        // Cancel is the first stop, so pressing Enter at once declines the question.
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), u"cancelButton"_s);
        EXPECT_TRUE(ringShown());
        if (confirm) {
            press(Qt::Key_Tab);
            EXPECT_EQ(focused(), u"confirmButton"_s);
        }
        press(Qt::Key_Return);
        // runTask gives back the answer, which is true only when confirm held the focus.
        EXPECT_EQ(runTask(std::move(question)), confirm);
        processEvents(10);
    }
}

TEST_F(ScreensByKeyboard, ChildListRowsAreOneStopAndOpenOnEnter)
{
    const CollectionDefinition &cars = collectionDefinitionOf(s.definition, u"cars"_s);
    // Stored directly in the store, so no page or task is involved in setting up.
    Record car = newRecord(s.controller, cars, {{u"make"_s, u"Kia"_s}});
    s.controller.store().putRecord(car);
    QStringList costIds;
    for (int i = 1; i <= 3; ++i) {
        // Three costs on the car give the detail page a child list of several rows, so that Down
        // has a row to move to.
        Record cost(u"costs"_s, newRecordId(s.controller.store()), {{u"car"_s, car.id}, {u"amount"_s, Value(1000.0 * i)}});
        s.controller.store().putRecord(cost);
        costIds.append(cost.id);
    }
    pushRecordDetailPage(&s.controller, u"cars"_s, car.id);
    QTest::qWait(600);
    ASSERT_EQ(depth(), 2);

    QStringList walk;
    // Tabs at most 40 times until a child row takes the focus. The names passed on the way are
    // printed if none does.
    for (int i = 0; i < 40 && !focused().startsWith(u"childRow_"_s); ++i) {
        press(Qt::Key_Tab);
        walk.append(focused());
    }
    ASSERT_TRUE(focused().startsWith(u"childRow_"_s)) << walk.join(u", "_s).toStdString();
    EXPECT_TRUE(ringShown());
    const QString first = focused();
    // Down moves between rows inside the list.
    press(Qt::Key_Down);
    const QString second = focused();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.startsWith(u"childRow_"_s));
    // Tab leaves the list: no other row of it is a stop.
    press(Qt::Key_Tab);
    EXPECT_FALSE(focused().startsWith(u"childRow_"_s)) << focused().toStdString();
    press(Qt::Key_Backtab, 1, Qt::ShiftModifier);
    EXPECT_EQ(focused(), second) << "back into the list on the row last focused";
    // Enter pushes the focused cost's own detail page as a third page.
    press(Qt::Key_Return);
    QTest::qWait(600);
    EXPECT_EQ(depth(), 3) << "Enter opens the row's record";
}
} // namespace
