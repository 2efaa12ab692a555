#pragma once

// The least-squares straight-line fit of every shown episode of the front group: slope,
// intercept, correlation coefficient and the probability that the points are uncorrelated,
// drawn on the graph, logged, and optionally appended as traces.

#include "analysis/Fitter.h"

class LinearFitter : public Fitter
{
    Q_OBJECT

public:
    explicit LinearFitter(GraphView* graphView);

    void performLinearFit();
    void writeHeader();
    // False when the trace has fewer than two distinct X values in the range; the results
    // go to the trace's line-fit fields.
    bool fitTrace();
    void resultsToGraphAndLog(QPainter* painter);
    void appendLinearFit(double min, double max);

    QString interceptUnitsText;
    QString slopeUnitsText;
};
