/*
 * Links sync to the record store through keys of the form collection/id, plus one fixed key for
 * settings and one for counters. exportSyncSnapshot copies the store's tables, settings and
 * counters on the calling thread. It then hands them to a worker that serialises and digests every
 * document in parallel pieces and compares the digests with the shadow. liveText gives the current
 * text of one key. applyRemoteDocument writes a pulled document or deletion into the store,
 * merging counters rather than replacing them. persistApplied awaits a stored callable.
 */
#include "sync/sync_store_adapter.h"

#include "model/definitions.h"
#include "model/json.h"
#include "model/logging.h"
#include "model/record_store.h"
#include "store/document_write_queue.h"
#include "store/record_operations.h"
#include "sync/sync_crypto.h"

#include <QCoroFuture>
#include <QHash>
#include <QSet>
#include <QtConcurrentMap>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
const QString settingsDocument = QStringLiteral("_settings/all");
const QString countersDocument = QStringLiteral("_counters/all");

struct SnapshotSource {
    QList<std::pair<QString, QList<Record>>> tables;
    Values settings;
    Counters counters;
};

QByteArray bufferBytes(const JsonBuffer &out) { return QByteArray(out.data(), qsizetype(out.size())); }

QByteArray settingsText(const Values &settings)
{
    JsonBuffer out;
    writeJsonObject(out, settings);
    return bufferBytes(out);
}

QByteArray countersText(const Counters &counters)
{
    DocumentSource source;
    source.kind = DocumentSource::Kind::counters;
    source.counters = counters;
    JsonBuffer out;
    writeDocumentJson(out, source);
    return bufferBytes(out);
}

// Records per piece of work: the pieces' texts and digests are made on every core.
constexpr qsizetype snapshotPiece = 4096;

struct SnapshotPiece {
    QString prefix;
    QList<Record> records;
    qsizetype from = 0, to = 0;
};

struct PieceTexts {
    QStringList keys;
    QList<QByteArray> texts;
    QList<QByteArray> digests;
};

// One buffer is cleared and reused for every record in the piece; the key, text and digest lists
// stay index-aligned.
PieceTexts piecesTexts(const SnapshotPiece &piece)
{
    PieceTexts out;
    JsonBuffer buffer;
    for (qsizetype i = piece.from; i < piece.to; ++i) {
        const Record &record = piece.records[i];
        buffer.clear();
        writeJsonObject(buffer, record.values);
        QByteArray text = bufferBytes(buffer);
        out.digests.append(syncDigest(text));
        out.texts.append(std::move(text));
        out.keys.append(piece.prefix + record.id);
    }
    return out;
}

// Records are cut into pieces of 4096 so that every core can work. For example, 10000 records give
// pieces [0,4096), [4096,8192) and [8192,10000). QtConcurrent::blockingMapped returns the results
// in the pieces' order, so the snapshot keys follow the store's order.
SyncSnapshot buildSnapshot(const SnapshotSource &source, const SyncShadow &shadow)
{
    QList<SnapshotPiece> pieces;
    for (const auto &[collection, records] : source.tables)
        for (qsizetype from = 0; from < records.size(); from += snapshotPiece)
            pieces.append({collection + QLatin1Char('/'), records, from, std::min(records.size(), from + snapshotPiece)});
    const QList<PieceTexts> made = QtConcurrent::blockingMapped<QList<PieceTexts>>(pieces, piecesTexts);

    SyncSnapshot s;
    // A key counts as changed when the shadow has no digest for it or holds a different one; every
    // key still gets a position in index.
    auto add = [&s, &shadow](QString key, QByteArray text, QByteArray digest) {
        const QByteArray *seen = shadow.find(key);
        if (!seen || *seen != digest) {
            s.changed.append(key);
            s.changedMembers.insert(key);
        }
        s.index.insert(key, s.keys.size());
        s.keys.append(std::move(key));
        s.texts.append(std::move(text));
        s.digests.append(std::move(digest));
    };
    // Starts at two to make room for the settings and counters documents added after the records.
    qsizetype total = 2;
    for (const PieceTexts &p : made)
        total += p.keys.size();
    s.index.reserve(total);
    s.keys.reserve(total);
    s.texts.reserve(total);
    s.digests.reserve(total);
    for (const PieceTexts &p : made)
        for (qsizetype i = 0; i < p.keys.size(); ++i)
            add(p.keys[i], p.texts[i], p.digests[i]);
    QByteArray settings = settingsText(source.settings);
    QByteArray counters = countersText(source.counters);
    add(settingsDocument, settings, syncDigest(settings));
    add(countersDocument, counters, syncDigest(counters));
    // Shadow keys with no live document are listed as changed too; they are deletions to push.
    shadow.forEach([&s](const QString &key, const QByteArray &) {
        if (!s.index.contains(key)) {
            s.changed.append(key);
            s.changedMembers.insert(key);
        }
    });
    return s;
}
} // namespace

namespace {
// Throws on any text that is not a JSON object, so the caller's apply stops before touching the
// store.
OrderedJson decodeObject(const QByteArray &text, const char *what)
{
    std::optional<OrderedJson> j = parseJson(text);
    if (!j || !j->is_object())
        throw std::runtime_error(std::string("a synced ") + what + " is not a JSON object");
    return std::move(*j);
}

// A synced counter as an integer, as the loader reads one: a fraction is cut off toward
// zero. Nothing for what numbering could not go on from (the largest integer, beyond the
// integer range, not finite): such a counter never raises ours.
std::optional<qint64> syncedCounter(const OrderedJson &number)
{
    // An integer equal to the largest qint64, or an unsigned one at or above it, gives nothing. A
    // double is cut toward zero, so 3.7 gives 3 and -2.5 gives -2. NaN and infinities fail the
    // range test and give nothing.
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    if (number.is_number_unsigned()) {
        if (number.get<quint64>() >= quint64(highest))
            return std::nullopt;
        return qint64(number.get<quint64>());
    }
    if (number.is_number_integer()) {
        if (number.get<qint64>() == highest)
            return std::nullopt;
        return number.get<qint64>();
    }
    const double d = std::trunc(number.get<double>());
    if (!(d < 9223372036854775807.0 && d >= -9223372036854775808.0))
        return std::nullopt;
    return qint64(d);
}
} // namespace

// The same writer that buildSnapshot uses, so a live text digests the same way as its snapshot
// entry.
QByteArray recordDocumentText(const Values &values)
{
    JsonBuffer out;
    writeJsonObject(out, values);
    return bufferBytes(out);
}

QCoro::Task<SyncSnapshot> SyncStoreAdapter::exportSyncSnapshot(SyncShadow shadow)
{
    SnapshotSource source;
    const RecordStore &store = m_store;
    for (const CollectionDefinition &collection : m_definition.collections)
        if (const Table *table = store.findTable(collection.key))
            source.tables.append({collection.key, table->records()});
    source.settings = store.settings();
    source.counters = store.counters();
    // The worker lets go of its copies before it reports, so that the shadow is not shared
    // when the run records into it.
    QFuture<SyncSnapshot> built = QtConcurrent::run([source, shadow]() mutable {
        SyncSnapshot s = buildSnapshot(source, shadow);
        source = SnapshotSource();
        shadow = SyncShadow();
        return s;
    });
    // The worker only reads its own copies; the store is read above, before the worker starts.
    co_return co_await built;
}

std::optional<QByteArray> SyncStoreAdapter::liveText(const QString &key) const
{
    const RecordStore &store = m_store;
    if (key == settingsDocument)
        return settingsText(store.settings());
    if (key == countersDocument)
        return countersText(store.counters());
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    // A key with no slash, or with one at the start, names no document.
    if (slash <= 0)
        return std::nullopt;
    const Table *table = store.findTable(key.left(slash));
    const Record *record = table ? table->find(key.mid(slash + 1)) : nullptr;
    if (!record)
        return std::nullopt;
    return recordDocumentText(record->values);
}

bool SyncStoreAdapter::applyRemoteDocument(const QString &key, const std::optional<QByteArray> &text)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return false;
    const QString name = key.left(slash);
    RecordStore &store = m_store;
    // A deletion of settings changes nothing but still marks them dirty, so they are written
    // again.
    if (name == RecordStore::settingsKey) {
        if (text)
            store.setSettings(valuesFromJsonObject(decodeObject(*text, "settings document")));
        store.dirty.add(RecordStore::settingsKey);
        store.touch();
        return true;
    }
    if (name == RecordStore::countersKey) {
        if (text) {
            const OrderedJson remote = decodeObject(*text, "counters document");
            // The remote order first and local-only counters after it: two devices that
            // merged each other's counters then write the same text.
            // Looked up by hashing: either side may hold many counters.
            QHash<QString, qint64> ours;
            // A counters document that fails to decode, or holds a non-number, throws before
            // setCounters, which leaves the counters unchanged.
            for (const auto &[counter, value] : store.counters())
                ours.insert(counter, value);
            QSet<QString> inRemote;
            Counters merged;
            for (auto it = remote.begin(); it != remote.end(); ++it) {
                if (!it->is_number())
                    throw std::runtime_error("a synced counter is not a number");
                const QString counter = QString::fromStdString(it.key());
                const auto local = ours.constFind(counter);
                const std::optional<qint64> theirs = syncedCounter(*it);
                if (!theirs)
                    qCWarning(lcSync).noquote() << "A synced counter beyond the numbering range was not taken:" << counter;
                // A counter only on the remote side with an unusable value is dropped.
                if (local == ours.cend() && !theirs)
                    continue;
                // The parser leaves each name once.
                merged.append(counter, local == ours.cend() ? *theirs : theirs ? std::max(*local, *theirs) : *local);
                inRemote.insert(counter);
            }
            // Local-only counters are appended after the remote order.
            for (const auto &[counter, value] : store.counters())
                if (!inRemote.contains(counter))
                    merged.append(counter, value);
            store.setCounters(std::move(merged));
        }
        store.dirty.add(RecordStore::countersKey);
        store.touch();
        return true;
    }
    const auto &collections = m_definition.collections;
    // A collection not in the definition is refused, and the store is left untouched.
    if (std::none_of(collections.begin(), collections.end(), [&name](const auto &c) { return c.key == name; }))
        return false;
    const QString id = key.mid(slash + 1);
    if (text) {
        Values values = valuesFromJsonObject(decodeObject(*text, "record"));
        store.putRecord(Record(name, id, std::move(values)));
    } else {
        store.removeRecord(Record(name, id));
    }
    store.touch();
    return true;
}

QCoro::Task<> SyncStoreAdapter::persistApplied()
{
    // Awaits the callable held in m_persistApplied.
    co_await m_persistApplied();
}
