/*
 * Records what the program that loads this library does, writing to the file named by
 * TARNWELL_STAND_IN_REPORT. installHostProbes overwrites slots in the executable's import table,
 * so chosen Windows and C runtime functions pass through recorders that write a line and then
 * forward the call to the saved original. Only the executable's own imports are routed: calls made
 * from this library, such as its own window creation, go unrecorded. reportPath doubles as the
 * switch, since every report function returns without writing while it is empty. probeHostWindow
 * drives the host window through a fixed series of messages and reports how it responds.
 */
#include "stand_in_probes.h"

#include "stand_in_engine.h"

#include <dwmapi.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::wstring reportPath;

// Writes two lowercase digits per byte, high half first, so any bytes fit on one line: "ab" gives
// "6162".
std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string utf8(const wchar_t *text)
{
    if (!text)
        return "(none)";
    // The length counts the terminator, which the resize below drops; when conversion fails, bytes
    // is 0 and the one-character buffer yields an empty text.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size_t(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), bytes, nullptr, nullptr);
    result.resize(std::strlen(result.c_str()));
    return result;
}

std::string number(long long value)
{
    return std::to_string(value);
}

std::string flag(bool value)
{
    return value ? "1" : "0";
}

// Points the program's import of `function` (from any library) at `replacement`.
void routeImport(const char *function, void *replacement, void **original)
{
    // Walks the executable's import descriptors, one per library, until a descriptor with no name
    // ends the table.
    auto *base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return;
    for (auto *library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress); library->Name;
         ++library) {
        // Names are read from OriginalFirstThunk, or from FirstThunk when there is none;
        // FirstThunk's slots hold the addresses the program calls through.
        const DWORD namesAt = library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk;
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + namesAt);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + library->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // Imports by ordinal have no name to compare, so they are left alone.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) != 0)
                continue;
            DWORD protection = 0;
            // The slot is writable only for the write and then gets its earlier protection back.
            // The loop goes on, so a name imported from two libraries has both slots replaced, and
            // original keeps the last.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
            *original = reinterpret_cast<void *>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
        }
    }
}

template <typename Function>
Function as(void *address)
{
    return reinterpret_cast<Function>(address);
}

// Saved originals, filled in by routeImport; each recorder calls through its own.
void *realAttachConsole, *realIsDebuggerPresent, *realAllocConsole, *realCoInitializeEx, *realCoUninitialize,
    *realGetCommandLineW, *realDwmSetWindowAttribute, *realRegisterClassW, *realCreateWindowExW, *realShowWindow,
    *realPostQuitMessage, *realFreopen;

BOOL WINAPI recordAttachConsole(DWORD process)
{
    const BOOL result = as<BOOL(WINAPI *)(DWORD)>(realAttachConsole)(process);
    reportLine("AttachConsole " + number(static_cast<int>(process)) + " " + flag(result));
    return result;
}

BOOL WINAPI recordIsDebuggerPresent()
{
    // In "debugger" mode the answer is yes without asking the system.
    const BOOL result = standInMode("debugger") ? TRUE : as<BOOL(WINAPI *)()>(realIsDebuggerPresent)();
    reportLine("IsDebuggerPresent " + flag(result));
    return result;
}

BOOL WINAPI recordAllocConsole()
{
    const BOOL result = as<BOOL(WINAPI *)()>(realAllocConsole)();
    reportLine("AllocConsole " + flag(result));
    return result;
}

HRESULT WINAPI recordCoInitializeEx(LPVOID reserved, DWORD flags)
{
    const HRESULT result = as<HRESULT(WINAPI *)(LPVOID, DWORD)>(realCoInitializeEx)(reserved, flags);
    // Reports only whether reserved is set and the flags as a number, e.g. "CoInitializeEx 0 2"
    // for COINIT_APARTMENTTHREADED.
    reportLine("CoInitializeEx " + flag(reserved != nullptr) + " " + number(flags));
    return result;
}

void WINAPI recordCoUninitialize()
{
    as<void(WINAPI *)()>(realCoUninitialize)();
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    // A 1 means the thread has left COM entirely after the real call, because CoGetApartmentType
    // then reports CO_E_NOTINITIALIZED.
    reportLine("CoUninitialize " + flag(CoGetApartmentType(&type, &qualifier) == CO_E_NOTINITIALIZED));
}

LPWSTR WINAPI recordGetCommandLineW()
{
    LPWSTR line = as<LPWSTR(WINAPI *)()>(realGetCommandLineW)();
    reportLine("GetCommandLineW");
    if (!standInMode("long-argument"))
        return line;
    // Static, so the returned pointer stays valid. Its one argument of 40,000 units is longer than
    // the 32,767 that wideToUtf8 converts.
    static std::wstring longLine = L"tarnwell_desk.exe " + std::wstring(40000, L'x');
    return longLine.data();
}

HRESULT WINAPI recordDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    const HRESULT result =
        as<HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD)>(realDwmSetWindowAttribute)(window, attribute, value, size);
    // The value is reported as raw bytes: attribute 20 set to a BOOL of TRUE reports "01000000 4".
    std::string bytes(static_cast<const char *>(value), size);
    reportLine("DwmSetWindowAttribute " + number(attribute) + " " + hex(bytes) + " " + number(size));
    return result;
}

ATOM WINAPI recordRegisterClassW(const WNDCLASSW *windowClass)
{
    HMODULE program = GetModuleHandleW(nullptr);
    // The icon and cursor checks rely on LoadIconW and LoadCursorW returning the same shared
    // handle each time they load the same resource.
    reportLine("RegisterClassW style=" + number(windowClass->style) +
               " icon101=" + flag(windowClass->hIcon && windowClass->hIcon == LoadIconW(program, MAKEINTRESOURCEW(101))) +
               " arrow=" + flag(windowClass->hCursor && windowClass->hCursor == LoadCursorW(nullptr, IDC_ARROW)) +
               " background=" + flag(windowClass->hbrBackground != nullptr) +
               " menu=" + flag(windowClass->lpszMenuName != nullptr) + " extra=" + number(windowClass->cbClsExtra) + "," +
               number(windowClass->cbWndExtra) + " instance=" + flag(windowClass->hInstance == program) +
               " procedure=" + flag(windowClass->lpfnWndProc != nullptr));
    return as<ATOM(WINAPI *)(const WNDCLASSW *)>(realRegisterClassW)(windowClass);
}

HWND WINAPI recordCreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    // Written before the real call, so this line precedes any line reported while the window is
    // being created.
    reportLine("CreateWindowExW ex=" + number(exStyle) + " title=" + utf8(title) + " style=" + number(style) + " at=" +
               number(x) + "," + number(y) + " size=" + number(width) + "," + number(height) +
               " parent=" + flag(parent != nullptr) + " menu=" + flag(menu != nullptr) +
               " instance=" + flag(instance == GetModuleHandleW(nullptr)) + " parameter=" + flag(parameter != nullptr));
    return as<HWND(WINAPI *)(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID)>(
        realCreateWindowExW)(exStyle, className, title, style, x, y, width, height, parent, menu, instance, parameter);
}

BOOL WINAPI recordShowWindow(HWND window, int command)
{
    reportLine("ShowWindow " + number(command));
    return as<BOOL(WINAPI *)(HWND, int)>(realShowWindow)(window, command);
}

void WINAPI recordPostQuitMessage(int code)
{
    reportLine("PostQuitMessage " + number(code));
    as<void(WINAPI *)(int)>(realPostQuitMessage)(code);
}

errno_t recordFreopen(FILE **result, const char *path, const char *mode, FILE *stream)
{
    const char *name = stream == stdout ? "stdout" : stream == stderr ? "stderr" : "other";
    reportLine(std::string("freopen_s ") + path + " " + mode + " " + name);
    return as<errno_t (*)(FILE **, const char *, const char *, FILE *)>(realFreopen)(result, path, mode, stream);
}

std::string rectText(const RECT &rect)
{
    return number(rect.left) + "," + number(rect.top) + "," + number(rect.right) + "," + number(rect.bottom);
}

RECT windowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Whether the view exactly fills its parent's client area.
bool fillsClientArea(HWND root, HWND view)
{
    RECT area{};
    GetClientRect(root, &area);
    RECT rect = windowRect(view);
    // Maps the view's screen rectangle into the root's client coordinates, where GetClientRect's
    // rectangle starts at 0,0.
    MapWindowPoints(nullptr, root, reinterpret_cast<POINT *>(&rect), 2);
    // The right>0 test keeps an empty client area from counting as filled by an empty view.
    return EqualRect(&area, &rect) && area.right > 0;
}

// No console, a console of its own, or one shared with other processes (the parent's).
std::string consoleText()
{
    DWORD processes[64];
    const DWORD count = GetConsoleProcessList(processes, 64);
    // GetConsoleProcessList gives 0 when there is no console; more than one attached process means
    // the console is shared.
    return count > 1 ? "shared" : count == 1 ? "own" : "none";
}
} // namespace

bool installHostProbes()
{
    const wchar_t *path = _wgetenv(L"TARNWELL_STAND_IN_REPORT");
    // Without a report file nothing is routed and reportPath stays empty, which silences every
    // report.
    if (!path || !*path)
        return false;
    reportPath = path;
    routeImport("AttachConsole", reinterpret_cast<void *>(recordAttachConsole), &realAttachConsole);
    routeImport("IsDebuggerPresent", reinterpret_cast<void *>(recordIsDebuggerPresent), &realIsDebuggerPresent);
    routeImport("AllocConsole", reinterpret_cast<void *>(recordAllocConsole), &realAllocConsole);
    routeImport("CoInitializeEx", reinterpret_cast<void *>(recordCoInitializeEx), &realCoInitializeEx);
    routeImport("CoUninitialize", reinterpret_cast<void *>(recordCoUninitialize), &realCoUninitialize);
    routeImport("GetCommandLineW", reinterpret_cast<void *>(recordGetCommandLineW), &realGetCommandLineW);
    routeImport("DwmSetWindowAttribute", reinterpret_cast<void *>(recordDwmSetWindowAttribute), &realDwmSetWindowAttribute);
    routeImport("RegisterClassW", reinterpret_cast<void *>(recordRegisterClassW), &realRegisterClassW);
    routeImport("CreateWindowExW", reinterpret_cast<void *>(recordCreateWindowExW), &realCreateWindowExW);
    routeImport("ShowWindow", reinterpret_cast<void *>(recordShowWindow), &realShowWindow);
    routeImport("PostQuitMessage", reinterpret_cast<void *>(recordPostQuitMessage), &realPostQuitMessage);
    routeImport("freopen_s", reinterpret_cast<void *>(recordFreopen), &realFreopen);
    // Written last, after all routing attempts.
    reportLine("loaded");
    return true;
}

void reportLine(const std::string &line)
{
    if (reportPath.empty())
        return;
    // The file is opened, appended to and closed for each line, so every line is on disk as it
    // happens, and the sharing flags let a test read it meanwhile. A failed open drops the line.
    HANDLE file = CreateFileW(reportPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

void reportEngineStart(int width, int height, const TarnwellProject &project)
{
    if (reportPath.empty())
        return;
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    // S_OK gives the apartment type as a number; any failure, such as COM not being initialized on
    // this thread, reports "none".
    const HRESULT apartment = CoGetApartmentType(&type, &qualifier);
    reportLine("create_view_controller " + number(width) + "," + number(height));
    reportLine("apartment " + (apartment == S_OK ? number(type) : std::string("none")));
    reportLine("console " + consoleText());
    reportLine("assets " + std::string(project.assets_path));
    reportLine("icu_data " + std::string(project.icu_data_path));
    reportLine("app_library " + std::string(project.app_library_path));
    reportLine("arguments " + number(project.argument_count));
    // Arguments are written in hex so that spaces and line breaks inside them stay on one line.
    for (int i = 0; i < project.argument_count; ++i)
        reportLine("argument " + hex(project.arguments[i]));
}

void reportOutputStreams()
{
    reportLine("resync_output_streams");
}

void probeHostWindow(HWND view)
{
    if (reportPath.empty())
        return;
    HWND root = GetAncestor(view, GA_ROOT);
    wchar_t title[256] = {};
    GetWindowTextW(root, title, 256);
    reportLine("window title=" + utf8(title) + " rect=" + rectText(windowRect(root)) +
               " visible=" + flag(IsWindowVisible(root)) + " view-parent=" + flag(GetParent(view) == root) +
               " fills=" + flag(fillsClientArea(root, view)) + " class-style=" + number(GetClassLongPtrW(root, GCL_STYLE)));

    // Activation gives the view the keyboard focus.
    SetFocus(root);
    // focus-moved is 1 only when the root really had the focus first and WM_ACTIVATE then moved it
    // to the view.
    const bool rootHadFocus = GetFocus() == root;
    SendMessageW(root, WM_ACTIVATE, WA_ACTIVE, 0);
    reportLine("activate focus-moved=" + flag(rootHadFocus && GetFocus() == view));

    // The colour setting changes to light while the program runs.
    const DWORD light = 1;
    // Writes AppsUseLightTheme as 1 for the current user before the notification, so a host that
    // rereads the value, as applyTitleBarTheme does, finds light.
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                    L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
    reportLine("colour-change");
    SendMessageW(root, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);

    // Sets an outer size of 900 by 500 without moving; only the host's WM_SIZE handling keeps the
    // view filling the new client area.
    SetWindowPos(root, nullptr, 0, 0, 900, 500, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    reportLine("resize fills=" + flag(fillsClientArea(root, view)));

    // The suggested rectangle for 144 DPI is 1920 by 1080 at 40,50; the reported rect shows
    // whether the host applied it.
    RECT suggested{40, 50, 1960, 1130};
    SendMessageW(root, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    reportLine("dpi-change rect=" + rectText(windowRect(root)) + " fills=" + flag(fillsClientArea(root, view)));

    // Sent last, with no line of its own: the host's reaction shows only in the lines it causes,
    // such as reload_system_fonts if it calls that.
    SendMessageW(root, WM_FONTCHANGE, 0, 0);
}
