// The episode flags the drawing loops ask, and the pending-work steps whose real bodies
// come with auto-scaling and episode handling: until then they only clear their flags.

#include "data/Group.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include <algorithm>

bool GraphView::skipEpisodeAtIndex(int i, bool forceDisplay)
{
    // Bounded by every array read: files give them their own lengths.
    const qsizetype n = std::min({qsizetype(episodeCount), episodesMasked.size(), episodesDisplayed.size()});
    if (i < 0 || i >= n || episodesMasked.at(i))
        return true;
    if (forceDisplay) {
        episodesDisplayed[i] = true;
        return false;
    }
    return !episodesDisplayed.at(i);
}

void GraphView::adjustEpisodeCount()
{
    noteDrawingHook("adjustEpisodeCount");
    const qsizetype n = std::max(episodeCount, 0);
    episodesDisplayed.resize(n, true);
    episodesSelected.resize(n, true);
    episodesMasked.resize(n, false);
    episodesPending = false;
}

void GraphView::updateTracesAndColumns()
{
    noteDrawingHook("updateTracesAndColumns");
    tracesPending = false;
}

void GraphView::recalculateMaxPoints()
{
    noteDrawingHook("recalculateMaxPoints");
}

void GraphView::autoScale(bool, bool)
{
    noteDrawingHook("autoScale");
    autoScaleX = false;
    autoScaleY = false;
}

void GraphView::autoScaleGroupYAxis(GroupView*)
{
    noteDrawingHook("autoScaleGroupYAxis");
}
