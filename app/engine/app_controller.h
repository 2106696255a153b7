#pragma once

#include "model/accessors.h"
#include "model/definitions.h"
#include "model/record_store.h"
#include "store/data_folder.h"
#include "store/load_store.h"
#include "sync/sync_service.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>

class DocumentWriteQueue;

// The application state every screen shares. Notifies its listeners (changed()) after
// loading, after every persist and when the sync state or the language changes.
class AppController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loaded MEMBER loaded NOTIFY changed)
    Q_PROPERTY(bool syncing MEMBER syncing NOTIFY changed)

public:
    static constexpr std::chrono::seconds periodicSyncInterval{600};

    explicit AppController(QObject *parent = nullptr);
    ~AppController() override;

    const AppDefinition *definition = nullptr;
    DataFolder dataFolder;
    std::unique_ptr<RecordStore> store;
    bool loaded = false;
    // Documents found at load that could not be read whole (the home screen says so).
    QList<UnreadableDocument> unreadableDocuments;
    std::unique_ptr<SyncService> syncService;
    QTimer *periodicSyncTimer = nullptr;
    QTimer *syncDebounceTimer = nullptr;
    bool syncing = false;
    bool applyingRemote = false;

    // Calls every listener.
    void notify() { Q_EMIT changed(); }

    // The queue every document write of this controller goes through.
    DocumentWriteQueue &writeQueue();

Q_SIGNALS:
    void changed();
    // After persist wrote the documents of these dirty keys.
    void persisted(const QStringList &keys);

private:
    DocumentWriteQueue *m_writeQueue = nullptr;
};

// Gives every field of a new controller its value at creation.
void initAppController(AppController *controller, const AppDefinition &definition);
// The start-up sequence: load the store, read the sync state, start automatic sync.
QCoro::Task<> startAppController(AppController *controller);
// Ticks of the periodic sync timer.
void onPeriodicSyncTick(AppController *controller);

// The queries that read the controller's current store.
inline bool recordIsNew(const AppController &c, const Record &r) { return recordIsNew(*c.store, r); }
inline Record newRecord(const AppController &c, const CollectionDefinition &coll, const Values &initial = {})
{
    return newRecord(*c.store, coll, initial);
}
inline QList<RecordReference> referencesTo(const AppController &c, const Record &r)
{
    return referencesTo(*c.definition, *c.store, r);
}
