/*
 * Keeps the spacing of an X column and its regular and monotonic flags as a cache beside the
 * column's array. A change to the data only marks the cache stale, and the getters run
 * calculateDeltaX when they next find it so. A series supplies its spacing directly, while other
 * arrays are scanned once.
 */
#include "data/XColumn.h"

#include "data/SeriesArray.h"
#include "data/Variable.h"

#include <algorithm>

XColumn::XColumn(Column* source)
    : Column(source)
{
    // Without this, both columns would hold the same array.
    if (source)
        source->dataArray = nullptr;
    xFlag = true;
}

XColumn::XColumn(const QString& text, const SIUnits& columnUnits, Variable* data)
    : Column(data)
{
    title = text;
    units = columnUnits;
    xFlag = true;
    // Runs last because the conversion needs the units assigned above.
    convertToAbsoluteUnits();
}

XColumn::XColumn(Variable* data)
    : Column(data)
{
    xFlag = true;
}

// A negative n gives an empty series; converted to unsigned directly, -1 would become 4294967295.
XColumn::XColumn(double first, double increment, int n)
    : Column(new Variable(VariableType(VariableType::SeriesArray), unsigned(std::max(n, 0))))
{
    if (SeriesArray* series = dataArray->seriesArray()) {
        series->first = first;
        series->increment = increment;
    }
    xFlag = true;
    spacing = increment;
    regular = true;
    monotonic = true;
    spacingStale = false;
}

void XColumn::dataWasModified()
{
    Column::dataWasModified();
    spacingStale = true;
}

// Scaling keeps the steps' proportions, so the cached spacing is scaled too: 0.5 times 1000 gives
// 500, and a negative factor flips the sign.
void XColumn::multiplyBy(double f)
{
    if (f == 1.0 || !dataArray)
        return;
    Column::multiplyBy(f);
    spacing *= f;
}

void XColumn::setDeltaX(double newSpacing, bool isRegular, bool isMonotonic)
{
    if (newSpacing == 0.0) {
        spacingStale = true;
        return;
    }
    spacing = newSpacing;
    regular = isRegular;
    monotonic = isMonotonic;
    spacingStale = false;
}

bool XColumn::calculateDeltaX()
{
    if (!dataArray)
        return false;
    spacing = 1.0;
    regular = true;
    monotonic = true;

    if (const SeriesArray* series = dataArray->seriesArray()) {
        spacing = series->increment;
        spacingStale = false;
        return true;
    }

    // A failure from here on leaves the cache as stale as it was, so a stale column is tried again
    // at the next request.
    const unsigned n = dataArray->size();
    if (n < 2)
        return false;
    if (rangeStale && !calculateMinMax())
        return false;

    const Variable& x = *dataArray;
    double firstStep = x.at(1) - x.at(0);
    const bool rising = firstStep >= 0.0;
    if (firstStep == 0.0)
        firstStep = 1.0;

    double previous = x.at(1);
    for (unsigned i = 2; i < n; ++i) {
        const double value = x.at(i);
        if ((rising && value < previous) || (!rising && value > previous)) {
            monotonic = false;
            regular = false;
            break;
        }
        if (regular) {
            // Each step is compared with the first step; exactly 5 % is still regular.
            const double e = (value - (previous + firstStep)) / firstStep;
            if (e > 0.05 || e < -0.05)
                regular = false;
        }
        previous = value;
    }

    // The mean step, not the first: 0, 1, 3 gives 3 / 2 = 1.5, monotonic but not regular. Falling
    // 10, 8, 6 gives 4 / 2 = 2, negated to -2.
    spacing = (maximum - minimum) / double(n - 1);
    if (regular || monotonic) {
        if (!rising)
            spacing = -spacing;
        // Equal values such as 5, 5, 5 end here.
        if (spacing == 0.0)
            regular = monotonic = false;
    }
    spacingStale = false;
    return true;
}

double XColumn::deltaX()
{
    if (spacingStale && !calculateDeltaX())
        return 0.0;
    return spacing;
}

bool XColumn::regularX()
{
    if (spacingStale && !calculateDeltaX())
        return true;
    return regular;
}

bool XColumn::monotonicX()
{
    if (spacingStale && !calculateDeltaX())
        return true;
    return monotonic;
}

bool XColumn::getDeltaX(double& outSpacing, bool& outRegular, bool& outMonotonic)
{
    if (spacingStale && !calculateDeltaX())
        return false;
    outSpacing = spacing;
    outRegular = regular;
    outMonotonic = monotonic;
    return true;
}
