/*
 * Hands QML's App singleton the controller already provided to the engine.
 */
#include "screens/app_singleton.h"

#include "ui/qml_engine_objects.h"

AppController *AppSingleton::create(QQmlEngine *engine, QJSEngine *)
{
    return providedQmlObject<AppController>(engine);
}
