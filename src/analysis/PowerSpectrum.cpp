// Power spectrum: one-sided power spectral densities of the displayed episodes, whole or
// averaged over segments, in a new window on logarithmic axes.

#include "analysis/NewGraphSupport.h"
#include "analysis/ResultWindows.h"
#include "analysis/SpectrumAndFilterDialogs.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/NumberFields.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"
#include "numerics/FFT_Engine.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <vector>

using namespace newgraphs;

namespace {

// Above this many points the segment options are asked for.
constexpr long long kLongRange = 4096;

// The frequency units of X units: Hz for time, else the reciprocal.
SIUnits frequencyUnits(SIUnits units)
{
    if (units.areTimeUnits())
        units.unit = QStringLiteral("Hz");
    else
        units.power = short(-units.power);
    return units;
}

SIUnits powerUnits(SIUnits units)
{
    units.power = short(units.power * 2);
    units.suffix = QStringLiteral(" / Hz");
    return units;
}

// Set while a run computes its range as one segment: after Cancel in the segment
// options, or an OK with fewer than 2 points per segment.
bool wholeRangeThisRun = false;

// The segment length used for a range of count points.
long long segmentLength(long long count)
{
    if (wholeRangeThisRun)
        return count;
    const GraphPreferences& prefs = graphPreferences();
    const long long p = prefs.powerSpectrumPointsPerSegment;
    if (prefs.powerSpectrumProcessInSegments && count > kLongRange && p >= 2 && p < count)
        return p;
    return count;
}

double samplingStep(const GraphDocument* document)
{
    return std::fabs(document->sampleInterval);
}

// The segment options; false when this run computes the whole range as one segment: after
// Cancel, which keeps the saved options, or when the count is below 2, which is not stored.
bool askForSegments(GraphView* view)
{
    std::unique_ptr<QDialog> dialog(new PowerSpectrumDialog);
    GraphPreferences& prefs = graphPreferences();
    auto* segments = dialog->findChild<QCheckBox*>(QStringLiteral("processInSegments"));
    auto* powerOfTwo = dialog->findChild<QCheckBox*>(QStringLiteral("powerOfTwo"));
    auto* points = dialog->findChild<QLineEdit*>(QStringLiteral("pointsInEachSegment"));
    if (points)
        points->setText(QString::number(prefs.powerSpectrumPointsPerSegment));
    // Checked after the count, so that the dialog's own rounding applies to it.
    if (segments) {
        segments->setChecked(!prefs.powerSpectrumProcessInSegments);
        segments->setChecked(prefs.powerSpectrumProcessInSegments);
    }
    if (powerOfTwo) {
        powerOfTwo->setChecked(!prefs.powerSpectrumSegmentPointsIsPowerOfTwo);
        powerOfTwo->setChecked(prefs.powerSpectrumSegmentPointsIsPowerOfTwo);
    }
    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::powerSpectrumDialogLocationX;
    placement.locationY = &GraphPreferences::powerSpectrumDialogLocationY;
    placement.origin = OptionDialogPlacement::Origin::View;
    if (runOptionDialog(dialog.get(), view, placement) != QDialog::Accepted)
        return false;
    if (segments)
        prefs.powerSpectrumProcessInSegments = segments->isChecked();
    if (powerOfTwo)
        prefs.powerSpectrumSegmentPointsIsPowerOfTwo = powerOfTwo->isChecked();
    if (!points)
        return true;
    const int value = NumberFields::readInteger(points->text().trimmed());
    if (value < 2)
        return false;
    prefs.powerSpectrumPointsPerSegment = value;
    return true;
}

// Sets wholeRangeThisRun for the life of a run.
struct WholeRangeRun {
    explicit WholeRangeRun(bool whole) : saved(wholeRangeThisRun) { wholeRangeThisRun = whole; }
    ~WholeRangeRun() { wholeRangeThisRun = saved; }
    bool saved;
};

// Deletes a variable and the array it holds.
struct ReleaseArray {
    void operator()(Variable* variable) const
    {
        variable->deleteArray();
        delete variable;
    }
};

// count values of y from first on, as doubles.
void copyValues(const Variable& y, long long first, long long count, double* out)
{
    if (const double* doubles = y.doubleData())
        std::copy_n(doubles + first, count, out);
    else
        for (long long k = 0; k < count; ++k)
            out[k] = y.at(unsigned(first + k));
}

// The transform engine and an input array, shared by the traces of a command so that the
// plans and buffers are made once.
struct SpectrumWork {
    FFT_Engine engine;
    std::unique_ptr<double[]> input;
    long long inputSize = 0;

    // n doubles of unset input, or null without memory.
    double* inputFor(long long n)
    {
        if (n > inputSize) {
            input.reset();
            inputSize = 0;
            input.reset(new (std::nothrow) double[size_t(n)]);
            if (!input)
                return nullptr;
            inputSize = n;
        }
        return input.get();
    }
};

SpectrumWork*& commandWork()
{
    static SpectrumWork* work = nullptr;
    return work;
}

// The running command's work; a trace converted outside a command uses one kept for that.
SpectrumWork& spectrumWork()
{
    if (SpectrumWork* work = commandWork())
        return *work;
    static SpectrumWork outside;
    return outside;
}

// The work of one command, released when it ends. A command started while another one's
// transform processes events gets its own.
class CommandWork
{
public:
    CommandWork()
        : previous(commandWork())
    {
        commandWork() = &work;
    }
    ~CommandWork() { commandWork() = previous; }
    CommandWork(const CommandWork&) = delete;
    CommandWork& operator=(const CommandWork&) = delete;

private:
    SpectrumWork work;
    SpectrumWork* previous;
};

void noSpectrumMemory()
{
    warn(translated("Warning"), translated("Can't calculate power spectrum \nbecause there is not enough memory."));
}

} // namespace

void GraphView::powerSpectrum()
{
    if (!hasFrontGroup())
        return;
    const QString caption = graphWindow ? graphWindow->caption() : QString();
    const double dt = samplingStep(document);
    if (!document->xColumnsRegular || !document->xIntervalsEqual || dt == 0.0 || !std::isfinite(dt)) {
        warn(translated("Warning"),
             translated("Can't calculate power spectrum for the file '%1' \nbecause one or more traces do not have "
                        "x-axis data spaced at a constant sample interval, \nor because some traces have different "
                        "sample intervals from other traces.")
                 .arg(caption));
        return;
    }
    QPointer<GraphView> view(this);
    if (!getPowerSpectrumConversionRange() || !view)
        return;
    calculatePowerSpectrum();
}

bool GraphView::getPowerSpectrumConversionRange()
{
    GraphPreferences& prefs = graphPreferences();
    return getRange(translated("Power Spectrum"), prefs.powerSpectrumRangeMin, prefs.powerSpectrumRangeMax,
                    prefs.powerSpectrumRangeMinFraction, prefs.powerSpectrumRangeMaxFraction, powerSpectrumRangeMin,
                    powerSpectrumRangeMax, prefs.powerSpectrumAllGroups, powerSpectrumAllGroups, true);
}

void GraphView::calculatePowerSpectrum()
{
    if (!document || !frontGroupView)
        return;
    QString caption = graphWindow ? graphWindow->caption() : QString();
    QString title = QStringLiteral("Calculate power spectrum  ");
    emit writeFileName(caption, title);

    const double dt = samplingStep(document);
    const long long last = std::max(0, document->longestColumnLength - 1);
    auto index = [&](double x) {
        return (long long)std::clamp(std::floor((x - xDataMin) / dt + 0.5), 0.0, double(last));
    };
    long long first = index(powerSpectrumRangeMin);
    long long end = index(powerSpectrumRangeMax);
    if (first > end)
        std::swap(first, end);
    const long long count = end - first + 1;

    QPointer<GraphView> view(this);
    QPointer<GraphDocument> source(document);
    bool whole = false;
    if (count > kLongRange) {
        whole = !askForSegments(this);
        if (!view || !source)
            return;
    }
    const WholeRangeRun run(whole);

    const CommandWork sharedWork;
    QProgressDialog progress(translated("Calculating power spectrum"), translated("Can't Cancel"), 0, 1, this);
    progress.setObjectName(QStringLiteral("progress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    progress.setValue(0);

    std::unique_ptr<GraphDocument> result(resultWindows() ? resultWindows()->newDocument() : nullptr);
    if (!result)
        return;
    result->comment = document->comment;
    result->notes = document->notes;
    const long long n = segmentLength(count);
    const double step = 1.0 / (double(n) * dt);
    result->appendXColumn(seriesXColumn(translated("Frequency"), frequencyUnits(xAxisUnits), step, step, n / 2));

    QList<Group*> groups;
    if (powerSpectrumAllGroups) {
        for (GroupView* panel : std::as_const(groupViews))
            if (panel && !panel->hidden && panel->group)
                groups.append(panel->group);
    } else if (frontGroupView->group) {
        groups.append(frontGroupView->group);
    }
    for (Group* group : std::as_const(groups)) {
        convertGroupToPowerSpectrum(group, result.get());
        if (!view || !source)
            return;
    }
    progress.setValue(1);
    result->createGroupsFromTraceGroupNumbers();
    openResult(*this, result.release(), "Power Spectrum", [](GraphView& shown) {
        shown.groupAxisTitlesDisplayed = true;
        shown.verticalYTitles = true;
        shown.axesDisplayed = true;
        shown.xScaleBarsDisplayed = false;
        shown.yScaleBarsDisplayed = false;
        shown.xLogAxis = true;
        shown.yLogAxis = true;
    });
}

void GraphView::convertGroupToPowerSpectrum(Group* group, GraphDocument* result)
{
    if (!group || !result)
        return;
    QPointer<GraphView> view(this);
    for (int i = 0; i < episodeCount; ++i) {
        if (skipEpisodeAtIndex(i, false) || i >= group->traces.size())
            continue;
        if (Trace* trace = group->traces.at(i))
            convertTraceToPowerSpectrum(trace, result);
        if (!view || !document)
            return;
    }
}

void GraphView::convertTraceToPowerSpectrum(Trace* trace, GraphDocument* result)
{
    if (!trace || !result || !document || !trace->yColumn || !trace->yColumn->dataArray || result->xColumns.isEmpty())
        return;
    const double dt = samplingStep(document);
    int i1 = 0;
    int i2 = 0;
    trace->xAxisRangeToColumnIndex(powerSpectrumRangeMin, powerSpectrumRangeMax, i1, i2);
    trace->checkMinMaxIndex(i1, i2);
    const long long n = (long long)i2 - i1 + 1;
    if (n < 2 || (unsigned)i2 >= trace->yColumn->dataArray->size())
        return;
    const Variable* y = trace->yColumn->dataArray;
    const long long segment = segmentLength(n);
    SpectrumWork& work = spectrumWork();
    double* input = work.inputFor(std::min(segment, n));
    std::unique_ptr<Variable, ReleaseArray> spectrum(new Variable(VariableType(VariableType::DoubleArray)));
    if (!input) {
        memoryError();
        return;
    }
    // The column's values: the powers scaled to a density, averaged over the segments.
    const double* powers = input;
    long long segments = 1;
    int length = 0;
    QPointer<GraphView> view(this);
    // The segments are read from the trace between transforms, which process events.
    QPointer<GraphDocument> source(document);
    std::optional<std::vector<double>> sum;
    if (segment < n) {
        segments = n / segment;
        sum = workingArray<double>(segment / 2 + 2);
        if (!sum) {
            memoryError();
            return;
        }
        for (long long s = 0; s < segments; ++s) {
            copyValues(*y, i1 + s * segment, segment, input);
            length = int(segment);
            if (work.engine.PowerSpectrum(length, input, false) != 0) {
                noSpectrumMemory();
                return;
            }
            if (!view || !source)
                return;
            for (int k = 0; k < length; ++k)
                (*sum)[size_t(k)] += input[k];
        }
        powers = sum->data();
    } else {
        copyValues(*y, i1, n, input);
        length = int(n);
        if (work.engine.PowerSpectrum(length, input, false) != 0) {
            noSpectrumMemory();
            return;
        }
        if (!view || !source)
            return;
    }
    if (length < 1)
        return;
    if (!spectrum->allocateUninitialised(unsigned(length))) {
        memoryError();
        return;
    }
    double* values = spectrum->doubleData();
    const double scale = dt / length;
    if (segments > 1)
        for (int k = 0; k < length; ++k)
            values[k] = powers[k] / double(segments) * scale;
    else
        for (int k = 0; k < length; ++k)
            values[k] = powers[k] * scale;

    // A segment length other than the shared column's gets a frequency column of its own.
    XColumn* frequencies = result->xColumns.first();
    const double sharedStep = frequencies->deltaX();
    const double step = 1.0 / (double(segment) * dt);
    if (!(std::fabs(step - sharedStep) <= 1e-9 * std::fabs(step))) {
        frequencies = seriesXColumn(frequencies->getTitle(), frequencies->getUnits(), step, step, length);
        result->appendXColumn(frequencies);
    }
    auto* column = new Column(spectrum.release());
    column->setTitle(translated("Power"));
    column->setUnits(powerUnits(trace->yColumn->getUnits()));
    result->appendColumn(column);
    Trace* made = appendTrace(*result, frequencies, column, trace->groupNumber);
    made->color = trace->color;
    made->lineThickness = trace->lineThickness;
    made->showLine = true;
    made->showSymbols = false;
    made->showHistogram = false;
}
