#pragma once

// The smallest, largest and smallest positive of stored elements, as a column measures them:
// the first element, replaced by each later one strictly smaller or greater (a NaN first
// element stays, a later one is never taken); the smallest element above 0. Elements may be
// given in pieces, in order, so that a reader can measure what it has just stored.

#include <QtGlobal>

template<typename T>
class ValueRange
{
public:
    void add(const T *data, quint32 n);
    // False when no element was given (outputs untouched).
    bool result(double &low, double &high, double &lowPositive) const;

private:
    bool m_started = false;
    bool m_foundPositive = false;
    bool m_foundZero = false;
    T m_low = T(0);
    T m_high = T(0);
    T m_positive = T(0);
    T m_zero = T(0);        // the first element equal to 0, with its sign
};

extern template class ValueRange<qint16>;
extern template class ValueRange<qint32>;
extern template class ValueRange<float>;
extern template class ValueRange<double>;
