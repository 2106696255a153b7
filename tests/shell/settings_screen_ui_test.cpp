/*
 * Drives the real app root in a QML view. It opens the last navigation destination and checks that
 * the settings screen's sync card offers only the turn-on button. A click must then open a
 * password dialog with a masked field that has focus. The shared UiEnvironment is reset before and
 * after, and the QmlWarningTrap must have caught no warnings.
 */
#include "engine/app_controller.h"
#include "support/controller_access.h"
#include "shell/home_view_model.h"
#include "shell/ui_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QQuickItem>

namespace {
void settle()
{
    // Deleting objects can post more events, so events are processed again after the deferred
    // deletes are flushed.
    processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processEvents();
}

TEST(SettingsScreenUi, OpensFromTheSettingsDestinationWithTheSyncCardAndAHiddenPassword)
{
    UiEnvironment &env = UiEnvironment::get();
    env.reset();
    QmlWarningTrap trap;
    {
        auto view = showAppRoot(1280, 900);
        AppControllerTestAccess::setLoaded(*env.controller, true);
        env.controller->notify();
        settle();
        auto *home = qobject_cast<HomeViewModel *>(findObject(view->rootObject(), QStringLiteral("homeViewModel")));
        ASSERT_NE(home, nullptr);
        // The last destination in the list is expected to be the settings screen, as the next
        // check confirms.
        home->selectDestination(int(home->destinationList().size()) - 1);
        settle();
        ASSERT_NE(findObject(view->rootObject(), QStringLiteral("settingsScreen")), nullptr);
        QObject *turnOn = findObject(view->rootObject(), QStringLiteral("turnOnSyncButton"));
        ASSERT_NE(turnOn, nullptr);
        EXPECT_TRUE(turnOn->property("visible").toBool());
        // With sync off, only the turn-on button is visible.
        EXPECT_FALSE(findObject(view->rootObject(), QStringLiteral("syncNowButton"))->property("visible").toBool());

        // Emitting the button's clicked signal stands for a press.
        QMetaObject::invokeMethod(turnOn, "clicked");
        settle();
        QObject *dialog = findObject(view->rootObject(), QStringLiteral("syncPasswordDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
        QObject *field = findObject(view->rootObject(), QStringLiteral("syncPasswordField"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->property("echoMode").toInt(), 2); // TextInput.Password
        EXPECT_EQ(field->property("passwordCharacter").toString(), QStringLiteral("•"));
        // Focus is polled like opened, as it need not be set by the time the click returns.
        EXPECT_TRUE(waitUntil([&] { return field->property("activeFocus").toBool(); }));
        QMetaObject::invokeMethod(dialog, "reject");
        settle();
    }
    // The view's scope has ended, so this settle runs its deletion before the warnings are read.
    settle();
    env.reset();
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
}
} // namespace
