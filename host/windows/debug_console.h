#pragma once

// Creates a console for the process and sends the standard output and error streams to it.
void openDebugConsole();
