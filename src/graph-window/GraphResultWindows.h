#pragma once

// The result windows of the analyses that make new graphs, over the application's graph
// windows: the application hands over how it makes windows, documents and unique names.

#include "analysis/ResultWindows.h"

#include <functional>

class GraphDocument;
class GraphWindow;

class GraphResultWindows : public ResultWindows
{
public:
    using WindowMaker = std::function<GraphWindow*(const QString& name)>;
    using DocumentMaker = std::function<GraphDocument*()>;
    using Namer = std::function<QString(const QString& name)>;

    GraphResultWindows(WindowMaker makeWindow, DocumentMaker makeDocument, Namer name);

    GraphDocument* newDocument() override;
    QString uniqueName(const QString& name) override;
    void openWindow(const QString& name, GraphDocument* document,
                    const std::function<void(GraphView& view)>& setUp) override;

private:
    WindowMaker makeWindow;
    DocumentMaker makeDocument;
    Namer name;
};
