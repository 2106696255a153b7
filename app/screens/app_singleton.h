#pragma once

// The controller as QML sees it: the singleton `App` of module Tarnwell, the controller
// given to the engine. The controller belongs to the engine library, which knows nothing
// of QML, so it is named here.

#include "engine/app_controller.h"

#include <QtQml/qqml.h>

struct AppSingleton {
    Q_GADGET
    QML_FOREIGN(AppController)
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON

public:
    static AppController *create(QQmlEngine *engine, QJSEngine *);
};
