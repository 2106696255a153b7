#pragma once

#include <windows.h>

#include <string>

// A top-level window of the system: registers its class once, is created at a size
// scaled for its monitor's DPI, keeps one child window filling its client area, follows
// the user's light or dark title-bar setting and can end the message loop when it goes.
class Win32Window {
public:
    struct Point {
        unsigned x;
        unsigned y;
    };
    struct Size {
        unsigned width;
        unsigned height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window, hidden; origin and size are in logical pixels.
    bool openWindow(const std::wstring &title, Point origin, Size size);
    void closeWindow();

    void embedContent(HWND content);
    void revealWindow();
    void setEndLoopOnClose(bool endLoop);
    RECT getClientArea() const;
    HWND handle() const { return m_windowHandle; }

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM first, LPARAM second);

protected:
    virtual LRESULT processMessage(HWND window, UINT message, WPARAM first, LPARAM second);
    // Runs once the native window exists; false makes openWindow fail.
    virtual bool afterWindowCreated();
    virtual void beforeWindowDestroyed();

private:
    bool m_endLoopOnClose = false;
    HWND m_windowHandle = nullptr;
    HWND m_childContent = nullptr;
};

// The fixed name of the host window's class.
inline constexpr const wchar_t *hostWindowClassName = L"TarnwellHostWindow";

// Sets a window's title bar dark or light (the system's immersive dark mode attribute).
using TitleBarSetter = void (*)(HWND window, bool dark);
void setImmersiveDarkMode(HWND window, bool dark);

// Follows the user's "AppsUseLightTheme" setting: dark for 0, light for any other value,
// unchanged when the setting is missing.
void applyTitleBarTheme(HWND window, TitleBarSetter setter = setImmersiveDarkMode);
