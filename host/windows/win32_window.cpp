/*
 * Wraps one top-level window of a class registered on first use. openWindow sizes the window for
 * its monitor's DPI, as the engine library reports it, and passes the object as the creation
 * parameter. windowProcedure then routes every later message to that object's processMessage.
 * Subclasses hook in through afterWindowCreated, beforeWindowDestroyed and processMessage, and
 * embedContent places a child window that the base keeps filling the client area and focused. The
 * title bar follows the user's light or dark app setting at creation and on colour changes.
 */
#include "win32_window.h"

#include "engine_library.h"

#include <dwmapi.h>

namespace {
// Older headers lack the name; the value is what the system reads.
constexpr DWORD immersiveDarkModeAttribute = 20;

// Raised in the constructor and lowered in the destructor before its closeWindow, so destroying
// the last object unregisters the class.
int activeWindowCount = 0;

// Registers the window class at its first use and unregisters it after the last window.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar &instance()
    {
        static WindowClassRegistrar registrar;
        return registrar;
    }
    void ensureRegistered()
    {
        if (m_registered)
            return;
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = Win32Window::windowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(101));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = hostWindowClassName;
        RegisterClassW(&windowClass);
        m_registered = true;
    }
    void unregister()
    {
        UnregisterClassW(hostWindowClassName, nullptr);
        m_registered = false;
    }

private:
    bool m_registered = false;
};

// Lets the system scale the title bar and borders with the DPI, where it can.
void enableNonClientDpiScaling(HWND window)
{
    // Looked up at run time, so the program still runs where User32 lacks this function; nothing
    // happens then.
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using Function = BOOL(WINAPI *)(HWND);
    if (auto enable = reinterpret_cast<Function>(
            reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

int scaled(unsigned value, double scale)
{
    // Truncates: 1280 at 144 DPI (scale 1.5) gives 1920, and 101 gives 151.
    return static_cast<int>(value * scale);
}
} // namespace

Win32Window::Win32Window()
{
    ++activeWindowCount;
}

Win32Window::~Win32Window()
{
    --activeWindowCount;
    closeWindow();
}

bool Win32Window::openWindow(const std::wstring &title, Point origin, Size size)
{
    // Closes any window this object already had, so one object holds at most one window.
    closeWindow();
    WindowClassRegistrar::instance().ensureRegistered();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const double scale = engineApi().monitor_dpi(monitor) / 96.0;

    HWND window = CreateWindowExW(0, hostWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  scaled(origin.x, scale), scaled(origin.y, scale),
                                  scaled(size.width, scale), scaled(size.height, scale),
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    applyTitleBarTheme(window);
    // afterWindowCreated's answer becomes openWindow's result.
    return afterWindowCreated();
}

void Win32Window::closeWindow()
{
    beforeWindowDestroyed();
    if (m_windowHandle) {
        DestroyWindow(m_windowHandle);
        m_windowHandle = nullptr;
    }
    if (activeWindowCount == 0)
        WindowClassRegistrar::instance().unregister();
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM first, LPARAM second)
{
    // The object pointer arrives through CreateWindowExW's last parameter and is stored here.
    // Messages sent before WM_NCCREATE find no user data and get default handling.
    if (message == WM_NCCREATE) {
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(second);
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Must happen during WM_NCCREATE for the system to scale the non-client area.
        enableNonClientDpiScaling(window);
        self->m_windowHandle = window;
        return DefWindowProcW(window, message, first, second);
    }
    if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->processMessage(window, message, first, second);
    return DefWindowProcW(window, message, first, second);
}

LRESULT Win32Window::processMessage(HWND window, UINT message, WPARAM first, LPARAM second)
{
    switch (message) {
    case WM_DESTROY:
        // Cleared before closeWindow so that closeWindow does not call DestroyWindow on a window
        // already being destroyed.
        m_windowHandle = nullptr;
        closeWindow();
        if (m_endLoopOnClose)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // Moves to the rectangle the system suggests for the new DPI: 40,50 to 1960,1130 gives a
        // 1920 by 1080 window, and WM_SIZE then refits the content.
        const auto *suggested = reinterpret_cast<const RECT *>(second);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_childContent) {
            const RECT area = getClientArea();
            MoveWindow(m_childContent, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_childContent)
            SetFocus(m_childContent);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        return 0;
    default:
        // The window given, not windowHandle: the messages after WM_DESTROY (WM_NCDESTROY)
        // still belong to the window and must reach the default handling.
        return DefWindowProcW(window, message, first, second);
    }
}

bool Win32Window::afterWindowCreated()
{
    return true;
}

void Win32Window::beforeWindowDestroyed() {}

void Win32Window::embedContent(HWND content)
{
    // Stored first, so the WM_SIZE and WM_ACTIVATE handling keep fitting and focusing this window.
    m_childContent = content;
    SetParent(content, m_windowHandle);
    const RECT area = getClientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

void Win32Window::revealWindow()
{
    // Always SW_SHOWNORMAL, whatever show command the process was started with.
    ShowWindow(m_windowHandle, SW_SHOWNORMAL);
}

void Win32Window::setEndLoopOnClose(bool endLoop)
{
    m_endLoopOnClose = endLoop;
}

RECT Win32Window::getClientArea() const
{
    RECT area{};
    GetClientRect(m_windowHandle, &area);
    return area;
}

void setImmersiveDarkMode(HWND window, bool dark)
{
    const BOOL value = dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, immersiveDarkModeAttribute, &value, sizeof value);
}

void applyTitleBarTheme(HWND window, TitleBarSetter setter)
{
    DWORD lightTheme = 1;
    DWORD size = sizeof lightTheme;
    // When the value can't be read, nothing is set and the title bar keeps its look.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size) != ERROR_SUCCESS)
        return;
    // An AppsUseLightTheme of 0 means dark, so the setter gets true.
    setter(window, lightTheme == 0);
}
