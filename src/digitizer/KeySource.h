#pragma once
// Where the digitizer's waits read the last key pressed.

// The default reads the last-key record of the interpreter's busy state, and
// 0 when there is no interpreter; tests install their own.
class KeySource
{
public:
    virtual ~KeySource();
    // The character of the last key recorded while busy; 0 none.
    virtual int lastKey() const;

    // The shared default.
    static KeySource &interpreter();
};
