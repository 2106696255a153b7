#pragma once

#include "../tarnwell_engine.h"

#include <string>

// The engine library of this process: loaded once (LoadLibraryW) and kept for the life of
// the process, its C interface taken with GetProcAddress.
//
// Null when the library cannot be loaded, has no "tarnwell_engine_api" or gives an
// interface of another version or with a missing operation.
const TarnwellEngineApi *loadEngineLibrary(const std::wstring &path);

// The interface that loadEngineLibrary took; only after it succeeded.
const TarnwellEngineApi &engineApi();
