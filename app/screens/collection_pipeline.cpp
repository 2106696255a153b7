/*
 * Turns a collection's table into the ordered list a screen shows and into the texts of one row.
 * shownRecordPositions walks the table once, reversing it for newest-first collections and
 * skipping records that fail the choice filter or the lower-cased search; shownRecordIds maps
 * those positions to record ids. recordRowView builds a row's title, summary and badge. Nothing is
 * cached, so each call reflects the store as it is then.
 */
#include "screens/collection_pipeline.h"

#include "model/accessors.h"
#include "text/translate.h"
#include "text/value_formatter.h"

using namespace Qt::StringLiterals;

const FieldDefinition *filterFieldOf(const CollectionDefinition &collection)
{
    for (const FieldDefinition &f : collection.fields) {
        if (f.type == FieldType::choice)
            return &f;
    }
    return nullptr;
}

const CollectionDefinition *findCollection(const AppDefinition &definition, QStringView key)
{
    for (const CollectionDefinition &c : definition.collections) {
        if (c.key == key)
            return &c;
    }
    return nullptr;
}

bool matchesStatusFilter(const Record &record, const FieldDefinition &filterField, const QString &filterValue)
{
    // An exact, case-sensitive comparison with the field's text form in the record.
    return textValue(record, filterField.key) == filterValue;
}

QStringView titleKeyOf(const CollectionDefinition &collection)
{
    // An explicit title field wins, then the key "number" for a collection with a number prefix,
    // then the first field; an empty view when there are no fields.
    if (collection.titleField)
        return *collection.titleField;
    if (collection.numberPrefix)
        return u"number";
    return collection.fields.empty() ? QStringView() : QStringView(collection.fields.front().key);
}

bool matchesSearch(const AppDefinition &definition, const RecordStore &store, const CollectionDefinition &collection,
                   const Record &record, const QString &query)
{
    // The caller lower-cases the query and each text is lower-cased here, so "inv" matches a title
    // "INV-0042"; the loop then skips the title's field.
    if (recordTitle(definition, store, &record).toLower().contains(query))
        return true;
    const QStringView titleKey = titleKeyOf(collection);
    for (const FieldDefinition &f : collection.fields) {
        if (f.key != titleKey && formatFieldValue(definition, store, record, f.key).toLower().contains(query))
            return true;
    }
    return false;
}

QList<qsizetype> shownRecordPositions(const AppDefinition &definition, const RecordStore &store,
                                      const CollectionDefinition &collection, const CollectionListState &state)
{
    QList<qsizetype> positions;
    const Table *table = store.findTable(collection.key);
    if (!table)
        return positions;

    const FieldDefinition *filterField = filterFieldOf(collection);
    // A filter value with no choice field to test it against is ignored, and every record passes.
    const bool filtering = filterField && !state.filterValue.isEmpty();
    const bool searching = !state.searchText.isEmpty();
    const QString query = state.searchText.toLower();

    const QList<Record> &records = table->records();
    const qsizetype n = records.size();
    positions.reserve(n);
    for (qsizetype k = 0; k < n; ++k) {
        // With n = 3 and newestFirst, k = 0, 1, 2 visits i = 2, 1, 0; positions hold table indexes
        // either way.
        const qsizetype i = collection.newestFirst ? n - 1 - k : k;
        const Record &r = records[i];
        // The one-field filter runs before the search, which may format every field of the record.
        if (filtering && !matchesStatusFilter(r, *filterField, state.filterValue))
            continue;
        if (searching && !matchesSearch(definition, store, collection, r, query))
            continue;
        positions.append(i);
    }
    return positions;
}

QStringList shownRecordIds(const AppDefinition &definition, const RecordStore &store,
                           const CollectionDefinition &collection, const CollectionListState &state)
{
    QStringList ids;
    const Table *table = store.findTable(collection.key);
    if (!table)
        return ids;
    const QList<qsizetype> positions = shownRecordPositions(definition, store, collection, state);
    ids.reserve(positions.size());
    for (qsizetype i : positions)
        ids.append(table->records()[i].id);
    return ids;
}

qsizetype storedRecordCount(const RecordStore &store, const QString &collectionKey)
{
    const Table *table = store.findTable(collectionKey);
    return table ? table->size() : 0;
}

QString recordSummary(const AppDefinition &definition, const RecordStore &store, const CollectionDefinition &collection,
                      const Record &record)
{
    QStringList parts;
    for (const FieldDefinition &f : collection.fields) {
        // A field not marked for the list, or whose formatted value is empty, adds no part, so no
        // empty part sits between separators.
        if (!f.showInList)
            continue;
        QString text = formatFieldValue(definition, store, record, f.key);
        if (!text.isEmpty())
            parts.append(std::move(text));
    }
    for (const ComputedColumnDefinition &column : collection.computedColumns) {
        if (!column.showInList)
            continue;
        // A computed column without a compute function formats an empty Value, and its labelled
        // part is kept even when that text is empty.
        const Value value = column.compute ? column.compute(record, store) : Value();
        parts.append(translate(column.label) + u": "_s
                     + formatComputedValue(definition, store, value, column.isMoney));
    }
    return parts.join(u" \u00B7 "_s);
}

RecordRowView recordRowView(const AppDefinition &definition, const RecordStore &store, const Record &record)
{
    RecordRowView row;
    // The collection comes from the record itself, not from the screen; the badge stays empty
    // unless the collection defines a badge function.
    const CollectionDefinition &collection = collectionDefinitionOf(definition, record.collection);
    row.title = recordTitle(definition, store, &record);
    row.summary = recordSummary(definition, store, collection, record);
    if (collection.badge)
        row.badge = collection.badge(record, store);
    return row;
}
