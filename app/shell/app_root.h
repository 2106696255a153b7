#pragma once

#include <QString>
#include <QUrl>

class AppController;
struct AppDefinition;

// "Tarnwell – velmora": the display name and the maker.
QString appWindowTitle(const AppDefinition &definition);

inline QUrl appRootUrl()
{
    return QUrl(QStringLiteral("qrc:/tarnwell/shell/qml/AppRoot.qml"));
}

// Registers the controller as the QML singleton `App`, the shell's view-model types and
// the screens' types.
// Call once per process.
void registerShellQml(AppController *controller);
