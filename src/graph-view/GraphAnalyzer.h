#pragma once

class GraphView;
class Trace;

// The view's carrier of the filter and interval-bar commands; owned by the view.
class GraphAnalyzer
{
public:
    explicit GraphAnalyzer(GraphView* owner) : view(owner) {}

    // The interval-bar dialog over the view.
    void intervalBars();

    // ---- The Gaussian filter (defined in src/analysis). ----
    // The cut-off dialog, then the chosen traces filtered; a change is counted when any was.
    void filter();
    // Filters the trace's Y column in place with the view's cut-off; false when the trace
    // has no data or the cut-off and spacing give no usable kernel.
    bool filterTrace(Trace* trace);

    GraphView* view; // the owning view
};
