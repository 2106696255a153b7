#pragma once

// The controller's record operations: the only way the screens change records.

#include "engine/app_controller.h"
#include "store/record_operations.h"

#include <QCoroTask>

// See AppController::save.
inline QCoro::Task<Record> saveRecord(AppController *controller, Record &record) { return controller->save(record); }
// See AppController::remove.
inline QCoro::Task<> deleteRecord(AppController *controller, Record record)
{
    return controller->remove(std::move(record));
}
// See AppController::persist.
inline QCoro::Task<> persist(AppController *controller) { return controller->persist(); }
// See AppController::addSampleData.
inline QCoro::Task<> addSampleData(AppController *controller) { return controller->addSampleData(); }
