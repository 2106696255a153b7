#include "engine_library.h"
#include "engine_project.h"
#include "stand_in_engine.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

// The stand-in engine library beside this program (data\app.dll), loaded through the
// host's own loader, and the state it keeps.
StandInEngineState &standInEngine()
{
    static StandInEngineState *state = [] {
        const std::wstring path = engineLibraryPath(hostProjectFolder);
        if (!loadEngineLibrary(path))
            return static_cast<StandInEngineState *>(nullptr);
        const auto access = reinterpret_cast<StandInAccess>(
            reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(path.c_str()), "tarnwell_stand_in")));
        return access ? access() : nullptr;
    }();
    if (!state) {
        std::printf("The stand-in engine data\\app.dll could not be loaded\n");
        std::exit(2);
    }
    return *state;
}
