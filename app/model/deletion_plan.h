#pragma once

// What deleting a record takes with it and what holds it back. The delete and the question
// asked before it both read this, so what the user is told is what happens.

#include "model/definitions.h"
#include "model/record_store.h"

#include <QList>

// Records of `child` are children of records of `parentCollection` when its parent field
// refers there.
bool isChildCollection(const CollectionDefinition &child, const QString &parentCollection);

struct DeletionPlan {
    // The record's descendants at every depth, its children first, each level in reference
    // order; every record appears once.
    QList<QList<Record>> levels;
    // References from records that are not deleted along with it: any of them refuses the delete.
    QList<RecordReference> blocking;
};

DeletionPlan deletionPlan(const AppDefinition &definition, const RecordStore &store, const Record &record);
