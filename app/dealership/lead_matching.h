#pragma once

// The on-hand cars that fit a lead's wants and budget, and the cars a customer bought.

#include "model/record.h"
#include "model/record_store.h"

#include <QString>

bool isMatchingCar(const Record &car, const Record &lead, const RecordStore &store);
// The matching cars' titles joined with ", ", in table order; "None" when none match.
QString matchingCarsInStock(const Record &lead, const RecordStore &store);
qint64 carsBoughtColumn(const Record &customer, const RecordStore &store);
