// The app library's one exported symbol, which the host resolves after loading it.
#include "shell/app_main.h"

#include <QtGlobal>

#include <exception>

extern "C" Q_DECL_EXPORT int tarnwell_app_main(QQuickView *view)
{
    try {
        appMain(view);
        return 0;
    } catch (const std::exception &e) {
        qCritical("Tarnwell could not start: %s", e.what());
        return 1;
    }
}
