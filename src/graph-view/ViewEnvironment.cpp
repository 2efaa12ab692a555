/*
 * Passes the view's beeps, busy signals and figure count on to the BusyState in use, and hands out
 * the installed environment, or the default one when none is installed.
 */
#include "graph-view/ViewEnvironment.h"

#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"

namespace {

BusyState& busyState()
{
    // Looked up again on every call, so the default environment follows gMacro as it is set or
    // cleared.
    return gMacro ? gMacro->busy() : BusyState::headless();
}

ViewEnvironment gDefaultEnvironment;
ViewEnvironment* gInstalledEnvironment = nullptr;

} // namespace

ViewEnvironment::~ViewEnvironment() = default;

void ViewEnvironment::beep()
{
    busyState().beep();
}

void ViewEnvironment::startSpinCursor()
{
    busyState().startSpinCursor();
}

bool ViewEnvironment::spinCursor()
{
    return busyState().spinCursor();
}

void ViewEnvironment::stopSpinCursor()
{
    busyState().stopSpinCursor();
}

int ViewEnvironment::significantFigures() const
{
    return busyState().significantFigures();
}

QCursor ViewEnvironment::zoomCursor() const
{
    return QCursor(Qt::CrossCursor);
}

ViewEnvironment& viewEnvironment()
{
    return gInstalledEnvironment ? *gInstalledEnvironment : gDefaultEnvironment;
}

void installViewEnvironment(ViewEnvironment* environment)
{
    // Only the pointer is kept, so install null before the environment is destroyed.
    gInstalledEnvironment = environment;
}
