// The low-pass Gaussian filter command: the cut-off dialog, then the Y data of the chosen
// traces smoothed in place.

#include "analysis/GaussianKernel.h"
#include "analysis/SpectrumAndFilterDialogs.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/SIUnits.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/NumberFields.h"
#include "graph-view/GraphAnalyzer.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"
#include "graph-view/ViewEnvironment.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>

#include <cmath>
#include <memory>

namespace {

// Both tests are needed: the units must count as time, and their text must be one of four
// spellings in any letter case. A time unit spelled in another way fails here, and filterUnitsFor
// then gives it the reciprocal form instead of Hz.
bool isSeconds(const SIUnits& units)
{
    if (!units.areTimeUnits())
        return false;
    const QString lower = units.unit.toLower();
    return lower == QLatin1String("s") || lower == QLatin1String("sec") || lower == QLatin1String("second")
        || lower == QLatin1String("seconds");
}

// The power of 1000 that the units' prefix stands for, with the power's sign: kHz and
// (ms)^-1 both count as 1.
int effectiveExponent(const SIUnits& units)
{
    const int ordinate = units.ordinateNumber();
    return units.power < 0 ? -ordinate : ordinate;
}

} // namespace

FilterUnits filterUnitsFor(const SIUnits& xUnits, double cutoff)
{
    // The frequency units start as a copy of the X units, so each branch below changes just the
    // part that has to be inverted.
    FilterUnits result;
    result.frequency = xUnits;
    if (isSeconds(xUnits)) {
        // s gives Hz, ms kHz, µs MHz.
        result.frequency.unit = QStringLiteral("Hz");
        result.frequency.setOrdinateFromNumber(-xUnits.ordinateNumber());
    } else {
        // Negating the power keeps both unit and prefix: an X axis in mm with power 1 gives a
        // cut-off in mm with power -1.
        result.frequency.power = short(-xUnits.power);
    }
    // The conversion takes a range, so the cut-off goes in as the upper end with 0 below it, and
    // hi then holds it in the chosen units.
    double lo = 0.0;
    double hi = cutoff;
    result.frequency.convertToDisplayed(lo, hi, result.displayFactor);
    result.displayedCutoff = hi;
    result.width = xUnits;
    // A cut-off shown in kHz has exponent 1, so the width gets -1 - 1 = -2, which is µs; a cut-off
    // in Hz gives -1, which is ms.
    result.width.setOrdinateFromNumber(-1 - effectiveExponent(result.frequency));
    return result;
}

// Fills the dialog from the view's stored cut-off, stores what was typed, then has filterTrace
// smooth each chosen Y column. Redrawing and the document's change count wait until at least one
// column was altered.
void GraphAnalyzer::filter()
{
    if (!view || !view->frontGroupView)
        return;
    GraphView* shown = view;
    GraphDocument* document = shown->document;
    GraphPreferences& prefs = graphPreferences();
    // A stored 0 means that no cut-off has been chosen yet or the last one was unusable. The X
    // summary is refreshed first because the default is derived from the sample interval.
    if (shown->filterCutoffFrequency == 0.0) {
        if (document)
            document->updateXSummary();
        const double interval = document ? std::fabs(document->sampleInterval) : 0.0;
        // A tenth of the sampling rate: an interval of 0.05 ms gives 0.1 / 0.05 = 2 per ms, shown
        // as 2 kHz. An interval of 0 gives infinity, which the test below keeps out of the view.
        const double cutoff = 0.1 / interval;
        if (std::isfinite(cutoff))
            shown->filterCutoffFrequency = cutoff;
        shown->filterAllGroups = prefs.filterAllGroups;
    }

    const FilterUnits units = filterUnitsFor(shown->xAxisUnits, shown->filterCutoffFrequency);
    const int digits = viewEnvironment().significantFigures();
    const auto number = [digits](double value) { return QString::number(value, 'g', digits); };

    std::unique_ptr<QDialog> dialog(new FilterDialog);
    dialog->setProperty("significantDigits", digits);
    auto* cutoffField = dialog->findChild<QLineEdit*>(QStringLiteral("filterCutoff"));
    auto* widthField = dialog->findChild<QLineEdit*>(QStringLiteral("filterWidth"));
    auto* allGroups = dialog->findChild<QCheckBox*>(QStringLiteral("allGroups"));
    if (allGroups)
        allGroups->setChecked(shown->filterAllGroups);
    // An untouched cut-off gives back the stored value itself, not its rounded text. Both
    // fields come from the stored value: neither is rewritten from the other's rounded text.
    BoundNumber boundCutoff;
    if (cutoffField) {
        // setText would emit textChanged, so the field's signals are held back while it is filled.
        const QSignalBlocker blocker(cutoffField);
        cutoffField->setText(boundCutoff.write(shown->filterCutoffFrequency, digits, units.displayFactor));
    }
    if (widthField) {
        const QSignalBlocker blocker(widthField);
        // A displayed cut-off of 2 kHz gives 530.02 / 2 = 265.01, in µs.
        widthField->setText(number(kFilterWidthConstant / units.displayedCutoff));
    }
    if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("filterCutoffUnits")))
        label->setText(units.frequency.convertToString(false));
    if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("filterWidthUnits")))
        label->setText(units.width.convertToString(false));

    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::filterDialogLocationX;
    placement.locationY = &GraphPreferences::filterDialogLocationY;
    placement.origin = OptionDialogPlacement::Origin::View;
    // The view can be deleted while the dialog is up. The guard then reads null, and no member may
    // be touched after that.
    QPointer<GraphView> guard(shown);
    const int result = runOptionDialog(dialog.get(), shown, placement);
    // The analyzer goes with its view.
    if (!guard || result != QDialog::Accepted)
        return;

    // A cut-off that is not a finite number above 0 stores 0, so that the next use starts
    // from the default, and filters nothing.
    const double typed = cutoffField ? boundCutoff.read(cutoffField->text()) : 0.0;
    // NaN fails the first comparison and infinity the second.
    const bool usable = typed > 0.0 && std::isfinite(typed);
    // Stored before the loop below because filterTrace takes its cut-off from the view, not from
    // an argument.
    shown->filterCutoffFrequency = usable ? typed : 0.0;
    if (allGroups)
        shown->filterAllGroups = allGroups->isChecked();
    // Remembered as the default for a view that has no cut-off yet, even when the number typed was
    // unusable.
    prefs.filterAllGroups = shown->filterAllGroups;
    if (!usable)
        return;

    QList<Trace*> chosen;
    if (shown->filterAllGroups) {
        if (document)
            for (Trace* trace : std::as_const(document->traces))
                if (trace && !trace->hidden)
                    chosen.append(trace);
    } else if (shown->frontGroupView->group) {
        // The front group's list is taken whole, whereas the branch for all groups leaves out
        // hidden traces.
        chosen = shown->frontGroupView->group->traces;
    }
    // A column that several traces share is filtered once.
    QSet<Column*> done;
    bool changed = false;
    for (Trace* trace : std::as_const(chosen)) {
        if (!trace || !trace->yColumn || done.contains(trace->yColumn))
            continue;
        done.insert(trace->yColumn);
        // The call stands on the left of the || so that it runs for every column; the other way
        // round, filtering would stop after the first success.
        changed = filterTrace(trace) || changed;
    }
    if (!changed)
        return;
    if (shown->filterAllGroups)
        shown->fullRedraw();
    else
        shown->frontGroupView->update();
    if (document)
        document->incrementChangeCount();
}

// Smooths one trace's Y column in place with the view's cut-off. False means that no sample was
// filtered, and the caller then counts no change for this trace.
bool GraphAnalyzer::filterTrace(Trace* trace)
{
    if (!view || !trace || !trace->xColumn || !trace->yColumn || !trace->yColumn->dataArray)
        return false;
    const double cutoff = view->filterCutoffFrequency;
    if (!(cutoff > 0.0) || !std::isfinite(cutoff))
        return false;
    Variable& data = *trace->yColumn->dataArray;
    const qsizetype n = data.size();
    // A cut-off of 2 per ms at a spacing of 0.05 ms gives sigma 0.132505 / 0.1 = 1.32505 samples.
    // A spacing of 0 gives an infinite sigma and so an empty kernel.
    const std::vector<double> kernel = gaussianHalfKernel(filterSigma(cutoff, trace->xColumn->deltaX()), n);
    // The kernel is tested before the conversion, so an unusable sigma leaves the column's number
    // type as it was. The pointer is fetched after the conversion, since that can replace the
    // storage.
    if (kernel.empty() || !data.convertToDoubleArray() || !data.doubleData())
        return false;
    convolveClamped(data.doubleData(), n, kernel);
    // The samples were written through a raw pointer, so the column has to be told. Smoothing can
    // also shrink the Y range, hence the new automatic scale.
    trace->yColumn->dataWasModified();
    view->autoScaleY = true;
    view->dataChanged = true;
    return true;
}
