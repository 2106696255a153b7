/*
 * Declares the per-collection column lists and, separately, the car and deal value and colour
 * functions those lists are built from.
 */
#pragma once

// The computed columns of the dealership's collections, with their colour functions.

#include "model/definitions.h"

#include <vector>

Value expectedProfitColumn(const Record &car, const RecordStore &store);
Value daysInStockColumn(const Record &car, const RecordStore &store);
// Gives no colour for sold cars or those at 60 days or fewer.
std::optional<Colour> daysInStockColour(const Record &car, const RecordStore &store);
Value dealCarColumn(const Record &deal, const RecordStore &store);
std::optional<Colour> dealBalanceColour(const Record &deal, const RecordStore &store);
std::optional<Colour> dealProfitColour(const Record &deal, const RecordStore &store);

std::vector<ComputedColumnDefinition> carColumns();
std::vector<ComputedColumnDefinition> dealColumns();
std::vector<ComputedColumnDefinition> customerColumns();
std::vector<ComputedColumnDefinition> leadColumns();
