#include "shell/app_main.h"

#include "dealership/dealership_definition.h"
#include "model/async.h"
#include "platform/system_appearance.h"
#include "screens/action_form_hook.h"
#include "shell/app_controller.h"
#include "shell/app_root.h"
#include "text/translate.h"
#include "ui/snackbar.h"
#include "ui/translator_bridge.h"
#include "ui/ui_setup.h"
#include "ui/ui_theme.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>

namespace {
void ensureToolkit()
{
    Q_ASSERT(QCoreApplication::instance());
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

// The interface languages as the UI sees them. Until the language module offers its
// options and change notification, the UI keeps the choice itself.
LanguageSource appLanguageSource()
{
    return standaloneLanguageSource();
}
} // namespace

AppController *appMain(QQuickView *view)
{
    ensureToolkit();
    const AppDefinition &definition = dealershipDefinition();

    auto *controller = new AppController(QCoreApplication::instance());
    initAppController(controller, definition);

    detach(startAppController(controller), QStringLiteral("Start-up"));

    auto *appearance = createPlatformAppearance(controller);
    const UiServices ui = createUiServices(controller, appearance, appLanguageSource());
    registerShellQml(controller);
    setFailureReporter([snackbar = ui.snackbar](const QString &message) { snackbar->show(message); });

    view->setTitle(appWindowTitle(definition));
    view->setColor(ui.theme->pageBackground());
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(appRootUrl());

    setActionFormHook(actionFormHookEntry);
    setTranslateHook(initialTranslateHook);
    return controller;
}
