#pragma once

#include "model/scoped_override.h"
#include "screens/action_form_hook.h"
#include "screens/collection_menu_actions.h"
#include "screens/print_hook.h"

#include <QString>

class AppController;
class HttpGetter;
class FileDialogs;
class PageHost;
class QObject;
class UrlLauncher;

// Work started from a screen (its UI context) on the controller; reports its outcome itself.
using ScreenTaskHook = std::function<QCoro::Task<>(QObject *context, AppController *controller)>;

// What the screens ask of the program around them. The composition root fills it once the
// window exists; tests fill it with fakes. Every member may be empty: no page host shows
// no page, no launcher means the system's, an empty hook does nothing.
struct ScreenServices {
    PageHost *pageHost = nullptr;
    UrlLauncher *urlLauncher = nullptr;
    PrintDocumentFunction printDocument;
    CollectionMenuHook importCollection;
    CollectionMenuHook exportCollection;
    ActionFormHook actionForm;
    // The settings screen's "Back up" and "Restore" buttons.
    ScreenTaskHook saveBackup;
    ScreenTaskHook restoreBackup;
    // The update check's request; none asks nothing. The server it asks, from the build.
    HttpGetter *httpGetter = nullptr;
    QString downloadServerBase = QStringLiteral(TARNWELL_DOWNLOAD_BASE);
    // The open and save dialogs of import, export and backup.
    FileDialogs *fileDialogs = nullptr;
};

// The services the screens use now.
const ScreenServices &screenServices();

// Makes the services the screens' own while the scope lives.
class ScreenServicesScope : ScopedOverride<ScreenServices> {
public:
    explicit ScreenServicesScope(ScreenServices services);
};
