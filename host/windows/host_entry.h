#pragma once

// The program: the console, COM, the main window and the message loop. 0 when the window
// was closed, 1 when it, the engine or its view could not be made.
int hostEntry();

// Makes this thread a single-threaded COM apartment (the dialogs and the shell need it).
void initialiseComApartment();
