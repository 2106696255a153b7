#pragma once

#include <QDateTime>

#include <functional>

// The one clock of the application. Tests set it; everything that asks for "now" or
// "today" goes through it.
namespace Clock {
using NowFunction = std::function<QDateTime()>;
QDateTime now();
void set(NowFunction now); // an empty function restores the system clock
// Sets a fixed local date-time (for tests).
void setFixed(const QDateTime &at);
qint64 nowMicrosSinceEpoch();
} // namespace Clock
