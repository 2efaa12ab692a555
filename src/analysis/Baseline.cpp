// Baseline subtraction: a flat, sloping or two-region baseline removed from every trace of
// the front group or of every visible group, the sloping ones shown for half a second.

#include "analysis/BaselineDialog.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/Clock.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QRadioButton>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Looks the text up in the GraphView context, which a free function does not get by itself.
QString translated(const char* text)
{
    return QCoreApplication::translate("GraphView", text);
}

// Object names of the dialog's radio buttons. The index is the value of baselineType, so the order
// must stay.
constexpr const char* kTypeRadios[] = {"flat", "sloping", "twoRegion"};

// Sums over the points of one region of a trace.
struct Region {
    // 0 means that no point lies in the region; the other members then stay 0 and say nothing, so
    // callers test this first.
    qsizetype count = 0;
    double meanX = 0.0;
    double meanY = 0.0;
    double sxx = 0.0;  // sum of (x - meanX)^2
    double sxy = 0.0;  // sum of (x - meanX)(y - meanY)
};

// The points of the trace in [a, b]: by index for a regular X column, else by value among
// the first n points.
Region regionOf(const Trace& trace, double a, double b, qsizetype n)
{
    const Variable& xs = *trace.xColumn->dataArray;
    const Variable& ys = *trace.yColumn->dataArray;
    qsizetype first = 0;
    qsizetype last = -1;
    const bool regular = trace.xColumn->regularX();
    if (regular) {
        int i1 = 0;
        int i2 = 0;
        trace.xAxisRangeToColumnIndex(a, b, i1, i2);
        first = i1;
        last = i2;
    } else {
        last = n - 1;
    }
    auto inside = [&](qsizetype i) {
        if (regular)
            return true;
        const double x = xs.at(unsigned(i));
        return a <= x && x <= b;
    };
    Region region;
    double sumX = 0.0;
    double sumY = 0.0;
    // Two passes, as the centred sums need the means first. Points (0, 1), (1, 3) and (2, 5) give
    // means 1 and 3, sxx 2 and sxy 4; the sloping type gets slope 4 / 2 = 2 and intercept 3 - 2 *
    // 1 = 1 from them.
    for (qsizetype i = first; i <= last; ++i) {
        if (!inside(i))
            continue;
        sumX += xs.at(unsigned(i));
        sumY += ys.at(unsigned(i));
        ++region.count;
    }
    if (region.count == 0)
        return region;
    region.meanX = sumX / double(region.count);
    region.meanY = sumY / double(region.count);
    for (qsizetype i = first; i <= last; ++i) {
        if (!inside(i))
            continue;
        const double dx = xs.at(unsigned(i)) - region.meanX;
        region.sxx += dx * dx;
        region.sxy += dx * (ys.at(unsigned(i)) - region.meanY);
    }
    return region;
}

// Subtracts slope x + intercept from the first n points. A Y column of integer or scaled
// samples becomes doubles first, so that the result neither rounds nor wraps around.
bool subtractLine(Trace& trace, double slope, double intercept, qsizetype n)
{
    Variable& ys = *trace.yColumn->dataArray;
    const Variable& xs = *trace.xColumn->dataArray;
    // Only a column with neither float nor double samples is converted. The last test makes sure
    // that there is an array to write to; on false no line has been subtracted.
    if (!ys.floatData() && !ys.doubleData() && (!ys.convertToDoubleArray() || !ys.doubleData()))
        return false;
    if (double* y = ys.doubleData()) {
        for (qsizetype i = 0; i < n; ++i)
            y[i] -= slope * xs.at(unsigned(i)) + intercept;
    } else if (float* y = ys.floatData()) {
        for (qsizetype i = 0; i < n; ++i)
            y[i] = float(double(y[i]) - (slope * xs.at(unsigned(i)) + intercept));
    }
    trace.yColumn->dataWasModified();
    return true;
}

} // namespace

// Asks for the type and the regions, subtracts from the chosen groups, then takes the lines off
// the screen. The answers go into members that baselineGroup() reads, so they must be complete
// before the first group is handled.
void GraphView::subtractBaseline()
{
    if (baselineType < 0 || baselineType > 2)
        baselineType = 0;
    GraphPreferences& prefs = graphPreferences();
    // The view may be destroyed while a dialog is open, so guard is tested after each one before a
    // member is used again.
    QPointer<GraphView> guard(this);
    // The preference alone does not skip the dialog; the command must also have come from the
    // toolbar. Started in another way, it still shows the dialog and the box that turns the bypass
    // off.
    const bool bypass = prefs.bypassBaselineDialog && graphWindow && graphWindow->fromToolbar();
    if (!bypass) {
        std::unique_ptr<QDialog> dialog(new BaselineDialog);
        auto radio = [&](int type) {
            return dialog->findChild<QRadioButton*>(QString::fromLatin1(kTypeRadios[type]));
        };
        if (QRadioButton* button = radio(baselineType))
            button->setChecked(true);
        auto* bypassBox = dialog->findChild<QCheckBox*>(QStringLiteral("bypass"));
        if (bypassBox)
            bypassBox->setChecked(prefs.bypassBaselineDialog);
        OptionDialogPlacement placement;
        placement.locationX = &GraphPreferences::peakDialogLocationX;
        placement.locationY = &GraphPreferences::peakDialogLocationY;
        placement.origin = OptionDialogPlacement::Origin::View;
        const int result = runOptionDialog(dialog.get(), this, placement);
        if (!guard)
            return;
        // Cancel keeps the old type and goes on.
        if (result == QDialog::Accepted) {
            for (int type = 0; type < 3; ++type)
                if (QRadioButton* button = radio(type); button && button->isChecked())
                    baselineType = type;
            if (bypassBox)
                prefs.bypassBaselineDialog = bypassBox->isChecked();
        }
    }

    const char* title = baselineType == 0   ? "Subtract Baseline"
                        : baselineType == 1 ? "Subtract Sloping Baseline"
                                            : "Subtract Sloping Baseline: First Region";
    // guard is read only after getRange() has returned. A false result ends the command before the
    // data of a trace is changed.
    if (!getRange(translated(title), prefs.baselineMin, prefs.baselineMax, prefs.baselineMinFraction,
                  prefs.baselineMaxFraction, baselineMin, baselineMax, prefs.baselineAllGroups,
                  baselineAllGroups, true)
        || !guard)
        return;
    if (baselineType == 2
        && (!getRange(translated("Subtract Sloping Baseline: Second Region"), prefs.baseline2ndMin,
                      prefs.baseline2ndMax, prefs.baseline2ndMinFraction, prefs.baseline2ndMaxFraction,
                      baseline2ndMin, baseline2ndMax, prefs.baselineAllGroups, baselineAllGroups, true)
            || !guard))
        return;

    if (!baselineAllGroups) {
        baselineGroup(frontGroupView);
    } else {
        // Runs over a copy, so a change to groupViews during the work cannot upset the loop.
        const QList<GroupView*> panels(groupViews.begin(), groupViews.end());
        for (GroupView* panel : panels)
            if (panel && !panel->hidden)
                baselineGroup(panel);
    }

    if (baselineType != 0 && !shownBaselineLines.isEmpty()) {
        // The lines stay on the screen for half a second; no events are processed meanwhile.
        flush(rect());
        ElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 500)
            QThread::usleep(500);
    }
    // Toggling a line that is still shown removes it; the test keeps one that is already gone from
    // being drawn anew.
    for (const OverlayItem& item : std::as_const(shownBaselineLines))
        if (overlayItems.contains(item))
            toggleOverlay(item);
    shownBaselineLines.clear();
    fullRedraw();
    if (graphWindow)
        graphWindow->setActiveWindow();
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
}

// Works trace by trace, each with a baseline of its own. A trace without data, without enough
// points in a region or without a finite baseline is passed over, and the others go on.
void GraphView::baselineGroup(GroupView* panel)
{
    if (!panel || !panel->group)
        return;
    const int type = baselineType < 0 || baselineType > 2 ? 0 : baselineType;
    bool firstTrace = true;
    for (Trace* trace : std::as_const(panel->group->traces)) {
        if (!trace || !trace->xColumn || !trace->xColumn->dataArray || !trace->yColumn
            || !trace->yColumn->dataArray)
            continue;
        // Only indexes that have both an X and a Y are used: 100 X values and 90 Y values give 90.
        const qsizetype n = std::min(trace->xColumn->dataArray->size(), trace->yColumn->dataArray->size());
        if (n == 0)
            continue;
        const Region first = regionOf(*trace, baselineMin, baselineMax, n);

        if (type == 0) {
            if (first.count == 0 || !std::isfinite(first.meanY))
                continue;
            const double baseline = first.meanY;
            trace->yColumn->plus(-baseline);
            // The panel has one Y range, so only the first trace actually subtracted moves it.
            // With a baseline of 5, a range of 0 to 10 becomes -5 to 5.
            if (firstTrace) {
                // The first trace stays where it was on the screen.
                panel->yDisplayMin -= baseline;
                panel->yDisplayMax -= baseline;
                panel->yAxisDisplayRangeChanged();
                firstTrace = false;
            }
            if (document)
                document->incrementChangeCount();
            continue;
        }

        double slope = 0.0;
        double intercept = 0.0;
        if (type == 1) {
            // A region whose points share one X has no slope.
            if (first.count < 2 || !(first.sxx > 0.0))
                continue;
            slope = first.sxy / first.sxx;
            intercept = first.meanY - slope * first.meanX;
        } else {
            const Region second = regionOf(*trace, baseline2ndMin, baseline2ndMax, n);
            if (first.count == 0 || second.count == 0)
                continue;
            double x1 = first.meanX;
            double x2 = second.meanX;
            if (trace->xColumn->regularX()) {
                // The middle of each region's index span.
                const double spacing = trace->xColumn->deltaX();
                int a = 0;
                int b = 0;
                trace->xAxisRangeToColumnIndex(baselineMin, baselineMax, a, b);
                // With X 1.0 at index a = 10, b = 20 and a spacing of 0.1 this gives 1.0 + 10 *
                // 0.1 * 0.5 = 1.5.
                x1 = trace->xColumn->dataArray->at(unsigned(a)) + (b - a) * spacing * 0.5;
                trace->xAxisRangeToColumnIndex(baseline2ndMin, baseline2ndMax, a, b);
                x2 = trace->xColumn->dataArray->at(unsigned(a)) + (b - a) * spacing * 0.5;
            }
            // Equal centres would make the slope a division by zero.
            if (x1 == x2)
                continue;
            // The line through the two centres: mean 2 at X 1 and mean 6 at X 5 give slope 4 / 4 =
            // 1 and intercept 2 - 1 * 1 = 1.
            slope = (second.meanY - first.meanY) / (x2 - x1);
            intercept = first.meanY - x1 * slope;
        }
        if (!std::isfinite(slope) || !std::isfinite(intercept))
            continue;

        // The line over the displayed X range, one pixel up.
        int x1 = 0;
        int y1 = 0;
        int x2 = 0;
        int y2 = 0;
        panel->convertToScreenCoordinate(xDisplayMin, slope * xDisplayMin + intercept, x1, y1);
        panel->convertToScreenCoordinate(xDisplayMax, slope * xDisplayMax + intercept, x2, y2);
        // A steep line can end far outside the panel; the clamp bounds the coordinates given to
        // the overlay.
        const auto clamp = [](int v) { return std::clamp(v, -30000, 30000); };
        OverlayItem line;
        line.pen = QPen(overlayXorColor(graphPreferences().feedbackColor), 1);
        line.lines.append(QLine(clamp(x1 + panel->left()), clamp(y1 - 1 + panel->top()), clamp(x2 + panel->left()),
                                clamp(y2 - 1 + panel->top())));
        // Two traces can yield the same line, and toggling it a second time would take the first
        // one off again.
        if (!overlayItems.contains(line)) {
            toggleOverlay(line);
            shownBaselineLines.append(line);
        }

        if (!subtractLine(*trace, slope, intercept, n))
            continue;
        // The amount removed varies along X, so no fixed shift of the display range would fit as
        // it does for the flat type; autoScaleY is set instead.
        autoScaleY = true;
        dataChanged = true;
        if (document)
            document->incrementChangeCount();
    }
}
