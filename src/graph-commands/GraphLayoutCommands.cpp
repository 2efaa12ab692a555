// The graph commands of axis ranges and display scales, the graph style, the placement of
// group panels and the control of recalculation and redrawing.

#include "data/Group.h"
#include "data/Trace.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "interpreter/ValueKinds.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// Sets and reads axis ranges, scales, graph style, panel placement and raster spacing for the
// macro language, and controls when a graph is rescaled and redrawn. A dispatcher picks the
// handler by id, and small readers parse the arguments shared by several commands, bind the window
// and find the group panel. X settings belong to the view and Y settings to a panel, so a trace
// number is first turned into the panel of its group. Some commands redraw at once; others raise
// pending marks on the view and leave the work to a later update. Changes to placement, style and
// raster also raise the document's change count.
enum RangeQuery { Range, DisplayedRange, Scale };
// TraceRange and GroupRange read the same panel fields and differ only in how the number given by
// the program finds the panel.
enum RangeAxis { XAxisRange, TraceRange, GroupRange };

} // namespace

// False means that the id is not one of these commands. True says only that a handler ran, not
// that it found a window or panel to work on.
bool GraphMacro::executeLayoutCommand(quint16 id)
{
    switch (id) {
    case GraphId::SetXRange:
        DoSetXRange();
        break;
    case GraphId::SetYRange:
        DoSetYRange();
        break;
    case GraphId::SetGroupRange:
        DoSetGroupRange();
        break;
    case GraphId::GetXRange:
        DoGetXRange();
        break;
    case GraphId::GetYRange:
        DoGetYRange();
        break;
    case GraphId::GetGroupRange:
        DoGetGroupRange();
        break;
    case GraphId::DisplayedXRange:
        DoDisplayedXRange();
        break;
    case GraphId::DisplayedYRange:
        DoDisplayedYRange();
        break;
    case GraphId::DisplayedGroupRange:
        DoDisplayedGroupRange();
        break;
    case GraphId::DisplayedXScale:
        DoDisplayedXScale();
        break;
    case GraphId::DisplayedYScale:
        DoDisplayedYScale();
        break;
    case GraphId::DisplayedGroupScale:
        DoDisplayedGroupScale();
        break;
    case GraphId::DefaultAxes:
        DoDefaultAxes();
        break;
    case GraphId::UpdateGraph:
        DoUpdateGraph();
        break;
    case GraphId::DontRecalculateXAxis:
        DoDontRecalculateXAxis();
        break;
    case GraphId::DontRecalculateYAxis:
        DoDontRecalculateYAxis();
        break;
    case GraphId::DontRedrawGraph:
        DoDontRedrawGraph();
        break;
    case GraphId::RedrawTrace:
        DoRedrawTrace();
        break;
    case GraphId::EraseGraph:
        DoEraseGraph();
        break;
    case GraphId::EraseGroup:
        DoEraseGroup();
        break;
    case GraphId::Pile:
        DoPile();
        break;
    case GraphId::Cascade:
        DoCascade();
        break;
    case GraphId::Tile:
        DoTile();
        break;
    case GraphId::ShowGroup:
        DoShow();
        break;
    case GraphId::HideGroup:
        DoHide();
        break;
    case GraphId::GetGroupLocation:
        DoGetGroupLocation();
        break;
    case GraphId::SetGroupLocation:
        DoSetGroupLocation();
        break;
    case GraphId::GetGraphStyle:
        DoGetGraphStyle();
        break;
    case GraphId::SetGraphStyle:
        DoSetGraphStyle();
        break;
    case GraphId::GetGroupRaster:
        DoGetGroupRaster();
        break;
    case GraphId::SetGroupRaster:
        DoSetGroupRaster();
        break;
    case GraphId::SetProgramToRunOnRedraw:
        DoSetProgramToRunOnRedraw();
        break;
    default:
        return false;
    }
    return true;
}

// ---- arguments ----

void GraphMacro::readNumberArguments(int &window, int &number, double &a, double &b)
{
    // readWindowAnd stops after the second argument, so each caller goes on with its own commas
    // and closing parenthesis.
    readWindowAnd(window, number);
    GetComma();
    GetNumber(a);
    GetComma();
    GetNumber(b);
    GetRightParen();
    // The window is bound only after the whole argument list has been read, as in the other
    // readers here.
    GetGraphDocument(window);
}

// Finds a panel by group number or, with byTrace, by the group of the trace with that number. A
// result that is not null implies that currentView is set, and DoShow and DoHide use the view
// without a further test on that ground.
GroupView *GraphMacro::readPanelArgument(bool byTrace)
{
    int window = 0;
    int number = 0;
    readWindowAnd(window, number);
    GetRightParen();
    GetGraphDocument(window);
    if (!currentView)
        return nullptr;
    return byTrace ? GetGroupView(GetTrace(number)) : GetGroupView(number);
}

// Like readPanelArgument, for commands that return two values: the variables are located while
// parsing and filled by the caller, which leaves them untouched when the panel is null.
GroupView *GraphMacro::readPanelResults(StackLocation &first, StackLocation &second)
{
    int window = 0;
    int number = 0;
    readWindowAnd(window, number);
    GetComma();
    GetNumericVariable(first);
    GetComma();
    GetNumericVariable(second);
    GetRightParen();
    GetGraphDocument(window);
    return currentView ? GetGroupView(number) : nullptr;
}

// ---- ranges ----

void GraphMacro::DoSetXRange()
{
    int window = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetNumber(minimum);
    GetComma();
    GetNumber(maximum);
    GetRightParen();
    GetGraphDocument(window);
    GraphView *view = currentView;
    if (!view)
        return;
    // Applies a pending X rescale and drops a pending Y rescale.
    view->rememberZoomSettings();
    // The limits may come in either order: 10, 2 is stored as 2, 10.
    if (minimum > maximum)
        std::swap(minimum, maximum);
    // Two zeros ask for the range of the data. The X flag is on just for the call and the Y flag
    // is off, so only X is rescaled; X is then switched off again to keep the range found until
    // something asks for a new one.
    if (minimum == 0.0 && maximum == 0.0) {
        view->autoScaleX = true;
        view->autoScaleY = false;
        view->autoScaleGraphXAxis();
        view->autoScaleX = false;
        view->fullRedraw();
        return;
    }
    view->autoScaleX = false;
    view->xDisplayMin = minimum;
    view->xDisplayMax = maximum;
    if (view->xLogAxis && minimum <= 0.0)
        view->xDisplayMin = view->xDataMinPositive;
    // Called after both limits have their final values, including the replacement for a log axis,
    // and before the redraw that uses them.
    view->xAxisDisplayRangeChanged();
    view->fullRedraw();
}

void GraphMacro::DoSetYRange()
{
    int window = 0;
    int number = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    readNumberArguments(window, number, minimum, maximum);
    if (!currentView)
        return;
    // A trace has no Y range of its own on screen: this sets the range of the whole panel, and
    // other traces in the same group follow it.
    GroupView *panel = GetGroupView(GetTrace(number));
    if (!panel)
        return;
    currentView->rememberZoomSettings();
    // An inverted range is kept as given.
    if (minimum != 0.0 || maximum != 0.0) {
        currentView->autoScaleY = false;
        panel->yDisplayMin = minimum;
        panel->yDisplayMax = maximum;
    } else {
        // Two zeros take the data limits the panel already holds. Unlike in DoSetGroupRange, the
        // traces are not gone through again.
        panel->yDisplayMin = panel->yDataMin;
        panel->yDisplayMax = panel->yDataMax;
    }
    // A log axis cannot start at zero or below, so the lower limit is replaced. This comes after
    // both branches because the data minimum can be negative too.
    if (currentView->yLogAxis && panel->yDisplayMin <= 0.0)
        panel->yDisplayMin = panel->yDataMinPositive;
    panel->yAxisDisplayRangeChanged();
    panel->update();
}

void GraphMacro::DoSetGroupRange()
{
    int window = 0;
    int number = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    readNumberArguments(window, number, minimum, maximum);
    GraphView *view = currentView;
    if (!view)
        return;
    GroupView *panel = GetGroupView(number);
    if (!panel)
        return;
    view->rememberZoomSettings();
    if (minimum == 0.0 && maximum == 0.0) {
        // The group's range is read again from its data, for this panel alone.
        view->autoScaleY = true;
        // The traces are gone through before the panel, and autoScaleY stays on until both steps
        // are done.
        if (panel->group) {
            for (Trace *trace : std::as_const(panel->group->traces))
                view->autoScaleTraceYAxis(trace);
        }
        view->autoScaleGroupYAxis(panel);
        view->autoScaleY = false;
    } else {
        // Switched off so that the range given here is not replaced by a pending Y rescale.
        view->autoScaleY = false;
        panel->yDisplayMin = minimum;
        panel->yDisplayMax = maximum;
        panel->yAxisDisplayRangeChanged();
    }
    panel->update();
}

// Serves nine commands. The axis decides which arguments are read and whose fields are used, and
// the kind decides whether two limits, two scaled limits or a single scale is returned. Without a
// view or panel nothing is stored.
void GraphMacro::queryRange(int axis, int kind)
{
    int window = 0;
    int number = 0;
    StackLocation low;
    StackLocation high;
    if (axis == XAxisRange) {
        GetLeftParen();
        GetInt(window);
    } else {
        readWindowAnd(window, number);
    }
    GetComma();
    GetNumericVariable(low);
    // A scale query has one result, so high is neither read here nor written below.
    if (kind != Scale) {
        GetComma();
        GetNumericVariable(high);
    }
    GetRightParen();
    GetGraphDocument(window);
    if (!currentView)
        return;
    // The X values of the view are the starting point, and the panel's values replace them for a
    // trace or group query.
    double minimum = currentView->xDisplayMin;
    double maximum = currentView->xDisplayMax;
    double scale = currentView->xDisplayScale;
    if (axis != XAxisRange) {
        GroupView *panel = axis == TraceRange ? GetGroupView(GetTrace(number)) : GetGroupView(number);
        if (!panel)
            return;
        minimum = panel->yDisplayMin;
        maximum = panel->yDisplayMax;
        scale = panel->yDisplayScale;
    }
    if (kind == Scale) {
        SetStackValue(low, scale);
        return;
    }
    // A displayed range is the stored range times the scale: limits of 2 and 5 with a scale of
    // 1000 give 2000 and 5000.
    if (kind == DisplayedRange) {
        minimum *= scale;
        maximum *= scale;
    }
    SetStackValue(low, minimum);
    SetStackValue(high, maximum);
}

void GraphMacro::DoGetXRange() { queryRange(XAxisRange, Range); }
void GraphMacro::DoGetYRange() { queryRange(TraceRange, Range); }
void GraphMacro::DoGetGroupRange() { queryRange(GroupRange, Range); }
void GraphMacro::DoDisplayedXRange() { queryRange(XAxisRange, DisplayedRange); }
void GraphMacro::DoDisplayedYRange() { queryRange(TraceRange, DisplayedRange); }
void GraphMacro::DoDisplayedGroupRange() { queryRange(GroupRange, DisplayedRange); }
void GraphMacro::DoDisplayedXScale() { queryRange(XAxisRange, Scale); }
void GraphMacro::DoDisplayedYScale() { queryRange(TraceRange, Scale); }
void GraphMacro::DoDisplayedGroupScale() { queryRange(GroupRange, Scale); }

// ---- recalculation and redrawing ----

void GraphMacro::DoDefaultAxes()
{
    GetWindowNumber();
    GraphView *view = currentView;
    if (!view)
        return;
    // Pending episodes and traces are brought in first, so that the scaling below covers data
    // added earlier in the run and the group popup matches it.
    if (view->episodesPending || view->tracesPending) {
        view->adjustEpisodeCount();
        if (view->graphWindow)
            view->graphWindow->setupGroupPopup();
    }
    if (view->tracesPending)
        view->updateTracesAndColumns();
    // The order matters: traces and columns first, then the point maximum, then the scaling, and
    // the redraw last.
    view->recalculateMaxPoints();
    view->autoScaleX = true;
    view->autoScaleY = true;
    view->autoScale(true, true);
    view->fullRedraw();
}

void GraphMacro::DoUpdateGraph()
{
    GetWindowNumber();
    if (!currentView)
        return;
    updateGraphView(currentView);
    // Lets waiting update events be handled now, so the graph can be repainted while the program
    // is still running.
    if (WindowManagerApplication *app = wmApp())
        app->processUpdateEvents(1000);
}

void GraphMacro::DoDontRecalculateXAxis()
{
    GetWindowNumber();
    // Takes back a rescale asked for earlier, for example by DoSetGraphStyle. A later command can
    // switch the flag on again, so the call has to come after the changes it is meant to cover.
    if (currentView)
        currentView->autoScaleX = false;
}

void GraphMacro::DoDontRecalculateYAxis()
{
    GetWindowNumber();
    if (currentView)
        currentView->autoScaleY = false;
}

void GraphMacro::DoDontRedrawGraph()
{
    GetWindowNumber();
    if (!currentView)
        return;
    // Only these two marks are dropped; a pending layout, visibility change or rescale stays.
    currentView->redrawPending = false;
    currentView->dataChanged = false;
}

void GraphMacro::DoRedrawTrace()
{
    // The whole panel is repainted, as the traces of a group share it.
    if (GroupView *panel = readPanelArgument(true))
        panel->update();
}

void GraphMacro::DoEraseGraph()
{
    GetWindowNumber();
    if (!currentView)
        return;
    for (GroupView *panel : std::as_const(currentView->groupViews)) {
        // Panels that are hidden or have no visible region are left as they are.
        if (!panel || panel->hidden || panel->visibleRegion.isEmpty())
            continue;
        panel->erasePlotPixmap();
        // Marks the erased picture as out of date.
        panel->pixmapDirty = true;
    }
}

void GraphMacro::DoEraseGroup()
{
    if (GroupView *panel = readPanelArgument(false)) {
        panel->erasePixmap();
        panel->pixmapDirty = true;
    }
}

// ---- group layout ----

void GraphMacro::DoPile()
{
    GetWindowNumber();
    if (currentView)
        currentView->pileGroups();
}

void GraphMacro::DoCascade()
{
    GetWindowNumber();
    if (currentView)
        currentView->cascadeGroups();
}

void GraphMacro::DoTile()
{
    GetWindowNumber();
    if (currentView)
        currentView->tileGroups();
}

void GraphMacro::DoShow()
{
    GroupView *panel = readPanelArgument(false);
    // A panel that is already shown is not moved and raises no marks.
    if (!panel || !panel->hidden)
        return;
    // The panel is moved to the top of the view before it is shown.
    panel->moveGroup(0, 0);
    panel->showGroup();
    currentView->visibilityPending = true;
    currentView->redrawPending = true;
}

void GraphMacro::DoHide()
{
    GroupView *panel = readPanelArgument(false);
    if (!panel || panel->hidden)
        return;
    const QRect area = currentView->rect();
    // Puts the panel against the lower edge before hiding it. With an area of 0 ... 399 and a
    // panel at 100 ... 199 the new top is 399 - 99 = 300, so the panel spans 300 ... 399.
    panel->moveGroup(0, (area.bottom() - area.top()) - (panel->bottom() - panel->top()));
    panel->hideGroup();
    currentView->visibilityPending = true;
    currentView->redrawPending = true;
}

Variable GraphMacro::DoGroupIsShown()
{
    const GroupView *panel = readPanelArgument(false);
    return valueKinds::makeBool(panel && !panel->hidden);
}

void GraphMacro::DoGetGroupLocation()
{
    StackLocation top;
    StackLocation height;
    const GroupView *panel = readPanelResults(top, height);
    if (!panel)
        return;
    SetStackValue(top, panel->top());
    // The bottom is the last row inside the panel, hence the + 1: rows 100 ... 199 give a height
    // of 100.
    SetStackValue(height, panel->bottom() - panel->top() + 1);
}

void GraphMacro::DoSetGroupLocation()
{
    int window = 0;
    int number = 0;
    int top = 0;
    int height = 0;
    readWindowAnd(window, number);
    GetComma();
    GetInt(top);
    GetComma();
    GetInt(height);
    GetRightParen();
    GetGraphDocument(window);
    if (!currentView || !currentDocument)
        return;
    GroupView *panel = GetGroupView(number);
    if (!panel)
        return;
    // No taller than the drawing area, as the layouts make panels: the panel's picture has
    // its size.
    const QRect area = currentView->rect();
    // The inner max keeps the upper bound at 1 or more even for an empty area, since std::clamp
    // needs bounds in order. In an area 400 high, 500 becomes 400 and 0 becomes 1. The top is not
    // limited.
    height = std::clamp(height, 1, std::max(area.height(), 1));
    panel->moveGroup(panel->left(), top);
    // The left edge and the width stay as they were; only the vertical placement is open to
    // programs.
    panel->resizeGroup(panel->right() - panel->left() + 1, height);
    // Kept as fractions of the plot height, so that later layouts keep the placement.
    const double plotHeight = (area.bottom() - area.top()) - currentView->xAxisHeight + 1;
    if (plotHeight > 0.0) {
        // With an area of 0 ... 399 and an X axis height of 40 the plot height is 399 - 40 + 1 =
        // 360, so a top of 90 is kept as 0.25 and a height of 180 as 0.5. If no plot height is
        // left, the old fractions stay, which also avoids a division by zero.
        panel->relativePosition = top / plotHeight;
        panel->relativeHeight = height / plotHeight;
    }
    // The panel has already moved; the marks leave the layout of the rest and the redraw to the
    // next update.
    currentView->visibilityPending = true;
    currentView->layoutPending = true;
    currentView->redrawPending = true;
    currentDocument->incrementChangeCount();
}

// ---- style and raster ----

void GraphMacro::DoGetGraphStyle()
{
    int window = 0;
    StackLocation style;
    std::array<StackLocation, 4> flags;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetNumericVariable(style);
    for (StackLocation &flag : flags) {
        GetComma();
        GetNumericVariable(flag);
    }
    GetRightParen();
    GetGraphDocument(window);
    const GraphView *view = currentView;
    if (!view)
        return;
    // Several view flags are folded into one code, and the first match wins: axes crossing at zero
    // come before the log axes, and fixed X width is looked at last. Code 0 means that none of
    // them is set.
    int code = 0;
    if (view->axesCrossAtZero)
        code = 1;
    else if (view->yLogAxis)
        code = view->xLogAxis ? 4 : 2;
    else if (view->xLogAxis)
        code = 3;
    else if (view->fixedXWidth)
        code = 5;
    SetStackValue(style, code);
    SetStackBoolValue(flags[0], view->axesDisplayed);
    SetStackBoolValue(flags[1], view->groupAxisTitlesDisplayed);
    SetStackBoolValue(flags[2], view->verticalYTitles);
    // One flag stands for both scale bars, so it is true only when both are shown. DoSetGraphStyle
    // sets the two together from the same argument.
    SetStackBoolValue(flags[3], view->xScaleBarsDisplayed && view->yScaleBarsDisplayed);
}

void GraphMacro::DoSetGraphStyle()
{
    int window = 0;
    int style = 0;
    std::array<bool, 4> flags {};
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetInt(style);
    // An aborted parse leaves here, before the style is checked and an error about its range could
    // be raised.
    if (currentCode == Token::Aborted)
        return;
    // Style 5 (raster) is accepted although the message names four.
    if (unsigned(style) > 5) {
        // Negative styles end up here too: -1 as an unsigned number is far above 5.
        MacroError(tr("Display type must be in the range 0 - 4"), true);
        return;
    }
    for (bool &flag : flags) {
        GetComma();
        GetBool(flag);
    }
    GetRightParen();
    GetGraphDocument(window);
    GraphView *view = currentView;
    if (!view || !currentDocument)
        return;
    view->axesDisplayed = flags[0];
    view->groupAxisTitlesDisplayed = flags[1];
    view->verticalYTitles = flags[2];
    view->xScaleBarsDisplayed = flags[3];
    view->yScaleBarsDisplayed = flags[3];

    // The old raster and log settings must be read before they are overwritten below, because they
    // decide what has to be rescaled. Going from style 5 to 0 rescales both axes, and going from 3
    // to 0 only X.
    const bool wasRaster = view->fixedXWidth;
    bool rescaleX = (wasRaster && style != 5) || (view->xLogAxis && style != 3);
    bool rescaleY = (wasRaster && style != 5) || (view->yLogAxis && style != 2 && style != 3);
    // Entering the raster style rescales both axes; setting style 5 again on a raster graph does
    // not do so by this rule.
    if (style == 5 && !wasRaster) {
        rescaleX = true;
        rescaleY = true;
    }
    view->axesCrossAtZero = style == 1;
    view->yLogAxis = style == 2 || style == 4;
    view->xLogAxis = style == 3 || style == 4;
    view->fixedXWidth = style == 5;
    // The flags are only raised here, never cleared, so a rescale asked for earlier is kept.
    if (rescaleX)
        view->autoScaleX = true;
    if (rescaleY)
        view->autoScaleY = true;
    view->redrawPending = true;
    currentDocument->incrementChangeCount();
}

void GraphMacro::DoGetGroupRaster()
{
    StackLocation step;
    StackLocation width;
    const GroupView *panel = readPanelResults(step, width);
    if (!panel)
        return;
    SetStackValue(step, panel->raster);
    // The step belongs to the panel but the width to the view, so each group of the graph reports
    // the same width.
    SetStackValue(width, currentView->xWidth);
}

void GraphMacro::DoSetGroupRaster()
{
    int window = 0;
    int number = 0;
    double step = 0.0;
    double width = 0.0;
    readNumberArguments(window, number, step, width);
    if (!currentView || !currentDocument)
        return;
    GroupView *panel = GetGroupView(number);
    if (!panel)
        return;
    // A step of 0 stands for the height of the panel's data: a minimum of -20 and a maximum of 30
    // give 50.
    panel->raster = step == 0.0 ? panel->yDataMax - panel->yDataMin : step;
    // A width of 0 takes the X extent of the data in the same way. The value is stored in the
    // view, so it changes the width for the other groups too.
    currentView->xWidth = width == 0.0 ? currentView->xDataMax - currentView->xDataMin : width;
    currentView->redrawPending = true;
    currentDocument->incrementChangeCount();
}

// ---- redraw program ----

void GraphMacro::DoSetProgramToRunOnRedraw()
{
    int window = 0;
    QString text;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetString(text);
    GetRightParen();
    // The window number is tested before binding, so a number that is no graph window ends the
    // command here and changes no redraw program.
    if (currentCode == Token::Aborted || !isAGraphWindowNumber(window))
        return;
    GetGraphDocument(window);
    // An empty text ends the redraw program.
    if (currentView)
        currentView->drawProgram = text;
}
