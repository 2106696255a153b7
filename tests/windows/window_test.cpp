#include "check.h"

#include "host_window.h"
#include "stand_in_engine.h"

#include <windows.h>

#include <memory>

namespace {
const wchar_t *personalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Handles what has been posted and sent so far.
void pumpMessages()
{
    MSG message;
    // The loop stops at 1000 messages so a window that keeps posting cannot hang the test; a
    // WM_QUIT it meets is posted again so quitPosted can still find it.
    for (int i = 0; i < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool quitPosted()
{
    MSG message;
    // The WM_QUIT is removed, so a second call returns false unless another one was posted.
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

// A fresh stand-in at the given DPI, and a host window opened with the program's values.
std::unique_ptr<HostWindow> openHostWindow(unsigned dpi)
{
    // Resetting first keeps counters such as framesDrawn and registrations from earlier tests out
    // of this one.
    standInEngine() = StandInEngineState{};
    standInEngine().monitorDpi = dpi;
    auto window = std::make_unique<HostWindow>(EngineProject{"assets", "icudtl.dat", "app.dll", {"a", "b c"}});
    CHECK(window->openWindow(L"Tarnwell", {10, 10}, {1280, 720}));
    return window;
}

RECT windowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

bool sameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The child's rectangle in its parent's client coordinates.
RECT childRect(HWND parent, HWND child)
{
    RECT rect = windowRect(child);
    // The rectangle is read as its two corner points and mapped from screen coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

std::vector<bool> darkSettings;
// Passed to applyTitleBarTheme in place of the real setter, so the test sees each dark flag it
// would apply.
void recordDarkSetting(HWND, bool dark)
{
    darkSettings.push_back(dark);
}
} // namespace

TEST_CASE(titleBarFollowsAppsUseLightTheme)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // A value of 0 asks for dark, and any nonzero value, 7 included, for light; with no value
    // there is no call at all.
    const struct {
        const wchar_t *name;
        DWORD value;
        std::vector<bool> expected;
    } cases[] = {
        {L"AppsUseLightTheme", 0, {true}},
        {L"AppsUseLightTheme", 1, {false}},
        {L"AppsUseLightTheme", 7, {false}},
        {nullptr, 0, {}}, // missing: the system's default stays
    };
    for (const auto &test : cases) {
        // The value is deleted before every case so the missing case really finds none, and it is
        // deleted again after the loop.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme");
        if (test.name)
            RegSetKeyValueW(HKEY_CURRENT_USER, personalizeKey, test.name, REG_DWORD, &test.value, sizeof test.value);
        darkSettings.clear();
        applyTitleBarTheme(window, recordDarkSetting);
        CHECK_EQ(darkSettings, test.expected);
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme");
    DestroyWindow(window);
}

TEST_CASE(windowIsScaledToTheMonitorDpi)
{
    // Position and size scale by dpi/96: at 144, 10 becomes 15 and 1280 becomes 1920, so right is
    // 15+1920=1935; at 120, 10 becomes 12 and 720 becomes 900, so bottom is 12+900=912.
    const struct {
        unsigned dpi;
        RECT expected;
    } cases[] = {
        {96, {10, 10, 1290, 730}},
        {144, {15, 15, 1935, 1095}},
        {120, {12, 12, 1612, 912}},
    };
    for (const auto &test : cases) {
        auto window = openHostWindow(test.dpi);
        CHECK(sameRect(windowRect(window->handle()), test.expected));
        // The engine's view was made for the client area.
        const RECT area = window->getClientArea();
        CHECK_EQ(standInEngine().lastWidth, int(area.right - area.left));
        CHECK_EQ(standInEngine().lastHeight, int(area.bottom - area.top));
        CHECK_EQ(standInEngine().lastArguments, (std::vector<std::string>{"a", "b c"}));
    }
}

TEST_CASE(windowIsHiddenUntilTheEngineDrewAFrame)
{
    auto window = openHostWindow(96);
    HWND child = GetWindow(window->handle(), GW_CHILD);
    CHECK(child != nullptr);
    // The window stays hidden until the pump lets the engine draw its first frame.
    CHECK(!IsWindowVisible(window->handle()));
    CHECK_EQ(standInEngine().framesDrawn, 0);
    pumpMessages();
    CHECK_EQ(standInEngine().framesDrawn, 1);
    CHECK(IsWindowVisible(window->handle()));
    CHECK(sameRect(childRect(window->handle(), child), window->getClientArea()));
}

TEST_CASE(pluginsAreRegisteredInOrderWithTheirOwnRegistrars)
{
    auto window = openHostWindow(96);
    // Registration order is checked, and each entry carries its plugin's build-defined string
    // after the @.
    CHECK_EQ(standInEngine().registrations,
             (std::vector<std::string>{"secure_storage@" TARNWELL_PLUGIN_SECURE_STORAGE, "printing@" TARNWELL_PLUGIN_PRINTING,
                                       "url_launcher@" TARNWELL_PLUGIN_URL_LAUNCHER}));
}

TEST_CASE(dpiChangeAppliesTheSuggestedRectangle)
{
    auto window = openHostWindow(96);
    pumpMessages();
    RECT suggested{40, 50, 1960, 1130};
    // The window handles WM_DPICHANGED by returning 0 and moving to exactly the 1920 by 1080
    // rectangle it was given at 40, 50.
    CHECK_EQ(SendMessageW(window->handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)),
             LRESULT(0));
    CHECK(sameRect(windowRect(window->handle()), suggested));
}

TEST_CASE(childFillsTheClientAreaAfterAResize)
{
    auto window = openHostWindow(96);
    pumpMessages();
    HWND child = GetWindow(window->handle(), GW_CHILD);
    // The sizes both shrink and grow, and area.right > 0 keeps an empty client area from passing
    // the comparison.
    for (const SIZE size : {SIZE{900, 500}, SIZE{1500, 1000}, SIZE{300, 200}}) {
        SetWindowPos(window->handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        pumpMessages();
        const RECT area = window->getClientArea();
        CHECK(area.right > 0);
        CHECK(sameRect(childRect(window->handle(), child), area));
    }
}

TEST_CASE(destroyingTheWindowReleasesTheEngineAndEndsTheLoop)
{
    auto window = openHostWindow(96);
    pumpMessages();
    // With this flag set, closing the window posts WM_QUIT.
    window->setEndLoopOnClose(true);
    CHECK_EQ(standInEngine().controllersAlive, 1);
    SendMessageW(window->handle(), WM_CLOSE, 0, 0);
    // The handle is cleared when the window is destroyed, and the later reset does not take the
    // controller count below zero.
    CHECK(window->handle() == nullptr);
    CHECK_EQ(standInEngine().controllersAlive, 0);
    CHECK(quitPosted());
    window.reset();
    CHECK_EQ(standInEngine().controllersAlive, 0);

    // Without the flag the loop goes on.
    auto quiet = openHostWindow(96);
    DestroyWindow(quiet->handle());
    CHECK_EQ(standInEngine().controllersAlive, 0);
    CHECK(!quitPosted());

    // Deleting the object closes the window it still has.
    auto deleted = openHostWindow(96);
    HWND handle = deleted->handle();
    // Destroying the object while it still has a window destroys that window and its engine
    // controller.
    deleted.reset();
    CHECK(!IsWindow(handle));
    CHECK_EQ(standInEngine().controllersAlive, 0);
}

TEST_CASE(messagesAreOfferedToTheEngineAndFontChangesReloadItsFonts)
{
    auto window = openHostWindow(96);
    pumpMessages();
    // Messages offered to the engine are counted from this baseline, so the check shows
    // WM_FONTCHANGE itself was offered.
    const int offered = standInEngine().messagesOffered;
    SendMessageW(window->handle(), WM_FONTCHANGE, 0, 0);
    CHECK_EQ(standInEngine().fontReloads, 1);
    CHECK(standInEngine().messagesOffered > offered);
}

TEST_CASE(windowFailsWithoutEngineOrView)
{
    // The first pass makes the controller fail and the second makes the view fail; in neither case
    // are plugins registered.
    for (const bool noEngine : {true, false}) {
        standInEngine() = StandInEngineState{};
        standInEngine().failController = noEngine;
        standInEngine().failView = !noEngine;
        HostWindow window(EngineProject{});
        CHECK(!window.openWindow(L"Tarnwell", {10, 10}, {1280, 720}));
        CHECK(standInEngine().registrations.empty());
    }
    // After a failed view the controller made before it is released too, so none stay alive.
    CHECK_EQ(standInEngine().controllersAlive, 0);

    // A plain window opens again after those.
    standInEngine() = StandInEngineState{};
    // The base window opens without an engine and stays hidden.
    Win32Window plain;
    CHECK(plain.openWindow(L"plain", {10, 10}, {200, 100}));
    CHECK(!IsWindowVisible(plain.handle()));
}
