// tarnwell_desk.exe: the Windows GUI program. Its parameters are not used: the arguments
// are read again from the command line and the window is always shown normally.
#include "host_entry.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return hostEntry();
}
