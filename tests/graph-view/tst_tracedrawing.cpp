// Drawing one trace into a panel: the index range converted, histograms, error bars, symbols,
// dashes on screen and in SVG, picture comments, clipping for vector output, the quick
// line, wide lines in pixmaps, and damaged or odd input.

#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"

#include "standin/GraphViewTestMain.h"
#include "standin/SyntheticGraph.h"

#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QSvgGenerator>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// inked() compares with this colour exactly, so a pixel blended with the paper does not count as
// ink.
const QColor kInk(200, 0, 0);

// Copies the list into the array's own buffer, so the caller's list may be temporary. NaN passes
// through unchanged, and an empty list gives an array of length zero.
Variable* doubleArray(const QList<double>& values)
{
    auto* data = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    std::copy(values.begin(), values.end(), data->doubleData());
    return data;
}

// A panel whose plot is L 11, R 110, T 10, B 110, over X 0 ... 100 and Y 0 ... 100, so that
// a point (x, y) lands at pixel (10 + x, 110 - y); drawn on a white image.
struct Canvas {
    // The panel is built with the view's address, so the view comes first. The columns precede the
    // trace, which holds bare pointers to them and is therefore destroyed before they are.
    GraphView view;
    Group group;
    GroupView panel{&view};
    QImage image{130, 130, QImage::Format_ARGB32};
    std::unique_ptr<XColumn> x;
    std::unique_ptr<Column> y;
    std::unique_ptr<Column> plus;
    std::unique_ptr<Column> minus;
    std::unique_ptr<Trace> trace;

    Canvas()
    {
        panel.setGroup(&group);
        panel.resize(130, 130);
        // Both corners belong to the plot: 100 columns and 101 rows. The middle of the axes, (50,
        // 50), lands at pixel (60, 60), which many tests below use.
        panel.plotRect = GraphRect(QRect(QPoint(11, 10), QPoint(110, 110)));
        panel.drawnToPixmap = true;
        view.xDisplayMin = 0.0;
        view.xDisplayMax = 100.0;
        panel.yDisplayMin = 0.0;
        panel.yDisplayMax = 100.0;
        // A new QImage has undefined contents, and blank() relies on white paper.
        image.fill(Qt::white);
    }

    // A trace of line only, in kInk, one pixel wide.
    Trace& setTrace(XColumn* xs, const QList<double>& ys)
    {
        // Takes ownership of the X column. Its length is not matched to that of Y, and one test
        // makes use of that. The earlier trace, if there is one, is replaced a moment later,
        // before anything draws it.
        x.reset(xs);
        y.reset(new Column(doubleArray(ys)));
        trace = std::make_unique<Trace>(1, x.get(), y.get());
        trace->color = kInk;
        trace->lineThickness = 1.0;
        // Switched off so that each test turns on just the parts it looks at; without this, ink
        // from a symbol could pass for a bar.
        trace->showSymbols = false;
        trace->showErrorBars = false;
        return *trace;
    }
    Trace& setTrace(const QList<double>& xs, const QList<double>& ys)
    {
        return setTrace(new XColumn(doubleArray(xs)), ys);
    }

    // The panel borrows a painter that lives only in this call. The pointer is cleared before the
    // painter ends, so the panel is not left pointing to a dead object.
    void draw()
    {
        QPainter painter(&image);
        panel.painter = &painter;
        panel.drawTrace(trace.get());
        panel.painter = nullptr;
    }
    // Does the same on another device. The painter is finished on return, so whatever the device
    // writes at the end of painting is there for the caller to read.
    void draw(QPaintDevice& device)
    {
        QPainter painter(&device);
        panel.painter = &painter;
        panel.drawTrace(trace.get());
        panel.painter = nullptr;
    }
    // Runs the conversion without painting and returns the line's points. The error-bar rows and
    // the zero row are dropped, as tests look at those through the pixels.
    QPolygon points()
    {
        QPolygon out;
        QList<int> up;
        QList<int> down;
        int zero = 0;
        panel.convertTraceToPointArray(trace.get(), out, up, down, zero);
        return out;
    }
    bool inked(int px, int py) const { return image.pixelColor(px, py) == kInk; }
    // Compares the whole image, so a stray pixel outside the plot counts as drawing too.
    bool blank() const
    {
        QImage white(image.size(), image.format());
        white.fill(Qt::white);
        return image == white;
    }
};

} // namespace

class TraceDrawingTest : public QObject
{
    Q_OBJECT

private slots:
    // The output state is global. Resetting it after each row keeps one test's scale or vector
    // flag out of the next.
    void cleanup() { outputState() = OutputState(); }

    void indexRange_data()
    {
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<bool>("line");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("firstX");

        QList<double> regular;
        for (int i = 0; i < 40; ++i)
            regular << i;
        const QList<double> scattered{500, 400, 50, 300, 60, 900, 800};
        // Samples 10 to 20 are 11 in number, and one more on each side makes 13. The outer two let
        // the line run up to the edges of the plot instead of stopping short of them.
        QTest::newRow("regular X zoomed to 10 ... 20: samples 9 ... 21") << regular << true << 10.0 << 20.0 << 13 << 9.0;
        // Inside 0 to 100 are index 2 (50) and index 4 (60). One more each side gives indices 1 to
        // 5, so five samples starting with 400; the 300 between them is kept, because the result
        // is a single unbroken range.
        QTest::newRow("scattered X without line: inside and one each side")
            << scattered << false << 0.0 << 100.0 << 5 << 400.0;
        // With no sample inside there is no range to widen, and all seven are converted.
        QTest::newRow("scattered X without line, none inside: all")
            << scattered << false << 1000.0 << 2000.0 << 7 << 500.0;
        // With unsorted X a line may cross the plot between two samples that both lie outside it,
        // so none can be left out.
        QTest::newRow("scattered X with line: all") << scattered << true << 0.0 << 100.0 << 7 << 500.0;
    }

    void indexRange()
    {
        QFETCH(QList<double>, xs);
        QFETCH(bool, line);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(int, count);
        QFETCH(double, firstX);

        Canvas canvas;
        canvas.view.xDisplayMin = from;
        canvas.view.xDisplayMax = to;
        QList<double> ys(xs.size(), 50.0);
        Trace& trace = canvas.setTrace(xs, ys);
        trace.showLine = line;
        // Symbols keep every sample, so the points are the converted samples.
        trace.showSymbols = true;
        trace.symbolCode = 4;
        const QPolygon points = canvas.points();
        QCOMPARE(points.size(), count);
        int px = 0;
        int py = 0;
        // The count alone would also fit a range shifted by one. Comparing the first point with
        // the converted X of the expected sample pins down where the range starts.
        canvas.panel.convertToScreenCoordinate(firstX, 50.0, px, py);
        QCOMPARE(points.first().x(), px);
    }

    void histogramBars_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QList<QPoint>>("inked");
        QTest::addColumn<QList<QPoint>>("notInked");

        // Bars at columns 30, 50, 70, 90 with edges 20, 40, 60, 80, 100; values 30, -20, 50,
        // 10 over Y -50 ... 50, so the zero row is 60 and the second bar hangs to row 80.
        QTest::newRow("filled") << 1 << 0 << QList<QPoint>{{30, 45}, {50, 70}, {21, 45}, {99, 55}}
                                << QList<QPoint>{{50, 55}, {50, 85}, {30, 25}};
        // The sides and ends are ink and the middle is not: column 39 is the right side of the
        // first bar, column 40 the left side of the second, and row 80 the end of the hanging bar.
        QTest::newRow("open: the paper inside") << 2 << 0 << QList<QPoint>{{39, 45}, {40, 70}, {50, 80}}
                                                << QList<QPoint>{{30, 45}, {50, 70}};
        // One contour around all the bars: the top of the first at row 30, the step down between
        // the first two at column 40, and the closing edge at column 100.
        QTest::newRow("outline") << 3 << 0 << QList<QPoint>{{30, 30}, {40, 50}, {50, 80}, {100, 55}}
                                 << QList<QPoint>{{30, 45}, {50, 70}};
        // The pitch is 20 pixels, so a gap of 20 % takes 4, two on each side. The bar from 40 to
        // 60 keeps columns 42 to 57, while 41 and 58 stay paper.
        QTest::newRow("20 % gap: a tenth of the pitch each side")
            << 1 << 20 << QList<QPoint>{{42, 70}, {57, 70}} << QList<QPoint>{{41, 70}, {58, 70}};
        // A gap wider than the pitch would give a negative width; the bar must vanish and not come
        // out reversed.
        QTest::newRow("gap over 100 %: no bar") << 1 << 150 << QList<QPoint>{} << QList<QPoint>{{30, 45}, {50, 70}};
    }

    void histogramBars()
    {
        QFETCH(int, style);
        QFETCH(int, gap);
        QFETCH(QList<QPoint>, inked);
        QFETCH(QList<QPoint>, notInked);

        Canvas canvas;
        // Zero lies in the middle of the axis here, so a value v lands at row 60 - v: 30 at row
        // 30, -20 at row 80.
        canvas.panel.yDisplayMin = -50.0;
        canvas.panel.yDisplayMax = 50.0;
        Trace& trace = canvas.setTrace(new XColumn(20.0, 20.0, 4), {30, -20, 50, 10});
        trace.showLine = false;
        trace.showHistogram = true;
        trace.histogramStyle = style;
        trace.histogramGap = gap;
        canvas.draw();

        const QColor paper = graphPreferences().graphPaperColor;
        for (const QPoint& p : inked)
            QVERIFY2(canvas.inked(p.x(), p.y()), qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
        for (const QPoint& p : notInked) {
            QVERIFY2(!canvas.inked(p.x(), p.y()), qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
            if (style == 2 && p == QPoint(30, 45))
                QCOMPARE(canvas.image.pixelColor(p), paper);
        }
    }

    void histogramRowsHeldInVectorOutput()
    {
        for (const bool vector : {false, true}) {
            Canvas canvas;
            // The value 500 lies far above the axis maximum of 100, at row -390. On screen the bar
            // may run on past the plot's top, so row 5 is inked; for vector output its rows are
            // held at the plot and row 5 stays white.
            outputState().vectorOutput = vector;
            Trace& trace = canvas.setTrace(new XColumn(20.0, 20.0, 3), {500, 40, 40});
            trace.showLine = false;
            trace.showHistogram = true;
            canvas.draw();
            QCOMPARE(canvas.inked(30, 5), !vector);
            // The part inside the plot must be drawn in both modes, otherwise an empty image would
            // pass the vector case.
            QVERIFY(canvas.inked(30, 50));
        }
    }

    void errorBars_data()
    {
        QTest::addColumn<double>("error");
        QTest::addColumn<QList<QPoint>>("inked");
        QTest::addColumn<QList<QPoint>>("notInked");

        // The point sits at (60, 60); caps 4 pixels each side.
        QTest::newRow("symmetric from one column, with caps")
            << 10.0 << QList<QPoint>{{60, 50}, {60, 70}, {56, 50}, {64, 50}, {56, 70}, {64, 70}}
            << QList<QPoint>{{65, 50}, {55, 70}, {60, 48}, {60, 72}};
        // Such a value does not fit a pixel coordinate. It has to be limited before the conversion
        // to int, and the bar then still runs almost the full height of the plot.
        QTest::newRow("huge error held") << 1e300 << QList<QPoint>{{60, 12}, {60, 108}} << QList<QPoint>{};
        // There is no length to draw, so neither arm may appear, not even as a short stub.
        QTest::newRow("NaN error: no bar") << notANumber << QList<QPoint>{} << QList<QPoint>{{60, 55}, {60, 65}};
    }

    void errorBars()
    {
        QFETCH(double, error);
        QFETCH(QList<QPoint>, inked);
        QFETCH(QList<QPoint>, notInked);

        Canvas canvas;
        Trace& trace = canvas.setTrace(new XColumn(50.0, 1.0, 1), {50});
        // Only the positive column is supplied while both arms are switched on, so the lower arm
        // at row 70 has to take its length from the same column.
        canvas.plus.reset(new Column(doubleArray({error})));
        trace.positiveErrorColumn = canvas.plus.get();
        trace.showLine = false;
        trace.showErrorBars = true;
        trace.showPositiveErrorBar = trace.showNegativeErrorBar = true;
        trace.errorBarCapWidth = 4;
        canvas.draw();
        for (const QPoint& p : inked)
            QVERIFY2(canvas.inked(p.x(), p.y()), qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
        for (const QPoint& p : notInked)
            QVERIFY2(!canvas.inked(p.x(), p.y()), qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
    }

    void barsAndSymbolsThinSeparately()
    {
        Canvas canvas;
        Trace& trace = canvas.setTrace(new XColumn(20.0, 20.0, 4), {50, 50, 50, 50});
        canvas.plus.reset(new Column(doubleArray({10, 10, 10, 10})));
        trace.positiveErrorColumn = canvas.plus.get();
        trace.showLine = false;
        trace.showErrorBars = true;
        trace.showSymbols = true;
        trace.symbolCode = 4;
        trace.symbolSize = 2;
        trace.skipSymbols = true;
        // Thinning goes by count of points here, not by distance in pixels: of the points at 30,
        // 50, 70 and 90 the second and fourth remain.
        trace.skipByPixels = false;
        trace.skipDistance = 2;
        canvas.draw();
        // Every second point, counted from the start for each: points 1 and 3 at 50 and 90.
        for (int px : {50, 90}) {
            // Row 52 is on the bar but above the small symbol; one column to the left at row 59 is
            // on the filled square but off the bar's line. Testing both shows that bars and
            // symbols skip the same points, which a counter shared by the two could not ensure.
            QVERIFY(canvas.inked(px, 52));
            QVERIFY(canvas.inked(px - 1, 59));
        }
        for (int px : {30, 70}) {
            QVERIFY(!canvas.inked(px, 52));
            QVERIFY(!canvas.inked(px - 1, 59));
        }
    }

    void symbolsAreDrawnInTheTraceColour_data()
    {
        // Each row has a pixel that the shape must touch and tells whether the centre at (60, 60)
        // is ink. Size 6 is the reach from the centre, so the shapes run from 54 to 66.
        QTest::addColumn<int>("code");
        QTest::addColumn<QPoint>("outline");
        QTest::addColumn<bool>("filled");

        // Size 6 around the point at (60, 60).
        const QPoint top(60, 54);
        QTest::newRow("point") << 1 << QPoint(60, 60) << true;
        QTest::newRow("dot") << 2 << QPoint(60, 59) << true;
        QTest::newRow("circle") << 3 << top << true;
        QTest::newRow("square") << 4 << QPoint(54, 54) << true;
        QTest::newRow("diamond") << 5 << top << true;
        QTest::newRow("triangle") << 6 << top << true;
        // The open shapes have the same outline as the filled ones but must leave the centre
        // white.
        QTest::newRow("open circle") << 7 << top << false;
        QTest::newRow("open square") << 8 << QPoint(66, 66) << false;
        QTest::newRow("open diamond") << 9 << QPoint(54, 60) << false;
        QTest::newRow("open triangle") << 10 << QPoint(66, 66) << false;
        // Plus and cross have no interior, yet their strokes meet at the centre, so the flag is
        // true for them.
        QTest::newRow("plus") << 11 << top << true;
        QTest::newRow("cross") << 12 << QPoint(54, 66) << true;
    }

    void symbolsAreDrawnInTheTraceColour()
    {
        QFETCH(int, code);
        QFETCH(QPoint, outline);
        QFETCH(bool, filled);

        Canvas canvas;
        Trace& trace = canvas.setTrace(new XColumn(50.0, 1.0, 1), {50});
        trace.showLine = false;
        trace.showSymbols = true;
        trace.symbolCode = code;
        trace.symbolSize = 6;
        canvas.draw();
        QVERIFY(canvas.inked(outline.x(), outline.y()));
        // Separates filled from open shapes, which the outline pixel alone cannot do.
        QCOMPARE(canvas.inked(60, 60), filled);
        // Outline, point and lines alike: nothing but the trace's colour on the paper.
        for (int py = 0; py < canvas.image.height(); ++py)
            for (int px = 0; px < canvas.image.width(); ++px)
                QVERIFY2(canvas.inked(px, py) || canvas.image.pixelColor(px, py) == QColor(Qt::white),
                         qPrintable(QStringLiteral("%1, %2").arg(px).arg(py)));
    }

    void symbolPenWidthFollowsTheOutputScale_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");

        QTest::newRow("plus on screen") << 11 << 1.0 << 1;
        QTest::newRow("plus at 2") << 11 << 2.0 << 2;
        QTest::newRow("plus at 3") << 11 << 3.0 << 3;
        // 0.4 would round to no width at all; the pen is kept at one pixel so that symbols do not
        // disappear in small output.
        QTest::newRow("plus at 0.4: at least one pixel") << 11 << 0.4 << 1;
        QTest::newRow("open square at 3") << 8 << 3.0 << 3;
    }

    void symbolPenWidthFollowsTheOutputScale()
    {
        QFETCH(int, code);
        QFETCH(double, scale);
        QFETCH(int, width);

        Canvas canvas;
        outputState().outputScale = scale;
        Trace& trace = canvas.setTrace(new XColumn(50.0, 1.0, 1), {50});
        // The scan below counts pixels that are exactly black.
        trace.color = Qt::black;
        trace.showLine = false;
        trace.showSymbols = true;
        trace.symbolCode = code;
        trace.symbolSize = 4;
        canvas.draw();
        // Across the left stroke halfway up: as many black pixels side by side as the pen is wide.
        const int row = 60 - std::max(1, int(std::floor(4 * scale + 0.5))) / 2;
        // The row lies halfway between the centre and the top, clear of horizontal strokes. At
        // scale 3 the size 4 becomes 12 and half of that is 6, so the row is 54. The scan looks
        // for the first pixel that is not white.
        int first = 0;
        while (first < canvas.image.width() && canvas.image.pixelColor(first, row) == QColor(Qt::white))
            ++first;
        // Counts the black pixels from there and stops at the first other one, so the open square
        // counts its left side only. If nothing was drawn, first equals the image width and the
        // run is 0, which fails the comparison.
        int run = 0;
        while (first + run < canvas.image.width() && canvas.image.pixelColor(first + run, row) == QColor(Qt::black))
            ++run;
        QCOMPARE(run, width);
    }

    void shortErrorColumnGivesNoBars()
    {
        Canvas canvas;
        Trace& trace = canvas.setTrace(new XColumn(20.0, 20.0, 3), {50, 50, 50});
        // Two errors for three points: none of the bars may be drawn, including the two that do
        // have a value. Line and symbols are off, so any ink would have to come from a bar.
        canvas.plus.reset(new Column(doubleArray({10, 10})));
        trace.positiveErrorColumn = canvas.plus.get();
        trace.showLine = false;
        trace.showErrorBars = true;
        canvas.draw();
        QVERIFY(canvas.blank());
    }

    void dashesOnScreenAndInSvg()
    {
        Canvas canvas;
        Trace& trace = canvas.setTrace(new XColumn(0.0, 100.0, 2), {50, 50});
        trace.lineDash = 2;
        canvas.draw();
        // 14 on, 6 off from x 10.
        for (int px : {12, 23, 31, 43, 51})
            QVERIFY2(canvas.inked(px, 60), qPrintable(QString::number(px)));
        // The pattern repeats every 20 pixels: ink from 10 to 23, a gap from 24 to 29, ink from 30
        // to 43, a gap from 44 to 49. The inked samples 23 and 43 are the last pixels of their
        // dashes.
        for (int px : {26, 28, 46, 48})
            QVERIFY2(!canvas.inked(px, 60), qPrintable(QString::number(px)));

        QBuffer buffer;
        QSvgGenerator svg;
        // The generator needs its output device and size before a painter starts on it.
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(130, 130));
        outputState().writingSvg = outputState().vectorOutput = true;
        canvas.draw(svg);
        const QString text = QString::fromUtf8(buffer.data());
        // In SVG the dashes belong to the pen: one polyline with a dash array, not a separate
        // element for each dash.
        QCOMPARE(text.count(QStringLiteral("<polyline")), 1);
        QVERIFY(text.contains(QStringLiteral("stroke-dasharray")));
    }

    void eachTraceIsBracketedInAPicture()
    {
        Canvas canvas;
        canvas.setTrace(new XColumn(0.0, 100.0, 2), {50, 50});
        RecordingImage picture;
        outputState().recordingPict = true;
        // Both draws go to the same picture, so its list grows. 140 must come before each trace
        // and 141 after it, in closed pairs, with neither left open for the second trace.
        canvas.draw(picture);
        canvas.draw(picture);
        QCOMPARE(picture.comments, QList<qint16>({140, 141, 140, 141}));
    }

    void vectorClipping()
    {
        Canvas canvas;
        QPolygon clipped;
        // The first segment is cut at (110, 60), and the one at x = 160 lies wholly outside and
        // adds nothing. The line from (60, 80) to (0, 0) meets the left edge x = 11 at a height of
        // about 14.7, before it could reach the top edge at row 10.
        canvas.panel.clipPointArrayForLineDrawing(QPolygon({{60, 60}, {160, 60}, {160, 80}, {60, 80}, {0, 0}}), clipped);
        // Leaves at the right edge, comes back there; the last segment ends outside.
        QCOMPARE(clipped, QPolygon({{60, 60}, {110, 60}, {110, 80}, {60, 80}, {11, 14}}));
        // The first segment runs along row 0, above the plot, and vanishes; the second enters at x
        // = 110 near row 38.6. The output polygon still holds the earlier result, so the method
        // has to replace its contents and not append.
        canvas.panel.clipPointArrayForLineDrawing(QPolygon({{0, 0}, {200, 0}, {60, 60}}), clipped);
        QCOMPARE(clipped, QPolygon({{110, 39}, {60, 60}}));

        QPolygon symbols({{11, 10}, {5, 50}, {110, 110}, {111, 50}, {60, 60}});
        // Works in place and adds no crossing points, since a symbol belongs to a real sample. The
        // edges count as inside: (11, 10) and (110, 110) stay, while 5 and 111 fall outside the
        // columns.
        canvas.panel.clipPointArrayForSymbolDrawing(symbols);
        QCOMPARE(symbols, QPolygon({{11, 10}, {110, 110}, {60, 60}}));
    }

    // A long trace drawn for a pixmap with a pen four pixels wide gives the pixels of its
    // points' segments drawn one by one through the painter.
    void widePixmapLineMatchesItsSegments_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("shape");
        QTest::newRow("steps") << 200000 << QStringLiteral("steps");
        // The plot is 1100 columns wide, so 100000 samples put about 91 in each column and 200000
        // about 182, whereas the last row's 400 leave most columns without one.
        QTest::newRow("NaN gaps") << 100000 << QStringLiteral("gaps");
        QTest::newRow("many samples per pixel column") << 100000 << QStringLiteral("noise");
        QTest::newRow("fewer samples than pixel columns") << 400 << QStringLiteral("noise");
    }
    void widePixmapLineMatchesItsSegments()
    {
        QFETCH(int, samples);
        QFETCH(QString, shape);
        // A fixed seed gives the same samples in each run, so a failure can be repeated.
        QRandomGenerator random(107);
        QList<double> ys;
        for (int i = 0; i < samples; ++i) {
            double y = random.bounded(100.0);
            // Steps switch between just below 20 and just above 80 every 500 samples, with a
            // little ripple. Gaps turn the second of every four blocks of 3000 samples into NaN.
            // Other shapes keep the random value.
            if (shape == QLatin1String("steps"))
                y = (i / 500) % 2 ? 80.0 + (i % 7) : 20.0 - (i % 5);
            else if (shape == QLatin1String("gaps") && (i / 3000) % 4 == 1)
                y = notANumber;
            ys.append(y);
        }
        Canvas canvas;
        const QSize size(1200, 900);
        // The canvas gets a larger image, panel and plot than its constructor made, and the new
        // image has to be made white again.
        canvas.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        canvas.image.fill(Qt::white);
        canvas.panel.resize(size.width(), size.height());
        canvas.panel.plotRect = GraphRect(QRect(QPoint(11, 10), QPoint(1110, 810)));
        // The step is 100 / samples, so the trace spans the whole X axis whatever the number of
        // samples.
        canvas.setTrace(new XColumn(0.0, 100.0 / samples, unsigned(samples)), ys);
        OutputState& out = outputState();
        out.drawingForOutput = true;
        // The scale turns the trace's line of thickness 1 into one of 4 pixels, the width of the
        // reference pen below.
        out.outputScale = 4.0;
        canvas.draw();

        // One pixel less than half the width up and left, as the trace's line is drawn.
        const QPolygon points = canvas.points().translated(-1, -1);
        // At least two points are needed to form a segment; with fewer the comparison would prove
        // nothing.
        QVERIFY(points.size() >= 2);
        QList<QLine> segments;
        // n points give n - 1 segments. They are stored as separate lines, so the reference has no
        // joins of its own between them.
        for (qsizetype i = 1; i < points.size(); ++i)
            segments.append(QLine(points.at(i - 1), points.at(i)));
        // Has the same size and format as the canvas, so the two images can be compared directly.
        QImage plain(size, canvas.image.format());
        plain.fill(Qt::white);
        QPainter painter(&plain);
        painter.setPen(QPen(kInk, 4));
        painter.drawLines(segments);
        painter.end();
        // Two empty images would be equal as well, so the trace must have left ink first.
        QVERIFY(!canvas.blank());
        QVERIFY(canvas.image == plain);
    }

    void nanSamplesJoinTheirNeighbours()
    {
        Canvas canvas;
        // The NaN sits at x = 50. It is dropped and the line runs on from x = 0 to x = 100, so
        // pixel (60, 60), where the sample would have been, is inked and two points remain.
        canvas.setTrace(new XColumn(0.0, 50.0, 3), {50, notANumber, 50});
        canvas.draw();
        QVERIFY(canvas.inked(60, 60));
        QCOMPARE(canvas.points().size(), 2);
    }

    void fastLineIsClippedAndMatchesOnLogAxes()
    {
        Canvas canvas;
        canvas.view.yLogAxis = true;
        canvas.panel.yDisplayMin = 1.0;
        canvas.panel.yDisplayMax = 1000.0;
        // Values from 1 to 1000 fill the logarithmic axis exactly, and the closing 0 has no
        // logarithm.
        Trace& trace = canvas.setTrace(new XColumn(0.0, 10.0, 11), {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 0});
        QPolygon fast;
        canvas.panel.fastConvertTraceToPointArray(&trace, fast, 0.0, 100.0);
        // The quick conversion must give the same points as the full one, including the point for
        // the value without a logarithm.
        QCOMPARE(fast, canvas.points());
        // That point gets a fixed finite row, 110 - 30000 = -29890, far off the image but still an
        // ordinary integer.
        QCOMPARE(fast.last().y(), 110 - 30000);

        // Back on a linear axis up to 100, the samples 200, 500 and 1000 lie above the plot, so
        // the quick line has something to clip.
        canvas.view.yLogAxis = false;
        canvas.panel.yDisplayMax = 100.0;
        QPainter painter(&canvas.image);
        canvas.panel.painter = &painter;
        canvas.panel.fastDrawTrace(&trace);
        painter.end();
        canvas.panel.painter = nullptr;
        // Drawn up to the plot's top row, and not above it.
        int inkAbove = 0;
        int inkInside = 0;
        // Ink is counted separately for the rows above 10 and the rest. The first count must be 0;
        // the second shows that the clipping did not remove the line itself.
        for (int py = 0; py < 130; ++py)
            for (int px = 0; px < 130; ++px)
                (py < 10 ? inkAbove : inkInside) += canvas.inked(px, py) ? 1 : 0;
        QCOMPARE(inkAbove, 0);
        QVERIFY(inkInside > 100);
    }

    void oddInputDrawsSafely_data()
    {
        // The number picks the case in the switch of the test below, so rows and cases have to be
        // kept in step.
        QTest::addColumn<int>("odd");
        QTest::addColumn<bool>("drawsSomething");

        QTest::newRow("zero-wide X range") << 0 << false;
        QTest::newRow("no plot height") << 1 << false;
        QTest::newRow("empty Y") << 2 << false;
        QTest::newRow("line of zero thickness") << 3 << false;
        QTest::newRow("line of NaN thickness") << 4 << false;
        // The symbol test above covers codes 1 to 12; the next one up must draw nothing.
        QTest::newRow("symbol code 13") << 5 << false;
        QTest::newRow("huge symbols and caps") << 6 << true;
        QTest::newRow("X longer than Y: the shorter") << 7 << true;
        QTest::newRow("line style 9 dashes") << 8 << true;
        QTest::newRow("one point: no line") << 9 << false;
    }

    void oddInputDrawsSafely()
    {
        QFETCH(int, odd);
        QFETCH(bool, drawsSomething);

        Canvas canvas;
        Trace& trace = canvas.setTrace(new XColumn(0.0, 25.0, 5), {10, 90, 10, 90, 10});
        switch (odd) {
        // The range becomes zero, and scaling by it would divide by zero.
        case 0: canvas.view.xDisplayMax = canvas.view.xDisplayMin; break;
        // Top and bottom share row 10, so no height is left over which to spread the Y range.
        case 1: canvas.panel.plotRect = GraphRect(QRect(QPoint(11, 10), QPoint(110, 10))); break;
        // The trace holds a bare pointer, and reset() destroys the column it points to, so the
        // pointer must be set anew before drawing. Cases 7 and 9 do the same for X.
        case 2: canvas.y.reset(new Column(doubleArray({}))); trace.yColumn = canvas.y.get(); break;
        case 3: trace.lineThickness = 0.0; break;
        case 4: trace.lineThickness = notANumber; break;
        case 5: trace.showLine = false; trace.showSymbols = true; trace.symbolCode = 13; break;
        case 6:
            trace.showSymbols = true;
            trace.symbolCode = 4;
            // Adding such a size to a pixel position would overflow an int, so it has to be
            // limited first. The trace must still be drawn.
            trace.symbolSize = std::numeric_limits<int>::max();
            trace.errorBarCapWidth = std::numeric_limits<int>::max();
            canvas.plus.reset(new Column(doubleArray({1, 1, 1, 1, 1})));
            trace.positiveErrorColumn = canvas.plus.get();
            trace.showErrorBars = true;
            break;
        // 50 X values meet 5 Y values. The shorter length counts, and reading Y beyond its end
        // must not happen; the point count is checked at the end.
        case 7: canvas.x.reset(new XColumn(0.0, 25.0, 50)); trace.xColumn = canvas.x.get(); break;
        case 8: trace.lineDash = 9; break;
        // The other way round, one X value against five Y values leaves a single point, and a line
        // needs two.
        case 9: canvas.x.reset(new XColumn(0.0, 25.0, 1)); trace.xColumn = canvas.x.get(); break;
        }
        canvas.draw();
        // Reaching this line is part of the test, since a crash would end it earlier. The
        // comparison then tells an empty drawing from one with ink.
        QCOMPARE(!canvas.blank(), drawsSomething);
        if (odd == 7)
            QCOMPARE(canvas.points().size(), 5);
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(TraceDrawingTest)
#include "tst_tracedrawing.moc"
