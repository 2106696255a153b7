#include "check.h"

#include <windows.h>

#include <algorithm>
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

const std::wstring program = besideThisProgram(L"tarnwell_desk.exe");

struct HostRun {
    int exitCode = -1;
    std::vector<std::string> report; // what the stand-in engine saw, line by line
};

struct HostStart {
    std::wstring arguments;           // after the program's path
    const wchar_t *mode = nullptr;    // TARNWELL_STAND_IN
    const wchar_t *dpi = nullptr;     // TARNWELL_STAND_IN_DPI
    DWORD creationFlags = 0;
    std::wstring programPath = program;
};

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
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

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
    SetEnvironmentVariableW(L"TARNWELL_STAND_IN", start.mode ? start.mode : L"close-after-first-frame");
    SetEnvironmentVariableW(L"TARNWELL_STAND_IN_DPI", start.dpi ? start.dpi : L"96");
    SetEnvironmentVariableW(L"TARNWELL_STAND_IN_REPORT", reportPath.c_str());
    std::wstring commandLine = L"\"" + start.programPath + L"\"";
    if (!start.arguments.empty())
        commandLine += L" " + start.arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(start.programPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                        start.creationFlags, nullptr, nullptr, &startup, &process);
    for (const wchar_t *name : {L"TARNWELL_STAND_IN", L"TARNWELL_STAND_IN_DPI", L"TARNWELL_STAND_IN_REPORT"})
        SetEnvironmentVariableW(name, nullptr);
    HostRun run;
    if (!started) {
        run.exitCode = -2;
        return run;
    }
    DWORD code = DWORD(-1);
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

HostRun runHost(const wchar_t *mode)
{
    HostStart start;
    start.arguments = L"a \"b c\"";
    start.mode = mode;
    return runHost(start);
}

std::wstring versionString(const std::vector<char> &info, const wchar_t *name)
{
    void *value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0)
        return L"(none)";
    return std::wstring(static_cast<const wchar_t *>(value));
}

std::wstring widen(const char *text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The program as resources only.
struct ResourceModule {
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ~ResourceModule()
    {
        if (module)
            FreeLibrary(module);
    }
    std::string resource(LPCWSTR name, LPCWSTR type) const
    {
        HRSRC found = module ? FindResourceW(module, name, type) : nullptr;
        if (!found)
            return {};
        const char *data = static_cast<const char *>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }
};
} // namespace

TEST_CASE(dumpReport)
{
    for (const std::string &line : runHost(L"close-after-first-frame").report)
        std::printf("| %s\n", line.substr(0, 200).c_str());
}

TEST_CASE(hostExitsWithZeroWhenClosedAndOneWhenNoEngine)
{
    CHECK_EQ(runHost(L"close-after-first-frame").exitCode, 0);
    CHECK_EQ(runHost(L"no-engine").exitCode, 1);
    CHECK_EQ(runHost(L"no-view").exitCode, 1);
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
    CHECK(version.rfind(widen(TARNWELL_VERSION) + L"+", 0) == 0);

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    CHECK(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    if (!fixed)
        return;
    const DWORD major = TARNWELL_VERSION_MAJOR, minor = TARNWELL_VERSION_MINOR, patch = TARNWELL_VERSION_PATCH,
                build = TARNWELL_BUILD_NUMBER;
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
    for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i) {
        const size_t at = 6 + 14 * i;
        const unsigned width = uint8_t(group[at]) == 0 ? 256 : uint8_t(group[at]);
        images.insert({width, word(at + 6)});
    }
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
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    CHECK_EQ(nt->OptionalHeader.Subsystem, WORD(IMAGE_SUBSYSTEM_WINDOWS_GUI));
}
