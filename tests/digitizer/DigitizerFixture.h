#pragma once
// What the digitizer tests share: a clock that advances at every reading, a
// key source the test controls, and a one-call channel selection.

#include "digitizer/Digitizer.h"
#include "digitizer/KeySource.h"
#include "framework/Clock.h"

#include <initializer_list>
#include <memory>

// Starts at `now` µs, stays there for the first `hold` readings, then
// advances by `step` µs at each reading.
class SteppingClock : public Clock
{
public:
    mutable qint64 now = 1000000000; // µs
    qint64 step = 100;
    mutable int hold = 0;
    double secondsSinceBoot() const override
    {
        const qint64 reading = now;
        if (hold > 0)
            --hold;
        else
            now += step;
        return double(reading) / 1e6;
    }
};

class TestKeys : public KeySource
{
public:
    int key = 0;
    mutable int reads = 0;
    int lastKey() const override
    {
        ++reads;
        return key;
    }
};

// A fresh stepping clock, installed for one test function.
class InstalledClock
{
public:
    SteppingClock *start()
    {
        m_clock = std::make_unique<SteppingClock>();
        m_previous = Clock::install(m_clock.get());
        return m_clock.get();
    }
    void stop()
    {
        Clock::install(m_previous);
        m_clock.reset();
    }

private:
    std::unique_ptr<SteppingClock> m_clock;
    Clock *m_previous = nullptr;
};

struct Selection
{
    std::initializer_list<int> adcs;
    std::initializer_list<int> dacs;
    std::initializer_list<int> digitalIn;
    std::initializer_list<int> digitalOut;
    int extra = -1;
};

// Selects the channels and returns the achieved rate.
inline double selectChannels(Digitizer &device, const Selection &s, double rate = 10000.0)
{
    bool adc[16] = {}, dac[4] = {}, in[16] = {}, out[16] = {};
    for (int i : s.adcs)
        adc[i] = true;
    for (int d : s.dacs)
        dac[d] = true;
    for (int b : s.digitalIn)
        in[b] = true;
    for (int b : s.digitalOut)
        out[b] = true;
    device.setSampleRateAndChannels(rate, adc, dac, in, out, s.extra);
    return rate;
}
