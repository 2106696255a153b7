#pragma once

#include "model/id_index.h"
#include "model/ordered_map.h"
#include "model/record.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// One change of a table, at the row it touched then: a put that replaced the record at
// `at`, a put that added a record as row `at` (always the last), or a removal of row `at`
// (the rows after it moved up by one).
struct TableChange {
    enum Kind : quint8 { replaced, appended, removed };
    Kind kind;
    qsizetype at;
    QString id;
};

// The records of one collection: insertion order, O(1) lookup by id.
class Table {
public:
    const Record *find(QStringView id) const
    {
        const qsizetype at = m_index.find(m_rows, id);
        return at < 0 ? nullptr : &m_rows[at];
    }
    // The row of the record with the id, or -1.
    qsizetype rowOf(QStringView id) const { return m_index.find(m_rows, id); }
    bool contains(QStringView id) const { return m_index.find(m_rows, id) >= 0; }
    const QList<Record> &records() const { return m_rows; }
    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    auto begin() const { return m_rows.cbegin(); }
    auto end() const { return m_rows.cend(); }
    // Bumped by every change of this table.
    quint64 generation() const { return m_generation; }
    // The changes made since the table was at `generation`, oldest first, so values derived
    // from a few records can follow them. Nothing when they are no longer all kept: only
    // the latest few are, and a table adopted whole starts without any.
    std::optional<QList<TableChange>> changesSince(quint64 generation) const;
    static constexpr qsizetype keptChanges = 64;

private:
    friend class RecordStore;
    explicit Table(quint64 *storeGeneration) : m_storeGeneration(storeGeneration) {}
    void put(Record record); // replacing an id keeps its place
    bool remove(const QString &id);
    void bump()
    {
        ++m_generation;
        ++*m_storeGeneration;
    }
    void logChange(TableChange::Kind kind, qsizetype at, const QString &id);

    QList<Record> m_rows;
    IdIndex m_index;
    quint64 m_generation = 0;
    quint64 *m_storeGeneration;
    // The latest changes, each with the generation it made; every change after
    // m_changesFrom is among them.
    QList<std::pair<quint64, TableChange>> m_changes;
    quint64 m_changesFrom = 0;
};

// Ordered set of the document keys changed since they were last written.
class DirtySet {
public:
    void add(const QString &key)
    {
        if (!m_keys.contains(key))
            m_keys.append(key);
    }
    bool contains(const QString &key) const { return m_keys.contains(key); }
    void remove(const QString &key) { m_keys.removeAll(key); }
    void clear() { m_keys.clear(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    const QStringList &keys() const { return m_keys; }

private:
    QStringList m_keys;
};

using Counters = OrderedMap<qint64>;

// Every record of the running application, the settings, the numbering counters and the
// set of changed documents. Nothing here writes a file or notifies anybody.
class RecordStore {
public:
    static inline const QString settingsKey = QStringLiteral("_settings");
    static inline const QString countersKey = QStringLiteral("_counters");

    RecordStore() = default;
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    // The collection's table; reading one that does not exist yet adds an empty one.
    Table &tableFor(const QString &collection);
    // Lookup without creating a table.
    const Table *findTable(const QString &collection) const;
    // The collection keys of the tables, in insertion order.
    QStringList tableKeys() const;

    void putRecord(Record record);
    void removeRecord(const Record &record);
    // Takes a whole table built elsewhere (a load, on a worker) for a collection that has
    // no records yet: the records in order and the index of their distinct ids.
    void adoptTable(const QString &collection, QList<Record> rows, IdIndex index);

    const Values &settings() const { return m_settings; }
    void setSettings(Values settings)
    {
        m_settings = std::move(settings);
        ++m_generation;
    }
    const Counters &counters() const { return m_counters; }
    void setCounters(Counters counters)
    {
        m_counters = std::move(counters);
        ++m_generation;
    }
    qint64 counter(const QString &name) const { return m_counters.value(name, 0); }
    void setCounter(const QString &name, qint64 value)
    {
        m_counters.set(name, value);
        ++m_generation;
    }

    qint64 idSequence = 0;
    DirtySet dirty;

    // Bumped by every change of records, settings or counters, so derived-value indexes
    // can tell when to rebuild.
    quint64 generation() const { return m_generation; }
    // For writers that change the store's fields by other paths (sync applying documents).
    // Everything derived from the store is made again.
    void touch()
    {
        ++m_generation;
        ++m_resets;
    }
    // Unique for the process: caches keyed by a store never mistake a new store at a
    // freed one's address for the old one.
    quint64 uid() const { return m_uid; }
    // Counts the resets, which free every table, and the changes made by other paths.
    quint64 resets() const { return m_resets; }

    void reset();

    // Takes the tables, settings, counters, marks and id sequence of `other` (a store built
    // from a backup or read from the data folder) in place of its own. This object stays,
    // so whoever holds it across a wait still holds the running store; the old tables and
    // records are gone, and everything derived from the store takes it for a new one (a
    // new uid). `other` is left empty.
    void replaceContents(RecordStore &&other);

private:
    std::vector<std::pair<QString, std::unique_ptr<Table>>> m_tables;
    QHash<QString, Table *> m_tableIndex;
    Values m_settings;
    Counters m_counters;
    quint64 m_generation = 0;
    quint64 m_resets = 0;
    quint64 m_uid = nextUid();
    static quint64 nextUid();
};
