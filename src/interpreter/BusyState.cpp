#include "interpreter/BusyState.h"

BusyState::~BusyState() = default;

bool BusyState::spinCursor() { return false; }

int BusyState::significantFigures() const { return 6; }

void BusyState::beep() { }

BusyState &BusyState::headless()
{
    static BusyState instance;
    return instance;
}
