#pragma once

// The list pipeline of a collection screen: table order, newest-first reversal, choice
// filter, search; and the texts of one row. Everything is read from the store at the call.

#include "model/definitions.h"
#include "model/record_store.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the user has typed and chosen on a collection screen.
struct CollectionListState {
    QString searchText;  // as typed, never trimmed
    QString filterValue; // stored (English) option text; empty means every record
};

// The first choice field of the collection, in field order, or nothing.
const FieldDefinition *filterFieldOf(const CollectionDefinition &collection);

// The collection's definition, or nothing for a key the definition lacks.
const CollectionDefinition *findCollection(const AppDefinition &definition, QStringView key);

// The field the title is made of (see recordTitle); the search need not format it twice.
QStringView titleKeyOf(const CollectionDefinition &collection);

bool matchesStatusFilter(const Record &record, const FieldDefinition &filterField, const QString &filterValue);
// `query` is the search text already lower-cased.
bool matchesSearch(const AppDefinition &definition, const RecordStore &store, const CollectionDefinition &collection,
                   const Record &record, const QString &query);

// The ids of the shown records, in shown order.
QStringList shownRecordIds(const AppDefinition &definition, const RecordStore &store,
                           const CollectionDefinition &collection, const CollectionListState &state);
// The same as positions in the collection's table.
QList<qsizetype> shownRecordPositions(const AppDefinition &definition, const RecordStore &store,
                                      const CollectionDefinition &collection, const CollectionListState &state);
// The number of records the collection holds, before filter and search.
qsizetype storedRecordCount(const RecordStore &store, const QString &collectionKey);

// What one row shows.
struct RecordRowView {
    QString title;
    QString summary; // parts joined by " · "; empty when there is nothing to show
    std::optional<BadgeSpec> badge;
    bool operator==(const RecordRowView &) const = default;
};

QString recordSummary(const AppDefinition &definition, const RecordStore &store, const CollectionDefinition &collection,
                      const Record &record);
RecordRowView recordRowView(const AppDefinition &definition, const RecordStore &store, const Record &record);
