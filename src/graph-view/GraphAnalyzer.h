#pragma once

class GraphView;

// The view's carrier of the filter and interval-bar commands; owned by the view.
class GraphAnalyzer
{
public:
    explicit GraphAnalyzer(GraphView* owner) : view(owner) {}

    // The interval-bar dialog over the view.
    void intervalBars();

    GraphView* view; // the owning view
};
