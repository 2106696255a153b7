/*
 * Adds a record with a fresh id, gives it the collection's next number when a prefix is given and
 * its number text is empty, and puts it into the store.
 */
#include "store/record_operations.h"

#include "model/accessors.h"
#include "model/record_store.h"

Record insertRecord(RecordStore &store, const QString &collection, const Values &values,
                    const std::optional<QString> &numberPrefix)
{
    Record record(collection, newRecordId(store), values);
    if (numberPrefix && textValue(record, u"number").isEmpty())
        record.set(QStringLiteral("number"), nextNumber(store, collection, *numberPrefix));
    store.putRecord(record);
    return record;
}
