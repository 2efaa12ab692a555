// The graph window's forwards of the analyses that make new graphs, and the result windows
// those analyses open.

#include "graph-window/GraphWindow.h"
#include "graph-window/GraphResultWindows.h"

#include "data/GraphDocument.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphView.h"

#include <QFileInfo>

// The analyses from here to crossCorrelateTraces dereference graphView without a check, so the
// window must have its view before any of them is called.
void GraphWindow::averageEpisodes() { graphView->averageEpisodes(); }
void GraphWindow::convertToHistogram() { graphView->convertToHistogram(); }
void GraphWindow::powerSpectrum() { graphView->powerSpectrum(); }
void GraphWindow::crossCorrelate() { graphView->crossCorrelate(); }
void GraphWindow::crossCorrelateTraces(Trace* first, Trace* second, GraphDocument* result)
{
    graphView->crossCorrelateTraces(first, second, result);
}

// The three callables are moved in and later called without a check, so each must be callable for
// as long as this object is used.
GraphResultWindows::GraphResultWindows(WindowMaker makeWindow, DocumentMaker makeDocument, Namer name)
    : makeWindow(std::move(makeWindow))
    , makeDocument(std::move(makeDocument))
    , name(std::move(name))
{
}

GraphDocument* GraphResultWindows::newDocument()
{
    return makeDocument();
}

QString GraphResultWindows::uniqueName(const QString& wanted)
{
    return name(wanted);
}

// Takes charge of the document. One that is not a GraphDocumentAnalyzer is deleted and no window
// opens, so a caller must not go on using a document it passed without knowing its type. A null
// document takes the same path, where the delete does nothing.
void GraphResultWindows::openWindow(const QString& windowName, GraphDocument* document,
                                    const std::function<void(GraphView& view)>& setUp)
{
    auto* native = qobject_cast<GraphDocumentAnalyzer*>(document);
    if (!native) {
        delete document;
        return;
    }
    GraphWindow* window = makeWindow(windowName);
    window->setDocument(native);
    const QFileInfo file(windowName);
    window->initializeGraphWindow(file);
    window->setCaption(windowName);
    window->setFileNameLabelText(windowName);
    window->createMenus();
    // Runs before the window is shown, so that what the caller sets on the view is in place when
    // it first appears. An empty function is skipped.
    if (setUp)
        setUp(*window->graphView);
    if (gWindowManager)
        gWindowManager->forceOnscreen(window);
    window->show();
    // A frame is a widget of its own and needs its own show(). A window that is its own frame was
    // shown just above.
    if (QWidget* frame = WindowManager::frameOf(window); frame && frame != window)
        frame->show();
}
