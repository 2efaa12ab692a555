#pragma once
// A computed array: element i is first + i × increment. It stores no elements.

#include <QtGlobal>

class SeriesArray
{
public:
    SeriesArray() = default;
    SeriesArray(quint32 n, double firstValue, double step)
        : count(n)
        , first(firstValue)
        , increment(step)
    { }

    // Element i; the caller checks i against count.
    double at(quint32 i) const { return double(i) * increment + first; }

    quint32 count = 0; // number of elements
    double first = 1.0; // element 0
    double increment = 1.0; // difference between neighbouring elements
};
