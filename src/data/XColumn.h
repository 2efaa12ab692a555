#pragma once

// A column used as the X axis of traces: adds the sample spacing and whether the values are
// regular (every step within 5 % of the first) and monotonic.

#include "data/Column.h"

class XColumn : public Column {
public:
    // Takes over the source's array, title, units, index and cached range; the source is
    // left without data.
    explicit XColumn(Column* source);
    XColumn(const QString& title, const SIUnits& units, Variable* data); // converts to base units
    explicit XColumn(Variable* data);
    // A series of n points first, first + increment, ...; spacing known without reading values.
    XColumn(double first, double increment, int n);

    void dataWasModified() override;
    void multiplyBy(double f) override;

    // Stores a known spacing; a spacing of 0 only marks it stale.
    void setDeltaX(double newSpacing, bool isRegular, bool isMonotonic);
    bool calculateDeltaX();
    double deltaX();   // 0 when it cannot be computed
    bool regularX();   // true when it cannot be computed
    bool monotonicX(); // likewise
    // Outputs untouched (and false) when it cannot be computed.
    bool getDeltaX(double& outSpacing, bool& outRegular, bool& outMonotonic);

protected:
    bool spacingStale = true; // spacing and flags must be recomputed
    double spacing = 1.0;     // the X step; negative for falling X
    bool regular = true;
    bool monotonic = true;
};
