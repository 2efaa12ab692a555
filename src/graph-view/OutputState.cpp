/*
 * Hands out one shared, changeable record, chosen at each call; a reference taken before an
 * install keeps naming the earlier record.
 */
#include "graph-view/OutputState.h"

namespace {

OutputState gOwnOutputState;
OutputState* gInstalledOutputState = nullptr;

} // namespace

OutputState& outputState()
{
    return gInstalledOutputState ? *gInstalledOutputState : gOwnOutputState;
}

void installOutputState(OutputState* state)
{
    gInstalledOutputState = state;
}
