// File > Export of graph windows: the temporary documents and view, the data formats, the
// Igor wave series, the classic and modern flows and what failures leave behind.

#include "FileBytes.h"
#include "GraphTestApplication.h"
#include "GraphWindowList.h"
#include "application/VespolarApplication.h"
#include "calculator/ProgramManager.h"
#include "calculator/VesCalcTextWindow.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "framework/VesEditorEdit.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-window/ClassicExportDialog.h"
#include "graph-window/ExportDialogs.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/VespolarWindowManager.h"

#include "support/CurrentFolderGuard.h"
#include "support/FakeFilePanel.h"
#include "support/FileSizeLimit.h"
#include "support/ModalAnswerer.h"
#include "support/StatusRecorder.h"
#include "support/TestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QStandardItemModel>
#include <QtTest>

namespace {

VespolarApplication *app() { return vespolarApp(); }

// The array is as long as the list, so an empty list gives one of length zero. The pointer is
// meant to go straight into a new Column or XColumn.
Variable *arrayOf(const QList<double> &values)
{
    auto *array = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        array->set(unsigned(i), values.at(i));
    return array;
}

QList<double> valuesOf(const Column *column)
{
    // A null column or one without data gives an empty list, because the loop's condition tests
    // both before it asks for the size. An error column that was not copied thus shows up as a
    // failed comparison and not as a crash.
    QList<double> values;
    for (unsigned i = 0; column && column->dataArray && i < column->dataArray->size(); ++i)
        values << column->dataArray->at(i);
    return values;
}

// Traces of eight points over the X values, Y = 10 x trace + index, grouped as given; the
// traces of one group follow each other as its episodes.
GraphDocumentAnalyzer *fixtureDocument(
    quint32 kind, const QList<int> &groups, const QList<double> &x = {})
{
    // With groups { 2, 1 } this makes three traces holding 10 to 17, 20 to 27 and 30 to 37, the
    // first two in group 1 and the third in group 2. They share one X column, so there is always
    // one column more than there are traces, and the column counts in the tests follow from that.
    auto *document = new GraphDocumentAnalyzer(kind);
    // Without X values the column is a regular one from 0 to 7. Given values are stored as an
    // array, which is how the unordered cases get their X.
    auto *xColumn = x.isEmpty() ? new XColumn(0.0, 1.0, 8) : new XColumn(arrayOf(x));
    xColumn->setTitle(QStringLiteral("Time"));
    document->appendXColumn(xColumn);
    int number = 0;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        for (int k = 0; k < groups.at(g); ++k) {
            QList<double> y;
            for (int i = 0; i < 8; ++i)
                y << double(10 * (number + 1) + i);
            auto *column = new Column(arrayOf(y));
            column->setTitle(QStringLiteral("Trace %1").arg(number + 1));
            document->appendColumn(column);
            // The title above used number + 1 before this increment, so the title and the trace
            // number agree.
            auto *trace = new Trace(++number, xColumn, column);
            trace->groupNumber = int(g) + 1;
            document->traces.append(trace);
        }
    }
    // The groups are built from the group numbers of the traces, so this comes after the last
    // trace is in place, and the index and the X summary are brought up to date after the columns.
    document->createGroupsFromTraceGroupNumbers();
    document->indexColumns();
    document->comment = QStringLiteral("fixture comment");
    document->updateXSummary();
    return document;
}

// Lays the window out so that its panels have their visible regions.
void settle(GraphWindow *window)
{
    window->resize(640, 480);
    window->show();
    GraphView *view = window->graphView;
    view->resizeRedraw();
    QCoreApplication::processEvents();
    // Setting the flag and calling prepareToDrawGraph() works the visible regions out at once and
    // does not wait for a paint. Tests that hide a panel later repeat these two lines.
    view->visibilityPending = true;
    view->prepareToDrawGraph();
}

void zoom(GraphWindow *window, double low, double high)
{
    // Automatic scaling goes off along with the new limits, so that the range stays as given. Only
    // the members change; nothing is drawn, and a test that wants to see the zoomed graph has to
    // redraw it.
    GraphView *view = window->graphView;
    view->autoScaleX = false;
    view->xDisplayMin = low;
    view->xDisplayMax = high;
}

// A temporary document whose writer writes a few bytes and answers the given result.
class AnsweringDocument : public GraphDocumentAnalyzer
{
public:
    // Stands in for the temporary document of an export when a test puts it into
    // exportDocumentMaker(), so that the result of the writing can be chosen freely.
    AnsweringDocument(quint32 kind, int answer)
        : GraphDocumentAnalyzer(kind)
        , m_answer(answer)
    { }
    int writeData(QFileDevice &file) override
    {
        // The bytes are written before any answer, so a failing or cancelled export has already
        // put something into the file it was given. Tests can then tell whether that reached the
        // user's file.
        file.write("written by the test writer\n");
        return m_answer;
    }

private:
    int m_answer;
};

void replaceData(Column *column, Variable *data)
{
    // The old values and their variable are released before the new one takes their place, so
    // pointers to the old data are dead after this call. The column must already have data. The
    // column is told last, when the new data is in place.
    column->dataArray->deleteArray();
    delete column->dataArray;
    column->dataArray = data;
    column->dataWasModified();
}

QString boxText(QWidget *modal)
{
    // Gives title and text as "Warning|Could not ...", so one comparison covers both. A modal
    // window that is no message box gives an empty string.
    auto *box = qobject_cast<QMessageBox *>(modal);
    return box ? box->windowTitle() + QLatin1Char('|') + box->text() : QString();
}

} // namespace

// Most tests build a document with fixtureDocument(), put it into a window with windowFor(), set
// the options on the application and export by one of the window's entry points, from the full
// dialog flow down to a single writer. They then look at the file, the status messages, the open
// windows and the scratch folder. Dialogs are answered by objects set up before the call, as the
// call does not return until its dialogs are closed. The options, the document maker and the
// filter source are shared by all tests and reset in init().
class GraphExportTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;
    QString path(const QString &name) const { return folder.filePath(name); }

    GraphWindow *windowFor(
        GraphDocumentAnalyzer *document, const QString &name = QStringLiteral("source"))
    {
        // The window gets the document before it is initialised, and settle() comes last because
        // it needs the finished view. Tests go on using the document pointer they passed in, as
        // the window shows that same document.
        GraphWindow *window = app()->createGraphWindow(name);
        window->setDocument(document);
        window->initializeGraphWindow(QFileInfo(path(name + QStringLiteral(".vplx"))));
        settle(window);
        return window;
    }

    // Hidden files are listed too, so a scratch file left under a dotted name would be noticed.
    // Sorting by name gives the tests a fixed order to compare with.
    QStringList entries(const QString &where) const
    {
        return QDir(where).entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // Scratch folders of the exports land here, where the tests can see them go.
        QDir().mkpath(path(QStringLiteral("tmp")));
        // Qt takes its temporary path from this variable on Unix, so it has to be set before the
        // first export makes a scratch folder.
        qputenv("TMPDIR", path(QStringLiteral("tmp")).toLocal8Bit());
        app()->beeper = [] {};
    }

    void init()
    {
        // Tests change these freely and do not put them back, so every row starts from here:
        // modern dialogs, all data, no window for the exported graph, saving on and no program
        // filters.
        app()->fClassicFileDialogs = false;
        app()->fOnlyExportDisplayedData = false;
        app()->fShowExportedGraph = false;
        app()->fSaveExportedGraph = true;
        app()->exportABFInFloatFormat = true;
        app()->drawEveryLineSegment = false;
        app()->gSelectedFileExportFilter = QStringLiteral("Vespolar ()");
        app()->exportFilterSource = [] { return QStringList(); };
        GraphWindow::exportDocumentMaker()
            = [](unsigned type) { return new GraphDocumentAnalyzer(type); };
    }

    void cleanup()
    {
        // The maker is replaced before the windows close, because a test may have left one that
        // refers to its own locals, and those are gone by now.
        GraphWindow::exportDocumentMaker()
            = [](unsigned type) { return new GraphDocumentAnalyzer(type); };
        closeAllGraphWindows();
        QVERIFY(graphWindows().isEmpty());
        // The whole folder is removed, so no file of one row can be found by the next. mkpath()
        // then makes the folder again together with its tmp subfolder, to which TMPDIR still
        // points.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(path(QStringLiteral("tmp")));
    }

    // ---- the displayed-data copy ----

    void displayedData_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QList<double>>("firstX"); // X of the first copied trace
        QTest::addColumn<QList<double>>("lastY"); // Y of the last copied trace
        QTest::addColumn<int>("traces");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<int>>("groups");

        // These are all eight X values of the regular column. The range from -1 to 10 used with
        // them lies around every point, so those rows test which traces are taken and not the
        // cutting of rows.
        const QList<double> all { 0, 1, 2, 3, 4, 5, 6, 7 };
        QTest::newRow("shared X copied once")
            << "shared" << -1.0 << 10.0 << all << QList<double> { 20, 21, 22, 23, 24, 25, 26, 27 }
            << 2 << 3 << QList<int> { 1 };
        // Of X 0 to 7 the range keeps both of its ends, leaving 2, 3, 4 and 5, and the Y values of
        // the same rows, 12 to 15. The four columns are X, Y and the two error columns.
        QTest::newRow("zoomed regular X with errors")
            << "errors" << 2.0 << 5.0 << QList<double> { 2, 3, 4, 5 }
            << QList<double> { 12, 13, 14, 15 } << 1 << 4 << QList<int> { 1 };
        // The second of three traces drops out, so the last Y is that of the third, 30 to 37, and
        // three columns remain: the X and two Y.
        QTest::newRow("masked episode skipped")
            << "masked" << -1.0 << 10.0 << all << QList<double> { 30, 31, 32, 33, 34, 35, 36, 37 }
            << 2 << 3 << QList<int> { 1 };
        QTest::newRow("undisplayed episode skipped")
            << "undisplayed" << -1.0 << 10.0 << all
            << QList<double> { 30, 31, 32, 33, 34, 35, 36, 37 } << 2 << 3 << QList<int> { 1 };
        // The groups keep their numbers: with the second panel hidden the copy has groups 1 and 3,
        // not 1 and 2. The traces, on the other hand, are numbered afresh.
        QTest::newRow("hidden panel skipped")
            << "hidden" << -1.0 << 10.0 << all << QList<double> { 30, 31, 32, 33, 34, 35, 36, 37 }
            << 2 << 3 << QList<int> { 1, 3 };
        QTest::newRow("empty Y skipped")
            << "emptyY" << -1.0 << 10.0 << all << QList<double> { 10, 11, 12, 13, 14, 15, 16, 17 }
            << 1 << 2 << QList<int> { 1 };
        const QList<double> scrambled { 5, 1, 7, 3, 0, 6, 2, 4 };
        // A trace drawn with lines over an unordered X keeps all its points, although some lie
        // outside the range from 2 to 5. Without those points the line would join others than on
        // screen.
        QTest::newRow("unordered X with lines keeps all")
            << "lines" << 2.0 << 5.0 << scrambled
            << QList<double> { 10, 11, 12, 13, 14, 15, 16, 17 } << 1 << 2 << QList<int> { 1 };
        // With symbols alone each point stands for itself, so the range can cut: X 5, 3, 2 and 4
        // stand in rows 0, 3, 6 and 7, which gives Y 10, 13, 16 and 17 in the order of the rows.
        QTest::newRow("unordered X with symbols keeps the range")
            << "symbols" << 2.0 << 5.0 << QList<double> { 5, 3, 2, 4 }
            << QList<double> { 10, 13, 16, 17 } << 1 << 2 << QList<int> { 1 };
        // A line of zero width counts as no line, so the outcome is the same as with symbols.
        QTest::newRow("unordered X with zero-width lines keeps the range")
            << "thin" << 2.0 << 5.0 << QList<double> { 5, 3, 2, 4 }
            << QList<double> { 10, 13, 16, 17 } << 1 << 2 << QList<int> { 1 };
        // The line trace keeps all rows and the symbol trace only four, so they cannot share an X
        // any longer: two X and two Y columns make four.
        QTest::newRow("unordered X shared by lines and symbols")
            << "mixed" << 2.0 << 5.0 << scrambled << QList<double> { 20, 23, 26, 27 } << 2 << 4
            << QList<int> { 1 };
    }

    void displayedData()
    {
        QFETCH(QString, fixture);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QList<double>, firstX);
        QFETCH(QList<double>, lastY);
        QFETCH(int, traces);
        QFETCH(int, columns);
        QFETCH(QList<int>, groups);

        const bool mixed = fixture == QLatin1String("mixed");
        const bool unordered = mixed || fixture == QLatin1String("lines")
            || fixture == QLatin1String("symbols") || fixture == QLatin1String("thin");
        // Two traces in one group serve the fixtures not named below. Three episodes leave one on
        // each side of the one that is dropped, and the hidden panel needs a group for each trace.
        QList<int> layout { 2 };
        if (fixture == QLatin1String("masked") || fixture == QLatin1String("undisplayed"))
            layout = { 3 };
        else if (fixture == QLatin1String("hidden"))
            layout = { 1, 1, 1 };
        else if (fixture == QLatin1String("errors") || (unordered && !mixed))
            layout = { 1 };
        GraphDocumentAnalyzer *document = fixtureDocument(fourCharCode("vplx"), layout,
            unordered ? QList<double> { 5, 1, 7, 3, 0, 6, 2, 4 } : QList<double> {});
        Trace *first = document->traces.first();
        if (fixture == QLatin1String("errors")) {
            // Errors of 1 to 8 and -1 to -8 differ from row to row, so a cut at the wrong row
            // would be seen.
            auto *plus = new Column(arrayOf({ 1, 2, 3, 4, 5, 6, 7, 8 }));
            auto *minus = new Column(arrayOf({ -1, -2, -3, -4, -5, -6, -7, -8 }));
            document->appendColumn(plus);
            document->appendColumn(minus);
            first->positiveErrorColumn = plus;
            first->negativeErrorColumn = minus;
        }
        if (fixture == QLatin1String("symbols"))
            first->showLine = false;
        if (fixture == QLatin1String("thin"))
            first->lineThickness = 0.0;
        if (mixed)
            document->traces.at(1)->showLine = false;
        // The data is emptied before the window is made, so the window never sees the longer
        // column.
        if (fixture == QLatin1String("emptyY")) {
            replaceData(document->traces.at(1)->yColumn,
                new Variable(VariableType(VariableType::DoubleArray), 0u));
        }
        // The episode lists and the panels belong to the view, so masking and hiding are possible
        // only from here on.
        GraphWindow *window = windowFor(document);
        GraphView *view = window->graphView;
        if (fixture == QLatin1String("masked"))
            view->episodesMasked[1] = true;
        if (fixture == QLatin1String("undisplayed"))
            view->episodesDisplayed[1] = false;
        // Hiding a panel also needs its regions worked out again, unlike the two episode flags
        // above, which are simply set.
        if (fixture == QLatin1String("hidden")) {
            view->groupViews.at(1)->hidden = true;
            view->visibilityPending = true;
            view->prepareToDrawGraph();
        }
        // The zoom comes after the last layout, so nothing lays the view out again between setting
        // the range and copying.
        zoom(window, low, high);
        // Taken before the copy, to show afterwards that no column was added to the source or
        // taken from it.
        const int sourceColumns = int(document->columns.size());

        GraphDocumentAnalyzer copy(fourCharCode("vplt"));
        window->copyDisplayedGraphData(&copy);

        QCOMPARE(int(copy.traces.size()), traces);
        QCOMPARE(int(copy.columns.size()), columns);
        QCOMPARE(copy.groups.keys(), groups);
        // Traces that cut the X alike share one copy; another cut gets a copy of its own.
        QCOMPARE(int(copy.xColumns.size()), mixed ? 2 : 1);
        // The X column comes first in the copy, ahead of the columns that are drawn against it.
        QVERIFY(copy.columns.first()->isAnXAxisColumn());
        QCOMPARE(valuesOf(copy.traces.first()->xColumn), firstX);
        QCOMPARE(valuesOf(copy.traces.last()->yColumn), lastY);
        if (mixed)
            QCOMPARE(valuesOf(copy.traces.last()->xColumn), (QList<double> { 5, 3, 2, 4 }));
        for (int t = 0; t < copy.traces.size(); ++t) {
            const Trace *trace = copy.traces.at(t);
            // The numbers run from 1 without gaps even where a trace between was skipped.
            QCOMPARE(trace->traceNumber, t + 1);
            QCOMPARE(trace->xColumn, copy.xColumns.at(mixed ? t : 0));
            // Every Y pairs with the rows of its X.
            QCOMPARE(valuesOf(trace->xColumn).size(), valuesOf(trace->yColumn).size());
            // The group is found by the number the trace carries and must list this very trace, so
            // numbers and lists have to agree. The cast is there only because the list holds
            // pointers that are not const.
            QVERIFY(
                copy.groups.value(trace->groupNumber)->traces.contains(const_cast<Trace *>(trace)));
        }
        if (fixture == QLatin1String("errors")) {
            // The range from 2 to 5 covers rows 2 to 5, where the upper errors are 3 to 6 and the
            // lower ones -3 to -6.
            QCOMPARE(
                valuesOf(copy.traces.first()->positiveErrorColumn), (QList<double> { 3, 4, 5, 6 }));
            QCOMPARE(valuesOf(copy.traces.first()->negativeErrorColumn),
                (QList<double> { -3, -4, -5, -6 }));
        }
        // With both cuts the line trace's columns are the longest.
        QCOMPARE(copy.longestColumnLength, int(mixed ? firstX.size() : lastY.size()));
        // The copy takes these two from the source even when only part of the rows went across.
        QCOMPARE(copy.xColumnsRegular, document->xColumnsRegular);
        QCOMPARE(copy.sampleInterval, document->sampleInterval);
        // The source is only read.
        QCOMPARE(int(document->columns.size()), sourceColumns);
        QCOMPARE(document->traces.first()->xColumn, first->xColumn);
    }

    void temporaryViewListsTheShownPanels()
    {
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 2, 2, 2 }));
        GraphView *view = window->graphView;
        view->groupViews.at(1)->hidden = true;
        // Masking the first episode leaves one of two in each panel, so the copied view must list
        // a single episode.
        view->episodesMasked[0] = true;
        view->visibilityPending = true;
        view->prepareToDrawGraph();
        zoom(window, 2.0, 5.0);
        app()->fOnlyExportDisplayedData = true;

        // The copy lives on the heap and is deleted after the inner block. The view that points to
        // it ends with the block, so it never outlives its document.
        auto *copy = new GraphDocumentAnalyzer(fourCharCode("vplx"));
        window->copyDisplayedGraphData(copy);
        {
            GraphView target(window);
            target.document = copy;
            // The target lists the window's panels without owning them.
            const auto release = qScopeGuard([&target] {
                // The guard is declared after the view and so runs before the view's destructor,
                // which then finds both lists empty and leaves the window's panels alone.
                target.groupViews.clear();
                target.displayOrder.clear();
            });
            window->copyGraphView(&target);
            QCOMPARE(target.groupViews.size(), 2);
            QVERIFY(!target.groupViews.contains(view->groupViews.at(1)));
            // The lists have one entry, for the one episode left over. It is displayed, selected
            // and not masked, so the mask set on the source does not travel along.
            QCOMPARE(target.episodesDisplayed, (QList<bool> { true }));
            QCOMPARE(target.episodesSelected, (QList<bool> { true }));
            QCOMPARE(target.episodesMasked, (QList<bool> { false }));
            // X scaled to the exported data.
            QCOMPARE(target.xDataMin, 2.0);
            QCOMPARE(target.xDataMax, 5.0);
            QVERIFY(target.xDisplayMax >= 5.0 && target.xDisplayMax < 7.0);
            // The target keeps its range fixed, like the zoomed window.
            QVERIFY(!target.autoScaleX);
        }
        delete copy;
        // The window's panels live on.
        QCOMPARE(view->groupViews.size(), 3);
        // The window still has its own zoom, although the target was scaled anew.
        QCOMPARE(view->xDisplayMax, 5.0);
    }

    // ---- data files ----

    void dataFileEqualsTheWriterOutput_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("tab text") << "vplt"
                                  << "out.txt";
        QTest::newRow("ATF") << "ATF "
                             << "out.atf";
    }

    void dataFileEqualsTheWriterOutput()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        // The data rows carry the code as text of four characters, with the trailing space where
        // there is one, and it is turned into the number here.
        const quint32 type = fourCharCodeFromString(kind);
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 2, 1 }));
        QString target = path(file);
        QVERIFY(window->exportToFile(target, type));
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Document 'out' exported"));

        // The reference is written straight from a document made by the same fixture with the
        // target's type, so the export through a temporary document must give the same bytes as a
        // document that had the type from the start.
        std::unique_ptr<GraphDocumentAnalyzer> expected(fixtureDocument(type, { 2, 1 }));
        QFile reference(path(QStringLiteral("reference")));
        QVERIFY(reference.open(QIODevice::WriteOnly));
        QCOMPARE(expected->writeData(reference), 0);
        reference.close();
        QCOMPARE(readAll(target), readAll(reference.fileName()));
        // Neither window nor document changed.
        QCOMPARE(window->document->columns.size(), 4);
        QCOMPARE(window->document->traces.size(), 3);
        QCOMPARE(graphWindows().size(), 1);
    }

    void recordingRoundTripsAsTabText()
    {
        const QString recording = QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf/05210017_vc_abf1.abf");
        // The recording is not part of the sources, so the test is skipped and does not fail where
        // the file does not exist.
        if (!QFileInfo::exists(recording))
            SKIP_WITHOUT_TESTDATA("the test-data recording is not there");
        QVERIFY(app()->openGraphFile(recording));
        GraphWindow *window = graphWindows().last();
        QString target = path(QStringLiteral("recording.txt"));
        QVERIFY(window->exportToFile(target, fourCharCode("vplt")));

        GraphDocumentAnalyzer reread(fourCharCode("vplt"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The text import's questions, where it asks them, keep their automatic answers.
        ModalAnswerer answers(2000);
        // Set up before the reading, because a question would stop readData() until it is
        // answered. Whether one comes is not checked.
        answers.pressReturn();
        QCOMPARE(reread.readData(file), 0);
        const GraphDocument *source = window->document;
        // Only the number of columns and the rows in each are compared. The values are left out,
        // as text holds them with a limited number of digits.
        QCOMPARE(reread.columns.size(), source->columns.size());
        for (qsizetype c = 0; c < source->columns.size(); ++c)
            QCOMPARE(
                reread.columns.at(c)->dataArray->size(), source->columns.at(c)->dataArray->size());
    }

    void allDataSharesAndGivesBack()
    {
        // A writer failing part-way with the columns borrowed: the source stays whole (ASan).
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 2 }));
        // Answering 7 makes the writer fail after it has written a line, at a time when the
        // temporary document still has the columns of the source.
        GraphWindow::exportDocumentMaker()
            = [](unsigned type) { return new AnsweringDocument(type, 7); };
        QString target = path(QStringLiteral("fails.txt"));
        QVERIFY(!window->exportToFile(target, fourCharCode("vplt")));
        QCOMPARE(window->document->columns.size(), 3);
        // The last value of the second trace is 10 x 2 + 7 = 27. Reading it shows that the data
        // itself is still there and not just the column that held it.
        QCOMPARE(valuesOf(window->document->traces.at(1)->yColumn).value(7), 27.0);
        QCOMPARE(window->document->groups.value(1)->traces.size(), 2);
    }

    void nativeExportReopensWithItsViewState_data()
    {
        QTest::addColumn<bool>("onlyDisplayed");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("panels");
        // Six traces and their X make seven columns in three panels. With the third panel hidden,
        // displayed data is four traces and the X, so five columns in two panels.
        QTest::newRow("all data") << false << 7 << 3;
        QTest::newRow("displayed data") << true << 5 << 2;
    }

    void nativeExportReopensWithItsViewState()
    {
        QFETCH(bool, onlyDisplayed);
        QFETCH(int, columns);
        QFETCH(int, panels);
        CurrentFolderGuard guard;
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 2, 2, 2 }));
        GraphView *view = window->graphView;
        view->groupViews.at(2)->hidden = true;
        view->visibilityPending = true;
        view->prepareToDrawGraph();
        // A setting of the view and not of the data, so finding it in the opened window shows that
        // the view's state went through the file.
        view->axesCrossAtZero = true;
        zoom(window, 2.0, 5.0);
        app()->fOnlyExportDisplayedData = onlyDisplayed;
        // Makes the export open the written file in a second window, which is how the test gets to
        // read it back.
        app()->fShowExportedGraph = true;

        QString target = path(QStringLiteral("copy.vplx"));
        QVERIFY(window->exportToFile(target, fourCharCode("vplx")));
        QCOMPARE(graphWindows().size(), 2);
        GraphWindow *opened = graphWindows().last();
        QCOMPARE(opened->fullPath, target);
        QCOMPARE(int(opened->document->columns.size()), columns);
        QCOMPARE(int(opened->graphView->groupViews.size()), panels);
        QVERIFY(opened->graphView->axesCrossAtZero);
        // The zoom is carried over only with all data. An export of displayed data scales its X to
        // the points it contains, so its upper limit need not be 5.
        if (!onlyDisplayed)
            QCOMPARE(opened->graphView->xDisplayMax, 5.0);
        if (onlyDisplayed) {
            // For looking at: the zoomed graph and its export, side by side.
            settle(opened);
            // zoom() changed only the members, so the source window has to be redrawn before it
            // can be grabbed with its zoomed axis.
            view->xAxisDisplayRangeChanged();
            view->fullRedraw();
            const QString pictures = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
            QDir().mkpath(pictures);
            // Both windows were laid out at 640 by 480, so they fit side by side in an image of
            // 1280 by 480. The painter is ended before the image is saved, so that all drawing has
            // arrived in it.
            QImage both(1280, 480, QImage::Format_RGB32);
            both.fill(Qt::white);
            QPainter painter(&both);
            painter.drawPixmap(0, 0, window->grab());
            painter.drawPixmap(640, 0, opened->grab());
            painter.end();
            both.save(pictures + QStringLiteral("/export-displayed-data.png"));
        }
        // The exporting window is as it was.
        QCOMPARE(window->document->columns.size(), 7);
        QCOMPARE(view->groupViews.size(), 3);
        QCOMPARE(view->xDisplayMin, 2.0);
    }

    void unsavedNativeExportIsAWorkWindow()
    {
        CurrentFolderGuard guard;
        // The working folder is moved to a known place first, so that the last check can tell
        // whether the export changed it.
        QDir::setCurrent(folder.path());
        const QString before = QDir::currentPath();
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 2 }));
        QString target = path(QStringLiteral("chosen.vplx"));
        QVERIFY(writeBytes(target, "the user's file"));
        // Showing is off as well, yet a window must open: without a saved file it is the only
        // place where the result exists.
        app()->fSaveExportedGraph = false;
        app()->fShowExportedGraph = false;

        QVERIFY(window->exportToFile(target, fourCharCode("vplx")));
        QCOMPARE(graphWindows().size(), 2);
        GraphWindow *opened = graphWindows().last();
        QCOMPARE(opened->name, QStringLiteral("chosen"));
        // An empty path and one change mark the window as never saved, so the graph does not pass
        // for the user's file of the same name.
        QVERIFY(opened->fullPath.isEmpty());
        QCOMPARE(opened->document->changeCount(), 1);
        QCOMPARE(opened->document->columns.size(), 3);
        QCOMPARE(readAll(target), QByteArray("the user's file"));
        // The folder holds only the user's file and tmp, and tmp is empty, so the native file made
        // on the way has been removed again, along with its scratch folder.
        QCOMPARE(entries(folder.path()),
            (QStringList { QStringLiteral("chosen.vplx"), QStringLiteral("tmp") }));
        QVERIFY(entries(path(QStringLiteral("tmp"))).isEmpty());
        QCOMPARE(QDir::currentPath(), before);
    }

    void writerResults_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("status");
        // Only 0 counts as success and only -1 as a cancel by the user; other values, negative
        // ones included, are failures. The %1 is filled with the target's path in the test.
        QTest::newRow("written") << 0 << false << "Document 'old' exported";
        QTest::newRow("cancelled") << -1 << true << "Export was cancelled";
        QTest::newRow("failed") << 7 << true << "Could not export to '%1'";
        QTest::newRow("failed, negative") << -2 << true << "Could not export to '%1'";
    }

    void writerResults()
    {
        QFETCH(int, answer);
        QFETCH(bool, kept);
        QFETCH(QString, status);
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 1 }));
        QString target = path(QStringLiteral("old.txt"));
        QVERIFY(writeBytes(target, "old bytes"));
        // Opening tab text would ask its import questions: the windows are the native tests'.
        app()->fShowExportedGraph = false;
        // The answer is captured by value because the maker stays in place until cleanup(), when
        // this function's locals are gone.
        GraphWindow::exportDocumentMaker()
            = [answer](unsigned type) { return new AnsweringDocument(type, answer); };
        StatusRecorder messages(window);
        // No message box may appear for any of the answers. Escape would close one that did, so
        // the test could not hang, and the count of 0 would then fail.
        ModalAnswerer boxes(300);
        boxes.pressEscape();

        QCOMPARE(window->exportToFile(target, fourCharCode("vplt")), answer == 0);
        QCOMPARE(boxes.answeredCount(), 0);
        // arg() is called only for the texts with a %1 in them, since Qt prints a warning when
        // there is no place for the argument.
        QCOMPARE(messages.messages,
            QStringList { answer > 0 || answer == -2 ? status.arg(target) : status });
        // The writer had already written its line when it failed, so the old bytes show that the
        // target is replaced only after success.
        QCOMPARE(readAll(target),
            kept ? QByteArray("old bytes") : QByteArray("written by the test writer\n"));
        QCOMPARE(graphWindows().size(), 1);
        // Looks for any name with "old" in it, so a leftover working file named after the target
        // would be found beside it.
        QCOMPARE(entries(folder.path()).filter(QStringLiteral("old")),
            QStringList { QStringLiteral("old.txt") });
    }

    void unopenableTargetGivesTheTwoMessages()
    {
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 1 }));
        QString target = path(QStringLiteral("missing/out.txt"));
        // Counts the temporary documents. It has to stay 0, because the folder is checked before
        // any document is made for the export.
        int made = 0;
        GraphWindow::exportDocumentMaker() = [&made](unsigned type) {
            ++made;
            return new GraphDocumentAnalyzer(type);
        };
        StatusRecorder messages(window);
        QString text;
        ModalAnswerer boxes;
        boxes.clickButton(QStringLiteral("OK"), [&text](QWidget *modal) { text = boxText(modal); });
        QVERIFY(!window->exportToFile(target, fourCharCode("vplt")));
        QVERIFY(boxes.allAnswered());
        QCOMPARE(messages.messages,
            QStringList { QStringLiteral("Could not export to '%1'").arg(target) });
        // The status line gives the short message, while the box adds the reason with the folder
        // that does not exist.
        QCOMPARE(text,
            QStringLiteral("Warning|Could not export to '%1':\nthe folder '%2' does not exist.")
                .arg(target, path(QStringLiteral("missing"))));
        QCOMPARE(made, 0);
    }

    void writeCutShortKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("shortBy");
        QTest::newRow("part-way") << 4000;
        QTest::newRow("last bytes") << 300;
    }

    void writeCutShortKeepsTheOldFile()
    {
        QFETCH(int, shortBy);
        // Enough points that the text is long: the cut falls inside the data.
        GraphDocumentAnalyzer *document = fixtureDocument(fourCharCode("vplx"), { 1 });
        // Values such as 1/3 and 1/4 need many digits, so 2000 of them make a long text. X gets
        // the same length, so that the rows still pair up.
        auto *longY = new Variable(VariableType(VariableType::DoubleArray), 2000u);
        for (unsigned i = 0; i < 2000; ++i)
            longY->set(i, 1.0 / (i + 3));
        replaceData(document->traces.first()->yColumn, longY);
        auto *longX = new Variable(VariableType(VariableType::DoubleArray), 2000u);
        for (unsigned i = 0; i < 2000; ++i)
            longX->set(i, double(i));
        replaceData(document->xColumns.first(), longX);
        GraphWindow *window = windowFor(document);

        // A first export without a limit gives the full length. The second writes the same
        // document, so a limit of full - shortBy stops it that many bytes before its end.
        QString measure = path(QStringLiteral("measure.txt"));
        QVERIFY(window->exportToFile(measure, fourCharCode("vplt")));
        const qint64 full = QFileInfo(measure).size();
        // Keeps the limit well above zero, so that the export gets under way before it is cut off.
        QVERIFY(full > shortBy + 100);

        QString target = path(QStringLiteral("kept.txt"));
        QVERIFY(writeBytes(target, "old bytes"));
        StatusRecorder messages(window);
        // A failure the device reports also brings the warning box.
        ModalAnswerer boxes(500);
        // The box is answered if it comes, but its appearance is not required. The status message
        // and the kept file are what count.
        boxes.clickButton(QStringLiteral("OK"));
        bool exported = true;
        {
            // The limit holds for every file the process writes, so it lasts only for this block
            // and the checks follow after it.
            FileSizeLimit limit(rlim_t(full - shortBy));
            QVERIFY(limit.active());
            exported = window->exportToFile(target, fourCharCode("vplt"));
        }
        QVERIFY(!exported);
        // Other messages may come before, so the last one is compared, and the success message
        // must not be among them.
        QCOMPARE(messages.messages.last(), QStringLiteral("Could not export to '%1'").arg(target));
        QVERIFY(!messages.messages.contains(QStringLiteral("Document 'kept' exported")));
        QCOMPARE(readAll(target), QByteArray("old bytes"));
        QCOMPARE(graphWindows().size(), 1);
    }

    void dispatchReachesEachWriter_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("start"); // the written file's first bytes
        // The escape ends before the P because that is no hexadecimal digit, so the text is one
        // byte followed by PNG.
        QTest::newRow("PNG") << "PNG "
                             << "out.png" << QByteArray("\x89PNG");
        QTest::newRow("JPEG") << "JPEG"
                              << "out.jpg" << QByteArray("\xff\xd8");
        QTest::newRow("BMP") << "BMP "
                             << "out.bmp" << QByteArray("BM");
        QTest::newRow("PPM") << "PPM "
                             << "out.ppm" << QByteArray("P6");
        QTest::newRow("SVG") << "SVG "
                             << "out.svg" << QByteArray("<?xml");
        QTest::newRow("ATF") << "ATF "
                             << "out.atf" << QByteArray("ATF");
        // With an empty start the later comparison is true for any content, so these rows only
        // show that the writer was reached and wrote something.
        QTest::newRow("native") << "vplx"
                                << "out.vplx" << QByteArray();
        QTest::newRow("Igor experiment") << "IGsU"
                                         << "out.pxp" << QByteArray();
        QTest::newRow("KaleidaGraph") << "QDAT"
                                      << "out.qpc" << QByteArray();
        QTest::newRow("ABF") << "ABF "
                             << "out.abf" << QByteArray();
        QTest::newRow("unknown") << "????"
                                 << "out" << QByteArray();
    }

    void dispatchReachesEachWriter()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QByteArray, start);
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 2 }));
        // A filter text that fits no format, so the writer must be chosen by the type code alone
        // and not by the stored filter.
        app()->gSelectedFileExportFilter = QStringLiteral("no such filter");
        QString target = path(file);
        const bool known = kind != QLatin1String("????");
        // A code without a writer says that nothing is exported.
        ModalAnswerer answers;
        QString warning;
        if (!known)
            answers.pressReturn([&warning](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal))
                    warning = box->text();
            });
        // An unknown code must answer false and show one warning. The known codes must ask
        // nothing, and the answerer then has nothing to wait for.
        QCOMPARE(window->exportByType(target, fourCharCodeFromString(kind)), known);
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        QCOMPARE(warning, known ? QString() : QStringLiteral("No export format was chosen, so nothing was exported."));
        // QFileInfo gives size 0 for a file that does not exist, so for the unknown code this also
        // holds when no file was made.
        QCOMPARE(QFileInfo(target).size() > 0, known);
        QVERIFY(readAll(target).startsWith(start));
        QCOMPARE(graphWindows().size(), 1);
    }

    void vectorQuestionOnlyForLargeLinePlots_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("asked");
        QTest::newRow("small graph") << 8 << false;
        QTest::newRow("large line plot") << 400000 << true;
    }

    void vectorQuestionOnlyForLargeLinePlots()
    {
        QFETCH(int, points);
        QFETCH(bool, asked);
        GraphDocumentAnalyzer *document = fixtureDocument(fourCharCode("vplx"), { 1 });
        // The fixture already has 8 points, so only the large case replaces its data. X is filled
        // with rising values, while Y stays as it was made, since the question depends on the
        // number of points and the line.
        if (points > 8) {
            replaceData(document->xColumns.first(),
                new Variable(VariableType(VariableType::DoubleArray), unsigned(points)));
            replaceData(document->traces.first()->yColumn,
                new Variable(VariableType(VariableType::DoubleArray), unsigned(points)));
            for (int i = 0; i < points; ++i)
                document->xColumns.first()->dataArray->set(unsigned(i), double(i));
        }
        GraphWindow *window = windowFor(document);
        QCOMPARE(window->graphUsesOptimizedLineDrawing(), asked);
        // The wait is long where the dialog must come and short where it must not, because in that
        // case the whole time passes before the answerer gives up.
        ModalAnswerer answers(asked ? 5000 : 300);
        answers.clickButton(QStringLiteral("OK"), [](QWidget *modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("ExportVectorImageDialog"));
            QVERIFY(modal->findChild<QRadioButton *>(QStringLiteral("optimizedLineDrawing"))
                        ->isChecked());
            modal->findChild<QRadioButton *>(QStringLiteral("drawEveryDataPoint"))
                ->setChecked(true);
        });
        window->getVectorImageExportParameters();
        // For the small graph no dialog opens and the preference keeps the false from init(). For
        // the large one the choice made in the dialog must have been stored.
        QCOMPARE(answers.answeredCount(), asked ? 1 : 0);
        QCOMPARE(app()->drawEveryLineSegment, asked);
    }

    // ---- Igor wave series ----

    void waveSeriesGoesIntoAFolder()
    {
        CurrentFolderGuard guard;
        const QString before = QDir::currentPath();
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 2 }));
        QString target = path(QStringLiteral("out.ibw"));
        QVERIFY(window->exportToIgorBinaryWaveSeries(target, fourCharCode("BWAV")));
        QCOMPARE(window->statusBar()->currentMessage(),
            QStringLiteral("Igor 'binary wave' series exported"));
        // The chosen name without its suffix becomes a folder, so out.ibw gives the folder out,
        // with one file for each of the three columns: the X and two Y.
        const QStringList written = entries(path(QStringLiteral("out")));
        QCOMPARE(written.size(), 3);
        for (const QString &name : written)
            QVERIFY2(name.endsWith(QLatin1String(".ibw")), qPrintable(name));
        QCOMPARE(QDir::currentPath(), before);
    }

    void waveSeriesBlockedByAFile()
    {
        CurrentFolderGuard guard;
        const QString before = QDir::currentPath();
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 2 }));
        // A plain file already has the name that the folder would need, so the folder cannot be
        // made.
        QVERIFY(writeBytes(path(QStringLiteral("out")), "in the way"));
        QString target = path(QStringLiteral("out.ibw"));
        QVERIFY(!window->exportToIgorBinaryWaveSeries(target, fourCharCode("BWAV")));
        // The message names the folder that could not be made, not the name with .ibw that was
        // chosen.
        QCOMPARE(window->statusBar()->currentMessage(),
            QStringLiteral("Could not export to '%1'").arg(path(QStringLiteral("out"))));
        QCOMPARE(readAll(path(QStringLiteral("out"))), QByteArray("in the way"));
        // The series must not fall back to the folder above when its own cannot be made, and the
        // file in the way keeps its bytes.
        QCOMPARE(entries(folder.path()).filter(QStringLiteral(".ibw")), QStringList());
        QCOMPARE(QDir::currentPath(), before);
    }

    void waveSeriesLeavesAProbeNamedFileAlone()
    {
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 1 }));
        QDir().mkpath(path(QStringLiteral("out")));
        // The user's file has a name that an attempt to test the folder for writing could use, and
        // it must come through unchanged.
        QVERIFY(writeBytes(path(QStringLiteral("out/export_temp")), "the user's"));
        QString target = path(QStringLiteral("out.ibw"));
        QVERIFY(window->exportToIgorBinaryWaveSeries(target, fourCharCode("BWAV")));
        QCOMPARE(readAll(path(QStringLiteral("out/export_temp"))), QByteArray("the user's"));
        // Two waves, for the X and the one Y, and the user's file make three, so nothing else was
        // left in the folder.
        QCOMPARE(entries(path(QStringLiteral("out"))).size(), 3);
    }

    // ---- the classic flow ----

    void classicPanelAndReplaceQuestion()
    {
        // This flow makes the chosen folder the current one, as checked near the end, and the
        // guard keeps that from reaching the other tests.
        CurrentFolderGuard guard;
        app()->fClassicFileDialogs = true;
        app()->fShowExportedGraph = true;
        app()->exportFilterSource = [] { return QStringList { QStringLiteral("Spike Times") }; };
        app()->gSelectedFileExportFilter = QStringLiteral("Axon Text Format ATF ()");
        GraphWindow *window
            = windowFor(fixtureDocument(fourCharCode("vplx"), { 1 }), QStringLiteral("cellgraph"));
        // The panel answers with "cell", but the file that exists is cell.abf. The question about
        // replacing can come only if the suffix is added before the check.
        QVERIFY(writeBytes(path(QStringLiteral("cell.abf")), "old recording"));
        FakeFilePanel panel;
        // Two answers are needed: refusing to replace brings the file panel up again, and the
        // second time the user agrees.
        panel.answer(QStringList { path(QStringLiteral("cell")) }, QStringLiteral("pClamp ABF ()"));
        panel.answer(QStringList { path(QStringLiteral("cell")) }, QStringLiteral("pClamp ABF ()"));
        QStringList questions;
        bool abfShown = false;
        bool saveHidden = false;
        ModalAnswerer answers;
        // The answers are used in the order of the dialogs: no to the first question, yes to the
        // second, then Cancel in the options dialog.
        answers.clickButton(
            QStringLiteral("Cancel"), [&](QWidget *modal) { questions << boxText(modal); });
        answers.clickButton(
            QStringLiteral("Replace"), [&](QWidget *modal) { questions << boxText(modal); });
        answers.clickButton(QStringLiteral("Cancel"), [&](QWidget *modal) {
            auto *dialog = qobject_cast<ClassicExportDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("ExportDialog"));
            // isHidden() tells whether the widget itself was hidden, whatever the state of the
            // dialog around it. The box for saving is hidden but still checked, because an ABF
            // export is always saved.
            abfShown = !dialog->ABFFormatGroup->isHidden();
            saveHidden
                = dialog->saveExportedGraph->isHidden() && dialog->saveExportedGraph->isChecked();
        });
        window->exportGraph();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));

        QCOMPARE(panel.requests().size(), 2);
        const FilePanelRequest &request = panel.requests().first();
        // Data formats come first, then the program filters and then the pictures, with a "-"
        // between the parts.
        QStringList expected = app()->dataExportFilterList;
        expected << QStringLiteral("-") << QStringLiteral("Spike Times") << QStringLiteral("-")
                 << app()->pictureExportFilterList;
        QCOMPARE(request.nameFilters, expected);
        QCOMPARE(request.selectedFilter, QStringLiteral("Axon Text Format ATF ()"));
        // The panel itself must not ask about replacing, since it sees the name without the
        // suffix. The window asks once the name is complete.
        QVERIFY(!request.confirmOverwrite);
        QVERIFY(request.classic);
        QCOMPARE(request.proposedName, QStringLiteral("cellgraph Export"));
        QCOMPARE(app()->gSelectedFileExportFilter, QStringLiteral("pClamp ABF ()"));
        // The question shows the name without its suffix, although the file it is about is
        // cell.abf.
        const QString question
            = QStringLiteral("File Exists|A file named 'cell' already exists. Replace it?");
        QCOMPARE(questions, (QStringList { question, question }));
        QVERIFY(abfShown);
        QVERIFY(saveHidden);
        QCOMPARE(window->exportFileName, QStringLiteral("cell.abf"));
        // Both sides are made canonical because a temporary folder may be reached through a
        // symbolic link, which gives one folder two paths.
        QCOMPARE(QDir::current().canonicalPath(), QDir(folder.path()).canonicalPath());
        // The options dialog was cancelled, and the file is replaced all the same: Cancel there
        // keeps the options as they are but does not stop the export.
        QVERIFY(readAll(path(QStringLiteral("cell.abf"))) != QByteArray("old recording"));
    }

    void exportProgramFilterRunsItsProgram()
    {
        QTemporaryDir plugIns;
        // The program's title begins with *Export, and the rest of it, Spike Times, is what
        // appears as a filter. It prints a line, so the log shows whether it ran.
        QVERIFY(writeBytes(plugIns.filePath(QStringLiteral("spikes.vptx")),
            "program \"*ExportSpike Times\" { print(\"spike export ran\"); }\n"));
        // The folder has to be named before LoadPlugIns() runs, or the program would not be found
        // in it.
        qputenv("VESPOLAR_PLUGIN_FOLDER", QFile::encodeName(plugIns.path()));
        gProgramManager->LoadPlugIns();
        // Objects given to deleteLater() go only when their event is delivered. No event loop runs
        // at this point, so the events are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // init() leaves the filter list empty for the other tests; here it comes from the loaded
        // programs, or stays empty while there is no macro object.
        app()->exportFilterSource
            = [] { return gGraphMacro ? gGraphMacro->exportFilterTitles : QStringList(); };
        const QStringList programs = app()->exportProgramFilterTexts();
        QCOMPARE(programs.size(), 1);

        CurrentFolderGuard guard;
        app()->fClassicFileDialogs = true;
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 1 }));
        FakeFilePanel panel;
        panel.answer(QStringList { path(QStringLiteral("spikes")) }, programs.first());
        // Reads the log anew at each call. The count before the export is subtracted, because the
        // log may already hold text.
        const auto log = [] { return calcApp()->logWindow->editor->toPlainText(); };
        const qsizetype before = log().count(QStringLiteral("spike export ran"));
        window->exportGraph();
        QCOMPARE(log().count(QStringLiteral("spike export ran")), before + 1);
        // The program takes the place of the built-in writers. It only prints, so no file may
        // appear under the chosen name.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("spikes"))));
        qunsetenv("VESPOLAR_PLUGIN_FOLDER");
    }

    void classicOptions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("abfVisible");
        QTest::addColumn<bool>("optionsVisible");
        QTest::addColumn<bool>("saveVisible");
        QTest::addColumn<bool>("showEnabled");
        QTest::addColumn<bool>("showChecked");
        // The ABF group goes with ABF alone, the choice of saving with the native format alone,
        // and a wave series has no general options. An unsaved native graph exists only as a
        // window, so the choice of showing it is then checked and locked.
        QTest::newRow("ABF") << "ABF " << true << true << true << false << true << false;
        QTest::newRow("native") << "vplx" << true << false << true << true << true << false;
        QTest::newRow("native, not saved")
            << "vplx" << false << false << true << true << false << true;
        QTest::newRow("wave series") << "BWAV" << true << false << false << false << true << false;
        // Saving forced on enables the window choice again, still checked.
        QTest::newRow("text, saving forced")
            << "vplt" << false << false << true << false << true << true;
    }

    void classicOptions()
    {
        QFETCH(QString, kind);
        QFETCH(bool, save);
        QFETCH(bool, abfVisible);
        QFETCH(bool, optionsVisible);
        QFETCH(bool, saveVisible);
        QFETCH(bool, showEnabled);
        QFETCH(bool, showChecked);
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 1 }));
        app()->fSaveExportedGraph = save;
        app()->fShowExportedGraph = false;
        bool shownChecked = false;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("Export"), [&](QWidget *modal) {
            auto *dialog = qobject_cast<ClassicExportDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(!dialog->ABFFormatGroup->isHidden(), abfVisible);
            QCOMPARE(!dialog->exportOptionsGroup->isHidden(), optionsVisible);
            QCOMPARE(!dialog->saveExportedGraph->isHidden(), saveVisible);
            QCOMPARE(dialog->showExportedGraph->isEnabled(), showEnabled);
            shownChecked = dialog->showExportedGraph->isChecked();
            dialog->onlyDisplayedData->setChecked(true);
            // The choice is made in every row, also where the group is hidden, and must be stored
            // in each.
            dialog->ABFInteger->setChecked(true);
        });
        // Called directly with the type, so no file panel comes first and only this dialog has to
        // be answered.
        window->getClassicExportParameters(fourCharCodeFromString(kind));
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        QCOMPARE(shownChecked, showChecked);
        QVERIFY(app()->fOnlyExportDisplayedData);
        QVERIFY(!app()->exportABFInFloatFormat);
        // Only the native format may go unsaved. For the text row save starts as false and must
        // come out true, while the unsaved native row keeps its false.
        QCOMPARE(app()->fSaveExportedGraph, save || kind != QLatin1String("vplx"));
    }

    void classicOptionsCancelKeepsThem()
    {
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 1 }));
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("Cancel"), [](QWidget *modal) {
            auto *dialog = qobject_cast<ClassicExportDialog *>(modal);
            QVERIFY(dialog);
            // The change is made before Cancel is clicked, so the old value afterwards shows that
            // it was thrown away and not that there was nothing to store.
            dialog->onlyDisplayedData->setChecked(true);
        });
        window->getClassicExportParameters(fourCharCode("vplx"));
        QVERIFY(answers.allAnswered());
        QVERIFY(!app()->fOnlyExportDisplayedData);
    }

    // ---- the modern flow ----

    void modernDialogAndStoredOptions()
    {
        CurrentFolderGuard guard;
        // A program filter with a suffix in parentheses, which is also the stored choice, so the
        // dialog has to find it again in its list.
        app()->exportFilterSource
            = [] { return QStringList { QStringLiteral("Spike Times (times)") }; };
        app()->gSelectedFileExportFilter = QStringLiteral("Spike Times (times)");
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 1 }));
        FakeFilePanel panel;
        // The name has no suffix; the export adds .vplx for the format chosen in the dialog.
        panel.answer(path(QStringLiteral("modern")));
        QStringList shown;
        int current = -1;
        ModalAnswerer answers;
        answers.clickButton(QStringLiteral("Export"), [&](QWidget *modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("ExportDialog"));
            auto *combo = modal->findChild<QComboBox *>(QStringLiteral("exportFormatCombo"));
            QVERIFY(combo);
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            // Read before the native entry is picked, so it is the entry the dialog chose by
            // itself from the stored filter.
            current = combo->currentIndex();
            // The native entry, as the user picks it.
            emit combo->activated(0);
            modal->findChild<QRadioButton *>(QStringLiteral("onlyDisplayedData"))->setChecked(true);
            modal->findChild<QRadioButton *>(QStringLiteral("drawEveryDataPoint"))
                ->setChecked(true);
            modal->findChild<QCheckBox *>(QStringLiteral("showExportedGraph"))->setChecked(true);
        });
        window->exportGraph();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));

        // The three extra entries are the one program filter and the two separators around it.
        QCOMPARE(shown.size(),
            app()->dataExportFilterList.size() + app()->pictureExportFilterList.size() + 3);
        // An entry is the filter text up to its parenthesis, so the space before it stays at the
        // end.
        QCOMPARE(shown.first(), QStringLiteral("Vespolar "));
        // Entries 0 to 6 are data formats, 7 is the separator and 8 the first program filter,
        // which is the stored one and therefore the current entry.
        QCOMPARE(shown.at(7), QString());
        QCOMPARE(shown.at(8), QStringLiteral("Spike Times "));
        QCOMPARE(current, 8);
        QCOMPARE(app()->gSelectedFileExportFilter, app()->dataExportFilterList.at(0));
        QVERIFY(app()->fOnlyExportDisplayedData);
        QVERIFY(app()->fShowExportedGraph);
        QVERIFY(app()->drawEveryLineSegment);
        QCOMPARE(panel.requests().size(), 1);
        // The format is already chosen in the dialog, so the panel gets no filters and is used for
        // the name alone.
        QVERIFY(panel.requests().first().nameFilters.isEmpty());
        QVERIFY(!panel.requests().first().confirmOverwrite);
        QVERIFY(QFileInfo(path(QStringLiteral("modern.vplx"))).size() > 0);
        QCOMPARE(graphWindows().size(), 2);
    }

    // The separator cannot be chosen; when it is the stored entry all the same, Export says
    // that nothing is exported and asks for no name.
    void modernCancelAndEmptyEntryWriteNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("warned");
        QTest::newRow("Cancel") << "Cancel" << 0 << false;
        QTest::newRow("separator entry") << "Export" << 7 << true;
    }

    void modernCancelAndEmptyEntryWriteNothing()
    {
        QFETCH(QString, button);
        QFETCH(int, entry);
        QFETCH(bool, warned);
        // The file panel must not open in either row. It has an answer ready all the same, and the
        // file with that name would be overwritten if the export went on.
        const int panels = 0;
        CurrentFolderGuard guard;
        GraphWindow *window = windowFor(fixtureDocument(fourCharCode("vplx"), { 1 }));
        QString target = path(QStringLiteral("untouched"));
        QVERIFY(writeBytes(target, "keep"));
        FakeFilePanel panel;
        panel.answer(target);
        ModalAnswerer answers;
        bool selectable = true;
        answers.clickButton(button, [entry, &selectable](QWidget *modal) {
            auto *combo = modal->findChild<QComboBox *>(QStringLiteral("exportFormatCombo"));
            auto *items = qobject_cast<QStandardItemModel *>(combo->model());
            // If the list has another kind of model, selectable stays true and the check at the
            // end fails, so the test cannot pass without having looked at the separator.
            selectable = !items || items->item(7)->isEnabled();
            // A disabled entry cannot be clicked, and setCurrentIndex() does not send activated(),
            // so the signal is sent directly to get the separator stored.
            emit combo->activated(entry);
        });
        QString warning;
        // The second answer is added only where the warning is due, since allAnswered() would fail
        // for an answer that was never used.
        if (warned)
            answers.pressReturn([&warning](QWidget *modal) {
                if (auto *box = qobject_cast<QMessageBox *>(modal))
                    warning = box->text();
            });
        StatusRecorder messages(window);
        window->exportGraph();
        QVERIFY2(answers.allAnswered(), qPrintable(answers.failure()));
        QCOMPARE(panel.requests().size(), panels);
        QCOMPARE(readAll(target), QByteArray("keep"));
        QCOMPARE(graphWindows().size(), 1);
        QVERIFY(!selectable);
        QCOMPARE(warning,
            warned ? QStringLiteral("No export format was chosen, so nothing was exported.") : QString());
        // "Exporting..." does not stay behind.
        QCOMPARE(messages.messages, QStringList());
        QVERIFY(window->statusBar()->currentMessage() != QLatin1String("Exporting..."));
    }
};

int main(int argc, char **argv)
{
    // Made before the test object, which uses files, windows and dialogs, and destroyed after it.
    // The result of qExec() is the number of failed tests, so the program ends with 0 only if all
    // passed.
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    setUpGraphTestApplication(application);
    GraphExportTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphexport.moc"
