// The graph program's text windows: their menus in both window modes, the Selected Text
// tools on a real editor, the dialogs they pose, and the one Window menu.

#include "application/VespolarApplication.h"
#include "calculator/ProgramManager.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/SelectedTextMenu.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarPreferences.h"
#include "graph-window/VespolarTextWindow.h"
#include "graph-window/VespolarWindowManager.h"
#include "graph-window/VespolarWindowMenu.h"
#include "interpreter/Macro.h"

#include "application/GraphTestApplication.h"
#include "application/MenuTitles.h"
#include "support/CurrentFolderGuard.h"
#include "support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives real text windows inside a real application object and checks the editor text, menus,
// dialogs, preferences and program globals they change. The main function installs a window
// manager that counts log window closings and a handler that collects warnings, then Qt Test runs
// the private slots in the order they are declared. Before each test the program must be in
// separate-window mode; afterwards cleanup restores that mode and closes the windows except the
// log window, which the tests share. The test that destroys the log window therefore has to stay
// last.
int gLogWindowClosings = 0;
// Filled by the handler that main installs and emptied by init, so a test counts only the warnings
// of its own run.
QStringList gWarnings;

// The override replaces the inherited reaction with a count, which the last test reads.
class CountingWindowManager : public VespolarWindowManager
{
public:
    void logWindowClosing() override { ++gLogWindowClosings; }
};

VespolarApplication* app()
{
    return vespolarApp();
}

// Gives null when the application makes some other kind of window, so a caller can test the result
// as a check of the class. The text is set before the frame is shown.
VespolarTextWindow* newTextWindow(const QString& text = QString())
{
    QString name = app()->newName();
    auto* window = qobject_cast<VespolarTextWindow*>(app()->newTextWindow(name));
    if (!window)
        return nullptr;
    window->editor->setPlainText(text);
    WindowManager::frameOf(window)->show();
    return window;
}

// Selects from the character at start for length characters.
void select(VespolarTextWindow* window, int start, int length)
{
    QTextCursor cursor = window->editor->textCursor();
    // The first call moves anchor and position together; the second moves the position alone. The
    // cursor is a copy, so the editor shows no selection until setTextCursor hands it back.
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    window->editor->setTextCursor(cursor);
}

// Takes the first occurrence of the part. Plain text has one character for each line break, as the
// document does, so the index found also serves as a cursor position.
void selectText(VespolarTextWindow* window, const QString& part)
{
    const int start = int(window->editor->toPlainText().indexOf(part));
    // A failure here returns from this helper only; the calling test is marked as failed but
    // carries on.
    QVERIFY(start >= 0);
    select(window, start, int(part.size()));
}

// The value of a global program variable, or an int 0 with no such name.
Variable global(const char* name)
{
    int id = -1;
    gMacro->GetSymbolID(name, &id);
    // Searching from the top down means that, of several records with the same name, the one with
    // the highest index is found.
    for (qint32 i = gMacro->globalCount - 1; i >= 0; --i) {
        if (gMacro->globalStack[std::size_t(i)].nameId == id)
            return gMacro->globalStack[std::size_t(i)].variable;
    }
    return Variable();
}

// Copies the elements into a plain list, so that one comparison covers both the length and the
// values.
QList<double> values(const Variable& v)
{
    QList<double> result;
    for (unsigned i = 0; i < v.size(); ++i)
        result << v.at(i);
    return result;
}

// Sets a global program variable, adding it when new.
void setGlobal(const char* name, const Variable& value)
{
    int id = -1;
    gMacro->GetSymbolID(name, &id);
    const int index = gMacro->IncrementGlobalStackSize();
    StackRecord* record = nullptr;
    gMacro->GetStackRecord(StackLocation{true, index}, &record);
    // The pointer starts as null, so a failed lookup ends here and not in a write through it.
    QVERIFY(record);
    record->nameId = id;
    record->variable = value;
}

// Marks each document as unchanged before closing it, so there are no unsaved edits to ask about.
// The log window is skipped because later tests still use it.
void closeDocumentWindows()
{
    for (const QPointer<QWidget>& window : gWindowManager->windowList()) {
        if (!window || window == app()->logWindow)
            continue;
        if (auto* graph = qobject_cast<GraphWindow*>(window.data()); graph && graph->document)
            graph->document->setChangeCount(0);
        if (auto* text = qobject_cast<TextWindow*>(window.data()))
            text->editor->document()->setModified(false);
        WindowManager::frameOf(window)->close();
    }
    // Carries out pending deletions at once. They would otherwise wait for an event loop, and the
    // next test could still count windows that are already closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Separators have no text and show up as empty strings, which lets a comparison check their places
// too.
QStringList itemTexts(QMenu* menu)
{
    QStringList result;
    for (QAction* action : menu->actions())
        result << action->text();
    return result;
}

} // namespace

class TextWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // Also runs before each data row. A test that starts in the wrong mode fails here instead of
    // giving misleading results.
    void init()
    {
        QVERIFY(!gWindowManager->singleMainWindow);
        gWarnings.clear();
    }

    // Runs after a failed test as well, so one that stopped in all-in-one mode does not pass that
    // mode on. The mode is switched back first, and the windows are closed as separate ones.
    void cleanup()
    {
        if (gWindowManager->singleMainWindow)
            gWindowManager->toggleUserInterface();
        closeDocumentWindows();
    }

    // ---- the class and its menus ----

    void everyTextWindowIsAGraphProgramTextWindow()
    {
        // Three ways to get a text window are checked: the log window, a new window by name and a
        // new window for a file. Each must give the graph program's own class, since the casts
        // used elsewhere depend on it.
        QVERIFY(qobject_cast<VespolarTextWindow*>(app()->logWindow.data()));
        QVERIFY(newTextWindow());
        QString name = QStringLiteral("file.txt");
        QFileInfo file(name);
        QVERIFY(qobject_cast<VespolarTextWindow*>(app()->newTextWindow(file)));
    }

    void separateWindowBarAndProgramMenus()
    {
        VespolarTextWindow* window = newTextWindow();
        const QStringList textMenus{"&File", "&Edit", "&Search", "F&ormat", "&Selected Text"};
        QCOMPARE(titles(window), textMenus + programMenuTitles() + QStringList({"&Window", "&Help"}));

        QTemporaryDir plugIns;
        // The part of the folder name after "#Menu " becomes the menu title, here "Extra".
        const QString folder = plugIns.path() + QStringLiteral("/#Menu Extra");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/p.vptx"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("LocalLanguage Pascal\nprogram P;\nbegin\nend;\n");
        // Closing writes out the buffered text before the loader reads the file.
        file.close();
        qputenv("VESPOLAR_PLUGIN_FOLDER", plugIns.path().toLocal8Bit());
        gProgramManager->LoadPlugIns();
        QVERIFY(programMenuTitles().contains("Extra"));
        // The window was made before the plug-in was loaded, so its existing bar must have taken
        // in the new menu.
        QCOMPARE(titles(window), textMenus + programMenuTitles() + QStringList({"&Window", "&Help"}));
        qunsetenv("VESPOLAR_PLUGIN_FOLDER");
        // Loads again without the variable, so that the extra menu does not stay in the bars of
        // later tests.
        gProgramManager->LoadPlugIns();
    }

    void allInOneTextSetHasSelectedText()
    {
        VespolarTextWindow* window = newTextWindow(QStringLiteral("1\n2\n"));
        gWindowManager->toggleUserInterface();
        VespolarMainWindow* main = gVespolarMainWindow;
        // Switching the mode puts the existing window inside a subwindow of the main window, and
        // that subwindow is now its parent.
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QVERIFY(frame);
        // Activating a subwindow that is already active changes nothing. Clearing the active one
        // first makes the next call a real activation, which the main window's menus react to.
        main->workspace->setActiveSubWindow(nullptr);
        main->workspace->setActiveSubWindow(frame);
        QCOMPARE(titles(main).mid(0, 5), (QStringList{"&File", "&Edit", "&Search", "F&ormat", "&Selected Text"}));
        QVERIFY(main->menuBar()->actions().contains(gWindowManager->getWindowMenu()->menuAction()));
        // The item names the mode it would switch to, not the current one.
        QCOMPARE(gWindowManager->getWindowMenu()->toggleItem->text(), QStringLiteral("Separate Windows"));

        // The main window's menu follows the selection of the active window, unopened.
        QVERIFY(main->selectedTextMenu);
        // Moving the cursor without keeping the anchor drops the selection.
        window->editor->moveCursor(QTextCursor::Start);
        QVERIFY(!main->selectedTextMenu->items.first()->isEnabled());
        select(window, 0, 1);
        QVERIFY(main->selectedTextMenu->items.first()->isEnabled());
        // Only the "1" is selected. It becomes "1" with a line end, and the old line end after it
        // stays, which leaves an empty line before "2".
        main->selectedTextToTable();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("1\n\n2\n"));  // the tool reached the window

        gWindowManager->toggleUserInterface();
        QVERIFY(!gWindowManager->singleMainWindow);
        QVERIFY(window->selectedTextMenu);
        QCOMPARE(gWindowManager->getWindowMenu()->toggleItem->text(), QStringLiteral("All-In-One Window"));
    }

    void selectedTextItemsFollowTheSelection()
    {
        VespolarTextWindow* window = newTextWindow(QStringLiteral("1\n2\n"));
        SelectedTextMenu* menu = window->selectedTextMenu;
        QVERIFY(menu);
        QCOMPARE(menu->items.size(), 8);
        for (QAction* item : menu->items)
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        select(window, 0, 1);
        for (QAction* item : menu->items)
            QVERIFY2(item->isEnabled(), qPrintable(item->text()));

        QList<QKeySequence> keys;
        for (QAction* item : menu->items)
            keys << item->shortcut();
        // The order matters as well: the keys are compared with the items in menu order.
        QList<QKeySequence> expected;
        for (const char* key : {"CTRL+META+G", "CTRL+META+C", "CTRL+META+L", "CTRL+META+X", "CTRL+META+R",
                                "CTRL+META+A", "CTRL+META+T", "CTRL+META+S"})
            expected << QKeySequence(QString::fromLatin1(key));
        QCOMPARE(keys, expected);
    }

    // ---- tools ----

    void rewritingToolsReplaceTheSelection_data()
    {
        // The tool is given as the name of a method, so a single test body can call all three.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("result");
        QTest::newRow("lists to table") << "selectedTextToTable" << "1\n2\n\n3\n4\n" << "1\t3\n2\t4\n";
        QTest::newRow("transpose") << "transposeSelectedText" << "1\t2\n3\t4" << "1\t3\n2\t4\n";
        QTest::newRow("reverse") << "reverseSelectedText" << "1\n2\n3\n\n4\n5\n" << "3\t\n2\t5\n1\t4\n";
    }
    void rewritingToolsReplaceTheSelection()
    {
        QFETCH(QString, tool);
        QFETCH(QString, selected);
        QFETCH(QString, result);
        // The text on both sides shows whether a tool touches anything outside the selection. No
        // line end is put before "|after", so the one that transposing adds is visible.
        VespolarTextWindow* window = newTextWindow(QStringLiteral("before\n") + selected + QStringLiteral("|after"));
        selectText(window, selected);
        // The call returns false when the window has no invokable method of that name, so a
        // renamed tool fails here.
        QVERIFY(QMetaObject::invokeMethod(window, tool.toLatin1().constData()));
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("before\n") + result + QStringLiteral("|after"));
        // The new text stays selected, so another tool can be run on the result straight away.
        QCOMPARE(window->selectedPlainText(), result);

        // Without a selection nothing changes.
        window->editor->moveCursor(QTextCursor::End);
        const QString text = window->editor->toPlainText();
        QVERIFY(QMetaObject::invokeMethod(window, tool.toLatin1().constData()));
        QCOMPARE(window->editor->toPlainText(), text);
    }

    void statisticsInsertAfterTheSelection()
    {
        VespolarTextWindow* window = newTextWindow(QStringLiteral("1\n2\n3\n\n10\n20\n|end"));
        selectText(window, QStringLiteral("1\n2\n3\n\n10\n20\n"));
        // Taken before the tool runs, because the report goes in at this position and moves the
        // rest of the text along.
        const int end = window->editor->textCursor().selectionEnd();
        window->selectedTextStatistics();
        const QString text = window->editor->toPlainText();
        // The 4 is the length of "|end", so what remains is just the inserted text.
        const QString report = text.mid(end, text.size() - end - 4);
        QVERIFY2(report.startsWith(QStringLiteral("\n\n")), qPrintable(report));
        const QStringList lines = report.split(QLatin1Char('\n'));
        // Splitting gives two empty strings, the row of column names and then the figures, which
        // start at index 3. For 10 and 20 the deviation is 7.07107, and dividing by sqrt(2) gives
        // the error 5.
        QCOMPARE(lines.mid(3, 3), (QStringList{"2\t15\tMean", "0.57735\t5\tStandard Error (SEM)", "3\t2\tCount"}));
        QVERIFY(text.endsWith(QStringLiteral("|end")));
        QVERIFY(!window->editor->textCursor().hasSelection());
        QCOMPARE(window->editor->textCursor().position(), end + int(report.size()));

        // No numbers: the reader says so, and nothing is inserted.
        window->editor->setPlainText(QStringLiteral("words only\nmore words\n"));
        window->editor->selectAll();
        window->selectedTextStatistics();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("words only\nmore words\n"));
    }

    void loadListsIntoArraysTwice()
    {
        VespolarTextWindow* window = newTextWindow(QStringLiteral("1\n2\n3\n\n4\n5\n6\n"));
        window->editor->selectAll();
        window->selectedTextToArrays();
        QCOMPARE(values(global("Array_1")), (QList<double>{1, 2, 3}));
        QCOMPARE(values(global("Array_2")), (QList<double>{4, 5, 6}));
        // A row with the names of the arrays follows the text that was loaded.
        QVERIFY(window->editor->toPlainText().endsWith(QStringLiteral("6\nArray_1\tArray_2\n")));

        window->editor->setPlainText(QStringLiteral("7\n8\n\n9\n10\n"));
        window->editor->selectAll();
        window->selectedTextToArrays();
        // The second load is shorter on purpose: a third element left over from the first load
        // would show up here.
        QCOMPARE(values(global("Array_1")), (QList<double>{7, 8}));
        QCOMPARE(values(global("Array_2")), (QList<double>{9, 10}));
        QCOMPARE(global("Array_1").type.code, VariableType::DoubleArray);
    }

    void loadListsDetachesAColumnsStorage()
    {
        // As after "Array_3 = YData(1)": the global shares the column's storage.
        Column column(new Variable(VariableType(VariableType::DoubleArray), 3u));
        for (unsigned i = 0; i < 3; ++i)
            column.dataArray->set(i, double(i + 1));
        // The copy is marked as a reference, so the test can tell whether loading gives the global
        // storage of its own.
        Variable shared = *column.dataArray;
        shared.reference = true;
        setGlobal("Array_3", shared);
        // One global starts as a string, so loading also has to change its type to an array.
        Variable text(VariableType(VariableType::String));
        setGlobal("Array_2", text);

        // Three lists of one, one and five values. The third is longer than the column's three
        // elements and goes to the global that shares them.
        VespolarTextWindow* window = newTextWindow(QStringLiteral("1\n\n2\n\n5\n6\n7\n8\n9\n"));
        window->editor->selectAll();
        window->selectedTextToArrays();
        QCOMPARE(values(*column.dataArray), (QList<double>{1, 2, 3}));
        const Variable array = global("Array_3");
        QVERIFY(!array.reference);
        QCOMPARE(values(array), (QList<double>{5, 6, 7, 8, 9}));
        // Equal values would not prove separate storage, so the pointers are compared too.
        QVERIFY(array.value.doubleArray != column.dataArray->value.doubleArray);
        QCOMPARE(global("Array_2").type.code, VariableType::DoubleArray);
        QCOMPARE(values(global("Array_2")), QList<double>{2});
    }

    void saveSelectedTextOpensAnUntitledWindow()
    {
        QTemporaryDir folder;
        // Declared after the folder and so destroyed before it, while the temporary folder still
        // exists.
        CurrentFolderGuard guard;
        // A file written under a relative name would land in this empty folder, where the last
        // check would find it.
        QDir::setCurrent(folder.path());
        VespolarTextWindow* window = newTextWindow(QStringLiteral("keep\nthis part\nnot this"));
        const int windows = gWindowManager->numberOfWindows();
        window->saveSelectedText();
        QCOMPARE(gWindowManager->numberOfWindows(), windows);

        selectText(window, QStringLiteral("this part\n"));
        // Worked out before the call, because opening the untitled window raises the count.
        const QString expected = app()->windowNamePrefix + QString::number(gWindowManager->untitledCount + 1);
        window->saveSelectedText();
        QCOMPARE(gWindowManager->numberOfWindows(), windows + 1);
        auto* saved = qobject_cast<VespolarTextWindow*>(gWindowManager->windowList().last().data());
        QVERIFY(saved && saved != window);
        QCOMPARE(saved->name, expected);
        QCOMPARE(saved->windowTitle(), expected);
        QCOMPARE(saved->editor->toPlainText(), QStringLiteral("this part\n"));
        QVERIFY(saved->path.isEmpty() && saved->fileName.isEmpty());
        // Hidden files are listed too, as the default filter would leave them out.
        QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // The same three rows are read in two ways, and the dialog's label for the X field must follow
    // the stored choice.
    void graphOpensAnUnsavedGraphWindow_data()
    {
        QTest::addColumn<bool>("yVersusX");
        QTest::addColumn<QString>("label");
        QTest::newRow("Y versus X") << true << "X Column Number";
        QTest::newRow("Y only") << false << "X Sample Interval";
    }
    void graphOpensAnUnsavedGraphWindow()
    {
        QFETCH(bool, yVersusX);
        // A reference to the shared preferences, so values stored by the dialog can be read
        // through it directly.
        VespolarPreferences& p = vespolarPreferences();
        p.fSelectionYvsXData = yVersusX;
        p.fSelectionScanTitlesForUnits = false;
        // Differs from the 0 expected after OK, so a value wrongly kept and one wrongly stored
        // would both be noticed.
        p.fSelectionSkipLines = 3;
        VespolarTextWindow* window = newTextWindow(QStringLiteral("1\t2\n3\t4\n5\t6\n"));
        window->editor->selectAll();

        // Cancel opens nothing and stores nothing.
        const int graphs = int(gVespolarWindowManager->graphWindows().size());
        {
            // The answer has to be prepared before the call, since a modal dialog holds the call
            // until it is closed. The inner block ends this answerer before the next one is made.
            ModalAnswerer answerer;
            answerer.clickButton(QStringLiteral("Cancel"));
            window->graphSelectedText();
            QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        }
        QCOMPARE(int(gVespolarWindowManager->graphWindows().size()), graphs);
        QCOMPARE(p.fSelectionSkipLines, 3);

        QString label;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&label](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("textImportDialog"));
            label = dialog->findChild<QLabel*>(QStringLiteral("xColumnText"))->text();
            // Text that is not a number is stored as 0, so no line is skipped and all three rows
            // reach the graph.
            dialog->findChild<QLineEdit*>(QStringLiteral("skipLines"))->setText(QStringLiteral("two"));
        });
        const QString expected = app()->newFileName(app()->windowNamePrefix
                                                    + QString::number(gWindowManager->untitledCount + 1));
        window->graphSelectedText();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QTEST(label, "label");
        QCOMPARE(p.fSelectionSkipLines, 0);
        QVERIFY(!p.fSelectionScanTitlesForUnits);

        QCOMPARE(int(gVespolarWindowManager->graphWindows().size()), graphs + 1);
        auto* graph = qobject_cast<GraphWindow*>(gVespolarWindowManager->graphWindows().last().data());
        QVERIFY(graph && graph->document);
        QCOMPARE(graph->name, expected);
        QCOMPARE(graph->windowTitle(), expected);
        QVERIFY(graph->fullPath.isEmpty());
        // A count above zero marks the new graph as having unsaved changes.
        QVERIFY(graph->document->changeCount() > 0);
        // With Y versus X the two text columns are used as they are. With Y only, an X column is
        // added in front, which makes three.
        QCOMPARE(int(graph->document->columns.size()), yVersusX ? 2 : 3);
        // Index 2 is the third row, so the last column must hold the 6 of "5", "6" in both cases.
        QCOMPARE(graph->document->columns.last()->dataArray->at(2), 6.0);
    }

    void graphOfNoNumbersOpensNothing()
    {
        VespolarTextWindow* window = newTextWindow(QStringLiteral("no numbers\nhere\n"));
        window->editor->selectAll();
        const int graphs = int(gVespolarWindowManager->graphWindows().size());
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"));
        window->graphSelectedText();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(int(gVespolarWindowManager->graphWindows().size()), graphs);
        // The dialog is accepted first, then the missing numbers are reported through the warning
        // handler, once.
        QCOMPARE(gWarnings.size(), 1);
    }

    void cleanUpStoresItsFlagsOnOK_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("result");
        QTest::newRow("OK") << "OK" << "0.1\t-2.5e-3\n";
        QTest::newRow("Cancel") << "Cancel" << "Time (s)\tCurrent (pA)\n0.1\t-2.5e-3\n\n";
    }
    void cleanUpStoresItsFlagsOnOK()
    {
        QFETCH(QString, button);
        VespolarPreferences& p = vespolarPreferences();
        // With all four flags off the boxes must start unchecked, which the dialog callback
        // verifies before it checks them.
        p.fDeleteEmpty = false;
        p.fDeletePlainTextLines = p.fDeleteColumnHeaders = p.fDeleteMixedNumericText = false;
        const QString text = QStringLiteral("Time (s)\tCurrent (pA)\n0.1\t-2.5e-3\n\n");
        VespolarTextWindow* window = newTextWindow(text + QStringLiteral("|rest"));
        selectText(window, text);
        ModalAnswerer answerer;
        // The boxes are checked in the Cancel case too, so that case shows that changed boxes are
        // discarded.
        answerer.clickButton(button, [](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("cleanUpDialog"));
            for (const char* name : {"blankLines", "plainTextLines", "columnTitles", "mixedNumericText"}) {
                auto* box = dialog->findChild<QAbstractButton*>(QLatin1String(name));
                QVERIFY(box && !box->isChecked());
                box->setChecked(true);
            }
        });
        window->cleanUpSelectedText();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QFETCH(QString, result);
        QCOMPARE(window->editor->toPlainText(), result + QStringLiteral("|rest"));
        const bool stored = button == QLatin1String("OK");
        // The two comparisons together demand that all four flags be set after OK and none after
        // Cancel. A single flag set would make the first expression false and the second true,
        // which fails either way.
        QCOMPARE(p.fDeleteEmpty && p.fDeletePlainTextLines && p.fDeleteColumnHeaders && p.fDeleteMixedNumericText,
                 stored);
        QCOMPARE(p.fDeleteEmpty || p.fDeletePlainTextLines || p.fDeleteColumnHeaders || p.fDeleteMixedNumericText,
                 stored);
    }

    // ---- activation ----

    void activationRecordsToolbarVisibility()
    {
        VespolarTextWindow* first = newTextWindow();
        VespolarTextWindow* second = newTextWindow();
        first->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(first));
        // The flag changes while events are handled, so it is polled for a while instead of being
        // read once.
        QTRY_VERIFY(gVespolarWindowManager->toolbarVisibility);
        // A plain widget stands for a window that is not one of the program's text windows;
        // activating it must turn the flag off.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!gVespolarWindowManager->toolbarVisibility);
        second->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(second));
        QTRY_VERIFY(gVespolarWindowManager->toolbarVisibility);
    }

    // ---- the Window menu ----

    void windowMenuItemsAndKeys()
    {
        auto* menu = qobject_cast<VespolarWindowMenu*>(gWindowManager->getWindowMenu());
        QVERIFY(menu);
        // The fixed part has 13 entries, separators included, so the numbered windows start at
        // index 13.
        QCOMPARE(itemTexts(menu).mid(0, menu->firstWindowItemIndex),
                 (QStringList{"Pile", "Tile", "Cascade", "Arrange...", "", "Next", "Previous", "Send to Back", "",
                              "Tool&Bar", "", "All-In-One Window", ""}));
        QVERIFY(!menu->zoomItem && !menu->minimizeItem);
        QCOMPARE(menu->arrangeItem->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
        QCOMPARE(menu->nextItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Apostrophe));
        QCOMPARE(menu->previousItem->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Apostrophe));
        QCOMPARE(menu->sendToBackItem->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B));
        QCOMPARE(itemTexts(menu->toolbarMenu), (QStringList{"Analysis", "Appearance", "Browser"}));

        // One window: the seven are off, the submenu and the mode item stay on.
        const QList<QAction*> seven{menu->pileItem, menu->tileItem, menu->cascadeItem, menu->arrangeItem,
                                    menu->nextItem, menu->previousItem, menu->sendToBackItem};
        // Only the log window is open, which relies on the cleanup of the tests before this one.
        QCOMPARE(gWindowManager->numberOfWindows(), 1);
        // Sending the signal by hand runs the menu's update without opening the menu on screen.
        emit menu->aboutToShow();
        for (QAction* item : seven)
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        QVERIFY(menu->toolbarMenu->menuAction()->isEnabled() && menu->toggleItem->isEnabled());

        VespolarTextWindow* window = newTextWindow();
        emit menu->aboutToShow();
        for (QAction* item : seven)
            QVERIFY2(item->isEnabled(), qPrintable(item->text()));
        // Both windows hold the action of one and the same menu, not a copy each.
        QVERIFY(window->menuBar()->actions().contains(menu->menuAction()));
        QVERIFY(app()->logWindow->menuBar()->actions().contains(menu->menuAction()));

        // The numbered windows follow, and "2: ..." brings the second to the front.
        const QStringList texts = itemTexts(menu);
        QCOMPARE(texts.mid(menu->firstWindowItemIndex),
                 (QStringList{"1: " + app()->logWindow->name, "2: " + window->name}));
        menu->actions().at(menu->firstWindowItemIndex)->trigger();
        QTRY_COMPARE(gWindowManager->getFrontWindow(), app()->logWindow.data());
        menu->actions().at(menu->firstWindowItemIndex + 1)->trigger();
        QTRY_COMPARE(gWindowManager->getFrontWindow(), window);

        // No toolbars yet: the items stay unchecked and change nothing.
        for (QAction* item : menu->toolbarMenu->actions()) {
            QVERIFY(!item->isChecked());
            // Triggering a checkable item turns its mark on, so the menu has to take the mark back
            // when there is no toolbar to show.
            item->trigger();
            QVERIFY2(!item->isChecked(), qPrintable(item->text()));
        }
        QCOMPARE(gWindowManager->numberOfWindows(), 2);
    }

    // A picture of a separate text window whose pasted lists became a table with their
    // statistics, with the Selected Text menu open.
    void screenshotOfTheSelectedTextMenu()
    {
        VespolarTextWindow* window = newTextWindow(
            QStringLiteral("Pasted lists\n0.51\n0.62\n0.48\n0.55\n\n1.21\n1.35\n1.18\n"));
        window->resize(620, 420);
        selectText(window, QStringLiteral("0.51\n0.62\n0.48\n0.55\n\n1.21\n1.35\n1.18\n"));
        window->selectedTextToTable();
        // Works on the table because the conversion before it left the result selected.
        window->selectedTextStatistics();
        // Selects the first table row, so the menu items are enabled in the picture.
        selectText(window, QStringLiteral("0.51\t1.21\n"));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // The menu is a window of its own and is missing from this picture, so it is grabbed
        // separately and painted in.
        QPixmap picture = window->grab();
        QMenu* menu = window->selectedTextMenu;
        const QRect entry = window->menuBar()->actionGeometry(menu->menuAction());
        // The lower left corner of the menu title, in window coordinates. The same point places
        // the painted menu and, turned into screen coordinates, the real one.
        const QPoint at = window->menuBar()->mapTo(window, entry.bottomLeft());
        menu->popup(window->mapToGlobal(at));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QPainter painter(&picture);
        painter.drawPixmap(at, menu->grab());
        painter.end();
        menu->hide();
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        // Saving a picture does not create folders, so the folder is made first.
        QDir().mkpath(folder);
        QVERIFY(picture.save(folder + QStringLiteral("/selected-text-menu.png")));
    }

    // ---- last: the log window goes ----

    void closingTheLogWindowTellsTheManagerOnce()
    {
        // The pointer becomes null when the window is deleted, which is how the test sees the
        // deletion.
        QPointer<VesCalcTextWindow> log = app()->logWindow.data();
        QVERIFY(log);
        // Starts from zero, so only the closing done here is counted.
        gLogWindowClosings = 0;
        log->quitRequested = true;
        QVERIFY(WindowManager::frameOf(log)->close());
        QCOMPARE(gLogWindowClosings, 0);  // deferred deletion
        // The manager is told when the window is destroyed, not when it closes, so the count
        // reaches 1 only after this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!log);
        QCOMPARE(gLogWindowClosings, 1);
    }
};

// The graph program with a window manager that counts the log window's closing.
class TestApplication : public VespolarApplication
{
public:
    using VespolarApplication::VespolarApplication;

    // Both globals must point to the same manager, one for the general and one for the graph
    // program's interface. They are set before the menu is made, so code that runs during its
    // creation can already reach the manager.
    void createWindowManager() override
    {
        auto* manager = new CountingWindowManager;
        gWindowManager = manager;
        gVespolarWindowManager = manager;
        manager->createWindowMenu();
    }
};

int main(int argc, char** argv)
{
    TestApplication application(QStringLiteral("Vespolar"), argc, argv);
    application.createTextSearch();
    setUpGraphTestApplication(application);
    // Keeps the second text of each warning for the whole run, so that tests can count warnings
    // without answering a message box.
    GraphDocument::setWarningHandler([](const QString&, const QString& text) { gWarnings << text; });
    TextWindowsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textwindows.moc"
