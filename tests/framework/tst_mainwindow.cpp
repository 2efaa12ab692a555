/*
 * Drives the real main window with spy text windows that count the save, print and close requests
 * reaching them. Each test starts a fresh layer with startSingle(), makes a window current where
 * forwarding matters, and issues commands directly or through the File menu. The closing tests
 * compare a plain close with quit(), and look both at the global pointer and at the object behind
 * it, which is deleted later through deferred deletes.
 */
#include "TestLayer.h"

#include "framework/FileMenu.h"
#include "framework/VesEditorEdit.h"

// The main window: forwarding of the File commands to the workspace's text
// window, and closing, alone or as the last step of a quit.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    static TopApplication* app() { return TopApplication::instance(); }

    static void startSingle()
    {
        // Stored before startLayer(), so that the setting is in place when the layer comes up.
        testlayer::writeSetting(QStringLiteral("/fSingleMainWindow"), true);
        testlayer::startLayer();
    }

    static void makeCurrent(QWidget* window)
    {
        // The workspace activates frames, not the widgets inside them, hence the step through
        // frameOf(). A frame that is no QMdiSubWindow casts to null, which for a QMdiArea means no
        // active window.
        gMainWindow->workspace->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(WindowManager::frameOf(window)));
    }

    // The quit sequence of the higher layers: windows front to back, each
    // followed by event processing, stopping at a refusal, then the main window.
    static bool quit()
    {
        // Raised before the first close, so that the windows and finally the main window are
        // closed with the flag set.
        app()->quitting = true;
        // A copy with guarded pointers, because closing changes the manager's list and may delete
        // widgets; a window gone in the meantime reads as null and is skipped. The list runs from
        // back to front, so it is walked in reverse.
        const QList<QPointer<QWidget>> windows = gWindowManager->activationWindowList();
        for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
            if (!*it)
                continue;
            gWindowManager->setFrontWindow(*it);
            if (!WindowManager::frameOf(*it)->close())
                return false;
            app()->processUpdateEvents(1000);
        }
        app()->processUpdateEvents(1000);
        return gMainWindow->close();
    }

private slots:
    // Qt runs this after each test, also after a failed check has returned early, so no layer
    // leaks into the next test.
    void cleanup() { testlayer::tearDownLayer(); }

    void saveWithAnEmptyWorkspaceDoesNothing()
    {
        startSingle();
        QVERIFY(!gMainWindow->activeWorkspaceWindow());
        QVERIFY(!gMainWindow->save());
        QVERIFY(!gMainWindow->saveAs());
        // These commands return nothing to compare; the test is that they come back with no window
        // to act on.
        gMainWindow->revert();
        gMainWindow->print();
        gMainWindow->pageSetup();
        gMainWindow->closeWindow();
    }

    void fileCommandsGoToTheWorkspacesTextWindow()
    {
        startSingle();
        SpyTextWindow* spy = testlayer::newSpyWindow(QStringLiteral("spy"));
        makeCurrent(spy);

        QVERIFY(gMainWindow->save());
        QVERIFY(gMainWindow->saveAs());
        gMainWindow->print();
        QCOMPARE(spy->saveCalls, 1);
        QCOMPARE(spy->saveAsCalls, QList<bool>({true}));
        QCOMPARE(spy->printCalls, 1);

        spy->editor->insertPlainText(QStringLiteral("edit"));
        // Emitted by hand because no menu is opened. The menu picks its target window at this
        // point, and a disabled action would ignore trigger().
        emit gMainWindow->fileMenu->aboutToShow();
        gMainWindow->fileMenu->saveItem->trigger();
        QCOMPARE(spy->saveCalls, 2);
        // The spy's save writes nothing; an unsaved text would ask before closing.
        spy->editor->document()->setModified(false);
        gMainWindow->fileMenu->closeItem->trigger();
        // The close must reach the window as one request and also take it off the manager's list.
        QCOMPARE(spy->closeRequests, 1);
        QCOMPARE(gWindowManager->numberOfWindows(), 0);
    }

    void otherWindowsAreNotForwardedTo_data()
    {
        QTest::addColumn<bool>("registeredAsOther");
        QTest::newRow("not a text window") << false;
        QTest::newRow("registered like a graph window") << true;
    }

    void otherWindowsAreNotForwardedTo()
    {
        QFETCH(bool, registeredAsOther);
        startSingle();
        SpyTextWindow* spy = testlayer::newSpyWindow(QStringLiteral("spy"));
        QWidget* current = nullptr;
        // Same class as the text window, but moved from the text windows to the others. This shows
        // that registration decides the forwarding, not the type of the widget.
        if (registeredAsOther) {
            auto* other = new SpyTextWindow(gMainWindow->workspace, QStringLiteral("other"));
            gWindowManager->windowClosing(other);
            TopApplication::manager()->newOtherWindowToManage(other);
            current = other;
        } else {
            current = new QWidget;
            gMainWindow->workspace->addSubWindow(current);
        }
        WindowManager::frameOf(current)->show();
        makeCurrent(current);
        QCOMPARE(gMainWindow->activeWorkspaceWindow(), current);

        QVERIFY(!gMainWindow->save());
        QVERIFY(!gMainWindow->saveAs());
        gMainWindow->print();
        gMainWindow->closeWindow();
        // The spy is still open behind the current window, so a command falling back to the
        // nearest text window would be counted here.
        QCOMPARE(spy->saveCalls, 0);
        QCOMPARE(spy->printCalls, 0);
        if (auto* other = dynamic_cast<SpyTextWindow*>(current)) {
            QCOMPARE(other->saveCalls, 0);
            QCOMPARE(other->closeRequests, 0);
        }
        emit gMainWindow->fileMenu->aboutToShow();
        QVERIFY(!gMainWindow->fileMenu->activeTextWindow);
    }

    void closingTheMainWindowOutsideAQuitClearsTheGlobal()
    {
        startSingle();
        // A second, guarded pointer is needed since the global is cleared by the close itself,
        // while the object is checked after the deferred deletes.
        QPointer<MainWindow> mainWindow = gMainWindow;
        QVERIFY(mainWindow->close());
        QVERIFY(!gMainWindow);
        flushDeferredDeletes();
        QVERIFY(!mainWindow);
    }

    void quitKeepsTheMainWindowUntilItIsDestroyed()
    {
        startSingle();
        QPointer<MainWindow> mainWindow = gMainWindow;
        testlayer::newSpyWindow(QStringLiteral("one"));
        testlayer::newSpyWindow(QStringLiteral("two"));

        QVERIFY(quit());
        QCOMPARE(gWindowManager->numberOfWindows(), 0);
        // With the quitting flag set, the global outlives the close and goes null with the object.
        QCOMPARE(gMainWindow, mainWindow.data());
        flushDeferredDeletes();
        QVERIFY(!mainWindow);
        QVERIFY(!gMainWindow);
    }

    void refusedCloseEndsTheQuit()
    {
        startSingle();
        SpyTextWindow* back = testlayer::newSpyWindow(QStringLiteral("back"));
        SpyTextWindow* refusing = testlayer::newSpyWindow(QStringLiteral("refusing"));
        QPointer<SpyTextWindow> front = testlayer::newSpyWindow(QStringLiteral("front"));
        // Activation may arrive through events, so wait for it; quit() depends on the order of the
        // windows.
        QTRY_COMPARE(gWindowManager->getFrontWindow(), front.data());
        refusing->refuseClose = true;

        QVERIFY(!quit());
        // The front window had closed before the refusal, and the one behind the refusing window
        // was not asked at all.
        QVERIFY(!gWindowManager->windowList().contains(front.data()));
        QCOMPARE(gWindowManager->numberOfWindows(), 2);
        QCOMPARE(back->closeRequests, 0);
        QVERIFY(gMainWindow);
        QVERIFY(gMainWindow->isVisible());
    }

    void workspaceWindowThatRefusesKeepsTheMainWindowOpen()
    {
        startSingle();
        QPointer<SpyTextWindow> first = testlayer::newSpyWindow(QStringLiteral("first"));
        QPointer<SpyTextWindow> refusing = testlayer::newSpyWindow(QStringLiteral("refusing"));
        QPointer<SpyTextWindow> last = testlayer::newSpyWindow(QStringLiteral("last"));
        refusing->refuseClose = true;

        QVERIFY(!gMainWindow->close());
        QVERIFY(gMainWindow);
        QVERIFY(gMainWindow->isVisible());
        // Unlike quit(), the main window's own close asks the windows on both sides of the
        // refusing one, and leaves just that one open.
        QCOMPARE(first->closeRequests, 1);
        QCOMPARE(last->closeRequests, 1);
        QCOMPARE(gWindowManager->windowList(), QList<QPointer<QWidget>>({refusing.data()}));
        QVERIFY(refusing->isVisible());
        QCOMPARE(gMainWindow->workspace->subWindowList().size(), 1);

        // A refusal must leave nothing behind that would block a second attempt.
        refusing->refuseClose = false;
        QVERIFY(gMainWindow->close());
        QVERIFY(!gMainWindow);
        QCOMPARE(gWindowManager->numberOfWindows(), 0);
        flushDeferredDeletes();
        QVERIFY(!first);
        QVERIFY(!refusing);
        QVERIFY(!last);
    }
};

VESPOLAR_FRAMEWORK_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
