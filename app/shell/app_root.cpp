#include "shell/app_root.h"

#include "screens/record_screen_types.h"
#include "screens/screen_types.h"

#include "model/definitions.h"
#include "engine/app_controller.h"
#include "shell/home_view_model.h"
#include "shell/settings_view_model.h"

#include <QQmlEngine>

QString appWindowTitle(const AppDefinition &definition)
{
    return definition.displayName + QStringLiteral(" \u2013 velmora");
}

void registerShellQml(AppController *controller, QuickPageHost *pages)
{
    qmlRegisterSingletonInstance("Tarnwell", 1, 0, "App", controller);
    qmlRegisterType<HomeViewModel>("Tarnwell", 1, 0, "HomeViewModel");
    qmlRegisterType<SettingsViewModel>("Tarnwell", 1, 0, "SettingsViewModel");
    // The pages the home screen shows.
    registerScreenTypes();
    registerRecordScreenTypes(pages);
}
