// Binds a graph view to a synthetic document of four tiled groups inside the stand-in
// window: a noisy recording of a million samples with isolated spikes, the twelve symbols,
// the three histogram styles, and the four dash styles with error bars; with axes, a legend,
// two lines of notes, an interval bar and the episode counter. Saves a picture of the window.
// Two more pictures, when named: three groups with labelled axes, a unit with a raised power,
// grids, locked scale bars and event markers with cascaded notes; and a graph whose axes
// cross at zero, with horizontal group titles.
//
//   xvfb-run -a graphview_screenshot <picture.png> [<axes.png> [<crossing.png>]]

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Adds a trace of group `group` over X from ... to with n values from value(i).
Trace* addTrace(GraphDocument& document, int group, int n, const QString& title,
                const std::function<double(int)>& value, double from = 0.0, double to = 1.0)
{
    // The last of the n values lands on `to`: 12 values from 0 to 1 are 1/11 apart. n must be at
    // least 2, or the step divides by zero.
    auto* x = new XColumn(from, (to - from) / (n - 1), n);
    x->setTitle(QStringLiteral("Time"));
    document.appendXColumn(x);
    auto* values = new Variable(VariableType(VariableType::DoubleArray), unsigned(n));
    for (int i = 0; i < n; ++i)
        values->doubleData()[i] = value(i);
    auto* y = new Column(values);
    y->setTitle(title);
    document.appendColumn(y);
    // Traces are numbered from 1 in the order they are added, across all groups.
    auto* trace = new Trace(int(document.traces.size()) + 1, x, y);
    trace->groupNumber = group;
    // Plain defaults: a line without symbols or error bars. Callers change the returned trace
    // where they want another look.
    trace->lineThickness = 1.0;
    trace->symbolCode = 0;
    trace->showErrorBars = false;
    document.traces.append(trace);
    return trace;
}

void fillDocument(GraphDocument& document)
{
    // The fixed seed gives the same noise on every run, so pictures from different runs can be
    // compared.
    QRandomGenerator random(7);
    Trace* recording = addTrace(document, 1, 1000000, QStringLiteral("Current"), [&random](int i) {
        // One-sample spikes at 50000, 147001, 244002 and so on, ten in all. The quotient i / 97001
        // alternates their sign: 0 gives -8, 1 gives 9. With far more samples than pixels across,
        // they would vanish from a drawing that merely skipped samples.
        if (i % 97001 == 50000)
            return (i / 97001) % 2 ? 9.0 : -8.0;
        // Noise from -1 up to, but not including, 1, so the spikes stand well clear of it.
        return random.generateDouble() * 2.0 - 1.0;
    });
    recording->color = Qt::darkBlue;
    recording->lineThickness = 0.25;

    const QList<QColor> colours{Qt::red, Qt::darkGreen, Qt::blue, Qt::magenta, Qt::darkCyan, Qt::darkYellow};
    // Each symbol gets its own row: code 5 alternates between 5 and 5.3. The top row reaches 12.3,
    // below the 13.5 that main sets as the upper limit for this group.
    for (int code = 1; code <= 12; ++code) {
        Trace* trace = addTrace(document, 2, 12, QStringLiteral("Symbols"),
                                [code](int i) { return code + 0.3 * (i % 2); });
        trace->showLine = false;
        trace->symbolCode = code;
        trace->symbolSize = 4;
        // Six colours serve twelve symbols, so code 7 starts again with red.
        trace->color = colours.at((code - 1) % colours.size());
    }

    // Each style takes a third of the X range less 0.03 at either side: style 1 spans 0.03 to
    // about 0.303, style 2 about 0.363 to 0.637, style 3 about 0.697 to 0.97.
    for (int style = 1; style <= 3; ++style) {
        // Side by side: bars stand on the zero row.
        Trace* trace = addTrace(document, 3, 9, QStringLiteral("Counts"), [](int i) {
            // A bell over nine bars: 10 at the middle one, i = 4, falling to about 2.7 at both
            // ends.
            return 2.0 + 8.0 * std::exp(-0.15 * (i - 4) * (i - 4));
        }, (style - 1) / 3.0 + 0.03, style / 3.0 - 0.03);
        trace->showLine = false;
        trace->showHistogram = true;
        trace->histogramStyle = style;
        trace->histogramGap = style == 2 ? 20 : 0;
        trace->color = colours.at(style - 1);
    }

    // The curves swing by 1 around 4, 6, 8 and 10. They share one phase, so neighbours stay 2
    // apart at every X and the dash patterns can be told apart.
    for (int dash = 2; dash <= 5; ++dash) {
        Trace* trace = addTrace(document, 4, 40, QStringLiteral("Voltage"),
                                [dash](int i) { return dash * 2.0 + std::sin(i / 4.0); });
        trace->lineDash = dash;
        trace->lineThickness = 1.0;
        trace->color = colours.at(dash - 2);
    }
    // The means lie between 11.5 and 12.5, above the dashed curves. With errors growing from 0.3
    // to 0.75 the bars still end below 14, the upper limit main gives this group.
    Trace* bars = addTrace(document, 4, 10, QStringLiteral("Mean"), [](int i) { return 12.0 + 0.5 * std::cos(i); });
    // One error per point: the length has to match the ten values of the trace above.
    auto* errors = new Variable(VariableType(VariableType::DoubleArray), 10u);
    for (int i = 0; i < 10; ++i)
        errors->doubleData()[i] = 0.3 + 0.05 * i;
    auto* errorColumn = new Column(errors);
    errorColumn->setTitle(QStringLiteral("SEM"));
    document.appendColumn(errorColumn);
    bars->positiveErrorColumn = errorColumn;
    bars->showErrorBars = true;
    bars->symbolCode = 3;
    bars->symbolSize = 3;
    bars->color = Qt::black;

    // Groups are derived from the numbers stored in the traces, so this comes after the last trace
    // is added.
    document.createGroupsFromTraceGroupNumbers();
}


// A shown stand-in window bound to the document, prepared by setUp, saved to picture.
bool saveWindow(GraphDocument& document, const QString& caption, const QString& picture,
                const std::function<void(GraphView*)>& setUp, QSize size = QSize(760, 560), bool recolour = true)
{
    const QList<QColor> colours{Qt::red, Qt::darkGreen, Qt::blue, Qt::magenta};
    for (Trace* trace : std::as_const(document.traces)) {
        // fillDocument has already styled its traces, so main passes false for that document and
        // keeps its colours and symbols.
        if (!recolour)
            break;
        // Colour and symbol follow the group: group 3 is blue with symbol 3, and a fifth group
        // would be red again. Group numbers must start at 1, since 0 would give the index -1.
        trace->color = colours.at((trace->groupNumber - 1) % colours.size());
        trace->symbolCode = trace->groupNumber;
        trace->lineThickness = 1;
    }

    // The window and its view live only for this call; the document belongs to the caller and
    // outlives them.
    StandInGraphHost host;
    host.setCaption(caption);
    host.resize(size);
    host.show();
    QTest::qWait(200);
    GraphView* view = host.view;
    view->initializeGraphView(&host, &document);
    view->createGroupViewsFromGroupList();
    // Runs once the group views exist, because the callbacks loop over them, and before tiling and
    // redrawing, so that both work with the chosen options.
    setUp(view);
    view->tileGroups();
    view->fullRedraw();
    view->repaint();
    QTest::qWait(300);

    QImage window = host.grab().toImage();
    {
        QPainter painter(&window);
        painter.drawImage(view->mapTo(&host, QPoint(0, 0)), view->composedPicture());
    }
    // No format is passed, so QImage picks it from the file name's suffix.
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
    // Every panel gets the same Y range here; a caller that needs different ones overwrites them
    // afterwards, as setUpFirst does.
    view->autoScaleX = view->autoScaleY = false;
    view->xAxisTitle = title;
    view->xAxisUnits.unit = units;
    view->xDisplayMin = xMin;
    view->xDisplayMax = xMax;
    // Told only after both limits are written, so the view never works with one new and one old
    // limit. The panels below follow the same order.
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
        // Titles and units are paired by position and wrap around, so a fourth group would be Area
        // in µm^2 again. That unit supplies the raised power for the axis label.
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
    fillDocument(document);
    document.comment = QStringLiteral("Four groups of a synthetic recording");
    // The carriage return splits the notes into two lines.
    document.notes = QStringLiteral("Cell 3, whole-cell clamp\rBath 32 \u00b0C");
    const auto setUpFirst = [](GraphView* view) {
        view->legendDisplayed = true;
        view->legendRect.move(700, 20);
        view->notesDisplayed = true;
        view->notesRect.move(90, 50);
        view->intervalBars = {IntervalBar{QStringLiteral("Stimulus"), 0.2, 0.5, 0.55}};
        view->episodeCount = 12;
        // Both lists hold one entry per episode, so their length has to follow episodeCount.
        view->episodesDisplayed = QList<bool>(12, true);
        view->episodesMasked = QList<bool>(12, false);
        view->frontEpisode = 3;
        // Needed here for the X axis; the 0 to 1 given for Y is replaced panel by panel below.
        setRanges(view, QStringLiteral("Time"), QStringLiteral("s"), -0.02, 1.02, 0, 1);
        const QList<QPair<double, double>> ranges{{-10.0, 10.0}, {0.0, 13.5}, {0.0, 11.0}, {2.0, 14.0}};
        for (GroupView* panel : std::as_const(view->groupViews)) {
            // Group numbers start at 1, the list at 0. A panel without a group takes the first
            // range, and a number past the end yields 0 to 0, as QList::value falls back to a
            // default pair.
            const auto range = ranges.value(panel->group ? panel->group->groupNumber - 1 : 0);
            panel->yDisplayMin = range.first;
            panel->yDisplayMax = range.second;
            panel->yAxisDisplayRangeChanged();
        }
    };
    const bool saved = saveWindow(document, QStringLiteral("Synthetic Graph"), picture, setUpFirst, QSize(900, 720),
                                  false);
    if (!saved)
        return 1;

    // The further pictures are positional: the crossing one can be asked for only together with
    // the axes one, and a failed save ends the run before the next.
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
            // Three positions for the three notes below, matched by index.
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
                                         // Both ranges reach below and above zero, so the crossing
                                         // point lies inside the plot.
                                         setRanges(view, QStringLiteral("Time"), QStringLiteral("s"), -0.2, 0.7, -4, 8);
                                     });
        if (!done)
            return 1;
    }
    return 0;
}
