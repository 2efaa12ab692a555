/*
 * Keeps one process-wide factory pointer that never becomes null, so starting a report calls it
 * unchecked; setting null puts the dialog-based default back.
 */
#include "data/GraphFileProgress.h"

#include <QString>

namespace {

std::unique_ptr<GraphFileProgress> defaultProgress(const QString &label, int total)
{
    return startProgressDialog(label, total, false);
}

GraphFileProgressFactory gFactory = defaultProgress;

} // namespace

void setGraphFileProgressFactory(GraphFileProgressFactory factory)
{
    gFactory = factory ? factory : defaultProgress;
}

std::unique_ptr<GraphFileProgress> startGraphFileProgress(const QString &label, int total)
{
    return gFactory(label, total);
}
