#pragma once

// The geometry of axes and their annotations as plain functions: tick candidates, the
// layout of a panel's plot and axis areas, the decision about a group's own tick
// intervals, the places of the scale bars and of the event markers. The drawing code
// paints their results.

#include "data/SIUnits.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <limits>

// ---- Ticks. ----

struct TickCandidate {
    int position = 0;     // pixels from the axis start
    bool major = false;   // on a multiple of the major interval, or a decade
    double value = 0.0;   // displayed units
};

struct TickRequest {
    double start = 0.0;          // S, the displayed value at the axis start
    double end = 0.0;            // D, the displayed value at the axis end
    double interval = 0.0;       // spacing of the candidates (linear)
    double majorInterval = 0.0;  // a candidate on its multiples is major
    int pixels = 0;              // axis length
    bool logarithmic = false;
    double startOffset = 4.00001; // the first index is round(first / interval - offset)
    double first = std::numeric_limits<double>::quiet_NaN(); // first index from here; NaN: start
};

constexpr double kYTickOffset = 4.00001;
constexpr double kXTickOffset = 2.00001;
constexpr int kMaximumTickCandidates = 201;

// At most 201 candidates in rising order; none for a non-finite or non-positive interval,
// a non-finite range, or a logarithmic range that is not wholly positive. The callers cut
// them to their own rows or columns.
QList<TickCandidate> tickCandidates(const TickRequest& request);

// An axis draws no ticks from 100 intervals on; a grid still draws at exactly 100.
bool tooManyTicks(double span, double interval, bool forGrid);

// A display factor that is not a finite number counts as 1.
double usableFactor(double factor);

// The automatic ticks of a range in the given units: the displayed bounds, the factor to
// displayed units (1 when not finite), the intervals and the units as displayed.
struct AxisTicks {
    double lo = 0.0;
    double hi = 0.0;
    double factor = 1.0;
    double major = 0.0;
    double minor = 0.0;
    SIUnits units;
    double span() const { return hi - lo; }
};
AxisTicks axisTicks(const SIUnits& units, double min, double max);

// Whether a group's own tick intervals survive a change of its range.
bool keepManualTicks(bool autoTicks, double minor, double major, double span);

// ---- Texts with units. ----

// A text that ends with units: in one piece, or in three when the units carry a power
// other than 0 and 1 and a unit text (the middle piece is the raised power).
struct UnitText {
    QString head;
    QString power;   // empty for a one-piece text
    QString tail;
    bool threePieces() const { return !power.isEmpty(); }
    QString whole() const { return head + power + tail; }
};

// title (units), as the group and X titles show it.
UnitText titleWithUnits(const QString& title, const SIUnits& units);
// value units, trimmed, as a scale bar is labelled.
UnitText valueWithUnits(const QString& value, const SIUnits& units);

// ---- Panel layout. ----

struct AxisLayoutInput {
    int width = 0;
    int height = 0;
    double outputScale = 1.0;
    int titlePoints = 12;          // the fonts' own point sizes
    int labelPoints = 12;
    int titleWidth = 0;            // title (units) in the title font at its own size
    bool autoAdjust = true;
    bool drawingForOutput = false;
    int keptTitlePoints = 12;      // the panel's values, kept while drawing for output
    int keptLabelPoints = 12;
    bool verticalTitles = true;
    bool groupTitles = true;
    bool unitsWithPower = false;
    bool axesDisplayed = true;
    bool hasXAxis = true;
    int xAxisHeight = 0;
    int plotLeft = 0;
    int plotWidth = 0;
};

struct AxisLayout {
    QRect plot;
    QRect yAxis;
    QRect xAxis;
    int titlePoints = 0;
    int labelPoints = 0;
};

AxisLayout layOutAxes(const AxisLayoutInput& in);

// floor(v * scale + 0.5), the rounding of every pixel size.
int scaledPixels(double v, double scale);

// ---- Scale bars. ----

struct ScaleBarInput {
    QRect plot;
    QRect xRect;            // the bars' remembered rectangles
    QRect yRect;
    bool xShown = false;
    bool yShown = false;
    int xLength = 0;        // n, pixels
    int yLength = 0;
    int thickness = 1;      // w
    int fontPixels = 0;     // px
    int xLabelWidth = 0;
    int yLabelWidth = 0;
    int labelGap = 4;       // scaled(4)
    bool locked = false;
    bool draggingX = false;
};

struct ScaleBarPlacement {
    QRect xRect;
    QRect yRect;
    QPoint xLabel;          // baseline start
    QPoint yLabel;
};

// The Y bar first, then the X bar; a bar that is not shown keeps its rectangle.
ScaleBarPlacement placeScaleBars(const ScaleBarInput& in);

// ---- Event markers. ----

struct EventMark {
    int index = 0;          // of the event, from 0
    int column = 0;
    QPoint number;          // baseline start of the event number
    QPoint note;            // baseline start of its note
    QString text;           // the number
    QString noteText;       // empty when the notes list is short
};

struct EventMarkerInput {
    QList<qint32> positions;
    QStringList notes;
    double sampleInterval = 1.0;
    double xMin = 0.0;
    double xMax = 0.0;
    int lineTop = 0;        // y1, where the marker lines begin
    int fontPixels = 0;     // px; the numbers stand q = px / 4 above and left
    bool cascade = false;
    std::function<int(double)> column;  // X value to column
};

QList<EventMark> placeEventMarkers(const EventMarkerInput& in);

// ---- Range steps. ----

// Doubles (increase) or halves the range about its centre.
void stepRange(double& min, double& max, bool increase);
