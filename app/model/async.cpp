/*
 * Runs coroutine tasks that nothing awaits and turns their failures into messages for the user.
 * detach hands each task to guarded, which awaits it and catches any exception. guarded logs the
 * failure and passes the text from userFacingMessage to reportFailure. reportFailure calls the
 * process-wide reporter that a FailureReporterScope installs, if one is installed.
 */
#include "model/async.h"

#include "model/definitions.h"
#include "model/logging.h"
#include "text/translate.h"

#include <QCoroTimer>

#include <chrono>
#include <exception>

QCoro::Task<> yieldToEventLoop()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

namespace {
FailureReporter &reporter()
{
    // Empty until a FailureReporterScope installs a reporter; while it is empty, failures are only
    // logged.
    static FailureReporter r;
    return r;
}

QCoro::Task<> guarded(QCoro::Task<> task, QString what)
{
    std::exception_ptr error;
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    const QString message = userFacingMessage(error);
    qCWarning(lcModel).noquote() << what << "failed:" << message;
    reportFailure(message);
}
} // namespace

QString userFacingMessage(const std::exception_ptr &error, const QString &context)
{
    QString reason;
    try {
        std::rethrow_exception(error);
    } catch (const UserError &e) {
        // A UserError's message is returned as is, even when a context is given.
        return e.message();
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
        reason = translate(QStringLiteral("unknown error"));
    }
    if (context.isEmpty())
        return reason;
    // The context is translated with the reason filled in for its "{reason}" placeholder.
    return translate(context, {{QStringLiteral("reason"), reason}});
}

FailureReporterScope::FailureReporterScope(FailureReporter r) : ScopedOverride(reporter(), std::move(r)) {}

void reportFailure(const QString &message)
{
    if (reporter()) {
        // An exception from the reporter is caught and logged, so reportFailure never throws.
        try {
            reporter()(message);
        } catch (...) {
            qCWarning(lcModel) << "failure reporter threw";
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
