/*
 * Makes the time column, puts X columns in front and pairs data columns with X columns;
 * finishDocument comes last, since it works on the column lists as they then stand.
 */
#include "graph-import/ImportColumns.h"

#include "data/GraphDocument.h"
#include "data/SIUnits.h"
#include "data/Trace.h"
#include "data/XColumn.h"

#include <QCoreApplication>

namespace ImportColumns {

XColumn* timeColumn(double first, double step, int n)
{
    auto* x = new XColumn(first, step, n);
    x->setTitle(QCoreApplication::translate("GraphDocumentImport", "Time"));
    SIUnits seconds;
    seconds.extractFromString(QStringLiteral("s"));
    x->setUnits(seconds);
    return x;
}

void insertXColumnAtFront(GraphDocument& document, XColumn* x)
{
    document.columns.prepend(x);
    document.xColumns.prepend(x);
}

void finishDocument(GraphDocument& document)
{
    document.indexColumns();
    XColumn* x = document.xColumns.isEmpty() ? nullptr : document.xColumns.first();
    // Columns X1, A, X2, B give traces A against X1 and B against X2. Without an X column, x stays
    // null and is passed on so.
    for (Column* column : std::as_const(document.columns)) {
        if (column->isAnXAxisColumn()) {
            x = static_cast<XColumn*>(column);
            continue;
        }
        document.traces.append(new Trace(int(document.traces.size()) + 1, x, column));
    }
    document.createDefaultGroups();
}

} // namespace ImportColumns
