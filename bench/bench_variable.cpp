// Timing of Variable arithmetic against plain loops over std::vector.
// Each figure is the best of five runs on the steady clock.

#include "data/SeriesArray.h"
#include "data/Variable.h"

#include "BenchTiming.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Three independent blocks measure element-wise addition, integer scaling and scaling of a series
// described by a first value and an increment. The first two fill a Variable and a std::vector
// with identical numbers, time the Variable operation, check its result and then time the
// equivalent loop. The third compares two series of very different length with each other instead.
// Ratios feed both the individual reports and a closing summary line.
constexpr unsigned elementCount = 10000000;
constexpr int runs = 5;

double bestSeconds(const std::function<void()> &prepare, const std::function<void()> &work)
{
    return bench::bestSeconds(runs, prepare, work);
}

using bench::report;

} // namespace

int main()
{
    bench::keepSettingsApart();
    bench::timed("one call of the Variable operation on arrays refilled untimed; its baseline the plain loop\n"
                 "over std::vector");
    // Collects the ratio targets alone for the summary line; failed result checks do not change
    // it, and the exit status is taken from bench instead.
    bool allMet = true;

    // plus(Variable&) over two double arrays
    {
        Variable a(VariableType(VariableType::DoubleArray), elementCount);
        Variable b(VariableType(VariableType::DoubleArray), elementCount);
        std::vector<double> va(elementCount), vb(elementCount);
        // Both operands and both vectors are refilled together, since plus overwrites a and the
        // plain loop overwrites va. Without this, sums would pile up from run to run.
        const auto prepare = [&] {
            for (unsigned i = 0; i < elementCount; ++i) {
                a.doubleData()[i] = va[i] = i * 0.5;
                b.doubleData()[i] = vb[i] = i * 0.25;
            }
        };
        const double variable = bestSeconds(prepare, [&] { a.plus(b); });
        // This check has to come before the baseline is timed, because the shared prepare puts the
        // inputs back into a. Exact equality works since 0.5, 0.25 and 0.75 are binary fractions
        // and the values are small enough to be held exactly: element 7 is 3.5 + 1.75 = 5.25.
        bench::require(a.doubleData()[elementCount - 1] == (elementCount - 1) * 0.75 && a.doubleData()[7] == 7 * 0.75,
                       "plus gave the sums");
        const double plain = bestSeconds(prepare, [&] {
            for (unsigned i = 0; i < elementCount; ++i)
                va[i] = va[i] + vb[i];
        });
        const double ratio = variable / plain;
        report("plus(Variable&), 10^7 doubles, vs plain loop", ratio, "<= 1.5x", ratio <= 1.5);
        allMet = allMet && ratio <= 1.5;
        a.deleteArray();
        b.deleteArray();
    }

    // multiplyBy(2) on an int array
    {
        Variable a(VariableType(VariableType::IntArray), elementCount);
        std::vector<qint32> va(elementCount);
        // The remainder keeps inputs within 0 to 999, so doubling cannot overflow a qint32.
        const auto prepare = [&] {
            for (unsigned i = 0; i < elementCount; ++i)
                a.intData()[i] = va[i] = qint32(i % 1000);
        };
        const double variable = bestSeconds(prepare, [&] { a.multiplyBy(2); });
        // The last index, 9999999, holds 999 as well, so both tested elements must be 1998 after
        // exactly one doubling.
        bench::require(a.intData()[elementCount - 1] == qint32((elementCount - 1) % 1000) * 2 && a.intData()[999] == 1998,
                       "multiplyBy gave the products");
        const double plain = bestSeconds(prepare, [&] {
            for (unsigned i = 0; i < elementCount; ++i)
                va[i] = va[i] * 2;
        });
        const double ratio = variable / plain;
        report("multiplyBy(2), 10^7 ints, vs plain loop", ratio, "<= 1.5x", ratio <= 1.5);
        allMet = allMet && ratio <= 1.5;
        a.deleteArray();
    }

    // multiplyBy(3) on a series costs the same whatever its length
    {
        // A single call on a series is too short to time reliably, so each run repeats it a
        // million times.
        constexpr int calls = 1000000;
        Variable longSeries(VariableType(VariableType::SeriesArray), 1000000000u);
        Variable shortSeries(VariableType(VariableType::SeriesArray), 10u);
        // Resetting both fields gives the long and the short series the same starting values in
        // each run, leaving length as their only difference.
        const auto reset = [](Variable &v) {
            v.seriesArray()->first = 1.0;
            v.seriesArray()->increment = 1.0;
        };
        const double longTime = bestSeconds([&] { reset(longSeries); },
            [&] {
                for (int k = 0; k < calls; ++k)
                    longSeries.multiplyBy(3);
            });
        const double shortTime = bestSeconds([&] { reset(shortSeries); },
            [&] {
                for (int k = 0; k < calls; ++k)
                    shortSeries.multiplyBy(3);
            });
        const double ratio = longTime / shortTime;
        // Had either been expanded into stored elements, its type code would differ and the timing
        // would no longer describe series arithmetic.
        bench::require(longSeries.type.code == VariableType::SeriesArray && shortSeries.type.code == VariableType::SeriesArray,
                       "the series stayed series");
        // The limit is one-sided: a long series up to 1.2 times as slow passes, and so does one
        // that happens to be faster.
        const bool met = ratio <= 1.2;
        report("multiplyBy(3), series of 10^9 vs series of 10", ratio, "~1.0x", met);
        allMet = allMet && met;
        longSeries.deleteArray();
        shortSeries.deleteArray();
    }

    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return bench::exitStatus();
}
