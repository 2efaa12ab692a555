// The draw test of the episode flags that every drawing loop asks.

#include "graph-view/GraphView.h"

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
