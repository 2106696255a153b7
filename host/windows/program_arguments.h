#pragma once

#include <string>
#include <vector>

// The process's command-line arguments as UTF-8, without the program path. An argument
// that is not valid UTF-16 becomes an empty text and keeps its place.
std::vector<std::string> programArguments();

// The same for a given command line (its first argument is the program path).
std::vector<std::string> argumentsOfCommandLine(const wchar_t *commandLine);
