// Samples with scale and offset.

#include "data/ScaledShortArray.h"

#include "data/Rounding.h"

#include <QtGlobal>

// A null store counts as empty, since size() tests the pointer.
ScaledShortArray::ScaledShortArray(quint32 n)
    : samples(ElementStore<qint16>::create(n))
{ }

ScaledShortArray::~ScaledShortArray() { delete samples; }

double ScaledShortArray::at(quint32 i) const
{
    // This also covers a missing store, whose size is 0, before it is dereferenced.
    if (i >= size()) {
        qWarning("ScaledShortArray::at: index %u out of range (%u elements)", i, size());
        return 0.0;
    }
    return (*samples)[i] * scale + offset;
}

// With scale 0.5 and offset 1, x = 3 gives sample 4, which at() reads back as 3.
qint16 ScaledShortArray::sampleFor(double x) const { return roundToShort((x - offset) / scale); }

void ScaledShortArray::set(quint32 i, double x)
{
    if (i >= size()) {
        qWarning("ScaledShortArray::set: index %u out of range (%u elements)", i, size());
        return;
    }
    (*samples)[i] = sampleFor(x);
}

// The detour loses nothing, as a double holds every 32-bit integer exactly.
void ScaledShortArray::set(quint32 i, int x) { set(i, double(x)); }

bool ScaledShortArray::resize(quint32 n)
{
    if (!samples)
        samples = ElementStore<qint16>::create(0);
    return samples && samples->resize(n);
}
