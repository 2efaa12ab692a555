/*
 * Gives the busy state inert defaults, so the interpreter can run with no user interface: polls
 * ask for no stop and input reads as none. Only the significant figures and the escape switch are
 * stored.
 */
#include "interpreter/BusyState.h"

BusyState::~BusyState() = default;

bool BusyState::spinCursor() { return false; }

int BusyState::significantFigures() const { return figures; }

void BusyState::setSignificantFigures(int value) { figures = value; }

void BusyState::beep() { }

void BusyState::startSpinCursor() { }

void BusyState::stopSpinCursor() { }

void BusyState::pauseSpinCursor() { }

void BusyState::resumeSpinCursor() { }

void BusyState::restoreOverrideCursor() { }

void BusyState::setIgnoreEscapeKey(bool ignore) { ignoreEscape = ignore; }

bool BusyState::ignoreEscapeKey() const { return ignoreEscape; }

void BusyState::setCanSpinCursor(bool) { }

int BusyState::lastKey() const { return 0; }

void BusyState::clearLastKey() { }

int BusyState::keyDown() const { return 0; }

bool BusyState::mouseClicked() const { return false; }

void BusyState::clearMouseClicked() { }

bool BusyState::mouseDown() const { return false; }

BusyState &BusyState::headless()
{
    // Built on the first call and kept until the program ends, so settings made through it are
    // seen by every later user.
    static BusyState instance;
    return instance;
}
