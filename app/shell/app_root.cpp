#include "shell/app_root.h"

#include "screens/record_screen_types.h"
#include "screens/screen_types.h"

#include "model/definitions.h"
#include "engine/app_controller.h"
#include "shell/dashboard_model.h"
#include "shell/home_view_model.h"
#include "shell/report_models.h"
#include "shell/sample_data_runner.h"
#include "shell/settings_view_model.h"
#include "shell/update_button_model.h"

#include <QQmlEngine>

QString appWindowTitle(const AppDefinition &definition)
{
    return definition.displayName + QStringLiteral(" \u2013 velmora");
}

void registerShellQml(AppController *controller, QuickPageHost *pages)
{
    qmlRegisterSingletonInstance("Tarnwell", 1, 0, "App", controller);
    qmlRegisterType<HomeViewModel>("Tarnwell", 1, 0, "HomeViewModel");
    qmlRegisterType<DashboardModel>("Tarnwell", 1, 0, "DashboardModel");
    qmlRegisterType<ReportsModel>("Tarnwell", 1, 0, "ReportsModel");
    qmlRegisterUncreatableType<ReportScreenModel>("Tarnwell", 1, 0, "ReportScreenModel",
                                                  QStringLiteral("Made by the reports screen"));
    qmlRegisterUncreatableType<ReportTableModel>("Tarnwell", 1, 0, "ReportTableModel",
                                                 QStringLiteral("Made by the report screen"));
    qmlRegisterType<UpdateButtonModel>("Tarnwell", 1, 0, "UpdateButtonModel");
    qmlRegisterSingletonInstance("Tarnwell", 1, 0, "SampleData", new SampleDataRunner(controller, controller));
    qmlRegisterType<SettingsViewModel>("Tarnwell", 1, 0, "SettingsViewModel");
    // The pages the home screen shows.
    registerScreenTypes();
    registerRecordScreenTypes(pages);
}
