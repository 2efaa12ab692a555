// The Program menu: its fixed part, program items, submenus and extra menus,
// running a chosen program, the lists, reloading and the preferences dialog.

#include "CalcTestLayer.h"

#include "calculator/ProgrammingPreferencesDialog.h"
#include "framework/FileMenu.h"
#include "interpreter/MacroTypes.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A program-list entry as the loader makes it: a program (tokens given) or a delimiter.
void addEntry(const QString& title, int flavour, bool runnable = false)
{
    // The entry is filled in completely before it is moved into gMacro->programs, because the
    // local pointer is null after the move.
    auto program = std::make_unique<Program>();
    program->isProgram = 1;
    program->flavour = flavour;
    program->menuTitle = title;
    int id = 0;
    // The symbol is looked up for the whole title, key part included, so "Average/K" gets its id
    // under that full text and not under "Average".
    gMacro->GetSymbolID(title.toLatin1(), &id);
    program->nameId = id;
    // One byte is enough here, since the tests that build entries this way only look at the menu
    // and never trigger the item.
    if (runnable)
        program->tokens = QByteArray("x");
    gMacro->programs.push_back(std::move(program));
}

// Flattens a menu into one comparable list. A separator becomes "-" and a submenu shows as its
// title, so the contents of a submenu need a second call on that submenu.
QStringList itemTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

void writeFile(const QString& path, const QByteArray& text)
{
    // The QFile closes, and so flushes, when it goes out of scope on return. The text is therefore
    // on disk before the caller starts a load.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The program item with the given text, in any program menu or submenu.
QAction* programItem(const QString& text, QMenu* menu = nullptr)
{
    // Searches depth first and returns the first match, or null if there is none. A null menu
    // means the Program menu, which is how the tests start it; the recursion passes each submenu.
    // Extra menus in the menu bar are not searched.
    for (QAction* action : (menu ? menu : gProgramManager->programMenu)->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* found = programItem(text, action->menu()))
                return found;
    }
    return nullptr;
}

// The expected start of the Program menu, in order. Its length, 5, must agree with
// firstProgramItem, and fixedPart() finds the list submenu at index 3, so adding or moving an
// entry here affects both checks.
const QStringList kFixedPart = {QStringLiteral("Load or Evaluate"), QStringLiteral("-"),
                                QStringLiteral("Programming Preferences..."), QStringLiteral("&List"),
                                QStringLiteral("Reload Plug-Ins")};

} // namespace

// Tests the path from loaded programs to menu items and back to a run. Some tests push entries
// straight into gMacro->programs or call Evaluate, and then must call rebuildProgramMenu()
// themselves; others point VESPOLAR_PLUGIN_FOLDER at a temporary folder and let LoadPlugIns() do
// both steps. The tests share the global interpreter, menu manager, text buffer and log window,
// which init() and cleanup() set up and take down around each one.
class ProgramManagerTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function and every data row, so each
    // row also starts from a newly started layer.
    void init() { calclayer::start(); }
    void cleanup()
    {
        // The variable belongs to the whole process. Clearing it here, and not at the end of the
        // tests that set it, also covers a test that returned early on a failed check; otherwise a
        // later load would look in a folder that is already deleted.
        qunsetenv("VESPOLAR_PLUGIN_FOLDER");
        calclayer::tearDown();
    }

    void fixedPart()
    {
        QCOMPARE(itemTexts(gProgramManager->programMenu), kFixedPart);
        QCOMPARE(gProgramManager->programMenu->title(), QStringLiteral("&Program"));
        QMenu* list = gProgramManager->programMenu->actions().at(3)->menu();
        QVERIFY(list);
        QCOMPARE(itemTexts(list), (QStringList{QStringLiteral("Plug-In Programs and Functions"),
                                               QStringLiteral("Built-In Functions"),
                                               QStringLiteral("Global Variables")}));
        // Index 5 is the first place after the fixed entries. With programs loaded, the separator
        // that opens the program part stands there.
        QCOMPARE(gProgramManager->firstProgramItem, 5);
        // Extra menus begin at index 1 of this list, as extraMenuComesAndGoes() relies on, so a
        // size of 1 means there are none.
        QCOMPARE(gProgramManager->menus.size(), 1);
    }

    // The program list is flat, and start and end delimiters give it its nesting. Here the three
    // entries between the delimiters of "Tools" become its items, while the delimiters themselves
    // do not appear as items.
    void programsInASubmenu()
    {
        addEntry(QStringLiteral("Tools"), ProgramManager::kSubmenuStart);
        addEntry(QStringLiteral("Average/K"), 3, true);
        // A title of "-" turns into a separator even though this entry has tokens like a program.
        addEntry(QStringLiteral("-"), 3, true);
        addEntry(QStringLiteral("Plain"), 3, true);
        addEntry(QStringLiteral("EndOfSubMenu"), ProgramManager::kSubmenuEnd);
        // A start directly followed by its end leaves nothing behind: the expected menu below ends
        // with "Tools" and has no "Empty".
        addEntry(QStringLiteral("Empty"), ProgramManager::kSubmenuStart);
        addEntry(QStringLiteral("EndOfSubMenu"), ProgramManager::kSubmenuEnd);
        gProgramManager->rebuildProgramMenu();

        QCOMPARE(itemTexts(gProgramManager->programMenu), (kFixedPart + QStringList{"-", "Tools"}));
        QMenu* tools = gProgramManager->programMenu->actions().last()->menu();
        QVERIFY(tools);
        QCOMPARE(itemTexts(tools), (QStringList{"Average", "-", "Plain"}));
        // "Average/K" is split into the item text "Average" and the shortcut. QKeySequence ignores
        // the case of modifier names, so "CTRL+K" and "Ctrl+K" compare equal.
        QCOMPARE(tools->actions().first()->shortcut(), QKeySequence(QStringLiteral("CTRL+K")));

        // Rebuilding gives the same menu, not a second copy.
        gProgramManager->rebuildProgramMenu();
        QCOMPARE(itemTexts(gProgramManager->programMenu), (kFixedPart + QStringList{"-", "Tools"}));
    }

    void extraMenuComesAndGoes()
    {
        // The spy counts only signals sent after it is made, so it has to exist before the first
        // rebuild. The count goes to 1 when the menu appears and to 2 when it goes.
        QSignalSpy changed(gProgramManager, &ProgramManager::menuBarChanged);
        // kMenuStart opens a menu in the menu bar where kSubmenuStart opens one inside the Program
        // menu. Both are closed by the same kSubmenuEnd.
        addEntry(QStringLiteral("Tools"), ProgramManager::kMenuStart);
        addEntry(QStringLiteral("Run"), 3, true);
        addEntry(QStringLiteral("EndOfSubMenu"), ProgramManager::kSubmenuEnd);
        gProgramManager->rebuildProgramMenu();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(gProgramManager->menus.size(), 2);
        QCOMPARE(gProgramManager->menus.at(1)->objectName(), QStringLiteral("Tools"));

        // The main window shows it in front of Window and Help.
        QCOMPARE(calclayer::menuTitles(gVesCalcMainWindow),
                 (QStringList{"&File", "&Edit", "&Search", "F&ormat", "&Program", "Tools", "&Window", "&Help"}));

        // Emptying the list is not enough by itself; the rebuild after it takes the extra menu out
        // of both the manager's list and the main window.
        gMacro->programs.clear();
        gProgramManager->rebuildProgramMenu();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(gProgramManager->menus.size(), 1);
        QCOMPARE(itemTexts(gProgramManager->programMenu), kFixedPart);
        QVERIFY(!calclayer::menuTitles(gVesCalcMainWindow).contains(QStringLiteral("Tools")));
    }

    // One to four characters after the slash form a key. The last one is the key itself, with its
    // case kept, and their number picks the modifiers: 1 gives CTRL, 2 CTRL+SHIFT, 3 CTRL+ALT, 4
    // CTRL+SHIFT+ALT. So "Fit/xyZ" has three and gives CTRL+ALT+Z, whatever x and y are. With no
    // slash, nothing after it or five characters, the title stays whole and the key is empty.
    void extractCmdKeyFromName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("one") << "Average/G" << "Average" << "CTRL+G";
        QTest::newRow("three") << "Fit/xyZ" << "Fit" << "CTRL+ALT+Z";
        QTest::newRow("two") << "A/bc" << "A" << "CTRL+SHIFT+c";
        QTest::newRow("four") << "A/bcde" << "A" << "CTRL+SHIFT+ALT+e";
        QTest::newRow("lower case") << "Plot/p" << "Plot" << "CTRL+p";
        QTest::newRow("no slash") << "abcd" << "abcd" << "";
        QTest::newRow("five after slash") << "X/abcde" << "X/abcde" << "";
        QTest::newRow("nothing after slash") << "X/" << "X/" << "";
    }

    void extractCmdKeyFromName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, key);
        // The call takes the title by reference and cuts the key part off it, so the name can be
        // compared only after this line.
        QCOMPARE(ProgramManager::extractCmdKeyFromName(title), key);
        QCOMPARE(title, name);
    }

    // Follows one program from its source text through its menu item to its output, first with a
    // calculator window in front and then with the log in front.
    void chosenProgramWritesToTheFrontCalculatorWindow()
    {
        QString text = QStringLiteral("program Hello { print(\"hi\"); }\n");
        gMacro->Evaluate(text);
        gProgramManager->rebuildProgramMenu();
        QAction* item = gProgramManager->programMenu->actions().last();
        QCOMPARE(item->text(), QStringLiteral("Hello"));

        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("top\n"));
        // The cursor goes to the top on purpose. The output "hi" is expected after "top" and its
        // line break, which shows that it goes to the end of the text and not to the cursor.
        window->editor->setCursorPosition(0, 0);
        item->trigger();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("top\nhi"));
        // A finished run must bring the nesting count back to 0, because a count above 0 blocks
        // later runs and reloads.
        QCOMPARE(gMacro->runNesting, 0);

        // With no calculator window in front the output goes to the log.
        delete window;
        gWindowManager->setFrontWindow(calclayer::logWindow());
        const QString logBefore = calclayer::logWindow()->editor->toPlainText();
        // The item carries the program's id as its data, and that id is all runProgramWithID()
        // needs. The item is still valid here since the menu has not been rebuilt since it was
        // fetched.
        gProgramManager->runProgramWithID(item->data().toInt());
        QCOMPARE(calclayer::logWindow()->editor->toPlainText(), logBefore + QStringLiteral("hi"));
    }

    void nothingRunsDuringARun()
    {
        QString text = QStringLiteral("program Hello { print(\"hi\"); }\n");
        gMacro->Evaluate(text);
        gProgramManager->rebuildProgramMenu();
        const int id = gProgramManager->programMenu->actions().last()->data().toInt();
        const QString logBefore = calclayer::logWindow()->editor->toPlainText();
        // Setting the count by hand imitates a program in progress. The refused call must leave it
        // at 1, neither raising it nor setting it back to 0.
        gMacro->runNesting = 1;
        gProgramManager->runProgramWithID(id);
        QCOMPARE(gMacro->runNesting, 1);
        gMacro->runNesting = 0;
        QCOMPARE(calclayer::logWindow()->editor->toPlainText(), logBefore);
        // Output could also have been gathered without being flushed. An unchanged log would not
        // show that, so the buffer is checked as well.
        QVERIFY(gTextBuffer->pending().isEmpty());
    }

    void listsGoToTheLog()
    {
        VesCalcTextWindow* window = calclayer::newWindow();
        // Output is first directed to an ordinary window. The lists must reach the log in spite of
        // that, and the window must still be empty at the end.
        gTextBuffer->setWriteToWindow(window);
        const QString before = calclayer::logWindow()->editor->toPlainText();
        gProgramManager->listFunctions();
        gProgramManager->listPrograms();
        gProgramManager->listGlobals();
        const QString log = calclayer::logWindow()->editor->toPlainText();
        QVERIFY(log.size() > before.size());
        QVERIFY(log.contains(QStringLiteral("Built In Functions")));
        QVERIFY(log.contains(QStringLiteral("Plug-In Programs and Functions")));
        QVERIFY(log.contains(QStringLiteral("Global Variables")));
        QVERIFY(window->editor->toPlainText().isEmpty());
    }

    // A folder inside the plug-in folder becomes a submenu with the folder's name. The item takes
    // its name from the program, "Greet", and not from the file, "greet.vptx".
    void reloadBuildsTheMenuFromThePlugInFolder()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Tools")));
        QFile file(folder.filePath(QStringLiteral("Tools/greet.vptx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("program Greet { print(\"hello\"); }\n");
        // The file object lives until the end of the test, so it must be closed here for the
        // loader to find the text on disk.
        file.close();
        qputenv("VESPOLAR_PLUGIN_FOLDER", QFile::encodeName(folder.path()));

        // No rebuild is called here: loading reads the files and builds the menu in one step.
        gProgramManager->LoadPlugIns();
        QCOMPARE(itemTexts(gProgramManager->programMenu), (kFixedPart + QStringList{"-", "Tools"}));
        QMenu* tools = gProgramManager->programMenu->actions().last()->menu();
        QVERIFY(tools);
        QCOMPARE(itemTexts(tools), QStringList{QStringLiteral("Greet")});
    }

    // Two kinds of clash are set up. "Squares/Q" meets the Ctrl+Q of the Quit item, and "Second/K"
    // meets the Ctrl+K that "First/K" from the same file has already taken. The earlier owner
    // keeps the key, and the later program stays in the menu without one.
    void shortcutsAlreadyTakenAreNotGiven()
    {
        QTemporaryDir folder;
        const QString squares = folder.filePath(QStringLiteral("squares.vptx"));
        writeFile(squares, "program \"Squares/Q\" { print(1); }\n");
        writeFile(folder.filePath(QStringLiteral("twins.vptx")),
                  "program \"First/K\" { print(1); }\nprogram \"Second/K\" { print(2); }\n");
        qputenv("VESPOLAR_PLUGIN_FOLDER", QFile::encodeName(folder.path()));
        // The reports are looked for in the log, so the log is made the write-to window before
        // loading.
        gTextBuffer->makeLogTheWriteToWindow();

        gProgramManager->LoadPlugIns();
        QAction* squaresItem = programItem(QStringLiteral("Squares"));
        QAction* firstItem = programItem(QStringLiteral("First"));
        QAction* secondItem = programItem(QStringLiteral("Second"));
        QVERIFY(squaresItem && firstItem && secondItem);
        QCOMPARE(squaresItem->shortcut(), QKeySequence());
        QCOMPARE(firstItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
        QCOMPARE(secondItem->shortcut(), QKeySequence());
        QCOMPARE(gVesCalcMainWindow->fileMenu->quitItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

        const QString report = QStringLiteral("Shortcut Ctrl+Q of program \"Squares\" in %1 is already used; "
                                              "the program has no shortcut.")
                                   .arg(squares);
        // Reads the log anew at each call and counts how often the full sentence occurs. The log
        // keeps its old text, so the expected counts run 1 after the load, still 1 after a rebuild
        // and 2 after the reload.
        auto reports = [&report] { return calclayer::logWindow()->editor->toPlainText().count(report); };
        QCOMPARE(reports(), 1);
        QVERIFY(calclayer::logWindow()->editor->toPlainText().contains(
            QStringLiteral("Shortcut Ctrl+K of program \"Second\"")));
        // Once per load: a rebuild alone says nothing new, a reload says it again.
        gProgramManager->rebuildProgramMenu();
        QCOMPARE(reports(), 1);
        gProgramManager->LoadPlugIns();
        QCOMPARE(reports(), 2);
    }

    // One file of two fails. The log must name the failing file once, on the line directly above
    // its error message, and the program of the other file must still reach the menu.
    void aFileThatFailsToLoadIsNamedBeforeItsReport()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Tools")));
        const QString broken = folder.filePath(QStringLiteral("Tools/broken.vptx"));
        // C written without the directive, read as Pascal.
        writeFile(broken, "program \"Broken\" { print(1); }\n");
        writeFile(folder.filePath(QStringLiteral("Tools/fine.vptx")), "LocalLanguage C\nprogram Fine { print(1); }\n");
        qputenv("VESPOLAR_PLUGIN_FOLDER", QFile::encodeName(folder.path()));
        gTextBuffer->makeLogTheWriteToWindow();
        // Flavour 0 is the Pascal reading that makes broken.vptx fail. The file fine.vptx carries
        // its own LocalLanguage line and loads in spite of this default.
        gMacro->defaultFlavour = 0;

        gProgramManager->LoadPlugIns();
        const QStringList lines = calclayer::logWindow()->editor->toPlainText().split(QLatin1Char('\n'));
        const qsizetype at = lines.indexOf(QStringLiteral("In plug-in file %1:").arg(broken));
        // On failure the whole log is printed. The next check makes sure that a line follows, so
        // that at(at + 1) stays inside the list.
        QVERIFY2(at >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(at + 1 < lines.size());
        QVERIFY(lines.at(at + 1).startsWith(QStringLiteral("Function or program name expected")));
        QCOMPARE(lines.filter(QStringLiteral("In plug-in file")).size(), 1);
        QVERIFY(programItem(QStringLiteral("Fine")));
    }

    void reloadIsRefusedDuringARun()
    {
        int beeps = 0;
        calclayer::app()->beeper = [&beeps] { ++beeps; };
        QString text = QStringLiteral("program Hello { print(\"hi\"); }\n");
        gMacro->Evaluate(text);
        const std::size_t loaded = gMacro->programs.size();

        QString seen;
        // The warning box blocks LoadPlugIns() until it is closed, so the answer has to be
        // arranged before the call.
        ModalAnswerer answerer;
        answerer.pressReturn(calclayer::recordBox(&seen));
        gMacro->runNesting = 1;
        gProgramManager->LoadPlugIns();
        gMacro->runNesting = 0;
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(seen, QStringLiteral("Warning|Plug-ins cannot be reloaded while a program is running."));
        QCOMPARE(beeps, 1);
        // An unchanged number of programs shows that the refusal comes before the loaded programs
        // are thrown away.
        QCOMPARE(gMacro->programs.size(), loaded);
    }

    // Every setting starts with a value different from the one entered later: flavour 1 becomes 2,
    // declarations go from required to not required, degrees become radians and 7 figures become
    // 12. A setting that is not stored therefore shows up.
    void preferencesDialogLoadsAndStores()
    {
        gMacro->defaultFlavour = 1;
        gMacro->declarationsRequired = true;
        gMacro->degrees = true;
        calclayer::app()->significantFigures = 7;

        QStringList loaded;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&loaded](QWidget* modal) {
            auto* dialog = qobject_cast<ProgrammingPreferencesDialog*>(modal);
            if (!dialog)
                return;
            // The state is recorded before the callback changes anything, so it shows what the
            // dialog loaded from the settings. A checked button gives "1". If the modal is some
            // other widget, the list stays empty and the comparison below fails.
            loaded << QString::number(dialog->flavourButtons().at(1)->isChecked())
                   << QString::number(dialog->declarationRequired()->isChecked())
                   << QString::number(dialog->degreesButton()->isChecked()) << dialog->sigFigsText()->text();
            dialog->flavourButtons().at(2)->setChecked(true);
            dialog->declarationRequired()->setChecked(false);
            dialog->radiansButton()->setChecked(true);
            dialog->sigFigsText()->setText(QStringLiteral("12"));
        });
        gProgramManager->programmingPreferences();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(loaded, (QStringList{"1", "1", "1", "7"}));
        QCOMPARE(int(gMacro->defaultFlavour), 2);
        QVERIFY(!gMacro->declarationsRequired);
        QVERIFY(!gMacro->degrees);
        QCOMPARE(int(calclayer::app()->significantFigures), 12);
        QVERIFY(!calclayer::app()->dialogShowing);
    }

    // The bounds are 2 and 20, so 1 becomes 2 and 25 becomes 20. An empty field and a word are not
    // refused but end at the lower bound, 2, with the same warning.
    void outOfRangeFiguresWarnAndTakeTheNearestBound_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::newRow("one") << "1" << 2;
        QTest::newRow("twenty-five") << "25" << 20;
        QTest::newRow("empty") << "" << 2;
        QTest::newRow("not a number") << "six" << 2;
    }

    void outOfRangeFiguresWarnAndTakeTheNearestBound()
    {
        QFETCH(QString, typed);
        QFETCH(int, expected);
        QString seen;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [typed](QWidget* modal) {
            if (auto* dialog = qobject_cast<ProgrammingPreferencesDialog*>(modal))
                dialog->sigFigsText()->setText(typed);
        });
        // Answers are given in the order they are arranged: first OK in the preferences dialog,
        // then Return in the warning box that OK brings up.
        answerer.pressReturn(calclayer::recordBox(&seen));
        gProgramManager->programmingPreferences();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(seen, QStringLiteral("Warning|Value entered for significant figures is out of range ( 2 - 20 ).\n"
                                      "The nearest valid setting will be used instead."));
        QCOMPARE(int(calclayer::app()->significantFigures), expected);
    }
};

// The class is declared in a .cpp file, so the .moc file has to be included below it; the
// generated code needs the full class declaration.
VESPOLAR_CALC_TEST_MAIN(ProgramManagerTest)
#include "tst_programmanager.moc"
