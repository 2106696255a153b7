#pragma once

// The translator's state, for the language module that loads tables; nothing else
// writes it (tests use the scopes in translate.h).

#include "text/translate.h"

namespace TranslationSlots {
TranslateHook &hook();
TranslationTable &table();
} // namespace TranslationSlots
