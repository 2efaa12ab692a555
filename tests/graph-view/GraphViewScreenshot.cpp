// Binds a graph view to a synthetic document of four tiled groups inside the stand-in
// window: a noisy recording of a million samples with isolated spikes, the twelve symbols,
// the three histogram styles, and the four dash styles with error bars; with a legend, two
// lines of notes, an interval bar and the episode counter. Saves a picture of the window.
//
//   xvfb-run -a graphview_screenshot <picture.png>

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include "standin/StandInGraphHost.h"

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
    auto* x = new XColumn(from, (to - from) / (n - 1), n);
    x->setTitle(QStringLiteral("Time"));
    document.appendXColumn(x);
    auto* values = new Variable(VariableType(VariableType::DoubleArray), unsigned(n));
    for (int i = 0; i < n; ++i)
        values->doubleData()[i] = value(i);
    auto* y = new Column(values);
    y->setTitle(title);
    document.appendColumn(y);
    auto* trace = new Trace(int(document.traces.size()) + 1, x, y);
    trace->groupNumber = group;
    trace->lineThickness = 1.0;
    trace->symbolCode = 0;
    trace->showErrorBars = false;
    document.traces.append(trace);
    return trace;
}

void fillDocument(GraphDocument& document)
{
    QRandomGenerator random(7);
    Trace* recording = addTrace(document, 1, 1000000, QStringLiteral("Current"), [&random](int i) {
        if (i % 97001 == 50000)
            return (i / 97001) % 2 ? 9.0 : -8.0;
        return random.generateDouble() * 2.0 - 1.0;
    });
    recording->color = Qt::darkBlue;
    recording->lineThickness = 0.25;

    const QList<QColor> colours{Qt::red, Qt::darkGreen, Qt::blue, Qt::magenta, Qt::darkCyan, Qt::darkYellow};
    for (int code = 1; code <= 12; ++code) {
        Trace* trace = addTrace(document, 2, 12, QStringLiteral("Symbols"),
                                [code](int i) { return code + 0.3 * (i % 2); });
        trace->showLine = false;
        trace->symbolCode = code;
        trace->symbolSize = 4;
        trace->color = colours.at((code - 1) % colours.size());
    }

    for (int style = 1; style <= 3; ++style) {
        // Side by side: bars stand on the zero row.
        Trace* trace = addTrace(document, 3, 9, QStringLiteral("Counts"), [](int i) {
            return 2.0 + 8.0 * std::exp(-0.15 * (i - 4) * (i - 4));
        }, (style - 1) / 3.0 + 0.03, style / 3.0 - 0.03);
        trace->showLine = false;
        trace->showHistogram = true;
        trace->histogramStyle = style;
        trace->histogramGap = style == 2 ? 20 : 0;
        trace->color = colours.at(style - 1);
    }

    for (int dash = 2; dash <= 5; ++dash) {
        Trace* trace = addTrace(document, 4, 40, QStringLiteral("Voltage"),
                                [dash](int i) { return dash * 2.0 + std::sin(i / 4.0); });
        trace->lineDash = dash;
        trace->lineThickness = 1.0;
        trace->color = colours.at(dash - 2);
    }
    Trace* bars = addTrace(document, 4, 10, QStringLiteral("Mean"), [](int i) { return 12.0 + 0.5 * std::cos(i); });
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

    document.createGroupsFromTraceGroupNumbers();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString picture = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("graphview.png");

    GraphDocument document(fourCharCode("vplx"));
    fillDocument(document);
    document.comment = QStringLiteral("Four groups of a synthetic recording");
    document.notes = QStringLiteral("Cell 3, whole-cell clamp\rBath 32 \u00b0C");

    StandInGraphHost host;
    host.setCaption(QStringLiteral("Synthetic Graph"));
    host.resize(900, 720);
    host.show();
    QTest::qWait(200);
    GraphView* view = host.view;
    view->initializeGraphView(&host, &document);
    view->createGroupViewsFromGroupList();
    view->legendDisplayed = true;
    view->legendRect.move(700, 20);
    view->notesDisplayed = true;
    view->notesRect.move(90, 50);
    view->intervalBars = {IntervalBar{QStringLiteral("Stimulus"), 0.2, 0.5, 0.55}};
    view->episodeCount = 12;
    view->episodesDisplayed = QList<bool>(12, true);
    view->episodesMasked = QList<bool>(12, false);
    view->frontEpisode = 3;
    view->autoScaleX = view->autoScaleY = false;
    view->xDisplayMin = -0.02;
    view->xDisplayMax = 1.02;
    const QList<QPair<double, double>> ranges{{-10.0, 10.0}, {0.0, 13.5}, {0.0, 11.0}, {2.0, 14.0}};
    for (GroupView* panel : std::as_const(view->groupViews)) {
        const auto range = ranges.value(panel->group ? panel->group->groupNumber - 1 : 0);
        panel->yDisplayMin = range.first;
        panel->yDisplayMax = range.second;
    }
    view->tileGroups();
    view->fullRedraw();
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
