/*
 * Tests the host's Windows utilities: converting UTF-16 to UTF-8 under a length cap with surrogate
 * checks, splitting a command line into UTF-8 arguments, reading the process's own arguments,
 * setting up the COM apartment, and building the engine project's paths from the program's folder.
 */
#include "check.h"

#include "engine_project.h"
#include "host_entry.h"
#include "program_arguments.h"
#include "utf8.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <thread>

using Arguments = std::vector<std::string>;

TEST_CASE(wideToUtf8ConvertsValidTextAndEmptiesInvalid)
{
    // A null pointer and an empty string both give an empty result.
    CHECK_EQ(wideToUtf8(nullptr), std::string());
    CHECK_EQ(wideToUtf8(L""), std::string());
    // The accented letter and the Arabic letter each become two UTF-8 bytes, and the surrogate
    // pair on the next line becomes one four-byte sequence.
    CHECK_EQ(wideToUtf8(L"Tarnwell \u00e9\u062f"), std::string("Tarnwell \xc3\xa9\xd8\xaf"));
    CHECK_EQ(wideToUtf8(L"\xd83d\xde00"), std::string("\xf0\x9f\x98\x80"));
    // Lone surrogates are not UTF-16.
    CHECK_EQ(wideToUtf8(L"a\xd83d"), std::string());
    // A lone low surrogate, or a low one before a high one, empties the whole result rather than
    // dropping just the bad unit.
    CHECK_EQ(wideToUtf8(L"\xde00z"), std::string());
    CHECK_EQ(wideToUtf8(L"a\xde00\xd83d"), std::string());
}

TEST_CASE(wideToUtf8CutsAtTheCapButNeverInsideAPair)
{
    // longestConvertedText is the cap in UTF-16 units: text of exactly that length comes back
    // whole, and 500 units past it are dropped rather than failing the conversion.
    const std::wstring exact(longestConvertedText, L'a');
    CHECK_EQ(wideToUtf8(exact.c_str()).size(), size_t(longestConvertedText));
    const std::wstring longer(longestConvertedText + 500, L'b');
    CHECK_EQ(wideToUtf8(longer.c_str()), std::string(longestConvertedText, 'b'));

    // A pair across the cap: the cut goes before it and the rest is kept.
    const std::wstring across = std::wstring(longestConvertedText - 1, L'c') + L"\xd83d\xde00" + L"tail";
    // With cap-1 'c' units the high surrogate sits at index cap-1 and its low half at cap, so
    // keeping it would split the pair; the result stops after the cap-1 letters.
    CHECK_EQ(wideToUtf8(across.c_str()), std::string(longestConvertedText - 1, 'c'));
    // A pair that ends at the cap stays whole.
    const std::wstring inside = std::wstring(longestConvertedText - 2, L'd') + L"\xd83d\xde00" + L"tail";
    // Here the pair occupies indexes cap-2 and cap-1, so both halves fit under the cap and the
    // four-byte character is kept.
    CHECK_EQ(wideToUtf8(inside.c_str()), std::string(longestConvertedText - 2, 'd') + "\xf0\x9f\x98\x80");
    // A lone high surrogate at the cap is still invalid.
    const std::wstring lone = std::wstring(longestConvertedText - 1, L'e') + L"\xd83dz";
    // The high surrogate at index cap-1 is followed by 'z', not by a low half, so it counts as
    // invalid and gives an empty result instead of being cut off as a pair.
    CHECK_EQ(wideToUtf8(lone.c_str()), std::string());
}

TEST_CASE(commandLineSplitsIntoArgumentsWithoutTheProgram)
{
    // Each case pairs a raw command line with the arguments expected once the program name is
    // dropped.
    const struct {
        const wchar_t *line;
        Arguments expected;
    } cases[] = {
        {L"tarnwell_desk.exe", {}},
        {L"\"C:\\Program Files\\Tarnwell\\tarnwell_desk.exe\"", {}},
        {L"tarnwell_desk.exe a \"b c\"", {"a", "b c"}},
        {L"tarnwell_desk.exe \"a\\\"b\" c\\\\d \"e\\\\\" \"\"", {"a\"b", "c\\\\d", "e\\", ""}},
        {L"tarnwell_desk.exe  spaced\t\ttabs ", {"spaced", "tabs"}},
        {L"tarnwell_desk.exe \u0141\u00f3d\u017a \"\u65e5\u672c \u0627\u0644\"", {"\xc5\x81\xc3\xb3" "d\xc5\xba", "\xe6\x97\xa5\xe6\x9c\xac \xd8\xa7\xd9\x84"}},
        // An argument that is not UTF-16 keeps its place, empty.
        {L"tarnwell_desk.exe x \xd800 y", {"x", "", "y"}},
    };
    for (const auto &test : cases) {
        // In the quoting case, backslashes before a quote escape it, backslashes elsewhere stay as
        // written (c\\d keeps both), and "e\\" gives e followed by one backslash.
        CHECK_EQ(argumentsOfCommandLine(test.line), test.expected);
    }
}

TEST_CASE(programArgumentsReadTheProcessCommandLine)
{
    // This program is started without arguments or with a filter, so: all but the path.
    int count = 0;
    // The expected count comes from the system's own parser on the real command line, whose first
    // entry is the program path, hence count - 1.
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    CHECK(arguments != nullptr);
    CHECK_EQ(programArguments().size(), size_t(count - 1));
    LocalFree(arguments);
}

TEST_CASE(comIsASingleThreadedApartment)
{
    HRESULT again = E_FAIL;
    HRESULT multithreaded = E_FAIL;
    // The starting values are the opposite of what the checks want, so a value the thread never
    // sets fails.
    APTTYPE type = APTTYPE_MTA;
    APTTYPEQUALIFIER qualifier{};
    std::thread thread([&] {
        initialiseComApartment();
        CoGetApartmentType(&type, &qualifier);
        // Asking again for a single-threaded apartment gives S_FALSE, and asking for a
        // multithreaded one gives RPC_E_CHANGED_MODE, which together show the thread is already
        // single-threaded; the two CoUninitialize calls balance the two successful
        // initialisations.
        again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        multithreaded = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
        CoUninitialize();
    });
    thread.join();
    CHECK(type == APTTYPE_STA || type == APTTYPE_MAINSTA);
    CHECK_EQ(again, S_FALSE);
    CHECK_EQ(multithreaded, RPC_E_CHANGED_MODE);
}

TEST_CASE(engineProjectLiesInTheDataFolderBesideTheProgram)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    const std::string data = wideToUtf8((folder + L"data\\").c_str());

    const EngineProject project = makeEngineProject(hostProjectFolder);
    CHECK_EQ(project.assetsPath, data + "assets");
    CHECK_EQ(project.icuDataPath, data + "icudtl.dat");
    CHECK_EQ(project.appLibraryPath, data + "app.dll");

    EngineProject withArguments = project;
    withArguments.arguments = {"a", "b c"};
    // The view exposes the copied project as C fields, so its count and strings come from
    // withArguments' vector.
    const EngineProjectView view(withArguments);
    CHECK_EQ(view.get()->argument_count, 2);
    CHECK_EQ(std::string(view.get()->arguments[1]), std::string("b c"));
    CHECK_EQ(std::string(view.get()->app_library_path), data + "app.dll");
}
