/*
 * Drives the find-and-replace dialog through its child widgets and checks the results in the text
 * window, in the shared search object gTextSearch and in the Window menu. Tests that need text
 * open a window with windowWith, which also binds it to the engine; pose then brings up the dialog
 * and part fetches its fields by object name. The engine and the beep hook are global and outlast
 * a single test, so init counts beeps afresh and cleanup tears the layer down before it clears the
 * engine's fields.
 */
#include "editor/EditorTestLayer.h"

#include "framework/FindReplaceDialog.h"
#include "framework/SearchMenu.h"
#include "framework/WindowManager.h"
#include "framework/WindowMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextCursor>
#include <QToolButton>

using namespace editorlayer;

namespace {

// Searches all descendants of the dialog for a widget of type T with this object name. A miss ends
// the whole test program through qFatal, so callers use the result without a null check, and
// renaming a widget in the dialog means changing the name here too.
template <typename T>
T* part(QWidget* dialog, const char* name)
{
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

// Whatever a test types or ticks ends up in the global engine, so each field is put back by hand.
// A test that changes another engine field needs it added here, or the value leaks into the next
// test.
void resetEngine()
{
    TextSearch* search = gTextSearch;
    search->setTextEditor(nullptr);
    search->optionsShown = false;
    search->findString.clear();
    search->replaceString.clear();
    search->startAtBeginning = search->replacePending = false;
    search->startOfLine = search->endOfLine = search->startOfWord = search->endOfWord = false;
    search->forward = true;
    search->caseSensitive = search->wholeWords = false;
}

// Window items read like "1: Find", so comparing the end of the text makes the number irrelevant.
// The text is compared in its menu form, in which an ampersand is doubled.
bool windowMenuLists(const QString& text)
{
    for (const QAction* item : gWindowManager->getWindowMenu()->actions()) {
        if (item->text().endsWith(QStringLiteral(": ") + text))
            return true;
    }
    return false;
}

} // namespace

// The find-and-replace dialog driven as a user drives it: its fields and
// buttons, its modes and options panel, Replace All, and closing it.
class TestFindReplace : public QObject
{
    Q_OBJECT

    int beeps = 0;
    // Holds the hook that init displaced, so that cleanup can put it back.
    TextSearch::BeepHook previousBeep;

    // Waits for exposure before asking for activation, and then for the activation itself, because
    // the window system grants both asynchronously. A failed QVERIFY marks the test as failed but
    // returns only from this helper.
    static void activate(QWidget* window)
    {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->raise();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // Goes through the engine, so a dialog that is already open is switched to the wanted mode and
    // returned again instead of a second one being made.
    static FindReplaceDialog* pose(TextSearch::FindReplace kind)
    {
        gTextSearch->poseFindOrReplace(kind);
        return gTextSearch->findDialog();
    }

    // A separate text window holding the text, bound to the engine.
    static VesEditorTextWindow* windowWith(const QString& text)
    {
        // Starts the layer itself, in separate-window mode, so a test that calls windowWith
        // doesn't call start as well.
        start(false);
        VesEditorTextWindow* window = newWindow();
        window->editor->setPlainText(text);
        gTextSearch->setTextEditor(window);
        return window;
    }

private slots:
    // Runs before each test and each data row. The lambda captures this, so the hook must not stay
    // installed beyond the test.
    void init()
    {
        beeps = 0;
        previousBeep = TextSearch::setBeepHook([this] { ++beeps; });
    }

    // The hook goes back first, so that an early return from the QVERIFY can't leave it installed.
    // Several tests end with their dialog still open and leave it to tearDown to remove it.
    void cleanup()
    {
        TextSearch::setBeepHook(previousBeep);
        tearDown();
        QVERIFY(!gTextSearch->findDialog());
        resetEngine();
    }

    // The cursor sits at 11, the end of the text, so the first forward search finds nothing: it
    // beeps and ticks the box. The second click then starts from 0, selects 0 to 3 and clears the
    // box, so a further search would go on from the match.
    void findStartsAgainAtTheBeginningAfterABeep()
    {
        VesEditorTextWindow* window = windowWith(QStringLiteral("one two one"));
        window->editor->moveCursor(QTextCursor::End);
        FindReplaceDialog* dialog = pose(TextSearch::Find);
        auto* checkBegin = part<QCheckBox>(dialog, "checkBegin");
        part<QComboBox>(dialog, "comboFind")->setEditText(QStringLiteral("one"));

        part<QPushButton>(dialog, "findButton")->click();
        QCOMPARE(beeps, 1);
        QVERIFY(checkBegin->isChecked());
        part<QPushButton>(dialog, "findButton")->click();
        QCOMPARE(window->editor->textCursor().selectionStart(), 0);
        QCOMPARE(window->editor->textCursor().selectionEnd(), 3);
        QVERIFY(!checkBegin->isChecked());
        QCOMPARE(beeps, 1);
    }

    // The cursor starts at 0 with nothing selected, so a single click has to find the first "one",
    // replace it and move on. The selected "one" can only be the last word, now at 6 to 9, because
    // the first has become "1".
    void replaceButtonReplacesAndSelectsTheNext()
    {
        VesEditorTextWindow* window = windowWith(QStringLiteral("one two one"));
        FindReplaceDialog* dialog = pose(TextSearch::Replace);
        part<QComboBox>(dialog, "comboFind")->setEditText(QStringLiteral("one"));
        part<QComboBox>(dialog, "comboReplace")->setEditText(QStringLiteral("1"));
        part<QPushButton>(dialog, "replaceButton")->click();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("1 two one"));
        QCOMPARE(window->editor->textCursor().selectedText(), QStringLiteral("one"));
    }

    void findNextInAWindowUsesWhatTheDialogShows()
    {
        VesEditorTextWindow* window = windowWith(QStringLiteral("one two three"));
        activate(window);
        FindReplaceDialog* dialog = pose(TextSearch::Find);
        activate(dialog);
        auto* combo = part<QComboBox>(dialog, "comboFind");
        QTest::keyClicks(combo, QStringLiteral("three"));
        part<QCheckBox>(dialog, "checkCase")->setChecked(true);

        // No button in the dialog has been pressed, so going back to the text window must be
        // enough for the typed text and the case option to have reached the engine.
        activate(window);
        QCOMPARE(gTextSearch->findString, QStringLiteral("three"));
        QVERIFY(gTextSearch->caseSensitive);
        gTextSearch->searchMenu->findNextItem->trigger();
        QCOMPARE(window->editor->textCursor().selectedText(), QStringLiteral("three"));

        // Use Selection for Find shows in the open dialog.
        window->editor->setSelection(0, 4, 0, 7);
        // Columns 4 to 7 of "one two three" hold "two". The combo belongs to the dialog that is
        // still open, so its text has to change without the dialog being posed again.
        gTextSearch->searchMenu->useSelectionItem->trigger();
        QCOMPARE(combo->currentText(), QStringLiteral("two"));
    }

    void modeChangesCaptionAndDefaultButton()
    {
        // Built directly, without the engine, the dialog starts in replace mode; the string "Find"
        // is its object name and not its caption. It has no parent and is never closed, hence the
        // delete below.
        FindReplaceDialog* fresh = new FindReplaceDialog(nullptr, QStringLiteral("Find"), false, Qt::Window);
        QCOMPARE(fresh->windowTitle(), QStringLiteral("Replace"));
        QVERIFY(part<QPushButton>(fresh, "replaceButton")->isDefault());
        QVERIFY(part<QCheckBox>(fresh, "checkBegin")->font().pointSize() == 11);
        delete fresh;

        start(false);
        FindReplaceDialog* dialog = pose(TextSearch::Find);
        QCOMPARE(dialog->objectName(), QStringLiteral("Find"));
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Find"));
        QVERIFY(part<QPushButton>(dialog, "findButton")->isDefault());
        QVERIFY(!part<QPushButton>(dialog, "replaceButton")->isDefault());

        // Posing the other mode must reuse the open dialog. The default button moves with the
        // mode, so that Enter does what the caption says.
        QCOMPARE(pose(TextSearch::Replace), dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Replace"));
        QVERIFY(part<QPushButton>(dialog, "replaceButton")->isDefault());
        QVERIFY(!part<QPushButton>(dialog, "findButton")->isDefault());
        dialog->close();
    }

    // The state of the panel is kept in the engine's optionsShown and not in the dialog, which is
    // how it survives the dialog being destroyed and built again. The panel starts hidden because
    // resetEngine clears that flag.
    void arrowsShowAndHideTheOptionsAcrossReopening()
    {
        start(false);
        FindReplaceDialog* dialog = pose(TextSearch::Replace);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* stack = part<QStackedWidget>(dialog, "stackArrows");
        QWidget* options = part<QWidget>(dialog, "FindExtension");
        QVERIFY(!options->isVisible());
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("downArrow"));
        const int closedHeight = dialog->height();

        part<QToolButton>(dialog, "buttonDown")->click();
        QVERIFY(options->isVisible());
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("upArrow"));
        QVERIFY(dialog->height() > closedHeight);

        // Find, from replace mode, keeps them shown.
        QCOMPARE(pose(TextSearch::Find), dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Find"));
        QVERIFY(options->isVisible());

        dialog->close();
        // Closing only schedules the deletion. Without the flush the old dialog could still be
        // there when the next pose asks for one; after it, the earlier options and stack pointers
        // dangle and have to be looked up again.
        flushDeferredDeletes();
        dialog = pose(TextSearch::Find);
        options = part<QWidget>(dialog, "FindExtension");
        QVERIFY(options->isVisible());
        part<QToolButton>(dialog, "buttonUp")->click();
        QVERIFY(!options->isVisible());
        QCOMPARE(part<QStackedWidget>(dialog, "stackArrows")->currentWidget()->objectName(),
                 QStringLiteral("downArrow"));
        QVERIFY(!gTextSearch->optionsShown);
        dialog->close();
    }

    // The strings are matched in the test body, where anything other than "done" or "key" falls
    // through to a plain close().
    void closingDeletesTheDialog_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Done") << "done";
        QTest::newRow("Ctrl+W") << "key";
        QTest::newRow("close button") << "close";
    }

    void closingDeletesTheDialog()
    {
        QFETCH(QString, how);
        VesEditorTextWindow* window = windowWith(QStringLiteral("x one"));
        activate(window);
        // A QPointer turns null when its object is destroyed, so the check after closing proves a
        // real deletion and not just a hidden window.
        QPointer<FindReplaceDialog> dialog = pose(TextSearch::Find);
        activate(dialog);
        QVERIFY(windowMenuLists(QStringLiteral("Find")));
        QTest::keyClicks(part<QComboBox>(dialog, "comboFind"), QStringLiteral("one"));

        if (how == QStringLiteral("done"))
            part<QPushButton>(dialog, "cancelButton")->click();
        else if (how == QStringLiteral("key"))
            QTest::keyClick(dialog, Qt::Key_W, Qt::ControlModifier);
        else
            dialog->close();
        flushDeferredDeletes();
        QVERIFY(!dialog);
        QVERIFY(!gTextSearch->findDialog());
        QVERIFY(!windowMenuLists(QStringLiteral("Find")));

        // The shared menus live on in the window's bar, and what was typed
        // stays with the engine.
        const QList<QAction*> bar = window->menuBar()->actions();
        // Positions in the bar count from 0, so these are the third and fifth menus; a menu
        // inserted before them shifts both numbers.
        QCOMPARE(bar.at(2)->menu(), gTextSearch->searchMenu);
        QCOMPARE(bar.at(4)->menu(), gWindowManager->getWindowMenu());
        activate(window);
        // Moving to the start puts the "one" of "x one" ahead of the cursor, so Ctrl+G can find it
        // with the string left in the engine.
        window->editor->moveCursor(QTextCursor::Start);
        QTest::keyClick(window->editor, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(window->editor->textCursor().selectedText(), QStringLiteral("one"));
    }

    // The dialog deletes itself on close, and minimising must not take that path. Events are
    // processed and deferred deletes flushed first, so a deletion set off by minimising would show
    // up in the checks. Posing again must return the same dialog.
    void minimisingKeepsTheDialog()
    {
        start(false);
        QPointer<FindReplaceDialog> dialog = pose(TextSearch::Find);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->showMinimized();
        QCoreApplication::processEvents();
        flushDeferredDeletes();
        QVERIFY(dialog);
        QCOMPARE(gTextSearch->findDialog(), dialog.data());
        QVERIFY(windowMenuLists(QStringLiteral("Find")));
        QVERIFY(dialog->menuBar);
        QCOMPARE(pose(TextSearch::Find), dialog.data());
        dialog->close();
    }

    // No editor is bound by hand here: the search has to pick the active workspace window. In "two
    // needles" the match starts at 4, while in the first window it would start at 2, so the
    // position also tells the two apart.
    void singleWindowModeFindsInTheWorkspaceWindow()
    {
        start(true);
        VesEditorTextWindow* first = newWindow();
        VesEditorTextWindow* second = newWindow();
        first->editor->setPlainText(QStringLiteral("a needle"));
        second->editor->setPlainText(QStringLiteral("two needles"));
        auto* main = gVesEditorMainWindow;
        activate(main);
        // The workspace activates frames and not their contents, so the text window is turned into
        // its QMdiSubWindow first.
        main->workspace->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(WindowManager::frameOf(second)));

        FindReplaceDialog* dialog = pose(TextSearch::Find);
        activate(dialog);
        QVERIFY(dialog->isWindow() && !WindowManager::frameOf(dialog)->inherits("QMdiSubWindow"));
        QTest::keyClicks(part<QComboBox>(dialog, "comboFind"), QStringLiteral("needle"));
        part<QPushButton>(dialog, "findButton")->click();
        QCOMPARE(second->editor->textCursor().selectionStart(), 4);
        QVERIFY(!first->editor->textCursor().hasSelection());
        QCOMPARE(beeps, 0);
        dialog->close();
    }

    // No text window is opened and resetEngine has left the engine unbound. The find field is
    // filled, so an empty search string can't be the cause; each of the three buttons adds one
    // beep.
    void noEditorOnlyBeeps()
    {
        start(false);
        FindReplaceDialog* dialog = pose(TextSearch::Replace);
        part<QComboBox>(dialog, "comboFind")->setEditText(QStringLiteral("x"));
        for (const char* button : {"findButton", "replaceButton", "replaceAllButton"})
            part<QPushButton>(dialog, button)->click();
        QCOMPARE(beeps, 3);
        dialog->close();
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("fromBeginning");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("expected");

        // With fromBeginning set, both directions must cover the whole text wherever the cursor
        // is. Replacements that contain the search string show that inserted text isn't searched
        // again: "banana" with a to aa gives "baanaanaa", each of the three letters doubled once.
        for (const bool backward : {false, true}) {
            const QByteArray way = backward ? " backward" : " forward";
            QTest::newRow("a to aa" + way) << "banana" << "a" << "aa" << backward << true << 3 << "baanaanaa";
            QTest::newRow("a to ba" + way) << "banana" << "a" << "ba" << backward << true << 3 << "bbanbanba";
            QTest::newRow("aa to a" + way) << "aaaa" << "aa" << "a" << backward << true << 2 << "aa";
            QTest::newRow("to nothing" + way) << "a-b-c" << "-" << "" << backward << true << 0 << "abc";
            QTest::newRow("over lines" + way) << "cat\ncat cat\ncat" << "cat" << "dog" << backward << true << 0
                                              << "dog\ndog dog\ndog";
            QTest::newRow("no match" + way) << "banana" << "x" << "y" << backward << true << 0 << "banana";
        }
        // Position 4 is the start of the second "cat", so the first one stays. In the backward row
        // position 7 is the end of the second, so the third stays.
        QTest::newRow("from the cursor on") << "cat cat cat" << "cat" << "dog" << false << false << 4
                                            << "cat dog dog";
        QTest::newRow("from the cursor back") << "cat cat cat" << "cat" << "dog" << true << false << 7
                                              << "dog dog cat";
    }

    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(bool, backward);
        QFETCH(bool, fromBeginning);
        QFETCH(int, cursor);
        QFETCH(QString, expected);

        VesEditorTextWindow* window = windowWith(text);
        // textCursor() returns a copy, so the new position counts only once it is set back on the
        // editor.
        QTextCursor place = window->editor->textCursor();
        place.setPosition(cursor);
        window->editor->setTextCursor(place);
        FindReplaceDialog* dialog = pose(TextSearch::Replace);
        part<QComboBox>(dialog, "comboFind")->setEditText(find);
        part<QComboBox>(dialog, "comboReplace")->setEditText(replace);
        part<QRadioButton>(dialog, backward ? "radioBackward" : "radioForward")->setChecked(true);
        auto* checkBegin = part<QCheckBox>(dialog, "checkBegin");
        checkBegin->setChecked(fromBeginning);

        part<QPushButton>(dialog, "replaceAllButton")->click();
        QCOMPARE(window->editor->toPlainText(), expected);
        // A row that expects unchanged text is one without a match, and that gives exactly one
        // beep.
        QCOMPARE(beeps, expected == text ? 1 : 0);
        // The box ends up ticked in every row, including the two that cleared it to start from the
        // cursor.
        QVERIFY(checkBegin->isChecked());
        QVERIFY(gTextSearch->startAtBeginning);
        QVERIFY(window->editor->updatesEnabled());

        // All replacements form one undo step: a single undo takes "dog\ndog dog\ndog" back to
        // four cats.
        window->editor->undo();
        QCOMPARE(window->editor->toPlainText(), text);
        dialog->close();
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp file.
VESPOLAR_EDITOR_TEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
