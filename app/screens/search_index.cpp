#include "screens/search_index.h"

#include "text/value_formatter.h"

#include <algorithm>

namespace {
// Never typed into a search box; a query holding it is searched without the index.
constexpr QChar separator = QChar(0x1F);
} // namespace

void SearchIndex::build(const AppDefinition &definition, const RecordStore &store,
                        const CollectionDefinition &collection)
{
    m_texts.clear();
    if (const Table *table = store.findTable(collection.key)) {
        m_texts.reserve(table->size());
        for (const Record &record : *table) {
            QString text = recordTitle(definition, store, &record);
            text.append(separator);
            for (const FieldDefinition &f : collection.fields) {
                text.append(formatFieldValue(definition, store, record, f.key));
                text.append(separator);
            }
            m_texts.append(text.toLower());
        }
    }
    m_store = &store;
    m_generation = store.generation();
    m_built = true;
}

void SearchIndex::clear()
{
    m_texts.clear();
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
    Q_ASSERT(m_texts.size() == table->size());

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
        if (!query.isEmpty() && !m_texts[i].contains(query))
            continue;
        ids.append(r.id);
    }
    return ids;
}
