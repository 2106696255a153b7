#pragma once

#include "model/scoped_override.h"

#include <QDateTime>

#include <functional>

// The one clock of the application. Tests set it; everything that asks for "now" or
// "today" goes through it.
namespace Clock {
using NowFunction = std::function<QDateTime()>;
QDateTime now();
// A clock that always says the local date-time given (tests, benchmarks).
NowFunction fixedAt(const QDateTime &at);
// Replaces the system clock while it lives; an empty function means the system clock.
class Scope : ScopedOverride<NowFunction> {
public:
    explicit Scope(NowFunction now);
};
qint64 nowMicrosSinceEpoch();
} // namespace Clock
