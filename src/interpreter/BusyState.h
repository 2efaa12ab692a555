#pragma once
// Busy state as the interpreter sees it: the abort poll after every statement,
// the precision of numbers written as text, and the beep.

// The headless default never aborts, writes 6 significant figures and makes no
// sound. The calculator application supplies its own through Macro::setBusyState.
class BusyState
{
public:
    virtual ~BusyState();

    // Polled after every statement; true asks the run to stop now.
    virtual bool spinCursor();
    // Significant figures of every number written as text.
    virtual int significantFigures() const;
    // The system beep.
    virtual void beep();

    // The shared headless instance.
    static BusyState &headless();
};
