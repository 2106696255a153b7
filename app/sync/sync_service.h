#pragma once

#include "model/json.h"
#include "store/load_store.h"
#include "sync/sync_state.h"
#include "sync/sync_transport.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QStringList>
#include <QString>

#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class SecureStore;
class SyncStoreAdapter;
struct DataFolder;

inline constexpr int syncBatchSize = 150;
// A run pulls at most this many pages; a server that says "more" for ever ends the run.
inline constexpr int syncMaxPullPages = 10000;

// What a service is built from; the controller fills it from the process's services.
struct SyncServiceParts {
    QString appId = QStringLiteral("tarnwell");
    DataFolder *dataFolder = nullptr;
    SecureStore *secureStore = nullptr;
    std::shared_ptr<SyncHttpClient> http;
    QString baseAddress;
    // Milliseconds since the Unix epoch.
    std::function<qint64()> clock;
};

// The sync engine owned by the controller, made at its first use: the state document,
// the keys and the transport.
class SyncService {
public:
    static inline const QString accountKeyEntry = QStringLiteral("wq.sync.account.v1");
    static inline const QString encryptionKeyEntry = QStringLiteral("wq.sync.k.v1");
    static inline const QString hmacKeyEntry = QStringLiteral("wq.sync.m.v1");

    explicit SyncService(SyncServiceParts parts);
    virtual ~SyncService() = default;

    QCoro::Task<> loadSyncState();
    QCoro::Task<> saveSyncState();
    QCoro::Task<> resetSyncState();
    virtual bool isSyncOn() const { return m_state.on && m_encryptionKey.size() == 32; }
    std::optional<QString> lastSyncError() const { return m_state.error; }
    std::optional<QDateTime> lastSyncTime() const;
    // The account key shown on the settings card while sync is on (read at load and set-up).
    QString accountKey() const { return m_accountKey; }
    bool hasAccountKey() const { return !m_accountKey.isEmpty(); }

    // The members every request begins with.
    QCoro::Task<OrderedJson> readSyncIdentity();
    // Turns sync on with the password. `enteredAccountKey` is used when this device holds
    // none (empty: a new account). Throws SyncError; on failure nothing changes.
    QCoro::Task<> setUpSync(QString password, bool reset, QString enteredAccountKey = {});
    // One run; the number of pulled documents applied (also after a failure: lastRunApplied).
    QCoro::Task<int> runSync(SyncStoreAdapter &adapter);

    const SyncState &state() const { return m_state; }
    // The state document when it was there but could not be read (sync is then off).
    const std::optional<UnreadableDocument> &unreadableState() const { return m_unreadableState; }
    SyncTransport &transport() { return m_transport; }
    int lastRunApplied = 0;

    // Set while a run persists what it applied: these keys are its own write.
    std::optional<QStringList> ownPersistKeys;
    // A sync asked for while a run was going; it runs when that one ends.
    bool syncRequested = false;

private:
    struct Run;
    QCoro::Task<> runSteps(Run &run, bool &saveThroughReset);
    QCoro::Task<> pullRemoteChanges(Run &run);
    struct SealedItem {
        QString key;
        std::optional<QByteArray> text; // none: deleted here
        qint64 rev;
    };
    struct Sealed {
        QStringList ids;
        QByteArray body;
    };
    struct SealedBatch {
        QList<SealedItem> items;
        QFuture<Sealed> sealing;
    };
    SealedBatch sealBatch(const Run &run, const QStringList &keys);
    QCoro::Task<> pushBatch(Run &run, SealedBatch &batch);
    void checkCurrent(const Run &run) const;
    // The digest of what this device last pushed or pulled for the key (empty: a deletion);
    // nothing for a key it never did.
    const QByteArray *exchangedDigest(const Run &run, const QString &key) const;
    // The key's last exchange is in the shadow now.
    void forgetExchange(const QString &key);
    qint64 nextRevision();

    QCoro::Task<> readStateDocument();

    struct SaveTurn;
    SyncServiceParts m_parts;
    SyncTransport m_transport;
    QByteArray m_encryptionKey;
    QByteArray m_hmacKey;
    QString m_accountKey;
    SyncState m_state;
    std::optional<UnreadableDocument> m_unreadableState;
    qint64 m_lastRevision = 0;
    bool m_loaded = false;
    // Grows whenever the state is replaced (set-up, reset): a run that began under an
    // older one stops without touching the new state.
    quint64 m_epoch = 0;
    bool m_saving = false;
    std::deque<std::coroutine_handle<>> m_saveWaiting;
};

