#pragma once

// The open graph windows of the tests' application, and closing them all between tests.

#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

inline QList<GraphWindow*> graphWindows()
{
    QList<GraphWindow*> result;
    for (const QPointer<QWidget>& window : gVespolarWindowManager->graphWindows()) {
        if (auto* graph = qobject_cast<GraphWindow*>(window.data()))
            result << graph;
    }
    return result;
}

inline void closeAllGraphWindows()
{
    for (GraphWindow* window : graphWindows()) {
        // Unsaved changes would ask before closing.
        if (window->document)
            window->document->setChangeCount(0);
        window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
