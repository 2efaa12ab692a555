#pragma once

// Small graph documents for the graph-view tests, and a paint device that records the
// picture calls made on it.

#include "data/GraphDocument.h"
#include "framework/PictRecorder.h"

#include <QImage>
#include <QList>
#include <QStringList>

class Column;

// A document that found event markers when it was imported.
class EventDocument : public GraphDocument
{
public:
    EventDocument();
    QList<qint32> importedEventPositions() const override { return positions; }
    QList<QString> importedEventNotes() const override { return notes; }

    QList<qint32> positions;
    QList<QString> notes;
};

// A column of n doubles 1 ... n with that title.
Column* syntheticColumn(const QString& title, int n);
// A column holding values, and an X column holding them.
Column* valuesColumn(const QList<double>& values);
class XColumn;
XColumn* valuesXColumn(const QList<double>& values);
// One regular X column "Stimulus" in Hz (0, 0.1, ... over n points) and, for each entry
// of traceCounts, that many traces in a group numbered from 1, each with its own Y column.
void fillSyntheticGraph(GraphDocument& document, const QList<int>& traceCounts, int n = 8);

// An image that records picture comments, as a recording device does.
class RecordingImage : public QImage, public PictRecorder
{
public:
    RecordingImage() : QImage(40, 30, QImage::Format_ARGB32) {}
    void comment(qint16 kind) override { comments.append(kind); }
    QList<qint16> comments;
};
