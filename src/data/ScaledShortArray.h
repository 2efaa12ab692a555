#pragma once
// 16-bit samples with a scale and an offset: element i is sample × scale + offset.

#include "data/ElementStore.h"

class ScaledShortArray
{
public:
    ScaledShortArray() = default; // no sample store yet
    explicit ScaledShortArray(quint32 n); // n zeroed samples; check hasSamples() for memory
    ~ScaledShortArray();
    ScaledShortArray(const ScaledShortArray &) = delete;
    ScaledShortArray &operator=(const ScaledShortArray &) = delete;

    quint32 size() const { return samples ? samples->size() : 0; }
    qint16 *data() const { return samples ? samples->data() : nullptr; }
    bool hasSamples() const { return samples && samples->hasElements(); }

    // Range-checked element access: out of range reads 0.0 and writes nothing, with a warning.
    double at(quint32 i) const;
    // Stores floor((x - offset) / scale + 0.5), keeping its low 16 bits.
    void set(quint32 i, double x);
    void set(quint32 i, int x);

    // The sample that stands for x, without range checks.
    qint16 sampleFor(double x) const;

    // Gives the samples n elements (creating the store when there is none); false when
    // memory cannot be had, leaving no samples.
    bool resize(quint32 n);

    double scale = 1.0; // value of one sample step
    double offset = 0.0; // value of the sample 0
    ElementStore<qint16> *samples = nullptr; // owned; null until initialised
};
