// Edit > Copy of a graph window: the tab-text formatter, the copy dialog's options, and the
// drawing, snapshot and text forms on the clipboard.

#include "GraphFixtures.h"
#include "OutputChecks.h"
#include "GraphTestApplication.h"
#include "application/VespolarApplication.h"
#include "data/GraphDocument.h"
#include "framework/FourCharCode.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OutputState.h"
#include "graph-window/GraphTabText.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/OutputMode.h"
#include "graph-window/VespolarWindowManager.h"

#include "framework/PictOpcodeReader.h"
#include "support/ModalAnswerer.h"
#include "support/StatusRecorder.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// The copy options and the page fractions are members of the one application object, so a value
// set through here is what the window and its dialog read, and it lasts until init() puts the
// starting value back.
VespolarApplication* app()
{
    return vespolarApp();
}

QClipboard* clipboard()
{
    return QGuiApplication::clipboard();
}


// A document of plain columns titled "c0", "c1", ... with the given values.
std::unique_ptr<GraphDocumentAnalyzer> columnsDocument(const QList<QList<double>>& columns)
{
    auto document = std::make_unique<GraphDocumentAnalyzer>(fourCharCode("vplt"));
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QList<double>& values = columns.at(c);
        // An empty list gives a variable of length zero rather than no variable, which is what the
        // "empty range" rows of tabText_data() need.
        auto* data = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
        for (qsizetype i = 0; i < values.size(); ++i)
            data->set(unsigned(i), values.at(i));
        auto* column = new Column(data);
        column->setTitle(QStringLiteral("c%1").arg(c));
        document->appendColumn(column);
    }
    return document;
}


int imageOpsOf(const pict::Picture& picture)
{
    // Counts by opcode, so an image cut into several strips would count once for each strip. That
    // is why the snapshot test can ask for exactly 1.
    int count = 0;
    for (const pict::Op& op : picture.ops)
        if (op.code == 0x0090 || op.code == 0x0091 || op.code == 0x0098 || op.code == 0x0099
            || op.code == 0x009A || op.code == 0x009B)
            ++count;
    return count;
}

// init() puts this text on the clipboard before every test. A copy that fails or is cancelled must
// leave it there, so finding it afterwards shows that nothing was written.
const QString kSentinel = QStringLiteral("left on the clipboard");

} // namespace

// Each test builds a window with one of the two helpers, starts a copy and reads the result back
// from the system clipboard. The options, the preferences and the clipboard outlive a test, so
// init() resets them before every data row, and cleanup() closes the windows and checks that no
// output state is left over. The expected text comes from displayedText() and the expected picture
// size from pageSize(), both worked out from the options in force at the time of the call.
class GraphCopyTest : public QObject
{
    Q_OBJECT

private:
    // Gives the windows their file paths and takes the PICT file. The test object lives in main(),
    // so the directory lasts for the whole run and is removed with the object.
    QTemporaryDir folder;

    // Three group panels, the second hidden.
    GraphWindow* fixtureWindow()
    {
        GraphWindow* window = app()->createGraphWindow(QStringLiteral("copied"));
        GraphDocumentAnalyzer* document = documentWithGroups({1, 1, 1});
        // The factors are 2, 3 and 4 for the three traces, and none is a multiple of 5, so no
        // trace comes out flat. For t = 0 the values run 0, 2/3, 4/3, 1/3, 1 and repeat. Thirds
        // have no exact decimal form, so the number of digits shows in the copied text.
        for (int t = 0; t < document->traces.size(); ++t) {
            Variable* values = document->traces.at(t)->yColumn->dataArray;
            for (unsigned i = 0; i < values->size(); ++i)
                values->set(i, double((i * (t + 2)) % 5) / 3.0);
        }
        window->setDocument(document);
        window->initializeGraphWindow(QFileInfo(folder.filePath(QStringLiteral("copied.vplx"))));
        window->resize(640, 480);
        window->show();
        GraphView* view = window->graphView;
        // The flag is written straight into the panel, so the layout is done again below before a
        // test copies the graph with two panels showing.
        view->groupViews.at(1)->hidden = true;
        view->resizeRedraw();
        QCoreApplication::processEvents();
        return window;
    }

    // A window whose one line trace has far more points than its X axis has pixels.
    GraphWindow* largeLineWindow()
    {
        GraphWindow* window = app()->createGraphWindow(QStringLiteral("large"));
        auto* document = new GraphDocumentAnalyzer(fourCharCode("vplx"));
        // A regular X of 20000 points starting at 0 in steps of 1. In a window 640 pixels wide
        // that is over thirty points for each pixel column, which makes
        // graphUsesOptimizedLineDrawing() answer true. The Y values are not filled in, as the
        // number of points is what counts.
        auto* x = new XColumn(0.0, 1.0, 20000);
        document->appendXColumn(x);
        auto* y = new Column(new Variable(VariableType(VariableType::DoubleArray), 20000u));
        document->appendColumn(y);
        auto* trace = new Trace(1, x, y);
        // The group number has to be set and the trace appended before
        // createGroupsFromTraceGroupNumbers() runs, because the groups are built from the numbers
        // the traces carry at that moment.
        trace->groupNumber = 1;
        trace->showLine = true;
        document->traces.append(trace);
        document->createGroupsFromTraceGroupNumbers();
        window->setDocument(document);
        window->initializeGraphWindow(QFileInfo(folder.filePath(QStringLiteral("large.vplx"))));
        window->resize(640, 480);
        window->show();
        window->graphView->resizeRedraw();
        QCoreApplication::processEvents();
        return window;
    }

    static QSize pageSize(GraphWindow* window, int vertical, int horizontal)
    {
        // The product is taken before the division, so a percentage below 100 does not become 0 in
        // integer arithmetic, and the fraction of a pixel is dropped: a width of 2475 at 50 gives
        // 1237. The vertical fraction comes first in the parameters, as in outputScale(), while
        // QSize wants the width first.
        return QSize(window->printer()->width() * horizontal / 100,
                     window->printer()->height() * vertical / 100);
    }

    static QString displayedText(GraphWindow* window)
    {
        // The expected text goes through the same collection and formatting steps as the copy, so
        // comparing with it shows that the right data and options reached the clipboard; the
        // format itself is checked by tabText(). Call it only after the dialog has stored its
        // options, since they are read here and now.
        GraphDocumentAnalyzer copy(fourCharCode("vplt"));
        window->copyDisplayedGraphData(&copy);
        return GraphTabText::format(&copy, app()->fCopyIncludeColumnTitles, app()->fCopySignificantFigures);
    }

private slots:
    void initTestCase()
    {
        // When a check in initTestCase() fails, QtTest runs none of the test functions, so no test
        // goes on to write into a folder that could not be made.
        QVERIFY(folder.isValid());
    }

    void init()
    {
        // The dialog test leaves tab text, zero digits and every line segment behind, and other
        // tests leave fractions of 0 or 600, so every one of these is put back before the next
        // data row.
        app()->verticalFraction = 50;
        app()->horizontalFraction = 50;
        app()->fCopyGraphFormat = 0;
        app()->fCopyIncludeColumnTitles = true;
        app()->fCopySignificantFigures = 7;
        graphPreferences().drawEveryLineSegment = false;
        clipboard()->setText(kSentinel);
    }

    void cleanup()
    {
        // QtTest calls this after a failed test too, so a test that stopped half-way does not hand
        // its windows to the next one.
        closeGraphWindowsUnasked();
        QVERIFY(outputStateIsClear());
    }

    // ---- the formatter ----

    void tabText_data()
    {
        QTest::addColumn<QList<QList<double>>>("columns");
        QTest::addColumn<bool>("titles");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        // A cell without a value is filled with 21 spaces whatever the number of digits. With one
        // digit a number takes only 7 characters, as in 1.0e+00, so the filler is wider than the
        // numbers around it in the ragged row.
        const QString gap(21, QLatin1Char(' '));
        // The setting counts the digits after the decimal point: 7 gives 1.5000000e+00, which
        // shows eight digits in all. The next rows pin the limits, with values below 0 used as 0
        // and values above 17 used as 17.
        QTest::newRow("seven digits") << QList<QList<double>>{{1.5}} << false << 7 << "1.5000000e+00\n";
        QTest::newRow("no digits") << QList<QList<double>>{{2.0}} << false << 0 << "2e+00\n";
        QTest::newRow("forty digits used as seventeen")
            << QList<QList<double>>{{0.1}} << false << 40 << QString::number(0.1, 'e', 17) + "\n";
        QTest::newRow("negative digits used as none") << QList<QList<double>>{{-2.0}} << false << -3 << "-2e+00\n";
        QTest::newRow("ragged columns padded with spaces")
            << QList<QList<double>>{{1, 2, 3}, {4}, {5, 6}} << true << 1
            << "c0\tc1\tc2\n"
               "1.0e+00\t4.0e+00\t5.0e+00\n"
               "2.0e+00\t" + gap + "\t6.0e+00\n"
               "3.0e+00\t" + gap + "\t" + gap + "\n";
        // With titles on, columns without rows still give the title line; with titles off, or with
        // no columns at all, the text is empty.
        QTest::newRow("titles over an empty range") << QList<QList<double>>{{}, {}} << true << 7 << "c0\tc1\n";
        QTest::newRow("no titles over an empty range") << QList<QList<double>>{{}, {}} << false << 7 << "";
        QTest::newRow("no columns") << QList<QList<double>>{} << true << 7 << "";
    }
    void tabText()
    {
        QFETCH(QList<QList<double>>, columns);
        QFETCH(bool, titles);
        QFETCH(int, digits);
        const auto document = columnsDocument(columns);
        const QString text = GraphTabText::format(document.get(), titles, digits);
        // The text ends with a newline, which would split off an empty last part with no tabs, so
        // the loop below skips empty parts. With no columns there is no line at all, and the
        // expected count of -1 is never compared.
        QTEST(text, "text");
        // Every row has one tab fewer than it has cells.
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QCOMPARE(line.count(QLatin1Char('\t')), columns.size() - 1);
    }

    // ---- the dialog ----

    void dialogLoadsAndStoresTheOptions_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<bool>("textGroupShown");
        QTest::addColumn<bool>("vectorGroupShown");
        // The text group shows only with tab text, and the vector group only when a drawing of a
        // large line plot is chosen: the same plot as a snapshot hides it. The stored numbers 0, 2
        // and 5 stand for the three radio buttons.
        QTest::newRow("drawing") << 0 << false << "OK" << "drawing" << false << false;
        QTest::newRow("drawing of a large line plot") << 0 << true << "OK" << "drawing" << false << true;
        QTest::newRow("snapshot of a large line plot") << 2 << true << "OK" << "snapshot" << false << false;
        QTest::newRow("tab text") << 5 << false << "OK" << "tabText" << true << false;
        QTest::newRow("cancelled") << 5 << false << "Cancel" << "tabText" << true << false;
    }
    void dialogLoadsAndStoresTheOptions()
    {
        QFETCH(int, format);
        QFETCH(bool, large);
        QFETCH(QString, button);
        GraphWindow* window = large ? largeLineWindow() : fixtureWindow();
        // Makes sure that the fixture is of the kind the row asks for, as the vector group depends
        // on it.
        QCOMPARE(window->graphUsesOptimizedLineDrawing(), large);
        // False and 4 differ from the true and 7 that init() sets, so the dialog can only show
        // them by loading the current options, and the Cancel branch can tell untouched options
        // from stored ones.
        app()->fCopyGraphFormat = format;
        app()->fCopyIncludeColumnTitles = false;
        app()->fCopySignificantFigures = 4;
        StatusRecorder status(window);

        QString checkedName;
        bool textShown = false;
        bool vectorShown = false;
        bool optimizedChecked = false;
        bool showing = false;
        QString digitsShown;
        ModalAnswerer answerer;
        // The answer is set up before editCopy(), which does not return while the modal dialog is
        // open. The dialog's state is taken into locals and compared after it has closed. A
        // QVERIFY or QCOMPARE in here marks the test as failed but returns only from this lambda.
        answerer.clickButton(button, [&](QWidget* modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("CopyGraphDialog"));
            for (const char* name : {"drawing", "snapshot", "tabText"}) {
                auto* radio = modal->findChild<QAbstractButton*>(QLatin1String(name));
                QVERIFY(radio);
                if (radio->isChecked())
                    checkedName = QLatin1String(name);
            }
            // isVisibleTo() tells whether the group would show when the dialog does, so the
            // reading does not depend on the dialog being on screen yet. All readings come before
            // tab text is checked further down, because they must describe the dialog as it
            // opened.
            textShown = modal->findChild<QGroupBox*>(QStringLiteral("tabTextGroup"))->isVisibleTo(modal);
            vectorShown = modal->findChild<QGroupBox*>(QStringLiteral("vectorExportGroup"))->isVisibleTo(modal);
            optimizedChecked = modal->findChild<QAbstractButton*>(QStringLiteral("optimizedLineDrawing"))->isChecked();
            auto* digits = modal->findChild<QLineEdit*>(QStringLiteral("significantFigures"));
            digitsShown = digits->text();
            showing = app()->dialogShowing;
            // Tab text with titles, every data point, and digits that are no number.
            modal->findChild<QAbstractButton*>(QStringLiteral("tabText"))->setChecked(true);
            modal->findChild<QAbstractButton*>(QStringLiteral("includeColumnTitles"))->setChecked(true);
            modal->findChild<QAbstractButton*>(QStringLiteral("drawEveryDataPoint"))->setChecked(true);
            // Text that is no number is stored as 0, not refused, and the checks after OK expect
            // that 0.
            digits->setText(QStringLiteral("abc"));
        });
        window->editCopy();
        QVERIFY(answerer.waitUntilDone());
        QTEST(checkedName, "checked");
        QTEST(textShown, "textGroupShown");
        QTEST(vectorShown, "vectorGroupShown");
        QVERIFY(optimizedChecked);
        QCOMPARE(digitsShown, QStringLiteral("4"));
        QVERIFY(showing);
        QVERIFY(!app()->dialogShowing);

        // The widgets were changed before Cancel was clicked, so the old values here show that the
        // dialog stores only on OK. No status message may appear either, since no copy was begun.
        if (button == QLatin1String("Cancel")) {
            QCOMPARE(app()->fCopyGraphFormat, format);
            QCOMPARE(app()->fCopyIncludeColumnTitles, false);
            QCOMPARE(app()->fCopySignificantFigures, 4);
            QCOMPARE(graphPreferences().drawEveryLineSegment, false);
            QCOMPARE(clipboard()->text(), kSentinel);
            QVERIFY(status.messages.isEmpty());
            return;
        }
        // Every OK row ends here with format 5, whatever it started with, because the lambda chose
        // tab text in each.
        QCOMPARE(app()->fCopyGraphFormat, 5);
        QCOMPARE(app()->fCopyIncludeColumnTitles, true);
        QCOMPARE(app()->fCopySignificantFigures, 0);
        QCOMPARE(graphPreferences().drawEveryLineSegment, true);
        QCOMPARE(clipboard()->text(), displayedText(window));
        QCOMPARE(status.messages,
                 QStringList({"Copying tab-delimited text data...", "Copy tab-delimited text data complete"}));
    }

    // The menus and the main window's forwarding call the slot by name.
    void copyByNamePosesTheDialog()
    {
        GraphWindow* window = fixtureWindow();
        QString shown;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"), [&](QWidget* modal) { shown = modal->objectName(); });
        // invokeMethod() looks the slot up by name at run time and answers false when there is
        // none, so a renamed slot shows up here and not in the compiler. The call is made directly
        // in this thread and waits for the dialog, hence the answerer is set up first.
        QVERIFY(QMetaObject::invokeMethod(window, "editCopy"));
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(shown, QStringLiteral("CopyGraphDialog"));
        QCOMPARE(clipboard()->text(), kSentinel);
    }

    // ---- the forms ----

    void drawingHoldsThePictureAndSvg()
    {
        GraphWindow* window = fixtureWindow();
        // The drawing is made at page size, not at window size, so the view's own size is noted
        // here and must be back at the end.
        const QSize viewSize = window->graphView->size();
        StatusRecorder status(window);
        QVERIFY(window->copyGraphToNativeFormat());
        QCOMPARE(status.messages, QStringList({"Copying drawing as PICT...", "Copy drawing as PICT complete"}));

        const QMimeData* data = clipboard()->mimeData();
        QVERIFY(data);
        // Both forms are read out now, because the mime data belongs to the clipboard and the
        // second copy further down replaces it.
        const pict::Picture picture = pict::read(data->data(QStringLiteral("image/x-pict")));
        const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
        QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));
        const QSize size = pageSize(window, 50, 50);
        QCOMPARE(pict::rectAt(picture.header, 26), QRect(QPoint(0, 0), size));
        const QList<int> comments = commentsOf(picture);
        // first() and last() need a list that is not empty, so the size is checked before them.
        // Comment 130 must open the picture and 131 close it, with the 140 and 141 comments in
        // equal numbers between.
        QVERIFY(comments.size() >= 2);
        QCOMPARE(comments.first(), 130);
        QCOMPARE(comments.last(), 131);
        QVERIFY(comments.count(140) > 0);
        QCOMPARE(comments.count(140), comments.count(141));
        // The same drawing as the picture file of the graph, its header aside.
        QString file = folder.filePath(QStringLiteral("copied.pict"));
        QVERIFY(window->writePICTFile(file));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Only the sequence of picture comments is compared, not the bytes. The first 512 bytes of
        // the file are its header, which the clipboard form does not have.
        QCOMPARE(commentsOf(pict::read(written.readAll().mid(512))), comments);
        // The hidden panel drew nothing.
        window->graphView->groupViews.at(1)->hidden = false;
        // With the second panel shown again the picture must hold more 140 comments than before,
        // which proves that the first copy really left that panel out.
        window->graphView->resizeRedraw();
        QVERIFY(window->copyGraphToNativeFormat());
        const pict::Picture all = pict::read(clipboard()->mimeData()->data(QStringLiteral("image/x-pict")));
        QVERIFY(commentsOf(all).count(140) > comments.count(140));
        window->graphView->groupViews.at(1)->hidden = true;
        window->graphView->resizeRedraw();

        // The loop reads to the end because an error is known only once the reader has reached it;
        // atEnd() also becomes true at an error, so malformed text cannot keep it running.
        QXmlStreamReader xml(svg);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(QSvgRenderer(svg).isValid());

        QCOMPARE(window->graphView->size(), viewSize);
        QVERIFY(outputStateIsClear());
    }

    void snapshotHoldsTheImageAndOneImagePicture()
    {
        GraphWindow* window = fixtureWindow();
        const QSize viewSize = window->graphView->size();
        StatusRecorder status(window);
        // The printer's resolution sets the pixel size of the page, so it is pinned before the
        // image is measured.
        QCOMPARE(window->printer()->resolution(), 300);
        QVERIFY(window->copyGraphToPixmap());
        QCOMPARE(status.messages.last(), QStringLiteral("Copy snapshot complete"));

        const QMimeData* data = clipboard()->mimeData();
        QVERIFY(data && data->hasImage());
        const QImage image = qvariant_cast<QImage>(data->imageData());
        // The image has the pixels of half a page each way, whatever the size of the window on
        // screen.
        QCOMPARE(image.size(), pageSize(window, 50, 50));
        const pict::Picture picture = pict::read(data->data(QStringLiteral("image/x-pict")));
        QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));
        QCOMPARE(imageOpsOf(picture), 1);

        QCOMPARE(window->graphView->size(), viewSize);
        QVERIFY(outputStateIsClear());
    }

    void snapshotIsAtMostOnePage_data()
    {
        QTest::addColumn<int>("vertical");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("copiedVertical");
        QTest::addColumn<int>("copiedHorizontal");
        QTest::addColumn<bool>("fileToo");
        // Each direction is limited by itself: 150 by 60 is copied as 100 by 60, so the shape
        // changes and not only the size. The last row writes no file, as 600 by 600 percent would
        // need 36 times the pixels of a page.
        QTest::newRow("page and a half") << 150 << 150 << 100 << 100 << true;
        QTest::newRow("taller than the page") << 150 << 60 << 100 << 60 << true;
        QTest::newRow("six pages") << 600 << 600 << 100 << 100 << false;
    }
    // The snapshot copy lowers fractions above a page to a page; a picture file keeps them.
    void snapshotIsAtMostOnePage()
    {
        QFETCH(int, vertical);
        QFETCH(int, horizontal);
        QFETCH(int, copiedVertical);
        QFETCH(int, copiedHorizontal);
        QFETCH(bool, fileToo);
        GraphWindow* window = fixtureWindow();
        app()->verticalFraction = vertical;
        app()->horizontalFraction = horizontal;
        QList<QSize> sizes;
        QList<double> scales;
        int dpi = 0;
        // The observer sees the size, scale and resolution of each output mode. It refers to
        // locals of this test, so the guard below puts the previous observer back on every way
        // out, early returns of the checks included.
        const OutputMode::Observer previous = OutputMode::setObserver([&](const OutputMode& mode) {
            sizes.append(mode.size());
            scales.append(mode.scale());
            dpi = mode.resolution();
        });
        const auto restore = qScopeGuard([&] { OutputMode::setObserver(previous); });

        QVERIFY(window->copyGraphToPixmap());
        const QImage image = qvariant_cast<QImage>(clipboard()->mimeData()->imageData());
        QCOMPARE(image.size(), pageSize(window, copiedVertical, copiedHorizontal));
        // The list must hold exactly one scale, so one copy sets up one output mode, and the scale
        // must come from the lowered fractions and not from the stored ones.
        QCOMPARE(scales, QList<double>{GraphOutput::outputScale(copiedVertical, copiedHorizontal, dpi)});
        // The limit applies to this copy alone; the stored fractions stay as the user set them,
        // and the file written next uses them in full.
        QCOMPARE(app()->verticalFraction, vertical);
        QCOMPARE(app()->horizontalFraction, horizontal);

        if (fileToo) {
            QString target = folder.filePath(QStringLiteral("layout.png"));
            QVERIFY(window->writePixmapFile(target, fourCharCode("PNG ")));
            QCOMPARE(sizes.last(), pageSize(window, vertical, horizontal));
            QCOMPARE(scales.last(), GraphOutput::outputScale(vertical, horizontal, dpi));
        }
    }

    // A picture for looking at: the image a snapshot copy put on the clipboard.
    void screenshotOfASnapshotCopy()
    {
        GraphWindow* window = fixtureWindow();
        QVERIFY(window->copyGraphToPixmap());
        // The picture goes into a folder beside the test program and not into the temporary one,
        // so it is still there after the run.
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(clipboard()->image().save(shots + QStringLiteral("/copy-snapshot.png")));
    }

    void tabTextIsTheDisplayedData()
    {
        GraphWindow* window = fixtureWindow();
        StatusRecorder status(window);
        QVERIFY(window->copyGraphToTabText());
        const QString expected = displayedText(window);
        // The title line alone would give one newline, so more than one means that there are data
        // rows and the comparison is not between two nearly empty texts.
        QVERIFY(expected.count(QLatin1Char('\n')) > 1);
        QCOMPARE(clipboard()->text(), expected);
        QCOMPARE(status.messages,
                 QStringList({"Copying tab-delimited text data...", "Copy tab-delimited text data complete"}));
    }

    void pictureCopiesOfNoSizeFail_data()
    {
        QTest::addColumn<bool>("drawing");
        QTest::newRow("drawing") << true;
        QTest::newRow("snapshot") << false;
    }
    void pictureCopiesOfNoSizeFail()
    {
        QFETCH(bool, drawing);
        GraphWindow* window = fixtureWindow();
        const QSize viewSize = window->graphView->size();
        // One fraction of 0 is enough to leave the picture without height. It is set after the
        // window has been laid out, so only the copy meets it.
        app()->verticalFraction = 0;
        StatusRecorder status(window);
        QVERIFY(!(drawing ? window->copyGraphToNativeFormat() : window->copyGraphToPixmap()));
        // Copying may announce its start, so only the last message is fixed, and no message may
        // claim that the copy is complete.
        QCOMPARE(status.messages.last(), QStringLiteral("Could not copy the graph"));
        QVERIFY(!status.messages.join(QLatin1Char('\n')).contains(QLatin1String("complete")));
        QCOMPARE(clipboard()->text(), kSentinel);
        QCOMPARE(window->graphView->size(), viewSize);
        QVERIFY(outputStateIsClear());
    }
};

int main(int argc, char** argv)
{
    // Qt's widgets and clipboard need an application object, so it is made first and, as a local,
    // destroyed after the test object. The number of failed tests becomes the exit code.
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    setUpGraphTestApplication(application);
    GraphCopyTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphcopy.moc"
