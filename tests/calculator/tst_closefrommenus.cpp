// Quit and Close chosen with the keyboard from a text window's own File menu:
// the menu and its item outlive the item's handler, the save question's answer
// decides, and a completed quit writes the settings.

#include "CalcTestLayer.h"

#include "calculator/VesCalcMenus.h"

#include <QMenu>

namespace {

// What an item's handler left behind when it returned.
struct AfterHandler
{
    bool returned = false;     // the item's handlers all ran
    bool menuAlive = false;    // the menu holding the item still existed then
    bool actionAlive = false;  // so did the item
};

// Connected after the item's own handler, so it runs when that one has returned.
void watchHandler(QMenu* menu, QAction* action, AfterHandler* after)
{
    QObject::connect(action, &QAction::triggered, menu,
                     [after, menuGuard = QPointer<QMenu>(menu), actionGuard = QPointer<QAction>(action)] {
                         after->returned = true;
                         after->menuAlive = !menuGuard.isNull();
                         after->actionAlive = !actionGuard.isNull();
                     });
}

// Opens the window's File menu as a user does, with Alt+F.
bool openFileMenu(VesCalcTextWindow* window)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    return QTest::qWaitFor([window] { return window->fileMenu->isVisible(); });
}

bool settingsWritten()
{
    return calclayer::settings().contains(QStringLiteral("LogWindowWidth"));
}

} // namespace

class CloseFromMenusTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { calclayer::tearDown(); }

    void quitFromTheWindowsOwnMenu_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("askedAgain");  // a second quit arrives while the question is up
        QTest::newRow("don't save") << "Don't Save" << false;
        QTest::newRow("cancel") << "Cancel" << false;
        QTest::newRow("quit again, then cancel") << "Cancel" << true;
        QTest::newRow("quit again, then don't save") << "Don't Save" << true;
    }

    void quitFromTheWindowsOwnMenu()
    {
        QFETCH(QString, answer);
        QFETCH(bool, askedAgain);
        calclayer::start();
        QPointer<VesCalcTextWindow> window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("unsaved"));
        window->editor->document()->setModified(true);
        QPointer<VesCalcTextWindow> log = calclayer::logWindow();
        log->editor->document()->setModified(false);
        QVERIFY(!settingsWritten());

        QPointer<QMenu> menu = window->fileMenu;
        QPointer<QAction> quit = window->fileMenu->quitItem;
        AfterHandler after;
        watchHandler(menu, quit, &after);
        QVERIFY(openFileMenu(window));

        ModalAnswerer answerer;
        answerer.clickButton(answer, [askedAgain](QWidget*) {
            if (askedAgain)
                calclayer::app()->quitViaMenu();
        });
        QTest::keyClick(menu, Qt::Key_Q);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(after.returned);
        QVERIFY(after.menuAlive);
        QVERIFY(after.actionAlive);
        QVERIFY(menu);
        QVERIFY(quit);

        flushDeferredDeletes();
        if (answer == QLatin1String("Cancel")) {
            QVERIFY(window && window->isVisible());
            QVERIFY(log && log->isVisible());
            QVERIFY(!log->quitRequested);
            QVERIFY(gVesCalcMainWindow);
            QCOMPARE(gWindowManager->numberOfWindows(), 2);
            QVERIFY(!calclayer::app()->quitting);
            QVERIFY(!settingsWritten());
        } else {
            QVERIFY(!window);
            QVERIFY(!menu);
            QVERIFY(!log);
            QVERIFY(!gVesCalcMainWindow);
            QVERIFY(settingsWritten());
        }
    }

    void closeFromTheWindowsOwnMenu_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("don't save") << "Don't Save";
        QTest::newRow("cancel") << "Cancel";
    }

    void closeFromTheWindowsOwnMenu()
    {
        QFETCH(QString, answer);
        calclayer::start();
        QPointer<VesCalcTextWindow> window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("unsaved"));
        window->editor->document()->setModified(true);

        QPointer<QMenu> menu = window->fileMenu;
        QPointer<QAction> close = window->fileMenu->closeItem;
        AfterHandler after;
        watchHandler(menu, close, &after);
        QVERIFY(openFileMenu(window));

        ModalAnswerer answerer;
        answerer.clickButton(answer);
        QTest::keyClick(menu, Qt::Key_C);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QVERIFY(after.returned);
        QVERIFY(after.menuAlive);
        QVERIFY(after.actionAlive);

        flushDeferredDeletes();
        const bool kept = answer == QLatin1String("Cancel");
        QCOMPARE(!window.isNull(), kept);
        QCOMPARE(!menu.isNull(), kept);
        QCOMPARE(gWindowManager->numberOfWindows(), kept ? 2 : 1);
        QVERIFY(calclayer::logWindow() && calclayer::logWindow()->isVisible());
        if (kept)
            QVERIFY(window->isVisible() && window->editor->document()->isModified());
    }
};

VESPOLAR_CALC_TEST_MAIN(CloseFromMenusTest)
#include "tst_closefrommenus.moc"
