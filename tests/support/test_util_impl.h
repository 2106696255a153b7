/*
 * Holds the generic half of runTask: capture awaits a task of any result type, and runTask returns
 * its value or rethrows what it threw.
 */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <stdexcept>

namespace testdetail {
template<class T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> &out, std::exception_ptr &error, bool &done)
{
    try {
        out.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}
QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr &error, bool &done);
} // namespace testdetail

template<class T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    std::optional<T> out;
    std::exception_ptr error;
    bool done = false;
    auto wrapper = testdetail::capture<T>(std::move(task), out, error, done);
    if (!waitUntil([&] { return done; }, limit))
        throw std::runtime_error("task did not complete in time");
    if (error)
        std::rethrow_exception(error);
    // out holds a value here: when there is no error, emplace ran before done was set.
    return std::move(*out);
}
