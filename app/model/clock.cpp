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

void Clock::set(NowFunction now)
{
    override() = std::move(now);
}

void Clock::setFixed(const QDateTime &at)
{
    override() = [at] { return at; };
}

qint64 Clock::nowMicrosSinceEpoch()
{
    if (override())
        return override()().toMSecsSinceEpoch() * 1000;
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
