// Normalisation: each episode of the front group scaled so that its peak or its mean over
// a range becomes 1 in magnitude.

#include "analysis/TransformDialogs.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("GraphView", text);
}

// The peak (direction 0 largest magnitude, 1 largest, -1 smallest, from 0) or the mean of the
// trace's points with min <= x <= max; false when the mean has no point.
bool amplitudeOf(const Trace& trace, int type, int direction, double min, double max, double& p)
{
    // Both columns and their arrays must exist; normalizeGroup() checks this before the call.
    const Variable& xs = *trace.xColumn->dataArray;
    const Variable& ys = *trace.yColumn->dataArray;
    // Columns of unequal length are read only as far as the shorter one.
    const unsigned n = std::min(xs.size(), ys.size());
    p = 0.0;
    double sum = 0.0;
    unsigned count = 0;
    for (unsigned i = 0; i < n; ++i) {
        const double x = xs.at(i);
        // Written as a negation so that a NaN x, for which every comparison is false, is skipped
        // too.
        if (!(min <= x && x <= max))
            continue;
        const double y = ys.at(i);
        if (type == 1) {
            sum += y;
            ++count;
        } else if ((direction == 0 && std::fabs(y) > std::fabs(p)) || (direction == 1 && y > p)
                   || (direction == -1 && y < p)) {
            // For y values 2, -5 and 3, direction 0 gives -5, 1 gives 3 and -1 gives -5. The
            // comparisons are strict, so the first of equal peaks stays. If nothing passes, as
            // with direction 1 over negative values, p remains 0 and the caller leaves the trace
            // unscaled.
            p = y;
        }
    }
    if (type == 1) {
        if (count == 0)
            return false;
        p = sum / count;
    }
    return true;
}

} // namespace

// Asks for the type, then the range, then scales; cancelling either step leaves the data
// unchanged.
void GraphView::normalize()
{
    if (!hasFrontGroup())
        return;
    // The preference skips the dialog only for a toolbar call. Other calls still show it, which is
    // where the bypass box can be cleared again.
    const bool bypass = graphPreferences().bypassNormalizeDialog && graphWindow && graphWindow->fromToolbar();
    // The dialogs run event loops in which the view can be destroyed. The guard turns null then,
    // and it must be tested before any member is used.
    QPointer<GraphView> guard(this);
    if (!bypass && (!getNormalizeParameters() || !guard))
        return;
    if (getNormalizeRange() && guard)
        normalizeGroup(frontGroupView ? frontGroupView->group : nullptr);
}

// Loads the dialog from the view and the preferences, runs it and stores the answers in both.
// False means that it was cancelled or the view has gone, and no setting is changed.
bool GraphView::getNormalizeParameters()
{
    std::unique_ptr<QDialog> dialog(new NormalizeDialog(this));
    GraphPreferences& prefs = graphPreferences();
    auto radio = [&](const char* name) { return dialog->findChild<QRadioButton*>(QString::fromLatin1(name)); };
    auto box = [&](const char* name) { return dialog->findChild<QCheckBox*>(QString::fromLatin1(name)); };
    if (QRadioButton* button = radio(normalizeType == 1 ? "averageAmplitude" : "peakAmplitude"))
        button->setChecked(true);
    const char* direction = normalizePeakDirection == 1 ? "positive"
                            : normalizePeakDirection == -1 ? "negative"
                                                           : "automatic";
    if (QRadioButton* button = radio(direction))
        button->setChecked(true);
    if (QCheckBox* check = box("adjustAxes"))
        check->setChecked(prefs.adjustAxes);
    if (QCheckBox* check = box("bypass"))
        check->setChecked(prefs.bypassNormalizeDialog);
    // The direction applies to peaks only, so its group is disabled for the average.
    if (auto* group = dialog->findChild<QGroupBox*>(QStringLiteral("peakDetectionGroup")))
        group->setEnabled(normalizeType != 1);

    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::normalizeDialogLocationX;
    placement.locationY = &GraphPreferences::normalizeDialogLocationY;
    placement.afterPlacing = [](QDialog* shown) { shown->adjustSize(); };
    QPointer<GraphView> guard(this);
    const bool accepted = runOptionDialog(dialog.get(), this, placement) == QDialog::Accepted;
    // The guard is tested before the code below writes to the view's members.
    if (!accepted || !guard)
        return false;
    if (QRadioButton* button = radio("averageAmplitude"))
        normalizeType = button->isChecked() ? 1 : 0;
    QRadioButton* positive = radio("positive");
    QRadioButton* negative = radio("negative");
    // Anything but positive or negative counts as automatic, 0, even when the buttons are absent.
    // The type above keeps its earlier value in that case.
    normalizePeakDirection = positive && positive->isChecked() ? 1 : negative && negative->isChecked() ? -1 : 0;
    if (QCheckBox* check = box("adjustAxes"))
        prefs.adjustAxes = check->isChecked();
    if (QCheckBox* check = box("bypass"))
        prefs.bypassNormalizeDialog = check->isChecked();
    prefs.normalizeType = normalizeType;
    prefs.normalizePeakDirection = normalizePeakDirection;
    return true;
}

// Follows getNormalizeParameters(), because the title depends on the chosen type. The last two
// arguments are the limits that normalizeGroup() later passes to amplitudeOf().
bool GraphView::getNormalizeRange()
{
    GraphPreferences& prefs = graphPreferences();
    const QString title =
        translated(normalizeType == 1 ? "Normalize Average Amplitude" : "Normalize Peak Amplitude");
    return getRange(title, prefs.normalizeRangeMin, prefs.normalizeRangeMax, prefs.normalizeRangeMinFraction,
                    prefs.normalizeRangeMaxFraction, normalizeRangeMin, normalizeRangeMax);
}

// Scales each trace by its own amplitude, so traces of different size end up comparable. The y
// values are changed in place.
void GraphView::normalizeGroup(Group* group)
{
    if (!group)
        return;
    for (Trace* trace : std::as_const(group->traces)) {
        // A trace without its columns is passed over; the others are still normalised.
        if (!trace || !trace->xColumn || !trace->xColumn->dataArray || !trace->yColumn
            || !trace->yColumn->dataArray)
            continue;
        double p = 0.0;
        if (!amplitudeOf(*trace, normalizeType, normalizePeakDirection, normalizeRangeMin, normalizeRangeMax, p))
            continue;
        // Dividing by the magnitude keeps the sign: a peak of -4 gives the factor 0.25 and becomes
        // -1. A zero, NaN or infinite amplitude has no usable factor, so that trace keeps its
        // values.
        if (p != 0.0 && std::isfinite(p))
            trace->yColumn->multiplyBy(1.0 / std::fabs(p));
    }
    // Comes after the loop because the axis has to fit the scaled values.
    if (graphPreferences().adjustAxes) {
        autoScaleY = true;
        autoScaleGroupYAxis(frontGroupView);
    }
    if (frontGroupView)
        frontGroupView->update();
    // Counts the whole command as one change, not one for each trace.
    if (document)
        document->incrementChangeCount();
}
