/*
 * Adds the sample records one run at a time. add() starts run() without waiting for it. run()
 * keeps the running flag up across the awaited write and clears it even when the write fails. Any
 * failure is then rethrown as a UserError with a message the user can read.
 */
#include "shell/sample_data_runner.h"

#include "engine/app_controller.h"
#include "model/async.h"
#include "model/definitions.h"
#include "engine/record_operations.h"
#include "ui/qml_engine_objects.h"

#include <exception>

SampleDataRunner::SampleDataRunner(AppController *controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{
}

void SampleDataRunner::add()
{
    if (!m_running)
        detach(run(), QStringLiteral("Adding sample data"));
}

QCoro::Task<> SampleDataRunner::run()
{
    if (m_running || !m_controller)
        co_return;
    // The runner may be destroyed while the write is awaited; this guard keeps setRunning from
    // touching a dead object.
    const QPointer<SampleDataRunner> self(this);
    setRunning(true);
    std::exception_ptr error;
    try {
        co_await addSampleData(m_controller);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        setRunning(false);
    if (error)
        throw UserError(userFacingMessage(error, QStringLiteral("The sample data could not be added: {reason}")));
}

void SampleDataRunner::setRunning(bool running)
{
    m_running = running;
    Q_EMIT runningChanged();
}

SampleDataRunner *SampleDataRunner::create(QQmlEngine *engine, QJSEngine *)
{
    return providedQmlObject<SampleDataRunner>(engine);
}
