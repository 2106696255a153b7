#include "screens/action_form_hook.h"
#include "engine/app_controller.h"
#include "shell/app_main.h"
#include "support/test_util.h"
#include "text/translate.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
TEST(StartUp, RootViewIsHandedOverBeforeAnythingWaitsThenLoads)
{
    setTranslateHook({});
    setActionFormHook({});
    QQuickView view;
    AppController *controller = appMain(&view);
    ASSERT_NE(controller, nullptr);

    // appMain has returned: the root view is there, the hooks are installed, and the
    // start-up is parked at its first wait.
    EXPECT_NE(view.rootObject(), nullptr);
    EXPECT_TRUE(bool(translateHook()));
    EXPECT_TRUE(bool(actionFormHook()));
    EXPECT_FALSE(controller->loaded);
    EXPECT_EQ(controller->definition->id, u"tarnwell");
    EXPECT_EQ(controller->dataFolder.folderName, u"tarnwell");

    QSignalSpy changed(controller, &AppController::changed);
    ASSERT_TRUE(waitUntil([&] { return controller->loaded; }));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(controller->periodicSyncTimer, nullptr); // sync is off with an empty data set
    EXPECT_NE(controller->syncService, nullptr);
}
} // namespace
