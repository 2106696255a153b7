/*
 * Names the window after the app and hands the controller, the page host and a sample-data runner
 * to the QML engine, then loads AppRoot from the module.
 */
#include "shell/app_root.h"

#include "engine/app_controller.h"
#include "model/definitions.h"
#include "screens/quick_page_host.h"
#include "shell/sample_data_runner.h"
#include "ui/qml_engine_objects.h"
#include "ui/ui_setup.h"

QString appWindowTitle(const AppDefinition &definition)
{
    // The en dash separates the definition's display name from the fixed maker name.
    return definition.displayName + QStringLiteral(" \u2013 velmora");
}

void provideShellQml(QQmlEngine *engine, AppController *controller, QuickPageHost *pages)
{
    provideQmlObject(engine, controller);
    provideQmlObject(engine, pages);
    // With the controller: a run still adding records when the engine goes finishes.
    provideQmlObject(engine, new SampleDataRunner(controller, controller));
}

bool loadAppRoot(QQuickView &view)
{
    return loadFromModule(view, QStringLiteral("Tarnwell"), QStringLiteral("AppRoot"));
}
