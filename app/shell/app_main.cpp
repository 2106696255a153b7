#include "shell/app_main.h"

#include "engine/app_controller.h"
#include "model/async.h"
#include "shell/app_root.h"
#include "shell/app_services.h"
#include "store/document_write_queue.h"
#include "engine/record_operations.h"
#include "ui/ui_theme.h"

#include <QCoreApplication>
#include "ui/ui_setup.h"
#include <QQuickStyle>
#include <QQuickView>

namespace {
void ensureToolkit()
{
    Q_ASSERT(QCoreApplication::instance());
    useApplicationStyle();
}
} // namespace

AppServices *appMain(QQuickView *view, EngineServices engine, std::unique_ptr<HttpGetter> http)
{
    ensureToolkit();
    auto *services = new AppServices(std::move(engine), QCoreApplication::instance(), std::move(http));
    const AppDefinition &definition = services->controller()->definition();
    view->setTitle(appWindowTitle(definition));
    view->setColor(services->ui().theme->pageBackground());
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    services->provideQml(view->engine());
    loadAppRoot(*view);
    return services;
}

bool finishAppMain(AppController *controller, std::chrono::milliseconds limit)
{
    // Marks an earlier failed persist left behind would otherwise be lost; before the
    // load has finished the store is not the user's data and must not be written.
    if (controller->isLoaded() && !controller->store().dirty.isEmpty())
        detach(persist(controller), QStringLiteral("Saving at exit"));
    return controller->writeQueue().waitUntilIdle(limit);
}
