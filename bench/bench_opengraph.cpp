// Timing of opening big recordings as graph windows: a native file of four 2.5·10^6-point
// columns and an ATF file of 1000 episodes, through the application's open up to the shown
// window's first paint (its auto-scaling and drawing), against the document reader alone on
// the same file. Neither side frees what it made inside its timing: the reader's document and
// the window go in the next run's untimed preparation. The two sides take turns; each figure
// is the best of five runs.

#include "BenchGraphFiles.h"
#include "BenchTiming.h"
#include "application/VespolarApplication.h"
#include "data/Column.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int runs = 5;
constexpr unsigned nativePoints = 2500000;
constexpr int episodes = 1000;
constexpr int episodePoints = 500;

QString writeNative(const QString& path)
{
    return bench::writeNativeGraph(path, nativePoints) ? path : QString();
}

QString writeAtf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray text = "ATF\t1.0\n0\t" + QByteArray::number(episodes + 1) + "\n\"Time (s)\"";
    for (int e = 1; e <= episodes; ++e)
        text += "\t\"Trace #" + QByteArray::number(e) + " (pA)\"";
    text += '\n';
    for (int i = 0; i < episodePoints; ++i) {
        text += QByteArray::number(i * 5e-5);
        for (int e = 0; e < episodes; ++e)
            text += '\t' + QByteArray::number((i * 7 + e) % 200 - 100.5);
        text += '\n';
    }
    return file.write(text) == text.size() ? path : QString();
}

void closeGraphWindows()
{
    for (const QPointer<QWidget>& window : gVespolarWindowManager->graphWindows()) {
        if (window)
            window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The open through the window against the reader alone; the reader's document must hold
// `columns` columns.
void measure(VespolarApplication& app, const QString& path, const char* what, int columns)
{
    QFileInfo info(path);
    const quint32 kind = app.getFileType(info);
    int failures = 0;
    std::unique_ptr<GraphDocumentAnalyzer> doc;
    const auto readerRun = [&] {
        doc = std::make_unique<GraphDocumentAnalyzer>(kind);
        QFile file(path);
        failures += !file.open(QIODevice::ReadOnly) || doc->readData(file) != 0;
    };
    const auto windowRun = [&] {
        GraphWindow* opened = app.openGraphFile(path) ? bench::lastGraphWindow() : nullptr;
        if (!opened) {
            ++failures;
            return;
        }
        GraphView* view = opened->graphView;
        // The shown window's first paint, as the event loop would run it next.
        QCoreApplication::processEvents();
        // A paint that ran leaves no scaling pending.
        failures += view->autoScaleX || view->autoScaleY;
    };
    // The two sides take turns, so that neither meets a heap or a cache the
    // other has warmed.
    double reader = 1e300;
    double window = 1e300;
    for (int run = 0; run < runs; ++run) {
        reader = std::min(reader, bench::bestSeconds(1, [&] { doc.reset(); }, readerRun));
        bench::require(doc && doc->columns.size() == columns, (QByteArray(what) + ": the reader read every column").constData());
        doc.reset();
        window = std::min(window, bench::bestSeconds(1, closeGraphWindows, windowRun));
    }
    closeGraphWindows();
    const double ratio = window / reader;
    std::printf("%s: reader %.3f s, window %.3f s\n", what, reader, window);
    bench::require(failures == 0, (QByteArray(what) + ": every open and its first paint succeeded").constData());
    bench::report(what, ratio, "< 1.3x", ratio < 1.3);
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    bench::useOffscreenWithoutDisplay();
    VespolarApplication app(QStringLiteral("Vespolar"), argc, argv);
    bench::setUpGraphApplication(app);

    QTemporaryDir dir;
    const QString native = writeNative(dir.filePath(QStringLiteral("bench.vplx")));
    const QString atf = writeAtf(dir.filePath(QStringLiteral("bench.atf")));
    if (!bench::require(!native.isEmpty() && !atf.isEmpty(), "the files were written"))
        return bench::exitStatus();
    bench::timed("the reader makes a document and reads the file into it; the window path opens the file as a\n"
                 "shown window and paints it once (auto-scaling, drawing); neither frees");
    measure(app, native, "open native 4 x 2.5e6 points as a window vs reader", 5);
    measure(app, atf, "open ATF of 1000 episodes as a window vs reader", episodes + 1);
    return bench::exitStatus();
}
