/*
 * Builds, starts, restores and tears down the shared application state. init() must come first,
 * because load() and startSteps() dereference the definition it stores. start() wraps startSteps()
 * so that m_starting is true for the whole sequence; the destructor waits on that flag and on the
 * write queue. The write queue and the sync engine are made on first use. Every persisted()
 * signal, including the one a restore emits, is routed to sync scheduling by the constructor's
 * connection.
 */
#include "engine/app_controller.h"

#include "model/async.h"
#include "engine/sync_control.h"
#include "store/document_write_queue.h"
#include "store/load_store.h"
#include "sync/sync_http_client.h"
#include "sync/sync_service.h"
#include "sync/sync_store_adapter.h"
#include "text/language.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

AppController::AppController(QObject *parent) : QObject(parent)
{
    // Sync scheduling follows what was written; persist knows nothing of sync.
    connect(this, &AppController::persisted, this, [this](const QStringList &keys) { scheduleSyncAfterChange(keys); });
}

DocumentWriteQueue &AppController::writeQueue()
{
    // The queue is made on the first call, with the controller as its QObject parent so that Qt
    // deletes it together with the controller.
    if (!m_writeQueue)
        m_writeQueue = new DocumentWriteQueue(m_dataFolder, m_store, this);
    return *m_writeQueue;
}

AppController::~AppController()
{
    // The start-up and a write still on a worker would come back to a controller that is
    // gone: a controller that goes (the program's at exit, a test's) lets them finish first.
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    // Events are pumped in 50 ms slices so that the start coroutine can resume and finish. The
    // loop gives up after 10 seconds in all.
    while (m_starting && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // Pending writes then get up to another 10 seconds.
    if (m_writeQueue && m_writeQueue->isBusy())
        m_writeQueue->waitUntilIdle(std::chrono::seconds(10));
}

void AppController::init(const AppDefinition &definition)
{
    // Only the pointer is kept, so the definition must outlive the controller.
    m_definition = &definition;
    m_dataFolder = createDataFolder(definition.id);
    m_store.reset();
    m_loaded = false;
    m_unreadableDocuments.clear();
    // Dropping the service makes the next syncService() build one for this definition and data
    // folder.
    m_syncService.reset();
    m_periodicSyncTimer = nullptr;
    m_syncDebounceTimer = nullptr;
    m_syncing = false;
    m_applyingRemote = false;
}

SyncService &AppController::syncService()
{
    if (!m_syncService) {
        SyncServiceParts parts;
        // Without a definition the app id falls back to "tarnwell".
        parts.appId = m_definition ? m_definition->id : QStringLiteral("tarnwell");
        // The service holds a pointer into the controller's own folder member, so it depends on
        // the controller staying alive.
        parts.dataFolder = &m_dataFolder;
        parts.http = syncConnection().client;
        parts.baseAddress = syncBaseAddress();
        m_syncService = std::make_unique<SyncService>(std::move(parts));
    }
    return *m_syncService;
}

void AppController::installSyncService(std::unique_ptr<SyncService> service)
{
    m_syncService = std::move(service);
}

QCoro::Task<> AppController::load()
{
    LoadedStore read = co_await readStore(m_dataFolder, *m_definition);
    // The contents are moved into the existing store object, so references taken earlier from
    // store() stay valid.
    m_store.replaceContents(std::move(*read.store));
    m_unreadableDocuments = std::move(read.unreadable);
    co_await initLanguage();
    // Set only after both the read and the language set-up succeeded; a throw leaves it false.
    m_loaded = true;
    notify();
}

QCoro::Task<> AppController::start()
{
    m_starting = true;
    std::exception_ptr failure;
    try {
        co_await startSteps();
    } catch (...) {
        failure = std::current_exception();
    }
    m_starting = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AppController::startSteps()
{
    co_await load();
    SyncService &sync = syncService();
    co_await sync.loadSyncState();
    // An unreadable sync state is listed alongside the unreadable documents and announced to
    // listeners.
    if (const std::optional<UnreadableDocument> &state = sync.unreadableState()) {
        m_unreadableDocuments.append(*state);
        notify();
    }
    if (sync.isSyncOn()) {
        // Detached, so start() completes without waiting for the first sync run.
        detach(syncNow(), QStringLiteral("Sync"));
        startPeriodicSync();
    }
}

QCoro::Task<> AppController::replaceStore(std::unique_ptr<RecordStore> store,
                                          QList<std::pair<QString, QByteArray>> documents, QStringList keys)
{
    // The documents are written before anything in memory changes; if the write throws, the
    // running store is left as it was.
    QCoro::Task<> writing = writeQueue().writeTogether(std::move(documents));
    co_await std::move(writing);
    // Marks made meanwhile were of the store the files no longer hold.
    store->dirty.clear();
    m_store.replaceContents(std::move(*store));
    // Through the constructor's connection, this also restarts the sync debounce when sync is on.
    Q_EMIT persisted(keys);
    notify();
}
