// tarnwell_desk: opens the main window and hands it to the app library, which it loads
// from the folder "data" beside the program.

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickView>

#include <atomic>
#include <chrono>
#include <cstdio>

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
} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QApplication::setOrganizationName(QStringLiteral("velmora"));

    QQuickView window;
    window.setTitle(QStringLiteral("Tarnwell"));
    window.setGeometry(10, 10, 1280, 720);

    const QString libraryPath = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data/app"));
    QLibrary library(libraryPath);
    using Entry = int (*)(QQuickView *);
    const auto entry = reinterpret_cast<Entry>(library.resolve("tarnwell_app_main"));
    if (!entry) {
        QMessageBox::critical(nullptr, QStringLiteral("Tarnwell"),
                              QStringLiteral("The application library could not be loaded:\n%1").arg(library.errorString()));
        return 1;
    }
    if (entry(&window) != 0)
        return 1;
    traceStartupFrames(window);
    window.show();
    const int code = application.exec();
    // The documents still being written reach the disk before the process ends.
    if (const QFunctionPointer finish = library.resolve("tarnwell_app_exit"))
        finish();
    return code;
}
