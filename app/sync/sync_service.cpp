#include "sync/sync_service.h"

#include "engine/app_controller.h"
#include "model/async.h"

#include <QTimer>

SyncService &createSyncService(AppController *controller)
{
    if (!controller->syncService)
        controller->syncService = std::make_unique<SyncService>();
    return *controller->syncService;
}

void scheduleSyncAfterChange(AppController *controller)
{
    if (controller->applyingRemote || !controller->syncService || !controller->syncService->isSyncOn())
        return;
    if (!controller->syncDebounceTimer) {
        auto *timer = new QTimer(controller);
        timer->setSingleShot(true);
        timer->setInterval(syncDebounceDelay);
        QObject::connect(timer, &QTimer::timeout, controller,
                         [controller] { detach(syncNow(controller), QStringLiteral("Sync")); });
        controller->syncDebounceTimer = timer;
    }
    controller->syncDebounceTimer->start(); // a pending one starts over
}

QCoro::Task<> syncNow(AppController *)
{
    co_return;
}
