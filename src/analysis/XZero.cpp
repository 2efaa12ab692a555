// A new X origin picked on the graph: the data and the axis move together, so the picture
// stays where it was and only the numbers change.

#include "data/GraphDocument.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"

#include <QCoreApplication>

void GraphView::resetXZero()
{
    double x0 = 0.0;
    const QString prompt = QCoreApplication::translate("GraphView", "Set new X-zero at");
    if (!poseLocationDialog(prompt, 0.0, x0) || !document)
        return;
    for (XColumn* column : std::as_const(document->xColumns)) {
        if (column && column->dataArray && column->dataArray->size() > 0)
            column->plus(-x0);
    }
    offsetXAxisBy(-x0);
    fullRedraw();
    document->incrementChangeCount();
}
