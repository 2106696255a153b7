#include "shell/app_main.h"

#include "dealership/dealership_definition.h"
#include "model/async.h"
#include "screens/action_form_hook.h"
#include "screens/screen_types.h"
#include "shell/app_controller.h"
#include "text/translate.h"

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
} // namespace

AppController *appMain(QQuickView *view)
{
    ensureToolkit();
    const AppDefinition &definition = dealershipDefinition();

    auto *controller = new AppController(QCoreApplication::instance());
    initAppController(controller, definition);

    detach(startAppController(controller), QStringLiteral("Start-up"));

    qmlRegisterSingletonInstance("Tarnwell", 1, 0, "App", controller);
    registerScreenTypes();
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl(QStringLiteral("qrc:/tarnwell/shell/qml/AppRoot.qml")));

    setActionFormHook(actionFormHookEntry);
    setTranslateHook(initialTranslateHook);
    return controller;
}
