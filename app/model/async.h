#pragma once

// Coroutine helpers shared by every subsystem.

#include "model/scoped_override.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

// Completes from the event loop, after everything already queued has run.
QCoro::Task<> yieldToEventLoop();

// Where failures that nobody awaits are reported: logged always, and shown to the user
// once the UI has installed its reporter (a snackbar).
using FailureReporter = std::function<void(const QString &message)>;
void reportFailure(const QString &message);
// Shows reported failures through the reporter while the scope lives.
class FailureReporterScope : ScopedOverride<FailureReporter> {
public:
    explicit FailureReporterScope(FailureReporter reporter);
};

// The text a failure shows the user: a UserError's own message (already translated), the
// description of any other exception, or "unknown error" (translated). With a `context`, an
// English text with a "{reason}" placeholder, anything but a UserError is shown inside it.
QString userFacingMessage(const std::exception_ptr &error, const QString &context = {});

// Runs a task that nothing waits for. Any exception it raises is caught, logged and
// reported, so none reaches the event loop. `what` names the work in the log.
void detach(QCoro::Task<> task, const QString &what);
