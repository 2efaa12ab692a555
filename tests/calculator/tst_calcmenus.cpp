// The calculator's menu bars, File menu states, Help menu and about box.

#include "CalcTestLayer.h"

#include "framework/EditMenu.h"
#include "framework/PlatformUtilities.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include "calculator/AboutVesCalcDialog.h"
#include "calculator/VesCalcMenus.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QStringList kMenuBar = {"&File", "&Edit", "&Search", "F&ormat", "&Program", "&Window", "&Help"};

// The text must match exactly, including any &. The first match is returned, or null if there is
// none.
QAction* itemOf(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class CalcMenusTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // launcher() hands out a reference to one shared function, so a replacement would outlive
        // its test. It is reset here and not at the end of the tests because a failed check leaves
        // a test early, while cleanup still runs.
        CalcLinks::launcher() = [](const QString& url, QWidget* parent) { return launch_url(url, parent); };
        calclayer::tearDown();
    }

    void menuBarsInBothModes_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void menuBarsInBothModes()
    {
        QFETCH(bool, single);
        calclayer::start(single);
        QCOMPARE(calclayer::menuTitles(gVesCalcMainWindow), kMenuBar);
        // The main window is shown only in single mode; otherwise it is hidden, and each text
        // window, the log included, must carry the full menu bar itself.
        QCOMPARE(gVesCalcMainWindow->isVisible(), single);
        if (!single) {
            VesCalcTextWindow* window = calclayer::newWindow();
            QCOMPARE(calclayer::menuTitles(window), kMenuBar);
            QCOMPARE(calclayer::menuTitles(calclayer::logWindow()), kMenuBar);
        }
    }

    void fileMenuItemsCarryTheirKeys()
    {
        calclayer::start();
        VesCalcTextWindow* window = calclayer::newWindow();
        FileMenu* menu = window->fileMenu;
        QCOMPARE(menu->newItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(menu->newRichTextItem->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_N));
        QCOMPARE(menu->closeItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
        QCOMPARE(menu->saveAsItem->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(menu->revertItem->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
        QCOMPARE(menu->pageSetupItem->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
        QCOMPARE(menu->quitItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        // A window that is not the log starts with the plain text; the log's menu replaces it, as
        // a later test shows.
        QCOMPARE(menu->closeItem->text(), QStringLiteral("&Close"));
    }

    void logWindowFileMenuStates_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void logWindowFileMenuStates()
    {
        QFETCH(bool, single);
        calclayer::start(single);
        VesCalcTextWindow* log = calclayer::logWindow();
        VesCalcTextWindow* window = calclayer::newWindow();
        // The log was opened before the new window, so it is brought forward explicitly. In single
        // mode the active subwindow is a separate state of the workspace and has to be set too.
        gWindowManager->setFrontWindow(log);
        if (single)
            gVesCalcMainWindow->workspace->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(WindowManager::frameOf(log)));
        // In single mode there is one File menu, shared by all the windows inside, so its states
        // must follow whichever is in front.
        FileMenu* menu = single ? gVesCalcMainWindow->fileMenu : log->fileMenu;

        // Bringing the log to the front is enough to disable Close; choosing it does nothing.
        QVERIFY(!menu->closeItem->isEnabled());
        int beeps = 0;
        // The beep is replaced by a counter, which lets the test show that choosing Close is
        // silent as well as without effect.
        calclayer::app()->beeper = [&beeps] { ++beeps; };
        menu->closeItem->trigger();
        flushDeferredDeletes();
        QVERIFY(calclayer::logWindow());
        QCOMPARE(beeps, 0);

        log->editor->document()->setModified(true);
        // The menu is not opened here, so the update is called by hand after the document's state
        // has changed.
        menu->updateFileMenu();
        QVERIFY(!menu->closeItem->isEnabled());
        QCOMPARE(menu->closeItem->text(), QStringLiteral("Can't Close Log Window"));
        QVERIFY(!menu->revertItem->isEnabled());
        // Save follows the modified flag, on now and off again further down, while Revert stays
        // disabled even for changed text.
        QVERIFY(menu->saveItem->isEnabled());
        log->editor->document()->setModified(false);
        menu->updateFileMenu();
        QVERIFY(!menu->saveItem->isEnabled());

        // Close comes back for the next window.
        gWindowManager->setFrontWindow(window);
        if (single)
            gVesCalcMainWindow->workspace->setActiveSubWindow(
                qobject_cast<QMdiSubWindow*>(WindowManager::frameOf(window)));
        FileMenu* next = single ? gVesCalcMainWindow->fileMenu : window->fileMenu;
        // With the shared menu, both the disabled state and the "Can't Close Log Window" text must
        // be undone when another window comes forward.
        QVERIFY(next->closeItem->isEnabled());
        QCOMPARE(next->closeItem->text(), QStringLiteral("&Close"));
    }

    void aboutBoxOpensClosesAndLaunches_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("url");
        QTest::newRow("tech support") << "tech_support" << QString::fromLatin1(CalcLinks::kSupportMailUrl);
        QTest::newRow("documentation") << "vescalc_webpage" << QString::fromLatin1(CalcLinks::kDocumentationUrl);
    }

    void aboutBoxOpensClosesAndLaunches()
    {
        QFETCH(QString, button);
        QFETCH(QString, url);
        calclayer::start();
        VesCalcTextWindow* window = calclayer::newWindow();
        QStringList launched;
        // The recorder keeps the address and returns 0, which counts as a successful start, so no
        // warning box appears.
        CalcLinks::launcher() = [&launched](const QString& target, QWidget*) {
            launched.append(target);
            return 0;
        };

        // Only a visible box counts, since a closed one may stay among the top-level widgets until
        // its deletion. The cast on the last return gives both returns the same type, which a
        // lambda with a deduced return type needs.
        auto findAbout = [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* about = qobject_cast<AboutVesCalcDialog*>(widget); about && about->isVisible())
                    return about;
            return static_cast<AboutVesCalcDialog*>(nullptr);
        };

        QAction* aboutItem = itemOf(window->helpMenu, QStringLiteral("About"));
        QVERIFY(aboutItem);
        QCOMPARE(aboutItem->shortcut(), QKeySequence(Qt::Key_F1));
        aboutItem->trigger();
        QPointer<AboutVesCalcDialog> about = findAbout();
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("About VesCalculator X"));
        QCOMPARE(about->objectName(), QStringLiteral("AboutWindow"));
        // The splash picture the build puts beside the executable.
        auto* picture = about->findChild<QLabel*>(QStringLiteral("picture"));
        QVERIFY(picture);
        QVERIFY(!picture->pixmap().isNull());

        // One click must both launch the address and close the box.
        about->findChild<QPushButton*>(button)->click();
        QCOMPARE(launched, QStringList{url});
        // The box may be hidden or already deleted by now, and a QPointer that has become null
        // covers the second case.
        QVERIFY(!about || !about->isVisible());
        flushDeferredDeletes();

        // Ctrl+W closes a new one.
        aboutItem->trigger();
        about = findAbout();
        QVERIFY(about);
        // Keyboard shortcuts act only in the active window, so the test waits for activation
        // before it sends the key.
        about->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(about));
        QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!about || !about->isVisible());
        flushDeferredDeletes();
    }

    void helpItemsWarnWhenNothingStarts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("text");
        QTest::newRow("documentation") << "VesCalculator Documentation"
                                       << QString::fromLatin1(CalcLinks::kDocumentationUrl)
                                       << "No web browser could be started to show";
        QTest::newRow("tech support") << "E-mail Tech Support" << QString::fromLatin1(CalcLinks::kSupportMailUrl)
                                      << "No mail program could be started to write to";
    }

    void helpItemsWarnWhenNothingStarts()
    {
        QFETCH(QString, item);
        QFETCH(QString, url);
        QFETCH(QString, text);
        calclayer::start();
        VesCalcTextWindow* window = calclayer::newWindow();
        // A negative result means that no program could be started, the case in which the menu
        // item has to warn.
        CalcLinks::launcher() = [](const QString&, QWidget*) { return -1; };
        QString seen;
        ModalAnswerer answerer;
        // The answerer is armed first because trigger() does not return while the warning box is
        // open; recordBox stores what the box said before Return dismisses it.
        answerer.pressReturn(calclayer::recordBox(&seen));
        itemOf(window->helpMenu, item)->trigger();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // The recorded text starts with the kind of box and a bar. The address stands on its own
        // line, so the user can still copy or read it when nothing starts.
        QCOMPARE(seen, QStringLiteral("Warning|") + text + QLatin1Char('\n') + url);
    }

    void helpMenuItems()
    {
        calclayer::start();
        VesCalcTextWindow* window = calclayer::newWindow();
        QStringList launched;
        CalcLinks::launcher() = [&launched](const QString& target, QWidget*) {
            launched.append(target);
            return 0;
        };
        // Separators are written as "-", so one comparison checks the items, their order and their
        // grouping.
        QStringList texts;
        for (QAction* action : window->helpMenu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{"VesCalculator Documentation", "-", "E-mail Tech Support", "About"}));
        itemOf(window->helpMenu, QStringLiteral("E-mail Tech Support"))->trigger();
        QCOMPARE(launched.size(), 1);
        // Only the parts that matter are checked, the mail scheme and the subject, so the address
        // itself can change without breaking this test.
        QVERIFY(launched.first().startsWith(QStringLiteral("mailto:")));
        QVERIFY(launched.first().contains(QStringLiteral("SUBJECT=A question about Vespolar")));
    }
};

VESPOLAR_CALC_TEST_MAIN(CalcMenusTest)
#include "tst_calcmenus.moc"
