#include "interpreter/BusyState.h"

BusyState::~BusyState() = default;

bool BusyState::spinCursor() { return false; }

int BusyState::significantFigures() const { return 6; }

void BusyState::beep() { }

void BusyState::startSpinCursor() { }

void BusyState::stopSpinCursor() { }

void BusyState::restoreOverrideCursor() { }

BusyState &BusyState::headless()
{
    static BusyState instance;
    return instance;
}
