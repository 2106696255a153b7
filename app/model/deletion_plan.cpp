/*
 * Walks breadth-first from a record through the references that point at it: a reference from a
 * child collection adds its holder to the next level of records to delete, and any other reference
 * is noted as blocking. A shared set of collection-and-id keys keeps each record from being
 * gathered twice. At the end, blocking references held by records that are being deleted anyway
 * are dropped.
 */
#include "model/deletion_plan.h"

#include "model/accessors.h"

#include <QSet>

namespace {
QString identity(const Record &record)
{
    // The newline between collection and id keeps the two parts from running together in the key.
    return record.collection + QLatin1Char('\n') + record.id;
}
} // namespace

bool isChildCollection(const CollectionDefinition &child, const QString &parentCollection)
{
    if (!child.parentField)
        return false;
    // A parent field with no field definition gives null here, and the collection is then not a
    // child.
    const FieldDefinition *parent = fieldDefinitionOf(child, *child.parentField);
    return parent && parent->type == FieldType::ref && parent->refCollection == parentCollection;
}

DeletionPlan deletionPlan(const AppDefinition &definition, const RecordStore &store, const Record &record)
{
    DeletionPlan plan;
    // The starting record counts as deleted from the outset, so a reference chain that leads back
    // to it is not queued again.
    QSet<QString> doomed{identity(record)};
    QList<Record> current{record};
    while (!current.isEmpty()) {
        QList<Record> next;
        for (const Record &parent : current) {
            for (const RecordReference &ref : referencesTo(definition, store, parent)) {
                if (!isChildCollection(*ref.collection, parent.collection)) {
                    plan.blocking.append(ref);
                } else if (!doomed.contains(identity(ref.record))) {
                    doomed.insert(identity(ref.record));
                    next.append(ref.record);
                }
            }
        }
        // A level that found nothing new is not stored, and an empty next level also ends the
        // loop, so every entry in levels is non-empty.
        if (!next.isEmpty())
            plan.levels.append(next);
        current = next;
    }
    // A record being deleted along with this one does not hold it back.
    plan.blocking.removeIf([&](const RecordReference &ref) { return doomed.contains(identity(ref.record)); });
    return plan;
}
