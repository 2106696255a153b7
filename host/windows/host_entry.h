#pragma once

// The program: loads the engine library (data\app.dll), then the console, COM, the main
// window and the message loop. 0 when the window was closed; 1 when the library, its C
// interface, the window, the engine or its view could not be had.
int hostEntry();

// Makes this thread a single-threaded COM apartment (the dialogs and the shell need it).
void initialiseComApartment();
