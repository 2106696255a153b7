#include "shell/app_services.h"

#include "dealership/dealership_definition.h"
#include "engine/app_controller.h"
#include "platform/keychain_secure_store.h"
#include "platform/network_sync_http_client.h"
#include "platform/system_appearance.h"
#include "screens/quick_page_host.h"
#include "shell/app_root.h"
#include "text/language.h"
#include "ui/snackbar.h"
#include "ui/translator_bridge.h"

namespace {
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

EngineServices AppServices::platformEngineServices()
{
    EngineServices services;
    services.secureStore = std::make_unique<KeychainSecureStore>(QStringLiteral("tarnwell"));
    services.sync.client = std::make_shared<NetworkSyncHttpClient>();
    return services;
}

AppServices::AppServices(EngineServices engine, QObject *parent) : QObject(parent), m_engine(std::move(engine))
{
    m_controller = new AppController(this);
    initAppController(m_controller, dealershipDefinition());
    detach(startAppController(m_controller), QStringLiteral("Start-up"));

    m_appearance = createPlatformAppearance(m_controller);
    m_ui = createUiServices(m_controller, m_appearance, appLanguageSource());
    QObject::connect(&LanguageState::instance(), &LanguageState::changed, m_ui.translator,
                     &TranslatorBridge::languageChanged);
    m_pageHost = new QuickPageHost(m_controller, m_controller);
    registerShellQml(m_controller, m_pageHost);
    m_failures.emplace([snackbar = m_ui.snackbar](const QString &message) { snackbar->show(message); });

    ScreenServices screens;
    screens.pageHost = m_pageHost;
    screens.actionForm = actionFormHookEntry;
    m_screens.emplace(std::move(screens));
}

AppServices::~AppServices()
{
    // The screens' services name objects that go with the controller: let go of them first.
    m_screens.reset();
    m_failures.reset();
}
