// The record form's keyboard order with its real QML, offscreen: the first field has the
// keyboard when the form opens, and Tab runs through the fields, then Save, then close.

#include "record_screens_fixture.h"
#include "support/controller_access.h"

#include "screens/quick_page_host.h"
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

#include <string>
#include <vector>

namespace {
// The name of the editor or button that holds the keyboard.
std::string focusedControl(QQuickWindow *window)
{
    // Stops at the first ancestor named editor_* or form*, so the inner parts of an editor report
    // the editor itself.
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
        const QString name = item->objectName();
        if (name.startsWith(u"editor_") || name.startsWith(u"form"))
            return name.toStdString();
    }
    return "(none)";
}

// Depth-first over the visual children. An item that has the name but is hidden does not match,
// though its own children are still searched.
QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

// Opens the car form on a page stack in a real window. It checks the focus on opening, a full Tab
// cycle and back-tab, then the scroll of a long note.
TEST(RecordFormFocus, FirstFieldHasTheKeyboardAndTabEndsOnSaveThenClose)
{
    uiSingletons();
    AppDefinition definition = screensDefinition();
    AppController controller;
    initAppController(&controller, definition);
    // The controller is marked loaded directly, without a store being loaded.
    AppControllerTestAccess::setLoaded(controller, true);
    QuickPageHost host(&controller);
    ScreenServices services;
    services.pageHost = &host;
    const ScreenServicesScope installed(std::move(services));

    // Declared before the engine, so it outlives the engine and sees warnings from the whole life
    // of the QML.
    const QmlWarningTrap trap;
    QQmlApplicationEngine engine;
    provideUiSingletons(&engine);
    provideQmlObject(&engine, &host);
    engine.loadData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Tarnwell
ApplicationWindow {
    width: 1000; height: 900; visible: true
    RecordPageStack { anchors.fill: parent }
}
)"));
    // The inline QML must produce exactly one root object, the ApplicationWindow.
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    processEvents(10);

    const CollectionDefinition &cars = collectionDefinitionOf(definition, QStringLiteral("cars"));
    // openRecordEditor returns a task that finishes once the form closes; its result is checked
    // after the form is closed below.
    auto editor = openRecordEditor(nullptr, &controller, newRecord(controller, cars));
    // The page slides in first.
    QTest::qWait(600);
    EXPECT_EQ(focusedControl(window), "editor_make");

    // Thirteen Tabs: the fields after make in order, then Save, then close, then round to make
    // again.
    const std::vector<std::string> expected = {
        "editor_year", "editor_price", "editor_commission", "editor_notes_multiline", "editor_email",
        "editor_bought_date", "editor_fuel_choice", "editor_customer_choice", "editor_imported_toggle",
        "editor_certified_toggle", "formSaveButton", "formCloseButton", "editor_make"};
    std::vector<std::string> seen;
    for (size_t i = 0; i < expected.size(); ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        processEvents(2);
        seen.push_back(focusedControl(window));
    }
    EXPECT_EQ(seen, expected);
    // Back-tab from the first field reaches the close button, then Save.
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    processEvents(2);
    EXPECT_EQ(focusedControl(window), "formCloseButton");
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    processEvents(2);
    EXPECT_EQ(focusedControl(window), "formSaveButton");

    // Every open form under the host is closed, so the editor task can finish; closing without
    // saving is expected to give false.
    for (RecordFormModel *form : host.findChildren<RecordFormModel *>())
        form->close();
    EXPECT_FALSE(runTask(std::move(editor)));
    processEvents(10);

    // A six-line note shows its first lines, not those at the cursor, while another field
    // has the keyboard.
    const Record car = newRecord(controller, cars,
                                 {{QStringLiteral("notes"), Value(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"))}});
    auto edit = openRecordEditor(nullptr, &controller, car);
    QTest::qWait(600);
    EXPECT_EQ(focusedControl(window), "editor_make");
    // Searched from the window's content item, so only a visible note editor is found.
    QQuickItem *notes = itemNamed(window->contentItem(), QStringLiteral("editor_notes_multiline"));
    ASSERT_NE(notes, nullptr);
    auto *flick = notes->parentItem() ? notes->parentItem()->parentItem() : nullptr; // the text's Flickable
    ASSERT_NE(flick, nullptr);
    EXPECT_EQ(flick->property("contentY").toDouble(), 0.0);
    EXPECT_GT(flick->property("contentHeight").toDouble(), flick->height()) << "the note is longer than its box";
    // Typing at its end scrolls the note; leaving it brings its start back.
    notes->forceActiveFocus(Qt::TabFocusReason);
    // Ctrl+End moves the cursor to the last line, which scrolls the note down.
    QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
    processEvents(5);
    EXPECT_GT(flick->property("contentY").toDouble(), 0.0);
    QTest::keyClick(window, Qt::Key_Tab);
    processEvents(5);
    EXPECT_EQ(focusedControl(window), "editor_email");
    // Leaving the note returns its scroll to the top.
    EXPECT_EQ(flick->property("contentY").toDouble(), 0.0);
    for (RecordFormModel *form : host.findChildren<RecordFormModel *>())
        form->close();
    EXPECT_FALSE(runTask(std::move(edit)));
    processEvents(10);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
}
} // namespace
