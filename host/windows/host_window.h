#pragma once

#include "engine_project.h"
#include "win32_window.h"

// The main window: runs the engine's view of the application in its client area, with
// the platform plug-ins registered, and shows itself once the engine has drawn a frame.
class HostWindow : public Win32Window {
public:
    explicit HostWindow(const EngineProject &project);
    ~HostWindow() override;

protected:
    LRESULT processMessage(HWND window, UINT message, WPARAM first, LPARAM second) override;
    bool afterWindowCreated() override;
    void beforeWindowDestroyed() override;

private:
    static void revealOnFirstFrame(void *window);
    void releaseViewController();

    EngineProject m_engineProject;
    TarnwellViewController *m_viewController = nullptr;
};

// Registers the secure-storage, printing and link-launching plug-ins, in this order, each
// with the engine's registrar of its own name.
void registerPlatformPlugins(TarnwellEngine *engine);
