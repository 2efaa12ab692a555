#pragma once

// Checks shared by the tests of graph pictures: the output state and picture comments.

#include "framework/PictOpcodeReader.h"
#include "data/GraphDocument.h"
#include "graph-view/OutputState.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"

#include <QCoreApplication>

#include <QList>

// The output state is at its on-screen values.
inline bool outputStateIsClear()
{
    const OutputState& out = outputState();
    return !out.drawingForOutput && !out.recordingPict && !out.writingSvg && !out.vectorOutput
           && !out.fontScaledOutput && !out.printingOutput && out.outputScale == 1.0;
}

// The kinds of a picture's comments, in order.
inline QList<int> commentsOf(const pict::Picture& picture)
{
    QList<int> comments;
    for (const pict::Op& op : picture.ops)
        if (op.code == 0x00A0)
            comments.append(pict::s16(op.data, 0));
    return comments;
}

// Closes every graph window without asking about changes, and deletes them.
inline void closeGraphWindowsUnasked()
{
    for (const QPointer<QWidget>& window : gVespolarWindowManager->graphWindows()) {
        if (auto* graph = qobject_cast<GraphWindow*>(window.data())) {
            if (graph->document)
                graph->document->setChangeCount(0);
            graph->close();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
