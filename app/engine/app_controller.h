#pragma once

#include "model/accessors.h"
#include "model/definitions.h"
#include "model/record_store.h"
#include "store/data_folder.h"
#include "store/document_write_queue.h"
#include "store/load_store.h"
#include "sync/sync_service.h"
#include "text/value_formatter.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class SyncStoreAdapter;

// The application state every screen shares, and the only code that changes it. Notifies
// its listeners (changed()) after loading, after every persist and when the sync state or
// the language changes.
//
// The store object lives as long as the controller: a restore or a load replaces its
// contents in place, so a `RecordStore&` taken from store() stays valid across any wait.
// Its tables and records do not: whoever waits takes them from the store again afterwards.
class AppController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY changed)
    Q_PROPERTY(bool syncing READ isSyncing NOTIFY changed)

public:
    static constexpr std::chrono::seconds periodicSyncInterval{600};

    explicit AppController(QObject *parent = nullptr);
    ~AppController() override;

    // Gives every part of the state its value at creation: the definition, the data folder,
    // an empty store, nothing loaded, no sync service, no timers.
    void init(const AppDefinition &definition);

    const AppDefinition &definition() const { return *m_definition; }
    bool hasDefinition() const { return m_definition != nullptr; }
    RecordStore &store() { return m_store; }
    const RecordStore &store() const { return m_store; }
    DataFolder &dataFolder() { return m_dataFolder; }
    const DataFolder &dataFolder() const { return m_dataFolder; }
    bool isLoaded() const { return m_loaded; }
    bool isSyncing() const { return m_syncing; }
    // True while a sync run writes the documents it applied.
    bool isApplyingRemote() const { return m_applyingRemote; }
    // Documents found at load that could not be read whole (the home screen says so).
    const QList<UnreadableDocument> &unreadableDocuments() const { return m_unreadableDocuments; }
    QTimer *periodicSyncTimer() const { return m_periodicSyncTimer; }
    QTimer *syncDebounceTimer() const { return m_syncDebounceTimer; }

    // The sync engine, made at its first use from the process's services.
    SyncService &syncService();
    // Nothing until the first use.
    SyncService *existingSyncService() const { return m_syncService.get(); }
    // Puts a sync engine made elsewhere (a test's, the screenshots') in place.
    void installSyncService(std::unique_ptr<SyncService> service);

    // The queue every document write of this controller goes through.
    DocumentWriteQueue &writeQueue();

    // Calls every listener.
    void notify() { Q_EMIT changed(); }

    // --- Operations: the only ways the running state changes ---

    // Builds a fresh store from the data folder's documents and puts its contents in place,
    // sets up the language and announces the loaded state. A document that is there but
    // cannot be read whole never stops the start: it is listed in unreadableDocuments() and
    // kept aside.
    QCoro::Task<> load();
    // The start-up sequence: load the store, read the sync state, start automatic sync.
    QCoro::Task<> start();

    // Draws the number of a new numbered record, checks required fields and the collection's
    // rule, stores the record and persists. Throws UserError when a check fails. `record` is
    // updated in place before the first wait (a drawn number stays in it even when a check
    // fails) and not touched afterwards; the saved record is returned.
    QCoro::Task<Record> save(Record &record);
    // Refuses with UserError while records outside the record's own children refer to it or
    // to one of its descendants; otherwise removes it with its child records at every depth
    // and persists.
    QCoro::Task<> remove(Record record);
    // Writes every document marked changed, one after another, in the order they were
    // marked, tells the listeners what was persisted and notifies. A failed write puts the
    // failed document and every one not yet written back at the front of the marks and
    // throws UserError.
    QCoro::Task<> persist();
    // Inserts the app definition's sample records and writes every collection.
    QCoro::Task<> addSampleData();

    // A restore: writes the documents together (all or nothing), then puts the store's
    // contents in place of the running ones and announces the keys as persisted. A failed
    // write throws and changes nothing.
    QCoro::Task<> replaceStore(std::unique_ptr<RecordStore> store, QList<std::pair<QString, QByteArray>> documents,
                               QStringList keys);

    // The store as a sync run sees it.
    SyncStoreAdapter syncStoreAdapter();
    // Writes what a sync run applied to the store; the listeners take it as sync's own write.
    QCoro::Task<> persistApplied();

    // One sync run; a request that comes while one runs is remembered and runs after it.
    QCoro::Task<> syncNow();
    // Sets sync up, starts the periodic timer and runs once. Throws what set-up throws.
    QCoro::Task<> turnOnSync(QString password, bool reset, QString accountKey);
    // Stops the timers and forgets the state and the keys; records stay.
    QCoro::Task<> turnOffSync();
    // (Re)starts the periodic timer.
    void startPeriodicSync();
    // After the keys were written: starts the debounce over when sync is on, unless the
    // write was the one a run made of the documents it applied.
    void scheduleSyncAfterChange(const QStringList &keys);
    // Ticks of the periodic sync timer.
    void onPeriodicSyncTick();

Q_SIGNALS:
    void changed();
    // After persist wrote the documents of these dirty keys.
    void persisted(const QStringList &keys);

private:
    QCoro::Task<> startSteps();

    friend struct AppControllerTestAccess; // tests put the state in the shape they need

    const AppDefinition *m_definition = nullptr;
    DataFolder m_dataFolder;
    RecordStore m_store;
    bool m_loaded = false;
    QList<UnreadableDocument> m_unreadableDocuments;
    std::unique_ptr<SyncService> m_syncService;
    QTimer *m_periodicSyncTimer = nullptr;
    QTimer *m_syncDebounceTimer = nullptr;
    bool m_syncing = false;
    bool m_applyingRemote = false;
    // While start() runs: a controller that goes waits for it, as for its writes.
    bool m_starting = false;
    DocumentWriteQueue *m_writeQueue = nullptr;
};

// The operations under the names the screens and the dealership's actions call them by.
inline void initAppController(AppController *controller, const AppDefinition &definition)
{
    controller->init(definition);
}
inline QCoro::Task<> startAppController(AppController *controller) { return controller->start(); }
inline QCoro::Task<> loadStore(AppController *controller) { return controller->load(); }
inline void onPeriodicSyncTick(AppController *controller) { controller->onPeriodicSyncTick(); }
inline SyncService &createSyncService(AppController *controller) { return controller->syncService(); }

// The queries that read the controller's current store.
inline bool recordIsNew(const AppController &c, const Record &r) { return recordIsNew(c.store(), r); }
inline Record newRecord(AppController &c, const CollectionDefinition &coll, const Values &initial = {})
{
    return newRecord(c.store(), coll, initial);
}
inline QList<RecordReference> referencesTo(const AppController &c, const Record &r)
{
    return referencesTo(c.definition(), c.store(), r);
}
inline ValueFormatter formatterOf(const AppController &c) { return formatterOf(c.definition(), c.store()); }
inline QString formatFieldValue(const AppController &c, const Record &record, QStringView key)
{
    return formatFieldValue(c.definition(), c.store(), record, key);
}
inline QString recordTitle(const AppController &c, const Record *record)
{
    return recordTitle(c.definition(), c.store(), record);
}
inline QString formatComputedValue(const AppController &c, const Value &value, bool money)
{
    return formatComputedValue(c.definition(), c.store(), value, money);
}
// The compact JSON text of the document a dirty key names, from the controller's store.
inline QByteArray documentText(const AppController &c, const QString &key) { return documentText(c.store(), key); }
// The notice the home screen shows for the documents that could not be read.
inline QString unreadableDocumentsNotice(const AppController &c)
{
    return unreadableDocumentsNotice(c.unreadableDocuments(), c.dataFolder());
}
