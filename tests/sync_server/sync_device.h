#pragma once

// One device of a sync account for tests and benchmarks: its own data folder, in-memory
// secure store, device id and clock, syncing through a server's base address.

#include "dealership/dealership_definition.h"
#include "support/controller_access.h"
#include "engine/app_controller.h"
#include "platform/network_sync_http_client.h"
#include "model/secure_store.h"
#include "engine/sync_control.h"
#include "sync/sync_service.h"

#include <QTemporaryDir>

#include <memory>

struct SyncDevice {
    explicit SyncDevice(const QString &baseAddress, std::shared_ptr<SyncHttpClient> http = {})
    {
        controller = std::make_unique<AppController>();
        initAppController(controller.get(), dealershipDefinition());
        controller->dataFolder().cachedDirectory = dir.path();
        AppControllerTestAccess::setLoaded(*controller, true);
        SyncServiceParts parts;
        parts.dataFolder = &controller->dataFolder();
        parts.secureStore = &secure;
        parts.http = http ? http : std::make_shared<NetworkSyncHttpClient>();
        parts.baseAddress = baseAddress;
        parts.clock = [this] {
            if (sharedClock)
                return (*sharedClock)++;
            return clockMs ? clockMs++ : QDateTime::currentMSecsSinceEpoch();
        };
        controller->installSyncService(std::make_unique<SyncService>(parts));
    }
    SyncService &sync() { return controller->syncService(); }
    RecordStore &store() { return controller->store(); }

    QTemporaryDir dir;
    MemorySecureStore secure;
    qint64 clockMs = 0; // 0: the system clock; else the next value it gives
    qint64 *sharedClock = nullptr; // when set, a clock the devices read in turn
    std::unique_ptr<AppController> controller;
};
