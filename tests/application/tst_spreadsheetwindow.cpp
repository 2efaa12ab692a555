// The spreadsheet window of a graph: the window the view opens, its edits, selection and
// Copy, its menus in both window modes, and the main window's forwarding to it.

#include "ActivateFrame.h"
#include "GraphTestApplication.h"
#include "MenuTitles.h"
#include "application/VespolarApplication.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/SpreadsheetText.h"
#include "graph-window/SpreadsheetWindow.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarPreferences.h"

#include "support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Null until main() has built the application object, so it is called from inside the tests and
// not at static initialisation.
VespolarApplication* app()
{
    return vespolarApp();
}

QClipboard* clipboard()
{
    return QGuiApplication::clipboard();
}

// init() puts this on the clipboard before each test. A test that still finds it there knows that
// no copy has written anything, not even an empty text.
const QString kSentinel = QStringLiteral("left on the clipboard");

// Builds a double column holding the given values in order, with a unit prefix left at its
// default. The caller gets a bare pointer: graphWindow() hands its columns to the document or
// deletes them, and the formatter test deletes both of its own.
Column* valuesColumn(const QString& title, const QList<double>& values, const char* unit = "")
{
    auto* data = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        data->set(unsigned(i), values.at(i));
    auto* column = new Column(data);
    column->setTitle(title);
    SIUnits units;
    units.unit = QString::fromLatin1(unit);
    column->setUnits(units);
    return column;
}

// Time in s, Voltage in V shown in mV, and a Count column of one value.
GraphWindow* graphWindow(const QString& folder)
{
    // Everything that opens a spreadsheet of a graph starts from this window. The numbers the
    // tests expect, such as 7 filled cells of 9, follow from the three columns made here.
    GraphWindow* window = app()->createGraphWindow(QStringLiteral("sheet"));
    auto* document = new GraphDocumentAnalyzer(fourCharCode("vplx"));
    Column* time = valuesColumn(QStringLiteral("Time"), {0.0, 1.0, 2.0}, "s");
    auto* x = new XColumn(time);
    // The x column has been built from it and is what the document gets, so the plain column has
    // no further use.
    delete time;
    document->appendXColumn(x);
    Column* voltage = valuesColumn(QStringLiteral("Voltage"), {1.5e-3, 2.5e-3, 3.25e-3}, "V");
    document->appendColumn(voltage);
    // No trace uses this column, and its single value leaves rows 1 and 2 empty. The copy and
    // selection tests rely on that gap.
    document->appendColumn(valuesColumn(QStringLiteral("Count"), {7.0}));
    auto* trace = new Trace(1, x, voltage);
    trace->groupNumber = 1;
    trace->showLine = true;
    document->traces.append(trace);
    // The groups are worked out from each trace's groupNumber, so the number must be set and the
    // trace appended before this call.
    document->createGroupsFromTraceGroupNumbers();
    window->setDocument(document);
    // The path only names the graph; nothing here writes a file there.
    window->initializeGraphWindow(QFileInfo(folder + QStringLiteral("/sheet.vplx")));
    window->resize(500, 400);
    // Shown through its frame, because closeKeyClosesOnce() also calls this helper while the
    // single main window is in use.
    WindowManager::frameOf(window)->show();
    return window;
}

// Goes through the view, as a user's command would, and reads back the window the view keeps. The
// result is null if the view has none or it is of another type, so callers verify it before use.
SpreadsheetWindow* openSpreadsheet(GraphWindow* window)
{
    window->showSpreadsheet();
    return qobject_cast<SpreadsheetWindow*>(window->graphView->spreadsheetWindow.data());
}

// Copy through the dialog, answered with the given button.
void copyWith(SpreadsheetWindow* sheet, const QString& button, bool titles = true)
{
    // The answerer must be set up before editCopy(), which does not return until its dialog has
    // been answered. QCOMPARE and QVERIFY leave only the function or lambda they stand in, so
    // after a failure in here the calling test still runs on, already marked as failed.
    ModalAnswerer answerer;
    answerer.clickButton(button, [&](QWidget* modal) {
        QCOMPARE(modal->objectName(), QStringLiteral("CopyGraphDialog"));
        // isVisibleTo() asks whether a control would show once the dialog does, so the answer does
        // not depend on the dialog being on screen yet. The picture and export choices must be
        // hidden here and the tab text group offered.
        for (const char* name : {"drawing", "snapshot", "tabText", "vectorExportGroup"})
            QVERIFY(!modal->findChild<QWidget*>(QLatin1String(name))->isVisibleTo(modal));
        QVERIFY(modal->findChild<QWidget*>(QStringLiteral("tabTextGroup"))->isVisibleTo(modal));
        modal->findChild<QAbstractButton*>(QStringLiteral("includeColumnTitles"))->setChecked(titles);
    });
    sheet->editCopy();
    QVERIFY(answerer.waitUntilDone());
}

// Editing needs an existing item, so callers pick cells that hold a value. The editor is normally
// the focus widget. When the focus is elsewhere it is looked up among the viewport's children,
// where an item view places its editors. Null means that no editor opened.
QLineEdit* openEditor(SpreadsheetWindow* sheet, int row, int column)
{
    QTableWidget* table = sheet->table;
    table->setCurrentCell(row, column);
    table->editItem(table->item(row, column));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor)
        editor = table->viewport()->findChild<QLineEdit*>();
    return editor;
}

// The number of connections of an object's signal (a SIGNAL() string).
int receiverCount(const QObject* object, const char* signal)
{
    // receivers() is protected in QObject. The using declaration makes the name reachable through
    // Peek, while the member pointer keeps the type of a QObject member, so it can be applied to
    // an object of any QObject class without a cast.
    struct Peek : QObject
    {
        using QObject::receivers;
    };
    return (object->*(&Peek::receivers))(signal);
}

} // namespace

// Each test builds its own windows with graphWindow() and openSpreadsheet(). init() puts the
// clipboard and the copy preferences in a known state, and cleanup() closes the graphs and returns
// to separate windows, so no test depends on the one before it.
class SpreadsheetWindowTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the path given to the graph windows stays valid through
    // all tests.
    QTemporaryDir folder;

    void closeAll()
    {
        // The entries are QPointers: one whose window has been destroyed reads as null, fails the
        // cast and is skipped.
        for (const QPointer<QWidget>& window : gWindowManager->windowList()) {
            auto* graph = qobject_cast<GraphWindow*>(window.data());
            if (!graph)
                continue;
            // An edit raises this count, as editInDisplayedUnitsStoresBaseUnits() shows. Setting
            // it to 0 lets the close meet an unchanged document.
            if (graph->document)
                graph->document->setChangeCount(0);
            WindowManager::frameOf(graph)->close();
        }
        // Windows deleted later would otherwise wait for an event loop that may not run between
        // tests. The second pass takes any deletion still posted after the first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void init()
    {
        // Set again for every test because several of them overwrite the clipboard, and
        // selectAllAndCopy() lowers the number of digits to 2. Clipboard and preferences are
        // shared by the whole process.
        clipboard()->setText(kSentinel);
        vespolarPreferences().fCopyIncludeColumnTitles = true;
        vespolarPreferences().fCopySignificantFigures = 7;
    }

    void cleanup()
    {
        // The windows go first, so that the switch back to separate windows has no graphs left to
        // move. Qt Test calls this after a failed test too, which is why the mode is checked and
        // not assumed.
        closeAll();
        if (gWindowManager->singleMainWindow)
            gWindowManager->toggleUserInterface();
    }

    // ---- the formatter ----

    void formatterWritesSelectedCells_data()
    {
        QTest::addColumn<QList<QPoint>>("cells");  // (column, row) pairs selected
        // One flag per column, true when the whole column counts as selected. Only such a column
        // can get a title.
        QTest::addColumn<QList<bool>>("whole");
        // One factor per column from the stored value to the written one: 1.5e-3 V times 1000 is
        // written as 1.5 under mV.
        QTest::addColumn<QList<double>>("scales");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        const QList<QPoint> all{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
        // Column b has one value, so its cells in rows 1 and 2 are empty, but the tab before them
        // stays: row 1 gives "2", a tab and the line end.
        QTest::newRow("all, titles") << all << QList<bool>{true, true} << QList<double>{1.0, 1000.0} << 7
                                     << QStringLiteral("a (s)\tb (mV)\n1\t1.5\n2\t\n3\t\n");
        // Row 1 has only column a selected and so gets no tab. Row 2 has nothing selected and
        // gives no line at all.
        QTest::newRow("partial column, no title")
            << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}} << QList<bool>{false, false} << QList<double>{1.0, 1000.0} << 7
            << QStringLiteral("1\t1.5\n2\n");
        // Row 0 is not selected and leaves no line. Row 1 has only the empty cell of b, which
        // gives a bare line end. Row 2 gives 3, a tab and an empty field.
        QTest::newRow("beyond the data: separators only")
            << QList<QPoint>{{1, 1}, {1, 2}, {0, 2}} << QList<bool>{false, false} << QList<double>{1.0, 1000.0} << 7
            << QStringLiteral("\n3\t\n");
        // With a factor of 1 the values come out as stored, 1 and 0.0015. Multiplying by the given
        // scales would have written 0 and infinity.
        QTest::newRow("zero and infinite scales count as 1")
            << QList<QPoint>{{0, 0}, {1, 0}} << QList<bool>{false, false}
            << QList<double>{0.0, std::numeric_limits<double>::infinity()} << 7 << QStringLiteral("1\t0.0015\n");
        // 17 significant digits are enough to tell any two doubles apart, so the expected text is
        // built with 17 although 40 are asked for.
        QTest::newRow("digits above 17 used as 17")
            << QList<QPoint>{{1, 0}} << QList<bool>{false, false} << QList<double>{1.0, 1.0} << 40
            << QString::number(1.5e-3, 'g', 17) + QLatin1Char('\n');
        // The result is an empty string, without even a line end.
        QTest::newRow("nothing selected") << QList<QPoint>{} << QList<bool>{false, false}
                                          << QList<double>{1.0, 1000.0} << 7 << QString();
    }

    void formatterWritesSelectedCells()
    {
        QFETCH(QList<QPoint>, cells);
        QFETCH(QList<bool>, whole);
        QFETCH(QList<double>, scales);
        QFETCH(int, digits);
        // Three values against one: the formatter is given a row count of 3, so b runs out after
        // its first row.
        Column* a = valuesColumn(QStringLiteral("a"), {1.0, 2.0, 3.0}, "s");
        Column* b = valuesColumn(QStringLiteral("b"), {1.5e-3}, "V");
        // The formatter asks by row and column while the table stores column first, as x of the
        // point, so the two are swapped here.
        const auto selected = [&](int row, int column) { return cells.contains(QPoint(column, row)); };
        // Titles are asked for in every case, yet appear only where the flags in whole are true.
        const QString text = SpreadsheetText::format({a, b}, scales, 3, selected, whole, true, digits);
        // Deleted before the comparison, because QTEST returns from the function when it fails.
        delete a;
        delete b;
        QTEST(text, "text");
    }

    // ---- the window ----

    void viewOpensAManagedWindow()
    {
        GraphWindow* graph = graphWindow(folder.path());
        // A QPointer, so that the destruction of the window can be seen further down as a null
        // pointer.
        QPointer<SpreadsheetWindow> sheet = openSpreadsheet(graph);
        QVERIFY(sheet);
        QVERIFY(sheet->table);
        QCOMPARE(sheet->table->objectName(), QStringLiteral("table"));
        QCOMPARE(sheet->shownWindow.data(), graph);
        QVERIFY(gWindowManager->windowList().contains(sheet.data()));
        QCOMPARE(titles(sheet), QStringList({"&File", "&Edit"}) + programMenuTitles() + QStringList({"&Window", "&Help"}));

        activateFrame(sheet);
        // Activation arrives through the event loop, so the front window is polled for and not
        // compared at once.
        QTRY_COMPARE(gWindowManager->getFrontWindow(), sheet.data());

        // Closing only schedules the deletion, which the next line carries out. The view's own
        // pointer must then be null as well, so that the next request makes a new window.
        sheet->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet);
        QVERIFY(!graph->graphView->spreadsheetWindow);

        // The second window tests the other way to close, close(false), which has to report
        // success.
        sheet = openSpreadsheet(graph);
        QVERIFY(sheet);
        QVERIFY(sheet->close(false));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet);
        // The entries must also be non-null: the closed window has to be taken out of both lists,
        // not left behind as a dead pointer.
        for (const QPointer<QWidget>& window : gWindowManager->windowList())
            QVERIFY(window && !qobject_cast<SpreadsheetWindow*>(window.data()));
        for (const QPointer<QWidget>& window : gWindowManager->activationWindowList())
            QVERIFY(window && !qobject_cast<SpreadsheetWindow*>(window.data()));
    }

    void selectAllAndCopy()
    {
        GraphWindow* graph = graphWindow(folder.path());
        SpreadsheetWindow* sheet = openSpreadsheet(graph);
        QVERIFY(sheet);
        // The column is stored in V. The header shows the unit chosen for display, and the copied
        // title repeats it.
        QCOMPARE(sheet->headerLabel(1), QStringLiteral("Voltage (mV)"));

        // Nothing selected.
        sheet->table->clearSelection();
        copyWith(sheet, QStringLiteral("OK"));
        // An accepted copy of an empty selection does write: the sentinel from init() is replaced
        // by an empty text.
        QCOMPARE(clipboard()->text(), QString());

        sheet->editSelectAll();
        // Columns of 3, 3 and 1 values give 7 items. With the 2 empty Count cells that makes all 9
        // cells of the 3 by 3 table.
        QCOMPARE(sheet->table->selectedItems().size() + 2, 9);  // the empty Count cells hold no item
        // selectedItems() cannot report a cell without an item, so the selection model is asked
        // about the empty cell in row 2, column 2.
        QVERIFY(sheet->table->selectionModel()->isSelected(sheet->table->model()->index(2, 2)));

        // The copy above has emptied the clipboard, so the sentinel is put back before Cancel is
        // tried. Cancel must leave both the clipboard and the titles preference alone, although
        // the box was unchecked in the dialog.
        clipboard()->setText(kSentinel);
        copyWith(sheet, QStringLiteral("Cancel"), false);
        QCOMPARE(clipboard()->text(), kSentinel);
        QCOMPARE(vespolarPreferences().fCopyIncludeColumnTitles, true);

        copyWith(sheet, QStringLiteral("OK"));
        // All three columns are whole and get titles. Voltage is written in mV, 1.5e-3 V as 1.5,
        // and rows 1 and 2 end in a tab because Count has no value there.
        QCOMPARE(clipboard()->text(),
                 QStringLiteral("Time (s)\tVoltage (mV)\tCount\n0\t1.5\t7\n1\t2.5\t\n2\t3.25\t\n"));

        // 'g' form at the stored digits; a partial column has no title.
        vespolarPreferences().fCopySignificantFigures = 2;
        sheet->table->clearSelection();
        // The range is given as top, left, bottom, right: rows 1 and 2 of column 1, which hold 2.5
        // and 3.25 as displayed. Two digits turn 3.25 into 3.3.
        sheet->table->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 1), true);
        copyWith(sheet, QStringLiteral("OK"));
        QCOMPARE(clipboard()->text(), QStringLiteral("2.5\n3.3\n"));
    }

    void copyWithoutGraphDoesNothing()
    {
        // Built directly and not by a view, so it has no graph to copy from. A dialog coming up
        // here would block the test, since no answerer is waiting.
        SpreadsheetWindow sheet(2, 2);
        sheet.editSelectAll();
        sheet.editCopy();  // no dialog comes up: none is answered
        QCOMPARE(clipboard()->text(), kSentinel);
    }

    void unbuiltCommandsOnlyLog_data()
    {
        // The slot is called by this name and the line is the exact debug message it must write.
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("line");
        QTest::newRow("undo") << QByteArray("editUndo") << "Undo not implemented";
        QTest::newRow("redo") << QByteArray("editRedo") << "Redo not implemented";
        QTest::newRow("cut") << QByteArray("editCut") << "Cut not implemented";
        QTest::newRow("paste") << QByteArray("editPaste") << "Paste not implemented";
        QTest::newRow("delete") << QByteArray("editDelete") << "Delete not implemented";
        QTest::newRow("copy axis") << QByteArray("copyAxisStyle") << "Copy Axis Style not implemented";
        QTest::newRow("paste axis") << QByteArray("pasteAxisStyle") << "Paste Axis Style not implemented";
        QTest::newRow("copy analysis") << QByteArray("copyAnalysisSettings")
                                       << "Copy Analysis Settings not implemented";
        QTest::newRow("paste analysis") << QByteArray("pasteAnalysisSettings")
                                        << "Paste Analysis Settings not implemented";
    }

    void unbuiltCommandsOnlyLog()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QString, line);
        GraphWindow* graph = graphWindow(folder.path());
        SpreadsheetWindow* sheet = openSpreadsheet(graph);
        QVERIFY(sheet);
        sheet->editSelectAll();
        // Created after the selection is made, so that it counts only what the command itself
        // does.
        QSignalSpy edits(sheet, &ViewSpreadsheet::valueChanged);
        // Besides hiding the message, this makes the test fail if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
        // Returns false when the window has no slot of that name, so a misspelt row cannot pass
        // unnoticed.
        QVERIFY(QMetaObject::invokeMethod(sheet, slot.constData()));
        QCOMPARE(sheet->cellText(0, 1), QStringLiteral("1.5"));
        // The 7 filled cells selected above are still selected. Together with the cell text, the
        // change count, the spy and the clipboard this shows that the command had no effect beyond
        // its message.
        QCOMPARE(sheet->table->selectedItems().size(), 7);
        QCOMPARE(graph->document->changeCount(), 0);
        QCOMPARE(edits.count(), 0);
        QCOMPARE(clipboard()->text(), kSentinel);
    }

    // ---- edits ----

    void onlyTheUsersCommitIsAnEdit()
    {
        SpreadsheetWindow sheet(3, 2);
        QSignalSpy edits(&sheet, &ViewSpreadsheet::valueChanged);
        // Texts set by the program, both into fresh cells and over an existing one, must not be
        // reported as edits.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                sheet.setCellText(r, c, QString::number(r * 10 + c));
        sheet.setCellText(1, 1, QStringLiteral("again"));
        QCOMPARE(edits.count(), 0);

        // The slot rewrites the cell, as the view does.
        connect(&sheet, &ViewSpreadsheet::valueChanged, &sheet,
                [&](int row, int column) { sheet.setCellText(row, column, QStringLiteral("rewritten")); });
        // With the rewriting slot connected, a setCellText() that emitted valueChanged would call
        // itself again and push the count above 1.
        sheet.show();
        QLineEdit* editor = openEditor(&sheet, 2, 1);
        QVERIFY(editor);
        // Selecting the old text first lets the typed keys replace it instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("42"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(edits.count(), 1);
        // The arguments are row, then column, of the committed cell.
        QCOMPARE(edits.at(0), (QVariantList{2, 1}));
        QCOMPARE(sheet.cellText(2, 1), QStringLiteral("rewritten"));
    }

    void editInDisplayedUnitsStoresBaseUnits()
    {
        GraphWindow* graph = graphWindow(folder.path());
        SpreadsheetWindow* sheet = openSpreadsheet(graph);
        QVERIFY(sheet);
        QSignalSpy edits(sheet, &ViewSpreadsheet::valueChanged);
        // Taken as a base, so that the last check measures just this one edit.
        const int before = graph->document->changeCount();
        QLineEdit* editor = openEditor(sheet, 1, 1);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("1.234567"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(edits.count(), 1);
        // 1.234567 is typed in mV. The cell shows it rounded to 1.2346, while the document keeps
        // the full value divided by 1000, 0.001234567 V.
        QCOMPARE(sheet->cellText(1, 1), QStringLiteral("1.2346"));
        QCOMPARE(graph->document->columns.at(1)->dataArray->at(1), 0.001234567);
        QCOMPARE(graph->document->changeCount(), before + 1);
    }

    // ---- window modes ----

    void closeKeyClosesOnce()
    {
        // Qt warns of an ambiguous shortcut when two live actions claim the same key, and then
        // triggers neither as usual. The pattern leaves out the first letter so that it matches
        // either case.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("mbiguous")));
        for (bool single : {false, true}) {
            // Switches only when the mode differs, so the loop runs first with separate windows
            // and then with the single main window.
            if (gWindowManager->singleMainWindow != single)
                gWindowManager->toggleUserInterface();
            GraphWindow* graph = graphWindow(folder.path());
            QPointer<SpreadsheetWindow> sheet = openSpreadsheet(graph);
            QVERIFY(sheet);
            activateFrame(sheet);
            // In the single window mode the spreadsheet has no menu bar of its own, so the key has
            // to go to the main window.
            QWidget* target = single ? static_cast<QWidget*>(mainWindow()) : sheet.data();
            QTest::keyClick(target, Qt::Key_W, Qt::ControlModifier);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(!sheet, single ? "all-in-one" : "separate windows");
            // One key press may close only the spreadsheet. A second close from the same key would
            // take the graph too.
            QVERIFY(graph->graphView);  // the graph stays open
        }

        // The graph in the workspace closes by the key as well.
        QPointer<GraphWindow> graph = graphWindow(folder.path());
        // The loop has ended in the single window mode, so this graph opens inside the main
        // window.
        activateFrame(graph);
        QTest::keyClick(mainWindow(), Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!graph);
    }

    void mainWindowCarriesTheSpreadsheetSet()
    {
        GraphWindow* graph = graphWindow(folder.path());
        QPointer<SpreadsheetWindow> sheet = openSpreadsheet(graph);
        QVERIFY(sheet);
        // The switch comes after the spreadsheet was opened, so this also covers a window moving
        // from one mode to the other.
        gWindowManager->toggleUserInterface();
        QVERIFY(gWindowManager->singleMainWindow);
        // The spreadsheet gives up its own File menu and hides its menu bar; from here on the main
        // window's menus serve it.
        QVERIFY(!sheet->fileMenu && !sheet->menuBar()->isVisibleTo(sheet));
        const QStringList tail = programMenuTitles() + QStringList{"&Window", "&Help"};

        activateFrame(sheet);
        // The main window follows the active window through this pointer. It decides both which
        // menus are shown and where the edit commands go.
        QCOMPARE(mainWindow()->activeSpreadsheetWindow.data(), sheet.data());
        QCOMPARE(titles(mainWindow()), QStringList({"&File", "&Edit"}) + tail);
        activateFrame(graph);
        QCOMPARE(titles(mainWindow()), QStringList({"&File", "&Edit", "&Appearance", "&Analyze", "&Group"}) + tail);

        // With the graph active nothing reaches the spreadsheet.
        mainWindow()->editSelectAll();
        QVERIFY(sheet->table->selectedItems().isEmpty());
        activateFrame(sheet);
        mainWindow()->editSelectAll();
        QCOMPARE(sheet->table->selectedItems().size(), 7);
        // Set up before editCopy(), which waits in its dialog until OK is clicked.
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"));
        mainWindow()->editCopy();
        QVERIFY(answerer.waitUntilDone());
        QVERIFY(clipboard()->text().startsWith(QStringLiteral("Time (s)\t")));
        // Close in the main window acts on the active spreadsheet only, so the graph must still
        // have its view afterwards.
        mainWindow()->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet);
        QVERIFY(graph->graphView);
    }

    // ---- menus ----

    void fileMenuItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // Whether a command is connected to the item. It is kept apart from enabled because Import
        // has a command and is nevertheless disabled.
        QTest::addColumn<bool>("acts");
        QTest::addColumn<bool>("enabled");
        // The rows stand in menu order, separators included, because a row's position is used as
        // the index of its item.
        const QList<std::tuple<const char*, const char*, bool, bool>> rows = {
            {"&New Graph", "CTRL+N", true, true},
            {"New &Text Editor", "CTRL+SHIFT+N", true, true},
            {"New Rich &Text", "CTRL+META+N", true, true},
            {"&Open...", "CTRL+O", true, true},
            {"&Import...", "CTRL+Shift+I", true, false},
            {"-", "", false, true},
            {"&Close", "CTRL+W", true, true},
            {"&Save", "", false, false},
            {"Save &As...", "", false, false},
            {"&Export...", "", false, false},
            {"&Revert to Saved", "", false, false},
            {"-", "", false, true},
            {"Pa&ge Setup...", "", false, false},
            {"Page La&yout...", "", false, false},
            {"&Print...", "", false, false},
            {"&Quit", "CTRL+Q", true, true},
        };
        int index = 0;
        // The number at the front of the name carries the position to the test, and it also keeps
        // the names of the two separator rows apart.
        for (const auto& [text, key, acts, enabled] : rows)
            QTest::addRow("%d %s", index++, text) << text << key << acts << enabled;
    }

    // Three initialisations give one set of items, in place, and opening changes no state.
    void fileMenuItems()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(bool, acts);
        QFETCH(bool, enabled);
        // Takes the part before the first space: the row named "6 &Close" gives 6.
        const int index = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0).toInt();

        SpreadsheetWindow* sheet = openSpreadsheet(graphWindow(folder.path()));
        QVERIFY(sheet && sheet->fileMenu);
        for (int round = 0; round < 3; ++round)
            sheet->fileMenu->initialize();
        const QList<QAction*> items = sheet->fileMenu->actions();
        // As many as the rows of the table; items added again by a repeated initialize() would
        // show up here.
        QCOMPARE(items.size(), 16);
        QAction* item = items.at(index);
        QCOMPARE(item->isSeparator() ? QStringLiteral("-") : item->text(), text);
        QCOMPARE(item->shortcut(), key.isEmpty() ? QKeySequence() : QKeySequence(key));
        QCOMPARE(item->isEnabled(), enabled);
        // The menu's own connection, and the command's when the item has one.
        QCOMPARE(receiverCount(item, SIGNAL(triggered(bool))), acts ? 2 : 1);
        // Emitted directly, so the menu is not popped up. The state must stay as it was, and the
        // next count shows that nothing listens to this signal.
        emit sheet->fileMenu->aboutToShow();
        QCOMPARE(item->isEnabled(), enabled);
        QCOMPARE(receiverCount(sheet->fileMenu, SIGNAL(aboutToShow())), 0);
    }

    void fileMenuKeysCarryTheirComments()
    {
        // Each key is the translation of its text with the table's comment.
        class Keys : public QTranslator
        {
        public:
            // Notes the text and returns a null string, which means no translation, so the menu
            // goes on to use the source text.
            QString translate(const char*, const char* source, const char* disambiguation, int) const override
            {
                // Keeps only texts that look like a shortcut and come with a comment; the item
                // titles pass by unrecorded.
                if (!disambiguation || !QByteArray(source).startsWith("CTRL+"))
                    return QString();
                seen.insert(QString::fromLatin1(disambiguation), QString::fromLatin1(source));
                return QString();
            }
            // Without a loaded file the base class reports itself as empty, and
            // installTranslator() returns false for an empty translator.
            bool isEmpty() const override { return false; }
            // Maps comment to key. It is mutable because translate() is const.
            mutable QHash<QString, QString> seen;
        } keys;
        // Installed before the window is opened, since the keys are looked up while the menu is
        // being built.
        QCoreApplication::installTranslator(&keys);
        SpreadsheetWindow* sheet = openSpreadsheet(graphWindow(folder.path()));
        QVERIFY(sheet);
        sheet->fileMenu->initialize();
        QCoreApplication::removeTranslator(&keys);
        const QHash<QString, QString> expected = {
            {"File--New Graph Cmd key", "CTRL+N"},     {"File--New Text Cmd key", "CTRL+SHIFT+N"},
            {"File--New Rich Text Cmd key", "CTRL+META+N"}, {"File--Open Cmd key", "CTRL+O"},
            {"File--Export Cmd key", "CTRL+Shift+I"},  {"File--Close Cmd key", "CTRL+W"},
            {"File--Quit Cmd key", "CTRL+Q"}};
        // A comment that was never asked for gives an empty value and fails the comparison.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(keys.seen.value(it.key()), it.value());
    }

    void fileMenuReachesItsReceivers()
    {
        GraphWindow* graph = graphWindow(folder.path());
        QPointer<SpreadsheetWindow> sheet = openSpreadsheet(graph);
        QVERIFY(sheet);
        QAction* importItem = sheet->fileMenu->importItem;
        QVERIFY(importItem && !importItem->isEnabled());
        // Ctrl+Shift+I opens nothing: no box, no window.
        const int windows = gWindowManager->windowList().size();
        activateFrame(sheet);
        // The shortcut of a disabled action does not trigger it. The events are then processed, so
        // that a box or window it opened would be there for the checks.
        QTest::keyClick(sheet, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(gWindowManager->windowList().size(), windows);

        // New Graph goes to the application, Close to the window.
        sheet->fileMenu->newGraphItem->trigger();
        // The new graph is one more managed window; cleanup() closes it together with the first.
        QCOMPARE(gWindowManager->windowList().size(), windows + 1);
        sheet->fileMenu->closeItem->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet);
    }

    void editMenuEnablesOnlyCopyAndSelectAll()
    {
        GraphWindow* graph = graphWindow(folder.path());
        SpreadsheetWindow* sheet = openSpreadsheet(graph);
        QVERIFY(sheet);
        SpreadsheetEditMenu* menu = sheet->editMenu;
        QVERIFY(menu);
        for (int round = 0; round < 3; ++round)
            menu->initialize();
        QStringList texts;
        for (QAction* item : menu->actions())
            texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
        // Nine entries including the separator, the same after three initialisations as after one.
        QCOMPARE(texts, QStringList({"&Undo", "&Redo", "-", "&Cut", "Copy", "&Paste", "&Delete", "Select &All",
                                     "Preferences..."}));
        // One about-to-show, one update.
        QSignalSpy requests(menu, &SpreadsheetEditMenu::getEditMenuSpreadsheetWindow);
        int updates = 0;
        connect(menu, &QMenu::aboutToShow, menu, [&] { ++updates; });
        // Everything is enabled first, so that an item found disabled later must have been
        // disabled by the update.
        for (QAction* item : menu->actions())
            item->setEnabled(true);
        const auto enabledTexts = [&] {
            QStringList result;
            for (QAction* item : menu->actions()) {
                if (!item->isSeparator() && item->isEnabled())
                    result << item->text();
            }
            return result;
        };
        emit menu->aboutToShow();
        QCOMPARE(updates, 1);
        QCOMPARE(enabledTexts(), QStringList({"Copy", "Select &All", "Preferences..."}));
        QCOMPARE(receiverCount(menu, SIGNAL(aboutToShow())), 2);  // the update and the counter above
        QCOMPARE(requests.size(), 0);  // the menu never asks by itself

        // The request reaches the window, which names itself.
        menu->spreadsheetWindow = nullptr;
        emit menu->getEditMenuSpreadsheetWindow();
        QCOMPARE(menu->spreadsheetWindow.data(), sheet);
        QCOMPARE(receiverCount(menu, SIGNAL(getEditMenuSpreadsheetWindow())), 2);  // the window and the spy

        // In all-in-one mode the main window's pair answers with the active spreadsheet.
        gWindowManager->toggleUserInterface();
        activateFrame(sheet);
        // This menu belongs to the main window, not to the spreadsheet, so it has to find the
        // active spreadsheet before it can serve it.
        SpreadsheetEditMenu* shared = mainWindow()->spreadsheetEditMenu;
        for (QAction* item : shared->actions())
            item->setEnabled(true);
        emit shared->aboutToShow();
        // Only the menu's own update is connected here, as the counter above was tied to the other
        // menu.
        QCOMPARE(receiverCount(shared, SIGNAL(aboutToShow())), 1);
        QCOMPARE(shared->copyItem->isEnabled(), true);
        QCOMPARE(shared->pasteItem->isEnabled(), false);
        QCOMPARE(shared->actions().size(), 9);
        emit shared->getEditMenuSpreadsheetWindow();
        QCOMPARE(shared->spreadsheetWindow.data(), sheet);
    }

    void menusOutsideAMainWindowStayEmpty()
    {
        // A bare widget belongs to no main window, so initialize() adds nothing, and an update of
        // the empty menu must cope with having no items. The menus are declared after their parent
        // and are therefore destroyed before it.
        QWidget plain;
        SpreadsheetFileMenu file(&plain, QStringLiteral("file"));
        SpreadsheetEditMenu edit(&plain, QStringLiteral("edit"));
        file.initialize();
        edit.initialize();
        emit edit.aboutToShow();
        QVERIFY(file.actions().isEmpty() && edit.actions().isEmpty());
    }

    // The graph window and its spreadsheet, with every cell selected, side by side.
    void screenshotOfASpreadsheetWindow()
    {
        GraphWindow* graph = graphWindow(folder.path());
        SpreadsheetWindow* sheet = openSpreadsheet(graph);
        QVERIFY(sheet);
        sheet->editSelectAll();
        // Waits until the window system shows the window, so that the picture has its final
        // layout.
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QCoreApplication::processEvents();
        const QPixmap left = graph->grab();
        const QPixmap right = sheet->grab();
        QVERIFY(!left.isNull() && !right.isNull());
        // Room for both pictures with a gap of 10 pixels, as high as the taller one.
        QPixmap both(left.width() + right.width() + 10, std::max(left.height(), right.height()));
        both.fill(Qt::darkGray);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, left);
        painter.drawPixmap(left.width() + 10, 0, right);
        // The painter has to be finished with the pixmap before the pixmap is saved.
        painter.end();
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(both.save(shots + QStringLiteral("/spreadsheet-window.png")));
    }

private:
    static VespolarMainWindow* mainWindow() { return gVespolarMainWindow; }
};

int main(int argc, char** argv)
{
    // The window manager is used two lines further on, so the application and its set-up come
    // first. The mode is set before any window exists, which gives cleanup() a fixed state to
    // return to.
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    setUpGraphTestApplication(application);
    gWindowManager->singleMainWindow = false;
    SpreadsheetWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_spreadsheetwindow.moc"
