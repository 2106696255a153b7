#pragma once

#include "engine/engine_services.h"
#include "model/async.h"
#include "screens/screen_services.h"
#include "shell/http_getter.h"
#include "ui/ui_setup.h"

#include <QObject>

#include <memory>
#include <optional>

class AppController;
class FileDialogs;
class QQmlEngine;
class QuickPageHost;
class SystemAppearance;

// The composition root: every platform service and hook of the running program is built
// here, once, and handed to the controller and the screens. What it installs lasts as
// long as it does. A new platform service is added as a member here (the engine's in
// EngineServices, the screens' in ScreenServices) and filled in build().
class AppServices : public QObject {
    Q_OBJECT

public:
    // The engine's services of the real program: the user's keyring and data folder.
    static EngineServices platformEngineServices();
    // The update check's request over the network; tests pass none, so nothing leaves the machine.
    static std::unique_ptr<HttpGetter> platformHttpGetter();

    // Builds the controller and the UI services over the engine services; the parent owns it.
    AppServices(EngineServices engine, QObject *parent, std::unique_ptr<HttpGetter> http = platformHttpGetter());
    ~AppServices() override;

    AppController *controller() const { return m_controller; }
    const UiServices &ui() const { return m_ui; }
    QuickPageHost *pageHost() const { return m_pageHost; }
    // Gives the engine what the QML singletons stand for; before it loads AppRoot.
    void provideQml(QQmlEngine *engine) const;

private:
    // Import, export, backup and restore, with the platform's file dialogs.
    void fillExchangeHooks(ScreenServices &screens);

    EngineServicesScope m_engine;
    AppController *m_controller = nullptr;
    SystemAppearance *m_appearance = nullptr;
    UiServices m_ui;
    QuickPageHost *m_pageHost = nullptr;
    std::unique_ptr<HttpGetter> m_http;
    std::unique_ptr<FileDialogs> m_fileDialogs;
    std::optional<FailureReporterScope> m_failures;
    std::optional<ScreenServicesScope> m_screens;
};
