// What the graph-window benchmarks share: the application they run in, an in-memory graph of
// traces sharing one X column, and the big native graph
// they open and close (an X column and four Y columns of `points` values, no view state).
#pragma once

#include "application/VespolarApplication.h"
#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

namespace bench {

// Offscreen unless there is a display; call before the application object is made.
inline void useOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The preferences and the window manager, enough to open graph windows.
inline void setUpGraphApplication(VespolarApplication& app)
{
    app.setQuitOnLastWindowClosed(false);
    app.setGlobalValues();
    app.createWindowManager();
}

// The graph window opened last, or null.
inline GraphWindow* lastGraphWindow()
{
    const QList<QPointer<QWidget>> windows = gVespolarWindowManager->graphWindows();
    return windows.isEmpty() ? nullptr : qobject_cast<GraphWindow*>(windows.last().data());
}

// A new graph window showing the document (taken over), laid out at 800 x 600.
inline GraphWindow* shownGraphWindow(VespolarApplication& app, GraphDocumentAnalyzer* document)
{
    GraphWindow* window = app.createGraphWindow(QStringLiteral("bench"));
    window->setDocument(document);
    window->initializeGraphWindow(QFileInfo(QStringLiteral("bench.vplx")));
    window->resize(800, 600);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

inline bool writeNativeGraph(const QString& path, unsigned points)
{
    GraphDocumentAnalyzer doc(fourCharCode("vplx"));
    doc.appendXColumn(new XColumn(0.0, 1e-4, int(points)));
    for (int c = 0; c < 4; ++c) {
        auto* data = new Variable(VariableType(VariableType::DoubleArray), points);
        for (unsigned i = 0; i < points; ++i)
            data->set(i, double((i + c) % 1000) * 0.5 - 100.0);
        doc.appendColumn(new Column(data));
    }
    doc.createDefaultTraces();
    doc.createDefaultGroups();
    return doc.save(path) == 0;
}

// `traces` traces of `samples` values in one group, sharing one X column of step 1e-4.
inline GraphDocumentAnalyzer *sharedXDocument(unsigned samples, int traces)
{
    auto *document = new GraphDocumentAnalyzer(fourCharCode("vplx"));
    auto *x = new XColumn(new Variable(VariableType(VariableType::DoubleArray), samples));
    double *xs = x->dataArray->doubleData();
    for (unsigned i = 0; i < samples; ++i)
        xs[i] = i * 1e-4;
    document->appendXColumn(x);
    for (int t = 0; t < traces; ++t) {
        auto *values = new Variable(VariableType(VariableType::DoubleArray), samples);
        double *data = values->doubleData();
        for (unsigned i = 0; i < samples; ++i)
            data[i] = double((i * (t + 3)) % 1000);
        auto *y = new Column(values);
        document->appendColumn(y);
        auto *trace = new Trace(t + 1, x, y);
        trace->groupNumber = 1;
        document->traces.append(trace);
    }
    document->createGroupsFromTraceGroupNumbers();
    document->updateXSummary();
    return document;
}

} // namespace bench
