#pragma once

// The stand-in engine, the library data\app.dll of the host's tests: the engine's C
// interface over a plain child window that "draws" its first frame as soon as it is asked
// to redraw. It reads TARNWELL_STAND_IN (modes separated by commas: "no-engine", "no-view",
// "close-after-first-frame", "other-version") and TARNWELL_STAND_IN_DPI at its first use; with
// TARNWELL_STAND_IN_REPORT it also writes what the program did (stand_in_probes.h).
// A test program in the same process reaches this state through the library's export
// "tarnwell_stand_in".

#include <string>
#include <vector>

struct StandInEngineState {
    unsigned monitorDpi = 0; // 0: the monitor's own
    bool failController = false;
    bool failView = false;
    bool closeAfterFirstFrame = false;
    bool otherVersion = false; // gives an interface of the next version

    int controllersAlive = 0;
    int framesDrawn = 0;
    int fontReloads = 0;
    int messagesOffered = 0;
    int lastWidth = 0;
    int lastHeight = 0;
    std::vector<std::string> lastArguments;
    // "<plug-in>@<registrar name>", in the order of registration.
    std::vector<std::string> registrations;
};

StandInEngineState &standInEngine();
// Whether TARNWELL_STAND_IN names the mode.
bool standInMode(const char *mode);

using StandInAccess = StandInEngineState *(*)();
