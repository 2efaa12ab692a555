// "Graph Information" and the graph's spreadsheet: what the view puts into the table and
// what it takes back from edited cells. The table window is the stand-in, never tested
// as the spreadsheet itself.

#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphView.h"
#include "graph-view/ViewEnvironment.h"
#include "graph-view/ViewSpreadsheet.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/ModalAnswerer.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QShortcut>
#include <QSignalSpy>
#include <QToolButton>
#include <QTableWidget>

namespace {

// Sets the unit text and leaves whatever else SIUnits holds at its defaults. The text is read as
// Latin-1, so a non-ASCII sign written here in UTF-8 would come out as two characters; plain "s",
// "m" and "A" are fine.
SIUnits unitsOf(const char* text)
{
    SIUnits units;
    units.unit = QString::fromLatin1(text);
    return units;
}

// Builds a column exactly as long as the list, so columns of different lengths can share one
// sheet. The result is a bare pointer: Sheet hands it on to its document, while valuesX deletes
// its own.
Column* valuesColumn(const QString& title, const QList<double>& values, const SIUnits& units = {})
{
    auto* data = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        data->set(unsigned(i), values.at(i));
    auto* column = new Column(data);
    column->setTitle(title);
    column->setUnits(units);
    return column;
}

// A window over a document with the X column given and Y columns of the given lengths.
struct Sheet {
    // Declaration order matters. The view pointer is read from a host that is already built, and
    // on destruction the host, with its view, goes before the document the view refers to.
    GraphDocument document;
    StandInGraphHost host;
    GraphView* view = host.view;

    // The X column goes in first, so it is column 0 of document and table, and the Y columns
    // follow from 1. A null X is used together with an empty Y list.
    Sheet(quint32 kind, XColumn* x, const QList<Column*>& ys)
        : document(kind)
    {
        if (x)
            document.appendXColumn(x);
        int number = 0;
        for (Column* y : ys) {
            document.appendColumn(y);
            // Trace numbers start at 1 because of the pre-increment. All traces share group 1, so
            // the document ends up with a single group however many Y columns there are.
            auto* trace = new Trace(++number, x, y);
            trace->groupNumber = 1;
            document.traces.append(trace);
        }
        // From here the order is fixed: the groups are derived from the trace group numbers set
        // above, and the group views are made from the group list once the view knows its
        // document.
        document.updateXSummary();
        document.createGroupsFromTraceGroupNumbers();
        host.setCaption(QStringLiteral("cell.vplx"));
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
    }
    // Gives null when no window is open or when the open one is not a TableSpreadsheet, so tests
    // verify the result before using it.
    TableSpreadsheet* window() const { return qobject_cast<TableSpreadsheet*>(view->spreadsheetWindow.data()); }
};

// Sample i lies at i * step. A step of 1e-4 with n = 3 gives 0, 1e-4 and 2e-4, which the table
// shows as 0, 100 and 200 when the unit is seconds and the header says microseconds.
XColumn* seriesX(double step, int n, const char* unit)
{
    auto* x = new XColumn(0.0, step, n);
    x->setTitle(QStringLiteral("Time"));
    x->setUnits(unitsOf(unit));
    return x;
}

// Leaves every window where the view put it.
class StillWindowManager : public WindowManager
{
public:
    // Records the window and does not move it, so the position a test reads afterwards is the one
    // the view chose, whatever the size of the screen.
    void forceOnscreen(QWidget* window) override { placed.append(window); }
    QList<QWidget*> placed;
};

// An X column of explicit values in seconds.
XColumn* valuesX(const QList<double>& values)
{
    Column* source = valuesColumn(QStringLiteral("Time"), values, unitsOf("s"));
    auto* x = new XColumn(source); // takes the data; the emptied source stays ours
    delete source;
    return x;
}

// Records the reports, which outlive it, and runs an action at each; asks to stop after
// the first when told to.
struct RecordingProgress : SpreadsheetProgress {
    RecordingProgress(QList<int>& reports, bool cancel, std::function<void()> action = {})
        : values(reports), cancels(cancel), onValue(std::move(action)) {}
    QList<int>& values;
    bool cancels;
    std::function<void()> onValue;
    void setValue(int cells) override
    {
        // Recorded before the action runs, because the action may delete the graph in the middle
        // of the build and the report must be counted by then.
        values.append(cells);
        if (onValue)
            onValue();
    }
    // Stays false until a first report has arrived. A build that asks before reporting is
    // therefore not stopped at zero cells, and the number of reports shows how soon the cancel was
    // noticed.
    bool wasCanceled() const override { return cancels && !values.isEmpty(); }
};

} // namespace

class SpreadsheetTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row. The factory is global and the lambdas given to it
    // capture locals of the finished test by reference, so it has to be emptied. Deferred
    // deletions are flushed so that no window reaches the next test.
    void cleanup()
    {
        setSpreadsheetProgressFactory({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each row names a file kind, an X column, text that must appear and text that must not. The
    // newline at the end of a count pins the whole number: "1\n" is not satisfied by 10.
    void graphInformationText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("x");   // "regular", "irregular", "metres", "single", "none"
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("absent");
        // One X and one Y column make two data columns for one trace. The step of 1e-4 s is an
        // interval of 100 microseconds, and its reciprocal is 10 kHz.
        QTest::newRow("regular, 100 us")
            << "vplx" << "regular"
            << QStringList{"Vespolar graph file\n", "Number of traces : 1\n", "Number of data columns : 2\n",
                           "Maximum number of points in a column : 50\n", "X-axis data is regularly spaced\n",
                           QStringLiteral("Sample Rate : 10 kHz   ( Interval : 100 \u00b5s )\n")}
            << QStringList{"Approximate"};
        // The X values 0, 0.001, 0.003 and 0.0035 have steps of 1, 2 and 0.5 ms, so no single
        // interval exists and the rate may be given only as approximate.
        QTest::newRow("irregular") << "QDAT" << "irregular"
                                   << QStringList{"Imported KaleidaGraph file\n", "X-axis data is not regularly spaced\n",
                                                  "Approximate Sample Rate : "}
                                   << QStringList{};
        // With X in metres the rate is a reciprocal length, so hertz must not appear anywhere in
        // the text.
        QTest::newRow("metres") << "vpld" << "metres"
                                << QStringList{"Vespolar digitized data file\n", "m^-1   ( Interval : "}
                                << QStringList{"Hz"};
        // A single sample has no interval, and dividing by one would give nan or inf, hence those
        // two words among the absent ones. A kind that is not recognised gets no line naming the
        // file type.
        QTest::newRow("one sample, unknown kind") << "ABCD" << "single"
                                                  << QStringList{"Number of traces : 1\n",
                                                                 "Maximum number of points in a column : 1\n"}
                                                  << QStringList{"Sample Rate", "file\n", "nan", "inf"};
        QTest::newRow("no columns") << "TLC " << "none"
                                    << QStringList{"Imported Tecella file\n", "Number of traces : 0\n",
                                                   "Number of data columns : 0\n",
                                                   "Maximum number of points in a column : 0\n"}
                                    << QStringList{"Sample Rate", "spaced"};
    }

    void graphInformationText()
    {
        QFETCH(QString, kind);
        QFETCH(QString, x);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        const QByteArray code = kind.toLatin1();
        // Packs the four characters with the first in the top byte. The cast to uchar comes before
        // the widening, so a character above 127 is not sign-extended over its neighbours. The
        // kind must have four characters, which is why "TLC " keeps its blank.
        const quint32 type = quint32(uchar(code[0])) << 24 | quint32(uchar(code[1])) << 16
                             | quint32(uchar(code[2])) << 8 | quint32(uchar(code[3]));
        // The row with "none" matches no branch below, so X stays null, no Y column is made and
        // the document is empty.
        XColumn* xColumn = nullptr;
        QList<Column*> ys;
        if (x == QLatin1String("regular"))
            xColumn = seriesX(1e-4, 50, "s");
        else if (x == QLatin1String("metres"))
            xColumn = seriesX(0.1, 5, "m");
        else if (x == QLatin1String("single"))
            xColumn = valuesX({0.0});
        else if (x == QLatin1String("irregular"))
            xColumn = valuesX({0.0, 0.001, 0.003, 0.0035});
        // Y gets the length of X, so the maximum number of points in a column is that same length:
        // 50 for the regular row.
        if (xColumn)
            ys << valuesColumn(QStringLiteral("Current"), QList<double>(xColumn->dataArray->size(), 1.0));
        Sheet sheet(type, xColumn, ys);
        const QString text = sheet.view->graphInformationText();
        for (const QString& line : std::as_const(lines))
            QVERIFY2(text.contains(line), qPrintable(text));
        for (const QString& word : std::as_const(absent))
            QVERIFY2(!text.contains(word), qPrintable(text));
    }

    void graphInformationIsAnAboutBox()
    {
        Sheet sheet(fourCharCode("vplx"), seriesX(1e-4, 50, "s"), {syntheticColumn(QStringLiteral("I"), 50)});
        QString title;
        QString text;
        bool flag = false;
        ModalAnswerer answerer;
        // The answer must be arranged before the click, because the click opens a modal box and
        // does not return until that box is closed. Title, text and flag are read inside the
        // callback, while the box still exists.
        answerer.pressReturn([&](QWidget* modal) {
            title = modal->windowTitle();
            text = qobject_cast<QMessageBox*>(modal)->text();
            flag = wmApp()->dialogShowing;
        });
        sheet.host.showGraphInformationButton->click();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(title, QStringLiteral("Graph Information"));
        QCOMPARE(text, sheet.view->graphInformationText());
        QVERIFY(flag);
        // The flag is true while the box is up and must be false again once it has closed.
        QVERIFY(!wmApp()->dialogShowing);
    }

    void spreadsheetShowsColumnsInDisplayedUnits()
    {
        // Current in A around 2e-9: shown in nA, scale 1e9.
        Column* current = valuesColumn(QStringLiteral("Current"), {1e-9, 2e-9, 3e-9}, unitsOf("A"));
        // One value beside columns of three. The table takes its row count from the longest column
        // and leaves the cells below the 7 empty.
        Column* shorter = valuesColumn(QStringLiteral("Count"), {7.0});
        Sheet sheet(fourCharCode("vplx"), seriesX(1e-4, 3, "s"), {current, shorter});
        sheet.host.move(50, 40);
        // Takes the place of the global window manager while the spreadsheet opens, so that the
        // exact position can be compared further down.
        StillWindowManager still;
        WindowManager* saved = gWindowManager;
        gWindowManager = &still;
        sheet.view->showSpreadsheet();
        TableSpreadsheet* window = sheet.window();
        QVERIFY(window);
        QCOMPARE(window->rowCount(), 3);
        QCOMPARE(window->columnCount(), 3);
        QCOMPARE(window->windowTitle(), QStringLiteral("cell.vplx SpreadsheetWindow"));
        QCOMPARE(window->objectName(), window->windowTitle());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window->graphWindow, &sheet.host);
        QCOMPARE(window->headerLabel(0), QStringLiteral("Time (\u00b5s)"));
        QCOMPARE(window->headerLabel(1), QStringLiteral("Current (nA)"));
        QCOMPARE(window->headerLabel(2), QStringLiteral("Count"));
        // The width follows the number of figures shown: with 5 figures it is 14 * 5 + 40 = 110
        // pixels, the same for each of the three columns.
        const int figures = viewEnvironment().significantFigures();
        for (int c = 0; c < 3; ++c)
            QCOMPARE(window->columnWidth(c), 14 * figures + 40);
        // Cells hold the stored value times the display scale: 2e-4 s * 1e6 = 200, 2e-9 A * 1e9 =
        // 2, and the count without a unit stays 7.
        QCOMPARE(window->cellText(2, 0), QStringLiteral("200"));
        QCOMPARE(window->cellText(1, 1), QStringLiteral("2"));
        QCOMPARE(window->cellText(0, 2), QStringLiteral("7"));
        QCOMPARE(window->cellText(1, 2), QString());
        QVERIFY(window->findChildren<QShortcut*>().isEmpty());

        // The window's left edge lies 80 pixels inside the right edge of the host's frame, and the
        // tops are level. With the host at x = 50 and a frame 600 wide that is 570.
        const QPoint expected(sheet.host.pos().x() + sheet.host.frameSize().width() - 80, sheet.host.pos().y());
        gWindowManager = saved;
        QCOMPARE(still.placed, QList<QWidget*>{window});
        QCOMPARE(sheet.view->spreadsheetLocation, expected);
        QCOMPARE(window->pos(), expected);
        QVERIFY(window->isVisible());
        // Taken before adjustSize, which shrinks the window to its natural size. The view is
        // expected to have made it 30 wider and 20 taller than that.
        const QSize grown = window->size();
        window->adjustSize();
        QCOMPARE(grown, window->size() + QSize(30, 20));
    }

    void spreadsheetWindowLifetime()
    {
        // On the heap so that the test can delete it while the document is still alive.
        auto* host = new StandInGraphHost;
        GraphDocument document(fourCharCode("vplx"));
        fillSyntheticGraph(document, {1});
        host->view->initializeGraphView(host, &document);
        GraphView* view = host->view;

        host->showSpreadsheetButton->click();
        // A QPointer turns null when its widget is destroyed, which is how the test sees each
        // window go.
        QPointer<QWidget> first = view->spreadsheetWindow;
        QVERIFY(first);
        view->showSpreadsheet();
        QPointer<QWidget> second = view->spreadsheetWindow;
        // No event loop runs here, so the deferred deletion of the replaced window has to be
        // carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(second);
        // The old window dies after the new one has been stored, and its end must not clear the
        // view's pointer to the new one.
        QCOMPARE(view->spreadsheetWindow.data(), second.data());

        // The window has WA_DeleteOnClose, so closing it schedules its deletion; after the flush
        // the view must hold null and not a dangling pointer.
        second->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!view->spreadsheetWindow);

        view->showSpreadsheet();
        QPointer<QWidget> third = view->spreadsheetWindow;
        // No flush follows: the spreadsheet has to go together with the host at once, not at some
        // later turn of the event loop.
        delete host;
        QVERIFY(!third);
    }

    void cancelledBuildLeavesNoWindow()
    {
        QList<int> reports;
        int total = -1;
        setSpreadsheetProgressFactory([&](QWidget*, int cells) {
            total = cells;
            return std::unique_ptr<SpreadsheetProgress>(new RecordingProgress(reports, true));
        });
        Sheet sheet(fourCharCode("vplx"), seriesX(1.0, 12000, "s"), {syntheticColumn(QStringLiteral("I"), 12000)});
        sheet.view->showSpreadsheet();
        // 12000 rows in two columns make 24000 cells. The first report comes at 10000 and the
        // build stops there, so a report at 20000 would show that the cancel had been ignored.
        QCOMPARE(total, 24000);
        QCOMPARE(reports, QList<int>{10000}); // then the cancel was seen
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet.view->spreadsheetWindow);
        // The abandoned window may survive neither as a child of the view nor, in the loop below,
        // as a top-level window of its own.
        QVERIFY(sheet.view->findChildren<ViewSpreadsheet*>().isEmpty());
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<ViewSpreadsheet*>(widget));
    }

    void closingTheGraphDuringTheBuildStopsIt()
    {
        GraphDocument document(fourCharCode("vplx"));
        // 30000 rows make the build long enough to report at least once, and that report is where
        // the action gets its chance to run.
        fillSyntheticGraph(document, {1}, 30000);
        auto* host = new StandInGraphHost;
        host->view->initializeGraphView(host, &document);
        QPointer<GraphView> view = host->view;
        QList<int> reports;
        setSpreadsheetProgressFactory([&](QWidget*, int) {
            // Deletes the host, and the view with it, from inside the view's own showSpreadsheet.
            // After the report the build must find out that its view has gone before it touches
            // any member.
            return std::unique_ptr<SpreadsheetProgress>(new RecordingProgress(reports, false, [&] { delete host; }));
        });
        view->showSpreadsheet();
        QVERIFY(!view);
        // A second report would delete the host twice, so exactly one shows that the build ended
        // at the first.
        QCOMPARE(reports.size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<ViewSpreadsheet*>(widget));
    }

    void emptyDocumentGivesAnEmptyTable()
    {
        // With neither X nor Y the window still opens, as a table of zero rows and zero columns.
        Sheet sheet(fourCharCode("vplx"), nullptr, {});
        sheet.view->showSpreadsheet();
        QVERIFY(sheet.window());
        QCOMPARE(sheet.window()->rowCount(), 0);
        QCOMPARE(sheet.window()->columnCount(), 0);
    }

    void editedCellsAreWrittenBack_data()
    {
        // Rows and columns count from 0: column 0 is the time, 1 the current shown in mA and 2 the
        // single count.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored"); // NaN: nothing stored
        const double none = qQNaN();
        // Typed in the displayed unit and stored in the column's own: 1e3 mA becomes 1.0 A, and
        // the cell is rewritten as 1000.
        QTest::newRow("number in mA") << 1 << 1 << "1e3" << "1000" << 1.0;
        QTest::newRow("plain number") << 0 << 2 << "-2.5" << "-2.5" << -2.5;
        // Rounding concerns the cell alone; the column keeps all the digits typed.
        QTest::newRow("long number gets 5 figures") << 0 << 2 << "3.14159265" << "3.1416" << 3.14159265;
        // Input that is refused stays in the cell with a question mark after it, so the user can
        // see and correct it. The rows with the decimal comma and the short column follow the same
        // rule.
        QTest::newRow("text") << 0 << 1 << "abc" << "abc?" << none;
        QTest::newRow("decimal comma") << 0 << 1 << "1,5" << "1,5?" << none;
        QTest::newRow("empty") << 0 << 1 << "" << "" << none;
        QTest::newRow("beyond a short column") << 2 << 2 << "4" << "4?" << none;
    }

    void editedCellsAreWrittenBack()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        Column* current = valuesColumn(QStringLiteral("Current"), {1e-3, 2e-3, 3e-3}, unitsOf("A"));
        Column* shorter = valuesColumn(QStringLiteral("Count"), {7.0});
        Sheet sheet(fourCharCode("vplx"), seriesX(1e-4, 3, "s"), {current, shorter});
        sheet.view->showSpreadsheet();
        TableSpreadsheet* window = sheet.window();
        QSignalSpy edits(window, &ViewSpreadsheet::valueChanged);
        Column* target = sheet.document.columns.at(column);
        // Copies the values of all columns, X included, so that a refused edit can be shown to
        // have changed nothing anywhere.
        QList<double> before;
        for (Column* c : std::as_const(sheet.document.columns))
            for (unsigned i = 0; i < c->dataArray->size(); ++i)
                before << c->dataArray->at(i);
        // Building the view may have asked for a redraw already. Cleared here, the flag can be set
        // again only by what happens from now on.
        sheet.view->redrawPending = false;

        // As a user's edit: typed into the cell's editor and committed.
        QTableWidget* table = window->table;
        table->setCurrentCell(row, column);
        table->edit(table->model()->index(row, column));
        // The line edit exists only while the cell is being edited, so it has to be looked up
        // after edit() and before Return.
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        // keyClicks with an empty string would send no key at all and leave the old text; Delete
        // removes the selection.
        if (typed.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Polls with the event loop running, since the commit may arrive after the key event has
        // returned.
        QTRY_COMPARE(edits.count(), 1);

        QCOMPARE(edits.count(), 1); // the view's own writes are no edits
        QCOMPARE(window->cellText(row, column), shown);
        QList<double> after;
        for (Column* c : std::as_const(sheet.document.columns))
            for (unsigned i = 0; i < c->dataArray->size(); ++i)
                after << c->dataArray->at(i);
        // NaN marks the rows in which nothing may be stored: values, change count and redraw flag
        // must be as they were before the edit.
        if (qIsNaN(stored)) {
            QCOMPARE(after, before);
            QCOMPARE(sheet.document.changeCount(), 0);
            QVERIFY(!sheet.view->redrawPending);
            return;
        }
        QCOMPARE(target->dataArray->at(unsigned(row)), stored);
        QCOMPARE(sheet.document.changeCount(), 1);
        QVERIFY(sheet.view->redrawPending);
        // The range was marked stale and follows the new value.
        double newLo = 0.0;
        double newHi = 0.0;
        // In each accepted row the new value is an extreme of its column: 1.0 beside 1e-3 and
        // 3e-3, or the one value of the count. A range left over from before the edit would
        // contain it at neither end.
        target->getMinMax(newLo, newHi);
        QVERIFY(qFuzzyCompare(newLo, stored) || qFuzzyCompare(newHi, stored));
    }
};

// Supplies the main function. The class with Q_OBJECT is defined in a .cpp file, so the generated
// moc code has to be included after it.
VESPOLAR_GRAPHVIEW_TEST_MAIN(SpreadsheetTest)
#include "tst_spreadsheet.moc"
