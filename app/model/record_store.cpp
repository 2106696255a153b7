#include "model/record_store.h"

#include <atomic>

quint64 RecordStore::nextUid()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

void Table::put(Record record)
{
    const qsizetype at = m_index.find(m_rows, record.id);
    if (at >= 0) {
        m_rows[at] = std::move(record);
    } else {
        m_rows.append(std::move(record));
        m_index.insert(m_rows, m_rows.size() - 1);
    }
    bump();
}

bool Table::remove(const QString &id)
{
    const qsizetype at = m_index.find(m_rows, id);
    if (at < 0)
        return false;
    m_index.removeAt(m_rows, at);
    m_rows.removeAt(at);
    bump();
    return true;
}

Table &RecordStore::tableFor(const QString &collection)
{
    if (Table *t = m_tableIndex.value(collection))
        return *t;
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
    dirty.add(key);
}

void RecordStore::adoptTable(const QString &collection, QList<Record> rows, IdIndex index)
{
    Table &table = tableFor(collection);
    Q_ASSERT(table.isEmpty());
    table.m_rows = std::move(rows);
    table.m_index = std::move(index);
    table.bump();
}

void RecordStore::removeRecord(const Record &record)
{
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
    ++m_generation;
    ++m_resets;
}
