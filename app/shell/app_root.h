#pragma once

#include <QString>

class AppController;
class QQmlEngine;
class QQuickView;
class QuickPageHost;
struct AppDefinition;

// "Tarnwell – velmora": the display name and the maker.
QString appWindowTitle(const AppDefinition &definition);

// Gives the engine the controller (the QML singleton `App`), the page host the screens show
// their pages on (`RecordPages`) and a sample-data runner for the controller (`SampleData`).
// Call before the engine loads its first component.
void provideShellQml(QQmlEngine *engine, AppController *controller, QuickPageHost *pages);

// Makes AppRoot the view's root. False (with the errors logged) when it could not be made.
bool loadAppRoot(QQuickView &view);
