#include "sync/sync_service.h"

#include "engine/app_controller.h"

SyncService &createSyncService(AppController *controller)
{
    if (!controller->syncService)
        controller->syncService = std::make_unique<SyncService>();
    return *controller->syncService;
}

QCoro::Task<> syncNow(AppController *)
{
    co_return;
}
