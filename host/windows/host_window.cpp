/*
 * Ties a Win32 window's life to one engine view controller. When the window is created, it makes a
 * controller sized to the client area, registers the platform plug-ins, embeds the engine's HWND
 * and shows the window at the first frame. While the controller exists, each message is offered to
 * the engine before the base window handles it. The controller is released when the window is
 * destroyed, or by the destructor at the latest.
 */
#include "host_window.h"

#include "engine_library.h"

HostWindow::HostWindow(const EngineProject &project)
    : m_engineProject(project)
{
}

HostWindow::~HostWindow()
{
    releaseViewController();
}

void HostWindow::releaseViewController()
{
    // Clearing the member before destroying means processMessage stops forwarding messages to an
    // engine that is being torn down.
    if (TarnwellViewController *controller = m_viewController) {
        m_viewController = nullptr;
        engineApi().destroy_view_controller(controller);
    }
}

bool HostWindow::afterWindowCreated()
{
    if (!Win32Window::afterWindowCreated())
        return false;
    const TarnwellEngineApi &api = engineApi();
    const RECT area = getClientArea();
    // A second creation replaces any earlier controller instead of leaking it.
    releaseViewController();
    // This view lives only for the create call; the C interface states that the engine copies
    // every text it keeps.
    const EngineProjectView project(m_engineProject);
    m_viewController = api.create_view_controller(area.right - area.left, area.bottom - area.top, project.get());
    if (!m_viewController)
        return false;
    TarnwellEngine *engine = api.controller_engine(m_viewController);
    TarnwellView *view = api.controller_view(m_viewController);
    // The controller stays in m_viewController on this failure, so the destructor or
    // beforeWindowDestroyed still releases it.
    if (!engine || !view)
        return false;
    registerPlatformPlugins(engine);
    embedContent(static_cast<HWND>(api.view_native_window(view)));
    api.set_next_frame_callback(engine, revealOnFirstFrame, this);
    api.force_redraw(m_viewController);
    return true;
}

void HostWindow::beforeWindowDestroyed()
{
    releaseViewController();
}

void HostWindow::revealOnFirstFrame(void *window)
{
    static_cast<HostWindow *>(window)->revealWindow();
}

LRESULT HostWindow::processMessage(HWND window, UINT message, WPARAM first, LPARAM second)
{
    if (m_viewController) {
        const TarnwellEngineApi &api = engineApi();
        intptr_t result = 0;
        // A message the engine handled returns the engine's result and never reaches the base
        // window.
        if (api.handle_top_level_message(m_viewController, window, message, first, second, &result))
            return result;
        // A font change that the engine did not claim still makes it reload the system fonts, then
        // goes on to the base window.
        if (message == WM_FONTCHANGE)
            api.reload_system_fonts(api.controller_engine(m_viewController));
    }
    return Win32Window::processMessage(window, message, first, second);
}

void registerPlatformPlugins(TarnwellEngine *engine)
{
    const TarnwellEngineApi &api = engineApi();
    const struct {
        const char *name;
        TarnwellPluginRegistration registration;
    } plugins[] = {
        {TARNWELL_PLUGIN_SECURE_STORAGE, api.register_secure_storage},
        {TARNWELL_PLUGIN_PRINTING, api.register_printing},
        {TARNWELL_PLUGIN_URL_LAUNCHER, api.register_url_launcher},
    };
    for (const auto &plugin : plugins)
        plugin.registration(api.registrar_for_plugin(engine, plugin.name));
}
