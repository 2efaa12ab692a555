// Binds a graph view to a synthetic document of four groups inside the stand-in window,
// tiles them, shows a legend, two lines of notes, an interval bar and the episode counter,
// and saves a picture of the window. Two more pictures, when named: three groups with
// labelled axes, a unit with a raised power, grids, locked scale bars and event markers
// with cascaded notes; and a graph whose axes cross at zero, with horizontal group titles.
//
//   xvfb-run -a graphview_screenshot <picture.png> [<axes.png> [<crossing.png>]]

#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

// A shown stand-in window bound to the document, prepared by setUp, saved to picture.
bool saveWindow(GraphDocument& document, const QString& caption, const QString& picture,
                const std::function<void(GraphView*)>& setUp)
{
    const QList<QColor> colours{Qt::red, Qt::darkGreen, Qt::blue, Qt::magenta};
    for (Trace* trace : std::as_const(document.traces)) {
        trace->color = colours.at((trace->groupNumber - 1) % colours.size());
        trace->symbolCode = trace->groupNumber;
        trace->lineThickness = 1;
    }

    StandInGraphHost host;
    host.setCaption(caption);
    host.resize(760, 560);
    host.show();
    QTest::qWait(200);
    GraphView* view = host.view;
    view->initializeGraphView(&host, &document);
    view->createGroupViewsFromGroupList();
    setUp(view);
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
        return false;
    }
    return true;
}

// The X title and the shown ranges, set by hand: auto-scaling is not part of these pictures.
void setRanges(GraphView* view, const QString& title, const QString& units, double xMin, double xMax, double yMin,
               double yMax)
{
    view->autoScaleX = view->autoScaleY = false;
    view->xAxisTitle = title;
    view->xAxisUnits.unit = units;
    view->xDisplayMin = xMin;
    view->xDisplayMax = xMax;
    view->xAxisDisplayRangeChanged();
    for (GroupView* panel : std::as_const(view->groupViews)) {
        panel->yDisplayMin = yMin;
        panel->yDisplayMax = yMax;
        panel->yAxisDisplayRangeChanged();
    }
}

void nameGroups(GraphDocument& document)
{
    const QStringList units{QStringLiteral("µm^2"), QStringLiteral("pA"), QStringLiteral("mV")};
    const QStringList titles{QStringLiteral("Area"), QStringLiteral("Current"), QStringLiteral("Potential")};
    int i = 0;
    for (Group* group : std::as_const(document.groups)) {
        group->title = titles.at(i % titles.size());
        group->units.extractFromString(units.at(i % units.size()));
        ++i;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString picture = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("graphview.png");

    GraphDocument document(fourCharCode("vplx"));
    fillSyntheticGraph(document, {5, 7, 3, 4});
    document.comment = QStringLiteral("Four groups of a synthetic recording");
    document.notes = QStringLiteral("Cell 3, whole-cell clamp\rBath 32 \u00b0C");
    const bool saved = saveWindow(document, QStringLiteral("Synthetic Graph"), picture, [](GraphView* view) {
        view->legendDisplayed = true;
        view->legendRect.move(420, 20);
        view->notesDisplayed = true;
        view->notesRect.move(90, 50);
        view->intervalBars = {IntervalBar{QStringLiteral("Stimulus"), 0.2, 0.5, 0.55}};
        view->episodeCount = 7;
        view->frontEpisode = 3;
        setRanges(view, QStringLiteral("Stimulus"), QStringLiteral("Hz"), 0, 0.7, 0, 8);
    });
    if (!saved)
        return 1;

    if (argc > 2) {
        GraphDocument axes(fourCharCode("vplx"));
        fillSyntheticGraph(axes, {2, 2, 2});
        axes.comment = QStringLiteral("Three groups with axes");
        axes.sampleInterval = 0.1;
        nameGroups(axes);
        const bool done = saveWindow(axes, QStringLiteral("Axes"), QString::fromLocal8Bit(argv[2]), [](GraphView* view) {
            setRanges(view, QStringLiteral("Time"), QStringLiteral("s"), 0, 0.7, 0, 8);
            view->horizontalMajorGridDisplayed = view->horizontalMinorGridDisplayed = true;
            view->verticalMajorGridDisplayed = view->verticalMinorGridDisplayed = true;
            view->xScaleBarsDisplayed = view->yScaleBarsDisplayed = true;
            view->xBarLockedToY = true;
            for (GroupView* panel : std::as_const(view->groupViews))
                panel->yScaleBarRect.move(560, 30);
            view->eventsDisplayed = view->eventNotesDisplayed = view->eventNotesCascade = true;
            view->eventPositions = {1, 3, 5};
            view->eventNotes = {QStringLiteral("puff"), QStringLiteral("wash"), QStringLiteral("drug")};
        });
        if (!done)
            return 1;
    }
    if (argc > 3) {
        GraphDocument crossing(fourCharCode("vplx"));
        fillSyntheticGraph(crossing, {2, 2});
        crossing.comment = QStringLiteral("Axes crossing at zero");
        nameGroups(crossing);
        const bool done = saveWindow(crossing, QStringLiteral("Crossing"), QString::fromLocal8Bit(argv[3]),
                                     [](GraphView* view) {
                                         view->axesCrossAtZero = true;
                                         view->verticalYTitles = false;
                                         setRanges(view, QStringLiteral("Time"), QStringLiteral("s"), -0.2, 0.7, -4, 8);
                                     });
        if (!done)
            return 1;
    }
    return 0;
}
