// Histograms: amplitude histograms or probability densities of the traces in an X range,
// with bootstrap error bars, a 95 % band and resampled histograms, in a new window.

#include "analysis/HistogramDialog.h"
#include "analysis/NewGraphSupport.h"
#include "analysis/ResultWindows.h"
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
#include "graph-view/ViewEnvironment.h"
#include "numerics/RandomNumbers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

using namespace newgraphs;

namespace {

// The percentile indices in convertTraceToHistogram (4, 32, 166 and 194) are positions among this
// many sorted counts, so they have to change together with it.
constexpr int kBootstrapCount = 200;
// Applies to the bins between the smallest and largest value when the range has to be taken first;
// beyond it the trace counts as failed. It also bounds the bootstrap table, which holds
// kBootstrapCount counts per bin.
constexpr double kMostBins = 1e6;

// Set when a trace could not be binned for lack of memory: the command makes no window.
bool histogramFailed = false;

// Null when the dialog has no button of that name, so callers test the result before use.
QAbstractButton* button(QDialog* dialog, const char* name)
{
    return dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

QLineEdit* field(QDialog* dialog, const char* name)
{
    return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
}

// The Y span of the front panel in its displayed units.
double frontSpan(const GraphView& view)
{
    const GroupView* panel = view.frontGroupView;
    return panel ? (panel->yDisplayMax - panel->yDisplayMin) * panel->yDisplayScale : 0.0;
}

// The bin of a value, as a double so that no conversion can overflow.
double binOf(double y, double w, bool centred)
{
    // Centred bin k covers (k - 0.5)w up to (k + 0.5)w, aligned bin k covers kw up to (k + 1)w,
    // the upper edge excluded. With w = 2, the value 3 falls in centred bin floor(2.0) = 2 and in
    // aligned bin floor(1.5) = 1.
    return centred ? std::floor(y / w + 0.5) : std::floor(y / w);
}

// How a bin is had from the product of a value and the reciprocal width.
enum class Quotient {
    Exact,   // the width is a power of two: the product is the quotient
    Checked, // the product is within a few rounding errors of the quotient
    Divided, // the reciprocal is below the normal range and has lost digits
};

// binOf() with a multiply by the reciprocal width in place of the division. A checked
// product gives the quotient's floor unless it lies within its rounding errors of a whole
// number; there the division decides.
template <Quotient Q, bool Centred>
struct Binner {
    // Both template arguments are repeated as constants so that countInWindow(), which knows only
    // the binner's type, can pick its path at compile time.
    static constexpr Quotient quotient = Q;
    static constexpr bool centred = Centred;
    double w;
    double reciprocal;

    // The value in bin units: its floor is the bin when decided() says so.
    double scaled(double y) const
    {
        const double p = y * reciprocal;
        return Centred ? p + 0.5 : p;
    }

    // Whether k, the floor of t = scaled(y), is surely binOf(y).
    bool decided(double t, double k) const
    {
        if constexpr (Q == Quotient::Exact)
            return true;
        // d is the distance above the whole number k. The margin grows with t because the rounding
        // errors of the reciprocal and the product do. For y = 0.3 and w = 0.1 the product is 3.0,
        // so d = 0 is not decided; the division gives 2.9999999999999996 and hence bin 2, not 3.
        // The small constant keeps t = 0 undecided as well. NaN and infinite values fail the
        // comparisons and go to the division.
        const double d = t - k;
        const double margin = 2e-15 * std::fabs(t) + (Centred ? 5e-16 : 1e-300);
        return d > margin && d < 1.0 - margin;
    }

    double operator()(double y) const
    {
        if constexpr (Q != Quotient::Divided) {
            const double t = scaled(y);
            const double k = std::floor(t);
            if (decided(t, k)) [[likely]]
                return k;
        }
        return binOf(y, w, Centred);
    }
};

// The binner for a width (> 0 and finite) and alignment, chosen once per trace.
class BinRule
{
public:
    // Expects a width above 0 and finite; convertTraceToHistogram passes 1.0 in place of an
    // unusable one.
    BinRule(double width, bool centred)
        : w(width)
        , reciprocal(1.0 / width)
        , centred(centred)
    {
        int exponent = 0;
        // frexp() returns a fraction from 0.5 up to 1, and exactly 0.5 only for a power of two:
        // 0.25 is 0.5 times 2 to the -1. The finite test comes first because the reciprocal of an
        // extremely small width overflows; such a width then takes the Divided path, since
        // infinity is not normal.
        if (std::isfinite(reciprocal) && std::frexp(width, &exponent) == 0.5)
            quotient = Quotient::Exact;
        else if (!std::isnormal(reciprocal))
            quotient = Quotient::Divided;
    }

    // Calls f with the binner.
    template <typename F>
    void apply(F&& f) const
    {
        // Turns the run-time choice into one of six binner types, so that a loop inside f is
        // compiled for each type and does not choose again at each value. f must return the same
        // type for all six.
        switch (quotient) {
        case Quotient::Exact:
            return centred ? f(Binner<Quotient::Exact, true>{w, reciprocal})
                           : f(Binner<Quotient::Exact, false>{w, reciprocal});
        case Quotient::Checked:
            return centred ? f(Binner<Quotient::Checked, true>{w, reciprocal})
                           : f(Binner<Quotient::Checked, false>{w, reciprocal});
        case Quotient::Divided:
            return centred ? f(Binner<Quotient::Divided, true>{w, reciprocal})
                           : f(Binner<Quotient::Divided, false>{w, reciprocal});
        }
    }

private:
    double w;
    double reciprocal;
    bool centred;
    Quotient quotient = Quotient::Checked;
};

// Counts of one histogram of the m values (or of m draws from them with replacement).
void countBins(const double* values, size_t m, const BinRule& rule, double firstBin, long long bins,
               qint32* counts, unsigned* seed)
{
    // Adds to counts without clearing them, so the caller hands over zeroed storage of at least
    // bins entries. A null seed counts each value once; otherwise m values are drawn by random
    // index.
    rule.apply([&](auto bin) {
        for (size_t i = 0; i < m; ++i) {
            size_t index = i;
            // The minimum keeps the index inside the array should the scaled random number reach
            // m. With m = 0 the loop does not run, so m - 1 cannot wrap.
            if (seed)
                index = std::min(size_t(double(m) * randomNumber(seed)), m - 1);
            // Positions are compared as doubles before the conversion to an index. NaN fails the
            // first test and infinities fail one of the two, so non-finite values are left out.
            const double k = bin(values[index]) - firstBin;
            if (k >= 0 && k < double(bins))
                ++counts[size_t(k)];
        }
    });
}

// Bin counts of the finite values in one pass, without their range: the counts go into a
// window of bins around the first finite value's bin, and the first and last filled bins
// of the window become the histogram's. False, with the outputs unset, when a finite value
// falls outside the window or the first bin is too far out for whole-number arithmetic;
// the caller then takes the range first. False too when no value is finite.
template <typename Bin>
bool countInWindow(const double* values, size_t m, Bin bin, std::vector<qint32>& counts, double& firstBin)
{
    size_t i = 0;
    while (i < m && !std::isfinite(values[i]))
        ++i;
    if (i == m)
        return false;
    const double start = bin(values[i]);
    // Below this bound whole numbers, and the window edges computed from them, are exact in a
    // double and fit a long long. The negated form also turns away NaN.
    if (!(std::fabs(start) < 1e15))
        return false;
    // Wide enough for the bins of a usual histogram, small enough to clear for a short trace.
    const long long width = std::clamp((long long)(4 * m), 1024LL, 65536LL);
    // The window holds bins low up to high - 1. For m = 100 the width is raised from 400 to 1024;
    // with start = 10, low is -502 and high is 522.
    const double low = start - double(width / 2);
    const double high = low + double(width);
    std::vector<qint32> window(size_t(width), 0);
    qint32* tally = window.data();
    const long long lowBin = (long long)low;
    for (; i < m; ++i) {
        const double y = values[i];
        // Here the reciprocal is of no use, so the bin itself comes from the division and is
        // compared with the window. A non-finite value is skipped; a finite one outside gives up
        // the whole pass.
        if constexpr (Bin::quotient == Quotient::Divided) {
            const double k = bin(y);
            if (k >= low && k < high)
                ++tally[(long long)k - lowBin];
            else if (std::isfinite(y))
                return false;
        } else {
            // The floor in whole numbers: the window's bounds are whole, so t lies inside it
            // exactly when its floor does.
            const double t = bin.scaled(y);
            // A product that rounds to just outside the window, though its true bin is inside,
            // only sends the caller to the slower range pass; the counts stay right.
            if (t >= low && t < high) [[likely]] {
                // The conversion cuts toward zero, which is one too high for negative fractions: t
                // = -2.5 gives -2, and since -2 > -2.5 one is taken off, giving -3.
                long long k = (long long)t;
                k -= (long long)(double(k) > t);
                // The division can move the bin by one across the window's edge, so the bounds are
                // tested again; without this, bin high would be written one past the end of the
                // tally.
                if (!bin.decided(t, double(k))) {
                    const double exact = binOf(y, bin.w, Bin::centred);
                    if (!(exact >= low && exact < high))
                        return false;
                    k = (long long)exact;
                }
                ++tally[k - lowBin];
            } else if (std::isfinite(y)) {
                return false;
            }
        }
    }
    // At least the first finite value has been counted, so both searches find a filled bin. base()
    // of the reverse search points one past the last filled bin. With low = -502 and filled bins
    // from index 500 to 520, firstBin is -2 and 21 counts are kept, empty bins between them
    // included.
    const auto first = std::find_if(window.begin(), window.end(), [](qint32 c) { return c != 0; });
    const auto last = std::find_if(window.rbegin(), window.rend(), [](qint32 c) { return c != 0; }).base();
    firstBin = low + double(first - window.begin());
    counts.assign(first, last);
    return true;
}

} // namespace

void GraphView::convertToHistogram()
{
    if (!hasFrontGroup())
        return;
    // The view can be destroyed while a dialog is open, so it is tested after each one, before
    // another member is used. Options accepted in the first dialog stay stored even if the range
    // step returns false.
    QPointer<GraphView> view(this);
    if (!getHistogramConversionOptions() || !view || !getHistogramConversionRange() || !view)
        return;
    calculateHistogram();
}

bool GraphView::getHistogramConversionOptions()
{
    std::unique_ptr<QDialog> dialog(new HistogramDialog);
    GraphPreferences& prefs = graphPreferences();
    const long long longest = document ? document->longestColumnLength : 0;
    binWidth = histogramBinWidth(binWidth, frontSpan(*this), longest);

    // Of each pair of alternatives only the one to be selected is set; reading back looks at one
    // button of the pair.
    if (QAbstractButton* box = button(dialog.get(), simpleHistogram ? "simpleHistogram" : "probabilityDensityFunction"))
        box->setChecked(true);
    // An untouched width is read back as it was stored, not as the digits shown.
    BoundNumber shownWidth;
    if (QLineEdit* width = field(dialog.get(), "binWidth"))
        width->setText(shownWidth.write(binWidth, viewEnvironment().significantFigures()));
    if (auto* units = dialog->findChild<QLabel*>(QStringLiteral("binWidthUnits")))
        units->setText(frontGroupView ? frontGroupView->yDisplayUnits.convertToString(false) : QString());
    if (QAbstractButton* box = button(dialog.get(), zeroCenteredBins ? "zeroCenteredBins" : "zeroAlignedBins"))
        box->setChecked(true);
    if (QAbstractButton* box = button(dialog.get(), "errorBars"))
        box->setChecked(includeHistogramErrorBars);
    if (QAbstractButton* box = button(dialog.get(), "confidenceIntervals"))
        box->setChecked(includeHistogramConfidenceIntervals);
    if (QAbstractButton* box = button(dialog.get(), "resampledHistograms"))
        box->setChecked(includeResampledHistogram);
    if (QLineEdit* times = field(dialog.get(), "resampleNTimes"))
        times->setText(QString::number(numberOfTimesToResample));

    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::histogramDialogLocationX;
    placement.locationY = &GraphPreferences::histogramDialogLocationY;
    placement.origin = OptionDialogPlacement::Origin::View;
    QPointer<GraphView> view(this);
    // When the view has gone, the function returns before it touches a member.
    if (runOptionDialog(dialog.get(), this, placement) != QDialog::Accepted || !view)
        return false;

    // A control missing from the dialog leaves its setting as it was.
    auto checked = [&](const char* name, bool current) {
        QAbstractButton* box = button(dialog.get(), name);
        return box ? box->isChecked() : current;
    };
    simpleHistogram = checked("simpleHistogram", simpleHistogram);
    zeroCenteredBins = checked("zeroCenteredBins", zeroCenteredBins);
    includeHistogramErrorBars = checked("errorBars", includeHistogramErrorBars);
    includeHistogramConfidenceIntervals = checked("confidenceIntervals", includeHistogramConfidenceIntervals);
    includeResampledHistogram = checked("resampledHistograms", includeResampledHistogram);
    if (QLineEdit* width = field(dialog.get(), "binWidth"))
        binWidth = shownWidth.read(width->text().trimmed(), width->isModified());
    // The histogram this OK starts divides by the width: one that is no usable number takes
    // the width the opening rule would give.
    if (!(binWidth > 0.0) || !std::isfinite(binWidth))
        binWidth = histogramBinWidth(binWidth, frontSpan(*this), longest);
    if (QLineEdit* times = field(dialog.get(), "resampleNTimes"))
        numberOfTimesToResample = NumberFields::readInteger(times->text().trimmed());
    // The preferences receive the corrected width, so the view and the preferences agree after OK.
    // The resample count is stored as read; a negative one is treated as 0 when the histogram is
    // made.
    prefs.binWidth = binWidth;
    prefs.simpleHistogram = simpleHistogram;
    prefs.zeroCenteredBins = zeroCenteredBins;
    prefs.includeHistogramErrorBars = includeHistogramErrorBars;
    prefs.includeHistogramConfidenceIntervals = includeHistogramConfidenceIntervals;
    prefs.includeResampledHistogram = includeResampledHistogram;
    prefs.numberOfTimesToResample = numberOfTimesToResample;
    return true;
}

bool GraphView::getHistogramConversionRange()
{
    GraphPreferences& prefs = graphPreferences();
    // The two limits may arrive in either order; convertTraceToHistogram sorts them.
    return getRange(translated("Bin Data Values"), prefs.histogramRangeMin, prefs.histogramRangeMax,
                    prefs.histogramRangeMinFraction, prefs.histogramRangeMaxFraction, histogramRangeMin,
                    histogramRangeMax, prefs.histogramAllGroups, histogramAllGroups, true);
}

void GraphView::calculateHistogram()
{
    if (!document || !frontGroupView)
        return;
    // The unique_ptr owns the new document until release() hands it to openResult(), so an early
    // return deletes it.
    std::unique_ptr<GraphDocument> result(resultWindows() ? resultWindows()->newDocument() : nullptr);
    if (!result)
        return;
    result->comment = document->comment;
    result->notes = document->notes;

    // The flag outlives a command, so it is cleared before the first trace.
    histogramFailed = false;
    if (histogramAllGroups) {
        // The loop walks a copy of the list and so does not depend on groupViews staying
        // unchanged.
        const QList<GroupView*> panels(groupViews.begin(), groupViews.end());
        for (GroupView* panel : panels)
            if (panel && !panel->hidden && !histogramFailed)
                convertGroupToHistogram(panel->group, result.get());
    } else {
        convertGroupToHistogram(frontGroupView->group, result.get());
    }
    // One failed trace discards the whole result, including traces already converted. Besides a
    // failed allocation, the flag stands for too many bins or a width that cannot be used.
    if (histogramFailed) {
        memoryError();
        return;
    }
    // Runs after all traces are in, because the groups are built from the group numbers those
    // traces took from their sources.
    result->createGroupsFromTraceGroupNumbers();

    QString caption = graphWindow ? graphWindow->caption() : QString();
    QString title = QStringLiteral("Convert to histogram  ");
    emit writeFileName(caption, title);
    openResult(*this, result.release(), simpleHistogram ? "Histogram" : "PDF", [](GraphView& shown) {
        shown.axesDisplayed = true;
        shown.groupAxisTitlesDisplayed = true;
        shown.verticalYTitles = true;
        shown.xScaleBarsDisplayed = false;
        shown.yScaleBarsDisplayed = false;
        if (shown.document)
            shown.adjustEpisodeCount();
        shown.episodesDisplayed.fill(true);
    });
}

void GraphView::convertGroupToHistogram(Group* group, GraphDocument* result)
{
    if (!group || !result)
        return;
    // The episode count is the view's and the group may hold fewer traces, hence the test against
    // its size before at(). The first failure ends the loop.
    for (int i = 0; i < episodeCount && !histogramFailed; ++i) {
        if (skipEpisodeAtIndex(i, false) || i >= group->traces.size())
            continue;
        if (Trace* trace = group->traces.at(i))
            convertTraceToHistogram(trace, result);
    }
}

void GraphView::convertTraceToHistogram(Trace* trace, GraphDocument* result)
{
    if (!frontGroupView || !trace || !result || !trace->xColumn || !trace->yColumn || !trace->xColumn->dataArray ||
        !trace->yColumn->dataArray)
        return;
    try {
        Variable* xs = trace->xColumn->dataArray;
        Variable* ys = trace->yColumn->dataArray;
        // Columns of unequal length are used only as far as both have samples.
        const long long n = std::min(xs->size(), ys->size());
        const double a = std::min(histogramRangeMin, histogramRangeMax);
        const double b = std::max(histogramRangeMin, histogramRangeMax);

        // The in-range values, in order: in place when the column holds doubles.
        std::vector<double> gathered;
        const double* values = nullptr;
        size_t m = 0;
        double xMin = 0.0;
        double xMax = 0.0;
        // With every X inside the range all samples belong, whatever their order. With regular X
        // the samples in range are one run of indices. Only otherwise is each X tested.
        const bool whole = trace->xColumn->getMinMax(xMin, xMax) && xMin >= a && xMax <= b;
        if (whole || trace->xColumn->regularX()) {
            int i1 = 0;
            int i2 = int(n) - 1;
            if (!whole) {
                trace->xAxisRangeToColumnIndex(a, b, i1, i2);
                trace->checkMinMaxIndex(i1, i2);
            }
            if (n > 0 && i2 >= i1) {
                m = size_t(i2 - i1 + 1);
                // In this case values points into the column's own storage, which is read again
                // for every bootstrap draw and resampled histogram.
                if (const double* doubles = ys->doubleData()) {
                    values = doubles + i1;
                } else {
                    gathered.resize(m);
                    for (int i = i1; i <= i2; ++i)
                        gathered[size_t(i - i1)] = ys->at(unsigned(i));
                }
            }
        } else {
            for (long long i = 0; i < n; ++i) {
                const double x = xs->at(unsigned(i));
                if (x >= a && x <= b)
                    gathered.push_back(ys->at(unsigned(i)));
            }
        }
        // Also reached when nothing lies in range: m is then 0, nothing is read through the
        // pointer, and the trace adds no histogram.
        if (!values) {
            values = gathered.data();
            m = gathered.size();
        }
        double w = binWidth;
        if (!(w > 0.0) || !std::isfinite(w))
            w = histogramBinWidth(w, frontSpan(*this), document ? document->longestColumnLength : 0);
        // The width is set in displayed units while the samples are in base units: 5 at a display
        // scale of 1000 becomes 0.005. The scale can make the width unusable, so it is tested
        // after the division.
        w /= frontGroupView->yDisplayScale;
        const bool centred = zeroCenteredBins;
        const bool usableWidth = w > 0.0 && std::isfinite(w);
        const BinRule bin(usableWidth ? w : 1.0, centred);

        std::vector<qint32> counts;
        double firstBin = 0.0;
        bool counted = false;
        if (usableWidth)
            bin.apply([&](auto binner) { counted = countInWindow(values, m, binner, counts, firstBin); });
        // The range pass covers data too spread out for the window. Starting from crossed
        // infinities leaves yMin above yMax when no value is finite. That test precedes the one
        // for the width, so a trace without data does not fail the command.
        if (!counted) {
            double yMin = std::numeric_limits<double>::infinity();
            double yMax = -yMin;
            for (size_t i = 0; i < m; ++i)
                if (std::isfinite(values[i])) {
                    yMin = std::min(yMin, values[i]);
                    yMax = std::max(yMax, values[i]);
                }
            // No sample in range: no bins.
            if (!(yMin <= yMax))
                return;
            if (!usableWidth) {
                histogramFailed = true;
                return;
            }
            firstBin = binOf(yMin, w, centred);
            // Computed and checked as a double before it becomes a size. Aligned bins of width 0.5
            // for values from -1.2 to 2.3 run from floor(-2.4) = -3 to floor(4.6) = 4, which makes
            // 8.
            const double binCount = binOf(yMax, w, centred) - firstBin + 1.0;
            if (!(binCount >= 1.0 && binCount <= kMostBins)) {
                histogramFailed = true;
                return;
            }
            counts.assign(size_t(binCount), 0);
            countBins(values, m, bin, firstBin, (long long)binCount, counts.data(), nullptr);
        }
        const long long g = (long long)counts.size();
        const bool density = !simpleHistogram;
        // Divides by the number of samples and the width, so that a bar's area is its share of the
        // samples: 50 of 1000 samples in a bin 0.5 wide give 0.1. From here on w is in base units.
        const double norm = density ? 1.0 / (double(m) * w) : 1.0;

        const Column* source = trace->yColumn;
        // X marks the middle of a bin. With w = 2 and firstBin = 1 that is 2 for centred bins,
        // which cover 1 to 3, and 3 for aligned ones, which cover 2 to 4. All traces made from
        // this source share the one X column.
        const double firstX = centred ? firstBin * w : (firstBin + 0.5) * w;
        XColumn* x = seriesXColumn(source->getTitle(), source->getUnits(), firstX, w, g);
        result->appendXColumn(x);

        std::vector<double> histogram(static_cast<size_t>(g));
        for (long long k = 0; k < g; ++k)
            histogram[size_t(k)] = counts[size_t(k)] * norm;

        SIUnits none;
        none.unit.clear();
        SIUnits densityUnits = source->getUnits();
        // A density is per unit of Y, so the power changes sign; plain counts carry no unit.
        densityUnits.power = short(-densityUnits.power);
        const SIUnits& units = density ? densityUnits : none;
        const QString histogramTitle = density ? source->getTitle() + QLatin1Char(' ') + translated("PDF")
                                               : translated("Count");
        // A column that could not be made is reported as a failed allocation, so the catch below
        // handles it like the others.
        auto add = [&](const QString& title, const std::vector<double>& data) {
            Column* column = valueColumn(title, units, data.data(), g);
            if (!column)
                throw std::bad_alloc();
            result->appendColumn(column);
            return column;
        };
        Column* main = add(histogramTitle, histogram);
        Trace* made = appendTrace(*result, x, main, trace->groupNumber);
        made->color = trace->color;
        made->showSymbols = false;
        if (density) {
            made->lineThickness = trace->lineThickness;
            made->showLine = true;
            made->showHistogram = false;
        } else {
            made->showLine = false;
            made->showHistogram = true;
        }

        const bool bars = includeHistogramErrorBars;
        const bool band = includeHistogramConfidenceIntervals;
        // With no extras wanted the function ends after the main trace, before a seed is taken.
        const int resamples = includeResampledHistogram ? std::max(0, numberOfTimesToResample) : 0;
        if (!bars && !band && resamples == 0)
            return;
        // One seed serves the bootstrap and the resampled histograms, passed by address to every
        // draw.
        unsigned seed = bootstrapSeed();
        if (bars || band) {
            if (double(g) * kBootstrapCount > 0x7fffffff) {
                histogramFailed = true;
                return;
            }
            // One row of g counts per draw: bin k of draw r is at r * g + k, so with g = 50 bin 7
            // of draw 2 is entry 107. All draws use the bins of the main histogram, which makes
            // their counts comparable bin by bin.
            std::vector<qint32> boot(size_t(g) * kBootstrapCount, 0);
            for (int r = 0; r < kBootstrapCount; ++r)
                countBins(values, m, bin, firstBin, g, boot.data() + size_t(r) * size_t(g), &seed);
            // One array serves all bins in turn: it takes one bin's counts from every draw, is
            // sorted, and is read at fixed positions.
            Variable sorted{VariableType(VariableType::IntArray), unsigned(kBootstrapCount)};
            const size_t bins = static_cast<size_t>(g);
            std::vector<double> upperBar(bins), lowerBar(bins), upper95(bins), lower5(bins);
            for (long long k = 0; k < g; ++k) {
                qint32* c = sorted.intData();
                for (int r = 0; r < kBootstrapCount; ++r)
                    c[r] = boot[size_t(r) * size_t(g) + size_t(k)];
                GraphView::sortIntArray(&sorted);
                // Positions 32 and 166 of the 200 sorted counts enclose about the middle two
                // thirds. Error bars are lengths from the plotted value: with norm 1, a count of
                // 40 and sorted counts of 34 and 46, both bars are 6.
                upperBar[size_t(k)] = c[166] * norm - histogram[size_t(k)];
                lowerBar[size_t(k)] = histogram[size_t(k)] - c[32] * norm;
                // These are levels on the Y axis, not distances. Four draws lie below position 4
                // and five above position 194, which leaves about 95 % between them.
                upper95[size_t(k)] = c[194] * norm;
                lower5[size_t(k)] = c[4] * norm;
            }
            sorted.deleteArray();
            if (bars) {
                // The bars are columns attached to the main trace, whereas the band below becomes
                // two traces of its own on the same X column.
                made->positiveErrorColumn = add(translated("Upper Error Bar"), upperBar);
                made->negativeErrorColumn = add(translated("Lower Error Bar"), lowerBar);
                made->showErrorBars = true;
                made->showPositiveErrorBar = true;
                made->showNegativeErrorBar = true;
            }
            if (band) {
                for (Column* column : {add(translated("95% Confidence Level"), upper95),
                                       add(translated("5% Confidence Level"), lower5)}) {
                    Trace* limit = appendTrace(*result, x, column, trace->groupNumber);
                    limit->color = Qt::gray;
                    limit->showLine = true;
                    limit->showSymbols = false;
                    limit->showHistogram = false;
                }
            }
        }
        const bool blackSource = trace->color == QColor(Qt::black);
        for (int r = 0; r < resamples; ++r) {
            // countBins() adds to what is there, so the counts are cleared for each draw. Both
            // buffers are reused and the main histogram's numbers are lost here, which is why the
            // error bars and the band are made first.
            std::fill(counts.begin(), counts.end(), 0);
            countBins(values, m, bin, firstBin, g, counts.data(), &seed);
            for (long long k = 0; k < g; ++k)
                histogram[size_t(k)] = counts[size_t(k)] * norm;
            Trace* resampled = appendTrace(*result, x, add(histogramTitle, histogram), trace->groupNumber);
            resampled->showLine = false;
            resampled->showSymbols = true;
            resampled->symbolCode = 2;
            resampled->symbolSize = 1;
            resampled->showHistogram = false;
            // The draws take a colour that differs from a black source trace, so they can be told
            // apart from the main histogram.
            resampled->color = blackSource ? QColor(Qt::lightGray) : QColor(Qt::black);
        }
    } catch (const std::bad_alloc&) {
        // The document may now hold part of this trace's columns; calculateHistogram() sees the
        // flag and drops it whole.
        histogramFailed = true;
    }
}
