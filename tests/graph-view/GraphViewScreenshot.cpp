// Binds a graph view to a synthetic document of three groups inside the stand-in window,
// places the panels one above the other and saves a picture of the window.
//
//   xvfb-run -a graphview_screenshot <picture.png>

#include "data/GraphDocument.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString picture = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("graphview.png");

    GraphDocument document(fourCharCode("vplx"));
    fillSyntheticGraph(document, {5, 7, 3});
    document.comment = QStringLiteral("Three groups of a synthetic recording");

    StandInGraphHost host;
    host.setCaption(QStringLiteral("Synthetic Graph"));
    host.show();
    QTest::qWait(200);
    host.view->initializeGraphView(&host, &document);
    host.view->createGroupViewsFromGroupList();

    // Until the layout exists, the panels are stacked by hand in equal bands.
    const int band = host.view->height() / 3;
    int top = 0;
    for (GroupView* panel : std::as_const(host.view->groupViews)) {
        panel->moveGroup(0, top);
        panel->resizeGroup(host.view->width(), band);
        top += band;
    }
    QTest::qWait(300);

    if (!host.grab().save(picture)) {
        std::fprintf(stderr, "Could not write %s\n", qPrintable(picture));
        return 1;
    }
    return 0;
}
