#pragma once

// A view environment for tests, installed while it lives.

#include "graph-view/ViewEnvironment.h"

#include <functional>

// Counts beeps and busy-state calls; spinCursor runs the poll action and reports an abort
// at poll abortAt (never when 0).
struct FakeEnvironment : ViewEnvironment {
    int beeps = 0;
    int starts = 0;
    int stops = 0;
    int polls = 0;
    int abortAt = 0;
    std::function<void()> onPoll;
    FakeEnvironment() { installViewEnvironment(this); }
    ~FakeEnvironment() override { installViewEnvironment(nullptr); }
    void beep() override { ++beeps; }
    void startSpinCursor() override { ++starts; }
    void stopSpinCursor() override { ++stops; }
    bool spinCursor() override
    {
        ++polls;
        if (onPoll)
            onPoll();
        return polls == abortAt;
    }
};
