#pragma once
// The HEKA/Instrutech step of the device search: with the LIH library
// installed, a new HEKA device searches the six board configurations.

#include "graph-commands/DigitizerKindStep.h"

std::unique_ptr<DigitizerKindStep> makeHEKAKindStep();
