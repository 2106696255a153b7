/*
 * Builds one set of UI services per process, on first use, with a light, non-animated theme. Each
 * QQmlEngine then gets a copy of those services with a TranslatorBridge of its own, parented to
 * that engine. The static initializer runs once, so QCoreApplication must exist before the first
 * call.
 */
#include "ui_singletons.h"

#include "platform/system_appearance.h"
#include "ui/qml_engine_objects.h"
#include "ui/translator_bridge.h"
#include "ui/ui_theme.h"

#include <QCoreApplication>
#include <QQmlEngine>

const UiServices &uiSingletons()
{
    static const UiServices services = [] {
        useApplicationStyle();
        QObject *owner = QCoreApplication::instance();
        auto *appearance = new SystemAppearance(false, owner);
        UiServices s = createUiServices(owner, appearance, standaloneLanguageSource());
        s.theme->setAnimated(false);
        return s;
    }();
    return services;
}

QQmlEngine *newUiEngine(QObject *parent)
{
    auto *engine = new QQmlEngine(parent);
    provideUiSingletons(engine);
    return engine;
}

void provideUiSingletons(QQmlEngine *engine)
{
    // A copy of the shared struct, so replacing its translator here leaves the process-wide
    // services unchanged.
    UiServices services = uiSingletons();
    services.translator = new TranslatorBridge(standaloneLanguageSource(), engine);
    provideUiServices(engine, services);
}

TranslatorBridge *translatorOf(QQmlEngine *engine)
{
    return providedQmlObject<TranslatorBridge>(engine);
}
