#include "screens/quick_page_host.h"
#include "screens/screen_services.h"
#include "model/secure_store.h"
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
    EngineServices engine;
    engine.secureStore = std::make_unique<MemorySecureStore>();
    std::unique_ptr<AppServices> services;
    QQuickView view;
    services.reset(appMain(&view, std::move(engine), nullptr));
    ASSERT_NE(services, nullptr);
    AppController *controller = services->controller();

    // appMain has returned: the root view is there, the screens' services are installed,
    // and the start-up is parked at its first wait.
    EXPECT_NE(view.rootObject(), nullptr);
    EXPECT_EQ(screenServices().pageHost, services->pageHost());
    EXPECT_TRUE(bool(screenServices().actionForm));
    EXPECT_FALSE(controller->isLoaded());
    EXPECT_EQ(controller->definition().id, u"tarnwell");
    EXPECT_EQ(controller->dataFolder().folderName, u"tarnwell");

    QSignalSpy changed(controller, &AppController::changed);
    ASSERT_TRUE(waitUntil([&] { return controller->isLoaded(); }));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(controller->periodicSyncTimer(), nullptr); // sync is off with an empty data set
    EXPECT_NE(controller->existingSyncService(), nullptr);
}
} // namespace
