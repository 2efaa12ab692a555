// Screen feedback from a program: 10,000 one-pixel steps of DrawPixelLine over a panel,
// against the same lines drawn with a painter straight into the panel's pixmap, each
// followed by a synchronous repaint of the same small rectangle. A command may add little
// to the repaint it cannot avoid; a path that repaints the whole panel or view for every
// command shows at once.

#include "BenchGraphFiles.h"
#include "BenchTiming.h"
#include "graph-commands/GraphProgramFixture.h"
#include "graph-view/GroupView.h"

#include <QPainter>

namespace {

constexpr int runs = 5;
constexpr int steps = 10000;

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    bench::useOffscreenWithoutDisplay();
    GraphCommandsApplication app(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(app);
    GraphProgramRunner runner;
    GraphWindow* window = settledWindow(runner, {1});
    GraphView* view = GraphProgramRunner::viewOf(window);
    GroupView* panel = view->getGroupViewByGroupNumber(1);
    const int w = gWindowManager->getWindowNumberFromWindow(window);
    const QPoint start = panel->plotRect.topLeft() + QPoint(4, 4);
    // Rows of one-pixel steps, each row below the one before.
    const int width = 200;
    const int rows = steps / width;
    const QString program = QStringLiteral("DrawToGroup(%1, 1);\n"
                                           "for (i = 0; i < %2; i++) { for (j = 0; j < %3; j++) DrawPixelLine(1, 0); "
                                           "DrawPixelMove(-%3, 1); }\n")
                                .arg(w)
                                .arg(rows)
                                .arg(width);
    const auto resetPen = [&] {
        runner.macro().penX = start.x();
        runner.macro().penY = start.y();
    };
    bench::timed("one Evaluate of the program of 10^4 DrawPixelLine steps in the graph program's interpreter;\n"
                 "its baseline the same lines drawn with a painter into the panel's pixmap, each repainted");
    const double commands = bench::bestSeconds(runs, resetPen, [&] { runner.macro().Evaluate(program); });
    if (!bench::require(runner.errorText().isEmpty() && runner.macro().penY == start.y() + rows,
                        "the DrawPixelLine program ran without an error to its last row")) {
        std::printf("  %s\n", qPrintable(runner.output));
        return bench::exitStatus();
    }

    const double painted = bench::bestSeconds(runs, [] {}, [&] {
        QPoint pen = start;
        for (int i = 0; i < rows * width; ++i) {
            const QPoint to = pen + QPoint(1, 0);
            {
                QPainter painter(&panel->pixmap);
                painter.setPen(QPen(Qt::black, 1));
                painter.drawLine(pen, to);
            }
            view->repaint(QRect(pen, to).adjusted(-2, -2, 2, 2).translated(panel->topLeft()));
            pen = to;
            if ((i + 1) % width == 0)
                pen += QPoint(-width, 1);
        }
    });

    const double ratio = commands / painted;
    std::printf("feedback drawing: %d DrawPixelLine steps %.3f s, painter and repaint %.3f s\n", steps, commands,
                painted);
    bench::report("DrawPixelLine steps against painter and repaint", ratio, "<= 2", ratio <= 2.0);
    return bench::exitStatus();
}
