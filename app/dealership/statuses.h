#pragma once

// Status badges of cars, deals and leads, and the deal's record-level check.

#include "model/definitions.h"
#include "model/record_store.h"

#include <optional>

BadgeSpec carBadge(const Record &car, const RecordStore &store);
BadgeSpec dealBadge(const Record &deal, const RecordStore &store);
BadgeSpec leadBadge(const Record &lead, const RecordStore &store);
// An English message when another active deal holds the same car.
std::optional<QString> validateDeal(const Record &deal, const RecordStore &store);
