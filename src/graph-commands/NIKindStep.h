#pragma once
// The National Instruments step of the device search: with NI-DAQmx Base
// installed and dated within its supported years, a new NI device probes
// devices Dev1 to Dev4. Every step goes to the log file.

#include "graph-commands/DigitizerKindStep.h"

std::unique_ptr<DigitizerKindStep> makeNIKindStep();
