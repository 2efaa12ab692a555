// Output drawing of a graph window with one line trace of 2,000,000 samples on an A4 page at
// 300 dpi, at 100 % by 100 %: the window's own drawPixmap of a pixmap file (encoding
// excluded) and drawSvg of an SVG file, with the per-pixel reduction of line traces, each
// against filling a white image of the pixmap's size plus one fair pass over the samples
// that finds every pixel column's minimum and maximum, a vectorised run per column. The
// pixmap's wide lines are drawn on the pool's threads: it is timed again with every thread on
// one core. Each figure is the best of three runs.

#include "BenchGraphFiles.h"
#include "BenchMinMax.h"
#include "BenchTiming.h"
#include "application/VespolarApplication.h"
#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/OutputMode.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QSvgGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr unsigned samples = 2'000'000;
constexpr int runs = 3;

GraphDocumentAnalyzer* lineDocument()
{
    auto* document = new GraphDocumentAnalyzer(fourCharCode("vplx"));
    document->appendXColumn(new XColumn(0.0, 1e-4, int(samples)));
    auto* values = new Variable(VariableType(VariableType::DoubleArray), samples);
    QRandomGenerator random(20261217);
    double* data = values->doubleData();
    for (unsigned i = 0; i < samples; ++i)
        data[i] = random.generateDouble() * 2.0 - 1.0 + (random.bounded(5000) == 0 ? 20.0 : 0.0);
    document->appendColumn(new Column(values));
    document->createDefaultTraces();
    document->createDefaultGroups();
    for (Trace* trace : document->traces) {
        trace->showLine = true;
        trace->lineThickness = 1.0;
        trace->showSymbols = false;
        trace->symbolCode = 0;
    }
    return document;
}

// The samples of pixel column c of `columns`: [first(c), first(c + 1)).
unsigned first(int c, int columns)
{
    return unsigned(qint64(c) * samples / columns);
}

// A white image of the page, and each pixel column's extremes over its run of samples.
double baseline(const double* data, QSize page, std::vector<bench::Extremes<double>>& extremes)
{
    const int columns = page.width();
    extremes.assign(size_t(columns), {});
    QImage image;
    const double seconds = bench::bestSeconds(runs, [&] { image = QImage(); }, [&] {
        image = QImage(page, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int c = 0; c < columns; ++c)
            extremes[size_t(c)] = bench::minMax(data + first(c, columns), first(c + 1, columns) - first(c, columns));
    });
    // The same extremes one sample at a time.
    bool same = !image.isNull();
    for (int c = 0; c < columns && same; ++c) {
        const unsigned from = first(c, columns);
        same = extremes[size_t(c)] == bench::minMaxChecked(data + from, first(c + 1, columns) - from);
    }
    bench::require(same, "the baseline filled the page and found every pixel column's extremes");
    return seconds;
}

// True when the image holds some pixel that is not white.
bool drawnOn(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xffffff) != 0xffffff)
                return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    bench::useOffscreenWithoutDisplay();
    VespolarApplication app(QStringLiteral("Vespolar"), argc, argv);
    bench::setUpGraphApplication(app);
    app.verticalFraction = 100;
    app.horizontalFraction = 100;
    app.drawEveryLineSegment = false;

    GraphDocumentAnalyzer* document = lineDocument();
    const double* data = document->traces.first()->yColumn->dataArray->doubleData();
    GraphWindow* window = bench::shownGraphWindow(app, document);
    GraphView* view = window->graphView;

    QPrinter& printer = *window->printer();
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    const QSize page(printer.width(), printer.height());

    bench::timed("the window's drawPixmap (page image, fill, top line and graph; no encoding; its wide lines\n"
                 "on the pool's threads, then all on one core) and drawSvg (the SVG text in memory); the\n"
                 "baseline fills a white image of the pixmap's size and finds each pixel column's extremes,\n"
                 "one vectorised run of samples per column");
    QImage image;
    const auto timePixmap = [&] {
        const double seconds = bench::bestSeconds(runs, [&] { image = QImage(); },
                                                  [&] { image = window->drawPixmap(OutputKind::Pixmap); });
        bench::require(!image.isNull() && image.size().width() >= page.width() / 2 && drawnOn(image),
                       "drawPixmap drew the graph on a page image");
        return seconds;
    };
    const double pixmap = timePixmap();
    const QSize drawn = image.size();
    const QImage threaded = image;
    double pixmapOneCore = 0;
    bench::onOneCore([&] { pixmapOneCore = timePixmap(); });
    bench::require(image == threaded, "drawPixmap on one core drew the same picture as on all cores");
    image = QImage();

    QByteArray svgText;
    const double svg = bench::bestSeconds(runs, [&] { svgText.clear(); }, [&] { svgText = window->drawSvg(); });
    bench::require(svgText.contains("<svg") && svgText.contains("</svg>") && svgText.size() > 10000,
                   "drawSvg made an SVG picture of the graph");

    std::vector<bench::Extremes<double>> extremes;
    const double plain = baseline(data, drawn, extremes);

    const bool pixmapMet = pixmap / plain <= 4.0;
    const bool svgMet = svg / plain <= 4.0;
    bench::report("pixmap output of 2e6 samples, A4 at 300 dpi, vs fill + min/max", pixmap / plain, "<= 4x",
                  pixmapMet);
    bench::report("the same pixmap output on one core (the pool's threads on it too)", pixmapOneCore / plain,
                  "<= 4x", pixmapOneCore / plain <= 4.0, 1);
    bench::report("SVG output of 2e6 samples, A4 at 300 dpi, vs fill + min/max", svg / plain, "<= 4x", svgMet);
    std::printf("  page %d x %d, baseline %.4f s, pixmap %.4f s (one core %.4f s), SVG %.4f s (%lld bytes)\n",
                drawn.width(), drawn.height(), plain, pixmap, pixmapOneCore, svg,
                static_cast<long long>(svgText.size()));
    window->document->setChangeCount(0);
    window->close();
    return bench::exitStatus();
}
