// Binds a graph view to a synthetic document of four groups inside the stand-in window,
// tiles them, shows a legend, two lines of notes, an interval bar and the episode counter,
// and saves a picture of the window.
//
//   xvfb-run -a graphview_screenshot <picture.png>

#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString picture = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("graphview.png");

    GraphDocument document(fourCharCode("vplx"));
    fillSyntheticGraph(document, {5, 7, 3, 4});
    document.comment = QStringLiteral("Four groups of a synthetic recording");
    document.notes = QStringLiteral("Cell 3, whole-cell clamp\rBath 32 \u00b0C");
    const QList<QColor> colours{Qt::red, Qt::darkGreen, Qt::blue, Qt::magenta};
    for (Trace* trace : std::as_const(document.traces)) {
        trace->color = colours.at((trace->groupNumber - 1) % colours.size());
        trace->symbolCode = trace->groupNumber;
        trace->lineThickness = 1;
    }

    StandInGraphHost host;
    host.setCaption(QStringLiteral("Synthetic Graph"));
    host.resize(760, 560);
    host.show();
    QTest::qWait(200);
    GraphView* view = host.view;
    view->initializeGraphView(&host, &document);
    view->createGroupViewsFromGroupList();
    view->legendDisplayed = true;
    view->legendRect.move(420, 20);
    view->notesDisplayed = true;
    view->notesRect.move(90, 50);
    view->intervalBars = {IntervalBar{QStringLiteral("Stimulus"), 0.2, 0.5, 0.55}};
    view->episodeCount = 7;
    view->frontEpisode = 3;
    view->tileGroups();
    view->repaint();
    QTest::qWait(300);

    QImage window = host.grab().toImage();
    {
        QPainter painter(&window);
        painter.drawImage(view->mapTo(&host, QPoint(0, 0)), view->composedPicture());
    }
    if (!window.save(picture)) {
        std::fprintf(stderr, "Could not write %s\n", qPrintable(picture));
        return 1;
    }
    return 0;
}
