#pragma once

// The stand-in engine's controls and what it saw, for the tests. The stand-in's view is a
// plain child window that "draws" its first frame as soon as it is asked to redraw.
// The program built on it reads TARNWELL_STAND_IN ("no-engine", "no-view",
// "close-after-first-frame") and TARNWELL_STAND_IN_DPI at its first use.

#include <string>
#include <vector>

struct StandInEngineState {
    unsigned monitorDpi = 0; // 0: the monitor's own
    bool failController = false;
    bool failView = false;
    bool closeAfterFirstFrame = false;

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
