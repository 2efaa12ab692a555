#pragma once

// Traces stacked over one Y axis. The n-th trace of the list is episode n. Owns no trace.

#include "data/SIUnits.h"

#include <QList>
#include <QString>

class QDataStream;
class Trace;

class Group {
public:
    Group();
    // A group of that number starting with first; title and units from its Y column.
    Group(int number, Trace* first);

    void initialize();
    void setFirstTrace(const Trace* trace);

    // The group-state record of the native graph file (GraphFileStates.cpp); the reader
    // returns false for a bad state version or a failed stream.
    bool readGroupState(QDataStream& stream, unsigned int fileVersion);
    void writeGroupState(QDataStream& stream) const;

    QList<Trace*> traces;    // episodes in order; not owned
    int groupNumber = 0;     // key in the document's group table
    int stateVersion = 1;
    QString title;           // Y-axis title
    SIUnits units;           // Y-axis units
    int displaySetting = 0;  // stored with the group state and restored unchanged
};
