#include "host_entry.h"

#include "debug_console.h"
#include "engine_library.h"
#include "host_window.h"
#include "program_arguments.h"

#include <objbase.h>

void initialiseComApartment()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

int hostEntry()
{
    // The engine comes first: the console's streams and the window's DPI are its too.
    if (!loadEngineLibrary(engineLibraryPath(hostProjectFolder)))
        return 1;

    // A start from a command prompt writes to it; a start under a debugger gets a console.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        openDebugConsole();
    initialiseComApartment();

    EngineProject project = makeEngineProject(hostProjectFolder);
    project.arguments = programArguments();

    int exitCode = 1;
    {
        HostWindow window(project);
        if (window.openWindow(L"Tarnwell", {10, 10}, {1280, 720})) {
            window.setEndLoopOnClose(true);
            MSG message;
            // GetMessageW gives -1 on failure, which must end the loop too.
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            CoUninitialize();
            exitCode = 0;
        }
    }
    return exitCode;
}
