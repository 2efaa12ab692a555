/*
 * Supplies wall-clock, boot and monotonic time through virtual methods, with current() choosing
 * between an installed replacement and one lazily built system clock.
 */
#include "framework/Clock.h"

#include <QDateTime>

#include <chrono>
#include <time.h>

namespace {

Clock *g_installedClock = nullptr;

Clock &systemClock()
{
    static Clock clock;
    return clock;
}

} // namespace

Clock::~Clock() = default;

QDateTime Clock::localDateTime() const { return QDateTime::currentDateTime(); }

double Clock::secondsSinceBoot() const
{
    timespec now {};
    // The fallback, CLOCK_MONOTONIC, does not count suspended time on Linux.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    // Cut to whole microseconds: 5 s and 1999 ns give 5.000001.
    const qint64 microseconds = qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    return double(microseconds) / 1e6;
}

qint64 Clock::monotonicMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Clock &Clock::current() { return g_installedClock ? *g_installedClock : systemClock(); }

Clock *Clock::install(Clock *clock)
{
    Clock *previous = g_installedClock;
    g_installedClock = clock;
    return previous;
}

void ElapsedTimer::start()
{
    m_start = Clock::current().monotonicMilliseconds();
    m_started = true;
}

qint64 ElapsedTimer::elapsed() const
{
    if (!m_started)
        return 0;
    // The difference has meaning only if the same clock is installed at start() and now.
    return Clock::current().monotonicMilliseconds() - m_start;
}
