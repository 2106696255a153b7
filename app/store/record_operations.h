#pragma once

// The controller's record operations: the only way the screens change records.

#include "model/record.h"

#include <QCoroTask>

#include <optional>

class AppController;
class RecordStore;

// Draws the number of a new numbered record, checks required fields and the collection's
// rule, stores the record and persists. Throws UserError when a check fails. `record` is
// updated in place before the first wait (a drawn number stays in it even when a check
// fails) and not touched afterwards; the saved record is returned.
QCoro::Task<Record> saveRecord(AppController *controller, Record &record);

// Adds a record with a new id and a copy of the values, without the checks of saveRecord.
// With a prefix, a record without a number gets the collection's next one (the counter
// saveRecord draws on). Marks the collection changed; neither persists nor notifies.
Record insertRecord(RecordStore &store, const QString &collection, const Values &values,
                    const std::optional<QString> &numberPrefix = std::nullopt);

// Refuses with UserError while records outside the record's own children refer to it or
// to one of its descendants; otherwise removes it with its child records at every depth
// and persists.
QCoro::Task<> deleteRecord(AppController *controller, Record record);

// Writes every document marked changed, one after another, in the order they were marked,
// tells the controller's listeners what was persisted and notifies. A failed write puts the failed document and
// every one not yet written back at the front of the marks and throws UserError.
QCoro::Task<> persist(AppController *controller);

// Inserts the app definition's sample records and writes every collection.
QCoro::Task<> addSampleData(AppController *controller);

