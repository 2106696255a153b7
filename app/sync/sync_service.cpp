#include "sync/sync_service.h"

#include "model/async.h"
#include "model/clock.h"
#include "model/logging.h"
#include "store/data_folder.h"
#include "model/secure_store.h"
#include "store/secure_values.h"
#include "sync/sync_crypto.h"
#include "sync/sync_error.h"
#include "sync/sync_payload.h"
#include "sync/sync_store_adapter.h"

#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QtConcurrentRun>

namespace {
const QString stateDocument = QStringLiteral("sync-state.json");

std::optional<QByteArray> fromBase64(const QString &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

QString toBase64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

bool isAccountKey(const QString &key)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        key.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() >= 16 && key.size() <= 128;
}

std::string utf8(const QString &s) { return s.toStdString(); }

// Asks the keyring for the key so that a desktop without one hears so before anything
// else is done; any other failure is left to the writes to report.
QCoro::Task<> requireKeyring(SecureStore &store, QString key)
{
    bool missing = false;
    try {
        co_await store.read(key);
    } catch (const SecureStoreUnavailable &) {
        missing = true;
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "Reading the keyring failed:" << e.what();
    }
    if (missing)
        throw SyncError(SyncMessages::keyringMissing());
}

// A sync key goes to the keyring and nowhere else.
QCoro::Task<> writeSyncSecret(SecureStore &store, QString key, QString value)
{
    bool missing = false;
    try {
        co_await store.write(key, value);
    } catch (const SecureStoreUnavailable &) {
        missing = true;
    }
    if (missing)
        throw SyncError(SyncMessages::keyringMissing());
}
QString textOf(const OrderedJson &j) { return jsonTextForm(j); }

// The state was replaced while the run waited: the run ends and leaves it alone.
struct RunSuperseded {};
} // namespace

struct SyncService::Run {
    SyncStoreAdapter &adapter;
    quint64 epoch;
    OrderedJson identity;
    SyncShadow shadow;
    SyncSnapshot snapshot;
    QSet<QString> changedMembers;
    QStringList changedOrder;
    QStringList adoptOrder;
    QSet<QString> adoptMembers;
    bool firstJoin = false;
    int applied = 0;
    std::optional<QString> skippedError;
    bool tookShadow = false; // the run holds the state's shadow
    bool committed = false;  // the state took it back with the run's records

    // The snapshot and the sets hold every document: they are freed on a worker.
    void release()
    {
        QThreadPool::globalInstance()->start(
            [s = std::move(snapshot), c = std::move(changedMembers), o = std::move(changedOrder),
             p = std::move(pulledKeys)]() mutable {
                s = SyncSnapshot();
                c.clear();
                o.clear();
                p.clear();
            });
    }

    // Keys the pull took out of the changed set.
    QSet<QString> pulledKeys;

    bool isChanged(const QString &key) const { return changedMembers.contains(key) && !pulledKeys.contains(key); }
    void unchange(const QString &key)
    {
        if (changedMembers.contains(key))
            pulledKeys.insert(key);
    }
    // Back into the changed set: the key is pushed in this run.
    void change(const QString &key)
    {
        if (!changedMembers.contains(key)) {
            changedMembers.insert(key);
            changedOrder.append(key);
        }
        pulledKeys.remove(key);
    }
    // The digest of the key's text in the snapshot; empty when the store lacks it.
    QByteArray localDigest(const QString &key) const
    {
        const auto it = snapshot.index.constFind(key);
        return it == snapshot.index.cend() ? QByteArray() : snapshot.digests[*it];
    }
    void unadopt(const QString &key)
    {
        if (adoptMembers.remove(key))
            adoptOrder.removeAll(key);
    }
    void adopt(const QString &key)
    {
        if (!adoptMembers.contains(key)) {
            adoptMembers.insert(key);
            adoptOrder.append(key);
        }
    }
};

struct SyncService::SaveTurn {
    SyncService *service;
    bool await_ready() const
    {
        if (service->m_saving)
            return false;
        service->m_saving = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> h) { service->m_saveWaiting.push_back(h); }
    void await_resume() const {}
};

SyncService::SyncService(SyncServiceParts parts)
    : m_parts(std::move(parts)), m_transport(m_parts.http, m_parts.baseAddress)
{
    if (!m_parts.clock)
        m_parts.clock = [] { return Clock::nowMicrosSinceEpoch() / 1000; };
    if (!m_parts.secureStore)
        m_parts.secureStore = &secureStore();
}

std::optional<QDateTime> SyncService::lastSyncTime() const
{
    if (!m_state.last)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*m_state.last).toLocalTime();
}

QCoro::Task<> SyncService::loadSyncState()
{
    if (m_loaded)
        co_return;
    m_loaded = true;
    SecureStore &secure = *m_parts.secureStore;
    if (m_parts.dataFolder)
        co_await readStateDocument();
    if (auto account = co_await secureRead(secure, accountKeyEntry))
        m_accountKey = *account;
    if (m_state.legacyK && m_state.legacyM) {
        const auto k = fromBase64(*m_state.legacyK);
        const auto m = fromBase64(*m_state.legacyM);
        if (k && m && k->size() == syncKeyLength && m->size() == syncKeyLength) {
            m_encryptionKey = *k;
            m_hmacKey = *m;
            // The old members go only once both keys are safely stored.
            try {
                co_await secure.write(encryptionKeyEntry, toBase64(*k));
                co_await secure.write(hmacKeyEntry, toBase64(*m));
                m_state.legacyK.reset();
                m_state.legacyM.reset();
                co_await saveSyncState();
            } catch (const std::exception &e) {
                qCWarning(lcSync) << "Moving the sync keys to the secure store failed:" << e.what();
            }
            co_return;
        }
        qCWarning(lcSync) << "The state's older keys are not valid; they are ignored";
    }
    const auto k = co_await secureRead(secure, encryptionKeyEntry);
    const auto m = co_await secureRead(secure, hmacKeyEntry);
    if (k && m) {
        const auto kb = fromBase64(*k);
        const auto mb = fromBase64(*m);
        if (kb && mb && kb->size() == syncKeyLength && mb->size() == syncKeyLength) {
            m_encryptionKey = *kb;
            m_hmacKey = *mb;
        }
    }
}

QCoro::Task<> SyncService::readStateDocument()
{
    DataFolder &folder = *m_parts.dataFolder;
    QString path;
    try {
        path = co_await documentFile(folder, stateDocument);
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "Cannot find the sync state:" << e.what();
        co_return;
    }
    struct Read {
        std::optional<SyncState> state;
        QString problem; // why a file that is there was not read
    };
    QFuture<Read> reading = QtConcurrent::run([path] {
        Read read;
        DocumentFile file = readDocumentFile(path);
        if (file.state == DocumentFile::State::unreadable)
            read.problem = QStringLiteral("cannot be opened");
        else if (file.state == DocumentFile::State::tooLarge)
            read.problem = QStringLiteral("larger than 8 MiB");
        else if (file.state == DocumentFile::State::read && !(read.state = readSyncState(file.bytes)))
            read.problem = QStringLiteral("not a JSON object");
        return read;
    });
    Read read = co_await reading;
    if (read.state)
        m_state = std::move(*read.state);
    if (read.problem.isEmpty())
        co_return;
    // Sync stays off, and the file's bytes are kept before anything replaces them.
    qCWarning(lcSync).noquote() << "Could not read" << QDir::toNativeSeparators(path) << "whole:" << read.problem;
    m_unreadableState = UnreadableDocument{stateDocument, path, read.problem};
    folder.keepBeforeReplacing.insert(stateDocument);
    try {
        const std::optional<QString> kept = co_await keepDocumentAside(folder, stateDocument);
        folder.keepBeforeReplacing.remove(stateDocument);
        if (kept)
            qCWarning(lcSync).noquote() << "Kept" << QDir::toNativeSeparators(path) << "as" << QDir::toNativeSeparators(*kept);
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << e.what();
    }
}

QCoro::Task<> SyncService::saveSyncState()
{
    if (!m_parts.dataFolder)
        co_return;
    // The text is taken now; writes of the one document go one at a time.
    QFuture<QByteArray> text = QtConcurrent::run([state = m_state]() mutable {
        QByteArray json = syncStateJson(state);
        state = SyncState(); // let go before reporting: the run may record into the shadow next
        return json;
    });
    co_await SaveTurn{this};
    std::exception_ptr failure;
    try {
        const QByteArray bytes = co_await text;
        co_await writeDocumentBytes(*m_parts.dataFolder, stateDocument, bytes);
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_saveWaiting.empty()) {
        m_saving = false;
    } else {
        const auto next = m_saveWaiting.front();
        m_saveWaiting.pop_front();
        next.resume();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SyncService::resetSyncState()
{
    co_await loadSyncState();
    ++m_epoch;
    m_state = SyncState();
    m_encryptionKey.clear();
    m_hmacKey.clear();
    SecureStore &secure = *m_parts.secureStore;
    try {
        co_await secure.remove(encryptionKeyEntry);
        co_await secure.remove(hmacKeyEntry);
    } catch (const std::exception &e) {
        qCWarning(lcSync) << "Removing the sync keys failed:" << e.what();
    }
    co_await saveSyncState();
}

QCoro::Task<OrderedJson> SyncService::readSyncIdentity()
{
    OrderedJson identity = OrderedJson::object();
    if (m_accountKey.isEmpty())
        if (auto stored = co_await secureRead(*m_parts.secureStore, accountKeyEntry))
            m_accountKey = *stored;
    identity["account_key"] = utf8(m_accountKey);
    identity["device_id"] = utf8(co_await deviceId(*m_parts.secureStore));
    identity["app"] = utf8(m_parts.appId);
    co_return identity;
}

QCoro::Task<> SyncService::setUpSync(QString password, bool reset, QString enteredAccountKey)
{
    co_await loadSyncState();
    if (password.size() < 8)
        throw SyncError(SyncMessages::passwordTooShort());
    // The keys can only be kept in the keyring: without one nothing is asked of the server.
    co_await requireKeyring(*m_parts.secureStore, encryptionKeyEntry);
    QString account = m_accountKey;
    if (account.isEmpty()) {
        account = enteredAccountKey.trimmed();
        if (account.isEmpty())
            account = QString::fromLatin1(
                syncRandomBytes(24).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        else if (!isAccountKey(account))
            throw SyncError(SyncMessages::badAccountKey());
    }
    OrderedJson identity = OrderedJson::object();
    identity["account_key"] = utf8(account);
    identity["device_id"] = utf8(co_await deviceId(*m_parts.secureStore));
    identity["app"] = utf8(m_parts.appId);

    OrderedJson state = co_await m_transport.postSyncOperation(QStringLiteral("state"), identity);
    QByteArray derived;
    const bool ready = state["ready"].is_boolean() && state["ready"].get<bool>();
    if (!ready || reset) {
        const QByteArray salt = syncRandomBytes(syncSaltLength);
        derived = co_await deriveSyncKeys(password, salt);
        OrderedJson init = identity;
        init["salt"] = utf8(toBase64(salt));
        init["verifier"] = utf8(encryptSyncBytes(derived.left(syncKeyLength), QByteArray(syncCheckText)));
        init["reset"] = reset;
        co_await m_transport.postSyncOperation(QStringLiteral("init"), init);
        state = co_await m_transport.postSyncOperation(QStringLiteral("state"), identity);
    } else {
        const auto salt = fromBase64(state.contains("salt") ? textOf(state["salt"]) : QString());
        if (!salt)
            throw std::runtime_error("the sync account's salt is not base64");
        derived = co_await deriveSyncKeys(password, *salt);
    }
    // Whether created or joined: the verifier the server now holds must open under the
    // new key, or the keys would never match the space.
    const QString verifier = state.contains("verifier") ? textOf(state["verifier"]) : QString();
    const auto check = decryptSyncBlob(derived.left(syncKeyLength), verifier.toLatin1());
    if (!check || *check != QByteArray(syncCheckText))
        throw SyncError(SyncMessages::wrongPassword());

    const QByteArray k = derived.left(syncKeyLength);
    const QByteArray m = derived.mid(syncKeyLength, syncKeyLength);
    SecureStore &secure = *m_parts.secureStore;
    co_await writeSyncSecret(secure, encryptionKeyEntry, toBase64(k));
    co_await writeSyncSecret(secure, hmacKeyEntry, toBase64(m));
    if (account != m_accountKey)
        co_await writeSyncSecret(secure, accountKeyEntry, account);
    ++m_epoch;
    m_accountKey = account;
    m_encryptionKey = k;
    m_hmacKey = m;
    SyncState fresh;
    fresh.on = true;
    fresh.mark(QStringLiteral("on"));
    fresh.hasVerifierMember = true;
    if (!state["verifier"].is_null())
        fresh.verifier = verifier;
    fresh.mark(QStringLiteral("v"));
    fresh.cursor = 0;
    fresh.mark(QStringLiteral("cursor"));
    fresh.shadow = SyncShadow();
    fresh.mark(QStringLiteral("shadow"));
    m_state = std::move(fresh);
    co_await saveSyncState();
}

void SyncService::checkCurrent(const Run &run) const
{
    if (run.epoch != m_epoch)
        throw RunSuperseded();
}

const QByteArray *SyncService::exchangedDigest(const Run &run, const QString &key) const
{
    if (m_state.exchanged)
        if (const QByteArray *pushed = m_state.exchanged->find(key))
            return pushed;
    return run.shadow.find(key);
}

void SyncService::forgetExchange(const QString &key)
{
    if (m_state.exchanged)
        m_state.exchanged->remove(key);
}

qint64 SyncService::nextRevision()
{
    m_lastRevision = std::max(m_parts.clock(), m_lastRevision + 1);
    return m_lastRevision;
}

QCoro::Task<int> SyncService::runSync(SyncStoreAdapter &adapter)
{
    lastRunApplied = 0;
    co_await loadSyncState();
    if (!isSyncOn())
        co_return 0;
    Run run{adapter, m_epoch};
    bool saveThroughReset = false;
    std::exception_ptr failure;
    try {
        co_await runSteps(run, saveThroughReset);
        run.release();
        co_return run.applied;
    } catch (const RunSuperseded &) {
        qCInfo(lcSync) << "The sync state was replaced during the run; the run stops";
        run.release();
        co_return run.applied;
    } catch (...) {
        failure = std::current_exception();
    }
    lastRunApplied = run.applied;
    std::optional<QString> message;
    try {
        std::rethrow_exception(failure);
    } catch (const SyncError &e) {
        message = e.message();
    } catch (...) {
    }
    const bool current = run.epoch == m_epoch;
    if (current && run.tookShadow && !run.committed)
        m_state.shadow = run.shadow;
    if (message && (current || saveThroughReset)) {
        m_state.error = message;
        m_state.mark(QStringLiteral("error"));
        const quint64 epoch = m_epoch;
        if (run.applied > 0 && current)
            co_await adapter.persistApplied();
        if (epoch == m_epoch)
            co_await saveSyncState();
    }
    run.release();
    std::rethrow_exception(failure);
}

QCoro::Task<> SyncService::runSteps(Run &run, bool &saveThroughReset)
{
    run.identity = co_await readSyncIdentity();
    checkCurrent(run);
    // The run records into the shadow it takes; the state gets it back at the end (or at a
    // failure). Taking it, not copying it, keeps a hundred thousand digests from being copied.
    if (m_state.shadow)
        run.shadow = std::exchange(*m_state.shadow, SyncShadow());
    run.tookShadow = true;
    run.snapshot = co_await run.adapter.exportSyncSnapshot(run.shadow);
    checkCurrent(run);
    run.changedOrder = run.snapshot.changed;
    run.changedMembers = std::move(run.snapshot.changedMembers);
    // After a push that got no answer or was refused, what the server holds is not known:
    // such a key is looked at again even when its text is as the shadow says, or is gone
    // without the shadow having held it.
    if (m_state.exchanged)
        m_state.exchanged->forEach([&run](const QString &key, const QByteArray &) { run.change(key); });
    if (run.shadow.isEmpty()) // a first join records every document
        run.shadow.reserve(run.snapshot.keys.size());
    for (const QString &key : m_state.adopt.value_or(QStringList()))
        run.adopt(key);
    run.firstJoin = !m_state.joined;

    const quint64 epochBeforePull = m_epoch;
    std::exception_ptr pullFailure;
    try {
        co_await pullRemoteChanges(run);
    } catch (...) {
        pullFailure = std::current_exception();
    }
    if (pullFailure) {
        // The verifier check emptied the state: its error is kept in the new one.
        saveThroughReset = epochBeforePull != m_epoch;
        std::rethrow_exception(pullFailure);
    }

    // The keys the pull took out are filtered off the UI thread: there may be a hundred thousand.
    QStringList pending = run.changedOrder;
    if (!run.pulledKeys.isEmpty()) {
        QFuture<QStringList> filtered = QtConcurrent::run([order = run.changedOrder, pulled = run.pulledKeys] {
            QStringList out;
            for (const QString &key : order)
                if (!pulled.contains(key))
                    out.append(key);
            return out;
        });
        pending = co_await filtered;
        checkCurrent(run);
    }
    // The next batch is sealed on a worker while the present one travels.
    std::optional<SealedBatch> next;
    if (!pending.isEmpty())
        next = sealBatch(run, pending.mid(0, syncBatchSize));
    for (qsizetype at = 0; at < pending.size(); at += syncBatchSize) {
        SealedBatch batch = std::move(*next);
        next.reset();
        if (at + syncBatchSize < pending.size())
            next = sealBatch(run, pending.mid(at + syncBatchSize, syncBatchSize));
        co_await pushBatch(run, batch);
        checkCurrent(run);
    }

    // What was applied is on disk before the state that records it, so a failed write
    // never lets the next start push older versions.
    if (run.applied > 0) {
        co_await run.adapter.persistApplied();
        checkCurrent(run);
    }
    m_state.shadow = run.shadow;
    m_state.mark(QStringLiteral("shadow"));
    m_state.adopt = run.adoptOrder;
    m_state.mark(QStringLiteral("adopt"));
    m_state.joined = true;
    m_state.mark(QStringLiteral("joined"));
    m_state.last = m_parts.clock();
    m_state.mark(QStringLiteral("last"));
    m_state.error = run.skippedError;
    if (run.skippedError)
        m_state.mark(QStringLiteral("error"));
    else
        m_state.unmark(QStringLiteral("error"));
    run.committed = true;
    run.shadow = SyncShadow(); // the state's copy stays the only one
    co_await saveSyncState();
}

QCoro::Task<> SyncService::pullRemoteChanges(Run &run)
{
    for (int page = 1;; ++page) {
        OrderedJson body = run.identity;
        body["since"] = m_state.cursorOrZero();
        const qint64 since = m_state.cursorOrZero();
        OrderedJson reply = co_await m_transport.postSyncOperation(QStringLiteral("pull"), body);
        checkCurrent(run);
        if (reply.contains("verifier") && !reply["verifier"].is_null() && m_state.verifier
            && textOf(reply["verifier"]) != *m_state.verifier) {
            co_await resetSyncState();
            throw SyncError(SyncMessages::passwordChanged());
        }
        const OrderedJson &items = reply["items"];
        QList<QByteArray> blobs;
        for (const OrderedJson &item : items)
            blobs.append(item.is_object() && item.contains("blob") ? textOf(item["blob"]).toLatin1() : QByteArray());
        const QByteArray key = m_encryptionKey;
        QFuture<QList<std::optional<QByteArray>>> opening = QtConcurrent::run([key, blobs] {
                QList<std::optional<QByteArray>> out;
                out.reserve(blobs.size());
                for (const QByteArray &b : blobs)
                    out.append(decryptSyncBlob(key, b));
                return out;
            });
        const QList<std::optional<QByteArray>> plaintexts = co_await opening;
        checkCurrent(run);
        QElapsedTimer slice;
        slice.start();
        for (qsizetype i = 0; i < plaintexts.size(); ++i) {
            // The window keeps responding while a long page is applied; every item checks the
            // live store, so a change the user makes in between is never overwritten.
            if (slice.elapsed() >= 8) {
                co_await yieldToEventLoop();
                checkCurrent(run);
                slice.restart();
            }
            if (!plaintexts[i])
                continue; // cannot be opened: skipped for good
            std::optional<PulledPayload> payload = readSyncPayload(*plaintexts[i]);
            if (!payload) {
                run.skippedError = SyncMessages::skippedDocument();
                continue;
            }
            const QString key = payload->key;
            const bool payloadDeleted = !payload->text;
            const OrderedJson &item = items[size_t(i)];
            const bool itemDeleted = item.contains("del") && item["del"].is_boolean() && item["del"].get<bool>();
            // The unauthenticated "del" alone never deletes anything.
            if (payloadDeleted != itemDeleted) {
                qCWarning(lcSync) << "A pulled item whose deletion flag disagrees with its content was skipped";
                continue;
            }
            // A key this device pushed or pulled before is replaced only while its text is
            // still what it last sent or took; an edit made since then is kept and pushed with a
            // new revision, also over "adopt" and a first join that did not finish.
            if (const QByteArray *known = exchangedDigest(run, key); known && *known != run.localDigest(key)) {
                run.unadopt(key);
                run.change(key);
                continue;
            }
            if (run.isChanged(key) && !run.adoptMembers.contains(key) && !run.firstJoin)
                continue; // the local change wins and is pushed
            // A document the user changed while the run waited is kept; the next run pushes it.
            if (run.adapter.liveText(key) != run.snapshot.text(key))
                continue;
            const std::optional<QByteArray> text = std::move(payload->text);
            bool took = false;
            try {
                took = run.adapter.applyRemoteDocument(key, text);
            } catch (const std::exception &e) {
                qCWarning(lcSync) << "A pulled document could not be applied:" << e.what();
                run.skippedError = SyncMessages::skippedDocument();
                continue;
            }
            run.unchange(key);
            run.unadopt(key);
            if (took) {
                if (text)
                    run.shadow.set(key, syncDigest(*text));
                else
                    run.shadow.remove(key);
                forgetExchange(key);
            }
            ++run.applied;
        }
        const qint64 seq = reply["seq"].get<qint64>();
        m_state.cursor = seq;
        m_state.mark(QStringLiteral("cursor"));
        const bool more = reply.contains("more") && reply["more"].is_boolean() && reply["more"].get<bool>();
        if (!more)
            break;
        if (seq <= since) {
            qCWarning(lcSync) << "The server's pull sequence does not advance; pulling stops for this run";
            break;
        }
        // Every page so far is recorded: the next run goes on after the last one.
        if (page >= syncMaxPullPages)
            throw SyncError(SyncMessages::pullWithoutEnd());
    }
}

SyncService::SealedBatch SyncService::sealBatch(const Run &run, const QStringList &keys)
{
    SealedBatch batch;
    for (const QString &key : keys)
        batch.items.append({key, run.snapshot.text(key), nextRevision()});
    std::string prefix = run.identity.dump();
    prefix.pop_back(); // the closing brace: "items" follows
    // Ids, payloads, blobs and the body text are made off the UI thread.
    batch.sealing = QtConcurrent::run([items = batch.items, k = m_encryptionKey, m = m_hmacKey, prefix] {
        Sealed out;
        std::string body = prefix;
        body += R"(,"items":[)";
        for (qsizetype i = 0; i < items.size(); ++i) {
            const SealedItem &item = items[i];
            const QString id = syncDocumentId(m, item.key);
            const QString blob = encryptSyncBytes(k, syncPayloadText(item.key, item.text));
            out.ids.append(id);
            if (i)
                body += ',';
            body += R"({"k":")" + id.toStdString() + R"(","rev":)" + std::to_string(item.rev) + R"(,"del":)"
                  + (item.text ? "false" : "true") + R"(,"blob":")" + blob.toStdString() + R"("})";
        }
        body += "]}";
        out.body = QByteArray(body.data(), qsizetype(body.size()));
        return out;
    });
    return batch;
}

QCoro::Task<> SyncService::pushBatch(Run &run, SealedBatch &batch)
{
    const Sealed sealed = co_await batch.sealing;
    checkCurrent(run);
    // Remembered before the request goes: whether or not an answer comes, the server may
    // hold these texts now.
    if (!m_state.exchanged)
        m_state.exchanged.emplace();
    m_state.mark(QStringLiteral("exchanged"));
    for (const SealedItem &item : batch.items)
        m_state.exchanged->set(item.key, item.text ? run.localDigest(item.key) : QByteArray());
    OrderedJson reply = co_await m_transport.postSyncOperationBody(QStringLiteral("push"), sealed.body);
    checkCurrent(run);
    QSet<QString> accepted;
    for (const OrderedJson &k : reply["accepted"])
        accepted.insert(textOf(k));
    const QList<SealedItem> &items = batch.items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!accepted.contains(sealed.ids[i])) {
            run.adopt(items[i].key);
            m_state.cursor = 0;
            m_state.mark(QStringLiteral("cursor"));
        } else {
            if (items[i].text)
                run.shadow.set(items[i].key, run.snapshot.digests.at(run.snapshot.index.value(items[i].key)));
            else
                run.shadow.remove(items[i].key);
            forgetExchange(items[i].key);
        }
    }
    if (reply.contains("seq") && reply["seq"].is_number_integer()) {
        const qint64 seq = reply["seq"].get<qint64>();
        if (accepted.size() == items.size() && m_state.cursorOrZero() == seq - accepted.size()) {
            m_state.cursor = seq;
            m_state.mark(QStringLiteral("cursor"));
        }
    }
}
