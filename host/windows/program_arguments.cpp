/*
 * Splits a command line with CommandLineToArgvW, drops its first entry (the program path) and
 * converts each remaining argument with wideToUtf8.
 */
#include "program_arguments.h"

#include "utf8.h"

#include <windows.h>
#include <shellapi.h>

std::vector<std::string> argumentsOfCommandLine(const wchar_t *commandLine)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments)
        return {};
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(wideToUtf8(arguments[i]));
    // The array from CommandLineToArgvW has to be freed with LocalFree.
    LocalFree(arguments);
    return result;
}

std::vector<std::string> programArguments()
{
    return argumentsOfCommandLine(GetCommandLineW());
}
