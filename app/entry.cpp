// The app library's exported symbols, which the host resolves after loading it.
#include "model/logging.h"
#include "shell/app_main.h"

#include <exception>

namespace {
AppController *running = nullptr;
}

extern "C" Q_DECL_EXPORT int tarnwell_app_main(QQuickView *view)
{
    try {
        running = appMain(view)->controller();
        return 0;
    } catch (const std::exception &e) {
        qCCritical(lcShell, "Tarnwell could not start: %s", e.what());
        return 1;
    }
}

// Called by the host after its event loop has ended, before the process exits.
extern "C" Q_DECL_EXPORT void tarnwell_app_exit()
{
    if (!running)
        return;
    try {
        if (!finishAppMain(running))
            qCWarning(lcShell, "Some changes were still being saved when Tarnwell closed");
    } catch (const std::exception &e) {
        qCCritical(lcShell, "Saving at exit failed: %s", e.what());
    }
}
