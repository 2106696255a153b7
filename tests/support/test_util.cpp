/*
 * Drives a coroutine to completion from synchronous test code: a wrapper coroutine writes the
 * outcome into the caller's locals, and waitUntil pumps the Qt event loop until the wrapper sets
 * its flag.
 */
#include "support/test_util.h"

#include <QThread>

QCoro::Task<> testdetail::captureVoid(QCoro::Task<> task, std::exception_ptr &error, bool &done)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}

void runTask(QCoro::Task<> task, std::chrono::milliseconds limit)
{
    std::exception_ptr error;
    bool done = false;
    // The wrapper must stay alive in this variable while waiting, because it writes to error and
    // done on this stack.
    auto wrapper = testdetail::captureVoid(std::move(task), error, done);
    if (!waitUntil([&] { return done; }, limit))
        throw std::runtime_error("task did not complete in time");
    if (error)
        std::rethrow_exception(error);
}

bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    // With a 20 s limit, the predicate is checked again after each event round of at most 10 ms,
    // with a 200 µs pause when it is still false. False comes back only once more than 20000 ms
    // have passed.
    while (!pred()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!pred())
            QThread::usleep(200);
    }
    return true;
}

void processEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
