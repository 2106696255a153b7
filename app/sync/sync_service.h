#pragma once

#include <QCoroTask>

class AppController;

// The sync engine owned by the controller, made at its first use.
class SyncService {
public:
    virtual ~SyncService() = default;
    virtual QCoro::Task<> loadSyncState() { co_return; }
    virtual bool isSyncOn() const { return false; }
};

SyncService &createSyncService(AppController *controller);
// One sync run; returns at once while a run is in progress.
QCoro::Task<> syncNow(AppController *controller);
