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
    // Bracket the outermost run: the busy cursor and the abort-key filter.
    virtual void startSpinCursor();
    virtual void stopSpinCursor();
    // Takes the override cursor off once, only when this busy state put it there.
    virtual void restoreOverrideCursor();

    // The shared headless instance.
    static BusyState &headless();
};
