// Graph windows drawn for output: the output-mode arithmetic, the SVG, PICT and pixmap
// writers, printing to PDF files, page setup and the page layout form.

#include "GraphFixtures.h"
#include "OutputChecks.h"
#include "GraphTestApplication.h"
#include "application/VespolarApplication.h"
#include "data/GraphDocument.h"
#include "framework/FourCharCode.h"
#include "framework/PictRecordingDevice.h"
#include "framework/PrintDialogs.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/OutputMode.h"
#include "graph-window/VespolarMenus.h"
#include "graph-window/VespolarWindowManager.h"

#include "framework/PictOpcodeReader.h"
#include "support/FileSizeLimit.h"
#include "support/ModalAnswerer.h"
#include "support/StatusRecorder.h"

#include <QBuffer>
#include <QDialog>
#include <QFontMetrics>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>

namespace {

VespolarApplication* app()
{
    return vespolarApp();
}

// Returns an empty array when the file cannot be opened, so callers cannot tell a missing file
// from an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the whole array was accepted: a short write returns a smaller count and a failed
// one returns -1, and neither equals bytes.size().
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A document whose one trace has n points, drawn as a line of the given thickness.
GraphDocumentAnalyzer* lineDocument(int points, bool line, double thickness)
{
    // The caller takes charge of the returned document: largeLinePlots holds it in a unique_ptr,
    // windowAsksAboutItsOwnXAxis hands it to setDocument.
    auto* document = new GraphDocumentAnalyzer(fourCharCode("vplx"));
    auto* x = new XColumn(0.0, 1.0, unsigned(points));
    document->appendXColumn(x);
    auto* y = new Column(new Variable(VariableType(VariableType::DoubleArray), unsigned(points)));
    document->appendColumn(y);
    auto* trace = new Trace(1, x, y);
    trace->groupNumber = 1;
    trace->showLine = line;
    trace->lineThickness = thickness;
    document->traces.append(trace);
    // Runs after the trace has been appended with its group number, because the groups are made
    // from those numbers.
    document->createGroupsFromTraceGroupNumbers();
    return document;
}

// The printer's page and resolution while a print runs: a PDF file at path.
struct PdfRunner
{
    // Replaces the shared print dialog runner, so print() gets its answer from the lambda without
    // a dialog. The lambda captures this: the object must stay where it was built until its
    // destructor puts the earlier runner back. With accept false the printer is still set up, but
    // the print is reported as cancelled.
    explicit PdfRunner(const QString& path, bool accept = true)
    {
        previous = PrintDialogs::setPrintDialogRunner([this, path, accept](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printers.append(&printer);
            return accept;
        });
    }
    ~PdfRunner() { PrintDialogs::setPrintDialogRunner(previous); }
    PrintDialogs::Runner previous;
    QList<QPrinter*> printers;
};

// Every output mode entered while it lives.
struct OutputWatcher
{
    // The replaced observer is kept but not called, so with two watchers alive only the newer one
    // records. Both lists grow in step: entry i of each belongs to the same output mode. Comparing
    // with a list of one element therefore also proves that just one mode was entered.
    OutputWatcher()
    {
        previous = OutputMode::setObserver([this](const OutputMode& mode) {
            sizes.append(mode.size());
            scales.append(mode.scale());
        });
    }
    ~OutputWatcher() { OutputMode::setObserver(previous); }
    OutputMode::Observer previous;
    QList<QSize> sizes;
    QList<double> scales;
};

// The texts of a picture: their pen positions.
QList<QPoint> textPlacesOf(const pict::Picture& picture)
{
    // The positions keep the order in which the texts were recorded. topLineDrawsNameAndComment
    // relies on this when it takes the first one as the file name and the last one as the comment.
    QList<QPoint> places;
    for (const pict::Op& op : picture.ops)
        if (op.code == 0x0028)
            places.append(pict::pointAt(op.data, 0));
    return places;
}

// Counts page objects by the character that follows /Type /Page. The page tree's own /Type /Pages
// entry has an s there and matches none of the four patterns, so a one-page file gives 1 and not
// 2.
int pdfPageCount(const QByteArray& pdf)
{
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/")
               + pdf.count("/Type /Page>"));
}

// The first page's media box is wider than high.
bool pdfIsLandscape(const QByteArray& pdf)
{
    // fromLatin1 maps each byte to one character, so binary streams in the file do not disturb the
    // search. The four captures are two corners of the box; when it starts at 0 0, captures 3 and
    // 4 are its width and height. Empty input or no match gives false.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)"));
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(pdf));
    return match.hasMatch() && match.captured(3).toDouble() > match.captured(4).toDouble();
}

using Writer = std::function<bool(GraphWindow*, QString&)>;

// Lets one test body run over several formats by a name from its data table. The path goes through
// by non-const reference, so a test that reads it afterwards sees whatever the writer left in it.
Writer writerFor(const QString& kind)
{
    if (kind == QLatin1String("svg"))
        return [](GraphWindow* window, QString& path) { return window->writeSVGFile(path); };
    if (kind == QLatin1String("pict"))
        return [](GraphWindow* window, QString& path) { return window->writePICTFile(path); };
    // Pixmap types are four characters long, so shorter names are padded with spaces: "png"
    // becomes "PNG " and "jpeg" becomes "JPEG". Any name other than svg and pict ends up here.
    const unsigned type = fourCharCodeFromString(kind.toUpper().leftJustified(4, QLatin1Char(' ')));
    return [type](GraphWindow* window, QString& path) { return window->writePixmapFile(path, type); };
}

} // namespace

// Apart from the arithmetic, a typical test builds a fixture window, exports or prints, and then
// checks the file, the status messages and the restored view. The page fractions live in the
// application object and are reset by init; files go to one temporary folder that cleanup empties.
// Dialogs are answered by objects set up before the call that opens them, because that call does
// not return while the dialog is open.
class GraphOutputTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the object and deleted with it. Tests may therefore reuse file names
    // only because cleanup removes the files after each data row.
    QTemporaryDir folder;
    QString path(const QString& name) const { return folder.filePath(name); }

    // Three group panels, the second hidden, with a comment and the file name shown; the
    // printer at 150 dpi.
    GraphWindow* fixtureWindow(const QString& name = QStringLiteral("fixture"))
    {
        GraphWindow* window = app()->createGraphWindow(name);
        GraphDocumentAnalyzer* document = documentWithGroups({1, 1, 1});
        // Gives each trace its own values between 0 and 4, so the panels draw lines with slopes
        // and not flat ones. Trace 0 runs 0, 2, 4, 1, 3 and trace 1 runs 0, 3, 1, 4, 2 before
        // repeating.
        for (int t = 0; t < document->traces.size(); ++t) {
            Variable* values = document->traces.at(t)->yColumn->dataArray;
            for (unsigned i = 0; i < values->size(); ++i)
                values->set(i, double((i * (t + 2)) % 5));
        }
        document->comment = QStringLiteral("fixture comment");
        window->setDocument(document);
        window->initializeGraphWindow(QFileInfo(path(name + QStringLiteral(".vplx"))));
        window->resize(640, 480);
        window->show();
        window->showFileName();
        GraphView* view = window->graphView;
        // Hiding is a plain field change, so the redraw has to follow it for the layout to take it
        // into account. The events are then processed so that the window has settled before a test
        // records sizes.
        view->groupViews.at(1)->hidden = true;
        view->resizeRedraw();
        QCoreApplication::processEvents();
        // 150 dpi lies below the 300 dpi minimum that SVG and PICT use, so the tests can tell a
        // raised resolution from the printer's own. The page size in pixels also follows from this
        // value.
        window->printer()->setResolution(150);
        return window;
    }

    // The expected output size in printer pixels. The fractions come in the order vertical,
    // horizontal, while QSize takes the width first. Integer division drops the remainder, as
    // fractionOf does: a width of 1241 at 50 gives 620.
    QSize pageSize(GraphWindow* window, int vertical, int horizontal)
    {
        return QSize(window->printer()->width() * horizontal / 100, window->printer()->height() * vertical / 100);
    }

    // Changes state of the whole application, not of one window, so the values apply to every
    // window until they are set again.
    void setFractions(int vertical, int horizontal)
    {
        app()->verticalFraction = vertical;
        app()->horizontalFraction = horizontal;
    }

private slots:
    // If this check fails, Qt Test runs none of the test methods, which would have nowhere to
    // write.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
    }

    // Runs before each data row as well as before each plain test, so fractions of 0 or 2000 from
    // one row do not reach the next.
    void init()
    {
        setFractions(50, 50);
    }

    // Runs after each data row, even a failed one. Windows are closed before the files are
    // removed. Only plain files are deleted, so the subfolder made by
    // failedWritesLeaveNothingBehind stays. The last check charges a test that leaves an output
    // mode active with the failure, instead of the test after it.
    void cleanup()
    {
        closeGraphWindowsUnasked();
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(path(name));
        QVERIFY(outputStateIsClear());
    }

    // ---- the arithmetic ----

    void scaleFollowsTheKindsResolution_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("printerDpi");
        QTest::addColumn<int>("vertical");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<double>("scale");
        // The expected scale is the mean of the two fractions times the resolution over 72. At 150
        // dpi, SVG and PICT are raised to 300, so PICT at 50 and 50 gives 0.5 * 300 / 72, about
        // 2.08. A pixmap keeps the 150. Printing at 50 and 100 uses the mean 0.75, which gives
        // 6.25 at 600 dpi.
        QTest::newRow("SVG at 150 dpi") << int(OutputKind::Svg) << 150 << 100 << 100 << 300.0 / 72;
        QTest::newRow("PICT at 150 dpi") << int(OutputKind::Pict) << 150 << 50 << 50 << 0.5 * 300.0 / 72;
        QTest::newRow("pixmap at 150 dpi") << int(OutputKind::Pixmap) << 150 << 100 << 100 << 150.0 / 72;
        QTest::newRow("printing at 50 and 100") << int(OutputKind::Printing) << 600 << 50 << 100 << 0.75 * 600.0 / 72;
        QTest::newRow("snapshot at the printer's") << int(OutputKind::Snapshot) << 1200 << 100 << 100 << 1200.0 / 72;
        QTest::newRow("SVG above 1200 dpi") << int(OutputKind::Svg) << 2400 << 100 << 100 << 1200.0 / 72;
        QTest::newRow("clipboard PICT at 300 always") << int(OutputKind::PictClipboard) << 600 << 100 << 100
                                                      << 300.0 / 72;
    }
    void scaleFollowsTheKindsResolution()
    {
        QFETCH(int, kind);
        QFETCH(int, printerDpi);
        QFETCH(int, vertical);
        QFETCH(int, horizontal);
        // Two steps as separate functions: the kind decides which resolution counts, then the
        // scale is worked out without knowing the kind. QTEST compares with the column of the
        // given name in the current row.
        const int dpi = GraphOutput::outputResolution(OutputKind(kind), printerDpi);
        QTEST(GraphOutput::outputScale(vertical, horizontal, dpi), "scale");
    }

    void resolutionIsClamped_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("clamped");
        // Both limits belong to the range: 300 and 1200 come back unchanged, 72 is raised to 300
        // and 2400 is lowered to 1200. 1199 shows that values in between are not rounded to a
        // limit.
        for (const auto& [dpi, clamped] : {std::pair{72, 300}, {300, 300}, {600, 600}, {1199, 1199},
                                          {1200, 1200}, {2400, 1200}})
            QTest::addRow("%d", dpi) << dpi << clamped;
    }
    void resolutionIsClamped()
    {
        QFETCH(int, dpi);
        QTEST(GraphOutput::clampedResolution(dpi), "clamped");
    }

    void fractionsTruncate_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("fraction");
        QTest::addColumn<int>("length");
        // 2481 * 33 / 100 is 818.73, and the fraction is cut off instead of rounded to 819.
        QTest::newRow("truncated") << 2481 << 33 << 818;
        QTest::newRow("whole page") << 3508 << 100 << 3508;
        QTest::newRow("none") << 3508 << 0 << 0;
        QTest::newRow("negative") << 3508 << -10 << -350;
        // 14000 * 200000 is 2,800,000,000, above the int limit of 2,147,483,647, although the
        // result after dividing by 100 fits. The product therefore has to be formed in a wider
        // type.
        QTest::newRow("product beyond int") << 14000 << 200000 << 28000000;
    }
    void fractionsTruncate()
    {
        QFETCH(int, page);
        QFETCH(int, fraction);
        QTEST(GraphOutput::fractionOf(page, fraction), "length");
    }

    void commentPlacement_data()
    {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<int>("x0");
        QTest::addColumn<int>("commentWidth");
        QTest::addColumn<int>("fileNameEnd");
        QTest::addColumn<int>("x");
        // p is 12 throughout.
        QTest::newRow("centred right of x0") << 1000 << 60 << 200 << 160 << 430;
        // Centring alone would give (500 - 60 - 200) / 2 + 60 = 180, which would run into a name
        // ending at 300. The lower bound of 3 * 12 + 300 = 336 wins.
        QTest::newRow("kept clear of the file name") << 500 << 60 << 200 << 300 << 336;
        QTest::newRow("name hidden: no less than 4 p") << 100 << 10 << 90 << 12 << 48;
        // (300 - 60 - 301) / 2 = -30 (toward zero), + 60 = 30; 3 p + end = 48.
        QTest::newRow("wider than the space: truncated toward zero") << 300 << 60 << 301 << 12 << 48;
        // (1000 - 700 - 303) / 2 is -3 / 2, which C++ truncates to -1, so x is 699. Rounding down
        // would give 698. The negative name end keeps the lower bound at -64, out of the way.
        QTest::newRow("odd negative numerator") << 1000 << 700 << 303 << -100 << 699;
    }
    // The result is the larger of two positions: the comment centred between x0 and the right
    // edge, and three font sizes p after the end of the file name.
    void commentPlacement()
    {
        QFETCH(int, viewWidth);
        QFETCH(int, x0);
        QFETCH(int, commentWidth);
        QFETCH(int, fileNameEnd);
        QTEST(GraphOutput::commentX(viewWidth, x0, commentWidth, 12, fileNameEnd), "x");
    }

    void largeLinePlots_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("line");
        QTest::addColumn<double>("thickness");
        QTest::addColumn<bool>("large");
        // The limit is strict: with a plot width of 100, 400 points still count as small and 401
        // as large. The last two rows have far more points but no visible line, so the point count
        // alone does not decide.
        QTest::newRow("exactly 4 x width") << 400 << true << 1.0 << false;
        QTest::newRow("one more") << 401 << true << 1.0 << true;
        QTest::newRow("zero thickness") << 4000 << true << 0.0 << false;
        QTest::newRow("line off") << 4000 << false << 1.0 << false;
    }
    void largeLinePlots()
    {
        QFETCH(int, points);
        QFETCH(bool, line);
        QFETCH(double, thickness);
        const std::unique_ptr<GraphDocumentAnalyzer> document(lineDocument(points, line, thickness));
        QTEST(GraphOutput::usesOptimizedLineDrawing(document.get(), 100), "large");
        // A document without traces and a null document must both give false, so callers need no
        // check of their own before asking.
        const GraphDocumentAnalyzer empty(fourCharCode("vplx"));
        QVERIFY(!GraphOutput::usesOptimizedLineDrawing(&empty, 100));
        QVERIFY(!GraphOutput::usesOptimizedLineDrawing(nullptr, 100));
    }

    void windowAsksAboutItsOwnXAxis()
    {
        GraphWindow* window = app()->createGraphWindow(QStringLiteral("large"));
        window->setDocument(lineDocument(10, true, 1.0));
        window->initializeGraphWindow(QFileInfo(path(QStringLiteral("large.vplx"))));
        window->show();
        window->graphView->resizeRedraw();
        QCoreApplication::processEvents();
        // The plot width is known only after the view has been laid out, hence the show, redraw
        // and event processing above. A width of 0 would make the point counts below meaningless.
        const int width = window->graphView->plotWidth;
        QVERIFY(width > 0);
        QVERIFY(!window->graphUsesOptimizedLineDrawing());
        // One point more than four times the plot width, the smallest count that passes the limit.
        // Replacing the document in the same window shows that the answer follows the current
        // document.
        window->setDocument(lineDocument(4 * width + 1, true, 1.0));
        QVERIFY(window->graphUsesOptimizedLineDrawing());
    }

    // ---- the top line ----

    void topLineDrawsNameAndComment_data()
    {
        QTest::addColumn<bool>("nameShown");
        QTest::addColumn<QString>("comment");
        QTest::newRow("name and comment") << true << "fixture comment";
        QTest::newRow("comment only") << false << "fixture comment";
        QTest::newRow("name only") << true << "";
    }
    void topLineDrawsNameAndComment()
    {
        QFETCH(bool, nameShown);
        QFETCH(QString, comment);
        GraphWindow* window = fixtureWindow();
        if (!nameShown)
            window->hideFileName();
        window->document->comment = comment;
        GraphView* view = window->graphView;

        // Stays alive to the end of the method, so the drawing and the positions measured from the
        // view below share the same output mode. If it ended sooner, the view would be back at its
        // screen size and the expected x values would not match.
        const OutputMode mode(view, *window->printer(), OutputKind::Pict, 50, 50);
        QVERIFY(mode.entered());
        // 300 dpi is what the Pict kind makes of the printer's 150, so the device agrees with the
        // scale of the mode.
        PictRecordingDevice device(QRect(QPoint(0, 0), mode.size()), 300);
        QPainter painter(&device);
        window->drawFileNameAndComment(&painter);
        // Font, device and pixel size are read while the painter is still active; after end() it
        // no longer has a device to measure against.
        const QFontMetrics metrics(painter.font(), painter.device());
        const int p = view->getPainterFontPixelSize(&painter);
        painter.end();

        const pict::Picture picture = pict::read(device.picture());
        QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));
        const QList<QPoint> places = textPlacesOf(picture);
        // One text for each part that is present: two in the first row, one in the others. An
        // empty comment must leave no text record at all.
        QCOMPARE(places.size(), int(nameShown) + int(!comment.isEmpty()));
        const GroupView* first = view->groupViews.first();
        const int x0 = first->x() + first->yAxisRect.right();
        // The baseline is 1.5 font sizes down, rounded half up: a size of 25 gives 37.5 and so 38.
        // Name and comment share it.
        const int y = int(std::floor(1.5 * p + 0.5));
        for (const QPoint& place : places)
            QCOMPARE(place.y(), y);
        if (nameShown)
            QCOMPARE(places.first().x(), x0);
        if (!comment.isEmpty()) {
            // With the name hidden, its end counts as p, so the lower bound 3 * p + end becomes 4
            // * p. With the name shown, the end is x0 plus the width of the name in the painter's
            // own font.
            const int end = nameShown ? x0 + metrics.horizontalAdvance(window->windowName()) : p;
            const int x = std::max((view->width() - x0 - metrics.horizontalAdvance(comment)) / 2 + x0, 3 * p + end);
            QCOMPARE(places.last().x(), x);
            QVERIFY(places.last().x() >= 4 * p);
        }
    }

    // ---- the writers ----

    void pixmapsReadBackAtTheOutputSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG") << "png" << QByteArray("png");
        QTest::newRow("JPEG") << "jpeg" << QByteArray("jpeg");
        QTest::newRow("BMP") << "bmp" << QByteArray("bmp");
        QTest::newRow("PPM") << "ppm" << QByteArray("ppm");
    }
    void pixmapsReadBackAtTheOutputSize()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, format);
        GraphWindow* window = fixtureWindow();
        GraphView* view = window->graphView;
        // These are noted before the export because output mode gives the view another size and
        // layout; the checks at the end need the screen values to compare with.
        const QSize before = view->size();
        const QRect legend = view->legendRect;
        const QRect notes = view->notesRect;
        StatusRecorder status(window);
        OutputWatcher watcher;
        QString target = path(QStringLiteral("out.") + kind);
        QVERIFY(writerFor(kind)(window, target));
        // The printer's own 150 dpi, at the mean fraction.
        QCOMPARE(watcher.scales, QList<double>{0.5 * 150 / 72});

        QImageReader reader(target, format);
        QCOMPARE(reader.size(), pageSize(window, 50, 50));
        const QImage image = reader.read();
        QVERIFY(!image.isNull());
        // The corner must have been filled with white. A pixmap that was not filled before drawing
        // would show up here.
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
        if (kind == QLatin1String("ppm"))
            QVERIFY(readAll(target).startsWith("P6"));
        // The expected message takes its format name from the row's tag, so the row called PNG
        // expects "Exporting to PNG...". Renaming a row changes what the test demands.
        QCOMPARE(status.messages, QStringList({QStringLiteral("Exporting to %1...").arg(QString::fromLatin1(QTest::currentDataTag())),
                                               QStringLiteral("Export completed")}));
        QCOMPARE(view->size(), before);
        QCOMPARE(view->legendRect, legend);
        QCOMPARE(view->notesRect, notes);
        QVERIFY(view->updatesEnabled());
        QVERIFY(outputStateIsClear());
    }

    void wideLinesKeepTheirWidthInPixmaps()
    {
        GraphWindow* window = fixtureWindow();
        // At whole-page fractions the scale is the full 150 / 72, about 2.08, on which the pixel
        // widths below are based.
        setFractions(100, 100);
        // Exports the window with all traces at one thickness and counts the pixels that are
        // exactly pure red; blended edge pixels do not count. A failed export gives -1, which the
        // checks on both counts reject.
        const auto tracePixels = [&](double thickness) {
            for (Trace* trace : window->document->traces) {
                trace->lineThickness = thickness;
                trace->color = QColor(Qt::red);
            }
            QString target = path(QStringLiteral("lines.png"));
            if (!window->writePixmapFile(target, fourCharCode("PNG ")))
                return -1;
            const QImage image(target);
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixel(x, y) == qRgb(255, 0, 0);
            return count;
        };
        // At 150 / 72 one pixel and four.
        const int thin = tracePixels(0.25);
        const int wide = tracePixels(2.0);
        QVERIFY(thin > 0);
        // If thin and wide lines came out equally wide, the ratio would be near 1. Asking for more
        // than 3, and not exactly 4, leaves room for places where wide lines overlap.
        QVERIFY2(wide > 3 * thin, qPrintable(QStringLiteral("%1 against %2").arg(wide).arg(thin)));
    }

    void svgParsesAndDraws()
    {
        GraphWindow* window = fixtureWindow();
        StatusRecorder status(window);
        OutputWatcher watcher;
        QString target = path(QStringLiteral("out.svg"));
        QVERIFY(window->writeSVGFile(target));
        QCOMPARE(status.messages, QStringList({"Exporting to SVG...", "Export completed"}));

        // Scaled for 300 dpi, on the page of the 150 dpi printer.
        QCOMPARE(watcher.scales, QList<double>{0.5 * 300 / 72});
        const QSize size = pageSize(window, 50, 50);
        const QByteArray svg = readAll(target);
        // Reads the whole document, not just the root element, because a syntax error further down
        // is found only by going on to the end. The loop also stops at an error, so hasError tells
        // the two endings apart.
        QXmlStreamReader xml(svg);
        QString viewBox;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("svg"))
                viewBox = xml.attributes().value(QStringLiteral("viewBox")).toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // The view box is in printer pixels: the 300 dpi behind the scale enlarges the drawing's
        // fonts and lines but not the page.
        QCOMPARE(viewBox, QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));

        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        // A quarter of each side leaves a sixteenth of the pixels to draw and search. The loops
        // below stop at the first pixel that is not white, since the test asks only whether
        // something was drawn.
        QImage image(size / 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixel(x, y) != qRgb(255, 255, 255);
        QVERIFY(drawn);
        QVERIFY(outputStateIsClear());
    }

    void pictHasItsHeaderAndComments()
    {
        GraphWindow* window = fixtureWindow();
        StatusRecorder status(window);
        OutputWatcher watcher;
        QString target = path(QStringLiteral("out.pict"));
        QVERIFY(window->writePICTFile(target));
        QCOMPARE(status.messages, QStringList({"Exporting to PICT...", "Export completed"}));
        QCOMPARE(watcher.scales, QList<double>{0.5 * 300 / 72});
        const QByteArray bytes = readAll(target);
        QVERIFY(bytes.size() > 512);
        // The file starts with 512 zero bytes and the picture follows, so the reader gets the data
        // after them. The offsets used below count from the start of the picture.
        QCOMPARE(bytes.left(512), QByteArray(512, '\0'));
        const QByteArray data = bytes.mid(512);
        const pict::Picture picture = pict::read(data);
        QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));

        const QSize size = pageSize(window, 50, 50);
        // The frame at 72 dpi, rounded half up.
        const auto at72 = [](int edge) { return (edge * 72 + 150) / 300; };
        // The picture's frame is in 72 dpi units, while the rectangle checked at offset 26 keeps
        // the full output size. An edge of 620 gives (620 * 72 + 150) / 300 = 149, where the exact
        // value is 148.8.
        QCOMPARE(picture.picFrame, QRect(0, 0, at72(size.width()), at72(size.height())));
        QCOMPARE(pict::s16(picture.header, 14), -2);
        QCOMPARE(picture.header.mid(18, 8), QByteArray::fromHex("012C0000012C0000"));
        QCOMPARE(pict::rectAt(picture.header, 26), QRect(QPoint(0, 0), size));

        const QList<int> comments = commentsOf(picture);
        QVERIFY(comments.size() >= 2);
        QCOMPARE(comments.first(), 130);
        QCOMPARE(comments.last(), 131);
        QCOMPARE(picture.ops.last().code, quint16(0x00A0));
        // The panels bracket each of their drawing groups, never nested.
        int depth = 0;
        // The outermost pair is left out. Each 140 raises the depth and every other kind lowers
        // it, so two opens in a row reach 2 and a close without an open reaches -1, and both fail.
        for (int kind : comments.mid(1, comments.size() - 2)) {
            depth += kind == 140 ? 1 : -1;
            QVERIFY(depth == 0 || depth == 1);
        }
        QCOMPARE(depth, 0);
        QVERIFY(outputStateIsClear());

        // The hidden panel drew none of them.
        window->graphView->groupViews.at(1)->hidden = false;
        window->graphView->resizeRedraw();
        QVERIFY(window->writePICTFile(target));
        const QList<int> withAll = commentsOf(pict::read(readAll(target).mid(512)));
        // The same window is exported again with the panel shown. More 140 comments than before
        // prove that the first count lacked the hidden panel's groups, not merely that the groups
        // were balanced.
        QVERIFY(withAll.count(140) > comments.count(140));
        QCOMPARE(withAll.count(140), withAll.count(141));
    }

    void failedWritesLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("fraction");
        // Three causes for each writer: the folder does not exist, the target is itself a folder,
        // and a fraction of 0 leaves no area to draw.
        for (const char* kind : {"svg", "pict", "png"}) {
            QTest::addRow("%s into a missing folder", kind) << kind << "missing/out" << 50;
            QTest::addRow("%s onto a folder", kind) << kind << "folder" << 50;
            QTest::addRow("%s at fraction 0", kind) << kind << "empty" << 0;
        }
        // For a page of 1240 by 1754 pixels, 2000 percent makes the height 35080, beyond the
        // signed 16-bit limit of 32767. 1300 percent gives 16120 by 22802: each side still fits,
        // but the product is about 367 million pixels, so the last row reaches the area limit
        // alone.
        QTest::newRow("pict above 16-bit coordinates") << "pict" << "huge" << 2000;
        QTest::newRow("png above 16-bit coordinates") << "png" << "huge" << 2000;
        QTest::newRow("bmp above 256 megapixels") << "bmp" << "huge" << 1300;
    }
    void failedWritesLeaveNothingBehind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        QFETCH(int, fraction);
        // The target of the "onto a folder" rows. It is made for the other rows too, which lets
        // the check near the end demand in each case that it is still a folder.
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("folder")));
        GraphWindow* window = fixtureWindow();
        setFractions(fraction, fraction);
        const QSize before = window->graphView->size();
        StatusRecorder status(window);
        QString full = path(target);

        QString statusAtWarning;
        QString box;
        ModalAnswerer answerer;
        // Set up before the write, since the warning box holds up the writer until it is closed.
        // The callback notes the status text while the box is open, which shows that the status
        // line changes before the box appears and not after it.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            statusAtWarning = window->statusBar()->currentMessage();
            if (auto* message = qobject_cast<QMessageBox*>(modal))
                box = message->windowTitle() + QLatin1Char('|') + message->text();
        });
        QVERIFY(!writerFor(kind)(window, full));
        QVERIFY(answerer.waitUntilDone());

        // Built after the write from full, the same variable the writer was given, so the message
        // must name the path as the writer left it.
        const QString failure = QStringLiteral("Could not export to '%1'").arg(full);
        QCOMPARE(statusAtWarning, failure);
        QVERIFY2(box.startsWith(QStringLiteral("Warning|Could not export to '%1':\n").arg(full)), qPrintable(box));
        QVERIFY(!status.messages.contains(QStringLiteral("Export completed")));
        QCOMPARE(status.messages.last(), failure);
        // No file may remain: neither a partial picture under the target name nor a temporary one
        // beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
        QVERIFY(QFileInfo(path(QStringLiteral("folder"))).isDir());
        QCOMPARE(window->graphView->size(), before);
        QVERIFY(window->graphView->updatesEnabled());
        QVERIFY(outputStateIsClear());
        QVERIFY(!app()->dialogShowing);
    }

    void cutWritesKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cutAtTheEnd");
        for (const char* kind : {"svg", "pict", "png"}) {
            QTest::addRow("%s cut part-way", kind) << kind << false;
            QTest::addRow("%s cut in its last bytes", kind) << kind << true;
        }
    }
    void cutWritesKeepTheOldFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, cutAtTheEnd);
        GraphWindow* window = fixtureWindow();
        QString target = path(QStringLiteral("out"));
        // A complete export first, whose size then fixes where the later writes are cut. The
        // writers add no extension, so the file is simply called out.
        QVERIFY(writerFor(kind)(window, target));
        const qint64 full = QFileInfo(target).size();
        // The text is 12 bytes long, and one extra repeat makes the old file longer than a full
        // export: for 1000 bytes it is repeated 84 times, 1008 bytes. It has to be written before
        // the limit applies, as it would not fit under it.
        const QByteArray old = QByteArray("old picture\n").repeated(int(full / 12 + 1));
        QVERIFY(writeBytes(target, old));

        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"));
        bool written = true;
        {
            // Half the size stops the export in the middle; 200 bytes less than full lets nearly
            // everything through, so a writer that checks only its early writes would still report
            // success. The braces end the limit right after the write, before the checks that
            // follow.
            FileSizeLimit limit(rlim_t(cutAtTheEnd ? full - 200 : full / 2));
            QVERIFY(limit.active());
            written = writerFor(kind)(window, target);
        }
        QVERIFY(answerer.waitUntilDone());
        QVERIFY(!written);
        // The old content must survive byte for byte, and the listing below must show no second
        // file. A writer that truncated the target before knowing that the new picture was
        // complete would fail here.
        QCOMPARE(readAll(target), old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({"out"}));
        QVERIFY(outputStateIsClear());
    }

    void compatibilityNoticeOnlyAboveMinorVersionSix()
    {
        GraphWindow* window = fixtureWindow();
        // Both the pending flag and a minor version above 6 are set here for the notice to appear.
        app()->osx107WarningPending = true;
        app()->osMinorVersion = 7;
        QString notice;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                notice = box->text();
        });
        QString target = path(QStringLiteral("notice.svg"));
        const bool written = window->writeSVGFile(target);
        // Lowered before the checks, because a failing QVERIFY leaves the method at once and a 7
        // in the application object would then carry over to the later tests.
        app()->osMinorVersion = 3;
        QVERIFY(answerer.waitUntilDone());
        // The notice only informs: after OK the export must still go through.
        QVERIFY(written);
        QVERIFY2(notice.contains(QStringLiteral("OS X 10.7")), qPrintable(notice));
    }

    // ---- the printer ----

    void freshPrinterDrawsAtThreeHundredDpi()
    {
        // Built without fixtureWindow, which would set the printer to 150 dpi and hide the
        // resolution a new printer starts with.
        GraphWindow* window = app()->createGraphWindow(QStringLiteral("fresh"));
        window->setDocument(documentWithGroups({1}));
        window->initializeGraphWindow(QFileInfo(path(QStringLiteral("fresh.vplx"))));
        window->show();
        QPrinter* printer = window->printer();
        QCOMPARE(printer->outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(printer->resolution(), 300);
        // A second call must return the same object. Page setup and resolution are stored in it
        // and would be lost if each call made a new printer.
        QCOMPARE(window->printer(), printer);

        setFractions(100, 100);
        QString target = path(QStringLiteral("page.png"));
        QVERIFY(window->writePixmapFile(target, fourCharCode("PNG ")));
        QCOMPARE(QImageReader(target).size(), QSize(printer->width(), printer->height()));
        // Guards the size comparison above, which would also hold for a tiny page. An A4 page is
        // about 2480 pixels wide at 300 dpi, but only about 595 at 72.
        QVERIFY(printer->width() > 2000);
    }

    void printingWritesOnePage()
    {
        GraphWindow* window = fixtureWindow();
        StatusRecorder status(window);
        const QString pdf = path(QStringLiteral("print.pdf"));
        PdfRunner runner(pdf);
        window->print();
        QCOMPARE(status.messages, QStringList({"Printing...", "Printing completed"}));
        // Compares addresses: the dialog has to receive the window's own printer and not a copy,
        // or choices made in the dialog would not reach the window.
        QCOMPARE(runner.printers, QList<QPrinter*>{window->printer()});
        const QByteArray bytes = readAll(pdf);
        QVERIFY(bytes.startsWith("%PDF"));
        QCOMPARE(pdfPageCount(bytes), 1);
        QVERIFY(outputStateIsClear());
    }

    void printingAborts_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("fraction");
        QTest::addColumn<QStringList>("messages");
        // A cancelled dialog reports only the abort, because "Printing..." appears after the
        // dialog has been accepted. The other two rows get past the dialog and fail later, so they
        // show both messages.
        QTest::newRow("cancelled") << false << "print.pdf" << 50 << QStringList{"Printing aborted"};
        QTest::newRow("missing folder") << true << "missing/print.pdf" << 50
                                        << QStringList{"Printing...", "Printing aborted"};
        QTest::newRow("empty page area") << true << "print.pdf" << 0 << QStringList{"Printing...", "Printing aborted"};
    }
    void printingAborts()
    {
        QFETCH(bool, accept);
        QFETCH(QString, target);
        QFETCH(int, fraction);
        GraphWindow* window = fixtureWindow();
        setFractions(fraction, fraction);
        const QSize before = window->graphView->size();
        StatusRecorder status(window);
        PdfRunner runner(path(target), accept);
        window->print();
        QTEST(status.messages, "messages");
        // Holds for all rows: even the accepted print with a valid path but no page area must not
        // leave a PDF behind.
        QVERIFY(!QFile::exists(path(target)));
        QCOMPARE(window->graphView->size(), before);
        QVERIFY(outputStateIsClear());
    }

    void printingFillsTheFractionsOfThePage_data()
    {
        QTest::addColumn<int>("fraction");
        QTest::newRow("whole page") << 100;
        QTest::newRow("quarter page") << 50;
    }
    void printingFillsTheFractionsOfThePage()
    {
        QFETCH(int, fraction);
        GraphWindow* window = fixtureWindow();
        setFractions(fraction, fraction);
        PdfRunner runner(path(QStringLiteral("print.pdf")));
        OutputWatcher watcher;
        window->print();
        QCOMPARE(watcher.sizes, QList<QSize>{pageSize(window, fraction, fraction)});
        // Both fractions are equal, so their mean is the fraction itself. Printing scales by the
        // printer's own resolution: at 150 dpi, 50 percent gives about 1.04. The smaller row is
        // called a quarter page because it halves both sides.
        const double r = window->printer()->resolution() / 72.0;
        QCOMPARE(watcher.scales, QList<double>{r * fraction / 100});
    }

    void pageSetupStaysWithItsWindow()
    {
        GraphWindow* first = fixtureWindow(QStringLiteral("first"));
        GraphWindow* second = fixtureWindow(QStringLiteral("second"));
        // The setter returns the runner it replaces, which is put back as soon as the one page
        // setup call is over. The prints that follow must find landscape in the printer itself.
        const auto previous = PrintDialogs::setPageSetupRunner([](QPrinter& printer, QWidget*) {
            printer.setPageOrientation(QPageLayout::Landscape);
            return true;
        });
        QVERIFY(first->pageSetup());
        PrintDialogs::setPageSetupRunner(previous);

        // Printed twice, to show that the orientation outlasts a print and is not used up by the
        // first one. Each runner lives for one pass of the loop and sets only the format and the
        // file name.
        for (const QString& name : {QStringLiteral("one.pdf"), QStringLiteral("two.pdf")}) {
            PdfRunner runner(path(name));
            first->print();
            QVERIFY2(pdfIsLandscape(readAll(path(name))), qPrintable(name));
        }
        // Page setup on the first window must not reach the second, which was already open at the
        // time. Both its printer settings and its printed page are checked.
        QCOMPARE(second->printer()->pageLayout().orientation(), QPageLayout::Portrait);
        PdfRunner runner(path(QStringLiteral("other.pdf")));
        second->print();
        QVERIFY(!pdfIsLandscape(readAll(path(QStringLiteral("other.pdf")))));

        // The variable holds the runner that was in place before, not the one that refuses, so
        // setting it again below restores the earlier state.
        const auto refusing = PrintDialogs::setPageSetupRunner([](QPrinter&, QWidget*) { return false; });
        QVERIFY(!first->pageSetup());
        PrintDialogs::setPageSetupRunner(refusing);
    }

    // ---- page layout ----

    void pageLayoutStoresWhatIsTyped_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("vertical");
        QTest::addColumn<int>("horizontal");
        // With OK, the text "abc" is no number and is stored as 0, while the valid 50 is taken as
        // typed. Cancel must leave the 70 and 80 set before the dialog, although the same texts
        // were typed.
        QTest::newRow("OK") << "OK" << 50 << 0;
        QTest::newRow("Cancel") << "Cancel" << 70 << 80;
    }
    void pageLayoutStoresWhatIsTyped()
    {
        QFETCH(QString, button);
        GraphWindow* window = fixtureWindow();
        setFractions(70, 80);
        QStringList shown;
        bool showing = false;
        ModalAnswerer answerer;
        // Runs while the dialog is open, then the button is clicked. A failed check in here leaves
        // only the lambda, not the test; shown then stays empty and the comparison after the
        // dialog fails as well.
        answerer.clickButton(button, [&](QWidget* modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("LayoutDialog"));
            auto* vertical = modal->findChild<QLineEdit*>(QStringLiteral("vertical"));
            auto* horizontal = modal->findChild<QLineEdit*>(QStringLiteral("horizontal"));
            QVERIFY(vertical && horizontal);
            shown << vertical->text() << horizontal->text();
            vertical->setText(QStringLiteral("50"));
            horizontal->setText(QStringLiteral("abc"));
            // The flag can be seen as true only from inside the dialog; after pageLayout returns
            // it must be false again.
            showing = app()->dialogShowing;
        });
        window->pageLayout();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(shown, QStringList({"70", "80"}));
        QVERIFY(showing);
        QVERIFY(!app()->dialogShowing);
        QTEST(app()->verticalFraction, "vertical");
        QTEST(app()->horizontalFraction, "horizontal");
    }

    // Pictures for looking at: the window, its PNG export and its SVG export drawn as PNG.
    void screenshotsOfTheOutputs()
    {
        GraphWindow* window = fixtureWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // This folder lies beside the test program and not in the temporary folder, so cleanup
        // does not remove the pictures. The SVG itself is only an intermediate step and goes to
        // the temporary folder.
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(window->grab().save(shots + QStringLiteral("/output-window.png")));

        QString png = shots + QStringLiteral("/output-export.png");
        QVERIFY(window->writePixmapFile(png, fourCharCode("PNG ")));
        QString svg = path(QStringLiteral("export.svg"));
        QVERIFY(window->writeSVGFile(svg));
        QSvgRenderer renderer(svg);
        // The SVG is drawn at the pixel size of the PNG export, so the two pictures can be laid
        // side by side and compared directly.
        QImage drawn(QImageReader(png).size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        renderer.render(&painter);
        painter.end();
        QVERIFY(drawn.save(shots + QStringLiteral("/output-svg.png")));
    }

    // ---- the File menu of a separate window ----

    void fileMenuReachesTheWindow()
    {
        GraphWindow* window = fixtureWindow();
        // The test calls this itself before using the menu, and the menu items below are reached
        // through the window's fileMenu pointer.
        window->createMenus();
        QVERIFY(window->fileMenu);
        int setups = 0;
        const auto previous = PrintDialogs::setPageSetupRunner([&](QPrinter&, QWidget*) {
            ++setups;
            return true;
        });
        // trigger() runs the connected action before it returns, so the counter can be read right
        // away and the earlier runner put back.
        window->fileMenu->pageSetupItem->trigger();
        PrintDialogs::setPageSetupRunner(previous);
        QCOMPARE(setups, 1);

        StatusRecorder status(window);
        // Takes the place of the print dialog, so triggering the item runs the print to its end
        // without waiting for a user.
        PdfRunner runner(path(QStringLiteral("menu.pdf")));
        window->fileMenu->printItem->trigger();
        QCOMPARE(status.messages.last(), QStringLiteral("Printing completed"));

        ModalAnswerer answerer;
        // Cancel closes the layout dialog without storing its fields. It is enough here that a
        // dialog opened from the menu item and was answered.
        answerer.clickButton(QStringLiteral("Cancel"));
        window->fileMenu->pageLayoutItem->trigger();
        QVERIFY(answerer.waitUntilDone());
    }
};

// Written out instead of using a Qt Test main macro, because the tests need a VespolarApplication,
// which app() returns. It is built and set up before the test object and outlives it, since locals
// are destroyed in reverse order.
int main(int argc, char** argv)
{
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    setUpGraphTestApplication(application);
    GraphOutputTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphoutput.moc"
