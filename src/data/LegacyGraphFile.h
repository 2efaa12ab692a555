#pragma once

// Moving the fields of a legacy trace-state record (version-4 layout, host order) and of
// the legacy view state into traces and columns.

class Column;
class Trace;
class XColumn;
struct Version4_TraceState;

// Indices, group, hidden flag, cached ranges and the whole appearance. The dash style and
// the negative error-bar column keep the trace's defaults.
void transferTraceStateToTrace(const Version4_TraceState &state, Trace *trace);
// The record's Y title and units onto the column (nothing without a column).
void transferTraceTitleToYColumn(const Version4_TraceState &state, Column *column);
// The X title and units of a converted view state (1256 bytes) onto the column.
void transferXTitleToXColumn(const unsigned char *viewState, XColumn *column);
