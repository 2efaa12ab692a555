// The graph program's Help menu in every window kind, its documentation items and the
// about box.

#include "GraphFixtures.h"
#include "ActivateFrame.h"
#include "GraphTestApplication.h"
#include "UrlCatcher.h"
#include "application/VespolarApplication.h"
#include "calculator/VesCalcMenus.h"
#include "data/GraphDocument.h"
#include "framework/WindowManager.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/SpreadsheetWindow.h"
#include "graph-window/VespolarHelpMenu.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarTextWindow.h"

#include "support/CurrentFolderGuard.h"
#include "support/ModalAnswerer.h"

#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives the Help menu of graph, text and spreadsheet windows the way a user would, by key presses
// and triggered actions, and checks what comes out: about boxes, warnings, and the addresses
// handed to the launcher. Tests build a window with graphWindow(), set the documentation folder
// through an environment variable, and replace the launcher so that no outside program starts.
// About boxes are found by searching the top-level widgets, and cleanup() puts back the shared
// window manager and environment after each test. Modal boxes are answered by a ModalAnswerer that
// has to be armed before the action is triggered.
VespolarApplication* app()
{
    return vespolarApp();
}

// Finds the boxes by object name among the top-level widgets. Hidden ones are left out, so a box
// that was closed but still waits for its deferred deletion does not count.
QList<QDialog*> aboutBoxes()
{
    QList<QDialog*> result;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("AboutWindow") && widget->isVisible())
            result << qobject_cast<QDialog*>(widget);
    }
    return result;
}

// Walks a list taken beforehand, so rejecting a box cannot disturb the loop. The deferred
// deletions are then sent by hand, because the test may not return to an event loop before it
// looks for boxes again.
void closeAboutBoxes()
{
    for (QDialog* box : aboutBoxes())
        box->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives a shown graph window with one group of data and its menus built. The frame is what gets
// shown, since the graph window sits inside it; tests that press keys need it on screen to
// activate it.
GraphWindow* graphWindow()
{
    GraphWindow* window = app()->createGraphWindow(QStringLiteral("help"));
    window->setDocument(documentWithGroups({1}));
    window->initializeGraphWindow(QFileInfo(QStringLiteral("/tmp/help.vplx")));
    window->createMenus();
    window->resize(400, 300);
    WindowManager::frameOf(window)->show();
    return window;
}

// Compared in full, so the blank before each line break counts as part of the text.
const char* const kWarningText = "Documentation is currently a work-in-progress. \nMost information was copied "
                                 "directly from version 4.9. \nSome documented features are not active in Vespolar.";

} // namespace

class HelpMenuTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, also when a check failed
    // and returned early. Tests therefore leave their graph windows and about boxes for it to
    // close.
    void cleanup()
    {
        closeAboutBoxes();
        // The list holds guarded pointers; qobject_cast turns a null one into null, so entries
        // whose window has gone are skipped.
        for (const QPointer<QWidget>& window : gWindowManager->windowList()) {
            if (qobject_cast<GraphWindow*>(window.data()))
                WindowManager::frameOf(window)->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The call flips the mode, so it is made only when a test left the single main window on;
        // otherwise it would switch that on for the next test.
        if (gWindowManager->singleMainWindow)
            gWindowManager->toggleUserInterface();
        // The variable belongs to the whole process and would carry one test's temporary folder
        // into the next.
        qunsetenv("VESPOLAR_DOCUMENTATION_FOLDER");
    }

    void itemsInOrder()
    {
        GraphWindow* graph = graphWindow();
        auto* menu = qobject_cast<VespolarHelpMenu*>(graph->helpMenu);
        QVERIFY(menu);
        QCOMPARE(graph->menuBar()->actions().last()->text(), QStringLiteral("&Help"));
        // Separators are written as "-", so one comparison covers both texts and grouping. Other
        // tests rely on these positions: 0 to 2 are the documents, 4 is the mail item.
        QStringList texts;
        for (QAction* item : menu->actions())
            texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
        QCOMPARE(texts, QStringList({"Introduction to Vespolar", "Vespolar User Manual", "Data Acquisition User Manual",
                                     "-", "E-mail Tech Support", "-", "About"}));
        // About alone carries a shortcut; the other entries, separators included, must have an
        // empty one.
        for (QAction* item : menu->actions())
            QCOMPARE(item->shortcut(), item->text() == QLatin1String("About") ? QKeySequence(Qt::Key_F1)
                                                                              : QKeySequence());

        // Not in a main window: nothing.
        QWidget plain;
        VespolarHelpMenu loose(&plain, QStringLiteral("loose"));
        loose.initialize(QStringLiteral("Vespolar"));
        QVERIFY(loose.actions().isEmpty());
        // The name is kept even though no items were added.
        QCOMPARE(loose.appName, QStringLiteral("Vespolar"));
    }

    void f1OpensAnAboutBoxInEveryWindow()
    {
        // Qt warns of an ambiguous shortcut when two enabled actions claim the same key, and then
        // triggers neither as usual. The pattern leaves out the first letter so that it matches in
        // either case.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("mbiguous")));
        GraphWindow* graph = graphWindow();
        graph->showSpreadsheet();
        QPointer<QWidget> sheet = graph->graphView->spreadsheetWindow.data();
        QVERIFY(sheet);
        QString name = QStringLiteral("help notes");
        TextWindow* text = app()->newTextWindow(name);
        QVERIFY(qobject_cast<VespolarTextWindow*>(text));

        // The text beside each window names the kind that failed in the check on the second box.
        const QList<QPair<const char*, QWidget*>> windows = {{"graph", graph}, {"text", text}, {"spreadsheet", sheet}};
        for (const auto& [kind, window] : windows) {
            // An about box takes the activation when it opens, so the window is made active before
            // each press. The second press shows that an open box does not block F1: the count
            // goes from 1 to 2.
            activateFrame(window);
            QTest::keyClick(window, Qt::Key_F1);
            QCOMPARE(aboutBoxes().size(), 1);
            // Waits until the box really is active. Activation can arrive late, and would
            // otherwise take the focus back after the window below has been activated.
            QVERIFY(QTest::qWaitForWindowActive(aboutBoxes().first()));
            activateFrame(window);
            QTest::keyClick(window, Qt::Key_F1);
            QVERIFY2(aboutBoxes().size() == 2, kind);
            closeAboutBoxes();
        }

        // The same round again with all windows inside one main window. Keys now go to that main
        // window, while activateFrame() chooses which inner window is current.
        gWindowManager->toggleUserInterface();
        QVERIFY(gWindowManager->singleMainWindow);
        // The casts give the three different pointer types one common type, which the braced list
        // needs.
        for (QWidget* window : {static_cast<QWidget*>(graph), static_cast<QWidget*>(text), sheet.data()}) {
            activateFrame(window);
            QTest::keyClick(gVespolarMainWindow, Qt::Key_F1);
            QCOMPARE(aboutBoxes().size(), 1);
            QVERIFY(QTest::qWaitForWindowActive(aboutBoxes().first()));
            activateFrame(window);
            QTest::keyClick(gVespolarMainWindow, Qt::Key_F1);
            QCOMPARE(aboutBoxes().size(), 2);
            closeAboutBoxes();
        }
        // cleanup() closes graph windows only, so the text window is closed here.
        text->close();
    }

    // Each row gives the menu text, the file name on disk, whether the warning comes first, and
    // the folder to create. Menu text and file name need not agree: the acquisition manual's file
    // lacks the word "User".
    void documentsOpenFromTheFolder_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("subfolder");
        // The leading blank belongs to the file name, and this is the one document that opens
        // without a warning.
        QTest::newRow("introduction") << "Introduction to Vespolar" << " Introduction to Vespolar.pdf" << false << "docs";
        QTest::newRow("user manual") << "Vespolar User Manual" << "Vespolar User Manual.pdf" << true << "docs";
        QTest::newRow("acquisition") << "Data Acquisition User Manual" << "Data Acquisition Manual.pdf" << true
                                     << "docs";
        // Blank, "#" and "?" have a meaning in URLs. The expected address holds them unescaped, so
        // a path ending in "/lab #2 docs?/Vespolar User Manual.pdf" must come through unchanged.
        QTest::newRow("blank and hash") << "Vespolar User Manual" << "Vespolar User Manual.pdf" << true
                                        << "lab #2 docs?";
    }

    void documentsOpenFromTheFolder()
    {
        QFETCH(QString, item);
        QFETCH(QString, file);
        QFETCH(bool, warned);
        QFETCH(QString, subfolder);
        CurrentFolderGuard guard;
        const QString before = QDir::currentPath();
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.path() + QLatin1Char('/') + subfolder;
        QVERIFY(QDir().mkpath(folder));
        // An empty file will do, since the address is caught and nothing reads the contents.
        QFile pdf(folder + QLatin1Char('/') + file);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        qputenv("VESPOLAR_DOCUMENTATION_FOLDER", folder.toLocal8Bit());

        GraphWindow* graph = graphWindow();
        QAction* action = nullptr;
        for (QAction* entry : graph->helpMenu->actions()) {
            if (entry->text() == item)
                action = entry;
        }
        QVERIFY(action);
        UrlCatcher catcher;
        ModalAnswerer answerer;
        if (warned) {
            // Armed before the trigger, because a modal box can hold up the call that opens it.
            answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                // A failed check here returns from the lambda alone, but Qt Test still records the
                // failure for the running test.
                QVERIFY(box);
                QCOMPARE(box->windowTitle(), QStringLiteral("Warning"));
                QCOMPARE(box->text(), QString::fromLatin1(kWarningText));
                // The launcher waits for the warning.
                QVERIFY(catcher.urls.isEmpty());
            });
        }
        action->trigger();
        if (warned)
            QVERIFY(answerer.waitUntilDone());
        // The absolute path starts with a slash, so the address begins with three. Comparing the
        // whole list also proves that just one document was launched.
        QCOMPARE(catcher.urls, QStringList{QStringLiteral("file://") + QFileInfo(pdf).absoluteFilePath()});
        // Later relative names still resolve where they did.
        QCOMPARE(QDir::currentPath(), before);
    }

    // A missing document is named in a warning; nothing opens and the current folder stays.
    void missingDocumentsAreNamed()
    {
        CurrentFolderGuard guard;
        const QString before = QDir::currentPath();
        QTemporaryDir root;
        QVERIFY(root.isValid());
        GraphWindow* graph = graphWindow();
        UrlCatcher catcher;
        QStringList texts;
        // An empty folder, then one that does not exist.
        for (const QString& folder : {root.path(), root.path() + QStringLiteral("/missing")}) {
            // Set after the window was built and changed between rounds, so the menu has to look
            // the folder up when an item is triggered.
            qputenv("VESPOLAR_DOCUMENTATION_FOLDER", folder.toLocal8Bit());
            // The first three entries are the documents.
            for (QAction* item : graph->helpMenu->actions().mid(0, 3)) {
                ModalAnswerer answerer;
                answerer.clickButton(QStringLiteral("OK"), [&texts](QWidget* modal) {
                    if (auto* box = qobject_cast<QMessageBox*>(modal))
                        texts << box->text();
                });
                item->trigger();
                QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
            }
        }
        // Two folders times three documents give six warnings; a missing or repeated one changes
        // the count.
        QCOMPARE(texts.size(), 6);
        // The filter matches parts of a text, so the leading blank in the introduction's file name
        // makes no difference. Each name must turn up once per folder.
        for (const char* name : {"Introduction to Vespolar.pdf", "Vespolar User Manual.pdf",
                                 "Data Acquisition Manual.pdf"})
            QVERIFY2(texts.filter(QString::fromLatin1(name)).size() == 2, name);
        // Texts 0 to 2 come from the empty folder, so index 3 is the first from the folder that
        // does not exist.
        QVERIFY(texts.at(3).contains(root.path() + QStringLiteral("/missing")));
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(QDir::currentPath(), before);
    }

    // With no program to show a document, the warning names it instead of nothing happening.
    void documentWithoutAViewerIsNamed()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QFile pdf(root.path() + QStringLiteral("/ Introduction to Vespolar.pdf"));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.close();
        qputenv("VESPOLAR_DOCUMENTATION_FOLDER", root.path().toLocal8Bit());
        GraphWindow* graph = graphWindow();
        // A copy, so that the launcher can be put back after the line below replaces it.
        const CalcLinks::Launcher previous = CalcLinks::launcher();
        // A result of -1 reports that no program could be started; the working launcher in
        // aboutBoxButtons() returns 0.
        CalcLinks::launcher() = [](const QString&, QWidget*) { return -1; };
        QString text;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&text](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text = box->text();
        });
        graph->helpMenu->actions().at(0)->trigger();
        // Put back before the checks, because a failing one leaves the function at once and later
        // tests would keep the failing launcher.
        CalcLinks::launcher() = previous;
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(text, QStringLiteral("No program could be started to open\n") + QFileInfo(pdf).absoluteFilePath());
    }

    void techSupportSendsTheMail()
    {
        GraphWindow* graph = graphWindow();
        UrlCatcher catcher;
        // Entry 4 follows the three documents and a separator.
        graph->helpMenu->actions().at(4)->trigger();
        QCOMPARE(catcher.urls, QStringList{QStringLiteral("mailto:support@vespolar.org?SUBJECT=A question about Vespolar")});
    }

    void aboutBoxLayout()
    {
        // With no parent given, the menu must still be able to show its box, which then has no
        // parent either.
        VespolarHelpMenu menu(nullptr, QStringLiteral("help"));
        menu.about();
        QCOMPARE(aboutBoxes().size(), 1);
        QDialog* box = aboutBoxes().first();
        QVERIFY(!box->parentWidget());
        QVERIFY(!box->isModal());
        QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!box->isSizeGripEnabled());
        QCOMPARE(box->size(), QSize(650, 295));
        // Equal limits mean the user cannot resize the box, which suits the fixed positions
        // checked below.
        QCOMPARE(box->minimumSize(), box->maximumSize());
        QCOMPARE(box->windowTitle(), QStringLiteral("About Vespolar"));
        QCOMPARE(box->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(box->font().family(), QStringLiteral("Skia"));
        QCOMPARE(box->font().pointSize(), 14);
        auto* version = box->findChild<QLabel*>(QStringLiteral("version"));
        QVERIFY(version);
        QCOMPARE(version->geometry(), QRect(50, 250, 150, 20));
        QCOMPARE(version->text(), QStringLiteral("Version 1.7.6"));
        QVERIFY(version->font().bold());
        QCOMPARE(version->alignment(), Qt::AlignCenter);
        const QList<QPair<const char*, QRect>> buttons = {{"acknowledgments", QRect(339, 241, 163, 40)},
                                                         {"tech_support", QRect(509, 241, 123, 40)}};
        for (const auto& [name, place] : buttons) {
            auto* button = box->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY2(button, name);
            QCOMPARE(button->geometry(), place);
            // Push buttons in a dialog are auto-default unless told otherwise, and Enter could
            // then press one.
            QVERIFY(!button->autoDefault());
            // The whole text shows, whatever font stands in for the box's.
            QVERIFY2(QFontMetrics(button->font()).horizontalAdvance(button->text()) < place.width(), name);
        }

        // Ctrl+W closes it.
        QPointer<QDialog> watched = box;
        // Shortcuts reach the active window only, so the box must be active before the key is
        // sent.
        QApplication::setActiveWindow(box);
        QVERIFY(QTest::qWaitForWindowActive(box));
        QTest::keyClick(box, Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The guarded pointer turns null only on deletion, so this shows that the box was
        // destroyed and not merely hidden.
        QVERIFY(!watched);
    }

    // The two buttons differ in order: acknowledgments closes the about box before its own box
    // appears, while tech support sends the mail first and closes afterwards. Each block ends with
    // its box deleted, so first() in the next one finds the new box.
    void aboutBoxButtons()
    {
        VespolarHelpMenu menu(nullptr, QStringLiteral("help"));
        {
            menu.about();
            QPointer<QDialog> box = aboutBoxes().first();
            ModalAnswerer answerer;
            answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
                QCOMPARE(modal->windowTitle(), QStringLiteral("Vespolar"));
                // The about box went first.
                QVERIFY(!box || !box->isVisible());
            });
            // The answerer is already armed, as the click brings up the modal acknowledgments box.
            box->findChild<QPushButton*>(QStringLiteral("acknowledgments"))->click();
            QVERIFY(answerer.waitUntilDone());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!box);
        }
        {
            menu.about();
            QPointer<QDialog> box = aboutBoxes().first();
            UrlCatcher catcher;
            bool openWhenSent = false;
            // Replaces the launcher once more so that it can also note whether the box was visible
            // at the moment of sending. It adds the address to the catcher's list itself.
            CalcLinks::launcher() = [&](const QString& url, QWidget*) {
                catcher.urls << url;
                openWhenSent = box && box->isVisible();
                return 0;
            };
            box->findChild<QPushButton*>(QStringLiteral("tech_support"))->click();
            QCOMPARE(catcher.urls, QStringList{QString::fromLatin1(CalcLinks::kSupportMailUrl)});
            QVERIFY(openWhenSent);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!box);
        }
    }

    // Saves a picture for people to look at; it is not compared with anything. The test fails only
    // if the box is not exposed or the file cannot be written. The folder lies beside the test
    // program.
    void screenshotOfTheAboutBox()
    {
        VespolarHelpMenu menu(nullptr, QStringLiteral("help"));
        menu.about();
        QDialog* box = aboutBoxes().first();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(box->grab().save(shots + QStringLiteral("/about-box.png")));
    }
};

// Written out because the tests need a VespolarApplication, which must exist before any widget is
// made.
int main(int argc, char** argv)
{
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    setUpGraphTestApplication(application);
    // Tests start with separate windows, the state that cleanup() returns to.
    gWindowManager->singleMainWindow = false;
    HelpMenuTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helpmenu.moc"
