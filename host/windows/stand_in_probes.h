#pragma once

// What the stand-in engine tells the host's tests of the program that loaded it. With
// TARNWELL_STAND_IN_REPORT naming a file, every line below is appended to it as it happens:
// the Windows calls the program makes (its imports are routed through recorders: console,
// standard streams, COM, command line, window class, window, show, title-bar attribute,
// quit), what the engine was given, and what the host window looks like and does at the
// first frame.
// TARNWELL_STAND_IN "debugger" makes IsDebuggerPresent say yes; "long-argument" gives the
// program a command line with one argument of 40,000 units.

#include "../tarnwell_engine.h"

#include <windows.h>

#include <string>

// Routes the program's imports through the recorders; false without a report file.
bool installHostProbes();
void reportLine(const std::string &line);
void reportEngineStart(int width, int height, const TarnwellProject &project);
// The host asked the engine to follow the reopened standard streams.
void reportOutputStreams();
// The host window around the view at its first frame; then activation, the colour
// setting, a resize, a DPI change and a font change, each with what the host did.
void probeHostWindow(HWND view);
