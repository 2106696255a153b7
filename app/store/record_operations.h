#pragma once

#include "model/record.h"

#include <QCoroTask>

class AppController;

// Saves a record through the collection's numbering, required-field and validation rules;
// a refusal raises UserError with its translated message.
QCoro::Task<> saveRecord(AppController *controller, Record record);
// Deletes a record with its child records; raises UserError while other records use it.
QCoro::Task<> deleteRecord(AppController *controller, Record record);
