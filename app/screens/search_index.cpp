#include "screens/search_index.h"

#include "text/value_formatter.h"

#include <algorithm>

namespace {
// Never typed into a search box; a query holding it is searched without the index.
constexpr QChar separator = QChar(0x1F);
} // namespace

SearchIndex::Entry SearchIndex::entryOf(const AppDefinition &definition, const RecordStore &store,
                                        const CollectionDefinition &collection, const Record &record)
{
    QString text = recordTitle(definition, store, &record);
    text.append(separator);
    for (const FieldDefinition &f : collection.fields) {
        text.append(formatFieldValue(definition, store, record, f.key));
        text.append(separator);
    }
    return Entry{record.id, record.values, text.toLower()};
}

void SearchIndex::update(const AppDefinition &definition, const RecordStore &store,
                         const CollectionDefinition &collection)
{
    const Table *table = store.findTable(collection.key);
    const quint64 tableGeneration = table ? table->generation() : 0;
    // Every change bumps the store's generation and, for records, their table's: equal steps
    // mean that nothing but this table changed (no other record a reference shows, no settings).
    const bool onlyThisTable = m_built && m_store == &store
                               && store.generation() - m_generation == tableGeneration - m_tableGeneration;

    QList<Entry> entries;
    QHash<QString, qsizetype> positionOf;
    if (table) {
        entries.reserve(table->size());
        positionOf.reserve(table->size());
        for (const Record &record : *table) {
            const auto old = onlyThisTable ? m_positionOf.constFind(record.id) : m_positionOf.cend();
            if (old != m_positionOf.cend() && m_entries[*old].values.isSharedWith(record.values))
                entries.append(m_entries[*old]);
            else
                entries.append(entryOf(definition, store, collection, record));
            positionOf.insert(record.id, entries.size() - 1);
        }
    }
    m_entries = std::move(entries);
    m_positionOf = std::move(positionOf);
    m_store = &store;
    m_generation = store.generation();
    m_tableGeneration = tableGeneration;
    m_built = true;
}

void SearchIndex::clear()
{
    m_entries.clear();
    m_positionOf.clear();
    m_store = nullptr;
    m_built = false;
}

bool SearchIndex::canSearch(const QString &query)
{
    return !query.contains(separator);
}

QStringList SearchIndex::shownRecordIds(const RecordStore &store, const CollectionDefinition &collection,
                                        const CollectionListState &state) const
{
    QStringList ids;
    const Table *table = store.findTable(collection.key);
    if (!table)
        return ids;
    Q_ASSERT(m_entries.size() == table->size());

    const FieldDefinition *filterField = filterFieldOf(collection);
    const bool filtering = filterField && !state.filterValue.isEmpty();
    const QString query = state.searchText.toLower();
    const QList<Record> &records = table->records();
    const qsizetype n = records.size();
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = collection.newestFirst ? n - 1 - k : k;
        const Record &r = records[i];
        if (filtering && !matchesStatusFilter(r, *filterField, state.filterValue))
            continue;
        if (!query.isEmpty() && !m_entries[i].text.contains(query))
            continue;
        ids.append(r.id);
    }
    return ids;
}
