// A graph after a few appearance steps, on logarithmic axes with its legend, beside its
// spreadsheet window; and the "Graph Information" box of the same graph.
//
//   xvfb-run -a appearance_screenshot <log-axes-spreadsheet.png> [<graph-information.png>]

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"

#include "standin/StandInGraphHost.h"

#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

// A decaying current and its power law, 200 points from 1 ms to 1 s.
void fillDecays(GraphDocument& document)
{
    const int n = 200;
    // The step divides by n - 1 so that both ends are samples: 0.999 / 199 is about 0.00502, and
    // the 200th point falls on 1 s. Starting at 1 ms instead of 0 keeps the power law finite and
    // leaves no X value that a logarithmic axis cannot place.
    auto* x = new XColumn(0.001, (1.0 - 0.001) / (n - 1), n);
    x->setTitle(QStringLiteral("Time"));
    SIUnits seconds;
    seconds.unit = QStringLiteral("s");
    x->setUnits(seconds);
    document.appendXColumn(x);
    const QStringList titles{QStringLiteral("Exponential"), QStringLiteral("Power law")};
    for (int k = 0; k < 2; ++k) {
        auto* values = new Variable(VariableType(VariableType::DoubleArray), unsigned(n));
        for (int i = 0; i < n; ++i) {
            const double t = x->dataArray->at(unsigned(i));
            // Both curves stay above zero, as a logarithmic Y axis needs. The exponential runs
            // from about 2e-9 down to 3.5e-12, where the added 1e-12 keeps a floor under it; the
            // power law runs from about 2.5e-9 to 1e-11. The Y range set by hand in main has to
            // enclose these values.
            values->set(unsigned(i), k == 0 ? 2e-9 * std::exp(-t / 0.15) + 1e-12 : 1e-11 / std::pow(t, 0.8));
        }
        auto* y = new Column(values);
        y->setTitle(titles.at(k));
        SIUnits amperes;
        amperes.unit = QStringLiteral("A");
        y->setUnits(amperes);
        document.appendColumn(y);
        auto* trace = new Trace(k + 1, x, y);
        trace->groupNumber = 1;
        document.traces.append(trace);
    }
    document.updateXSummary();
    document.createGroupsFromTraceGroupNumbers();
}

} // namespace

int main(int argc, char** argv)
{
    WindowManagerApplication app(QStringLiteral("Vespolar"), argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app.createWindowManager();
    if (argc < 2) {
        std::fprintf(stderr, "usage: appearance_screenshot <picture.png> [<information.png>]\n");
        // Exit status 2 marks a missing argument; 1 marks a missing spreadsheet window or a
        // picture that could not be written.
        return 2;
    }

    GraphDocument document(fourCharCode("vplx"));
    fillDecays(document);
    StandInGraphHost host;
    host.setCaption(QStringLiteral("decays.vplx"));
    host.resize(560, 420);
    host.move(20, 20);
    host.show();
    // Runs the event loop so that showing and laying out the window are done before the view is
    // bound and tiled.
    QTest::qWait(200);
    GraphView* view = host.view;
    view->initializeGraphView(&host, &document);
    view->createGroupViewsFromGroupList();
    view->tileGroups();

    // Appearance steps: log Y, then log X and Y (Shift from linear), colours, symbols, legend.
    view->shiftDown = true;
    view->linearToLog();
    // The key is simulated through the view's flag, so it must be released by hand or the later
    // steps would still run with Shift held.
    view->shiftDown = false;
    view->changeColor();
    view->changeSymbol();
    view->changeSymbol();
    view->incrementSymbolSize();
    view->frontEpisode = 1;
    view->changeLineThickness();
    view->showSymbolLegend();
    view->horizontalMajorGridDisplayed = view->verticalMajorGridDisplayed = true;

    // Auto-scaling is not part of this picture: the ranges are set by hand.
    view->autoScaleX = view->autoScaleY = false;
    view->xDisplayMin = 0.001;
    view->xDisplayMax = 1.0;
    view->xAxisDisplayRangeChanged();
    for (GroupView* panel : std::as_const(view->groupViews)) {
        panel->yDisplayMin = 1e-12;
        panel->yDisplayMax = 1e-8;
        panel->yAxisDisplayRangeChanged();
    }
    view->fullRedraw();
    view->repaint();
    QTest::qWait(300);

    view->showSpreadsheet();
    // Copied before the wait: showSpreadsheet has to have set the pointer by the time it returns.
    QWidget* sheet = view->spreadsheetWindow;
    QTest::qWait(300);
    if (!sheet) {
        std::fprintf(stderr, "No spreadsheet window\n");
        return 1;
    }

    QImage graph = host.grab().toImage();
    {
        QPainter painter(&graph);
        // The view's own composed picture goes over its area of the grab, with the view's origin
        // mapped into window coordinates.
        painter.drawImage(view->mapTo(&host, QPoint(0, 0)), view->composedPicture());
    }
    const QImage table = sheet->grab().toImage();
    // Ten dark gray pixels separate the two pictures, so a graph 560 pixels wide puts the table at
    // x = 570. The shorter one leaves gray below it.
    QImage both(graph.width() + table.width() + 10, std::max(graph.height(), table.height()), QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    {
        QPainter painter(&both);
        painter.drawImage(0, 0, graph);
        painter.drawImage(graph.width() + 10, 0, table);
    }
    if (!both.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "Could not write %s\n", argv[1]);
        return 1;
    }

    if (argc > 2) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        bool saved = false;
        // Armed before the box opens, because showGraphInformation blocks while the modal box is
        // up. The timer fires inside the box's event loop, takes the picture and closes the box,
        // which lets the call return. With no modal widget at that moment, saved stays false and
        // the run fails.
        QTimer::singleShot(500, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                saved = box->grab().save(path);
                box->close();
            }
        });
        view->showGraphInformation();
        if (!saved) {
            std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
