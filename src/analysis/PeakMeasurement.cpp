// Peak measurement: the command, its options dialog and range, the table of each group,
// and the threshold line that the dialog keeps on the graph.

#include "analysis/PeakDialog.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/SIUnits.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"
#include "graph-view/ViewDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Looks the text up in the "GraphView" context, so a string used here must be listed under that
// context; without a translation Qt returns the text itself.
QString translated(const char* text)
{
    return QCoreApplication::translate("GraphView", text);
}

// The peak settings that travel between a view and the application-wide defaults; the
// range, its fractions and the all-groups flag are the range dialog's.
template <typename T>
struct Setting {
    // A pair of member pointers of one type T, so a row that joins a view member to a preference
    // of another type does not compile.
    T GraphView::*view;
    T GraphPreferences::*app;
};

using V = GraphView;
using P = GraphPreferences;

// peakType has to travel with the rest: checkPeakMeasureParameters takes 0 in the view as the sign
// that the defaults were not copied yet.
constexpr Setting<int> kIntSettings[] = {
    {&V::peakType, &P::peakType},
    {&V::peakDirection, &P::peakDirection},
};

// A new flag needs a row here to reach the defaults, and one in kBoxes if the form shows it as a
// check box.
constexpr Setting<bool> kBoolSettings[] = {
    {&V::percentageThreshold, &P::percentageThreshold},
    {&V::peakBaseline, &P::peakBaseline},
    {&V::peakAmplitude, &P::peakAmplitude},
    {&V::peakAverage, &P::peakAverage},
    {&V::peakLocation, &P::peakLocation},
    {&V::peakOnset, &P::peakOnset},
    {&V::peakRise, &P::peakRise},
    {&V::peakWidth, &P::peakWidth},
    {&V::peakDecay, &P::peakDecay},
    {&V::peakMultiEpisodeStartNewTable, &P::peakMultiEpisodeStartNewTable},
    {&V::peakMultiEpisodeAddEpisodeColumn, &P::peakMultiEpisodeAddEpisodeColumn},
    {&V::peakRestrictRange, &P::peakRestrictRange},
};

constexpr Setting<double> kDoubleSettings[] = {
    {&V::peakThreshold, &P::peakThreshold},
    {&V::maxValleyPercent, &P::maxValleyPercent},
    {&V::peakAverageFrom, &P::peakAverageFrom},
    {&V::peakAverageTo, &P::peakAverageTo},
    {&V::onsetAt, &P::onsetAt},
    {&V::riseFrom, &P::riseFrom},
    {&V::riseTo, &P::riseTo},
    {&V::widthAt, &P::widthAt},
    {&V::decayFrom, &P::decayFrom},
    {&V::decayTo, &P::decayTo},
};

// toView true copies preferences into the view, false copies the view into the preferences. T and
// N come from the table, so a longer table needs no change here.
template <typename T, std::size_t N>
void copySettings(const Setting<T> (&settings)[N], GraphView& view, GraphPreferences& prefs, bool toView)
{
    for (const Setting<T>& setting : settings) {
        if (toView)
            view.*setting.view = prefs.*setting.app;
        else
            prefs.*setting.app = view.*setting.view;
    }
}

void copyAllSettings(GraphView& view, GraphPreferences& prefs, bool toView)
{
    copySettings(kIntSettings, view, prefs, toView);
    copySettings(kBoolSettings, view, prefs, toView);
    copySettings(kDoubleSettings, view, prefs, toView);
}

// The field and check box pairs of the form, with the view settings they show.
struct FieldSetting {
    // Applied to a dialog and a view with .* and ->*, so one loop fills the form and a matching
    // loop reads it back.
    QLineEdit* PeakDialog::*field;
    double GraphView::*value;
};

// The peak and valley thresholds are left out because getPeakMeasureParameters may repair them
// before they are shown.
constexpr FieldSetting kFields[] = {
    {&PeakDialog::measureRiseFrom, &V::riseFrom},       {&PeakDialog::measureRiseTo, &V::riseTo},
    {&PeakDialog::measureWidthAt, &V::widthAt},         {&PeakDialog::measureDecayFrom, &V::decayFrom},
    {&PeakDialog::measureDecayTo, &V::decayTo},         {&PeakDialog::measureOnsetAt, &V::onsetAt},
    {&PeakDialog::averagePeakFrom, &V::peakAverageFrom}, {&PeakDialog::averagePeakTo, &V::peakAverageTo},
};

struct BoxSetting {
    QCheckBox* PeakDialog::*box;
    bool GraphView::*value;
};

// The bypass box is left out because its value lives in the preferences, not in the view.
constexpr BoxSetting kBoxes[] = {
    {&PeakDialog::baseline, &V::peakBaseline},
    {&PeakDialog::rise, &V::peakRise},
    {&PeakDialog::widthCheck, &V::peakWidth},
    {&PeakDialog::decay, &V::peakDecay},
    {&PeakDialog::onset, &V::peakOnset},
    {&PeakDialog::amplitude, &V::peakAmplitude},
    {&PeakDialog::position, &V::peakLocation},
    {&PeakDialog::meanAmplitude, &V::peakAverage},
    {&PeakDialog::startNewTable, &V::peakMultiEpisodeStartNewTable},
    {&PeakDialog::addEpisodeColumn, &V::peakMultiEpisodeAddEpisodeColumn},
    {&PeakDialog::restrictRange, &V::peakRestrictRange},
};

} // namespace

// Runs the command in order: defaults, form, range, file heading, then one table or set of tables
// per group. Cancelling the form or the range ends it before anything is written.
void GraphView::peakMeasure()
{
    if (!hasFrontGroup())
        return;
    checkPeakMeasureParameters();
    // The form is skipped only for a start from the toolbar; any other start still shows it, so
    // the bypass box can be cleared again.
    const bool bypass = graphPreferences().bypassPeakDialog && graphWindow && graphWindow->fromToolbar();
    // The dialogs, signals and event processing below can delete the view; this pointer then turns
    // null and no member may be touched.
    QPointer<GraphView> self(this);
    if (!bypass && (!getPeakMeasureParameters() || !self))
        return;
    // Asked after the form, because the form sets peakRestrictRange.
    if (peakRestrictRange && (!getPeakRange() || !self))
        return;

    QString caption = graphWindow ? graphWindow->caption() : QString();
    QString title = translated("measure peaks") + QStringLiteral("  ");
    emit writeFileName(caption, title);
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
    if (!self)
        return;

    if (!peakMeasureAllGroups) {
        measurePeaksInGroup(frontGroupView);
    } else {
        // A copy, since measuring processes events and groupViews may change meanwhile. Each panel
        // is looked up in the live list before it is dereferenced.
        const QList<GroupView*> panels(groupViews.begin(), groupViews.end());
        for (GroupView* panel : panels) {
            if (!groupViews.contains(panel) || panel->hidden)
                continue;
            measurePeaksInGroup(panel);
            if (!self)
                return;
        }
    }
    if (self)
        emit finishedAnalysis();
}

// Copies the defaults only while peakType is 0. An accepted form stores 1, 2 or 3, so from then on
// the view keeps its own settings.
void GraphView::checkPeakMeasureParameters()
{
    if (peakType == 0)
        copyAllSettings(*this, graphPreferences(), true);
}

// Fills the form from the view, runs it, and on OK stores the answers in the view and then in the
// preferences. Returns false, with the stored settings unchanged, on cancel or when the dialog or
// the view is gone.
bool GraphView::getPeakMeasureParameters()
{
    ViewDialogs& dialogs = viewDialogs();
    std::unique_ptr<PeakDialog> dialog(dialogs.peak ? dialogs.peak(this) : new PeakDialog);
    if (!dialog)
        return false;
    GraphPreferences& prefs = graphPreferences();
    PeakDialog& d = *dialog;
    d.initialize(this);
    // Done before any line is drawn, because drawPeakThreshold scales a percentage by
    // absoluteYMax.
    calculateAbsoluteYMax(peakDirection);

    // Filling the form draws no line; the line comes once the dialog is shown.
    d.blockSignals(true);
    // A type other than 1 or 3, 0 included, is shown as maximum. The value is kept for the placing
    // step, which draws no line for type 2.
    const int type = peakType;
    (type == 1 ? d.first : type == 3 ? d.all : d.maximum)->setChecked(true);
    d.detectionCriteriaGroup->setEnabled(type != 2);
    (peakDirection == 1 ? d.positive : peakDirection == -1 ? d.negative : d.automatic)->setChecked(true);

    // Stored values out of their sense are shown repaired; the view keeps them until OK.
    double threshold = peakThreshold;
    // Only a percentage has limits: a stored 0 is shown as 5 and 120 as 50, while an absolute
    // threshold is shown as it is.
    if (percentageThreshold && threshold <= 0.0)
        threshold = 5.0;
    else if (percentageThreshold && threshold >= 100.0)
        threshold = 50.0;
    // The valley is a percentage in both threshold modes, so it is checked regardless: 0 becomes
    // 5, 100 becomes 75.
    double valley = maxValleyPercent;
    if (valley <= 0.0)
        valley = 5.0;
    else if (valley >= 100.0)
        valley = 75.0;
    (percentageThreshold ? d.percentageThreshold : d.absoluteThreshold)->setChecked(true);
    // writeField remembers the full value: 12.34567 is shown as 12.35, yet reads back as 12.34567
    // if the text is left alone.
    d.writeField(d.peakThreshold, threshold);
    d.writeField(d.valleyThreshold, valley);
    if (!percentageThreshold && frontGroupView)
        d.peakUnits->setText(frontGroupView->yDisplayUnits.convertToString(false));

    for (const BoxSetting& box : kBoxes)
        (d.*box.box)->setChecked(this->*box.value);
    for (const FieldSetting& field : kFields)
        d.writeField(d.*field.field, this->*field.value);
    d.bypass->setChecked(prefs.bypassPeakDialog);
    // Must come before the calls below, since loading() reports true while the signals are
    // blocked.
    d.blockSignals(false);
    // setChecked does not emit clicked(), so the click handlers are called by hand to bring the
    // form in line with the boxes just set.
    d.amplitudeClicked();
    d.meanAmplitudeClicked();
    d.riseClicked();
    d.widthClicked();
    d.decayClicked();
    d.onsetClicked();

    // A copy, so the conversion leaves xAxisUnits alone. The span of 100 sample intervals serves
    // only to convert the units; from, to and factor are not used afterwards.
    SIUnits averageUnits = xAxisUnits;
    double from = 0.0;
    double to = 100.0 * std::fabs(document ? document->sampleInterval : 0.0);
    double factor = 1.0;
    averageUnits.convertToDisplayed(from, to, factor);
    const QString units = averageUnits.convertToString(false);
    d.fromUnits->setText(units);
    d.toUnits->setText(units);

    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::peakDialogLocationX;
    placement.locationY = &GraphPreferences::peakDialogLocationY;
    placement.origin = OptionDialogPlacement::Origin::View;
    // The line goes over the graph once the form is on the screen.
    placement.afterPlacing = [&d, type](QDialog*) {
        d.adjustSize();
        if (WindowManagerApplication* app = wmApp())
            app->dialogShowing = true;
        d.show();
        if (type != 2)
            d.drawThresholdLine();
    };
    QPointer<GraphView> self(this);
    // The dialog may be destroyed while it runs, so it is watched separately from the view.
    QPointer<PeakDialog> guard(dialog.get());
    const bool accepted = runOptionDialog(dialog.get(), this, placement) == QDialog::Accepted && self && guard;
    if (!guard) {
        // The dialog is already deleted: release() keeps the unique_ptr from deleting it twice.
        // The reference d is dead too, so the view erases the line itself.
        dialog.release();
        if (self)
            erasePeakThreshold();
        return false;
    }
    // Overlay items outlast paints: the line goes with the dialog.
    d.eraseThresholdLine();
    if (!self)
        return false;
    // Harmless after the dialog's own erase, since an empty list toggles nothing.
    erasePeakThreshold();
    if (!accepted)
        return false;

    // The reverse of the filling above, with 2 as the fallback, so 0 is not stored again.
    peakType = d.first->isChecked() ? 1 : d.all->isChecked() ? 3 : 2;
    peakDirection = d.positive->isChecked() ? 1 : d.negative->isChecked() ? -1 : 0;
    // A repaired value left untouched is stored as shown, so 120 percent becomes 50 on OK. Text
    // that is not a number gives 0.
    peakThreshold = d.fieldValue(d.peakThreshold);
    maxValleyPercent = d.fieldValue(d.valleyThreshold);
    percentageThreshold = d.percentageThreshold->isChecked();
    for (const BoxSetting& box : kBoxes)
        this->*box.value = (d.*box.box)->isChecked();
    for (const FieldSetting& field : kFields)
        this->*field.value = d.fieldValue(d.*field.field);
    prefs.bypassPeakDialog = d.bypass->isChecked();
    // Comes after the view has its new values, which thereby become the defaults for views whose
    // peakType is still 0.
    copyAllSettings(*this, prefs, false);
    d.hide();
    return true;
}

// Called only when peakRestrictRange is on; otherwise peakMeasure uses peakMeasureAllGroups as it
// stands.
bool GraphView::getPeakRange()
{
    GraphPreferences& prefs = graphPreferences();
    return getRange(translated("Find Peaks"), prefs.peakRangeMin, prefs.peakRangeMax, prefs.peakRangeMinFraction,
                    prefs.peakRangeMaxFraction, peakRangeMin, peakRangeMax, prefs.peakMeasureAllGroups,
                    peakMeasureAllGroups, true);
}

// Builds the header from the chosen measures, then writes headings and measures the group's traces
// episode by episode. A null panel or one without a group writes nothing.
void GraphView::measurePeaksInGroup(GroupView* panel)
{
    if (!panel || !panel->group)
        return;
    Group& group = *panel->group;
    // Must count with the same skip test as the loop below, or the choice of table layout would
    // not fit the episodes measured.
    int measured = 0;
    for (int i = 0; i < episodeCount; ++i)
        if (!skipEpisodeAtIndex(i, false))
            ++measured;
    // An episode column needs at least two measured episodes. The view's own flag is cleared, so
    // it stays off for the groups that follow.
    if (measured <= 1)
        peakMultiEpisodeAddEpisodeColumn = false;

    const QString xUnits = xDisplayUnits.convertToString(true);
    QString header;
    if (peakMultiEpisodeAddEpisodeColumn && peakType == 3)
        header += translated("Episode") + QStringLiteral(" #\t");
    if (peakAmplitude)
        header += translated("Peak") + QLatin1Char(' ') + group.title + panel->yDisplayUnits.convertToString(true)
                  + QLatin1Char('\t');
    // The row order sets the column order, and each heading ends with a tab: with location and
    // rise on, Location comes before Rise.
    const std::pair<bool GraphView::*, const char*> columns[] = {
        {&V::peakLocation, "Location"}, {&V::peakOnset, "Onset"}, {&V::peakRise, "Rise"},
        {&V::peakWidth, "Width"},       {&V::peakDecay, "Decay"},
    };
    for (const auto& [flag, name] : columns)
        if (this->*flag)
            header += translated(name) + QLatin1Char(' ') + xUnits + QLatin1Char('\t');

    QPointer<GraphView> self(this);
    // With five episodes of which the second and fourth are skipped, measured is 3 and three
    // tables follow, headed 1, 3 and 5.
    const bool tablePerEpisode = peakMultiEpisodeStartNewTable && peakType == 3 && measured > 1;
    bool headerWritten = false;
    for (int i = 0; i < episodeCount; ++i) {
        if (skipEpisodeAtIndex(i, false))
            continue;
        if (tablePerEpisode) {
            QString heading = translated("Episode # ") + QString::number(i + 1);
            emit writeString(1, 1, heading);
            emit writeString(0, 1, header);
        } else if (!headerWritten) {
            // Written with the first episode that is not skipped, so a group with none gets no
            // column header.
            emit writeColumnHeader(header);
            headerWritten = true;
        }
        // The group may hold fewer traces than there are episodes, or a null one; such an episode
        // adds no measurements.
        if (i < group.traces.size() && group.traces.at(i))
            measurePeaksInTrace(group.traces.at(i), panel, i);
        // The abort poll of the search processes events.
        if (!self || !groupViews.contains(panel))
            return;
    }
    QString empty;
    emit writeString(0, 1, empty);
}

// Takes percent or displayed Y units and replaces the earlier line, so one threshold line is shown
// at a time.
void GraphView::drawPeakThreshold(double threshold, bool percentage, int direction)
{
    if (!frontGroupView)
        return;
    erasePeakThreshold();
    GroupView& panel = *frontGroupView;
    // Automatic direction follows the larger excursion: a maximum of 3 and a minimum of -8 put the
    // line below zero. A tie also counts as negative.
    const bool positive =
        direction == 1 || (direction == 0 && std::fabs(panel.yDataMax) > std::fabs(panel.yDataMin));
    double level = (positive ? 1.0 : -1.0) * threshold;
    // With absoluteYMax at 50, a threshold of 20 percent gives a level of 10, or -10 in the
    // negative direction.
    if (percentage)
        level *= absoluteYMax / 100.0;
    // Turns displayed units back into data units: 20 at a scale of 1000 becomes 0.02. A zero scale
    // leaves the level undivided.
    if (panel.yDisplayScale != 0.0)
        level /= panel.yDisplayScale;

    int left = 0;
    int right = 0;
    int row = 0;
    panel.convertToScreenCoordinate(xDisplayMin, level, left, row);
    panel.convertToScreenCoordinate(xDisplayMax, level, right, row);
    // Keeps a level far outside the view within drawable coordinates: a row of 45000 ends at
    // 30000.
    row = std::clamp(row - 1, -30000, 30000);
    // Kept relative to the panel; panel.top() is added only for the drawn line.
    thresholdLineY = row;
    OverlayItem line;
    line.pen = QPen(overlayXorColor(graphPreferences().feedbackColor), 1);
    line.lines.append(QLine(panel.left() + left, panel.top() + row, panel.left() + right, panel.top() + row));
    // Remembered so that erasePeakThreshold can toggle the very same item off.
    shownPeakThreshold.append(line);
    toggleOverlay(line);
}

void GraphView::erasePeakThreshold()
{
    // Toggling an item that is no longer on the overlay would draw it again, so only those still
    // there are toggled.
    for (const OverlayItem& item : std::as_const(shownPeakThreshold))
        if (overlayItems.contains(item))
            toggleOverlay(item);
    shownPeakThreshold.clear();
}
