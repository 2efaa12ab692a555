// Cursor measurement: the options, the range, and per episode the chosen statistics,
// written to the results log and labelled on the graph.

#include "analysis/CursorMeasureDialog.h"
#include "data/Group.h"
#include "data/SIUnits.h"
#include "data/Trace.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"
#include "graph-view/ViewEnvironment.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPointer>

#include <memory>

namespace {

// Looks texts up in the GraphView context, which free functions cannot reach through tr().
QString translated(const char* text)
{
    return QCoreApplication::translate("GraphView", text);
}

// The eight statistics in the order of the log, with their view flag, application key,
// option box and title name.
struct Statistic {
    // The member pointers let the same loop copy flags between the dialog, the view and the
    // preferences, without a branch per statistic.
    bool GraphView::*viewFlag;
    bool GraphPreferences::*appFlag;
    // Must equal the check box's object name in the dialog. With a wrong name findChild returns
    // null and the statistic is silently left out of the exchange.
    const char* box;
    const char* name;
};

// The order is shared: MeasureGroup pairs entry k with its header column k and appends the row
// values in the same sequence. A new or moved entry needs the same change in both places, and in
// the loop's count of 8.
constexpr Statistic kStatistics[] = {
    {&GraphView::measureAvAmplitude, &GraphPreferences::measureAvAmplitude, "amplitude", "Average Amplitude"},
    {&GraphView::measureStdDeviation, &GraphPreferences::measureStdDeviation, "SD", "S.D."},
    {&GraphView::measureStandardError, &GraphPreferences::measureStandardError, "SEM", "S.E.M."},
    {&GraphView::measureVariance, &GraphPreferences::measureVariance, "variance", "Variance"},
    {&GraphView::measureArea, &GraphPreferences::measureArea, "area", "Area"},
    {&GraphView::countPoints, &GraphPreferences::countPoints, "numberOfPoints", "Number Of Points"},
    {&GraphView::measureMinimumLevel, &GraphPreferences::measureMinimumLevel, "minimum", "Minimum"},
    {&GraphView::measureMaximumLevel, &GraphPreferences::measureMaximumLevel, "maximum", "Maximum"},
};

QString logNumber(double value)
{
    // The trailing tab separates the columns; MeasureGroup chops the last one off each row.
    return QString::number(value, 'g', viewEnvironment().significantFigures()) + QLatin1Char('\t');
}

// Draws text with its baseline's left end at the anchor (data units) moved by the shift,
// kept inside the plot; centred puts the anchor under the middle of the text.
void label(GraphView& view, GroupView* panel, const QString& text, double x, double y, int dx, int dy, bool centred)
{
    const QFont font = view.font();
    const int width = QFontMetrics(font).horizontalAdvance(text);
    int px = 0;
    int py = 0;
    panel->convertToScreenCoordinate(x, y, px, py);
    // When centred, dx is ignored and the text moves left by half its width: a width of 60 shifts
    // it by 30.
    px += centred ? -width / 2 : dx;
    py += dy;
    // The clamp works in the panel's own coordinates, so it comes before the panel's offset in the
    // view is added below.
    panel->constrainToPlot(px, py, width, 14);
    TransientMark mark;
    mark.text = text;
    mark.font = font;
    mark.color = Qt::black;
    mark.baseline = QPoint(panel->left() + px, panel->top() + py);
    view.addTransientMark(mark);
}

QString labelText(const char* name, double value, const QString& units)
{
    // Labels show five significant digits, whatever number of figures is set for the log.
    return translated(name) + QStringLiteral(" = ") + QString::number(value, 'g', 5) + units;
}

} // namespace

// Asks for options and then a range, and measures once both are accepted.
void GraphView::cursorMeasure()
{
    // The dialog is skipped when the preference is set and the command came from the toolbar; the
    // view's present flags then apply. The range is still asked for.
    const bool bypass = graphPreferences().bypassCursorMeasureDialog && graphWindow && graphWindow->fromToolbar();
    if (!bypass && !getCursorMeasureOptions())
        return;
    if (getCursorMeasureRange())
        measureBetweenCursors();
}

// Shows the options whatever the bypass preference says. If they are cancelled, the range is not
// asked for.
void GraphView::cursorMeasureNoBypass()
{
    if (getCursorMeasureOptions() && getCursorMeasureRange())
        measureBetweenCursors();
}

// Loads the dialog from the view's flags and, on acceptance, stores the choice in both the view
// and the preferences. Returns false, changing nothing, when the dialog is cancelled or the view
// has gone.
bool GraphView::getCursorMeasureOptions()
{
    std::unique_ptr<QDialog> dialog(new CursorMeasureDialog);
    GraphPreferences& prefs = graphPreferences();
    auto box = [&](const char* name) { return dialog->findChild<QCheckBox*>(QString::fromLatin1(name)); };
    for (const Statistic& statistic : kStatistics)
        if (QCheckBox* check = box(statistic.box))
            check->setChecked(this->*statistic.viewFlag);
    if (QCheckBox* check = box("bypass"))
        check->setChecked(prefs.bypassCursorMeasureDialog);

    // The view may be destroyed while the dialog is open, so this guard is tested before any
    // member is written.
    QPointer<GraphView> view(this);
    OptionDialogPlacement placement;
    placement.processEventsAfter = false;
    const bool accepted = runOptionDialog(dialog.get(), this, placement) == QDialog::Accepted;
    if (!accepted || !view)
        return false;
    for (const Statistic& statistic : kStatistics) {
        if (QCheckBox* check = box(statistic.box))
            this->*statistic.viewFlag = check->isChecked();
        // Runs even if the box was not found; the preference then takes the view's unchanged flag.
        prefs.*statistic.appFlag = this->*statistic.viewFlag;
    }
    if (QCheckBox* check = box("bypass"))
        prefs.bypassCursorMeasureDialog = check->isChecked();
    return true;
}

bool GraphView::getCursorMeasureRange()
{
    // The measureMin, measureMax and measureAllGroups members passed here are the ones the
    // statistics and measureBetweenCursors read, so this call has to come before them.
    GraphPreferences& prefs = graphPreferences();
    return getRange(translated("Select Measurement Region"), prefs.measureMin, prefs.measureMax, prefs.measureMinFraction,
                    prefs.measureMaxFraction, measureMin, measureMax, prefs.measureAllGroups, measureAllGroups, true);
}

// Logs a title, measures either each visible panel or the front one, then signals the end of the
// analysis, even if there was no panel to measure.
void GraphView::measureBetweenCursors()
{
    QString title = QStringLiteral("Measure");
    bool named = false;
    for (const Statistic& statistic : kStatistics) {
        if (this->*statistic.viewFlag) {
            title += QLatin1Char(' ') + translated(statistic.name) + QStringLiteral(" ,");
            named = true;
        }
    }
    // Each name ends in a comma, and this drops the last: average amplitude and area give "Measure
    // Average Amplitude , Area ". Without the test, a title with no statistics would lose the last
    // letter of "Measure".
    if (named)
        title.chop(1);
    QString caption = graphWindow ? graphWindow->caption() : QString();
    emit writeFileName(caption, title);

    if (groupCount > 1 && measureAllGroups) {
        // The loop walks its own copy of the list, so it does not depend on groupViews staying
        // unchanged while signals are emitted.
        const QList<GroupView*> panels(groupViews.begin(), groupViews.end());
        for (GroupView* panel : panels) {
            if (panel->hidden)
                continue;
            MeasureGroup(panel);
            // An empty string follows each measured panel, setting its rows apart from the next
            // panel's.
            QString empty;
            emit writeString(0, 1, empty);
        }
    } else if (frontGroupView) {
        MeasureGroup(frontGroupView);
    }
    emit finishedAnalysis();
}

// Writes one header and then one row per episode for this panel. The scale factors and unit texts
// are worked out once and passed to the helpers, which scale the value for the log and label but
// place the label in unscaled data units.
void GraphView::MeasureGroup(GroupView* panel)
{
    if (!panel || !panel->group)
        return;
    Group& group = *panel->group;

    double xFactor = 1.0;
    SIUnits xUnits = xAxisUnits;
    double lo = xDisplayMin;
    double hi = xDisplayMax;
    // The unit and its factor belong together: the unit texts are taken after these conversions,
    // and values are multiplied by the matching factor. The lo and hi variables are reused as
    // scratch for each conversion.
    xUnits.convertToDisplayed(lo, hi, xFactor);
    double yFactor = 1.0;
    SIUnits yUnits = group.units;
    lo = panel->yDisplayMin;
    hi = panel->yDisplayMax;
    yUnits.convertToDisplayed(lo, hi, yFactor);
    double varianceFactor = 1.0;
    SIUnits varianceUnits = group.units;
    // Variance is in squared units, so a power of 1 becomes 2, and its factor is derived from the
    // squared display limits rather than from yFactor.
    varianceUnits.power = short(varianceUnits.power * 2);
    lo = panel->yDisplayMin * panel->yDisplayMin;
    hi = panel->yDisplayMax * panel->yDisplayMax;
    varianceUnits.convertToDisplayed(lo, hi, varianceFactor);
    // An area is an X extent times a Y value, so its factor is the product: 1000 for X and 0.5 for
    // Y give 500.
    const double areaFactor = xFactor * yFactor;

    // The bracketed unit texts of the header, also put after the values of the labels.
    const QString yu = yUnits.convertToString(true);
    const QString vu = varianceUnits.convertToString(true);
    const QString au = QStringLiteral(" ( ") + yUnits.convertToString(false) + QLatin1Char('.') +
                       xUnits.convertToString(false) + QStringLiteral(" )");
    const QString& t = group.title;

    QString header;
    const QString columns[] = {
        t + yu,
        translated("S.D.") + QLatin1Char(' ') + t + yu,
        translated("S.E.M.") + QLatin1Char(' ') + t + yu,
        translated("Variance") + QLatin1Char(' ') + t + vu,
        translated("Area") + QLatin1Char(' ') + t + au,
        translated("Number Of Points"),
        translated("Min") + QLatin1Char(' ') + t + yu,
        translated("Max") + QLatin1Char(' ') + t + yu,
    };
    // Column k is written when statistic k is chosen, which holds only while both arrays keep the
    // same order.
    for (int k = 0; k < 8; ++k)
        if (this->*kStatistics[k].viewFlag)
            header += columns[k] + QLatin1Char('\t');
    header.chop(1);
    emit writeColumnHeader(header);

    for (int i = 0; i < episodeCount; ++i) {
        // Besides skipped episodes, this passes over indexes beyond the group's traces, since a
        // group may hold fewer than episodeCount.
        if (skipEpisodeAtIndex(i, false) || i >= group.traces.size())
            continue;
        Trace* trace = group.traces.at(i);
        QString row;
        // Computed even when the average is not chosen, because the S.D., S.E.M., variance and
        // area labels are positioned by it.
        const double amplitude = double(MeasureAvAmplitude(trace));
        if (measureAvAmplitude)
            AmplitudeToGraphAndLog(amplitude, yFactor, yu, panel, row);
        if (measureStdDeviation)
            StdDeviationToGraphAndLog(double(MeasureStdDeviation(trace)), amplitude, yFactor, yu, panel, row);
        if (measureStandardError)
            StandardErrorToGraphAndLog(double(MeasureStandardError(trace)), amplitude, yFactor, yu, panel, row);
        if (measureVariance)
            VarianceToGraphAndLog(double(MeasureVariance(trace)), amplitude, varianceFactor, vu, panel, row);
        if (measureArea)
            AreaToGraphAndLog(double(MeasureArea(trace)), amplitude, areaFactor, au, panel, row);
        if (countPoints)
            NumberOfPointsToGraphAndLog(MeasureNumberOfPoints(trace), panel, row);
        if (measureMinimumLevel)
            MinimumToGraphAndLog(double(MeasureMinimum(trace)), yFactor, yu, panel, row);
        if (measureMaximumLevel)
            MaximumToGraphAndLog(double(MeasureMaximum(trace)), yFactor, yu, panel, row);
        row.chop(1);
        emit writeString(0, 1, row);
    }
}

// Puts the label just right of the right cursor, at the height of the average. Screen y grows
// downwards, so 0 writes above the level and 14 below it for a negative average.
void GraphView::AmplitudeToGraphAndLog(double amplitude, double yFactor, const QString& units, GroupView* panel,
                                       QString& row)
{
    row += logNumber(amplitude * yFactor);
    label(*this, panel, labelText("Amplitude", amplitude * yFactor, units), measureMax, amplitude, 2,
          amplitude < 0 ? 14 : 0, false);
}

void GraphView::StdDeviationToGraphAndLog(double value, double amplitude, double yFactor, const QString& units,
                                          GroupView* panel, QString& row)
{
    row += logNumber(value * yFactor);
    // The flags count as 0 or 1, stacking the label under those already drawn. A negative average
    // with its own label shown gives 14 * 2 = 28 pixels.
    const int dy = 14 * ((amplitude < 0) + measureAvAmplitude);
    label(*this, panel, labelText("S.D.", value * yFactor, units), measureMax, amplitude, 2, dy, false);
}

void GraphView::StandardErrorToGraphAndLog(double value, double amplitude, double yFactor, const QString& units,
                                           GroupView* panel, QString& row)
{
    row += logNumber(value * yFactor);
    // One more possible line above: a positive average with both earlier labels shown gives 28;
    // with neither, 0.
    const int dy = 14 * ((amplitude < 0) + measureAvAmplitude + measureStdDeviation);
    label(*this, panel, labelText("S.E.M.", value * yFactor, units), measureMax, amplitude, 2, dy, false);
}

void GraphView::VarianceToGraphAndLog(double value, double amplitude, double varianceFactor, const QString& units,
                                      GroupView* panel, QString& row)
{
    row += logNumber(value * varianceFactor);
    // The last of the stack, at most 14 * 4 = 56 pixels down. A statistic added to this stack has
    // to be counted in the helpers after it.
    const int dy = 14 * ((amplitude < 0) + measureAvAmplitude + measureStdDeviation + measureStandardError);
    label(*this, panel, labelText("Variance", value * varianceFactor, units), measureMax, amplitude, 2, dy, false);
}

void GraphView::AreaToGraphAndLog(double value, double amplitude, double areaFactor, const QString& units,
                                  GroupView* panel, QString& row)
{
    row += logNumber(value * areaFactor);
    // Centred in the measured region at half the average's height: cursors at 10 and 20 with an
    // average of 4 put it at (15, 2).
    label(*this, panel, labelText("Area", value * areaFactor, units), (measureMin + measureMax) / 2, amplitude / 2, 0,
          amplitude < 0 ? 14 : 0, true);
}

void GraphView::NumberOfPointsToGraphAndLog(int count, GroupView* panel, QString& row)
{
    row += QString::number(count) + QLatin1Char('\t');
    // Two percent above the bottom of the displayed range: -96 for a range from -100 to 100. The
    // count has no unit and is not scaled.
    const double y = panel->yDisplayMin + 0.02 * (panel->yDisplayMax - panel->yDisplayMin);
    label(*this, panel, labelText("Number of Points", count, QString()), (measureMin + measureMax) / 2, y, 0, 0,
          true);
}

void GraphView::MinimumToGraphAndLog(double minimum, double yFactor, const QString& units, GroupView* panel,
                                     QString& row)
{
    row += logNumber(minimum * yFactor);
    // Moved 14 pixels down, so the text hangs below the minimum level.
    label(*this, panel, labelText("Minimum", minimum * yFactor, units), measureMax, minimum, 2, 14, false);
}

void GraphView::MaximumToGraphAndLog(double maximum, double yFactor, const QString& units, GroupView* panel,
                                     QString& row)
{
    row += logNumber(maximum * yFactor);
    // No vertical shift, so the text stands on the maximum level, clear of the minimum's label.
    label(*this, panel, labelText("Maximum", maximum * yFactor, units), measureMax, maximum, 2, 0, false);
}
