#pragma once

// Stream forms of the view-state block: rectangles, points and sizes as int32s, bool and
// int arrays and interval-bar lists as an int32 count and their entries, string lists as a
// uint32 count and strings. The read functions check every count and length against the
// bytes left before they allocate, and leave the target alone when they fail.

#include "graph-view/GraphRect.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QStringList>

class QDataStream;

QDataStream& operator<<(QDataStream& stream, const IntervalBar& bar);
QDataStream& operator>>(QDataStream& stream, IntervalBar& bar);
QDataStream& operator<<(QDataStream& stream, const QList<IntervalBar>& bars);
QDataStream& operator>>(QDataStream& stream, QList<IntervalBar>& bars);

void writeBoolArray(QDataStream& stream, const QList<bool>& values);
void writeIntArray(QDataStream& stream, const QList<qint32>& values);
void writeStringList(QDataStream& stream, const QStringList& values);
void writeRectangle(QDataStream& stream, const QRect& rect);
void writePoint(QDataStream& stream, const QPoint& point);
void writeSize(QDataStream& stream, const QSize& size);

bool readBoolArray(QDataStream& stream, QList<bool>& values);
bool readIntArray(QDataStream& stream, QList<qint32>& values);
bool readStringList(QDataStream& stream, QStringList& values);
bool readIntervalBars(QDataStream& stream, QList<IntervalBar>& bars);
bool readRectangle(QDataStream& stream, QRect& rect);
bool readPoint(QDataStream& stream, QPoint& point);
bool readSize(QDataStream& stream, QSize& size);
