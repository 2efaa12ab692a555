#pragma once
// Statistics over an inclusive index range of a numeric array, and the
// centred sums of a line fit. Sums of squares are taken about the mean, so
// data far from zero keep their digits.

#include "interpreter/builtins/BuiltInSupport.h"

#include <vector>

namespace builtIns {

struct RangeStatistics
{
    qint64 count = 0; // last - first + 1, may be 0 or negative
    double sum = 0.0; // S
    double sumOfSquares = 0.0; // Q, about zero
    double deviations = 0.0; // the sum of squared deviations about the mean
    double mean() const { return sum / double(count); }
    // Divides by n.
    double variance() const { return count > 0 ? deviations / double(count) : 0.0; }
    // Divides by n - 1.
    double standardDeviation() const;
    double standardError() const;
};

// The statistics of elements first .. last (0-based, inside the array);
// the counts of an empty or reversed range are 0.
RangeStatistics rangeStatistics(Variable &array, qint64 first, qint64 last);

// The smallest (largest) element value of first .. last; NaN when the
// array is not numeric.
double rangeMinimum(Variable &array, qint64 first, qint64 last);
double rangeMaximum(Variable &array, qint64 first, qint64 last);

// The elements of a numeric array as doubles.
std::vector<double> elementValues(Variable &array);

struct LineFit
{
    double slope = 0.0;
    double intercept = 0.0;
    double r = 0.0; // correlation of the data with the fitted line, never negative
};

// The least-squares line through the first n points; zeros when n < 2.
LineFit fitLine(const double *x, const double *y, qint64 n);

// The correlation coefficient of the first n pairs; 0 when n < 1.
double correlation(const double *a, const double *b, qint64 n);

} // namespace builtIns
