// The graph window's forward of peak measurement to its view.

#include "graph-window/GraphWindow.h"

#include "graph-view/GraphView.h"

void GraphWindow::peakMeasure() { graphView->peakMeasure(); }
