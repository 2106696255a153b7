/*
 * Runs the built desktop program as a child process and checks, through a report file of lines,
 * what the engine it loads saw: the Windows calls in order, the window size for each DPI, the
 * command-line arguments, the console chosen, the title-bar colour and the exit code when no
 * engine can be had. runHost sets the environment variables that choose the engine's behaviour
 * only for the length of one start, and reads and deletes the report afterwards. The remaining
 * cases read the program file itself, its version strings, icon group, manifest and subsystem,
 * without running it.
 */
#include "check.h"

#include "utf8.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

namespace {
std::wstring besideThisProgram(const wchar_t *name)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + name;
}

// Built during static initialisation; the program under test is expected in the same folder as
// this test.
const std::wstring program = besideThisProgram(L"tarnwell_desk.exe");

struct HostRun {
    // Stays -1 when the child did not finish within 30 s, since code keeps its initial DWORD(-1);
    // -2 when the process could not be started.
    int exitCode = -1;
    std::vector<std::string> report; // what the stand-in engine saw, line by line
};

struct HostStart {
    std::wstring arguments;           // after the program's path
    const wchar_t *mode = nullptr;    // TARNWELL_STAND_IN
    const wchar_t *dpi = nullptr;     // TARNWELL_STAND_IN_DPI
    // Passed straight to CreateProcessW, e.g. DETACHED_PROCESS to start with no console or
    // CREATE_NEW_CONSOLE to give the child one.
    DWORD creationFlags = 0;
    std::wstring programPath = program;
};

// Reads the whole file and returns only lines that end in a newline; a missing file gives no
// lines.
std::vector<std::string> readLines(const std::wstring &path)
{
    std::vector<std::string> lines;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lines;
    std::string text;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    size_t at = 0;
    // Each pass takes the text up to the next newline, so "a\nbc\n" yields "a" and then "bc".
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// GetTempFileNameW creates the file, which reserves the name; callers delete it when they need the
// path free.
std::wstring temporaryPath(const wchar_t *prefix)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    wchar_t path[MAX_PATH];
    GetTempFileNameW(folder, prefix, 0, path);
    return path;
}

// Runs the program with the stand-in; its exit code, or -1 after 30 s.
HostRun runHost(const HostStart &start)
{
    const std::wstring reportPath = temporaryPath(L"rep");
    DeleteFileW(reportPath.c_str());
    // The variables are set on this process and inherited by the child, since CreateProcessW is
    // given no environment block; an unset mode or DPI falls back to closing after the first frame
    // at 96.
    SetEnvironmentVariableW(L"TARNWELL_STAND_IN", start.mode ? start.mode : L"close-after-first-frame");
    SetEnvironmentVariableW(L"TARNWELL_STAND_IN_DPI", start.dpi ? start.dpi : L"96");
    SetEnvironmentVariableW(L"TARNWELL_STAND_IN_REPORT", reportPath.c_str());
    // The program path is quoted as the first token, so a path with spaces stays one token; the
    // engine receives only what follows it.
    std::wstring commandLine = L"\"" + start.programPath + L"\"";
    if (!start.arguments.empty())
        commandLine += L" " + start.arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(start.programPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                        start.creationFlags, nullptr, nullptr, &startup, &process);
    // Cleared straight after the start so neither this process nor later runs keep them.
    for (const wchar_t *name : {L"TARNWELL_STAND_IN", L"TARNWELL_STAND_IN_DPI", L"TARNWELL_STAND_IN_REPORT"})
        SetEnvironmentVariableW(name, nullptr);
    HostRun run;
    if (!started) {
        run.exitCode = -2;
        return run;
    }
    DWORD code = DWORD(-1);
    // After 30 s the child is terminated, the exit code stays -1 and whatever report it wrote is
    // still read.
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.exitCode = static_cast<int>(code);
    run.report = readLines(reportPath);
    DeleteFileW(reportPath.c_str());
    return run;
}

// Starts with the two arguments a and "b c", the ones the full-order test expects to see reported.
HostRun runHost(const wchar_t *mode)
{
    HostStart start;
    start.arguments = L"a \"b c\"";
    start.mode = mode;
    return runHost(start);
}

// Deletes the per-user AppsUseLightTheme value, then writes it again only when a value is given,
// so null leaves no setting at all.
void setLightThemeValue(const DWORD *value)
{
    const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
    if (value)
        RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, value, sizeof *value);
}

// The report's lines that start with one of the prefixes, in order.
std::vector<std::string> linesStartingWith(const std::vector<std::string> &report, std::vector<std::string> prefixes)
{
    std::vector<std::string> lines;
    for (const std::string &line : report)
        for (const std::string &prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
                break;
            }
    return lines;
}

bool contains(const std::vector<std::string> &report, const std::string &line)
{
    return std::find(report.begin(), report.end(), line) != report.end();
}

void printReport(const HostRun &run)
{
    std::printf("  exit code %d, report:\n", run.exitCode);
    for (const std::string &line : run.report)
        std::printf("  | %s\n", line.substr(0, 160).c_str());
}

// Each byte becomes two lowercase digits, high nibble first: byte 0x4f gives digits[4] then
// digits[15], "4f".
std::string hexOf(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// A folder of its own holding a copy of the program and, when given, a library as its
// data\app.dll; removed with the object.
struct ProgramCopy {
    std::wstring folder;
    std::wstring programPath;
    explicit ProgramCopy(const wchar_t *library)
    {
        folder = temporaryPath(L"cpy");
        // The reserved temporary file is deleted so a directory can take its name.
        DeleteFileW(folder.c_str());
        CreateDirectoryW(folder.c_str(), nullptr);
        programPath = folder + L"\\tarnwell_desk.exe";
        // A copy in its own folder finds only the library placed in its data folder, or none,
        // instead of the one beside the built program.
        CopyFileW(program.c_str(), programPath.c_str(), FALSE);
        if (library) {
            CreateDirectoryW((folder + L"\\data").c_str(), nullptr);
            CopyFileW(library, (folder + L"\\data\\app.dll").c_str(), FALSE);
        }
    }
    // Removes the library, data, the program and then the folder in that order, since a directory
    // must be empty to go.
    ~ProgramCopy()
    {
        DeleteFileW((folder + L"\\data\\app.dll").c_str());
        RemoveDirectoryW((folder + L"\\data").c_str());
        DeleteFileW(programPath.c_str());
        RemoveDirectoryW(folder.c_str());
    }
};

TEST_CASE(hostEntryRunsEveryStepInOrder)
{
    const DWORD dark = 0;
    // The report's first DwmSetWindowAttribute line is checked with a dark setting in place; the
    // value is removed again after the run so later cases start with none.
    setLightThemeValue(&dark);
    const HostRun run = runHost(L"close-after-first-frame");
    setLightThemeValue(nullptr);
    // The engine's paths are expected under the data folder beside the program, converted to UTF-8
    // as the report writes them.
    const std::string data = wideToUtf8(besideThisProgram(L"data\\").c_str());
    const std::vector<std::string> expected = {
        "loaded",
        "AttachConsole -1 0",
        "IsDebuggerPresent 0",
        "CoInitializeEx 0 2",
        "GetCommandLineW",
        "RegisterClassW style=3 icon101=1 arrow=1 background=0 menu=0 extra=0,0 instance=1 procedure=1",
        "CreateWindowExW ex=0 title=Tarnwell style=13565952 at=10,10 size=1280,720 parent=0 menu=0 instance=1 parameter=1",
        "DwmSetWindowAttribute 20 01000000 4",
        "create_view_controller 1272,693",
        "apartment 3",
        "console none",
        "assets " + data + "assets",
        "icu_data " + data + "icudtl.dat",
        "app_library " + data + "app.dll",
        "arguments 2",
        "argument 61",
        "argument 622063",
        "register secure_storage@tarnwell.secure_storage",
        "register printing@tarnwell.printing",
        "register url_launcher@tarnwell.url_launcher",
        "ShowWindow 1",
        "window title=Tarnwell rect=10,10,1290,730 visible=1 view-parent=1 fills=1 class-style=3",
        "activate focus-moved=1",
        "colour-change",
        "DwmSetWindowAttribute 20 00000000 4",
        "resize fills=1",
        "dpi-change rect=40,50,1960,1130 fills=1",
        "reload_system_fonts",
        "destroy_view_controller",
        "PostQuitMessage 0",
        "CoUninitialize 1",
    };
    CHECK_EQ(run.exitCode, 0);
    CHECK_EQ(run.report, expected);
    // The report is printed only on a mismatch, since the check's message names the expressions
    // and not the lines.
    if (run.report != expected)
        printReport(run);
}

// At 120 DPI every figure is 120/96 = 1.25 times the 96 DPI one, so 1280 by 720 at 10,10 becomes
// 1600 by 900 at 12,12, 12.5 coming out as 12; at 144 DPI the factor is 1.5, giving 1920 by 1080
// at 15,15.
TEST_CASE(windowIsPlacedForTheMonitorDpi)
{
    const struct {
        const wchar_t *dpi;
        std::vector<std::string> expected;
    } cases[] = {
        {L"96", {"CreateWindowExW ex=0 title=Tarnwell style=13565952 at=10,10 size=1280,720 parent=0 menu=0 instance=1 parameter=1",
                 "window title=Tarnwell rect=10,10,1290,730 visible=1 view-parent=1 fills=1 class-style=3"}},
        {L"120", {"CreateWindowExW ex=0 title=Tarnwell style=13565952 at=12,12 size=1600,900 parent=0 menu=0 instance=1 parameter=1",
                  "window title=Tarnwell rect=12,12,1612,912 visible=1 view-parent=1 fills=1 class-style=3"}},
        {L"144", {"CreateWindowExW ex=0 title=Tarnwell style=13565952 at=15,15 size=1920,1080 parent=0 menu=0 instance=1 parameter=1",
                  "window title=Tarnwell rect=15,15,1935,1095 visible=1 view-parent=1 fills=1 class-style=3"}},
    };
    for (const auto &test : cases) {
        HostStart start;
        start.dpi = test.dpi;
        const HostRun run = runHost(start);
        CHECK_EQ(run.exitCode, 0);
        CHECK_EQ(linesStartingWith(run.report, {"CreateWindowExW", "window "}), test.expected);
    }
}

TEST_CASE(engineGetsTheArgumentsAfterTheProgramPath)
{
    // hexOf turns these 32,767 bytes into 65,534 digits, which the long argument's line must match
    // exactly.
    const std::string cap(32767, 'x');
    const struct {
        std::wstring arguments;
        const wchar_t *mode;
        std::vector<std::string> expected;
    } cases[] = {
        {L"", L"close-after-first-frame", {"arguments 0"}},
        {L"a \"b c\"", L"close-after-first-frame", {"arguments 2", "argument 61", "argument 622063"}},
        // A lone surrogate is no UTF-16: an empty text in its place.
        {L"x \xd800 y", L"close-after-first-frame", {"arguments 3", "argument 78", "argument ", "argument 79"}},
        // An argument of 40,000 units (longer than a command line can be) is cut to 32,767.
        {L"", L"close-after-first-frame,long-argument", {"arguments 1", "argument " + hexOf(cap)}},
    };
    for (const auto &test : cases) {
        HostStart start;
        start.arguments = test.arguments;
        start.mode = test.mode;
        const HostRun run = runHost(start);
        CHECK_EQ(run.exitCode, 0);
        // The prefix also takes the arguments count line, so each row checks the count as well as
        // each argument.
        CHECK_EQ(linesStartingWith(run.report, {"argument"}), test.expected);
    }
}

TEST_CASE(consoleIsThePromptsOrTheDebuggersOrNone)
{
    // Started from a command prompt (which waits for it): the host shares the prompt's console.
    {
        HostStart start;
        // cmd with start /wait runs the program in cmd's own console and waits for it, so the
        // program has a parent console to attach to.
        start.programPath = L"C:\\windows\\system32\\cmd.exe";
        start.arguments = L"/c start \"\" /wait \"" + program + L"\"";
        start.creationFlags = CREATE_NEW_CONSOLE;
        const HostRun run = runHost(start);
        CHECK_EQ(linesStartingWith(run.report, {"AttachConsole", "IsDebuggerPresent", "AllocConsole", "freopen_s", "console", "resync"}),
                 (std::vector<std::string>{"AttachConsole -1 1", "console shared"}));
    }

    const struct {
        const wchar_t *mode;
        std::vector<std::string> expected;
    } cases[] = {
        // No console to attach to and no debugger: none.
        {L"close-after-first-frame", {"AttachConsole -1 0", "IsDebuggerPresent 0", "console none"}},
        // Under a debugger: a console of its own, the standard streams on it.
        {L"close-after-first-frame,debugger",
         {"AttachConsole -1 0", "IsDebuggerPresent 1", "AllocConsole 1", "freopen_s CONOUT$ w stdout",
          "freopen_s CONOUT$ w stderr", "resync_output_streams", "console own"}},
    };
    for (const auto &test : cases) {
        HostStart start;
        start.mode = test.mode;
        // Each run starts detached, and the report must show attaching to a parent console failing
        // before the debugger check decides.
        start.creationFlags = DETACHED_PROCESS;
        const HostRun run = runHost(start);
        CHECK_EQ(run.exitCode, 0);
        CHECK_EQ(linesStartingWith(run.report, {"AttachConsole", "IsDebuggerPresent", "AllocConsole", "freopen_s", "console", "resync"}),
                 test.expected);
    }
}

TEST_CASE(titleBarFollowsTheColourSettingFromTheStart)
{
    const DWORD dark = 0;
    const DWORD light = 1;
    const struct {
        const DWORD *value;
        std::vector<std::string> expected;
    } cases[] = {
        {&dark, {"DwmSetWindowAttribute 20 01000000 4", "colour-change", "DwmSetWindowAttribute 20 00000000 4"}},
        {&light, {"DwmSetWindowAttribute 20 00000000 4", "colour-change", "DwmSetWindowAttribute 20 00000000 4"}},
        // No setting: the system's title bar until the setting appears.
        {nullptr, {"colour-change", "DwmSetWindowAttribute 20 00000000 4"}},
    };
    for (const auto &test : cases) {
        // Each row stores its setting before the run; the lines before colour-change show the
        // title bar chosen at start, and with no setting there is none.
        setLightThemeValue(test.value);
        const HostRun run = runHost(HostStart{});
        CHECK_EQ(linesStartingWith(run.report, {"DwmSetWindowAttribute", "colour-change"}), test.expected);
    }
    // Removed after the loop so no value is left for later cases.
    setLightThemeValue(nullptr);
}

TEST_CASE(hostExitsWithOneWhenTheEngineCannotBeHad)
{
    // No library, a library without the entry point, an interface of another version.
    {
        // No data\app.dll beside the copy, so the program finds no library to load.
        const ProgramCopy copy(nullptr);
        HostStart start;
        start.programPath = copy.programPath;
        CHECK_EQ(runHost(start).exitCode, 1);
    }
    {
        // This library lacks the entry point the program asks for.
        const ProgramCopy copy(besideThisProgram(L"not_an_engine.dll").c_str());
        HostStart start;
        start.programPath = copy.programPath;
        CHECK_EQ(runHost(start).exitCode, 1);
    }
    {
        HostStart start;
        start.mode = L"other-version";
        const HostRun run = runHost(start);
        CHECK_EQ(run.exitCode, 1);
        // The report holds nothing after loaded, so the run went no further once the interface
        // version was rejected.
        CHECK_EQ(run.report, (std::vector<std::string>{"loaded"}));
    }
    // No engine or no view: no window, no message loop and COM left as it is.
    for (const wchar_t *mode : {L"no-engine", L"no-view"}) {
        HostStart start;
        start.mode = mode;
        const HostRun run = runHost(start);
        CHECK_EQ(run.exitCode, 1);
        CHECK(contains(run.report, "CoInitializeEx 0 2"));
        CHECK(contains(run.report, "create_view_controller 1272,693"));
        // Startup reaches COM and the view controller, but nothing is registered or shown, no quit
        // message is posted and COM is not uninitialised.
        CHECK(linesStartingWith(run.report, {"CoUninitialize", "PostQuitMessage", "ShowWindow", "register"}).empty());
    }
}

// Looks up one string in the 040904e4 string table of the version block; a missing or empty value
// gives "(none)", which differs from every expected string.
std::wstring versionString(const std::vector<char> &info, const wchar_t *name)
{
    void *value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0)
        return L"(none)";
    return std::wstring(static_cast<const wchar_t *>(value));
}

// Copies each char into a wchar_t unchanged, which keeps ASCII text such as the version macros as
// it is.
std::wstring widen(const char *text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The program as resources only.
struct ResourceModule {
    // Loaded as a data file and image resource, so none of the program's code runs and only its
    // resources can be read.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ~ResourceModule()
    {
        if (module)
            FreeLibrary(module);
    }
    std::string resource(LPCWSTR name, LPCWSTR type) const
    {
        // Empty text when the module or the resource is missing, which the callers' size and find
        // checks then reject.
        HRSRC found = module ? FindResourceW(module, name, type) : nullptr;
        if (!found)
            return {};
        // The bytes are copied into the string, since the locked data lives only while the module
        // stays loaded.
        const char *data = static_cast<const char *>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }
};
} // namespace

TEST_CASE(hostExitsWithZeroWhenClosed)
{
    CHECK_EQ(runHost(L"close-after-first-frame").exitCode, 0);
}

TEST_CASE(versionResourceStatesTheVersionAndBuildNumber)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    CHECK(size > 0);
    std::vector<char> info(size);
    CHECK(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

    const std::wstring version = widen(TARNWELL_FULL_VERSION);
    const std::pair<const wchar_t *, std::wstring> strings[] = {
        {L"CompanyName", L"velmora"},
        {L"FileDescription", L"Tarnwell by velmora"},
        {L"FileVersion", version},
        {L"ProductVersion", version},
        {L"InternalName", L"tarnwell_desk"},
        {L"OriginalFilename", L"tarnwell_desk.exe"},
        {L"ProductName", L"Tarnwell"},
    };
    for (const auto &[name, expected] : strings) {
        CHECK(versionString(info, name) == expected);
    }
    // The full version must start with the short version followed by a plus sign.
    CHECK(version.rfind(widen(TARNWELL_VERSION) + L"+", 0) == 0);

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    CHECK(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    if (!fixed)
        return;
    const DWORD major = TARNWELL_VERSION_MAJOR, minor = TARNWELL_VERSION_MINOR, patch = TARNWELL_VERSION_PATCH,
                build = TARNWELL_BUILD_NUMBER;
    // Each 32-bit half packs two 16-bit parts, high first: major 2 and minor 5 give (2 << 16) | 5
    // = 0x20005.
    CHECK_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    CHECK_EQ(fixed->dwFileVersionLS, (patch << 16) | build);
    CHECK_EQ(fixed->dwProductVersionMS, (major << 16) | minor);
    CHECK_EQ(fixed->dwProductVersionLS, (patch << 16) | build);
}

TEST_CASE(iconGroup101HoldsEverySizeAndDepth)
{
    const ResourceModule resources;
    const std::string group = resources.resource(MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    CHECK(group.size() >= 6);
    if (group.size() < 6)
        return;
    // The group: a 6-byte header with the count, then 14 bytes per image.
    const auto word = [&](size_t at) { return unsigned(uint8_t(group[at])) | unsigned(uint8_t(group[at + 1])) << 8; };
    const unsigned count = word(4);
    CHECK(group.size() == 6 + 14 * size_t(count));
    std::set<std::pair<unsigned, unsigned>> images;
    // The loop also stops when the group is shorter than its count claims, so no read goes past
    // the data.
    for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i) {
        const size_t at = 6 + 14 * i;
        // A width byte of 0 stands for 256, the one size that does not fit in a byte; offset 6 in
        // each entry holds the bit depth.
        const unsigned width = uint8_t(group[at]) == 0 ? 256 : uint8_t(group[at]);
        images.insert({width, word(at + 6)});
    }
    // Ten images: 16, 32 and 48 pixels, each at 4, 8 and 32 bits, plus one 256-pixel image at 32
    // bits.
    std::set<std::pair<unsigned, unsigned>> expected{{256, 32}};
    for (unsigned size : {16u, 32u, 48u})
        for (unsigned depth : {4u, 8u, 32u})
            expected.insert({size, depth});
    CHECK(images == expected);
}

TEST_CASE(manifestAsksForPerMonitorDpiAndTheInvokersRights)
{
    const ResourceModule resources;
    const std::string manifest = resources.resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    for (const char *part : {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>",
                             "level=\"asInvoker\"", "uiAccess=\"false\"",
                             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"}) {
        // Substring checks, so the order of things in the manifest does not matter, but each piece
        // must appear exactly as written.
        CHECK(manifest.find(part) != std::string::npos);
    }
}

TEST_CASE(programIsAWindowsGuiProgram)
{
    const ResourceModule resources;
    CHECK(resources.module != nullptr);
    // Mapped as an image resource, the module's low bits mark the mapping; the headers start at the base.
    const auto *base = reinterpret_cast<const unsigned char *>(reinterpret_cast<uintptr_t>(resources.module) & ~uintptr_t(3));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    CHECK_EQ(dos->e_magic, WORD(IMAGE_DOS_SIGNATURE));
    // e_lfanew holds the offset from the base to the NT headers, whose optional header names the
    // subsystem.
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    CHECK_EQ(nt->OptionalHeader.Subsystem, WORD(IMAGE_SUBSYSTEM_WINDOWS_GUI));
}
