#pragma once

// Record accessors and queries: lenient reads, lookups, numbering, new records.

#include "model/definitions.h"
#include "model/record_store.h"

#include <QDate>
#include <QDateTime>

#include <optional>

// Store operations.
Table &tableFor(RecordStore &store, const QString &collection);
QList<Record> recordsOf(RecordStore &store, const QString &collection);
// The collection's records without making its table; an empty list when it has none.
const QList<Record> &recordsOf(const RecordStore &store, const QString &collection);
void putRecord(RecordStore &store, Record record);
void removeRecord(RecordStore &store, const Record &record);
QString nextNumber(RecordStore &store, const QString &counterName, const QString &prefix);
QString newRecordId(RecordStore &store);
void resetStore(RecordStore &store);

// Lenient reads.
QString textValue(const Record &record, QStringView key);
double numberValue(const Record &record, QStringView key);
// The strict number grammar of numberValue applied to a text; nothing when it does not read.
std::optional<double> parseStrictNumber(QStringView text);
double numberOf(const Value &value);
std::optional<QDate> dateValue(const Record &record, QStringView key);
std::optional<QDate> toDateOnly(const Value &value);
std::optional<QDateTime> tryParseDateTime(QStringView text);

// Lookups. Pointers stay valid until the store next changes.
const Record *referencedRecord(const RecordStore &store, const QString &collection, const Value &id);
QList<Record> childRecords(const RecordStore &store, const QString &collection, QStringView field,
                           const Value &value);
QList<RecordReference> referencesTo(const AppDefinition &definition, const RecordStore &store,
                                    const Record &record);
const CollectionDefinition &collectionDefinitionOf(const AppDefinition &definition, QStringView key);
const FieldDefinition *fieldDefinitionOf(const CollectionDefinition &collection, QStringView key);

// Dates.
// The year counted with a year 0 (1 BC), as dates are written; QDate has no year 0.
int astronomicalYear(QDate date);
QString isoDate(QDate date);
QDate todayDate();

// New records.
bool recordIsNew(const RecordStore &store, const Record &record);
Record newRecord(RecordStore &store, const CollectionDefinition &collection, const Values &initial = {});
