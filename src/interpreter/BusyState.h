#pragma once
// Busy state as the interpreter sees it: the abort poll after every statement,
// the precision of numbers written as text, and the beep.

// The headless default never aborts, writes 6 significant figures until set, makes no
// sound and records no input. The calculator application supplies its own through Macro::setBusyState.
class BusyState
{
public:
    virtual ~BusyState();

    // Polled after statements (see poll); true asks the run to stop now.
    virtual bool spinCursor();
    // The poll that ends a statement: spinCursor, unless skipPoll lets it pass.
    bool poll() { return !skipPoll() && spinCursor(); }
    // True, counting one off, while the busy state lets polls pass without
    // spinCursor and no stop has been asked.
    bool skipPoll()
    {
        if (pollsToSkip <= 0 || *stopAsked)
            return false;
        --pollsToSkip;
        return true;
    }
    // The polls that may pass now without spinCursor, handed over whole to
    // a run that counts them off itself while nothing else polls, reading
    // the stop record at each; it gives back what is left before anything
    // else can poll.
    int takePollsToSkip()
    {
        const int polls = pollsToSkip > 0 ? pollsToSkip : 0;
        pollsToSkip = 0;
        return polls;
    }
    void givePollsBack(int polls) { pollsToSkip = polls; }
    const bool &stopRecord() const { return *stopAsked; }
    // A stop has been asked in this run, as last seen by a poll; asks nothing itself.
    bool stopWasAsked() const { return *stopAsked; }
    // Significant figures of every number written as text; the headless
    // default keeps its own setting.
    virtual int significantFigures() const;
    virtual void setSignificantFigures(int figures);
    // The system beep.
    virtual void beep();
    // Bracket the outermost run: the busy cursor and the abort-key filter.
    virtual void startSpinCursor();
    virtual void stopSpinCursor();
    // Hold the busy cursor back while a modal dialog is up, and bring it back.
    virtual void pauseSpinCursor();
    virtual void resumeSpinCursor();
    // Takes the override cursor off once, only when this busy state put it there.
    virtual void restoreOverrideCursor();

    // The abort-key and busy-cursor switches a program sets; both outlast the run.
    virtual void setIgnoreEscapeKey(bool ignore);
    virtual bool ignoreEscapeKey() const;
    virtual void setCanSpinCursor(bool can);
    // Input recorded while busy: the character of the last key pressed (0 none)
    // and of the key held down (0 none), a click and the button state.
    virtual int lastKey() const;
    virtual void clearLastKey();
    virtual int keyDown() const;
    virtual bool mouseClicked() const;
    virtual void clearMouseClicked();
    virtual bool mouseDown() const;

    // The shared headless instance.
    static BusyState &headless();

protected:
    // Polls that may pass without spinCursor; a busy state sets it in spinCursor.
    int pollsToSkip = 0;
    // The busy state's own record of a stop asked, read at every poll.
    const bool *stopAsked = &neverAsked;

private:
    static constexpr bool neverAsked = false; // the record of a busy state that keeps none
    int figures = 6; // the headless setting
    bool ignoreEscape = false; // the headless abort-key switch
};
