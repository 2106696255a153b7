#pragma once

#include <QString>
#include <QUrl>

class AppController;
class QuickPageHost;
struct AppDefinition;

// "Tarnwell – velmora": the display name and the maker.
QString appWindowTitle(const AppDefinition &definition);

inline QUrl appRootUrl()
{
    return QUrl(QStringLiteral("qrc:/tarnwell/shell/qml/AppRoot.qml"));
}

// Registers the controller as the QML singleton `App`, the shell's view-model types and
// the screens' types with the page host the screens show their pages on.
// Call once per process.
void registerShellQml(AppController *controller, QuickPageHost *pages);
