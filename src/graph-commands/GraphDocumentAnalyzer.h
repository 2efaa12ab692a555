#pragma once

// The document class of graph windows: the file-reading and file-writing document, to which
// the graph commands add the moves of data between program arrays and columns.
//
// Retrieving gives the column's own storage with the reference flag set: the caller must
// copy it before any change. Assigning takes the value's storage over, or copies a borrowed
// value (reference set), into the column's own storage when that has the value's kind and
// length: afterwards the caller's value is empty. A destination that does not exist makes an
// operation do nothing; a value no destination took still belongs to the caller. The whole-data
// assignments give false only when memory ran out, with the document and value unchanged.

#include "graph-import/GraphDocumentImport.h"

class Column;
class Trace;
class Variable;

class GraphDocumentAnalyzer : public GraphDocumentImport
{
    Q_OBJECT

public:
    explicit GraphDocumentAnalyzer(unsigned int type);

    // The trace that is that episode of that group, or the trace count + 1.
    int getTraceNumber(int &group, int &episode);

    // ---- whole data, shared ----
    void retrieveColumn(int c, Variable &result);
    void retrieveXColumn(int c, Variable &result);
    // t = -1: the first X column.
    void retrieveXData(int t, Variable &result);
    void retrieveYData(int t, Variable &result);
    void retrieveErrorBarData(int t, Variable &result);
    void retrieveEData(int group, int episode, Variable &result);

    // ---- whole data, taken over ----
    bool assignYData(int t, Variable &value);
    bool assignXData(int t, Variable &value);
    bool assignEData(int group, int episode, Variable &value);
    bool assignErrorBarData(int t, Variable &value);
    bool assignColumn(int c, Variable &value);
    bool assignXColumn(int c, Variable &value);

    // ---- the points whose X lies between x1 and x2, bounds included ----
    void getDataRange(double x1, double x2, Trace *trace, Column *column, Variable &result);
    void setDataRange(double x1, double x2, Trace *trace, Column *column, Variable &value);
    void retrieveXRange(int t, double x1, double x2, Variable &result);
    void retrieveYRange(int t, double x1, double x2, Variable &result);
    void retrieveErrorBarRange(int t, double x1, double x2, Variable &result);
    void retrieveERange(int group, int episode, double x1, double x2, Variable &result);
    void assignXRange(int t, double x1, double x2, Variable &value);
    void assignYRange(int t, double x1, double x2, Variable &value);
    void assignErrorBarRange(int t, double x1, double x2, Variable &value);
    void assignERange(int group, int episode, double x1, double x2, Variable &value);

    // Trace t (1-based), or null.
    Trace *traceAt(int t) const;

private:
    // The trace t gets an X column of its own when another trace shares its X column;
    // with withData the new column holds a copy of the shared data. False without memory.
    bool unshareXColumn(Trace *trace, bool withData);
    Trace *firstTraceOfFirstXColumn() const;
    Trace *episodeTrace(int group, int episode);
};
