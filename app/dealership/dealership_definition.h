#pragma once

#include "model/definitions.h"

// Builds the dealership's app definition.
AppDefinition buildDealershipDefinition();
// The one definition of this build, built at first use and shared for the whole process.
const AppDefinition &dealershipDefinition();
