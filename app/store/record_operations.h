#pragma once

// Record changes on a store alone: nothing here persists or notifies. The controller's
// operations (engine/record_operations.h) are how the screens change records.

#include "model/record.h"

#include <QString>

#include <optional>

class RecordStore;

// Adds a record with a new id and a copy of the values, without the checks of saveRecord.
// With a prefix, a record without a number gets the collection's next one (the counter
// saveRecord draws on). Marks the collection changed; neither persists nor notifies.
Record insertRecord(RecordStore &store, const QString &collection, const Values &values,
                    const std::optional<QString> &numberPrefix = std::nullopt);
