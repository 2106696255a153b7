#pragma once

// The business details every printed page carries, taken from the settings at each print.

#include "model/record_store.h"

#include <QString>

struct BusinessDetails {
    QString name;
    QString address;
    QString phone;
    QString footerText;
};

// Each setting's text form as stored (the settings screen trims them); "" when absent.
BusinessDetails businessDetailsOf(const RecordStore &store);
