/*
 * Runs the real window manager with live windows and checks its lists, menu and geometry through
 * the globals gWindowManager and gMainWindow. A test first starts the layer, in most cases through
 * startInMode, then creates windows and issues commands, and cleanup tears the layer down again.
 * Two orders must be kept apart: window numbers and menu items follow the order of registration,
 * while the front window follows the order of activation. Activation, moves and state changes can
 * arrive through the event loop, so results that depend on them are awaited with the QTRY macros,
 * and plain comparisons are used where the result must hold at once.
 */
#include "TestLayer.h"

#include "framework/FileMenu.h"
#include "framework/WindowMenu.h"

#include <QDialog>
#include <QMenuBar>
#include <QTemporaryDir>

// The window manager: placement on the screen and in the workspace, the
// registry and the Window-menu commands, its settings, the mode switch, and
// the hooks a higher layer overrides.
class TestWindowManager : public QObject
{
    Q_OBJECT

private:
    static TopApplication* app() { return TopApplication::instance(); }
    // Gives the manager as its test subclass, whose counters and override fields the hook tests
    // read and set.
    static TopWindowManager* manager() { return TopApplication::manager(); }

    // Creates a text window through the application and finds it as the highest-numbered one,
    // since numbers start at 1 and a new window is registered last. The cast gives null if that
    // window is not a TextWindow.
    static TextWindow* newWindow()
    {
        app()->createTextWindow();
        return qobject_cast<TextWindow*>(gWindowManager->getNthWindow(gWindowManager->numberOfWindows()));
    }

    // Collects the window entries at the end of the Window menu, starting at firstWindowItemIndex
    // so the fixed commands are left out. A checked entry gets " *" appended, so one list
    // comparison covers order, numbering and the check mark.
    static QStringList numberedItems()
    {
        WindowMenu* menu = gWindowManager->getWindowMenu();
        QStringList texts;
        const QList<QAction*> items = menu->actions();
        for (int i = menu->firstWindowItemIndex; i < items.size(); ++i)
            texts.append(items.at(i)->text() + (items.at(i)->isChecked() ? QStringLiteral(" *") : QString()));
        return texts;
    }

    // Gives the outer rectangle in either mode. A separate window is its own frame, and only
    // frameGeometry includes its decorations; in the workspace the frame is another widget around
    // the window, whose geometry is already the outer rectangle in workspace coordinates.
    static QRect frameRect(QWidget* window)
    {
        QWidget* frame = WindowManager::frameOf(window);
        return frame == window ? window->frameGeometry() : frame->geometry();
    }

    static void startInMode(bool single, bool testMainWindow = false)
    {
        // The mode setting and the choice of main window class have to be in place before
        // startLayer, which builds the layer from them.
        testlayer::writeSetting(QStringLiteral("/fSingleMainWindow"), single);
        app()->useTestMainWindow = testMainWindow;
        testlayer::startLayer();
    }

private slots:
    // Qt Test calls this after each test function and each data row, also after a failure, so the
    // next one starts its own layer.
    void cleanup() { testlayer::tearDownLayer(); }

    void firstWindowsAreStaggeredOnTheLargeScreen_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void firstWindowsAreStaggeredOnTheLargeScreen()
    {
        QFETCH(bool, single);
        startInMode(single);
        QCOMPARE(gWindowManager->maxScreen(), QRect(0, 0, 1920, 1200));

        // The origin is the start position, not the first window's place: one step of 20 is added
        // before a window is placed. In the workspace the first frame is therefore at (-8 + 20, -8
        // + 20) = (12, 12).
        const QPoint origin = single ? QPoint(-8, -8) : gWindowManager->maxUsableScreen().topLeft();
        for (int i = 1; i <= 3; ++i) {
            TextWindow* window = newWindow();
            QCOMPARE(WindowManager::frameOf(window) != window, single);
            QCOMPARE(frameRect(window).topLeft(), origin + QPoint(20 * i, 20 * i));
            QCOMPARE(window->size(), QSize(460, 530));
        }
    }

    void fourWindowsThenWindowTwoClosed()
    {
        startInMode(false);
        // QPointer turns null when its window is destroyed, which lets the test tell a closed
        // window from a deleted one.
        QList<QPointer<TextWindow>> windows;
        for (int i = 0; i < 4; ++i)
            windows.append(newWindow());
        QTRY_COMPARE(gWindowManager->getFrontWindow(), windows[3].data());
        QCOMPARE(gWindowManager->getFrontWindowNumber(), 4);

        windows[1]->close();
        // Deletion is deferred, but the window has left every list already.
        QVERIFY(windows[1]);
        QCOMPARE(gWindowManager->numberOfWindows(), 3);
        QVERIFY(!gWindowManager->windowList().contains(windows[1].data()));
        QVERIFY(!gWindowManager->activationWindowList().contains(windows[1].data()));
        QVERIFY(!gWindowManager->textWindowList().contains(windows[1].data()));
        // The leading numbers close up after the removal, but the titles keep the number given at
        // creation, so "Text Window - 3" is now window 2.
        QCOMPARE(numberedItems(), QStringList({"1: Text Window - 1", "2: Text Window - 3", "3: Text Window - 4 *"}));
        QCOMPARE(gWindowManager->getFrontWindowNumber(), 3);
        const QList<QAction*> items = gWindowManager->getWindowMenu()->actions();
        QCOMPARE(items.at(gWindowManager->getWindowMenu()->firstWindowItemIndex)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));

        // Number 0 stands for the front window, here the last one created. Negative numbers and
        // numbers above the count give null.
        QCOMPARE(gWindowManager->getNthWindow(0), windows[3].data());
        QCOMPARE(gWindowManager->getNthWindow(2), windows[2].data());
        QCOMPARE(gWindowManager->getNthWindow(-1), nullptr);
        QCOMPARE(gWindowManager->getNthWindow(4), nullptr);
        QCOMPARE(gWindowManager->getWindowNumberFromWindow(windows[3]), 3);

        // The window is still alive, but its activation no longer counts.
        gWindowManager->windowActivated(windows[1]);
        QCOMPARE(gWindowManager->activationWindowList().size(), 3);
        // Only now does the deletion posted by close() run.
        flushDeferredDeletes();
        QVERIFY(!windows[1]);
    }

    void windowNumbersOutOfRangeDoNothing()
    {
        startInMode(false);
        // With no window every command does nothing.
        gWindowManager->activateWindow(1);
        // These commands look up the front window, which is null here, so each must cope with
        // having no window at all.
        gWindowManager->nextWindow();
        gWindowManager->previousWindow();
        gWindowManager->sendWindowToBack();
        gWindowManager->zoomWindow();
        gWindowManager->minimizeWindow();
        QCOMPARE(gWindowManager->getFrontWindowNumber(), 0);
        QCOMPARE(gWindowManager->getNthWindow(0), nullptr);

        TextWindow* first = newWindow();
        TextWindow* second = newWindow();
        QTRY_COMPARE(gWindowManager->getFrontWindow(), second);
        // Zero is no valid target here, although getNthWindow(0) gives the front window.
        gWindowManager->activateWindow(0);
        gWindowManager->activateWindow(99);
        gWindowManager->activateWindow(-1);
        // Nothing is expected to change, so there is no condition to wait for; the pause gives a
        // wrongly requested activation time to show up.
        QTest::qWait(20);
        QCOMPARE(gWindowManager->getFrontWindow(), second);
        gWindowManager->activateWindow(1);
        QTRY_COMPARE(gWindowManager->getFrontWindow(), first);
    }

    void nextAndPreviousWrap_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void nextAndPreviousWrap()
    {
        QFETCH(bool, single);
        startInMode(single);
        TextWindow* first = newWindow();
        newWindow();
        TextWindow* third = newWindow();
        QTRY_COMPARE(gWindowManager->getFrontWindowNumber(), 3);

        // Window 3 is the last, so the next one is window 1; going back from window 1 leads to
        // window 3 again.
        gWindowManager->nextWindow();
        QTRY_COMPARE(gWindowManager->getFrontWindow(), first);
        gWindowManager->previousWindow();
        QTRY_COMPARE(gWindowManager->getFrontWindow(), third);
        QCOMPARE(gWindowManager->getFrontWindowNumber(), 3);
    }

    void sendToBackMakesTheNextWindowFront()
    {
        startInMode(false);
        TextWindow* first = newWindow();
        TextWindow* second = newWindow();
        TextWindow* third = newWindow();
        QTRY_COMPARE(gWindowManager->getFrontWindow(), third);

        gWindowManager->sendWindowToBack();
        // The activation list runs from back to front, so the window sent to the back comes first.
        // The one activated before it becomes the front window.
        QCOMPARE(gWindowManager->activationWindowList().first(), third);
        QTRY_COMPARE(gWindowManager->getFrontWindow(), second);
        // The number is 2 because sending a window to the back changes the activation order but
        // not the registration order.
        QTRY_COMPARE(gWindowManager->getFrontWindowNumber(), 2);
        Q_UNUSED(first);
    }

    void zoomFillsTheUsableAreaAndRestoresAMaximisedWindow_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void zoomFillsTheUsableAreaAndRestoresAMaximisedWindow()
    {
        QFETCH(bool, single);
        startInMode(single);
        TextWindow* window = newWindow();
        QTRY_COMPARE(gWindowManager->getFrontWindow(), window);

        gWindowManager->zoomWindow();
        const QRect area = gWindowManager->maxUsableRect();
        QWidget* frame = WindowManager::frameOf(window);
        // The expected area comes from maxUsableRect, which depends on the mode: the usable screen
        // for separate windows, the workspace for a single main window. The frame is compared,
        // because in the workspace it is the frame that gets moved.
        QCOMPARE(frame->pos(), area.topLeft());
        QCOMPARE(frame->size(), area.size());

        frame->showMaximized();
        QTRY_VERIFY(frame->isMaximized());
        // On a maximised window the same command takes back the maximised state.
        gWindowManager->zoomWindow();
        QTRY_VERIFY(!frame->isMaximized());
    }

    void minimizeAndBringBack()
    {
        startInMode(true);
        TextWindow* window = newWindow();
        newWindow();
        QTRY_COMPARE(gWindowManager->getFrontWindowNumber(), 2);
        gWindowManager->minimizeWindow();
        // A minimised window stays registered under its number, so it can still be found and
        // brought back as window 2.
        QWidget* minimised = WindowManager::frameOf(gWindowManager->getNthWindow(2));
        QVERIFY(minimised->isMinimized());
        gWindowManager->activateWindow(2);
        QVERIFY(!minimised->isMinimized());
        Q_UNUSED(window);
    }

    void freshSettingsGiveTheDefaults()
    {
        startInMode(false);
        // startInMode has just stored a mode, so the settings are emptied and a second manager is
        // started that finds nothing stored.
        testlayer::clearSettings();
        delete gWindowManager;
        testlayer::startLayer(false);

        const QRect usable = gWindowManager->maxUsableScreen();
        QCOMPARE(usable, QRect(QPoint(5, 5), QPoint(1879, 1169)));
        QVERIFY(!gWindowManager->singleMainWindow);
        QCOMPARE(gWindowManager->mainWindowPosition, QPoint(5, 5));
        // With a usable area of 1875 by 1165 this is 1835 by 1125.
        QCOMPARE(gWindowManager->mainWindowSize, QSize(usable.width() - 40, usable.height() - 40));
        QCOMPARE(gWindowManager->textWindowSize, QSize(460, 530));
        QCOMPARE(gWindowManager->getNextWindowPosition(), QPoint(5, 5));
    }

    void storedSizesThatAreNotPositiveGiveTheDefaults_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -200;
    }

    void storedSizesThatAreNotPositiveGiveTheDefaults()
    {
        QFETCH(int, stored);
        // All four sizes are stored as zero or negative at once, since each one has to fall back
        // by itself.
        for (const char* key : {"/newMainWindowWidth", "/newMainWindowHeight", "/newTextWindowWidth",
                                "/newTextWindowHeight"})
            testlayer::writeSetting(QString::fromLatin1(key), stored);
        testlayer::writeSetting(QStringLiteral("/newMainWindowPositionX"), -300);
        testlayer::startLayer(false);

        const QRect usable = gWindowManager->maxUsableScreen();
        QCOMPARE(gWindowManager->mainWindowSize, QSize(usable.width() - 40, usable.height() - 40));
        QCOMPARE(gWindowManager->textWindowSize, QSize(460, 530));
        // Positions are taken as stored.
        QCOMPARE(gWindowManager->mainWindowPosition, QPoint(-300, 5));
    }

    void movedMainWindowIsRememberedByTheNextWindowManager()
    {
        startInMode(true);
        QVERIFY(gMainWindow->isVisible());
        QCOMPARE(gWindowManager->getNextWindowPosition(), QPoint(-8, -8));
        // The manager learns of the move and resize from the window itself, not from a call made
        // here, hence the waiting comparisons.
        gMainWindow->move(120, 80);
        gMainWindow->resize(1000, 700);
        QTRY_COMPARE(gWindowManager->mainWindowPosition, QPoint(120, 80));
        QTRY_COMPARE(gWindowManager->mainWindowSize, QSize(1000, 700));
        TextWindow* window = newWindow();
        // Resizing a visible text window also sets the size used for new ones.
        window->resize(500, 400);
        QTRY_COMPARE(gWindowManager->textWindowSize, QSize(500, 400));

        // Both objects are removed and the layer is started anew, so the values below can only
        // come from the stored settings. The main window itself is checked too, to show that the
        // values are applied and not just read.
        delete gMainWindow;
        delete gWindowManager;
        testlayer::startLayer();
        QVERIFY(gWindowManager->singleMainWindow);
        QVERIFY(gMainWindow->isVisible());
        QCOMPARE(gWindowManager->mainWindowPosition, QPoint(120, 80));
        QCOMPARE(gWindowManager->mainWindowSize, QSize(1000, 700));
        QCOMPARE(gWindowManager->textWindowSize, QSize(500, 400));
        QCOMPARE(gMainWindow->pos(), QPoint(120, 80));
        QCOMPARE(gMainWindow->size(), QSize(1000, 700));
    }

    void hiddenTextWindowDoesNotSetTheNewWindowSize()
    {
        startInMode(false);
        TextWindow* window = newWindow();
        // The window has to be hidden before the resize, as a visible one would pass its new size
        // on to textWindowSize.
        window->hide();
        window->resize(300, 200);
        QCOMPARE(gWindowManager->textWindowSize, QSize(460, 530));
    }

    void modeSwitchMovesWindowsAndMenus()
    {
        // Separate mode with the test main window: gMainWindow exists here but stays hidden, and
        // the cast below relies on its being a TopMainWindow.
        startInMode(false, true);
        auto* mainWindow = static_cast<TopMainWindow*>(gMainWindow);
        QList<QPointer<TextWindow>> windows;
        for (int i = 0; i < 3; ++i)
            windows.append(newWindow());
        auto* dialog = new QDialog;
        dialog->setObjectName(QStringLiteral("finder"));
        dialog->show();
        // The dialog is registered by hand to show that a managed window which is not a text
        // window stays out of the workspace.
        gWindowManager->newWindowToManage(dialog, false);
        QTRY_COMPARE(gWindowManager->getFrontWindow(), dialog);

        QAction* toggle = gWindowManager->getWindowMenu()->toggleItem;
        const QRect screen = gWindowManager->maxUsableScreen();
        // State expected with separate windows: an empty workspace, a hidden main window, and text
        // windows that are top-level with a menu bar of their own. The toggle item names the mode
        // it would switch to, not the current one.
        auto checkSeparate = [&] {
            QCOMPARE(mainWindow->workspace->subWindowList().size(), 0);
            QVERIFY(!mainWindow->isVisible());
            QCOMPARE(toggle->text(), QStringLiteral("All-In-One Window"));
            for (TextWindow* window : windows) {
                QVERIFY(window->isWindow());
                QVERIFY(window->isVisible());
                QVERIFY(window->fileMenu);
                QVERIFY(!window->menuBar()->isHidden());
                QStringList titles;
                for (QAction* menu : window->menuBar()->actions())
                    titles.append(menu->text());
                QCOMPARE(titles, QStringList({"&File", "&Window", "&Help"}));
            }
        };
        // The opposite state: three subwindows, although four windows are managed, and text
        // windows that have given up their File menu and hide their menu bar.
        auto checkSingle = [&] {
            QCOMPARE(mainWindow->workspace->subWindowList().size(), 3);
            QVERIFY(mainWindow->isVisible());
            QCOMPARE(toggle->text(), QStringLiteral("Separate Windows"));
            for (TextWindow* window : windows) {
                QVERIFY(!window->isWindow());
                QVERIFY(window->isVisible());
                QVERIFY(!window->fileMenu);
                QVERIFY(window->menuBar()->isHidden());
            }
        };

        checkSeparate();
        // The positions are taken before the switch, as the expected workspace positions are
        // derived from them.
        QList<QPoint> screenPositions;
        for (TextWindow* window : windows)
            screenPositions.append(window->pos());

        toggle->trigger();
        QVERIFY(gWindowManager->singleMainWindow);
        checkSingle();
        // The dialog keeps its place.
        QCOMPARE(mainWindow->removeMenusCalls, 3);
        QList<QPoint> workspacePositions;
        for (int i = 0; i < 3; ++i) {
            const QPoint p = WindowManager::frameOf(windows[i])->pos();
            // With the usable screen's corner at (5, 5), a window at (25, 25) goes to (20, 24).
            QCOMPARE(p, QPoint(screenPositions[i].x() - screen.left(), screenPositions[i].y() - (screen.top() - 4)));
            QCOMPARE(windows[i]->size(), QSize(460, 530));
            workspacePositions.append(p);
        }
        QVERIFY(dialog->isWindow());
        QVERIFY(!dialog->parentWidget());

        toggle->trigger();
        QVERIFY(!gWindowManager->singleMainWindow);
        checkSeparate();
        // One call for each text window and none for the dialog, as with the removal above.
        QCOMPARE(mainWindow->addMenusCalls, 3);
        for (int i = 0; i < 3; ++i) {
            // The way back adds 18 to y, so the window from the example returns to x = 25 but to y
            // = 24 + 5 + 18 = 47.
            QCOMPARE(windows[i]->pos(), QPoint(workspacePositions[i].x() + screen.left(),
                                               workspacePositions[i].y() + screen.top() + 18));
            QCOMPARE(windows[i]->size(), QSize(460, 530));
        }
        QVERIFY(dialog->isWindow());
        // The dialog is taken off the manager's lists before it is deleted, so none of them keeps
        // a pointer to it.
        gWindowManager->windowClosing(dialog);
        delete dialog;
    }

    void windowClosedInsideTheWorkspaceTakesItsFrameAlong()
    {
        startInMode(true);
        QPointer<TextWindow> closed = newWindow();
        QPointer<TextWindow> deleted = newWindow();
        newWindow();
        // The two ways a window can go are covered together: close() defers the deletion, while
        // delete destroys the window at once. Both must leave the count at 1 straight away.
        closed->close();
        delete deleted.data();
        QCOMPARE(gWindowManager->numberOfWindows(), 1);
        flushDeferredDeletes();
        QVERIFY(!closed);
        // A second pass is needed for frames whose own deletion is posted only while the first
        // pass destroys their windows.
        flushDeferredDeletes();
        QCOMPARE(gMainWindow->workspace->subWindowList().size(), 1);
    }

    void windowsMadeAfterTheMainWindowClosedAreTopLevel()
    {
        startInMode(true);
        gMainWindow->close();
        QVERIFY(!gMainWindow);
        // Without a main window there is no workspace to measure, so the usable screen takes its
        // place.
        QCOMPARE(gWindowManager->maxUsableRect(), gWindowManager->maxUsableScreen());

        TextWindow* window = newWindow();
        QVERIFY(window->isWindow());
        QVERIFY(window->fileMenu);
        QVERIFY(gWindowManager->maxUsableScreen().contains(window->geometry()));

        // Separate windows and back brings a main window again.
        gWindowManager->toggleUserInterface();
        // The mode is still the single one after the main window has closed, so the first toggle
        // leads to separate windows and the window stays top-level. The second toggle creates a
        // main window and moves the window into it.
        QVERIFY(window->isWindow());
        gWindowManager->toggleUserInterface();
        QVERIFY(gMainWindow);
        QVERIFY(gMainWindow->isVisible());
        QVERIFY(!window->isWindow());
        QVERIFY(!window->fileMenu);
    }

    void higherLayerPlacementHooksAreUsed()
    {
        startInMode(false);
        manager()->usableRectOverride = QRect(300, 200, 800, 700);
        TextWindow* window = newWindow();
        QCOMPARE(manager()->forceOnscreenCalls, 1);
        // The staggered position is (5 + 20, 5 + 20) = (25, 25), outside the override, so the
        // correction pulls the frame to the override's corner.
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(300, 200));

        manager()->forceOnscreenReplaced = true;
        TextWindow* second = newWindow();
        QCOMPARE(manager()->forceOnscreenCalls, 2);
        // With the correction replaced, the raw position shows: (25, 25) + 20 gives (45, 45), so
        // the pull of the first window did not affect the stagger.
        QCOMPARE(second->frameGeometry().topLeft(), QPoint(45, 45));
    }

    void higherLayerLayoutIsReachedFromTheWindowMenu()
    {
        startInMode(false);
        newWindow();
        newWindow();
        gWindowManager->getWindowMenu()->pileItem->trigger();
        QCOMPARE(manager()->pileCalls, 1);
    }

    void windowRegisteredLikeAGraphWindow()
    {
        startInMode(false);
        auto* other = new TextWindow(nullptr, QStringLiteral("other"));
        // The new window is taken off the manager's lists first, then registered again as a window
        // of another kind.
        gWindowManager->windowClosing(other);
        manager()->newOtherWindowToManage(other);
        other->path = QStringLiteral("/tmp/other.txt");
        other->show();
        TextWindow* text = newWindow();
        QTRY_COMPARE(gWindowManager->getFrontWindow(), text);

        QCOMPARE(gWindowManager->getNthWindow(1), other);
        QCOMPARE(numberedItems(), QStringList({"1: other", "2: Text Window - 1 *"}));
        // What counts is how a window was registered, not its class: this TextWindow is not
        // treated as a text window, and its path is not found among the open text files.
        QVERIFY(!gWindowManager->isATextWindow(other));
        QVERIFY(gWindowManager->isATextWindow(text));
        QVERIFY(!app()->textFileAlreadyOpen(QStringLiteral("/tmp/other.txt")));

        // The text window is the last, number 2, so next wraps around to the other window.
        gWindowManager->nextWindow();
        QTRY_COMPARE(gWindowManager->getFrontWindow(), other);
        QCOMPARE(gWindowManager->getFrontWindowNumber(), 1);
        delete other;
    }

    void activationReachesTheOverriddenHandler()
    {
        startInMode(false);
        SpyTextWindow* first = testlayer::newSpyWindow(QStringLiteral("first"));
        SpyTextWindow* second = testlayer::newSpyWindow(QStringLiteral("second"));
        QTRY_VERIFY(second->activationCalls > 0);
        QTRY_COMPARE(gWindowManager->getFrontWindow(), second);
        // The first window may already have been activated when it was created, so the test looks
        // for an increase over this count and not for a fixed number.
        const int before = first->activationCalls;
        gWindowManager->setFrontWindow(first);
        QTRY_VERIFY(first->activationCalls > before);
        QTRY_COMPARE(gWindowManager->getFrontWindow(), first);
    }
};

VESPOLAR_FRAMEWORK_TEST_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
