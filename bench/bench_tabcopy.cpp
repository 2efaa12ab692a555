// The tab-text copy of a graph showing two columns of 1,000,000 points (displayed-data copy
// and formatting, without the clipboard), against a loop writing the same values with
// QString::number(v, 'e', 7), tabs and line ends into a reserved QString. Best of three.

#include "BenchGraphFiles.h"
#include "BenchTiming.h"

#include "application/VespolarApplication.h"
#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-window/GraphWindow.h"

#include <cstdio>

namespace {

constexpr unsigned samples = 1'000'000;
constexpr int runs = 3;

} // namespace

int main(int argc, char **argv)
{
    bench::keepSettingsApart();
    bench::useOffscreenWithoutDisplay();
    VespolarApplication app(QStringLiteral("Vespolar"), argc, argv);
    bench::setUpGraphApplication(app);
    app.fCopyIncludeColumnTitles = false;
    // This has to agree with the 'e', 7 of the baseline, because the check further down looks for
    // the last point in exactly that form.
    app.fCopySignificantFigures = 7;
    GraphDocumentAnalyzer *document = bench::sharedXDocument(samples, 1);
    GraphWindow *window = bench::shownGraphWindow(app, document);
    bench::timed("displayedTabText: the displayed-data copy and its formatting, without the clipboard; its\n"
                 "baseline one loop of QString::number into a reserved QString");

    // Each run adds its length, so the total is divided by runs when it is printed. Using the
    // length also gives the loop's text a purpose.
    qsizetype sink = 0;
    const double plain = bench::bestSeconds(
        runs, [] {},
        [&] {
            const double *xs = document->xColumns.first()->dataArray->doubleData();
            const double *ys = document->traces.first()->yColumn->dataArray->doubleData();
            QString text;
            // A double in this format takes at most 15 characters, as in -1.2345678e-100, plus one
            // for the tab or line end. At 22 a value the string never has to grow inside the timed
            // loop.
            text.reserve(qsizetype(samples) * 2 * 22);
            for (unsigned i = 0; i < samples; ++i) {
                text += QString::number(xs[i], 'e', 7);
                text += QLatin1Char('\t');
                text += QString::number(ys[i], 'e', 7);
                text += QLatin1Char('\n');
            }
            sink += text.size();
        });

    qsizetype copiedSize = 0;
    QString copiedText;
    // The previous run's text is released in the untimed step, so that freeing tens of megabytes
    // is not counted as copying.
    const double copied = bench::bestSeconds(runs, [&] { copiedText.clear(); }, [&] {
        copiedText = window->displayedTabText();
        copiedSize = copiedText.size();
    });
    // Every point on a line of its own, X and Y as the baseline writes them.
    const double *xs = document->xColumns.first()->dataArray->doubleData();
    const double *ys = document->traces.first()->yColumn->dataArray->doubleData();
    // Built as the baseline builds a line, without the line end, since the copy may leave that out
    // after its last point.
    const QString last = QString::number(xs[samples - 1], 'e', 7) + QLatin1Char('\t')
                         + QString::number(ys[samples - 1], 'e', 7);
    // One line end fewer than there are points is accepted: 999,999 are enough for 1,000,000
    // points when the last line is not terminated. Finding the last point's text shows that the
    // copy reached the end of the data.
    bench::require(copiedText.count(QLatin1Char('\n')) >= qsizetype(samples) - 1 && copiedText.contains(last),
                   "the tab-text copy holds a line per point, the last point's among them");
    // The text is no longer needed; its length for the printout was kept in copiedSize.
    copiedText.clear();

    const double ratio = copied / plain;
    bench::report("tab-text copy, 2 columns x 1e6 points", ratio, "<= 1.5x", ratio <= 1.5);
    std::printf("  copy %.4f s (%lld characters), plain loop %.4f s (%lld)\n", copied,
                static_cast<long long>(copiedSize), plain, static_cast<long long>(sink / runs));
    window->close();
    return bench::exitStatus();
}
