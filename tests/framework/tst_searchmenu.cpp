/*
 * Drives the Search menu held by gTextSearch through the windows of the editor test layer: item
 * order, keys, translator comments, its place in the menu bars and where Find Next lands. Before
 * each test the beep hook is swapped for a counter; afterwards the old hook returns, the windows
 * are torn down and the search state is reset, since gTextSearch carries it from one test to the
 * next. Tests that use windows or the shared menu call start before anything else. Most
 * expectations compare action and menu pointers, so they prove sharing and not just equal texts.
 */
#include "editor/EditorTestLayer.h"

#include "framework/FindReplaceDialog.h"
#include "framework/SearchMenu.h"
#include "framework/WindowManager.h"
#include "framework/WindowMenu.h"

#include <QComboBox>
#include <QTextCursor>
#include <QTranslator>

using namespace editorlayer;

namespace {

// Records what is asked of it and translates nothing.
class RecordingTranslator : public QTranslator
{
public:
    QStringList seen;  // "context|source|comment"

    // A null result means "not found", so Qt falls back to the source text and the menu under test
    // keeps its English labels. A lookup without a comment is recorded with nothing after the last
    // bar.
    QString translate(const char* context, const char* source, const char* comment, int) const override
    {
        // The base class declares translate const, so recording the call has to cast that away.
        const_cast<RecordingTranslator*>(this)->seen.append(QStringLiteral("%1|%2|%3").arg(
            QString::fromUtf8(context), QString::fromUtf8(source), QString::fromUtf8(comment)));
        return QString();
    }

    // The base class would report this translator as empty, because no file was loaded into it.
    bool isEmpty() const override { return false; }
};

// Separators become "-", so that comparing two lists also checks where the separators stand.
QStringList itemTexts(const QList<QAction*>& items)
{
    QStringList texts;
    for (const QAction* item : items)
        texts.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

} // namespace

// The shared Search menu: its items, where it sits in every menu bar, and
// its shortcuts in each window that shows it.
class TestSearchMenu : public QObject
{
    Q_OBJECT

    int beeps = 0;
    // The hook that was in place before init, kept so that cleanup can put it back.
    TextSearch::BeepHook previousBeep;

    SearchMenu* menu() const { return gTextSearch->searchMenu; }

    // Window shortcuts fire only in the active window, so a key click sent before activation could
    // miss the menu. A failed QVERIFY in here leaves only this helper: the calling test is marked
    // as failed but runs on.
    static void activate(QWidget* window)
    {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->raise();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

private slots:
    void init()
    {
        beeps = 0;
        // The hook captures this object, so it must not stay installed once the test object is
        // gone; cleanup sees to that.
        previousBeep = TextSearch::setBeepHook([this] { ++beeps; });
    }

    void cleanup()
    {
        // QtTest runs this after a failed test too, so one failure does not leak its hook or
        // search state into the next test.
        TextSearch::setBeepHook(previousBeep);
        tearDown();
        gTextSearch->findString.clear();
        gTextSearch->replaceString.clear();
        gTextSearch->forward = true;
        gTextSearch->startAtBeginning = gTextSearch->replacePending = false;
    }

    void itemsShortcutsAndTranslatorComments()
    {
        // The translator is installed only while the probe menu is built, so the lookups recorded
        // are those made in that span. The probe is a menu of its own, not the shared one.
        RecordingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        SearchMenu probe(nullptr, QStringLiteral("probe"));
        QCoreApplication::removeTranslator(&translator);

        QCOMPARE(itemTexts(probe.actions()),
                 QStringList({"&Find...", "&Replace...", "-", "&Use Selection for Find", "Find &Next",
                              "Find &Previous", "Replace &Next", "Replace &Previous"}));
        // Separators have no key and are skipped: eight actions give seven keys.
        QList<QKeySequence> keys;
        for (const QAction* item : probe.actions()) {
            if (!item->isSeparator())
                keys.append(item->shortcut());
        }
        QCOMPARE(keys, QList<QKeySequence>({QKeySequence("Ctrl+F"), QKeySequence("Ctrl+R"), QKeySequence("Ctrl+E"),
                                            QKeySequence("Ctrl+G"), QKeySequence("Ctrl+Shift+G"),
                                            QKeySequence("Ctrl+L"), QKeySequence("Ctrl+Shift+L")}));
        // Keeps only the lookups whose source text starts with "CTRL+", dropping the item labels.
        // The order is that of the menu, and the third part is the comment a translator sees.
        const QStringList shortcuts = translator.seen.filter(QStringLiteral("|CTRL+"));
        QCOMPARE(shortcuts, QStringList({"SearchMenu|CTRL+F|Search--Find Cmd key",
                                         "SearchMenu|CTRL+R|Search--Replace Cmd key",
                                         "SearchMenu|CTRL+E|Search--Use Selection for Find Cmd key",
                                         "SearchMenu|CTRL+G|Search--Find Next Cmd key",
                                         "SearchMenu|CTRL+Shift+G|Search--Find Previous Cmd key",
                                         "SearchMenu|CTRL+L|Search--Replace Next Cmd key",
                                         "SearchMenu|CTRL+Shift+L|Search--Replace Previous Cmd key"}));
        // contains() matches whole entries, so this also requires that the title is looked up
        // without a comment.
        QVERIFY(translator.seen.contains(QStringLiteral("SearchMenu|&Search|")));
    }

    void withNoWindowEveryItemIsEnabledAndSearchesOnlyBeep()
    {
        start(false);
        QCOMPARE(gWindowManager->numberOfWindows(), 0);
        // Emitted by hand, the signal gives the menu its chance to update the items without being
        // shown.
        emit menu()->aboutToShow();
        for (const QAction* item : menu()->actions())
            QVERIFY(item->isEnabled());

        gTextSearch->findString = QStringLiteral("kept");
        for (QAction* item : {menu()->findNextItem, menu()->findPreviousItem, menu()->replaceNextItem,
                              menu()->replacePreviousItem, menu()->useSelectionItem})
            item->trigger();
        // Five items are triggered but four beeps are expected. The search text must also survive,
        // so Use Selection for Find may not overwrite it when there is no window.
        QCOMPARE(beeps, 4);
        QCOMPARE(gTextSearch->findString, QStringLiteral("kept"));
    }

    void oneMenuBetweenEditAndFormatInEveryBar()
    {
        start(false);
        VesEditorTextWindow* first = newWindow();
        VesEditorTextWindow* second = newWindow();
        for (QMainWindow* window : {static_cast<QMainWindow*>(gMainWindow), static_cast<QMainWindow*>(first),
                                    static_cast<QMainWindow*>(second)}) {
            const QList<QAction*> bar = window->menuBar()->actions();
            // Guards the fixed positions 1 to 3 read below.
            QVERIFY(bar.size() > 3);
            QCOMPARE(bar.at(1)->text(), QStringLiteral("&Edit"));
            // The same menu object is expected in all three bars, not a copy for each window.
            QCOMPARE(bar.at(2)->menu(), menu());
            QCOMPARE(bar.at(2)->text(), QStringLiteral("&Search"));
            QCOMPARE(bar.at(3)->text(), QStringLiteral("F&ormat"));
        }

        // The dialog's bar shows the same items under "Search".
        gTextSearch->poseFindOrReplace(TextSearch::Find);
        FindReplaceDialog* dialog = gTextSearch->findDialog();
        QVERIFY(dialog && dialog->menuBar);
        const QList<QAction*> bar = dialog->menuBar->actions();
        QCOMPARE(itemTexts(bar), QStringList({"&Edit", "Search", "-", "Window", "-"}));
        // The dialog has a menu of its own, whose actions are compared after aboutToShow. The
        // lists hold pointers, so the dialog must show the very same QAction objects as the shared
        // menu.
        emit bar.at(1)->menu()->aboutToShow();
        QCOMPARE(bar.at(1)->menu()->actions(), menu()->actions());
        emit bar.at(3)->menu()->aboutToShow();
        QCOMPARE(bar.at(3)->menu()->actions(), gWindowManager->getWindowMenu()->actions());
        QCOMPARE(itemTexts(bar.at(0)->menu()->actions()),
                 QStringList({"&Undo", "&Redo...", "-", "&Cut", "Copy...", "&Paste...", "Select &All"}));
        // The separator is part of this check as well.
        for (const QAction* item : bar.at(0)->menu()->actions())
            QVERIFY(!item->isEnabled());

        // Showing it in the dialog takes the menu from no other bar, also
        // from a window made while the dialog is open.
        VesEditorTextWindow* third = newWindow();
        // The bar must still hold the menu's own action, with its "&Search" text, although the
        // dialog titles its menu "Search".
        QCOMPARE(third->menuBar()->actions().at(2), menu()->menuAction());
        QCOMPARE(menu()->menuAction()->text(), QStringLiteral("&Search"));
        // The bars are checked again after the dialog has closed, since its end must not take the
        // shared menu or its actions away from the other windows.
        dialog->close();
        flushDeferredDeletes();
        QCOMPARE(third->menuBar()->actions().at(2)->menu(), menu());
        QCOMPARE(first->menuBar()->actions().at(2)->menu(), menu());
    }

    void singleWindowModeBarHoldsTheMenu()
    {
        // In this mode the bar to check is that of gMainWindow, even with an editor window open.
        start(true);
        newWindow();
        const QList<QAction*> bar = gMainWindow->menuBar()->actions();
        QCOMPARE(bar.at(2)->menu(), menu());
    }

    void findNextKeyWorksInEachWindow()
    {
        start(false);
        VesEditorTextWindow* first = newWindow();
        VesEditorTextWindow* second = newWindow();
        // The offsets tell the editors apart: "needle" starts at 2 in "a needle" and at 4 in "two
        // needles".
        first->editor->setPlainText(QStringLiteral("a needle"));
        second->editor->setPlainText(QStringLiteral("two needles"));
        gTextSearch->findString = QStringLiteral("needle");

        activate(first);
        QTest::keyClick(first->editor, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(first->editor->textCursor().selectedText(), QStringLiteral("needle"));
        QCOMPARE(first->editor->textCursor().selectionStart(), 2);

        activate(second);
        QTest::keyClick(second->editor, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(second->editor->textCursor().selectionStart(), 4);
        // The first editor must keep its selection, which shows that the key acted on the active
        // window alone.
        QCOMPARE(first->editor->textCursor().selectionStart(), 2);

        // Still so while the dialog is open, and in the dialog itself.
        gTextSearch->poseFindOrReplace(TextSearch::Find);
        FindReplaceDialog* dialog = gTextSearch->findDialog();
        activate(dialog);
        dialog->findChild<QComboBox*>(QStringLiteral("comboFind"))->setEditText(QStringLiteral("e"));
        activate(first);
        // Without this the search would go on from the selected "needle" instead of from the top.
        first->editor->moveCursor(QTextCursor::Start);
        QTest::keyClick(first->editor, Qt::Key_G, Qt::ControlModifier);
        // In "a needle" the letters e stand at 3, 4 and 7, so the first hit is 3. A hit at 2 would
        // mean that the old text "needle" was still in use rather than the "e" typed in the
        // dialog.
        QCOMPARE(first->editor->textCursor().selectionStart(), 3);
        activate(dialog);
        QTest::keyClick(dialog->findChild<QComboBox*>(QStringLiteral("comboFind")), Qt::Key_G, Qt::ControlModifier);
        // The key is pressed in the dialog, yet the search goes on in the editor that was active
        // before it, from the e at 3 to the one at 4.
        QCOMPARE(first->editor->textCursor().selectionStart(), 4);
        QCOMPARE(beeps, 0);
        dialog->close();
    }
};

VESPOLAR_EDITOR_TEST_MAIN(TestSearchMenu)
#include "tst_searchmenu.moc"
