#include "shell/app_services.h"

#include "dealership/dealership_definition.h"
#include "engine/app_controller.h"
#include "documents/print_flow.h"
#include "exchange/backup.h"
#include "exchange/collection_import.h"
#include "exchange/csv_export.h"
#include "platform/keychain_secure_store.h"
#include "platform/network_http_getter.h"
#include "platform/network_sync_http_client.h"
#include "platform/qt_file_dialogs.h"
#include "platform/system_appearance.h"
#include "platform/system_print_service.h"
#include "screens/collection_list_model.h"
#include "screens/quick_page_host.h"
#include "shell/app_root.h"
#include "store/local_values_secure_store.h"
#include "store/secure_values.h"
#include "text/language.h"
#include "text/translate.h"
#include "ui/snackbar.h"
#include "ui/translator_bridge.h"

using namespace Qt::StringLiterals;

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
    // The language choice and the device id are no secret: without a keyring they are kept
    // in the data folder instead of being forgotten.
    services.secureStore = std::make_unique<LocalValuesSecureStore>(
        std::make_unique<KeychainSecureStore>(QStringLiteral("tarnwell")), dealershipDefinition().id,
        QSet<QString>{languageStoreKey, deviceIdStoreKey});
    services.sync.client = std::make_shared<NetworkSyncHttpClient>();
    return services;
}

std::unique_ptr<HttpGetter> AppServices::platformHttpGetter()
{
    return std::make_unique<NetworkHttpGetter>();
}

AppServices::AppServices(EngineServices engine, QObject *parent, std::unique_ptr<HttpGetter> http)
    : QObject(parent), m_engine(std::move(engine)), m_http(std::move(http))
{
    m_controller = new AppController(this);
    initAppController(m_controller, dealershipDefinition());
    detach(startAppController(m_controller), QStringLiteral("Start-up"));

    m_appearance = createPlatformAppearance(m_controller);
    m_ui = createUiServices(m_controller, m_appearance, appLanguageSource());
    QObject::connect(&LanguageState::instance(), &LanguageState::changed, m_ui.translator,
                     &TranslatorBridge::languageChanged);
    m_pageHost = new QuickPageHost(m_controller, m_controller);
    m_failures.emplace([snackbar = m_ui.snackbar](const QString &message) { snackbar->show(message); });

    ScreenServices screens;
    screens.pageHost = m_pageHost;
    screens.actionForm = actionFormHookEntry;
    screens.httpGetter = m_http.get();
    screens.printDocument = printFlow(new SystemPrintService(this));
    fillExchangeHooks(screens);
    m_screens.emplace(std::move(screens));
}

void AppServices::provideQml(QQmlEngine *engine) const
{
    provideUiServices(engine, m_ui);
    provideShellQml(engine, m_controller, m_pageHost);
}

void AppServices::fillExchangeHooks(ScreenServices &screens)
{
    m_fileDialogs = std::make_unique<QtFileDialogs>();
    FileDialogs *dialogs = m_fileDialogs.get();
    Snackbar *snackbar = m_ui.snackbar;
    // Import and restore report their outcome; export and backup only a failure to save.
    screens.fileDialogs = dialogs;
    screens.importCollection = [dialogs, snackbar](QObject *context, AppController *controller,
                                                   QString key) -> QCoro::Task<> {
        // The list screen shows the import while it runs and may cancel it; it may also close.
        QPointer<CollectionListModel> screen = qobject_cast<CollectionListModel *>(context);
        ImportControl control;
        control.started = [screen, cancelled = control.cancelled] {
            if (screen)
                screen->beginBusy(translate(u"Importing…"_s), [cancelled] { cancelled->store(true); });
        };
        QCoro::Task<std::optional<QString>> importing = importFromFile(*dialogs, controller, std::move(key), control);
        const std::optional<QString> notice = co_await std::move(importing);
        if (screen)
            screen->endBusy();
        if (notice)
            snackbar->show(*notice);
    };
    screens.exportCollection = [dialogs](QObject *, AppController *controller, QString key) -> QCoro::Task<> {
        co_await exportCollectionCsv(*dialogs, *controller, std::move(key));
    };
    screens.saveBackup = [dialogs](QObject *, AppController *controller) -> QCoro::Task<> {
        co_await saveBackup(*dialogs, controller);
    };
    screens.restoreBackup = [dialogs, snackbar](QObject *, AppController *controller) -> QCoro::Task<> {
        const std::optional<QString> notice = co_await restoreBackup(*dialogs, controller);
        if (notice)
            snackbar->show(*notice);
    };
}

AppServices::~AppServices()
{
    // The screens' services name objects that go with the controller: let go of them first.
    m_screens.reset();
    m_failures.reset();
    // The controller lets its start-up and its writes finish while the engine's services
    // (the secure store, the data root) are still in place.
    delete m_controller;
    m_controller = nullptr;
}
