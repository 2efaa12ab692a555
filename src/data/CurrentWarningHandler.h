#pragma once

// The alert handler in force, for a reader that holds its alerts back for a while.

#include "data/GraphDocument.h"

GraphDocument::WarningHandler currentWarningHandler();
