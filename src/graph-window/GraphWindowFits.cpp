// The graph window's forwards of the fit commands to its view.

#include "graph-window/GraphWindow.h"

#include "graph-view/GraphView.h"

void GraphWindow::fitLine() { graphView->fitLine(); }
void GraphWindow::fitExponential() { graphView->fitExponential(); }
void GraphWindow::fitGeneral() { graphView->fitGeneral(); }
