// Event detection built-ins: detection traces from a template or a second
// signal slid along the data, and the finders that pick events out of a
// trace by peaks, thresholds and separations.

#include "interpreter/Macro.h"

#include "interpreter/builtins/BuiltInSupport.h"
#include "interpreter/builtins/SignalCores.h"
#include "interpreter/builtins/SignalSupport.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

using builtIns::ArrayArgument;
using builtIns::copyValues;
using builtIns::readArrayArgument;
using builtIns::reportNoMemory;
using builtIns::variableOf;

namespace {

// Reads (data, template, out1, out2) and writes both detection traces.
void detectEvents(Macro &m, bool scaled)
{
    // Template matching runs in three stages: the inputs are copied, both outputs are remade as
    // doubles with one row per template, and each template then fills its own row of n points in
    // each output.
    ArrayArgument dataArgument;
    ArrayArgument templateArgument;
    ArrayArgument out1Argument;
    ArrayArgument out2Argument;
    out1Argument.anyKind = true;
    out2Argument.anyKind = true;
    if (!builtIns::readArguments(m, dataArgument, templateArgument, out1Argument, out2Argument))
        return;
    // Data, templates and the template shape are read before either output is remade, because an
    // output argument may name the same array as an input.
    std::vector<double> x;
    std::vector<double> templates;
    if (!copyValues(dataArgument.view, x, false)
        || !copyValues(templateArgument.view, templates, false)) {
        reportNoMemory(m);
        return;
    }
    const Variable &shape = templateArgument.view;
    // When scaling, only an exactly two-dimensional array counts as a set of templates; without
    // scaling, more dimensions also count and the first two sizes are used. Any other array is one
    // template made of all its elements.
    const bool rowsOfTemplates = scaled ? shape.dimensionCount == 2 : shape.dimensionCount >= 2;
    qint64 rows = 1;
    qint64 length = qint64(templates.size());
    if (rowsOfTemplates) {
        rows = qMax(shape.dimensionSizes[0], 0);
        length = qMax(shape.dimensionSizes[1], 0);
        // Keeps the copy_n below within the copied values: a shape of 4 by 10 with only 35 values
        // gives 35 / 10 = 3 whole rows.
        if (length > 0 && rows * length > qint64(templates.size()))
            rows = qint64(templates.size()) / length;
    }
    const qint64 n = qint64(x.size());
    Variable *out1 = variableOf(m, out1Argument);
    if (!out1 || !builtIns::makeDoubleArray(*out1, rows, n, rowsOfTemplates)) {
        reportNoMemory(m);
        return;
    }
    Variable *out2 = variableOf(m, out2Argument);
    if (!out2 || !builtIns::makeDoubleArray(*out2, rows, n, rowsOfTemplates)) {
        reportNoMemory(m);
        return;
    }
    // The raw pointers are taken only after both arrays have been remade, since remaking an array
    // can move its storage.
    double *o1 = out1->doubleData();
    double *o2 = out2->doubleData();
    if (!o1 || !o2)
        return;
    std::vector<double> row;
    try {
        row.resize(std::size_t(length));
    } catch (const std::bad_alloc &) {
        reportNoMemory(m);
        return;
    }
    for (qint64 k = 0; k < rows; ++k) {
        std::copy_n(templates.begin() + k * length, length, row.begin());
        if (scaled) {
            // These starting values serve an empty template, for which max_element would return an
            // end iterator that must not be read.
            double most = 0.0;
            double least = 0.0;
            if (!row.empty()) {
                most = *std::max_element(row.begin(), row.end());
                least = *std::min_element(row.begin(), row.end());
            }
            // The largest magnitude becomes 1 and signs are kept: -4, 1, 2 is divided by 4 and
            // becomes -1, 0.25, 0.5.
            const double peak = std::max(std::fabs(most), std::fabs(least));
            for (double &t : row)
                t /= peak;
        }
        // Output rows lie one after another, so template k writes from element k * n of each
        // trace.
        signalCores::templateMatch(x.data(), n, row.data(), length, scaled, o1 + k * n, o2 + k * n);
    }
}

// The peak search of FindEvents from position, which moves to where the
// next search starts; true for a peak that ended before end.
bool findNextPeak(const std::vector<double> &data, qint64 &position, qint64 end, double threshold,
    double fraction, qint64 &start, qint64 &peakIndex)
{
    // Works in two phases: wait for a rise above the running minimum, then follow the highest
    // sample above threshold until the trace falls below fraction of it. With threshold 3,
    // fraction 0.5 and data 1, 1, 4, 6, 2 from position 0, the 4 starts the peak (2 > 1), the 6
    // becomes its top and the 2 ends it (2 < 3). That gives peakIndex 3 and start 2.
    const qint64 from = position;
    // A start outside the data also moves position past end, so a caller looping on the result
    // stops here.
    if (from < 0 || from >= qint64(data.size())) {
        position = end + 1;
        return false;
    }
    double minimum = data[std::size_t(from)];
    double peakValue = 0.0;
    bool inPeak = false;
    bool ended = false;
    peakIndex = -1;
    qint64 i = from + 1;
    for (; i < end; ++i) {
        const double v = data[std::size_t(i)];
        if (!inPeak) {
            minimum = std::min(minimum, v);
            // The sample that reveals the rise only switches the phase; the continue means it is
            // never itself taken as the peak. The minimum already includes v when the two are
            // compared.
            inPeak = v > 0.0 && fraction * v > minimum;
            continue;
        }
        // The strict comparison with peakValue keeps the first of several equal maxima.
        if (v > threshold && v > peakValue) {
            peakValue = v;
            peakIndex = i;
        }
        // A peak can end only once some sample has passed the threshold; until then peakValue is 0
        // and the search goes on, however far the trace falls.
        if (peakValue > 0.0 && v < fraction * peakValue) {
            ended = true;
            break;
        }
    }
    // The next search starts one sample after the one that ended this peak. As i is below end, the
    // new position is at most end, and a search from there finds nothing, so repeated calls
    // finish.
    position = ended ? i + 1 : end + 1;
    if (!ended)
        return false;
    // Walks back from the peak to the nearest sample below threshold; the event starts just after
    // it, but no earlier than the second sample of this search.
    qint64 j = peakIndex - 1;
    while (j > from && !(data[std::size_t(j)] < threshold))
        --j;
    start = std::max(j + 1, from + 1);
    return true;
}

// The events of one row of FindTemplateEvents: their peak indexes.
void scanRow(const double *v, qint64 n, double threshold, double fraction, qint64 separation,
    std::vector<qint64> &peaks)
{
    // The first event needs no preceding rise: the trace may already be high at its first point.
    // Only a later fall to fraction of the peak, equality included, confirms it.
    double peak = 0.0;
    qint64 peakIndex = -1;
    qint64 j = 0;
    for (; j < n; ++j) {
        if (v[j] > threshold && v[j] > peak) {
            peak = v[j];
            peakIndex = j;
        }
        if (peak > 0.0 && v[j] <= fraction * peak)
            break;
    }
    // Without that fall the row yields no events at all, whereas a later peak cut off by the limit
    // is still recorded below.
    if (j >= n)
        return;
    peaks.push_back(peakIndex);
    // Later events are sought only up to separation points before the row's end, while the first
    // one may use the whole row.
    const qint64 limit = std::clamp<qint64>(n - separation, 0, n);
    // Each pass takes its baseline from the sample that ended the previous event. With fraction
    // 0.5, threshold 4, separation 0 and 0, 5, 8, 3, 2, 7, 3, the 3 ends the event at index 2, the
    // minimum drops to 2, and the 7 counts because 2 < 3.5, so index 5 is recorded next.
    while (j < n) {
        double minimum = v[j];
        peak = 0.0;
        peakIndex = -1;
        qint64 i = j + 1;
        bool ended = false;
        for (; i < limit; ++i) {
            const double w = v[i];
            minimum = std::min(minimum, w);
            // With a fraction of 0 the product could never exceed a minimum of 0, so the trace
            // must instead have come down to 0. This relies on the caller having raised negative
            // values to 0.
            const bool rose = fraction > 0.0 ? minimum < fraction * w : minimum <= 0.0;
            if (rose && w > threshold && w > peak) {
                peak = w;
                peakIndex = i;
            }
            if (peak > 0.0 && w <= fraction * peak) {
                ended = true;
                break;
            }
        }
        if (peakIndex < 0)
            return;
        peaks.push_back(peakIndex);
        if (!ended)
            return;
        j = i;
    }
}

} // namespace

void Macro::DoEventDetection() { detectEvents(*this, true); }

void Macro::DoFixedEventDetection() { detectEvents(*this, false); }

// Slides a window along both signals and writes their correlation coefficient times the mean of
// their two standard deviations. Running sums keep the cost per point constant whatever the window
// length.
void Macro::DoCorrelatedEventDetection()
{
    ArrayArgument aArgument;
    ArrayArgument bArgument;
    ArrayArgument outArgument;
    int window = 0;
    outArgument.anyKind = true;
    if (!builtIns::readArguments(*this, aArgument, bArgument, window, outArgument))
        return;
    std::vector<double> a;
    std::vector<double> b;
    if (!copyValues(aArgument.view, a, false) || !copyValues(bArgument.view, b, false)) {
        reportNoMemory(*this);
        return;
    }
    const qint64 n = qint64(a.size());
    Variable *out = variableOf(*this, outArgument);
    if (!out || !builtIns::makeDoubleArray(*out, 1, n, false)) {
        reportNoMemory(*this);
        return;
    }
    double *o = out->doubleData();
    // Zeroing first gives a defined result to the points before the first full window, to those
    // beyond a shorter second signal, and to the whole trace when the window is unusable.
    if (o)
        std::fill(o, o + n, 0.0);
    const qint64 usable = std::min<qint64>(n, qint64(b.size()));
    const qint64 w = window;
    // A window of one point would make the count - 1 divisor 0, and a window as long as the usable
    // data leaves no point after it to write to.
    if (!o || w < 2 || w >= usable)
        return;
    double Sa = 0.0, Sb = 0.0, Saa = 0.0, Sbb = 0.0, Sab = 0.0;
    // Adds point i to the five sums with sign 1 and takes it out again with sign -1, so both
    // directions must touch the same sums.
    const auto take = [&](qint64 i, double sign) {
        const double x = a[std::size_t(i)];
        const double y = b[std::size_t(i)];
        Sa += sign * x;
        Sb += sign * y;
        Saa += sign * x * x;
        Sbb += sign * y * y;
        Sab += sign * x * y;
    };
    for (qint64 i = 0; i < w; ++i)
        take(i, 1.0);
    const double count = double(w);
    // The window covers s to s + w - 1 and its result goes to the point just after it. With w = 3
    // and 5 usable points, points 0 to 2 give o[3] and points 1 to 3 give o[4]. The sums move on
    // only after the result is written.
    for (qint64 s = 0; s + w < usable; ++s) {
        const double r = (count * Sab - Sa * Sb)
            / std::sqrt((count * Saa - Sa * Sa) * (count * Sbb - Sb * Sb));
        const double sdA = std::sqrt((Saa - Sa * Sa / count) / (count - 1.0));
        const double sdB = std::sqrt((Sbb - Sb * Sb / count) / (count - 1.0));
        o[s + w] = r * (sdA + sdB) / 2.0;
        take(s, -1.0);
        take(s + w, 1.0);
    }
}

// Runs the same search twice: once to count peaks and size the output, then again from position 0
// to apply the separation rules and store events. Both passes need identical arguments, or the
// count would not bound the second pass.
void Macro::DoFindEvents()
{
    ArrayArgument dataArgument;
    ArrayArgument outArgument;
    double threshold = 0.0;
    double percent = 0.0;
    int separation = 0;
    bool keepFirst = false;
    bool recordPeaks = false;
    if (!builtIns::readArguments(*this, dataArgument, threshold, percent, separation, keepFirst,
            recordPeaks, outArgument))
        return;
    std::vector<double> data;
    if (!copyValues(dataArgument.view, data, false)) {
        reportNoMemory(*this);
        return;
    }
    Variable *out = variableOf(*this, outArgument);
    if (!out)
        return;
    const qint64 n = qint64(data.size());
    const double fraction = percent / 100.0;
    // The last separation points are not searched: 1000 points with a separation of 50 end at 950.
    // The clamp covers separations that are negative or longer than the data.
    const qint64 end = std::clamp<qint64>(n - qint64(separation), 0, n);
    qint64 found = 0;
    qint64 position = 0;
    qint64 start = 0;
    qint64 peak = 0;
    while (n > 0 && findNextPeak(data, position, end, threshold, fraction, start, peak))
        ++found;
    if (found == 0) {
        builtIns::resizeKeeping(*out, 0);
        return;
    }
    // The output only grows at this point; it is cut to the number of events kept once they are
    // known.
    if (qint64(out->size()) < found + 1 && !builtIns::resizeKeeping(*out, found + 1)) {
        reportNoMemory(*this);
        return;
    }
    std::vector<qint64> recorded(std::size_t(found + 1), 0);
    qint64 count = 0;
    // Makes the distance test pass for the first peak, which lies at an index above 0.
    qint64 last = -qint64(separation);
    position = 0;
    while (findNextPeak(data, position, end, threshold, fraction, start, peak)) {
        // Without keepFirst, a peak too close to the last recorded event removes that event, and
        // the test below then rejects the newcomer too. With separation 100 and recorded peaks at
        // 200, 250 and 500, only 500 remains; with keepFirst, 200 and 500 do.
        if (count > 0 && !keepFirst && peak - recorded[std::size_t(count - 1)] < separation)
            --count;
        const qint64 event = recordPeaks ? peak : start;
        if (peak - last > separation) {
            recorded[std::size_t(count)] = event;
            out->set(unsigned(count), double(event));
            ++count;
        }
        // Rejected events move last as well, so spacing is measured from the preceding detection.
        // With keepFirst and peaks at 200, 280 and 360, a separation of 100 rejects 360 although
        // it is 160 from the event kept.
        last = event;
    }
    builtIns::resizeKeeping(*out, count);
}

void Macro::DoFindTemplateEvents()
{
    ArrayArgument criterionArgument;
    ArrayArgument errorArgument;
    ArrayArgument offsetsArgument;
    ArrayArgument positionsArgument;
    ArrayArgument rowsArgument;
    double threshold = 0.0;
    double percent = 0.0;
    int separation = 0;
    bool keepFirst = false;
    if (!builtIns::readArguments(*this, criterionArgument, threshold, percent, separation,
            keepFirst, errorArgument, offsetsArgument, positionsArgument, rowsArgument))
        return;
    const Variable &criterion = criterionArgument.view;
    const Variable &error = errorArgument.view;
    const bool twoDimensional = criterion.dimensionCount == 2;
    qint64 rowCount = 1;
    qint64 n = criterion.size();
    if (twoDimensional) {
        rowCount = qMax(criterion.dimensionSizes[0], 0);
        n = qMax(criterion.dimensionSizes[1], 0);
        // Errors are looked up with the criterion's row and column, so the two shapes must agree;
        // a mismatch ends the call quietly with the outputs untouched.
        if (error.dimensionCount != 2 || error.dimensionSizes[0] != criterion.dimensionSizes[0]
            || error.dimensionSizes[1] != criterion.dimensionSizes[1])
            return;
    } else if (error.size() != criterion.size()) {
        return;
    }
    // Each row needs its own offset, and both arrays must hold all rowCount * n values that the
    // scan will index.
    if (offsetsArgument.view.type.code != VariableType::IntArray
        || qint64(offsetsArgument.view.size()) < rowCount
        || rowsArgument.view.type.code != VariableType::ShortArray || n == 0
        || rowCount * n > qint64(criterion.size()) || rowCount * n > qint64(error.size()))
        return;
    std::vector<double> values;
    std::vector<double> errors;
    std::vector<double> offsets;
    if (!copyValues(criterion, values, false) || !copyValues(error, errors, false)
        || !copyValues(offsetsArgument.view, offsets, false)) {
        reportNoMemory(*this);
        return;
    }
    // Raises negative values to 0, and NaN too because it fails the comparison; scanRow's test for
    // a fraction of 0 depends on this.
    for (double &v : values)
        v = v > 0.0 ? v : 0.0;
    const double fraction = percent / 100.0;

    // Events in the order of the scan, with the separation rules.
    std::vector<qint64> peaks;
    std::vector<qint64> rowOf;
    std::vector<qint64> found;
    for (qint64 row = 0; row < rowCount; ++row) {
        found.clear();
        scanRow(values.data() + row * n, n, threshold, fraction, separation, found);
        for (std::size_t e = 0; e < found.size(); ++e) {
            // The first event of each row always passes; later ones are measured from the
            // preceding detection of the same row, whether or not that one was kept.
            if (e == 0 || found[e] - found[e - 1] > separation) {
                peaks.push_back(found[e]);
                rowOf.push_back(row);
            } else if (!keepFirst && !peaks.empty()) {
                peaks.pop_back();
                rowOf.pop_back();
            }
        }
    }
    // The same event found by rows within 10 points: the larger error goes.
    if (twoDimensional) {
        const auto errorAt
            = [&](std::size_t e) { return errors[std::size_t(rowOf[e] * n + peaks[e])]; };
        std::size_t e = 0;
        while (e < peaks.size()) {
            bool examinedRemoved = false;
            for (std::size_t f = e + 1; f < peaks.size();) {
                if (rowOf[f] == rowOf[e] || std::llabs(peaks[f] - peaks[e]) > 10) {
                    ++f;
                    continue;
                }
                // On equal errors the later entry goes. For example, row 0 at 120 with error 0.8
                // and row 1 at 126 with error 0.3 are 6 points apart, so the row 0 entry is
                // erased.
                const std::size_t gone = errorAt(e) > errorAt(f) ? e : f;
                peaks.erase(peaks.begin() + qint64(gone));
                rowOf.erase(rowOf.begin() + qint64(gone));
                if (gone == e) {
                    examinedRemoved = true;
                    break;
                }
            }
            // After an erase the next entry slides into the freed index, so neither e nor f
            // advances past a removal.
            if (!examinedRemoved)
                ++e;
        }
    }
    std::vector<qint64> positions(peaks.size());
    // The row's offset turns a peak index into a position: a peak at 126 with offset 15 gives 111.
    for (std::size_t e = 0; e < peaks.size(); ++e)
        positions[e] = peaks[e] - qint64(offsets[std::size_t(rowOf[e])]);
    // Indexes are sorted rather than the values, so each position stays paired with its row.
    // Sorting needs a two-dimensional criterion and at least three events; otherwise scan order
    // stands, as it does between equal positions.
    std::vector<std::size_t> order(peaks.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    if (twoDimensional && order.size() >= 3)
        std::stable_sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });

    Variable *positionsOut = variableOf(*this, positionsArgument);
    Variable *rowsOut = variableOf(*this, rowsArgument);
    const qint64 count = qint64(order.size());
    if (!positionsOut || !rowsOut || !builtIns::resizeKeeping(*positionsOut, count)
        || !builtIns::resizeKeeping(*rowsOut, count)) {
        reportNoMemory(*this);
        return;
    }
    for (qint64 e = 0; e < count; ++e) {
        const std::size_t from = order[std::size_t(e)];
        positionsOut->set(unsigned(e), double(positions[from]));
        rowsOut->set(unsigned(e), double(rowOf[from]));
    }
}
