#pragma once

// The cancellable progress report of a long text read. The default is a modal progress box
// with a Cancel button (shown after 2000 ms) when the program has a widget application,
// and nothing otherwise; tests install a recorder.

#include "data/GraphFileProgress.h"

// Null restores the default.
void setTextReadProgressFactory(GraphFileProgressFactory factory);
std::unique_ptr<GraphFileProgress> startTextReadProgress(const QString& label, int total);
