#pragma once

// What the graph view draws over its panels without touching them: the exclusive-or feedback
// (zoom box, dragged outlines, cursors, threshold and baseline lines), which stays until it
// is toggled off, and the transient marks (measurement labels, crosses), which vanish at the
// next full paint of their rectangle. Both are in widget coordinates.

#include <QColor>
#include <QFont>
#include <QLine>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

struct OverlayItem {
    QList<QLine> lines;
    QList<QRect> rects;   // outlines
    QPen pen;
    QRegion clip;         // empty: no clip

    // What a paint must cover to show or remove the item.
    QRect boundingRect() const;

    friend bool operator==(const OverlayItem& a, const OverlayItem& b)
    {
        return a.lines == b.lines && a.rects == b.rects && a.pen == b.pen && a.clip == b.clip;
    }
};

struct TransientMark {
    QString text;         // drawn with its baseline at baseline, when not empty
    QFont font;
    QColor color;
    QPoint baseline;
    QList<QLine> lines;
    QPen pen;
    QRegion clip;         // empty: no clip

    QRect boundingRect() const;
};
