/*
 * Keeps records in tables, one per collection, found by name through an index and listed in the
 * order they were created. Each table holds its rows, an id index over them and a bounded log of
 * changes, each stamped with the generation current when it was made; changesSince hands back the
 * changes after a generation, or nullopt when the log no longer reaches back that far. The store
 * marks each collection it changes as dirty, and can empty itself or take over another store's
 * contents.
 */
#include "model/record_store.h"

#include <algorithm>
#include <atomic>

quint64 RecordStore::nextUid()
{
    // One counter for the whole process, atomic so stores made on different threads get distinct
    // ids; the first id handed out is 1.
    static std::atomic<quint64> counter{0};
    return ++counter;
}

void Table::put(Record record)
{
    // Copied before the record is moved into the table, because the change log needs it.
    const QString id = record.id;
    const qsizetype found = m_index.find(m_rows, id);
    if (found >= 0) {
        m_rows[found] = std::move(record);
        bump();
        logChange(TableChange::replaced, found, id);
    } else {
        const qsizetype at = m_rows.size();
        m_rows.append(std::move(record));
        m_index.insert(m_rows, at);
        bump();
        logChange(TableChange::appended, at, id);
    }
}

void Table::logChange(TableChange::Kind kind, qsizetype at, const QString &id)
{
    // Once the log holds keptChanges entries, the oldest is dropped and m_changesFrom takes its
    // generation, so any older generation is refused from then on.
    if (m_changes.size() == keptChanges) {
        m_changesFrom = m_changes.first().first;
        m_changes.removeFirst();
    }
    m_changes.append({m_generation, TableChange{kind, at, id}});
}

std::optional<QList<TableChange>> Table::changesSince(quint64 generation) const
{
    // A generation older than the log, or one not yet reached, gives nullopt rather than a partial
    // list; the current generation gives an empty list.
    if (generation < m_changesFrom || generation > m_generation)
        return std::nullopt;
    QList<TableChange> out;
    for (const auto &[made, change] : m_changes)
        if (made > generation)
            out.append(change);
    return out;
}

bool Table::remove(const QString &removedId)
{
    const qsizetype at = m_index.find(m_rows, removedId);
    if (at < 0)
        return false;
    const QString id = removedId; // the argument may be the removed row's own id
    m_index.removeAt(m_rows, at);
    m_rows.removeAt(at);
    bump();
    logChange(TableChange::removed, at, id);
    return true;
}

Table &RecordStore::tableFor(const QString &collection)
{
    if (Table *t = m_tableIndex.value(collection))
        return *t;
    // Each table lives on the heap and is owned by m_tables, so the pointers in m_tableIndex stay
    // valid as more tables are added.
    auto table = std::unique_ptr<Table>(new Table(&m_generation));
    Table *raw = table.get();
    m_tables.emplace_back(collection, std::move(table));
    m_tableIndex.insert(collection, raw);
    return *raw;
}

const Table *RecordStore::findTable(const QString &collection) const
{
    return m_tableIndex.value(collection);
}

QStringList RecordStore::tableKeys() const
{
    QStringList keys;
    for (const auto &t : m_tables)
        keys.append(t.first);
    return keys;
}

void RecordStore::putRecord(Record record)
{
    const QString key = record.collection;
    tableFor(key).put(std::move(record));
    // Marked dirty whether put appended a record or replaced one.
    dirty.add(key);
}

void RecordStore::adoptTable(const QString &collection, QList<Record> rows, IdIndex index)
{
    Table &table = tableFor(collection);
    // Only an empty table may adopt rows; emptying its log and starting the log at the new
    // generation makes changesSince refuse every earlier generation.
    Q_ASSERT(table.isEmpty());
    table.m_rows = std::move(rows);
    table.m_index = std::move(index);
    table.bump();
    table.m_changes.clear();
    table.m_changesFrom = table.m_generation;
}

void RecordStore::removeRecord(const Record &record)
{
    // An id that is not present still creates the table and marks the collection dirty.
    tableFor(record.collection).remove(record.id);
    dirty.add(record.collection);
}

void RecordStore::reset()
{
    m_tables.clear();
    m_tableIndex.clear();
    m_settings.clear();
    m_counters.clear();
    dirty.clear();
    idSequence = 0;
    // The generation goes up rather than back to 0, so nothing keyed by an earlier generation
    // matches the emptied store.
    ++m_generation;
    ++m_resets;
}

void RecordStore::replaceContents(RecordStore &&other)
{
    if (&other == this)
        return;
    m_tables = std::move(other.m_tables);
    m_tableIndex = std::move(other.m_tableIndex);
    // The moved tables still point at the other store's generation counter; each is pointed at
    // this one.
    for (auto &[key, table] : m_tables)
        table->m_storeGeneration = &m_generation;
    m_settings = std::move(other.m_settings);
    m_counters = std::move(other.m_counters);
    dirty = std::move(other.dirty);
    idSequence = other.idSequence;
    // Past both generations, so that no cache keyed by a generation of either store matches.
    m_generation = std::max(m_generation, other.m_generation) + 1;
    ++m_resets;
    m_uid = nextUid();
    // Leaves the other store empty and usable, with its own generation advanced.
    other.reset();
}
