#pragma once

#include "ui/ui_setup.h"

class QQmlEngine;

// The UI services (Theme, Tr, Snackbar) that every screen's QML uses, made once per
// process, light and without animation.
const UiServices &uiSingletons();

// A new engine with those services, but a `Tr` of its own (see provideUiSingletons).
QQmlEngine *newUiEngine(QObject *parent);
// Gives an engine made elsewhere the services above. `Tr` hands out a function of one
// engine (Tr.t), so each engine gets a translator bridge of its own, which it owns.
void provideUiSingletons(QQmlEngine *engine);
// The engine's own translator bridge.
TranslatorBridge *translatorOf(QQmlEngine *engine);
