// The graph window's forwards of the in-place transforms to its view.

#include "graph-window/GraphWindow.h"

#include "graph-view/GraphAnalyzer.h"
#include "graph-view/GraphView.h"

void GraphWindow::filter()
{
    if (graphView->analyzer)
        graphView->analyzer->filter();
}

void GraphWindow::scaleAndOffsetX() { graphView->scaleAndOffsetX(); }
void GraphWindow::scaleAndOffsetY() { graphView->scaleAndOffsetY(); }
void GraphWindow::normalize() { graphView->normalize(); }
void GraphWindow::subtractBaseline() { graphView->subtractBaseline(); }
void GraphWindow::resetXZero() { graphView->resetXZero(); }
