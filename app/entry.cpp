// The app library's one exported symbol, which the host resolves after loading it: the
// engine's C interface (tarnwell_engine.h) over Qt. The view is a Qt Quick window that runs
// the application; the host embeds its native window (Windows) or shows it (Linux).
#include "tarnwell_engine.h"

#include "model/logging.h"
#include "model/qt_array_layout.h"
#include "shell/app_main.h"

#include <QApplication>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

#include <exception>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellscalingapi.h>
#endif

class AppController;

struct TarnwellRegistrar {
    TarnwellEngine *engine;
    QString name;
};

struct TarnwellEngine {
    QQuickView *view = nullptr;
    TarnwellFrameCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
    std::vector<std::unique_ptr<TarnwellRegistrar>> registrars;
    QStringList registeredPlugins;
};

struct TarnwellView {
    QQuickView *window = nullptr;
};

struct TarnwellViewController {
#ifdef Q_OS_WIN
    // Windows: the view is a child window from the start, of a hidden holder until the
    // host makes it the child of its own window; then of that window (foreign to Qt).
    // Declared before the view, so they go after it.
    std::unique_ptr<QWindow> holder;
    std::unique_ptr<QWindow> hostWindow;
#endif
    std::unique_ptr<QQuickView> window;
    TarnwellEngine engine;
    TarnwellView view;
    AppController *controller = nullptr;
    std::vector<QByteArray> arguments;
};

namespace {
// A host without Qt of its own (the Windows one) gets the application object from here.
// The application does not read the arguments, so the program's name is enough.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tarnwell_desk";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QApplication::setOrganizationName(QStringLiteral("velmora"));
}

// Qt knows screens, not the system's monitor handles: the primary screen's DPI; on
// Windows the monitor's own.
unsigned monitorDpi([[maybe_unused]] void *monitor)
{
#ifdef Q_OS_WIN
    UINT x = 96;
    UINT y = 96;
    if (monitor && GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y) == S_OK)
        return x;
#endif
    try {
        ensureApplication();
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return static_cast<unsigned>(qRound(96 * screen->devicePixelRatio()));
    } catch (const std::exception &e) {
        qCWarning(lcShell, "No screen DPI: %s", e.what());
    }
    return 96;
}

TarnwellViewController *createViewController(int width, int height, const TarnwellProject *project)
{
    try {
        // The records share Qt's string blocks directly: a Qt whose blocks differ from
        // the ones they were written for would corrupt them, so the program does not run.
        if (const QStringList problems = checkQtArrayLayout(); !problems.isEmpty()) {
            qCCritical(lcShell, "Tarnwell cannot run with this Qt (%s): %s", qVersion(),
                       qPrintable(problems.join(QStringLiteral("; "))));
            return nullptr;
        }
        ensureApplication();
        auto controller = std::make_unique<TarnwellViewController>();
        for (int i = 0; project && i < project->argument_count; ++i)
            controller->arguments.emplace_back(project->arguments[i]);
        controller->window = std::make_unique<QQuickView>();
        // The host's sizes are the system's pixels; Qt's are logical.
        const qreal ratio = controller->window->devicePixelRatio();
        controller->window->resize(qRound(width / ratio), qRound(height / ratio));
#ifdef Q_OS_WIN
        controller->holder = std::make_unique<QWindow>();
        controller->holder->create();
        controller->window->setParent(controller->holder.get());
        controller->window->show();
#endif
        controller->controller = appMain(controller->window.get())->controller();
        controller->engine.view = controller->window.get();
        controller->view.window = controller->window.get();
        return controller.release();
    } catch (const std::exception &e) {
        qCCritical(lcShell, "Tarnwell could not start: %s", e.what());
        return nullptr;
    }
}

void destroyViewController(TarnwellViewController *controller)
{
    try {
        if (controller->controller && !finishAppMain(controller->controller))
            qCWarning(lcShell, "Some changes were still being saved when Tarnwell closed");
    } catch (const std::exception &e) {
        qCCritical(lcShell, "Saving at exit failed: %s", e.what());
    }
    delete controller;
}

TarnwellEngine *controllerEngine(TarnwellViewController *controller)
{
    return &controller->engine;
}

// No view when the root view could not be loaded.
TarnwellView *controllerView(TarnwellViewController *controller)
{
    QQuickView *window = controller->window.get();
    if (window->status() == QQuickView::Error || (window->status() == QQuickView::Ready && !window->rootObject()))
        return nullptr;
    return &controller->view;
}

void *viewNativeWindow(TarnwellView *view)
{
#ifdef Q_OS_WIN
    return reinterpret_cast<void *>(view->window->winId());
#else
    return static_cast<QWindow *>(view->window);
#endif
}

void forceRedraw(TarnwellViewController *controller)
{
    controller->window->update();
}

// Qt handles its own window's messages; the host's frame needs nothing of it. On Windows
// the first message tells Qt the window the host put the view into.
int handleTopLevelMessage([[maybe_unused]] TarnwellViewController *controller, [[maybe_unused]] void *window,
                          unsigned, uintptr_t, intptr_t, intptr_t *)
{
#ifdef Q_OS_WIN
    try {
        if (!controller->hostWindow && window && GetParent(HWND(controller->window->winId())) == HWND(window)) {
            controller->hostWindow.reset(QWindow::fromWinId(WId(window)));
            controller->window->setParent(controller->hostWindow.get());
            controller->holder.reset();
        }
    } catch (const std::exception &e) {
        qCWarning(lcShell, "The view could not follow the host window: %s", e.what());
    }
#endif
    return 0;
}

TarnwellRegistrar *registrarForPlugin(TarnwellEngine *engine, const char *name)
{
    engine->registrars.push_back(std::make_unique<TarnwellRegistrar>(TarnwellRegistrar{engine, QString::fromUtf8(name)}));
    return engine->registrars.back().get();
}

void callNextFrame(TarnwellEngine *engine)
{
    if (const TarnwellFrameCallback callback = engine->nextFrame) {
        engine->nextFrame = nullptr;
        callback(engine->nextFrameData);
    }
}

// A window that is not shown draws no frame in Qt: until it is, its first frame is ready
// once the root view has loaded. A shown window reports its next swapped frame.
void setNextFrameCallback(TarnwellEngine *engine, TarnwellFrameCallback callback, void *userData)
{
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
    QQuickView *window = engine->view;
    if (window->isExposed()) {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [engine] { callNextFrame(engine); },
                         static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    } else if (window->status() == QQuickView::Ready) {
        QTimer::singleShot(0, window, [engine] { callNextFrame(engine); });
    } else {
        QObject::connect(window, &QQuickView::statusChanged, window, [engine](QQuickView::Status status) {
            if (status == QQuickView::Ready)
                callNextFrame(engine);
        });
    }
}

void reloadSystemFonts(TarnwellEngine *) {} // Qt follows the system's fonts itself

void resyncOutputStreams() {} // Qt writes through the C streams

void registerPlugin(TarnwellRegistrar *registrar, const char *name)
{
    if (!registrar)
        return;
    if (registrar->name != QLatin1StringView(name))
        qCWarning(lcShell, "The plug-in %s was given the registrar of %s", name, qPrintable(registrar->name));
    registrar->engine->registeredPlugins.append(registrar->name);
}

void registerSecureStorage(TarnwellRegistrar *registrar) { registerPlugin(registrar, TARNWELL_PLUGIN_SECURE_STORAGE); }
void registerPrinting(TarnwellRegistrar *registrar) { registerPlugin(registrar, TARNWELL_PLUGIN_PRINTING); }
void registerUrlLauncher(TarnwellRegistrar *registrar) { registerPlugin(registrar, TARNWELL_PLUGIN_URL_LAUNCHER); }
} // namespace

extern "C" Q_DECL_EXPORT const TarnwellEngineApi *tarnwell_engine_api(void)
{
    static const TarnwellEngineApi api = {
        TARNWELL_ENGINE_API_VERSION,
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
