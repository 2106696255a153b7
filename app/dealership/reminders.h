#pragma once

// WhatsApp reminder texts of deals and leads; sent as built, untranslated.

#include "model/definitions.h"
#include "model/record_store.h"
#include "text/value_formatter.h"

#include <optional>

std::optional<ReminderMessage> dealReminder(const Record &deal, const RecordStore &store,
                                            const ValueFormatter &formatter);
ReminderMessage leadReminder(const Record &lead, const RecordStore &store, const ValueFormatter &formatter);
