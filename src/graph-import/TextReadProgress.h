#pragma once

// The cancellable progress report of a long text read. The default is the progress dialog
// with a Cancel button; tests install a recorder.

#include "data/GraphFileProgress.h"

// Null restores the default.
void setTextReadProgressFactory(GraphFileProgressFactory factory);
std::unique_ptr<GraphFileProgress> startTextReadProgress(const QString& label, int total);
