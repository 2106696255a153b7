/*
 * Drives sync for a controller. Local writes restart a single-shot debounce timer that runs
 * syncNow, and a repeating timer calls the periodic tick. syncNow guards itself with
 * controller->syncing, so a request during a run only sets syncRequested, and the running loop
 * picks it up. applyingRemote and ownPersistKeys let a run's own persist of applied documents skip
 * scheduling another sync.
 */
#include "sync/sync_control.h"

#include "engine/app_controller.h"
#include "model/async.h"
#include "model/logging.h"
#include "sync/sync_error.h"
#include "sync/sync_service.h"
#include "sync/sync_store_adapter.h"

#include <QTimer>

SyncDelays &syncDelays()
{
    // One shared instance for every controller; tests change its fields.
    static SyncDelays delays;
    return delays;
}

void scheduleSyncAfterChange(AppController *controller, const QStringList &keys)
{
    SyncService *service = controller->syncService.get();
    if (!service || !service->isSyncOn())
        return;
    // The run's own write of what it applied starts nothing; a user's save that overlaps
    // it is a write of its own and does.
    if (controller->applyingRemote && service->ownPersistKeys && *service->ownPersistKeys == keys) {
        service->ownPersistKeys.reset();
        return;
    }
    if (!controller->syncDebounceTimer) {
        // Created on first use and parented to the controller, so it goes away with it.
        auto *timer = new QTimer(controller);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, controller,
                         [controller] { detach(syncNow(controller), QStringLiteral("Sync")); });
        controller->syncDebounceTimer = timer;
    }
    // The interval is read each time, so changed delays take effect on the next restart.
    controller->syncDebounceTimer->setInterval(syncDelays().debounce);
    controller->syncDebounceTimer->start(); // a pending one starts over
}

void startPeriodicSync(AppController *controller)
{
    if (!controller->periodicSyncTimer) {
        auto *timer = new QTimer(controller);
        QObject::connect(timer, &QTimer::timeout, controller, [controller] { onPeriodicSyncTick(controller); });
        controller->periodicSyncTimer = timer;
    }
    controller->periodicSyncTimer->setInterval(syncDelays().periodic);
    controller->periodicSyncTimer->start();
}

QCoro::Task<> syncNow(AppController *controller)
{
    SyncService &service = createSyncService(controller);
    // A request during a run only sets the flag on the service that the running loop checks.
    if (controller->syncing) {
        service.syncRequested = true;
        co_return;
    }
    controller->syncing = true;
    std::exception_ptr failure;
    try {
        // The sync state is loaded once per run, before any pass.
        co_await service.loadSyncState();
        bool notified = false;
        do {
            service.syncRequested = false;
            // Turning sync off during a run ends the loop before the next pass.
            if (!service.isSyncOn())
                break;
            // The card is notified once per run, not once per pass.
            if (!notified) {
                controller->notify(); // the card shows "Syncing…"
                notified = true;
            }
            SyncStoreAdapter adapter(controller);
            // A SyncError ends only this pass; any other exception leaves the loop and is rethrown
            // after cleanup.
            try {
                co_await service.runSync(adapter);
            } catch (const SyncError &e) {
                // Kept in the state's "error", where the card shows it.
                qCInfo(lcSync).noquote() << "Sync failed:" << e.message();
            }
        } while (service.syncRequested);
    } catch (...) {
        failure = std::current_exception();
    }
    // The flags are cleared and the card notified even after a failure, so it never stays at
    // "Syncing…".
    controller->applyingRemote = false;
    controller->syncing = false;
    controller->notify();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> turnOnSync(AppController *controller, QString password, bool reset, QString accountKey)
{
    SyncService &service = createSyncService(controller);
    // If set-up throws, no timer is started and no run happens.
    co_await service.setUpSync(password, reset, accountKey);
    startPeriodicSync(controller);
    controller->notify();
    co_await syncNow(controller);
}

QCoro::Task<> turnOffSync(AppController *controller)
{
    // The timers are stopped before the state is reset, so no tick starts a sync against it.
    if (controller->periodicSyncTimer)
        controller->periodicSyncTimer->stop();
    if (controller->syncDebounceTimer)
        controller->syncDebounceTimer->stop();
    co_await createSyncService(controller).resetSyncState();
    controller->notify();
}
