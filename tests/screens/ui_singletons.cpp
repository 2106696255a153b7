#include "ui_singletons.h"

#include "platform/system_appearance.h"
#include "ui/translator_bridge.h"
#include "ui/ui_theme.h"

#include <QCoreApplication>
#include "ui/ui_setup.h"
#include <QQuickStyle>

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
