// Replaced by the view-state block.
#include "graph-view/GraphView.h"

void GraphView::readViewState(QFile&) {}
