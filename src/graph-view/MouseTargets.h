#pragma once

// What a press, a double click or a hover at a point of the graph view means, and the
// geometry of the zoom box: pure functions over a plain description of the view.

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>

struct PanelHitArea {
    QRect rect;                // the panel, widget coordinates
    QRect plotRect;            // the rest in panel coordinates
    QRect xAxisRect;
    QRect yAxisRect;
    QRect xScaleBarRect;
    QRect yScaleBarRect;
    bool shown = true;         // not hidden, with a non-empty visible region
    bool hasXAxis = true;      // carries the shared X axis
};

struct MouseScene {
    QList<PanelHitArea> panels;        // in drawing order, last on top
    int front = -1;                    // index of the front panel; -1 none
    bool notesDisplayed = false;
    bool legendDisplayed = false;
    bool axesDisplayed = true;
    bool xScaleBarsDisplayed = false;
    bool yScaleBarsDisplayed = false;
    QRect notesRect;                   // widget coordinates
    QRect legendRect;
};

struct MeasureModes {
    bool cursorRange = false;
    bool location = false;
    bool point = false;
    bool mouse = false;
    bool firstClickDone = false;       // of a two-click mouse measurement
    int mouseMeasureType = 1;          // 2 and 4 take two clicks
};

enum class PressTarget {
    ResetCursorRange,        // cursor range, in an X axis
    UpdateCursorRange,       // cursor range, elsewhere
    MouseMeasureSecondClick, // completes a two-click measurement
    MouseMeasureFirstClick,  // starts a two-click measurement
    MouseMeasureClick,       // a one-click measurement
    PointDone,
    Location,
    Notes,
    Legend,
    TripleClick,             // the double-click timer still runs
    Grip,                    // a panel's bottom-right corner
    XScaleBar,
    YScaleBar,
    ZoomBox
};

struct PressOutcome {
    PressTarget target = PressTarget::ZoomBox;
    int panel = -1;            // the panel under the press, which becomes the front one
    bool zoomXOnly = false;    // set only from the grip on
    bool zoomYOnly = false;
};

enum class DoubleClickTarget { Notes, Legend, ScaleBar, XAxis, YAxis, Plot };

enum class HoverCursor { Arrow, PointingHand, Cross, Zoom };

// The topmost shown panel holding the point; the front panel when none does.
int panelUnder(const MouseScene& scene, QPoint point);
// Within 15 pixels inside the panel's bottom-right corner.
bool inGrip(const QRect& panel, QPoint point);
// X-axis areas of shown panels that carry the X axis; Y-axis areas of every shown panel.
bool inXAxis(const MouseScene& scene, QPoint point);
bool inYAxis(const MouseScene& scene, QPoint point);

PressOutcome pressTarget(const MouseScene& scene, const MeasureModes& modes, bool doubleClickTimerRunning,
                         QPoint point);
DoubleClickTarget doubleClickTarget(const MouseScene& scene, QPoint point);
HoverCursor hoverCursor(const MouseScene& scene, QPoint point);

// The zoom box's end held to the plot (widget coordinates): x from one left of the plot to
// its right edge, y from its top to its bottom, each unless the other axis alone zooms.
QPoint clampToPlot(QPoint point, const QRect& plot, bool zoomXOnly, bool zoomYOnly);

struct ZoomBoxOutline {
    QPoint end;                // the clamped end point
    bool bar = false;          // a line (X-only or Y-only), else a rectangle
    QLine line;
    QRect rect;                // covers both corners
    int signedWidth = 0;       // dx + 1, or dx - 1 when dx < 0
    int signedHeight = 0;
    int penWidth = 1;          // 6 for the bars
};

ZoomBoxOutline zoomBoxOutline(QPoint press, QPoint mouse, const QRect& plot, bool zoomXOnly, bool zoomYOnly);

// A finished zoom drag judged by the mouse's own travel from press to release. The end point
// is held to the plot only afterwards, which can move it by many pixels: a click above or
// beside the plot must stay a click. An axis the mouse moved along by less than the zoom
// threshold is left alone when the other axis reaches it.
struct ZoomTravel {
    bool click = false;        // at most 1 pixel
    bool tooSmall = false;     // 2 to 9 pixels: no zoom
    bool xOnly = false;
    bool yOnly = false;
};

ZoomTravel zoomTravel(QPoint press, QPoint release);
