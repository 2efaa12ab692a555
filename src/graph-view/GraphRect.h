#pragma once

// The rectangle type of the graph view, the remembered zoom state of one axis and the
// interval-bar record.

#include "data/SIUnits.h"

#include <QRect>
#include <QString>

class GraphRect : public QRect
{
public:
    // (50, 50) to (70, 70): 21 by 21 pixels.
    GraphRect() : QRect(QPoint(50, 50), QPoint(70, 70)) {}
    GraphRect(const QRect& rect) : QRect(rect) {}

    // Left edge to x and top edge to y, size kept.
    void move(int x, int y) { moveTo(x, y); }
    // Top-left kept.
    void resize(int width, int height) { setSize(QSize(width, height)); }
};

struct ZoomTracker {
    double displayMin = 0.0;         // lower end of the shown range, data units
    double displayMax = 0.0;         // upper end
    double displayScale = 1.0;       // data units to displayed units
    SIUnits displayUnits;            // the units as displayed
    double minorTickInterval = 0.0;  // displayed units
    double majorTickInterval = 0.0;  // displayed units
    double xWidth = 0.0;             // raster width of the X axis (X records only)
    bool autoTicks = true;           // tick intervals chosen automatically
};

struct IntervalBar {
    QString label;                   // title drawn with the bar
    double start = 0.0;              // X where the bar begins, data units
    double end = 0.0;                // X where it ends
    double verticalPosition = 0.0;   // fraction of the view height, 0 at the top

    friend bool operator==(const IntervalBar& a, const IntervalBar& b)
    {
        return a.label == b.label && a.start == b.start && a.end == b.end
            && a.verticalPosition == b.verticalPosition;
    }
};
