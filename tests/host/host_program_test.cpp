/*
 * Runs the host program as a child process and checks its exit code and output. Two tests copy it
 * into a temporary folder with a test library as data/libapp.so. That library prints one line for
 * each call the host makes, so the expected list fixes the host's order of calls. The third test
 * starts the real program with its real library and looks for startup trace lines on standard
 * error.
 */
#include "tarnwell_engine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// exitCode stays -1 after a crash or kill, and finished is false on a timeout.
struct HostRun {
    int exitCode = -1;
    bool finished = false;
    QStringList lines;
    QString errors;
};

// Starts a host program offscreen with a home of its own (no keyring reachable), and
// waits up to a minute for it.
HostRun runHost(const QString &program, const QStringList &arguments, const QProcessEnvironment &extra = {})
{
    // The home is static, so one temporary directory serves every run in this test process. The
    // XDG paths inside it and the unreachable D-Bus address keep the program away from the user's
    // own settings and session services.
    static QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    // Inserted last, so the caller's variables override the defaults above.
    environment.insert(extra);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    HostRun run;
    run.finished = process.waitForFinished(60000);
    // On timeout the process is killed and waited for, so its output can still be read and the
    // QProcess is not destroyed while running.
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    // A crash maps to -1, so it can never match an expected 0 or 1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Standard output is split into lines with empty ones dropped; standard error is kept whole
    // for failure messages.
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The host copied into a folder of its own, with the given library as its application.
class HostFolder {
public:
    // The library is placed at data/libapp.so beside the copied program, where the "library" line
    // shows the host looks. An empty path leaves it absent, to test a failed load.
    explicit HostFolder(const QString &library)
    {
        EXPECT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("data")));
        EXPECT_TRUE(QFile::copy(QStringLiteral(TARNWELL_DESK_PROGRAM), program()));
        if (!library.isEmpty()) {
            EXPECT_TRUE(QFile::copy(library, m_folder.filePath(QStringLiteral("data/libapp.so"))));
        }
    }
    QString program() const { return m_folder.filePath(QStringLiteral("tarnwell_desk")); }

private:
    // The folder and its copies are removed with the object, so program() is only valid while it
    // lives.
    QTemporaryDir m_folder;
};

// An environment holding only TARNWELL_TEST_ENGINE, to be passed as extra.
QProcessEnvironment engineMode(const char *mode)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TARNWELL_TEST_ENGINE"), QString::fromUtf8(mode));
    return environment;
}
} // namespace

TEST(HostProgram, ShowsTheWindowAtTheFirstFrameAndReturnsZeroWhenItCloses)
{
    const HostFolder folder(QStringLiteral(TARNWELL_STAND_IN_APP));
    // "b c" must arrive as one argument, not two.
    const HostRun run = runHost(folder.program(), {QStringLiteral("a"), QStringLiteral("b c")});
    ASSERT_TRUE(run.finished) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Expected order: the controller is created at 1280x720 with the arguments and the library
    // path, and three plugins are registered. Then comes a redraw, and the first-frame callback
    // shows the window. Last, after the window closes, the controller is released with its window
    // hidden.
    const QStringList expected{
        QStringLiteral("size 1280x720"),
        QStringLiteral("argument a"),
        QStringLiteral("argument b c"),
        QStringLiteral("library ") + QFileInfo(folder.program()).absolutePath() + QStringLiteral("/data/libapp.so"),
        QStringLiteral("plugin secure_storage with " TARNWELL_PLUGIN_SECURE_STORAGE),
        QStringLiteral("plugin printing with " TARNWELL_PLUGIN_PRINTING),
        QStringLiteral("plugin url_launcher with " TARNWELL_PLUGIN_URL_LAUNCHER),
        QStringLiteral("redraw"),
        QStringLiteral("first frame, visible before no"),
        QStringLiteral("visible after yes"),
        QStringLiteral("geometry 10,10 1280x720"),
        QStringLiteral("title Tarnwell"),
        QStringLiteral("released, window visible no"),
    };
    EXPECT_EQ(run.lines, expected) << run.errors.toStdString();
}

TEST(HostProgram, ReturnsOneWithoutTheLibraryTheEngineOrItsView)
{
    const HostFolder missing{QString()};
    const HostRun noLibrary = runHost(missing.program(), {});
    ASSERT_TRUE(noLibrary.finished);
    EXPECT_EQ(noLibrary.exitCode, 1);
    EXPECT_TRUE(noLibrary.errors.contains(QStringLiteral("application library could not be loaded"))) << noLibrary.errors.toStdString();

    const HostFolder folder(QStringLiteral(TARNWELL_STAND_IN_APP));
    // With no-engine the controller is null, and with no-view the view is null. Either way the
    // host must return 1 before any redraw.
    for (const char *mode : {"no-engine", "no-view"}) {
        const HostRun run = runHost(folder.program(), {}, engineMode(mode));
        ASSERT_TRUE(run.finished) << mode;
        EXPECT_EQ(run.exitCode, 1) << mode;
        EXPECT_FALSE(run.lines.contains(QStringLiteral("redraw"))) << mode;
    }
}

// The real program with the real application library, to its home screen's first frame.
TEST(HostProgram, StartsTheApplication)
{
    // Asks the program to write its startup markers on standard error.
    QProcessEnvironment trace;
    trace.insert(QStringLiteral("TARNWELL_STARTUP_TRACE"), QStringLiteral("1"));
    const HostRun run = runHost(QStringLiteral(TARNWELL_DESK_PROGRAM), {}, trace);
    ASSERT_TRUE(run.finished) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("tarnwell-startup first-frame"))) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("tarnwell-startup home-frame"))) << run.errors.toStdString();
}
