// An application library for the host's tests: the engine's C interface over a plain Qt
// Quick window without the application. It prints what the host did, one fact a line, and
// closes the window once it has been shown. TARNWELL_TEST_ENGINE="no-engine" or "no-view"
// makes it fail.
#include "tarnwell_engine.h"

#include <QByteArray>
#include <QQuickView>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Keeps the plugin name the host passed, so it can be printed back in each plugin line.
struct TarnwellRegistrar {
    std::string name;
};

// Points at the controller's own window and owns each registrar until the controller is deleted.
struct TarnwellEngine {
    QQuickView *window = nullptr;
    std::vector<std::unique_ptr<TarnwellRegistrar>> registrars;
};

// window is null in no-view mode, which makes controllerView report no view.
struct TarnwellView {
    QQuickView *window = nullptr;
};

// The window, engine and view live in one allocation; engine.window and view.window point into
// window, so they stay valid until destroyViewController.
struct TarnwellViewController {
    QQuickView window;
    TarnwellEngine engine;
    TarnwellView view;
};

namespace {
// Each line is flushed at once so the parent receives it even if the process is later killed.
void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// An unset variable compares equal to no mode.
bool mode(const char *name)
{
    return qgetenv("TARNWELL_TEST_ENGINE") == name;
}

unsigned monitorDpi(void *) { return 96; }

// Prints the size, each argument and the library path, in that order, before any failure mode, so
// those lines appear even when creation fails.
TarnwellViewController *createViewController(int width, int height, const TarnwellProject *project)
{
    say("size " + std::to_string(width) + "x" + std::to_string(height));
    for (int i = 0; i < project->argument_count; ++i)
        say(std::string("argument ") + project->arguments[i]);
    say(std::string("library ") + project->app_library_path);
    // no-engine fails before anything is allocated.
    if (mode("no-engine"))
        return nullptr;
    auto *controller = new TarnwellViewController;
    controller->engine.window = &controller->window;
    controller->view.window = mode("no-view") ? nullptr : &controller->window;
    return controller;
}

// Visibility is printed before deletion; in a normal run the window was closed by the timer in
// setNextFrameCallback.
void destroyViewController(TarnwellViewController *controller)
{
    say(std::string("released, window visible ") + (controller->window.isVisible() ? "yes" : "no"));
    delete controller;
}

TarnwellEngine *controllerEngine(TarnwellViewController *controller) { return &controller->engine; }
// A null result tells the host there is no view.
TarnwellView *controllerView(TarnwellViewController *controller) { return controller->view.window ? &controller->view : nullptr; }
void *viewNativeWindow(TarnwellView *view) { return static_cast<QWindow *>(view->window); }
void forceRedraw(TarnwellViewController *) { say("redraw"); }
// Every message is left unhandled and 0 is returned.
int handleTopLevelMessage(TarnwellViewController *, void *, unsigned, uintptr_t, intptr_t, intptr_t *) { return 0; }

// Each registrar sits behind a unique_ptr, so the pointer returned stays valid when the vector
// grows.
TarnwellRegistrar *registrarForPlugin(TarnwellEngine *engine, const char *name)
{
    engine->registrars.push_back(std::make_unique<TarnwellRegistrar>(TarnwellRegistrar{name}));
    return engine->registrars.back().get();
}

void setNextFrameCallback(TarnwellEngine *engine, TarnwellFrameCallback callback, void *userData)
{
    // The zero timer runs this from the event loop, after the host has returned from this call.
    // The visibility lines around callback show whether the host showed the window in its
    // first-frame handler. The window closes 20 ms later, and the 20 ms timer takes &view as its
    // context so it is dropped if the window goes first.
    QTimer::singleShot(0, [engine, callback, userData] {
        QQuickView &view = *engine->window;
        say(std::string("first frame, visible before ") + (view.isVisible() ? "yes" : "no"));
        callback(userData);
        say(std::string("visible after ") + (view.isVisible() ? "yes" : "no"));
        const QRect geometry = view.geometry();
        say("geometry " + std::to_string(geometry.x()) + "," + std::to_string(geometry.y()) + " " +
            std::to_string(geometry.width()) + "x" + std::to_string(geometry.height()));
        say("title " + view.title().toStdString());
        QTimer::singleShot(20, &view, [&view] { view.close(); });
    });
}

void reloadSystemFonts(TarnwellEngine *) {}
void resyncOutputStreams() {}

// A null registrar prints "none" instead of a name.
void registerPlugin(TarnwellRegistrar *registrar, const char *plugin)
{
    say(std::string("plugin ") + plugin + " with " + (registrar ? registrar->name : std::string("none")));
}
void registerSecureStorage(TarnwellRegistrar *registrar) { registerPlugin(registrar, "secure_storage"); }
void registerPrinting(TarnwellRegistrar *registrar) { registerPlugin(registrar, "printing"); }
void registerUrlLauncher(TarnwellRegistrar *registrar) { registerPlugin(registrar, "url_launcher"); }
} // namespace

// The library's one exported entry. The static table outlives every call, and its order must
// follow the fields of TarnwellEngineApi, beginning with the version.
extern "C" Q_DECL_EXPORT const TarnwellEngineApi *tarnwell_engine_api(void)
{
    static const TarnwellEngineApi api = {
        TARNWELL_ENGINE_API_VERSION, monitorDpi, createViewController, destroyViewController, controllerEngine,
        controllerView, viewNativeWindow, forceRedraw, handleTopLevelMessage, registrarForPlugin,
        setNextFrameCallback, reloadSystemFonts, resyncOutputStreams, registerSecureStorage, registerPrinting,
        registerUrlLauncher,
    };
    return &api;
}
