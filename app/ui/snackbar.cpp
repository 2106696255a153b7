/*
 * Hands each engine the Snackbar given to it, or null.
 */
#include "ui/snackbar.h"

#include "ui/qml_engine_objects.h"

Snackbar *Snackbar::create(QQmlEngine *engine, QJSEngine *)
{
    return providedQmlObject<Snackbar>(engine);
}
