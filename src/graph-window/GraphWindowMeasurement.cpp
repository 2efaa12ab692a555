// The graph window's forwards of the measurement commands to its view.

#include "graph-window/GraphWindow.h"

#include "graph-view/GraphView.h"

void GraphWindow::cursorMeasure() { graphView->cursorMeasure(); }
void GraphWindow::cursorMeasureNoBypass() { graphView->cursorMeasureNoBypass(); }
void GraphWindow::mouseMeasure() { graphView->mouseMeasure(); }
void GraphWindow::mouseMeasureNoBypass() { graphView->mouseMeasureNoBypass(); }
