#include "engine/app_controller.h"

#include "model/async.h"
#include "store/document_write_queue.h"
#include "store/load_store.h"
#include "sync/sync_service.h"

AppController::AppController(QObject *parent) : QObject(parent)
{
    // Sync scheduling follows what was written; persist knows nothing of sync.
    connect(this, &AppController::persisted, this, [this](const QStringList &keys) { scheduleSyncAfterChange(this, keys); });
}

DocumentWriteQueue &AppController::writeQueue()
{
    if (!m_writeQueue)
        m_writeQueue = new DocumentWriteQueue(this);
    return *m_writeQueue;
}

AppController::~AppController()
{
    // A write still on a worker would come back to a queue that is gone: a controller
    // that goes (the program's at exit, a test's) lets its writes finish first.
    if (m_writeQueue && m_writeQueue->isBusy())
        m_writeQueue->waitUntilIdle(std::chrono::seconds(10));
}

void initAppController(AppController *controller, const AppDefinition &definition)
{
    controller->definition = &definition;
    controller->dataFolder = createDataFolder(definition.id);
    controller->store = std::make_unique<RecordStore>();
    controller->store->reset();
    controller->loaded = false;
    controller->syncService.reset();
    controller->periodicSyncTimer = nullptr;
    controller->syncDebounceTimer = nullptr;
    controller->syncing = false;
    controller->applyingRemote = false;
}

void onPeriodicSyncTick(AppController *controller)
{
    detach(syncNow(controller), QStringLiteral("Periodic sync"));
}

QCoro::Task<> startAppController(AppController *controller)
{
    co_await loadStore(controller);
    SyncService &sync = createSyncService(controller);
    co_await sync.loadSyncState();
    if (const std::optional<UnreadableDocument> &state = sync.unreadableState()) {
        controller->unreadableDocuments.append(*state);
        controller->notify();
    }
    if (sync.isSyncOn()) {
        detach(syncNow(controller), QStringLiteral("Sync"));
        startPeriodicSync(controller);
    }
}
