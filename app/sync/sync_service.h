#pragma once

#include <QCoroTask>

#include <chrono>

class AppController;

// The sync engine owned by the controller, made at its first use.
class SyncService {
public:
    virtual ~SyncService() = default;
    virtual QCoro::Task<> loadSyncState() { co_return; }
    virtual bool isSyncOn() const { return false; }
};

SyncService &createSyncService(AppController *controller);
// A burst of local changes leads to one sync this long after the last of them.
inline constexpr std::chrono::seconds syncDebounceDelay{8};
// After local changes were written: starts the debounce over when sync is on. Changes
// that sync itself applied lead to no further sync.
void scheduleSyncAfterChange(AppController *controller);
// One sync run; returns at once while a run is in progress.
QCoro::Task<> syncNow(AppController *controller);
