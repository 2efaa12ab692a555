// Episodes: the flags kept in step with the document, the analysis skip test, the browse
// commands and the review loop, the two mask commands, and the renumbering after the
// document changed.

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/DrawingHooks.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewEnvironment.h"

#include <QPointer>

#include <algorithm>
#include <climits>

namespace {

// The episodes the browse commands may touch: bounded by the count and by every flag array.
int browseCount(const GraphView& view)
{
    return int(std::max<qsizetype>(0, std::min({qsizetype(view.episodeCount), view.episodesDisplayed.size(),
                                                view.episodesMasked.size()})));
}

// Shows episode i alone, as the front episode.
void showOnly(GraphView& view, int i)
{
    std::fill(view.episodesDisplayed.begin(), view.episodesDisplayed.end(), false);
    view.episodesDisplayed[i] = true;
    view.frontEpisode = i + 1;
}

// Every shown panel drawn again with the front episode; erase clears the plots first.
void repaintEpisodes(GraphView& view, bool erase)
{
    for (GroupView* panel : std::as_const(view.displayOrder)) {
        if (!panel || panel->hidden)
            continue;
        if (erase) {
            panel->erasePlotPixmap();
            panel->gridsDirty = true;
        }
        panel->fastRepaint(true);
        panel->fastDrawGroupEmbellishments();
    }
    view.displayEpisodeCount();
    view.drawGraphEmbellishments(nullptr);
}

int highestDisplayed(const GraphView& view, int n)
{
    for (int i = n - 1; i >= 0; --i)
        if (view.episodesDisplayed.at(i))
            return i;
    return -1;
}

int lowestDisplayed(const GraphView& view, int n)
{
    for (int i = 0; i < n - 1; ++i)
        if (view.episodesDisplayed.at(i))
            return i;
    return n - 1;
}

// The next unmasked episode from start in steps of direction; -1 when there is none.
int findUnmasked(const GraphView& view, int n, int start, int direction)
{
    for (int i = start; i >= 0 && i < n; i += direction)
        if (!view.episodesMasked.at(i))
            return i;
    return -1;
}

// The next unmasked episode above the highest shown one, or below the lowest, shown alone or
// added to those shown; false, after a beep, when there is none.
bool browseStep(GraphView& view, bool forward, bool overlay)
{
    const int n = browseCount(view);
    if (n == 0)
        return false;
    const int i = forward ? findUnmasked(view, n, highestDisplayed(view, n) + 1, 1)
                          : findUnmasked(view, n, lowestDisplayed(view, n) - 1, -1);
    if (i < 0) {
        viewEnvironment().beep();
        return false;
    }
    if (overlay) {
        view.episodesDisplayed[i] = true;
        view.frontEpisode = i + 1;
    } else {
        showOnly(view, i);
    }
    repaintEpisodes(view, !overlay);
    return true;
}

// Columns numbered by position; the longest length becomes the document's.
void renumberColumns(GraphDocument* document)
{
    if (!document)
        return;
    int longest = 0;
    for (qsizetype i = 0; i < document->columns.size(); ++i) {
        Column* column = document->columns.at(i);
        if (!column)
            continue;
        column->index = int(i);
        if (column->dataArray)
            longest = std::max(longest, int(std::min<unsigned>(column->dataArray->size(), INT_MAX)));
    }
    document->longestColumnLength = longest;
}

} // namespace

void GraphView::adjustEpisodeCount()
{
    noteDrawingHook("adjustEpisodeCount");
    episodesPending = false;
    groupCount = document ? int(document->groups.size()) : 0;
    emit groupMenuChanged();
    if (groupCount == 0) {
        episodeCount = 0;
        emit analyzeMenuChanged();
    } else {
        int most = 0;
        for (const GroupView* panel : std::as_const(groupViews))
            if (panel && panel->group)
                most = std::max(most, int(panel->group->traces.size()));
        episodeCount = most;
        emit analyzeMenuChanged();
        checkFrontGroupView();
    }
    episodesDisplayed.resize(episodeCount, true);
    episodesSelected.resize(episodeCount, true);
    episodesMasked.resize(episodeCount, false);
}

bool GraphView::skipAnalysisEpisodeAtIndex(int i)
{
    const qsizetype n = std::min({qsizetype(episodeCount), episodesMasked.size(), episodesSelected.size()});
    return i < 0 || i >= n || episodesMasked.at(i) || !episodesSelected.at(i);
}

void GraphView::firstEpisode()
{
    const int n = browseCount(*this);
    if (n == 0)
        return;
    int i = findUnmasked(*this, n - 1, 0, 1);
    if (i < 0)
        i = n - 1;
    showOnly(*this, i);
    repaintEpisodes(*this, true);
}

void GraphView::lastEpisode()
{
    const int n = browseCount(*this);
    if (n == 0)
        return;
    int i = -1;
    for (int j = n - 1; j > 0; --j)
        if (!episodesMasked.at(j)) {
            i = j;
            break;
        }
    if (i < 0)
        i = 0;
    showOnly(*this, i);
    repaintEpisodes(*this, true);
}

bool GraphView::nextEpisode()
{
    return browseStep(*this, true, false);
}

bool GraphView::previousEpisode()
{
    return browseStep(*this, false, false);
}

bool GraphView::nextEpisodeOverlay()
{
    return browseStep(*this, true, true);
}

bool GraphView::previousEpisodeOverlay()
{
    return browseStep(*this, false, true);
}

void GraphView::mostRecentEpisode()
{
    const int n = browseCount(*this);
    if (n == 0)
        return;
    showOnly(*this, std::clamp(frontEpisode, 1, n) - 1);
    repaintEpisodes(*this, true);
}

void GraphView::reviewEpisodes()
{
    const int n = browseCount(*this);
    if (n == 0)
        return;
    ViewEnvironment& environment = viewEnvironment();
    // A window closed during a poll takes the view with it: the loop then touches nothing.
    QPointer<GraphView> guard(this);
    environment.startSpinCursor();
    for (int i = std::clamp(frontEpisode, 1, n) - 1; i < browseCount(*this); ++i) {
        if (episodesMasked.at(i))
            continue;
        frontEpisode = i + 1;
        episodesDisplayed[i] = true;
        for (GroupView* panel : std::as_const(displayOrder))
            if (panel && !panel->hidden)
                panel->fastRepaint(false);
        displayEpisodeCount();
        flush(rect());
        const bool abort = environment.spinCursor();
        if (!guard) {
            environment.stopSpinCursor();
            return;
        }
        if (abort)
            break;
    }
    for (GroupView* panel : std::as_const(displayOrder))
        if (panel && !panel->hidden)
            panel->fastDrawGroupEmbellishments();
    drawGraphEmbellishments(nullptr);
    environment.stopSpinCursor();
}

void GraphView::maskDisplayed()
{
    const int n = browseCount(*this);
    for (int i = 0; i < n; ++i)
        if (!skipEpisodeAtIndex(i, false))
            episodesMasked[i] = true;
    if (!nextEpisode() && !previousEpisode())
        fullRedraw();
    if (graphWindow)
        graphWindow->setActiveWindow();
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
    if (document)
        document->incrementChangeCount();
}

void GraphView::updateTracesAndColumns()
{
    noteDrawingHook("updateTracesAndColumns");
    tracesPending = false;
    traceCount = document ? int(document->traces.size()) : 0;
    emit groupMenuChanged();
    if (traceCount == 0)
        return;
    int number = 1;
    for (Trace* trace : std::as_const(document->traces))
        if (trace)
            trace->traceNumber = number++;
    renumberColumns(document);
}

void GraphView::recalculateMaxPoints()
{
    noteDrawingHook("recalculateMaxPoints");
    renumberColumns(document);
}
