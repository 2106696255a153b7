/*
 * "Now" goes through an override installed by Clock::Scope, or else the system clock. Under an
 * override, nowMicrosSinceEpoch has only millisecond resolution, multiplied by 1000.
 */
#include "model/clock.h"

#include <chrono>

namespace {
Clock::NowFunction &override()
{
    static Clock::NowFunction f;
    return f;
}
} // namespace

QDateTime Clock::now()
{
    return override() ? override()() : QDateTime::currentDateTime();
}

Clock::NowFunction Clock::fixedAt(const QDateTime &at)
{
    return [at] { return at; };
}

Clock::Scope::Scope(NowFunction now) : ScopedOverride(override(), std::move(now)) {}

qint64 Clock::nowMicrosSinceEpoch()
{
    if (override())
        return override()().toMSecsSinceEpoch() * 1000;
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
