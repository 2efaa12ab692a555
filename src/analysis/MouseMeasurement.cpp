// Mouse measurement: the position of a click, the distance between two clicks, the
// amplitude of every displayed trace at a click or its difference between two clicks,
// shown live in the mouse dialog, marked on the graph and written to the results log.

#include "analysis/LiveDialog.h"
#include "analysis/MouseDialogs.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"
#include "graph-view/ViewEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Index k stands for mouseMeasureType k + 1, so amplitude at index 2 is mode 3. The strings are
// the object names of the form's radio buttons, and kTitles keeps the same order.
constexpr const char* kModeButtons[] = {"position", "distance", "amplitude", "amplitudeDifference"};
// Index k stands for measureXY k + 1: 1 is X, 2 is Y, 3 is both.
constexpr const char* kAxisButtons[] = {"X_only", "Y_only", "both"};
// QT_TRANSLATE_NOOP only marks the texts; measureMouseClicks translates the chosen one in the same
// GraphView context.
constexpr const char* kTitles[] = {
    QT_TRANSLATE_NOOP("GraphView", "Measure Mouse Click Position"),
    QT_TRANSLATE_NOOP("GraphView", "Measure Distance Between Two Clicks"),
    QT_TRANSLATE_NOOP("GraphView", "Measure Amplitude at Mouse Click"),
    QT_TRANSLATE_NOOP("GraphView", "Measure Amplitude Difference Between Two Clicks"),
};
// Set as mousePoint when a dialog opens; the builders below draw nothing until a real point
// replaces it.
const QPoint kNoPoint(-1, -1);

bool twoClickMode(int mode)
{
    return mode == 2 || mode == 4;
}

QString logNumber(double value)
{
    return QString::number(value, 'g', viewEnvironment().significantFigures());
}

QPointF dataAt(const GroupView& panel, QPoint at)
{
    double x = 0.0;
    double y = 0.0;
    panel.convertFromScreenCoordinate(at.x(), at.y(), x, y);
    return {x, y};
}

// The widget point of a data point of the panel.
QPoint screenPoint(const GroupView& panel, double x, double y)
{
    int px = 0;
    int py = 0;
    panel.convertToScreenCoordinate(x, y, px, py);
    // The conversion counts from the panel's corner, so its left and top are added; the clamp
    // bounds the pixels of values far outside the display.
    return {std::clamp(panel.left() + px, -30000, 30000), std::clamp(panel.top() + py, -30000, 30000)};
}

double valueAt(const Trace* trace, double x)
{
    double y = 0.0;
    trace->xAxisValueToYDataValue(x, y);
    return y;
}

// The panel's traces of the displayed episodes, in episode order.
QList<Trace*> displayedTraces(GraphView& view, const GroupView* panel)
{
    QList<Trace*> traces;
    if (!panel || !panel->group)
        return traces;
    const QList<Trace*>& all = panel->group->traces;
    // Both limits are needed, since a group may hold fewer traces than the view has episodes; null
    // entries are passed over too.
    for (int i = 0; i < view.episodeCount && i < all.size(); ++i)
        if (!view.skipEpisodeAtIndex(i, false) && all.at(i))
            traces.append(all.at(i));
    return traces;
}

// A cross of two 10-pixel lines centred on p.
void addCross(QList<QLine>& lines, QPoint p)
{
    lines.append(QLine(p.x() - 5, p.y(), p.x() + 5, p.y()));
    lines.append(QLine(p.x(), p.y() - 5, p.x(), p.y() + 5));
}

// A horizontal line from a to the height of a under b, then a vertical line to b.
void addCorner(QList<QLine>& lines, QPoint a, QPoint b)
{
    // From (10, 20) to (60, 80) this gives (10, 20)-(60, 20) and (60, 20)-(60, 80), so the sides
    // are delta x and delta y.
    lines.append(QLine(a, QPoint(b.x(), a.y())));
    lines.append(QLine(QPoint(b.x(), a.y()), b));
}

OverlayItem feedbackItem(const GroupView& panel, const QList<QLine>& lines)
{
    OverlayItem item;
    item.pen = QPen(GraphView::overlayXorColor(Qt::red), 1);
    item.clip = QRegion(panel);
    item.lines = lines;
    return item;
}

// One cross on each displayed trace of the panel under the mouse, at the mouse's X; the mouse's
// height serves only to find the panel.
QList<OverlayItem> amplitudeItems(GraphView& view)
{
    GroupView* panel = view.groupViewContainingMouse(view.mousePoint);
    if (view.mousePoint == kNoPoint || !panel)
        return {};
    double x = 0.0;
    view.screenToXAxisValue(view.mousePoint.x(), x);
    QList<QLine> lines;
    for (const Trace* trace : displayedTraces(view, panel))
        addCross(lines, screenPoint(*panel, x, valueAt(trace, x)));
    if (lines.isEmpty())
        return {};
    return {feedbackItem(*panel, lines)};
}

QList<OverlayItem> amplitudeDifferenceItems(GraphView& view)
{
    // The panel of the first click counts, even if the mouse has since moved over another; traces
    // is empty when there is none.
    GroupView* panel = view.groupViewContainingMouse(view.pressPoint);
    const QList<Trace*> traces = displayedTraces(view, panel);
    if (view.mousePoint == kNoPoint || traces.isEmpty())
        return {};
    double x1 = 0.0;
    double x2 = 0.0;
    view.screenToXAxisValue(view.pressPoint.x(), x1);
    view.screenToXAxisValue(view.mousePoint.x(), x2);
    // Only the last displayed trace is followed, the same one updateMouseDialog reads.
    const Trace* trace = traces.last();
    QList<QLine> lines;
    addCorner(lines, screenPoint(*panel, x1, valueAt(trace, x1)), screenPoint(*panel, x2, valueAt(trace, x2)));
    return {feedbackItem(*panel, lines)};
}

QList<OverlayItem> distanceItems(GraphView& view)
{
    GroupView* panel = view.groupViewContainingMouse(view.pressPoint);
    if (view.mousePoint == kNoPoint || !panel)
        return {};
    QList<QLine> lines;
    addCorner(lines, view.pressPoint, view.mousePoint);
    return {feedbackItem(*panel, lines)};
}

void hideFeedback(GraphView& view, GraphView::MouseFeedback& feedback)
{
    view.removeOverlayItems(feedback.items);
}

void showFeedback(GraphView& view, GraphView::MouseFeedback& feedback, QList<OverlayItem> (*build)(GraphView&))
{
    // Items still shown must go before the list is overwritten, or nothing could find them to
    // remove them.
    hideFeedback(view, feedback);
    feedback.items = build(view);
    // toggleFeedback compares this with mousePoint to tell an erase from a redraw.
    feedback.drawnAt = view.mousePoint;
    for (const OverlayItem& item : std::as_const(feedback.items))
        view.toggleOverlay(item);
}

// The mouse routing calls each feedback twice around a move of the mouse point: feedback
// shown at the mouse point goes, anything else is drawn (again) at the mouse point, so a
// click that moved the point without erasing still leaves one drawing.
void toggleFeedback(GraphView& view, GraphView::MouseFeedback& feedback, QList<OverlayItem> (*build)(GraphView&))
{
    if (!feedback.items.isEmpty() && feedback.drawnAt == view.mousePoint)
        hideFeedback(view, feedback);
    else
        showFeedback(view, feedback, build);
}

// The column header, when the panel is not the one of the last header.
void writeHeaderIfDue(GraphView& view, GroupView* panel)
{
    // measureMouseClicks clears lastMeasuredGroup, so the first measured click of a run gets a
    // header; callers pass a panel with a group.
    if (panel == view.lastMeasuredGroup)
        return;
    view.lastMeasuredGroup = panel;
    const QString x = view.xAxisTitle + view.xDisplayUnits.convertToString(true);
    const QString y = panel->group->title + panel->yDisplayUnits.convertToString(true);
    // Same choice of columns as in writeData, so the two must change together: 1 gives X, 2 gives
    // Y, any other value both with a tab between.
    QString header = view.measureXY == 1 ? x : view.measureXY == 2 ? y : x + QLatin1Char('\t') + y;
    emit view.writeString(1, 1, header);
}

// One data line of displayed values.
void writeData(GraphView& view, double x, double y)
{
    QString line = view.measureXY == 1   ? logNumber(x)
                   : view.measureXY == 2 ? logNumber(y)
                                         : logNumber(x) + QLatin1Char('\t') + logNumber(y);
    emit view.writeString(0, 1, line);
}

void addMark(GraphView& view, const QList<QLine>& lines)
{
    if (lines.isEmpty())
        return;
    TransientMark mark;
    mark.pen = QPen(Qt::black, 1);
    mark.color = Qt::black;
    mark.lines = lines;
    view.addTransientMark(mark);
}

} // namespace

void GraphView::mouseMeasure()
{
    // Skips the options only when the preference is set and the command came from the toolbar;
    // other ways in still ask.
    const bool bypass = graphPreferences().bypassMouseMeasureDialog && graphWindow && graphWindow->fromToolbar();
    if (!bypass && !getMouseMeasureOptions())
        return;
    measureMouseClicks();
}

void GraphView::mouseMeasureNoBypass()
{
    if (getMouseMeasureOptions())
        measureMouseClicks();
}

bool GraphView::getMouseMeasureOptions()
{
    // Created without a parent, so the pointer owns it and it does not go down with a view
    // destroyed while the dialog runs.
    std::unique_ptr<QDialog> dialog(new MouseMeasureDialog);
    GraphPreferences& prefs = graphPreferences();
    auto radio = [&](const char* name) { return dialog->findChild<QRadioButton*>(QString::fromLatin1(name)); };
    // A stored choice out of range (a damaged store or file) loads as the default.
    const int mode = mouseMeasureType >= 1 && mouseMeasureType <= 4 ? mouseMeasureType : 1;
    const int axis = measureXY >= 1 && measureXY <= 3 ? measureXY : 3;
    if (QRadioButton* button = radio(kModeButtons[mode - 1]))
        button->setChecked(true);
    if (QRadioButton* button = radio(kAxisButtons[axis - 1]))
        button->setChecked(true);
    auto* bypass = dialog->findChild<QCheckBox*>(QStringLiteral("bypass"));
    if (bypass)
        bypass->setChecked(prefs.bypassMouseMeasureDialog);

    QPointer<GraphView> view(this);
    const bool accepted = runOptionDialog(dialog.get(), this, OptionDialogPlacement()) == QDialog::Accepted;
    // Members are written below, so a view destroyed during the dialog has to end the method here.
    if (!accepted || !view)
        return false;
    for (int k = 0; k < 4; ++k)
        if (QRadioButton* mode = radio(kModeButtons[k]); mode && mode->isChecked())
            mouseMeasureType = k + 1;
    for (int k = 0; k < 3; ++k)
        if (QRadioButton* axes = radio(kAxisButtons[k]); axes && axes->isChecked())
            measureXY = k + 1;
    if (bypass)
        prefs.bypassMouseMeasureDialog = bypass->isChecked();
    prefs.mouseMeasureType = mouseMeasureType;
    prefs.measureXY = measureXY;
    return true;
}

// Runs one whole session: it settles the mode and axes, sends out the caption and title, blocks in
// PoseMouseMeasureDialog while the mouse handlers below do the measuring, and signals the end.
void GraphView::measureMouseClicks()
{
    if (cursorMeasureActive || locationMeasureActive || pointMeasureActive || mouseMeasureActive)
        return;
    // Settings read from a file may hold anything: out of range means the defaults.
    if (mouseMeasureType < 1 || mouseMeasureType > 4)
        mouseMeasureType = 1;
    if (measureXY < 1 || measureXY > 3)
        measureXY = 3;
    QString title = QCoreApplication::translate("GraphView", kTitles[mouseMeasureType - 1]);
    amplitudeMeasure = mouseMeasureType >= 3;
    firstClickDone = false;
    QString caption = graphWindow ? graphWindow->caption() : QString();
    emit writeFileName(caption, title);
    lastMeasuredGroup = nullptr;
    QPointer<GraphView> view(this);
    PoseMouseMeasureDialog(title);
    // The dialog's wait can outlast the view; its members may not be touched then.
    if (!view)
        return;
    amplitudeMeasure = false;
    emit finishedAnalysis();
}

void GraphView::PoseMouseMeasureDialog(QString& title)
{
    // Forgets the last session's point, so no feedback is built for it.
    mousePoint = kNoPoint;
    auto* dialog = new MouseDialog(this);
    DialogButtonSwapper().swapButtonsInDialog(dialog);
    initializeMouseDialog(dialog);
    dialog->messageLabel->setText(title);
    // The unmeasured axis loses its value and its units: X only hides YPosition and YUnitsLabel.
    const char* hidden = measureXY == 1 ? "Y" : measureXY == 2 ? "X" : nullptr;
    if (hidden) {
        const QString axis = QString::fromLatin1(hidden);
        for (const QString& name : {axis + QStringLiteral("Position"), axis + QStringLiteral("UnitsLabel")})
            if (auto* label = dialog->findChild<QLabel*>(name))
                label->hide();
    }
    dialog->resize(dialog->minimumSizeHint());

    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    QApplication::setOverrideCursor(Qt::CrossCursor);
    // Opens the gate for updateMouseDialog and reportMouseMeasureDialogClick, which ignore events
    // otherwise.
    mouseMeasureActive = true;
    QPointer<GraphView> view(this);
    QPointer<MouseDialog> guard(dialog);
    // The result does not matter: clicks are logged as they happen, and Done or closing the window
    // both just end the session.
    waitForLiveDialog(dialog, this);
    if (guard) {
        graphPreferences().rangeDialogLocationX = dialog->pos().x();
        graphPreferences().rangeDialogLocationY = dialog->pos().y();
    }
    delete guard.data();
    QApplication::restoreOverrideCursor();
    // The dialog is a child of the view, so both may be gone; only app and locals are used outside
    // this block.
    if (view) {
        mouseMeasureActive = false;
        firstClickDone = false;
        // Live drawings go with the dialog; the marks of the clicks are separate and are not
        // removed here.
        for (MouseFeedback* feedback : {&amplitudeFeedback, &amplitudeDifferenceFeedback, &distanceFeedback})
            hideFeedback(*this, *feedback);
        if (graphWindow)
            graphWindow->setActiveWindow();
    }
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}

void GraphView::initializeMouseDialog(MouseDialog* dialog)
{
    // placeBeside reads frontGroupView; without one the dialog opens unplaced and shows no live
    // values.
    if (!dialog || !frontGroupView)
        return;
    // Unlike the other live dialogs, it opens beside the view itself.
    dialog->placeBeside(this, LivePlacement::View);
    connect(this, &GraphView::mousePositionChanged, dialog, &MouseDialog::updateMousePosition);
}

void GraphView::updateMouseDialog(QMouseEvent* event)
{
    if (!mouseMeasureActive || !event)
        return;
    const QPoint at = event->position().toPoint();
    // In the two-click modes the panel stays that of the first click, so both ends use the same
    // units and scale.
    const bool sinceFirstClick = twoClickMode(mouseMeasureType) && firstClickDone;
    GroupView* panel = groupViewContainingMouse(sinceFirstClick ? pressPoint : at);
    if (!panel)
        return;
    // Stays 0 in the two-click modes until the first click, so the readout shows 0.
    double x = 0.0;
    double y = 0.0;
    if (mouseMeasureType == 1) {
        const QPointF d = dataAt(*panel, at);
        x = d.x() * xDisplayScale;
        y = d.y() * panel->yDisplayScale;
    } else if (mouseMeasureType == 2 && sinceFirstClick) {
        // Second minus first: with an xDisplayScale of 1000, 0.010 and 0.035 read as 25.
        const QPointF d = dataAt(*panel, at) - dataAt(*panel, pressPoint);
        x = d.x() * xDisplayScale;
        y = d.y() * panel->yDisplayScale;
    } else if (mouseMeasureType == 3 || (mouseMeasureType == 4 && sinceFirstClick)) {
        const QList<Trace*> traces = displayedTraces(*this, panel);
        if (traces.isEmpty())
            return;
        double x1 = 0.0;
        double x2 = 0.0;
        screenToXAxisValue(mousePoint.x(), x2);
        // One readout has room for one trace, the last displayed; a click logs them all.
        const Trace* trace = traces.last();
        double y2 = valueAt(trace, x2);
        // In mode 3 x1 and y1 stay 0, so the differences below are the plain X and amplitude.
        double y1 = 0.0;
        if (mouseMeasureType == 4) {
            screenToXAxisValue(pressPoint.x(), x1);
            y1 = valueAt(trace, x1);
        }
        x = (x2 - x1) * xDisplayScale;
        y = (y2 - y1) * panel->yDisplayScale;
    }
    QString units = panel->yDisplayUnits.convertToString(false);
    emit mousePositionChanged(x, y, units);
}

// Turns a click into log lines and marks. Modes 1 and 2 give one line from the mouse points alone;
// modes 3 and 4 give one line for each displayed trace. In modes 2 and 4 pressPoint must hold the
// first click and the event the second.
void GraphView::reportMouseMeasureDialogClick(QMouseEvent* event)
{
    if (!mouseMeasureActive || !event)
        return;
    const QPoint at = event->position().toPoint();
    const int mode = mouseMeasureType;
    GroupView* panel = groupViewContainingMouse(twoClickMode(mode) ? pressPoint : at);
    if (!panel || !panel->group)
        return;
    // Paints still pending (the click that activated the window) would take this click's marks.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    QList<QLine> marks;
    if (mode == 1 || mode == 2) {
        QPointF d = dataAt(*panel, at);
        addCross(marks, at);
        if (mode == 2) {
            d -= dataAt(*panel, pressPoint);
            addCross(marks, pressPoint);
            addCorner(marks, pressPoint, at);
            // The mark takes the place of the live corner.
            hideFeedback(*this, distanceFeedback);
        }
        addMark(*this, marks);
        writeHeaderIfDue(*this, panel);
        writeData(*this, d.x() * xDisplayScale, d.y() * panel->yDisplayScale);
        return;
    }

    writeHeaderIfDue(*this, panel);
    double x1 = 0.0;
    double x2 = 0.0;
    screenToXAxisValue(at.x(), x2);
    if (mode == 4) {
        screenToXAxisValue(pressPoint.x(), x1);
        hideFeedback(*this, amplitudeDifferenceFeedback);
    }
    const QList<Trace*> traces = displayedTraces(*this, panel);
    hideFeedback(*this, amplitudeFeedback);
    for (const Trace* trace : traces) {
        const double y2 = valueAt(trace, x2);
        const QPoint second = screenPoint(*panel, x2, y2);
        addCross(marks, second);
        double y1 = 0.0;
        if (mode == 4) {
            y1 = valueAt(trace, x1);
            const QPoint first = screenPoint(*panel, x1, y1);
            addCross(marks, first);
            addCorner(marks, first, second);
        }
        writeData(*this, (x2 - x1) * xDisplayScale, (y2 - y1) * panel->yDisplayScale);
    }
    addMark(*this, marks);
    showFeedback(*this, amplitudeFeedback, amplitudeItems);
    // An empty line closes a block of several amplitudes; one line needs no separator.
    if (mode == 3 && traces.size() > 1) {
        QString empty;
        emit writeString(0, 1, empty);
    }
}

void GraphView::drawAmplitudeFeedback()
{
    toggleFeedback(*this, amplitudeFeedback, amplitudeItems);
}

void GraphView::drawAmplitudeDifferenceFeedback()
{
    toggleFeedback(*this, amplitudeDifferenceFeedback, amplitudeDifferenceItems);
}

void GraphView::drawDistanceFeedback()
{
    toggleFeedback(*this, distanceFeedback, distanceItems);
}

// Maps a pixel to X in data units by its share of plotWidth. With plotLeft 50, plotWidth 400 and a
// linear display of 0 to 100, pixel 150 gives p = 100 and the value 25.
void GraphView::screenToXAxisValue(int x, double& value)
{
    // A view too small to have a plot has no pixels to map.
    if (plotWidth <= 0) {
        value = xDisplayMin;
        return;
    }
    // One pixel beyond the left edge is let through: in that example pixel 20 gives p = -1 and
    // -0.25.
    const double p = std::clamp(x - plotLeft, -1, plotWidth);
    // Equal pixel steps multiply X by a constant factor: from 1 to 100 over 400 pixels, p = 200
    // gives 10. Both limits must be above 0.
    if (xLogAxis)
        value = std::exp(std::log(xDisplayMin) + p * (std::log(xDisplayMax) - std::log(xDisplayMin)) / plotWidth);
    else
        value = xDisplayMin + p * (xDisplayMax - xDisplayMin) / plotWidth;
}
