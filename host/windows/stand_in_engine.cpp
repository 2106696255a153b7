/*
 * Implements the engine's C interface table that tarnwell_engine_api hands out. A view controller
 * owns an engine record and a child window, and that window "draws" a frame each time forceRedraw
 * posts it a private message. All modes and counters live in one process-wide StandInEngineState,
 * built from environment variables on first use, which tarnwell_stand_in exposes to a test program
 * in the same process. Plug-in registration only records "plug-in@registrar" entries.
 */
#include "stand_in_engine.h"

#include "../tarnwell_engine.h"
#include "stand_in_probes.h"

#include <windows.h>
#include <shellscalingapi.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

struct TarnwellRegistrar {
    std::string name;
};

// Holds one pending frame callback at a time: a new one replaces the old, and the view clears it
// before calling it. Registrars are boxed, so the pointers handed out stay valid as the vector
// grows.
struct TarnwellEngine {
    TarnwellFrameCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
    std::vector<std::unique_ptr<TarnwellRegistrar>> registrars;
};

struct TarnwellView {
    HWND window = nullptr;
};

// Owns its engine and view by value, so the engine pointer the view keeps in GWLP_USERDATA stays
// valid until destroyViewController deletes the controller.
struct TarnwellViewController {
    HWND holder = nullptr; // the hidden parent the view has until the host embeds it
    TarnwellEngine engine;
    TarnwellView view;
};

namespace {
constexpr UINT frameMessage = WM_APP + 1;
constexpr const wchar_t *viewClassName = L"TarnwellStandInView";

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM first, LPARAM second)
{
    if (message == frameMessage) {
        auto *engine = reinterpret_cast<TarnwellEngine *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        ++standInEngine().framesDrawn;
        // The callback is taken and cleared before it runs, so one set again from inside it
        // survives. The window probe runs only when the very first frame message found a callback.
        if (engine && engine->nextFrame) {
            const TarnwellFrameCallback callback = engine->nextFrame;
            engine->nextFrame = nullptr;
            callback(engine->nextFrameData);
            if (standInEngine().framesDrawn == 1)
                probeHostWindow(window);
        }
        // Checked on every frame message, with or without a callback; the close goes to the
        // top-level window, which is the host window once the view has been reparented.
        if (standInEngine().closeAfterFirstFrame)
            PostMessageW(GetAncestor(window, GA_ROOT), WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, first, second);
}

void registerViewClass()
{
    // One class serves both the holder and the view; the flag keeps it from being registered
    // twice.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = viewProcedure;
    viewClass.hInstance = GetModuleHandleW(nullptr);
    viewClass.lpszClassName = viewClassName;
    viewClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&viewClass);
    registered = true;
}

unsigned monitorDpi(void *monitor)
{
    // A non-zero TARNWELL_STAND_IN_DPI overrides the monitor; otherwise this returns the
    // horizontal effective DPI, or 96 when the query fails.
    if (standInEngine().monitorDpi)
        return standInEngine().monitorDpi;
    UINT x = 96;
    UINT y = 96;
    if (GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y) != S_OK)
        return 96;
    return x;
}

TarnwellViewController *createViewController(int width, int height, const TarnwellProject *project)
{
    StandInEngineState &state = standInEngine();
    // Size and arguments are recorded and reported even when "no-engine" then refuses the
    // controller.
    state.lastWidth = width;
    state.lastHeight = height;
    state.lastArguments.assign(project->arguments, project->arguments + project->argument_count);
    reportEngineStart(width, height, *project);
    if (state.failController)
        return nullptr;
    registerViewClass();
    auto controller = std::make_unique<TarnwellViewController>();
    // The holder lacks WS_VISIBLE, so the view starts as a visible child of a hidden window until
    // the host reparents it.
    controller->holder = CreateWindowExW(0, viewClassName, L"", WS_OVERLAPPED, 0, 0, width, height, nullptr,
                                         nullptr, GetModuleHandleW(nullptr), nullptr);
    // With "no-view", view.window stays null, so controllerView returns null and forceRedraw does
    // nothing.
    if (!state.failView) {
        controller->view.window = CreateWindowExW(0, viewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                                  controller->holder, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(controller->view.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&controller->engine));
    }
    ++state.controllersAlive;
    return controller.release();
}

void destroyViewController(TarnwellViewController *controller)
{
    // The view may already be gone, destroyed along with the host window it was reparented into.
    if (controller->view.window && IsWindow(controller->view.window))
        DestroyWindow(controller->view.window);
    if (controller->holder)
        DestroyWindow(controller->holder);
    --standInEngine().controllersAlive;
    delete controller;
    reportLine("destroy_view_controller");
}

TarnwellEngine *controllerEngine(TarnwellViewController *controller)
{
    return &controller->engine;
}

TarnwellView *controllerView(TarnwellViewController *controller)
{
    return controller->view.window ? &controller->view : nullptr;
}

void *viewNativeWindow(TarnwellView *view)
{
    return view->window;
}

void forceRedraw(TarnwellViewController *controller)
{
    if (controller->view.window)
        PostMessageW(controller->view.window, frameMessage, 0, 0);
}

int handleTopLevelMessage(TarnwellViewController *, void *, unsigned, uintptr_t, intptr_t, intptr_t *)
{
    ++standInEngine().messagesOffered;
    return 0;
}

TarnwellRegistrar *registrarForPlugin(TarnwellEngine *engine, const char *name)
{
    engine->registrars.push_back(std::make_unique<TarnwellRegistrar>(TarnwellRegistrar{name}));
    return engine->registrars.back().get();
}

void setNextFrameCallback(TarnwellEngine *engine, TarnwellFrameCallback callback, void *userData)
{
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
}

void reloadSystemFonts(TarnwellEngine *)
{
    ++standInEngine().fontReloads;
    reportLine("reload_system_fonts");
}

void resyncOutputStreams()
{
    reportOutputStreams();
}

void recordRegistration(const char *plugin, TarnwellRegistrar *registrar)
{
    // A null registrar gives an empty name, as in "printing@".
    standInEngine().registrations.push_back(std::string(plugin) + "@" + (registrar ? registrar->name : ""));
    reportLine("register " + standInEngine().registrations.back());
}

void registerSecureStorage(TarnwellRegistrar *registrar) { recordRegistration("secure_storage", registrar); }
void registerPrinting(TarnwellRegistrar *registrar) { recordRegistration("printing", registrar); }
void registerUrlLauncher(TarnwellRegistrar *registrar) { recordRegistration("url_launcher", registrar); }

StandInEngineState initialState()
{
    StandInEngineState state;
    // Read once, on the first call to standInEngine. standInMode itself rereads the variable at
    // each call, which the probes rely on for "debugger" and "long-argument".
    state.failController = standInMode("no-engine");
    state.failView = standInMode("no-view");
    state.closeAfterFirstFrame = standInMode("close-after-first-frame");
    state.otherVersion = standInMode("other-version");
    if (const char *dpi = std::getenv("TARNWELL_STAND_IN_DPI"))
        state.monitorDpi = static_cast<unsigned>(std::strtoul(dpi, nullptr, 10));
    return state;
}
} // namespace

bool standInMode(const char *mode)
{
    const char *modes = std::getenv("TARNWELL_STAND_IN");
    if (!modes)
        return false;
    // Commas around both the list and the mode match whole entries only: "no-view,debugger"
    // becomes ",no-view,debugger,", which holds ",no-view," but not ",view,".
    const std::string list = std::string(",") + modes + ",";
    return list.find(std::string(",") + mode + ",") != std::string::npos;
}

StandInEngineState &standInEngine()
{
    static StandInEngineState state = initialState();
    return state;
}

extern "C" __declspec(dllexport) StandInEngineState *tarnwell_stand_in(void)
{
    return &standInEngine();
}

extern "C" __declspec(dllexport) const TarnwellEngineApi *tarnwell_engine_api(void)
{
    // Static, so the imports are routed once, on the first call, before the table below is built.
    static const bool probing = installHostProbes();
    (void)probing;
    // "other-version": a whole table, of a version the host does not know.
    static const TarnwellEngineApi api = {
        TARNWELL_ENGINE_API_VERSION + (standInEngine().otherVersion ? 1 : 0),
        monitorDpi,
        createViewController,
        destroyViewController,
        controllerEngine,
        controllerView,
        viewNativeWindow,
        forceRedraw,
        handleTopLevelMessage,
        registrarForPlugin,
        setNextFrameCallback,
        reloadSystemFonts,
        resyncOutputStreams,
        registerSecureStorage,
        registerPrinting,
        registerUrlLauncher,
    };
    return &api;
}
