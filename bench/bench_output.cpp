// Output drawing of a graph window with one line trace of 2,000,000 samples on an A4 page at
// 300 dpi, at 100 % by 100 %: into the pixmap of a pixmap file (encoding excluded) and into
// an SVG picture with the per-pixel reduction of line traces, each against filling a white
// image of the same size plus one pass over the samples that finds every pixel column's
// minimum and maximum. Each figure is the best of three runs.

#include "BenchGraphFiles.h"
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

// A white image of the page, and each pixel column's extremes over the samples.
double baseline(const double* data, QSize page, double& sink)
{
    return bench::bestSeconds(runs, [] {}, [&] {
        QImage image(page, QImage::Format_RGB32);
        image.fill(Qt::white);
        const int columns = page.width();
        std::vector<double> lo(size_t(columns), 1e300);
        std::vector<double> hi(size_t(columns), -1e300);
        for (unsigned i = 0; i < samples; ++i) {
            const size_t column = size_t(qint64(i) * columns / samples);
            lo[column] = std::min(lo[column], data[i]);
            hi[column] = std::max(hi[column], data[i]);
        }
        sink += lo[0] + hi[size_t(columns - 1)] + image.width();
    });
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

    double sink = 0.0;
    const double plain = baseline(data, page, sink);

    const double pixmap = bench::bestSeconds(runs, [] {}, [&] {
        const OutputMode mode(view, printer, OutputKind::Pixmap, 100, 100);
        QImage image(mode.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        window->drawFileNameAndComment(&painter);
        view->drawForOutput(painter);
        painter.end();
        sink += image.width();
    });

    qint64 svgBytes = 0;
    const double svg = bench::bestSeconds(runs, [] {}, [&] {
        const OutputMode mode(view, printer, OutputKind::Svg, 100, 100);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        GraphOutput::prepareSvg(generator, &buffer, mode.size(), mode.resolution());
        QPainter painter(&generator);
        window->drawFileNameAndComment(&painter);
        view->drawForOutput(painter);
        painter.end();
        svgBytes = bytes.size();
    });

    const bool pixmapMet = pixmap / plain <= 4.0;
    const bool svgMet = svg / plain <= 4.0;
    bench::report("pixmap output of 2e6 samples, A4 at 300 dpi, vs fill + min/max", pixmap / plain, "<= 4x",
                  pixmapMet);
    bench::report("SVG output of 2e6 samples, A4 at 300 dpi, vs fill + min/max", svg / plain, "<= 4x", svgMet);
    std::printf("  page %d x %d, baseline %.4f s, pixmap %.4f s, SVG %.4f s (%lld bytes)\n", page.width(),
                page.height(), plain, pixmap, svg, static_cast<long long>(svgBytes));
    std::printf("%s%s\n", pixmapMet && svgMet ? "all targets met" : "some targets missed",
                sink == 0.12345 ? " " : "");
    window->document->setChangeCount(0);
    window->close();
    return 0;
}
