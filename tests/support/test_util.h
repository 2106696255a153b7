#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>

// Runs the event loop until the task completes and returns its result; fails the test
// (and throws) after the time limit. The default limit only catches a hang: it is generous
// because the sanitizer build on a busy machine runs many times slower.
template<class T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(120));
void runTask(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(120));

// Spins the event loop until pred() is true or the limit passes; returns pred().
bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Lets queued events and zero timers run.
void processEvents(int rounds = 5);

#include "support/test_util_impl.h"
