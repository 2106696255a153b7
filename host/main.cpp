// tarnwell_desk on Linux: the Windows host's steps with Qt's own windowing. Loads the app
// library from the folder "data" beside the program, makes the engine's view through its C
// interface, registers the platform plug-ins and shows the window at its first frame.

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QQuickItem>
#include <QQuickView>

#include "tarnwell_engine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
// For the start-up benchmark (bench/cold.py): with TARNWELL_STARTUP_TRACE set, prints the
// monotonic clock at the first frame and at the first frame that shows the home screen,
// then quits. Frames may be swapped on the render thread, which reads the root's state
// while the GUI thread is blocked in the sync.
void traceStartupFrames(QQuickView &window)
{
    if (qEnvironmentVariableIsEmpty("TARNWELL_STARTUP_TRACE"))
        return;
    static std::atomic<bool> homeSynced = false;
    static bool firstSwapped = false;
    static bool homeSwapped = false;
    QObject::connect(&window, &QQuickWindow::afterSynchronizing, &window, [&window] {
        if (QObject *root = window.rootObject())
            homeSynced = root->property("homeShown").toBool();
    }, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [] {
        const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch()).count();
        const bool home = homeSynced;
        if (homeSwapped)
            return;
        if (!firstSwapped) {
            firstSwapped = true;
            std::fprintf(stderr, "tarnwell-startup first-frame %lld %s\n", ns, home ? "home" : "loading");
        }
        if (home) {
            std::fprintf(stderr, "tarnwell-startup home-frame %lld\n", ns);
            homeSwapped = true;
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
        std::fflush(stderr);
    }, Qt::DirectConnection);
}

// The window shows itself once the engine has drawn its first frame.
void revealOnFirstFrame(void *window)
{
    static_cast<QWindow *>(window)->show();
}
} // namespace

// 0 when the window was closed; 1 when the application library, the engine or its view
// could not be made (said on the standard error stream, as the Windows host says nothing).
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QApplication::setOrganizationName(QStringLiteral("velmora"));

    const QDir data(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data")));
    QLibrary library(data.filePath(QStringLiteral("app")));
    using ApiFunction = const TarnwellEngineApi *(*)();
    const auto apiFunction = reinterpret_cast<ApiFunction>(library.resolve("tarnwell_engine_api"));
    const TarnwellEngineApi *engineApi = apiFunction ? apiFunction() : nullptr;
    if (!engineApi || engineApi->version != TARNWELL_ENGINE_API_VERSION) {
        std::fprintf(stderr, "Tarnwell: the application library could not be loaded: %s\n",
                     qPrintable(library.errorString()));
        return 1;
    }

    // The same project as the Windows host's; the arguments go on without the program path.
    const QByteArray assets = data.filePath(QStringLiteral("assets")).toUtf8();
    const QByteArray icuData = data.filePath(QStringLiteral("icudtl.dat")).toUtf8();
    const QByteArray appLibrary = library.fileName().toUtf8();
    std::vector<QByteArray> arguments;
    for (const QString &argument : QApplication::arguments().mid(1))
        arguments.push_back(argument.toUtf8());
    std::vector<const char *> argumentTexts;
    for (const QByteArray &argument : arguments)
        argumentTexts.push_back(argument.constData());
    const TarnwellProject project{assets.constData(), icuData.constData(), appLibrary.constData(),
                                  argumentTexts.data(), static_cast<int>(argumentTexts.size())};

    TarnwellViewController *controller = engineApi->create_view_controller(1280, 720, &project);
    if (!controller)
        return 1;
    TarnwellEngine *engine = engineApi->controller_engine(controller);
    TarnwellView *view = engineApi->controller_view(controller);
    auto *window = view ? static_cast<QQuickView *>(static_cast<QWindow *>(engineApi->view_native_window(view))) : nullptr;
    if (!engine || !window) {
        engineApi->destroy_view_controller(controller);
        return 1;
    }

    const struct {
        const char *name;
        TarnwellPluginRegistration registration;
    } plugins[] = {
        {TARNWELL_PLUGIN_SECURE_STORAGE, engineApi->register_secure_storage},
        {TARNWELL_PLUGIN_PRINTING, engineApi->register_printing},
        {TARNWELL_PLUGIN_URL_LAUNCHER, engineApi->register_url_launcher},
    };
    for (const auto &plugin : plugins)
        plugin.registration(engineApi->registrar_for_plugin(engine, plugin.name));

    // On Linux the title bar follows the window manager.
    window->setTitle(QStringLiteral("Tarnwell"));
    window->setGeometry(10, 10, 1280, 720);
    traceStartupFrames(*window);
    engineApi->set_next_frame_callback(engine, revealOnFirstFrame, window);
    engineApi->force_redraw(controller);

    const int code = application.exec();
    // The engine goes before the window: the documents still being written reach the disk.
    engineApi->destroy_view_controller(controller);
    return code;
}
