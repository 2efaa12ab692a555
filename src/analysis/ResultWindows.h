#pragma once

// Where the analyses that make new graphs (average, histogram, power spectrum,
// cross-correlation) get their document and window. The graph-window layer implements it
// over the application's graph windows and the application installs it at start-up; tests
// install a recording double.

#include <QString>

#include <functional>

class GraphDocument;
class GraphView;

class ResultWindows
{
public:
    virtual ~ResultWindows() = default;

    // A new, empty native graph document with one change counted.
    virtual GraphDocument* newDocument() = 0;
    // The name, made unique among the open windows and files.
    virtual QString uniqueName(const QString& name) = 0;
    // A new graph window of that name holding the document (which it owns from then on),
    // its caption and name label set and its menus built; setUp then adjusts the window's
    // view, and the window is shown.
    virtual void openWindow(const QString& name, GraphDocument* document,
                            const std::function<void(GraphView& view)>& setUp) = 0;
};

// The installed implementation, or none.
ResultWindows* resultWindows();
// Not owned; null removes it.
void installResultWindows(ResultWindows* windows);
