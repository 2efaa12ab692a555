/*
 * Checks the File, Window and Help menus by emitting aboutToShow and triggering their actions
 * directly, without popping a menu up. Each test picks separate windows or the single main window
 * with startInMode, opens text windows with newWindow and reads the outcome from the window
 * manager, the menu items or the main window. Window activation can arrive late, so the tests poll
 * for it with QTRY_COMPARE where they depend on it. cleanup tears the layer down after each test.
 */
#include "TestLayer.h"

#include "framework/FileMenu.h"
#include "framework/HelpMenu.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowMenu.h"

#include "support/ModalAnswerer.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>

// The File, Window and Help menus: their items, how they enable themselves
// just before they show, and where their commands go.
class TestFrameworkMenus : public QObject
{
    Q_OBJECT

private:
    static TopApplication* app() { return TopApplication::instance(); }

    // Windows are numbered from 1 and a new one comes last, so the highest number is the window
    // just created. The cast gives null if that window is not a TextWindow.
    static TextWindow* newWindow()
    {
        app()->createTextWindow();
        return qobject_cast<TextWindow*>(gWindowManager->getNthWindow(gWindowManager->numberOfWindows()));
    }

    // The setting is written first, so that it is in place when the layer starts.
    static void startInMode(bool single)
    {
        testlayer::writeSetting(QStringLiteral("/fSingleMainWindow"), single);
        testlayer::startLayer();
    }

    static QStringList menuTitles(QMainWindow* window)
    {
        QStringList titles;
        for (QAction* action : window->menuBar()->actions())
            titles.append(action->text());
        return titles;
    }

private slots:
    void cleanup() { testlayer::tearDownLayer(); }

    void menuBarsReadFileWindowHelp()
    {
        startInMode(false);
        TextWindow* window = newWindow();
        QCOMPARE(menuTitles(gMainWindow), QStringList({"&File", "&Window", "&Help"}));
        QCOMPARE(menuTitles(window), QStringList({"&File", "&Window", "&Help"}));
        QStringList items;
        // Separators are written as "-", so the comparison covers the grouping as well as the
        // order of the items.
        for (QAction* action : window->fileMenu->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items, QStringList({"&New Text Editor", "New Rich &Text", "&Open...", "-", "&Close", "&Save",
                                     "Save &As...", "&Revert to Saved", "-", "Pa&ge Setup...", "&Print...",
                                     "&Quit"}));
        QCOMPARE(window->fileMenu->saveItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    }

    // Save follows the document's modified flag. Revert needs more: a modified document, a path
    // and a file that still exists there. The steps add these one at a time and then take the file
    // away.
    void fileMenuFollowsTheTextWindow()
    {
        startInMode(false);
        TextWindow* window = newWindow();
        FileMenu* menu = window->fileMenu;
        emit menu->aboutToShow();
        QCOMPARE(menu->activeTextWindow, window);
        QVERIFY(!menu->saveItem->isEnabled());
        QVERIFY(!menu->revertItem->isEnabled());

        window->editor->insertPlainText(QStringLiteral("edit"));
        QVERIFY(menu->saveItem->isEnabled());
        QVERIFY(!menu->revertItem->isEnabled());  // untitled

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("bound.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The path is set directly on the window, so fileMenuChanged is emitted by hand to make
        // the menu look again. With a path but no changes, both items stay off.
        window->path = file.fileName();
        window->editor->document()->setModified(false);
        emit window->fileMenuChanged();
        QVERIFY(!menu->saveItem->isEnabled());
        QVERIFY(!menu->revertItem->isEnabled());

        window->editor->insertPlainText(QStringLiteral("more"));
        QVERIFY(menu->saveItem->isEnabled());
        QVERIFY(menu->revertItem->isEnabled());

        // The path is still set and the document still modified, so only the missing file can turn
        // Revert off when the menu is about to show.
        QVERIFY(file.remove());
        emit menu->aboutToShow();
        QVERIFY(!menu->revertItem->isEnabled());
    }

    // When the active workspace window is not a text window, the menu drops activeTextWindow but
    // leaves Save as it was. Both states are tried, since checking only one would also pass if the
    // item were always forced on or always off.
    void mainFileMenuKeepsItsStatesForANonTextWindow()
    {
        startInMode(true);
        TextWindow* window = newWindow();
        FileMenu* menu = gMainWindow->fileMenu;
        QTRY_COMPARE(gMainWindow->activeWorkspaceWindow(), window);
        window->editor->insertPlainText(QStringLiteral("edit"));
        emit menu->aboutToShow();
        QCOMPARE(menu->activeTextWindow, window);
        QVERIFY(menu->saveItem->isEnabled());

        // The workspace's frame takes ownership of the plain widget, so the test doesn't delete
        // it.
        auto* other = new QWidget;
        QMdiSubWindow* frame = gMainWindow->workspace->addSubWindow(other);
        frame->show();
        gMainWindow->workspace->setActiveSubWindow(frame);
        QCOMPARE(gMainWindow->activeWorkspaceWindow(), other);
        emit menu->aboutToShow();
        QVERIFY(!menu->activeTextWindow);
        QVERIFY(menu->saveItem->isEnabled());

        // And a disabled Save stays disabled.
        gMainWindow->workspace->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(WindowManager::frameOf(window)));
        window->editor->document()->setModified(false);
        emit window->fileMenuChanged();
        QVERIFY(!menu->saveItem->isEnabled());
        gMainWindow->workspace->setActiveSubWindow(frame);
        emit menu->aboutToShow();
        QVERIFY(!menu->saveItem->isEnabled());
    }

    // The window count tells the story: 1 at first, 2 and 3 after the two New commands, 2 after
    // Close and 0 after Quit.
    void fileMenuCommandsReachTheirTargets()
    {
        startInMode(false);
        TextWindow* window = newWindow();
        // Close may destroy the window, so it is watched through a QPointer and the raw pointer
        // isn't used after that.
        QPointer<TextWindow> guard(window);
        window->fileMenu->newItem->trigger();
        QCOMPARE(gWindowManager->numberOfWindows(), 2);
        window->fileMenu->newRichTextItem->trigger();
        QCOMPARE(gWindowManager->numberOfWindows(), 3);
        QVERIFY(qobject_cast<TextWindow*>(gWindowManager->getNthWindow(3))->richText);

        window->fileMenu->closeItem->trigger();
        QCOMPARE(gWindowManager->numberOfWindows(), 2);
        QVERIFY(!gWindowManager->windowList().contains(guard.data()));

        // The closed window has left the list, so number 1 is now another window, and Quit is
        // triggered from that window's menu.
        qobject_cast<TextWindow*>(gWindowManager->getNthWindow(1))->fileMenu->quitItem->trigger();
        QCOMPARE(gWindowManager->numberOfWindows(), 0);
    }

    void windowMenuCommandsNeedTwoWindows()
    {
        startInMode(false);
        WindowMenu* menu = gWindowManager->getWindowMenu();
        // Entries 0 to 13 are fixed, separators included, and the numbered windows follow. Adding
        // or removing a fixed entry changes this number.
        QCOMPARE(menu->firstWindowItemIndex, 14);
        const QList<QAction*> needTwo{menu->pileItem,     menu->tileItem,     menu->cascadeItem,   menu->arrangeItem,
                                      menu->nextItem,     menu->previousItem, menu->sendToBackItem};

        // With one window there is nothing to arrange or switch to, so those items go grey, while
        // Zoom and Minimize still apply to the single window.
        newWindow();
        emit menu->aboutToShow();
        for (QAction* item : needTwo)
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        QVERIFY(menu->zoomItem->isEnabled());
        QVERIFY(menu->minimizeItem->isEnabled());

        newWindow();
        emit menu->aboutToShow();
        for (QAction* item : needTwo)
            QVERIFY2(item->isEnabled(), qPrintable(item->text()));
    }

    // The second window is in front at first. The entry at firstWindowItemIndex stands for window
    // 1, so triggering it must bring the first window forward.
    void numberedWindowItemActivatesItsWindow()
    {
        startInMode(false);
        TextWindow* first = newWindow();
        newWindow();
        QTRY_COMPARE(gWindowManager->getFrontWindowNumber(), 2);
        WindowMenu* menu = gWindowManager->getWindowMenu();
        menu->actions().at(menu->firstWindowItemIndex)->trigger();
        QTRY_COMPARE(gWindowManager->getFrontWindow(), first);
        // A fixed item carries no window number.
        menu->zoomItem->trigger();
        QCOMPARE(gWindowManager->getFrontWindow(), first);
    }

    // Qt reads a single ampersand in an action's text as a shortcut marker, so "Salt & Pepper" has
    // to be stored with two for one to be shown.
    void windowNamesWithAmpersandsShowThem()
    {
        startInMode(false);
        app()->createTextWindow(QStringLiteral("Salt & Pepper"));
        WindowMenu* menu = gWindowManager->getWindowMenu();
        QCOMPARE(menu->actions().at(menu->firstWindowItemIndex)->text(), QStringLiteral("1: Salt && Pepper"));
    }

    void helpMenuNamesTheApplication()
    {
        startInMode(false);
        HelpMenu* menu = gMainWindow->helpMenu;
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0)->text(), QStringLiteral("No help available for Window Manager"));
        QCOMPARE(items.at(1)->text(), QStringLiteral("About"));
        QCOMPARE(items.at(1)->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(items.at(2)->text(), QStringLiteral("Preferences..."));

        // The first item is only a notice. Events are processed before the check, so a box opened
        // with a delay would be noticed too.
        items.at(0)->trigger();
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The item column is an index into the Help menu's actions, so it depends on their order.
    void helpBoxesRunInTheModalProtocol_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("about") << 1 << "Window Manager"
                               << "Window Manager is built on a window framework with a custom Window menu and an "
                                  "Arrange dialog.";
        QTest::newRow("preferences") << 2 << "Preferences" << "No preferences available for Window Manager";
    }

    void helpBoxesRunInTheModalProtocol()
    {
        QFETCH(int, item);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        startInMode(false);

        bool flagInside = false;
        QString seenCaption;
        QString seenText;
        ModalAnswerer answerer;
        // The answer is arranged before the trigger because the box opens and is dismissed inside
        // that call. The callback only records what it sees while the box is up; the checks wait
        // until afterwards, since a QVERIFY in the lambda would return only from the lambda.
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            flagInside = app()->dialogShowing;
            seenCaption = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                seenText = box->text();
        });
        gMainWindow->helpMenu->actions().at(item)->trigger();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // dialogShowing has to be true while the box is up and false again once it has closed.
        QVERIFY(flagInside);
        QVERIFY(!app()->dialogShowing);
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenText, text);
    }
};

VESPOLAR_FRAMEWORK_TEST_MAIN(TestFrameworkMenus)
#include "tst_frameworkmenus.moc"
