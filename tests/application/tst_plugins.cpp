// Plug-in programs of the graph program: the roles their titles give, the Program menu, the
// reload with its shutdown programs, and the program toolbar window with its toolbars.

#include "application/VespolarApplication.h"
#include "calculator/ProgramManager.h"
#include "calculator/VesCalcTextWindow.h"
#include "digitizer/Digitizer.h"
#include "framework/Settings.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphMacro.h"
#include "graph-commands/GraphMacroToolbar.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarWindowManager.h"
#include "interpreter/Macro.h"

#include "GraphTestApplication.h"
#include "StoreHelpers.h"
#include "support/ModalAnswerer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The test that uses this counter sets it to zero itself before the reload it watches.
int deletedDigitizers = 0;

// The macro holds this object through its base class, so the count in the destructor shows whether
// a reload really destroyed the digitizer.
class FakeDigitizer : public Digitizer
{
public:
    ~FakeDigitizer() override { ++deletedDigitizers; }
};

// The plug-ins of every test, one file per program in load order.
const QList<QPair<const char*, const char*>> kPlugIns = {
    {"1.vptx", "program \"*importText\" { print(\"import ran\"); }\n"},
    {"2.vptx", "program \"*ExportMy Format\" { print(\"export A ran\"); }\n"},
    {"3.vptx", "program \"*ExportMy Format (*.myf)\" { print(\"export B ran\"); }\n"},
    {"4.vptx", "program \"*Shutdown Save\" { print(\"shutdown ran\"); }\n"},
    {"5.vptx", "program \"*ToolbarTools\" { SetToolbarName(\"Acq\"); AddToToolbar(\"Run\");"
               " AddStopButtonToToolbar(\"Average\"); }\n"},
    {"6.vptx", "program \"*ToolbarMore\" { AddToToolbar(\"Average\"); }\n"},
    {"7.vptx", "program \"Average\" { print(\"average ran\"); }\n"},
    {"8.vptx", "program \"Run/\" { clicked = ClickedButtonToolbarName(); runs = runs + 1; }\n"
               "runs = 0; clicked = \"\"; loading = LoadingPlugIns();\n"},
};

// The parent folder is created first, since a name such as Tools/count.vptx lies in a subfolder.
// QVERIFY leaves just this helper on failure: the test is marked failed but the caller goes on.
// The file is closed when the function returns, so a following reload reads the full text.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

GraphMacro& macro() { return *gGraphMacro; }

// The match is on the title kept after loading, so the program written as "*ToolbarTools" is found
// as "Tools". Empty entries are skipped. The macro keeps ownership, so the pointer must not be
// used once its entry is gone.
Program* program(const QString& title)
{
    for (const auto& p : macro().programs) {
        if (p && p->menuTitle == title)
            return p.get();
    }
    return nullptr;
}

// The log collects output across tests, so callers compare the count of a message before and after
// an action instead of expecting a fixed number.
QString logText() { return calcApp()->logWindow->editor->toPlainText(); }

// The first global of that name is converted to a double: a Bool becomes 1 or 0, an Int its value,
// and any other type is read as a double. A missing name gives NaN, which does not equal the
// numbers the tests expect, so a missing global fails the comparison.
double global(const QByteArray& name)
{
    for (qint32 i = 0; i < macro().globalCount; ++i) {
        const StackRecord& record = macro().globalStack[std::size_t(i)];
        if (macro().symbolName(record.nameId) == name) {
            const Variable& v = record.variable;
            if (v.type.code == VariableType::Bool)
                return v.value.boolValue ? 1 : 0;
            return v.type.code == VariableType::Int ? v.value.intValue : v.value.doubleValue;
        }
    }
    return qQNaN();
}

// The marker for a missing string differs from an empty one. clickRunsTheProgramWhenIdle needs
// that difference, because there an empty toolbar name is the right answer.
QString globalString(const QByteArray& name)
{
    for (qint32 i = 0; i < macro().globalCount; ++i) {
        const StackRecord& record = macro().globalStack[std::size_t(i)];
        if (macro().symbolName(record.nameId) == name && record.variable.value.string)
            return *record.variable.value.string;
    }
    return QStringLiteral("<none>");
}

// The range is half open and cut off at the end of the menu: 0 to 8 gives at most items 0 to 7.
// Separators appear as a dash.
QStringList itemTexts(const QMenu* menu, int from, int to)
{
    QStringList texts;
    const QList<QAction*> actions = menu->actions();
    for (int i = from; i < to && i < actions.size(); ++i)
        texts << (actions.at(i)->isSeparator() ? QStringLiteral("-") : actions.at(i)->text());
    return texts;
}

// value() returns null for an index outside the list, where at() would assert.
GraphMacroToolbar* toolbar(int index) { return macro().programToolbars.value(index); }

// The toolbar keeps guarded pointers, so a button deleted without being taken off the list shows
// up here as "<gone>".
QStringList buttonNames(const GraphMacroToolbar* toolbar)
{
    QStringList names;
    for (const QPointer<QToolButton>& button : toolbar->buttons())
        names << (button ? button->objectName() : QStringLiteral("<gone>"));
    return names;
}

// The buttons in the order the layout shows them.
QStringList layoutOrder(GraphMacroToolbar* toolbar)
{
    // This reads the layout itself, not the toolbar's own list, so the two can be checked against
    // each other. The cast skips layout items that are not buttons; a missing layout gives an
    // empty list.
    QStringList names;
    auto* layout = toolbar->findChild<QLayout*>(QStringLiteral("toolbarLayout"));
    for (int i = 0; layout && i < layout->count(); ++i) {
        if (auto* button = qobject_cast<QToolButton*>(layout->itemAt(i)->widget()))
            names << button->objectName();
    }
    return names;
}

// Windows released with deleteLater() still exist until their deferred deletion is handled, so
// this is forced first. Otherwise a replaced window would be counted beside its successor. Hidden
// windows count as well.
int toolbarWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QStringLiteral("toolbarWindow"))
            ++count;
    }
    return count;
}

// The press goes to the main window wherever the point lies, and its local position is constant.
// What the application makes of it can therefore depend on the global position alone. sendEvent()
// returns after the event is handled.
void press(const QPoint& global)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(gVespolarMainWindow, &event);
}

} // namespace

class PlugInsTest : public QObject
{
    Q_OBJECT

private:
    // The folder lives as long as the test object, so every reload without an argument can return
    // to it.
    QTemporaryDir folder;

    // Loads the given plug-in folder, or the fixture's.
    void reload(const QString& path = QString())
    {
        // The variable stays set for the whole process. A test that loads another folder must
        // therefore call reload() again before it ends, or later tests would work with the wrong
        // programs.
        qputenv("VESPOLAR_PLUGIN_FOLDER", QFile::encodeName(path.isEmpty() ? folder.path() : path));
        gProgramManager->LoadPlugIns();
        // Deferred deletions are carried out here, so guarded pointers to the old toolbar window
        // and its toolbars are null when reload() returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        // The store is emptied before the first load because toolbars read their remembered popup
        // choice from it when they are made.
        clearStore();
        for (const auto& [name, text] : kPlugIns)
            writeFile(folder.filePath(QString::fromLatin1(name)), text);
        reload();
    }

    void rolesFollowTheTitles_data()
    {
        // Kind 1 is an ordinary program, 2 an import, 3 an export, 4 a shutdown and 5 a toolbar
        // program. For example, "*importText" is kept as "Text" with kind 2, so the prefix is
        // recognised in either case.
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("kind");
        QTest::newRow("import, lower case") << "Text" << 2;
        // An export title without an extension gets empty parentheses: "*ExportMy Format" becomes
        // "My Format ()". This keeps it apart from the second export program, whose title carries
        // "(*.myf)".
        QTest::newRow("export") << "My Format ()" << 3;
        QTest::newRow("export with extension") << "My Format (*.myf)" << 3;
        QTest::newRow("shutdown keeps its prefix") << "*Shutdown Save" << 4;
        QTest::newRow("toolbar") << "Tools" << 5;
        QTest::newRow("toolbar 2") << "More" << 5;
        QTest::newRow("ordinary") << "Average" << 1;
        QTest::newRow("ordinary with slash") << "Run/" << 1;
    }

    void rolesFollowTheTitles()
    {
        QFETCH(QString, title);
        QFETCH(int, kind);
        const Program* p = program(title);
        QVERIFY2(p, qPrintable(title));
        // Despite its name isProgram holds the kind as a number, so it is compared as an int and
        // not as a flag.
        QCOMPARE(int(p->isProgram), kind);
    }

    void filtersAndMenuListTheirPrograms()
    {
        VespolarApplication* app = vespolarApp();
        QCOMPARE(macro().importFilterTitles, QStringList{"Text"});
        QCOMPARE(app->importFilterTexts(), QStringList{"Text"});
        QCOMPARE(app->importPrograms.keys(), QStringList{"Text"});
        // The application's maps lead from the title to the program's nameId, which is also the id
        // that the menu items carry.
        QCOMPARE(app->importPrograms.value("Text"), program("Text")->nameId);
        QCOMPARE(macro().exportFilterTitles, (QStringList{"My Format ()", "My Format (*.myf)"}));
        QCOMPARE(app->exportPrograms.size(), 2);
        QCOMPARE(app->exportPrograms.value("My Format ()"), program("My Format ()")->nameId);
        QCOMPARE(app->exportPrograms.value("My Format (*.myf)"), program("My Format (*.myf)")->nameId);

        // The two export titles share their beginning. Running one must add exactly one line from
        // it and none from the other, so the lookup has to use the full title.
        const qsizetype before = logText().count("export A ran");
        app->runExportProgram(QStringLiteral("My Format ()"));
        QCOMPARE(logText().count("export A ran"), before + 1);
        QVERIFY(!logText().contains("export B ran"));

        // Only the two ordinary programs follow the fixed items.
        QMenu* menu = gProgramManager->programMenu;
        QList<int> ids;
        // Entries without data are passed over. Of the eight plug-ins, one import, two exports,
        // one shutdown and two toolbar programs stay out of the menu, which leaves Average and
        // Run/ in load order.
        for (QAction* action : menu->actions().mid(gProgramManager->firstProgramItem)) {
            if (action->data().isValid())
                ids << action->data().toInt();
        }
        QCOMPARE(ids, (QList<int>{program("Average")->nameId, program("Run/")->nameId}));
    }

    void programMenuHasItsFixedItems()
    {
        QMenu* menu = gProgramManager->programMenu;
        QCOMPARE(menu->title(), QStringLiteral("&Program"));
        QCOMPARE(menu->objectName(), QStringLiteral("&Program"));
        // Separators count too: six commands and two separators make 8, the index at which the
        // programs begin.
        QCOMPARE(gProgramManager->firstProgramItem, 8);
        QCOMPARE(itemTexts(menu, 0, 8),
                 (QStringList{"Load or Evaluate", "-", "Programming Preferences...", "Reload Plug-Ins", "-",
                              "List Built-In Functions", "List Plug-In Programs", "List Global Variables"}));
        QVERIFY(gProgramManager->menus.contains(menu));

        // Keypad Enter runs the first item; Return does not.
        QMainWindow window;
        // The key tests need the menu's actions on a shown, active window, so the shared menu is
        // lent to a temporary one.
        window.menuBar()->addMenu(menu);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        QSignalSpy evaluated(menu->actions().at(0), &QAction::triggered);
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(evaluated.count(), 0);
        QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(evaluated.count(), 1);
        // The menu is taken off the bar before the temporary window goes; addMenu() did not hand
        // over its ownership.
        window.menuBar()->clear();
    }

    void submenuProgramRunsOncePerClick()
    {
        QTemporaryDir other;
        // The subfolder becomes a submenu of the same name. The line after the program sets the
        // counter to 0 at load time, so one click must give 1, and a program run twice would give
        // 2.
        writeFile(other.filePath("Tools/count.vptx"), "program \"Tally\" { tallied = tallied + 1; }\ntallied = 0;\n");
        reload(other.path());
        QMenu* tools = nullptr;
        for (QAction* action : gProgramManager->programMenu->actions()) {
            if (action->menu() && action->text() == QStringLiteral("Tools"))
                tools = action->menu();
        }
        QVERIFY(tools);
        tools->actions().value(0)->trigger();
        QCOMPARE(global("tallied"), 1.0);
        reload();
    }

    void reloadRenewsEverything()
    {
        // The fixture stored LoadingPlugIns() while its file was being loaded, hence 1. The same
        // call evaluated afterwards gives 0.
        QCOMPARE(global("loading"), 1.0);
        macro().Evaluate(QStringLiteral("after = LoadingPlugIns();"));
        QCOMPARE(global("after"), 0.0);

        macro().digitizer.reset(new FakeDigitizer);
        // The counter is cleared after the fake is installed, so that it counts just what the
        // reload deletes.
        deletedDigitizers = 0;
        const QPointer<GraphMacroToolbarWindow> oldWindow = macro().toolbarWindow;
        const QPointer<GraphMacroToolbar> oldToolbar = toolbar(0);
        QSignalSpy finished(gProgramManager, &ProgramManager::FinishedProgram);
        const qsizetype before = logText().count("shutdown ran");

        reload();
        QCOMPARE(logText().count("shutdown ran"), before + 1);
        // The log keeps its text through the reload, and the shutdown program's line is the last
        // one in it.
        QVERIFY(logText().trimmed().endsWith("shutdown ran"));
        QCOMPARE(deletedDigitizers, 1);
        QVERIFY(!macro().digitizer);
        QVERIFY(finished.count() >= 1);
        // Guarded pointers prove that the old window and toolbar were destroyed, which comparing
        // addresses could not do, since a new object may get an old address.
        QVERIFY(!oldWindow && !oldToolbar);
        QVERIFY(macro().toolbarWindow);
        QCOMPARE(toolbar(0)->popup()->count(), 2);
        QCOMPARE(toolbar(0)->popup()->itemText(1), QStringLiteral("More"));
        QCOMPARE(buttonNames(toolbar(0)), (QStringList{"Run", "Average"}));
        QCOMPARE(global("loading"), 1.0);
        QCOMPARE(toolbarWindows(), 1);
    }

    void reloadDuringARunChangesNothing()
    {
        const QPointer<GraphMacroToolbarWindow> window = macro().toolbarWindow;
        const QPointer<GraphMacroToolbar> first = toolbar(0);
        const qsizetype before = logText().count("shutdown ran");
        QString caption;
        QString text;
        ModalAnswerer answerer(5000);
        // The texts are copied while the message box is still open, because it may be gone when
        // LoadPlugIns() returns.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            caption = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text = box->text();
        });
        // Raising the nesting count by hand stands for a running program. It must come down again
        // right after the call, or later clicks and reloads would be refused.
        ++macro().runNesting;
        gProgramManager->LoadPlugIns();
        --macro().runNesting;
        QVERIFY(answerer.allAnswered());
        QCOMPARE(caption, QStringLiteral("Warning"));
        QCOMPARE(text, QStringLiteral("Plug-ins cannot be reloaded while a program is running."));
        QCOMPARE(logText().count("shutdown ran"), before);
        // The same objects must still be in place. A refused reload may not run the shutdown
        // program or replace the toolbars first and give up afterwards.
        QCOMPARE(macro().toolbarWindow, window);
        QCOMPARE(toolbar(0), first);
        QCOMPARE(toolbarWindows(), 1);
    }

    void toolbarWindowInBothModes_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("single main window") << true;
        QTest::newRow("separate windows") << false;
    }

    void toolbarWindowInBothModes()
    {
        QFETCH(bool, single);
        // The interface is toggled only when it differs from the row's mode, so the rows do not
        // depend on the mode they start in.
        if (gWindowManager->singleMainWindow != single)
            gWindowManager->toggleUserInterface();
        VespolarApplication* app = vespolarApp();
        app->fNumberOfToolbars = 3;
        // The flag is cleared so that the later check shows createGraphMacroToolbars() setting it.
        gVespolarWindowManager->fGraphMacroToolbarActive = false;
        app->createGraphMacroToolbars();

        GraphMacroToolbarWindow* window = macro().toolbarWindow;
        QVERIFY(window);
        QCOMPARE(toolbarWindows(), 1);
        QCOMPARE(window->objectName(), QStringLiteral("toolbarWindow"));
        auto* layout = qobject_cast<QVBoxLayout*>(window->layout());
        QVERIFY(layout);
        QCOMPARE(layout->objectName(), QStringLiteral("toolbarWindowLayout"));
        QCOMPARE(layout->count(), 3);
        QCOMPARE(macro().programToolbars.size(), 3);
        // Toolbar i must sit at place i of the layout, so the list and the screen agree on the
        // order.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(layout->itemAt(i)->widget(), toolbar(i));
        // In separate mode the toolbar window is a window of its own, although the log window is
        // its parent. In single mode it is an ordinary child inside a tool bar at the bottom of
        // the main window.
        QCOMPARE(window->isWindow(), !single);
        if (!single) {
            QCOMPARE(window->parentWidget(), static_cast<QWidget*>(calcApp()->logWindow.data()));
            QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
            QCOMPARE(window->pos(), app->macroToolbarPosition());
        } else {
            QVERIFY(qobject_cast<QToolBar*>(window->parentWidget()));
            QCOMPARE(gVespolarMainWindow->toolBarArea(static_cast<QToolBar*>(window->parentWidget())),
                     Qt::BottomToolBarArea);
        }
        QVERIFY(!window->isHidden());
        QVERIFY(gVespolarWindowManager->fGraphMacroToolbarActive);

        // The later tests count on two toolbars in a single main window, so both settings are put
        // back before the toolbars are made again.
        app->fNumberOfToolbars = 2;
        if (!gWindowManager->singleMainWindow)
            gWindowManager->toggleUserInterface();
        app->createGraphMacroToolbars();
        QCOMPARE(toolbarWindows(), 1);
    }

    void withoutToolbarProgramsTheWindowStaysHidden()
    {
        QTemporaryDir empty;
        writeFile(empty.filePath("a.vptx"), "program \"Average\" { print(1); }\n");
        // The flag starts cleared, and the reload has to leave it so because there is no toolbar
        // program to show.
        gVespolarWindowManager->fGraphMacroToolbarActive = false;
        gWindowManager->toggleUserInterface();
        reload(empty.path());
        QVERIFY(macro().toolbarWindow);
        QVERIFY(macro().toolbarWindow->isHidden());
        QCOMPARE(macro().toolbarWindow->pos(), vespolarApp()->macroToolbarPosition());
        QCOMPARE(macro().toolbarWindow->size(), QSize(50, 30));
        QVERIFY(!gVespolarWindowManager->fGraphMacroToolbarActive);
        // Both toolbars are still made, though no program fills them; it is the window that stays
        // hidden.
        QCOMPARE(macro().programToolbars.size(), 2);
        gWindowManager->toggleUserInterface();
        // The mode is restored first, so the fixture's toolbars are built again in the single main
        // window.
        reload();
    }

    void popupChoices_data()
    {
        // A null text means that the key is absent. The fixture has two toolbar programs, so items
        // 0 and 1 are valid. Toolbar 1 starts on item 1 without a stored value, while "-1", "7"
        // and text that is no number fall back to 0.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("item");
        QTest::newRow("fresh store: own index") << QString() << 1;
        QTest::newRow("stored 0") << "0" << 0;
        QTest::newRow("not a number") << "two" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("beyond the list") << "7" << 0;
    }

    void popupChoices()
    {
        QFETCH(QString, stored);
        QFETCH(int, item);
        {
            // The inner scope ends the settings object before the toolbar is made, so the
            // constructor reads the store after the write is finished.
            Settings store(gDomainName, QString::fromLatin1(kVespolarProduct));
            store.remove(GraphMacroToolbar::popupKey(1));
            if (!stored.isNull())
                store.setValue(GraphMacroToolbar::popupKey(1), stored);
        }
        GraphMacroToolbar made(1);
        QCOMPARE(made.selectedItem(), item);
        QCOMPARE(made.popup()->currentIndex(), item);
        QCOMPARE(made.popup()->objectName(), QStringLiteral("popup menu"));
        QCOMPARE(made.popup()->maximumSize(), QSize(32767, 20));
        QCOMPARE(made.font().pointSize(), 11);
        QCOMPARE(made.cursor().shape(), Qt::PointingHandCursor);
    }

    void oneToolbarProgramFallsBackToItemZero()
    {
        QTemporaryDir one;
        writeFile(one.filePath("t.vptx"), "program \"*ToolbarOnly\" { }\n");
        reload(one.path());
        QCOMPARE(toolbar(0)->selectedItem(), 0);
        // With one program the list holds item 0 alone. Toolbar 1 would start on its own index 1,
        // which is out of range, so it falls back to 0.
        QCOMPARE(toolbar(1)->selectedItem(), 0);
        reload();
        // A fresh store: each toolbar starts on the program of its own index.
        macro().deleteProgramToolbars();
        clearStore();
        // With the old toolbars gone and the store empty, the new ones take their default items
        // instead of a remembered choice.
        vespolarApp()->createGraphMacroToolbars();
        QCOMPARE(toolbar(0)->selectedItem(), 0);
        QCOMPARE(toolbar(1)->selectedItem(), 1);
        QCOMPARE(toolbar(1)->popup()->currentText(), QStringLiteral("More"));
    }

    void choosingAnotherProgramRebuildsAndIsRemembered()
    {
        GraphMacroToolbar* second = toolbar(1);
        QCOMPARE(buttonNames(second), QStringList{"Average"});
        second->popup()->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice by the
        // user, so the signal is sent by hand.
        emit second->popup()->activated(0);
        QCOMPARE(second->selectedItem(), 0);
        QCOMPARE(buttonNames(second), (QStringList{"Run", "Average"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(layoutOrder(second), (QStringList{"Run", "Average"}));

        // The next toolbar made with that index reads the choice back.
        reload();
        QCOMPARE(toolbar(1)->selectedItem(), 0);
        // The fallback of -1 tells a stored 0 from a key that was not written.
        QCOMPARE(store().readInt(QStringLiteral("/fDefaultPopupItem1"), -1), 0);
        // Toolbar 1 goes back to "More", the choice that the following tests expect, and toolbar 0
        // is filled afresh.
        toolbar(1)->toolbarPopupChanged(1);
        toolbar(0)->updateToolbar();
    }

    void toolbarCommands()
    {
        GraphMacroToolbar* built = toolbar(0);
        QCOMPARE(built->objectName(), QStringLiteral("Acq"));
        // The toolbar commands act on currentToolbar, so it has to be set before they are
        // evaluated outside a toolbar program.
        macro().currentToolbar = built;
        macro().Evaluate(QStringLiteral("ClearToolbar(); AddToToolbar(\"Run\"); AddToToolbar(\"Nothing\");"
                                        "AddToToolbar(\"Run/\"); AddToToolbar(\"Average\");"));
        // Four additions give two buttons. "Nothing" names no program, and "Run/" adds nothing
        // beside "Run", although the program's own title ends in a slash.
        QCOMPARE(layoutOrder(built), (QStringList{"Run", "Average"}));
        macro().Evaluate(QStringLiteral("RemoveFromToolbar(\"Nothing\");"));
        QCOMPARE(buttonNames(built), (QStringList{"Run", "Average"}));
        // The next button goes after the ones left.
        macro().Evaluate(QStringLiteral("RemoveFromToolbar(\"Run\"); AddToToolbar(\"Run\");"));
        // A removed button does not get its old place back: taking Run out of Run, Average and
        // adding it again gives Average, Run.
        QCOMPARE(layoutOrder(built), (QStringList{"Average", "Run"}));
        macro().Evaluate(QStringLiteral("RemoveFromToolbar(\"Run\");"));
        QCOMPARE(layoutOrder(built), QStringList{"Average"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Removed buttons stay children until their deferred deletion, so without the call above
        // this search could still find them.
        QCOMPARE(built->findChildren<QToolButton*>().size(), 1);

        // A program that is defined but not tokenized adds nothing.
        Program* average = program("Average");
        // Taking the tokens away leaves the program defined but not tokenized. They are put back
        // right after the command, since later tests run this program.
        const QByteArray tokens = std::exchange(average->tokens, QByteArray());
        macro().Evaluate(QStringLiteral("AddToToolbar(\"Average\");"));
        average->tokens = tokens;
        QCOMPARE(buttonNames(built), QStringList{"Average"});

        // Without a toolbar being built the commands do nothing and report nothing.
        macro().currentToolbar = nullptr;
        macro().activeToolbar = nullptr;
        const qsizetype logged = logText().size();
        macro().Evaluate(QStringLiteral("ClearToolbar(); SetToolbarName(\"X\"); AddToToolbar(\"Run\");"
                                        "AddStopButtonToToolbar(\"Run\"); RemoveFromToolbar(\"Average\");"
                                        "UpdateActiveToolbar(); done = 1;"));
        // The last statement sets done, so 1 shows that evaluation got past every command and did
        // not stop at the first.
        QCOMPARE(global("done"), 1.0);
        QVERIFY2(logText().mid(logged).isEmpty(), qPrintable(logText().mid(logged)));
        QCOMPARE(buttonNames(built), QStringList{"Average"});
        // This fills the toolbar from its program again, which gives the next test its Run and
        // Average buttons.
        built->updateToolbar();
    }

    void clickRunsTheProgramWhenIdle()
    {
        GraphMacroToolbar* built = toolbar(0);
        QCOMPARE(buttonNames(built), (QStringList{"Run", "Average"}));
        macro().activeToolbar = nullptr;
        macro().Evaluate(QStringLiteral("runs = 0;"));
        QToolButton* run = built->buttons().at(0);

        // A click during a run must be dropped entirely: the program does not run and the toolbar
        // does not become the active one.
        ++macro().runNesting;
        run->click();
        --macro().runNesting;
        QCOMPARE(global("runs"), 0.0);
        QVERIFY(!macro().activeToolbar);

        run->click();
        QCOMPARE(global("runs"), 1.0);
        QCOMPARE(macro().activeToolbar.data(), built);
        // The name comes from SetToolbarName("Acq") in the fixture's toolbar program and is read
        // by the Run program while its click is handled.
        QCOMPARE(globalString("clicked"), QStringLiteral("Acq"));

        // A toolbar that was never named reports an empty name.
        GraphMacroToolbar* second = toolbar(1);
        second->setObjectName(QString());
        macro().currentToolbar = second;
        macro().Evaluate(QStringLiteral("AddToToolbar(\"Run\");"));
        // New buttons go to the end, so the last one is the Run button just added.
        second->buttons().last()->click();
        QCOMPARE(globalString("clicked"), QString());
        second->updateToolbar();
    }

    void reloadWhileAClickDrawsRunsNothing()
    {
        const QPointer<GraphMacroToolbar> built = toolbar(0);
        const QPointer<QToolButton> run = built->buttons().at(0);
        QCOMPARE(run->objectName(), QStringLiteral("Run"));
        // The reload comes in while the click lets the window draw, before the program runs.
        QTimer::singleShot(0, gProgramManager, &ProgramManager::LoadPlugIns);
        // click() returns after its handler has finished, so the timer can fire only while that
        // handler processes events. By the time it would run the program its toolbar has been
        // replaced, and it has to notice this.
        run->click();
        QCOMPARE(global("runs"), 0.0);
        // The old toolbar and button must outlive the reload, because the button's click is still
        // in progress when they are replaced. Their deletion is therefore deferred and is carried
        // out further down.
        QVERIFY(built && run);
        QVERIFY(toolbar(0) != built);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!built && !run);
        // The replacement toolbar is not affected by the dropped click: its Run button works at
        // once and counts to 1.
        toolbar(0)->buttons().at(0)->click();
        QCOMPARE(global("runs"), 1.0);
    }

    void buttonProgramsRebuildTheirToolbar_data()
    {
        // Both commands take away the button whose click is running. The update fills the toolbar
        // from its own program again; the clear row empties it and adds Average by hand. Average
        // is there in either case, which the common check relies on.
        QTest::addColumn<QString>("command");
        QTest::newRow("update") << "UpdateActiveToolbar();";
        QTest::newRow("clear") << "ClearToolbar(); AddToToolbar(\"Average\");";
    }

    void buttonProgramsRebuildTheirToolbar()
    {
        QFETCH(QString, command);
        GraphMacroToolbar* built = toolbar(0);
        macro().Evaluate(QStringLiteral("program \"Rebuild\" { %1 }").arg(command));
        macro().currentToolbar = built;
        macro().Evaluate(QStringLiteral("AddToToolbar(\"Rebuild\");"));
        // The guarded pointer lets the test tell a button that is merely hidden from one already
        // deleted.
        QPointer<QToolButton> rebuild = built->buttons().last();
        QVERIFY(rebuild);
        rebuild->click();
        // Out of the toolbar, deleted only once its own click is over.
        QVERIFY(rebuild && rebuild->isHidden());
        QVERIFY(!built->buttons().contains(rebuild));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!rebuild);
        QVERIFY(buttonNames(built).contains("Average"));
        // The toolbar's list must have dropped the button; an entry left behind would read as
        // "<gone>" now that it is deleted.
        QVERIFY(!buttonNames(built).contains("<gone>"));
        built->updateToolbar();
    }

    void stopButtonPressDuringARun()
    {
        VespolarApplication* app = vespolarApp();
        // Separate windows are needed here because the test moves the toolbar window by itself.
        // The tests before this one leave the program in single mode, so one toggle is enough.
        gWindowManager->toggleUserInterface();
        app->createGraphMacroToolbars();
        GraphMacroToolbarWindow* window = macro().toolbarWindow;
        QVERIFY(window && window->isWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QToolButton* stop = toolbar(0)->findChild<QToolButton*>(QStringLiteral("Average"));
        QVERIFY(stop);
        QCOMPARE(stop->font().weight(), QFont::Bold);
        QCOMPARE(stop->palette().color(QPalette::ButtonText), QColor(Qt::red));
        QCOMPARE(app->stopButton.data(), static_cast<QWidget*>(stop));

        // The centre is worked out again at each call, so it follows the button when its window
        // moves.
        const auto centre = [stop] { return stop->mapToGlobal(stop->rect().center()); };
        // The press is made between starting and stopping the spin cursor, and the three results
        // are read before the stop. On the stop button lastKey becomes 32; elsewhere it stays 0.
        // In these presses the mouse counts as down and userAbort stays false.
        const auto pressAt = [app](const QPoint& where) {
            app->startSpinCursor();
            press(where);
            const int key = app->lastKey;
            const bool abort = app->userAbort;
            const bool down = app->mouseDown;
            app->stopSpinCursor();
            return std::make_tuple(key, abort, down);
        };
        ++macro().runNesting;
        QCOMPARE(pressAt(centre()), std::make_tuple(32, false, true));
        const QPoint old = centre();
        window->move(window->pos() + QPoint(200, 100));
        // The window system may carry out a move later, so the test waits until the button's
        // position has really changed.
        QTRY_VERIFY(centre() != old);
        QCOMPARE(pressAt(centre()), std::make_tuple(32, false, true));
        // The old place no longer counts, so the button's area has to follow the window and may
        // not be remembered from when the button was made.
        QCOMPARE(pressAt(old), std::make_tuple(0, false, true));
        const QPoint last = centre();
        toolbar(0)->clearToolbar();
        // Clearing must drop the application's stop button at once, even though the button object
        // may be deleted later. A press at its last place then counts as any other press.
        QVERIFY(!app->stopButton);
        QCOMPARE(pressAt(last), std::make_tuple(0, false, true));
        --macro().runNesting;
        toolbar(0)->updateToolbar();
        // The toolbar program adds a stop button again, and the application must take up the new
        // one.
        QVERIFY(app->stopButton);
        gWindowManager->toggleUserInterface();
        app->createGraphMacroToolbars();
    }

    // A picture of the toolbar window: two toolbars, their popups, buttons and the red stop button.
    void screenshotOfTheToolbarWindow()
    {
        VespolarApplication* app = vespolarApp();
        gWindowManager->toggleUserInterface();
        app->createGraphMacroToolbars();
        GraphMacroToolbarWindow* window = macro().toolbarWindow;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Being exposed does not mean that the contents are painted, so the window gets a short
        // time to draw before it is grabbed.
        QTest::qWait(200);
        QCOMPARE(macro().programToolbars.size(), 2);
        // The pictures go beside the test program, so the working directory does not matter.
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QVERIFY(window->grab().save(folder + QStringLiteral("/program-toolbars.png")));
        gWindowManager->toggleUserInterface();
        app->createGraphMacroToolbars();
    }

    void closeAndActivation()
    {
        VespolarApplication* app = vespolarApp();
        gWindowManager->toggleUserInterface();
        app->createGraphMacroToolbars();
        GraphMacroToolbarWindow* window = macro().toolbarWindow;
        QVERIFY(gVespolarWindowManager->fGraphMacroToolbarActive);

        // While the application is quitting, closing the window leaves the active flag set. An
        // ordinary close clears it, so the flag tells a window closed by the user from one closed
        // on the way out.
        app->quitting = true;
        window->close();
        QVERIFY(gVespolarWindowManager->fGraphMacroToolbarActive);
        app->quitting = false;
        window->show();
        window->close();
        QVERIFY(!gVespolarWindowManager->fGraphMacroToolbarActive);

        window->show();
        // Visibility is switched off first, so that the activation of the toolbar window has
        // something to change. The test waits for it, since activation arrives through the event
        // loop.
        gVespolarWindowManager->setToolbarVisibility(false);
        QApplication::setActiveWindow(window);
        QTRY_VERIFY(gVespolarWindowManager->toolbarVisibility);
        QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
        // The toolbar window must not take the keyboard focus, neither when it is shown nor when
        // it is used.
        QVERIFY(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        gWindowManager->toggleUserInterface();
        app->createGraphMacroToolbars();
    }

    // Last: the application's shut-down runs the shutdown program once more, into the log.
    void shutDownRunsTheShutdownProgramOnce()
    {
        const qsizetype before = logText().count("shutdown ran");
        vespolarApp()->shutDown();
        QCOMPARE(logText().count("shutdown ran"), before + 1);
        // A second shutDown() must not run the shutdown program again. The first call also empties
        // the filter lists and program maps, so no test that uses plug-ins can come after this
        // one.
        vespolarApp()->shutDown();
        QCOMPARE(logText().count("shutdown ran"), before + 1);
        QVERIFY(vespolarApp()->importPrograms.isEmpty() && vespolarApp()->exportPrograms.isEmpty());
        QVERIFY(macro().importFilterTitles.isEmpty());
    }
};

int main(int argc, char** argv)
{
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    setUpGraphTestApplication(application);
    // The toolbar count is set before the tests start, because the load in initTestCase() makes
    // the toolbars from it.
    application.fNumberOfToolbars = 2;
    // Tests that need separate windows toggle once and toggle back, so the run has to begin in the
    // single main window.
    if (!gWindowManager->singleMainWindow)
        gWindowManager->toggleUserInterface();
    PlugInsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plugins.moc"
