#pragma once

// Column helpers shared by the binary-format readers: the "Time" series column, the X column
// put in front of the others, and one trace per data column.

#include <QtGlobal>

class GraphDocument;
class XColumn;

namespace ImportColumns {

// A series X column of n points titled "Time" in seconds.
XColumn* timeColumn(double first, double step, int n);
// Puts x at the front of the column list and of the X-column list.
void insertXColumnAtFront(GraphDocument& document, XColumn* x);
// Numbers the columns, gives every data column a trace against the nearest X column before
// it (the first X column when none precedes it), and files every trace in group 1.
void finishDocument(GraphDocument& document);

} // namespace ImportColumns
