/*
 * Starts text-read progress reports through one replaceable factory, which stays set because a
 * null argument puts the progress dialog's factory back in its place.
 */
#include "graph-import/TextReadProgress.h"

#include <QString>

namespace {

std::unique_ptr<GraphFileProgress> defaultProgress(const QString& label, int total)
{
    return startProgressDialog(label, total, true);
}

GraphFileProgressFactory gFactory = defaultProgress;

} // namespace

void setTextReadProgressFactory(GraphFileProgressFactory factory)
{
    gFactory = factory ? factory : defaultProgress;
}

std::unique_ptr<GraphFileProgress> startTextReadProgress(const QString& label, int total)
{
    return gFactory(label, total);
}
