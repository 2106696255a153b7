#pragma once

// Wiring of the shared UI services: fonts, QML singletons, the toolkit translator.

#include "ui/language_source.h"

#include <QString>
#include <QVariantMap>

class QObject;
class QQmlEngine;
class QQuickView;
class Snackbar;
class SystemAppearance;
class ToolkitTranslator;
class TranslatorBridge;
class UiTheme;

struct UiFonts {
    QString textFamily;
    QString iconFamily;
};

// Registers the compiled-in fonts (once per process) and makes the text family the
// application font.
UiFonts loadApplicationFonts();

struct UiServices {
    UiTheme *theme = nullptr;
    TranslatorBridge *translator = nullptr;
    Snackbar *snackbar = nullptr;
    ToolkitTranslator *toolkitTranslator = nullptr;
};

// Makes the application's control style (the Material style with our own tooltips, dialogs,
// menus, drawers, scroll bars and focus rings) the style of every engine made afterwards.
void useApplicationStyle();

// Creates the services under parent and installs the toolkit translator.
UiServices createUiServices(QObject *parent, SystemAppearance *appearance, LanguageSource languages);

// Gives the engine the services its QML singletons `Theme`, `Tr` and `Snackbar` stand for.
// Call before the engine loads its first component; services may serve several engines.
void provideUiServices(QQmlEngine *engine, const UiServices &services);

// Makes an object of the QML type typeName of the module uri the view's root, as
// QQuickView::setSource does with a file. False (with the errors logged) when it fails.
bool loadFromModule(QQuickView &view, const QString &uri, const QString &typeName,
                    const QVariantMap &initialProperties = {});
