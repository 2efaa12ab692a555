#pragma once

// Progress of reading or writing a large graph file. The default is the progress dialog
// without a Cancel button; tests install a recorder.

#include "framework/ProgressDialog.h"

#include <memory>

class QString;

using GraphFileProgress = ProgressReport;

// Starts a progress report with its label and total; null reports nothing.
using GraphFileProgressFactory
    = std::unique_ptr<GraphFileProgress> (*)(const QString &label, int total);

// Null restores the default.
void setGraphFileProgressFactory(GraphFileProgressFactory factory);
std::unique_ptr<GraphFileProgress> startGraphFileProgress(const QString &label, int total);
