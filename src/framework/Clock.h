#pragma once

#include <QtGlobal>

class QDateTime;

// The program's one source of time: the local date and time, a monotonic
// seconds-since-boot reading, and the elapsed-time timer built on it. Tests
// install a fake so that seeds, time stamps and busy waits become fixed.
class Clock
{
public:
    virtual ~Clock();

    // Local date and time now.
    virtual QDateTime localDateTime() const;
    // Seconds since the computer started (suspend included), microsecond resolution.
    virtual double secondsSinceBoot() const;
    // Monotonic milliseconds from an arbitrary origin; the elapsed-time timer reads this.
    virtual qint64 monotonicMilliseconds() const;

    // The clock in use: the system clock unless a replacement is installed.
    static Clock &current();
    // Installs clock (not owned; null restores the system clock) and returns
    // the one installed before.
    static Clock *install(Clock *clock);
};

// Measures elapsed time on the current clock.
class ElapsedTimer
{
public:
    void start();
    // Milliseconds since start(); 0 before the first start().
    qint64 elapsed() const;
    bool hasExpired(qint64 milliseconds) const { return elapsed() > milliseconds; }
    bool isValid() const { return m_started; }

private:
    qint64 m_start = 0; // clock reading at start()
    bool m_started = false; // start() has been called
};
