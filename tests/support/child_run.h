#pragma once

// Runs the present test once more in a child process of the same program, alone, so that
// its peak memory is its own. The child does the work and its checks; the parent checks
// that it passed and how much memory it took at most.
//
//     TEST(Bounds, Case) {
//         if (!inTestChild()) { expectPassesInChild(300); return; }
//         ... the case and its checks ...
//     }

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>

// Sanitizers keep shadow memory and quarantines: the peak is not the program's then.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool peakMemoryIsTheProgramsOwn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool peakMemoryIsTheProgramsOwn = false;
#else
inline constexpr bool peakMemoryIsTheProgramsOwn = true;
#endif
#else
inline constexpr bool peakMemoryIsTheProgramsOwn = true;
#endif

inline bool inTestChild()
{
    return qEnvironmentVariableIsSet("TARNWELL_TEST_CHILD");
}

// The process's peak resident memory (VmHWM) in KiB; 0 when it cannot be read.
inline qint64 peakResidentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression line(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// In the child, at its end: tells the parent the peak.
inline void reportPeakToParent()
{
    std::printf("\n@child-peak-kib %lld\n", static_cast<long long>(peakResidentKib()));
    std::fflush(stdout);
}

struct ChildOutcome {
    bool passed = false;
    qint64 peakKib = 0;
    QString output;
};

// Runs the present test in a child and waits for it (the time limit only keeps a reader
// that never ends from holding the run forever; the ctest timeout is the real bound).
inline ChildOutcome runPresentTestInChild(int limitMs = 10 * 60 * 1000)
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARNWELL_TEST_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ChildOutcome outcome;
    if (!child.waitForFinished(limitMs)) {
        child.kill();
        child.waitForFinished();
        outcome.output = QStringLiteral("(the child did not finish)\n");
    }
    outcome.output += QString::fromLocal8Bit(child.readAll());
    static const QRegularExpression peak(QStringLiteral("@child-peak-kib (\\d+)"));
    const QRegularExpressionMatch m = peak.match(outcome.output);
    outcome.peakKib = m.hasMatch() ? m.captured(1).toLongLong() : 0;
    outcome.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && m.hasMatch();
    return outcome;
}

// The parent's side: the child passed and its peak stayed under the bound. The figure is
// printed for the record. Sanitizer builds pass over these tests: the peak would not be
// the program's, and the large inputs take minutes there (the fuzzers take the readers
// through the sanitizers).
inline void expectPassesInChild(qint64 boundMib)
{
    if (!peakMemoryIsTheProgramsOwn)
        GTEST_SKIP() << "peak memory is measured without sanitizers";
    const ChildOutcome outcome = runPresentTestInChild();
    ASSERT_TRUE(outcome.passed) << outcome.output.toStdString();
    std::printf("[ peak     ] %.1f MiB\n", double(outcome.peakKib) / 1024.0);
    EXPECT_LT(outcome.peakKib, boundMib * 1024) << "peak resident memory in KiB";
}
