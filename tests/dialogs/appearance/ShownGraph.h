#pragma once

// A shown stand-in graph window over a document of numbered groups, for the tests of the
// dialogs that regroup, hide, delete and annotate traces.

#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "framework/FourCharCode.h"
#include "graph-view/GraphView.h"

#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QCoreApplication>
#include <QTest>

struct ShownGraph {
    GraphDocument document{fourCharCode("vplx")};
    StandInGraphHost host;
    GraphView* view = host.view;

    // traceCounts: the traces of groups 1, 2, ...; empty: the caller fills the document
    // and calls show().
    explicit ShownGraph(const QList<int>& traceCounts)
    {
        if (traceCounts.isEmpty())
            return;
        fillSyntheticGraph(document, traceCounts);
        show();
    }
    void show()
    {
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
        view->adjustEpisodeCount();
        host.resize(600, 500);
        host.show();
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("window not exposed");
        QCoreApplication::processEvents();
    }
    // The group number of every trace, in document order.
    QList<int> groupNumbers() const
    {
        QList<int> numbers;
        for (const Trace* trace : std::as_const(document.traces))
            numbers << trace->groupNumber;
        return numbers;
    }
};
