#include "shell/app_main.h"

#include "dealership/dealership_definition.h"
#include "model/async.h"
#include "platform/keychain_secure_store.h"
#include "platform/system_appearance.h"
#include "screens/action_form_hook.h"
#include "engine/app_controller.h"
#include "shell/app_root.h"
#include "store/document_write_queue.h"
#include "store/record_operations.h"
#include "text/language.h"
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
SecureStoreMaker &secureStoreMaker()
{
    static SecureStoreMaker maker = [] { return std::make_unique<KeychainSecureStore>(QStringLiteral("tarnwell")); };
    return maker;
}

void ensureToolkit()
{
    Q_ASSERT(QCoreApplication::instance());
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

// The interface languages as the UI sees them: the language module's.
LanguageSource appLanguageSource()
{
    LanguageSource source;
    source.options = [] { return interfaceLanguages(); };
    source.current = [] { return currentLanguage(); };
    source.ready = [] { return translationsReady(); };
    source.choose = [](const QString &code) { detach(setLanguage(code), QStringLiteral("Language change")); };
    return source;
}
} // namespace

AppController *appMain(QQuickView *view)
{
    ensureToolkit();
    setSecureStore(secureStoreMaker()());
    const AppDefinition &definition = dealershipDefinition();

    auto *controller = new AppController(QCoreApplication::instance());
    initAppController(controller, definition);

    detach(startAppController(controller), QStringLiteral("Start-up"));

    auto *appearance = createPlatformAppearance(controller);
    const UiServices ui = createUiServices(controller, appearance, appLanguageSource());
    QObject::connect(&LanguageState::instance(), &LanguageState::changed, ui.translator,
                     &TranslatorBridge::languageChanged);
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

void setSecureStoreMaker(SecureStoreMaker maker)
{
    secureStoreMaker() = std::move(maker);
}

bool finishAppMain(AppController *controller, std::chrono::milliseconds limit)
{
    // Marks an earlier failed persist left behind would otherwise be lost; before the
    // load has finished the store is not the user's data and must not be written.
    if (controller->loaded && !controller->store->dirty.isEmpty())
        detach(persist(controller), QStringLiteral("Saving at exit"));
    return DocumentWriteQueue::of(controller).waitUntilIdle(limit);
}
