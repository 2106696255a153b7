#include "engine/app_controller.h"

#include "model/async.h"
#include "store/load_store.h"

AppController::AppController(QObject *parent) : QObject(parent) {}

AppController::~AppController() = default;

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
    if (sync.isSyncOn()) {
        detach(syncNow(controller), QStringLiteral("Sync"));
        auto *timer = new QTimer(controller);
        timer->setInterval(AppController::periodicSyncInterval);
        QObject::connect(timer, &QTimer::timeout, controller, [controller] { onPeriodicSyncTick(controller); });
        timer->start();
        controller->periodicSyncTimer = timer;
    }
}
