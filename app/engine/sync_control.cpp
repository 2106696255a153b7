/*
 * Drives sync from the controller: a local save schedules a debounced sync, a repeating timer
 * starts one periodically, and turning sync on or off sets up or clears the service's state.
 * syncNow is the only runner. A call that arrives during a run just sets the service's
 * syncRequested flag, and the running loop goes round once more for it. While a run writes what it
 * applied, persistApplied records the keys in ownPersistKeys and sets m_applyingRemote, so
 * scheduleSyncAfterChange can tell that write from a user's save.
 */
#include "engine/sync_control.h"

#include "model/async.h"
#include "model/logging.h"
#include "sync/sync_error.h"
#include "sync/sync_service.h"
#include "sync/sync_store_adapter.h"

#include <QTimer>

SyncDelays &syncDelays()
{
    // One instance for the process, made on first use; each timer start reads it again, so a
    // changed delay applies from the next start.
    static SyncDelays delays;
    return delays;
}

void AppController::scheduleSyncAfterChange(const QStringList &keys)
{
    // With no service or with sync off, a change schedules nothing.
    SyncService *service = m_syncService.get();
    if (!service || !service->isSyncOn())
        return;
    // The run's own write of what it applied starts nothing; a user's save that overlaps
    // it is a write of its own and does.
    if (m_applyingRemote && service->ownPersistKeys && *service->ownPersistKeys == keys) {
        service->ownPersistKeys.reset();
        return;
    }
    // The debounce timer is made once, with the controller as its parent, and reused for every
    // later change.
    if (!m_syncDebounceTimer) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        // If a run is still going when the timer fires, syncNow only asks that run for another
        // round.
        QObject::connect(timer, &QTimer::timeout, this, [this] { detach(syncNow(), QStringLiteral("Sync")); });
        m_syncDebounceTimer = timer;
    }
    m_syncDebounceTimer->setInterval(syncDelays().debounce);
    m_syncDebounceTimer->start(); // a pending one starts over
}

void AppController::startPeriodicSync()
{
    if (!m_periodicSyncTimer) {
        auto *timer = new QTimer(this);
        QObject::connect(timer, &QTimer::timeout, this, [this] { onPeriodicSyncTick(); });
        m_periodicSyncTimer = timer;
    }
    m_periodicSyncTimer->setInterval(syncDelays().periodic);
    m_periodicSyncTimer->start();
}

void AppController::onPeriodicSyncTick()
{
    detach(syncNow(), QStringLiteral("Periodic sync"));
}

QCoro::Task<> AppController::syncNow()
{
    SyncService &service = syncService();
    // A run is in progress, so it is asked for one more round instead of a second run being
    // started.
    if (m_syncing) {
        service.syncRequested = true;
        co_return;
    }
    m_syncing = true;
    std::exception_ptr failure;
    try {
        co_await service.loadSyncState();
        bool notified = false;
        // Each round clears the flag first, so a request that arrives during the round brings
        // exactly one more round.
        do {
            service.syncRequested = false;
            if (!service.isSyncOn())
                break;
            // The card is notified once per run, not once per round.
            if (!notified) {
                notify(); // the card shows "Syncing…"
                notified = true;
            }
            SyncStoreAdapter adapter = syncStoreAdapter();
            try {
                co_await service.runSync(adapter);
            } catch (const SyncError &e) {
                // Kept in the state's "error", where the card shows it.
                qCInfo(lcSync).noquote() << "Sync failed:" << e.message();
            }
        } while (service.syncRequested);
    } catch (...) {
        // Other failures are held so that the flags below are cleared and the card updated before
        // the failure is rethrown.
        failure = std::current_exception();
    }
    // Reset after every run, so the next change is judged as a user's.
    m_applyingRemote = false;
    m_syncing = false;
    notify();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AppController::turnOnSync(QString password, bool reset, QString accountKey)
{
    SyncService &service = syncService();
    co_await service.setUpSync(password, reset, accountKey);
    // The periodic timer starts before the first run, so its cycle counts from set-up.
    startPeriodicSync();
    notify();
    co_await syncNow();
}

QCoro::Task<> AppController::turnOffSync()
{
    // Both timers stop before the state is reset, so neither of them starts another run
    // afterwards.
    if (m_periodicSyncTimer)
        m_periodicSyncTimer->stop();
    if (m_syncDebounceTimer)
        m_syncDebounceTimer->stop();
    co_await syncService().resetSyncState();
    notify();
}

SyncStoreAdapter AppController::syncStoreAdapter()
{
    // The adapter works on the live store and is given persistApplied as its way to write what it
    // applied.
    return SyncStoreAdapter(m_store, *m_definition, [this] { return persistApplied(); });
}

QCoro::Task<> AppController::persistApplied()
{
    SyncService &service = syncService();
    // persist takes the marks before its first wait: these keys are what it writes.
    service.ownPersistKeys = m_store.dirty.keys();
    m_applyingRemote = true;
    std::exception_ptr failure;
    try {
        co_await persist();
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared whether or not persist threw, so a later user save schedules a sync again.
    m_applyingRemote = false;
    service.ownPersistKeys.reset();
    if (failure)
        std::rethrow_exception(failure);
}
