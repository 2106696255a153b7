#pragma once

// Wiring of the shared UI services: fonts, QML singletons, the toolkit translator.

#include "ui/language_source.h"

#include <QString>

class QObject;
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

// Creates the services under parent and registers them as the QML singletons `Theme`, `Tr`
// and `Snackbar` of module "Tarnwell" 1.0. Call once per process.
UiServices createUiServices(QObject *parent, SystemAppearance *appearance, LanguageSource languages);
