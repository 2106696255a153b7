#pragma once

// A small, consistent set of records for trying the application: five cars, two costs,
// two customers, two deals, three payments and four leads, dated from today.

#include <QString>

class RecordStore;

// Adds the set to whatever the store holds, numbering deals and payments from the store's
// counters. Neither persists nor notifies: the caller does.
void loadSampleData(RecordStore &store);

// "NRE" and six digits, from a hash of the registration that is the same on every build
// and platform.
QString sampleChassisNumber(const QString &registration);
