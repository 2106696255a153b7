#include "model/async.h"

#include "model/definitions.h"

#include <QCoroTimer>
#include <QDebug>

#include <chrono>
#include <exception>

QCoro::Task<> yieldToEventLoop()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

namespace {
FailureReporter &reporter()
{
    static FailureReporter r;
    return r;
}

QCoro::Task<> guarded(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const UserError &e) {
        qWarning().noquote() << what << "failed:" << e.message();
        reportFailure(e.message());
    } catch (const std::exception &e) {
        qWarning().noquote() << what << "failed:" << e.what();
        reportFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        qWarning().noquote() << what << "failed with an unknown error";
        reportFailure(what);
    }
}
} // namespace

FailureReporterScope::FailureReporterScope(FailureReporter r) : ScopedOverride(reporter(), std::move(r)) {}

void reportFailure(const QString &message)
{
    if (reporter()) {
        try {
            reporter()(message);
        } catch (...) {
            qWarning() << "failure reporter threw";
        }
    }
}

void detach(QCoro::Task<> task, const QString &what)
{
    // The guarded coroutine starts at once and owns the task; dropping its handle is safe
    // since QCoro tasks keep running when their Task object goes away.
    auto g = guarded(std::move(task), what);
    Q_UNUSED(g);
}
