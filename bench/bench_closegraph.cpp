// Timing of closing an unchanged native graph of four 2.5·10^6-point columns whose episodes
// were browsed: the close brings the file's view state up to date, which copies the records,
// and the window's deferred deletion then frees it and its document. Its baseline is
// QFile::copy of the same file. Each figure is the best of five runs.

#include "BenchGraphFiles.h"
#include "BenchTiming.h"
#include "application/VespolarApplication.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int runs = 5;
constexpr unsigned points = 2500000;

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    bench::useOffscreenWithoutDisplay();
    VespolarApplication app(QStringLiteral("Vespolar"), argc, argv);
    bench::setUpGraphApplication(app);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.vplx"));
    const QString copy = dir.filePath(QStringLiteral("copy.vplx"));
    if (!bench::require(bench::writeNativeGraph(path, points), "the graph file was written"))
        return bench::exitStatus();
    bench::timed("the close (the view state brought up to date) and the window's deferred deletion;\n"
                 "its baseline QFile::copy of the file to a new name");

    int failures = 0;
    const double copying = bench::bestSeconds(runs, [&] { QFile::remove(copy); },
                                              [&] { failures += !QFile::copy(path, copy); });
    // Before the closes, which may bring the file's view state up to date.
    bench::require(QFileInfo(copy).size() == QFileInfo(path).size(), "the copy has the file's size");
    GraphWindow* window = nullptr;
    const double closing = bench::bestSeconds(
        runs,
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            window = app.openGraphFile(path) ? bench::lastGraphWindow() : nullptr;
            if (window) {
                window->graphView->nextEpisode();
                window->graphView->nextEpisode();
            }
        },
        [&] {
            failures += !window || !window->close();
            // The window's deletion, which the close defers, belongs to the close.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::require(failures == 0, "every copy, open and close succeeded");
    bench::require(bench::lastGraphWindow() == nullptr, "the closed windows were deleted");
    const double ratio = closing / copying;
    std::printf("copy %.3f s, close %.3f s\n", copying, closing);
    bench::report("close an unchanged browsed 4 x 2.5e6-point graph vs file copy", ratio, "< 1.5x", ratio < 1.5);
    return bench::exitStatus();
}
