#pragma once

// What the graph view takes from its surroundings besides the window: the beep, the busy
// state with its abort poll, the significant-figures setting and the zoom cursor. Tests
// install a fake; the drawing clock is the program's Clock, replaced with Clock::install.

#include <QCursor>

class ViewEnvironment
{
public:
    virtual ~ViewEnvironment();

    virtual void beep();
    virtual void startSpinCursor();
    // True asks the running work to stop.
    virtual bool spinCursor();
    virtual void stopSpinCursor();
    virtual int significantFigures() const;
    // The view's normal cursor.
    virtual QCursor zoomCursor() const;
};

// The environment in use: the interpreter's busy state, or the headless one without an
// interpreter, unless a replacement is installed.
ViewEnvironment& viewEnvironment();
// Installs environment (not owned); null restores the default.
void installViewEnvironment(ViewEnvironment* environment);
