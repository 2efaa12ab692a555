/*
 * Opens real editor windows in each of the two interface modes and compares menu texts, enabled
 * flags, editor contents and the find engine's editor with fixed expectations. A slot first calls
 * start(), with false for separate windows or true for one main window with a workspace, and then
 * adds windows with newWindow(). It acts through menu signals, window methods or key clicks, and
 * reads the result from the globals, the menus and the editors. Where a window becomes active
 * through the event loop, the slot waits with a QTRY_ macro before it relies on the change.
 */
#include "EditorTestLayer.h"

#include "framework/EditMenu.h"
#include "framework/EditorDialogs.h"
#include "framework/SearchMenu.h"
#include "framework/TextFormatMenu.h"

#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace editorlayer;

namespace {

// Separators become "-", so one list comparison checks the texts, their order and the place of
// each separator.
QStringList itemTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The states keep the order of the list passed in, so expected lists are read by position against
// editItems() or styleItems().
QList<bool> enabledStates(const QList<QAction*>& items)
{
    QList<bool> states;
    for (const QAction* item : items)
        states.append(item->isEnabled());
    return states;
}

// This order gives the expected lists their meaning: undo, redo, cut, copy, paste, delete. Select
// All and Preferences are left out because they are expected to stay enabled and are checked
// separately.
QList<QAction*> editItems(const EditMenu* menu)
{
    return {menu->undoItem, menu->redoItem, menu->cutItem, menu->copyItem, menu->pasteItem, menu->deleteItem};
}

// The seven items that are expected to switch together with the selection in a rich text window.
// Paper color, Repair and Indent stay enabled without a selection, so they don't belong here.
QList<QAction*> styleItems(const TextFormatMenu* menu)
{
    return {menu->fontItem,   menu->boldItem,     menu->italicItem,   menu->underlineItem,
            menu->biggerItem, menu->smallerItem,  menu->textColorItem};
}

// Gives null when the manager's frame is null or isn't an MDI subwindow, because qobject_cast
// passes both cases on as null.
QMdiSubWindow* frameOf(QWidget* window)
{
    return qobject_cast<QMdiSubWindow*>(WindowManager::frameOf(window));
}

} // namespace

// The editor's main window and its Edit, Search and Format menus: the menu
// bars, how the menus enable their items, where their commands go, and which
// editor the find engine is bound to.
class TestEditorMenus : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each data row, even when a failed check has left the slot early, so
    // the teardown belongs here and not at the end of the slots.
    void cleanup()
    {
        tearDown();
        QGuiApplication::clipboard()->clear();
    }

    void menuBarsReadFileEditSearchFormatWindowHelp_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void menuBarsReadFileEditSearchFormatWindowHelp()
    {
        QFETCH(bool, single);
        start(single);
        VesEditorTextWindow* window = newWindow();
        const QStringList bar = {"&File", "&Edit", "&Search", "F&ormat", "&Window", "&Help"};
        QCOMPARE(menuTitles(gMainWindow), bar);
        // With one main window the editor window owns no menus at all; the bar exists on the main
        // window only.
        if (single) {
            QVERIFY(!window->editMenu && !window->formatMenu && !window->fileMenu);
        } else {
            QCOMPARE(menuTitles(window), bar);
        }
        // Back and forth between the modes moves the menus.
        gWindowManager->toggleUserInterface();
        // The first toggle lands in the opposite mode, so the expectation flips: a window that
        // began without a bar now has the full one, and the other way round. The second toggle
        // must restore the first state.
        QCOMPARE(menuTitles(window), single ? bar : QStringList());
        gWindowManager->toggleUserInterface();
        QCOMPARE(menuTitles(window), single ? QStringList() : bar);
    }

    void menusHoldTheirItems()
    {
        start(false);
        VesEditorTextWindow* window = newWindow();
        QCOMPARE(itemTexts(window->editMenu),
                 QStringList({"&Undo", "&Redo", "-", "&Cut", "Copy", "&Paste", "&Delete", "Select &All",
                              "Preferences..."}));
        QCOMPARE(itemTexts(window->formatMenu),
                 QStringList({"&Font...", "-", "&Bold", "&Italic", "&Underline", "-", "Bi&gger", "&Smaller", "-",
                              "&Text Color...", "&Paper Color...", "-", "Indent &Left", "Indent &Right", "-",
                              "Repair", "Tab and &Wrap...", "-", "&Save As Default Format..."}));
        QCOMPARE(window->editMenu->redoItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
        QCOMPARE(window->editMenu->deleteItem->shortcut(), QKeySequence(Qt::Key_Delete));
        // An empty key sequence means that the item has no shortcut.
        QCOMPARE(window->editMenu->preferencesItem->shortcut(), QKeySequence());
        QCOMPARE(window->formatMenu->fontItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
        QCOMPARE(window->formatMenu->biggerItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
        QCOMPARE(window->formatMenu->smallerItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
        QCOMPARE(window->formatMenu->indentLeftItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
        QCOMPARE(window->formatMenu->indentRightItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
        // The Search menu is reached through the find engine, not through a field of the window.
        QCOMPARE(gTextSearch->searchMenu->title(), QStringLiteral("&Search"));
    }

    void editMenuFollowsTheEditor()
    {
        start(false);
        VesEditorTextWindow* window = newWindow();
        EditMenu* menu = window->editMenu;
        // Paste depends on the clipboard, which may hold text from outside the test, so it is
        // emptied before the first update.
        QGuiApplication::clipboard()->clear();
        // Emitting the signal by hand runs the menu's update without opening a popup.
        emit menu->aboutToShow();
        QCOMPARE(menu->activeTextWindow, window);
        QCOMPARE(enabledStates(editItems(menu)), QList<bool>({false, false, false, false, false, false}));

        window->editor->insertPlainText(QStringLiteral("some words"));
        window->editor->setSelection(0, 0, 0, 4);  // selectionChanged updates the menu
        // The insertion can be undone and four characters are selected, so Undo, Cut, Copy and
        // Delete come on. Redo has nothing to repeat, and Paste stays off with the empty
        // clipboard.
        QCOMPARE(enabledStates(editItems(menu)), QList<bool>({true, false, true, true, false, true}));

        // Undo takes the inserted words away and the selection with them. Only Redo, and Paste
        // through the new clipboard text, should then be enabled.
        window->editor->undo();
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        emit menu->aboutToShow();
        QCOMPARE(enabledStates(editItems(menu)), QList<bool>({false, true, false, false, true, false}));
        QVERIFY(menu->selectAllItem->isEnabled() && menu->preferencesItem->isEnabled());
    }

    void formatMenuNeedsASelectionInRichText_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void formatMenuNeedsASelectionInRichText()
    {
        QFETCH(bool, single);
        start(single);
        app()->createRichTextWindow();
        VesEditorTextWindow* rich = newestWindow();
        // With separate windows the condition holds at once. In the single window the menu is
        // shared, so it must first belong to the rich text window.
        QTRY_VERIFY(!single || gVesEditorMainWindow->workspace->currentSubWindow() == frameOf(rich));
        TextFormatMenu* menu = single ? gVesEditorMainWindow->formatMenu : rich->formatMenu;
        rich->editor->insertPlainText(QStringLiteral("rich text"));
        emit menu->aboutToShow();
        QCOMPARE(enabledStates(styleItems(menu)), QList<bool>(7, false));
        QVERIFY(menu->paperColorItem->isEnabled());
        QVERIFY(menu->repairItem->isEnabled() && menu->indentLeftItem->isEnabled());

        rich->editor->setSelection(0, 0, 0, 4);  // the selection alone updates the menu
        QCOMPARE(enabledStates(styleItems(menu)), QList<bool>(7, true));

        // An empty range clears the selection and leaves the items disabled. In the single window
        // the same menu is used next for the plain window, so the final enabled states can't be
        // left over from here.
        rich->editor->setSelection(0, 0, 0, 0);
        QCOMPARE(enabledStates(styleItems(menu)), QList<bool>(7, false));
        VesEditorTextWindow* plain = newWindow();
        if (single)
            QTRY_COMPARE(gVesEditorMainWindow->workspace->currentSubWindow(), frameOf(plain));
        menu = single ? gVesEditorMainWindow->formatMenu : plain->formatMenu;
        // In a plain window the items need no selection, and activation
        // alone brings them up.
        QCOMPARE(enabledStates(styleItems(menu)), QList<bool>(7, true));
    }

    void commandsWithoutAnEditorWindowDoNothing()
    {
        start(true);
        auto* main = gVesEditorMainWindow;
        // No window at all.
        {
            // A modal dialog would block the test in its own event loop. The queued Escape would
            // close it, and the count of zero afterwards proves that none appeared.
            ModalAnswerer guard(200);
            guard.pressEscape();
            main->editSelectAll();
            main->textBold();
            main->repairText();
            main->makeDefaultFormat();
            main->textAppearancePreferences();
            QVERIFY(!main->save());
            QVERIFY(!main->saveAs());
            QCOMPARE(guard.answeredCount(), 0);
        }

        VesEditorTextWindow* window = newWindow();
        window->editor->insertPlainText(QStringLiteral("a.b"));
        // The text and selection are chosen so that a stray command would show: Delete would
        // remove "a", and Repair would turn "a.b" into "a b".
        window->editor->setSelection(0, 0, 0, 1);
        QTRY_COMPARE(main->activeWorkspaceWindow(), window);
        emit main->editMenu->aboutToShow();
        // Kept for the last check, which expects the items to be unchanged while a foreign widget
        // is current.
        const QList<bool> states = enabledStates(editItems(main->editMenu));

        auto* other = new QWidget;
        QMdiSubWindow* frame = main->workspace->addSubWindow(other);
        frame->show();
        main->workspace->setActiveSubWindow(frame);
        // The active workspace window can be any widget, so the commands below must cope with one
        // that isn't an editor window.
        QCOMPARE(main->activeWorkspaceWindow(), other);

        ModalAnswerer guard(200);
        guard.pressEscape();
        main->editDelete();
        main->editSelectAll();
        main->textBold();
        main->blockIndentRight();
        main->repairText();
        main->textSize(40);
        main->makeDefaultFormat();
        main->textAppearancePreferences(true);
        main->setPaperColor();
        QCOMPARE(guard.answeredCount(), 0);
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("a.b"));
        QVERIFY(window->editor->textCursor().hasSelection());

        emit main->editMenu->aboutToShow();
        QVERIFY(!main->editMenu->activeTextWindow);
        // The menu drops its window but leaves the items as they were for the last editor, rather
        // than disabling them.
        QCOMPARE(enabledStates(editItems(main->editMenu)), states);
    }

    void mainWindowForwardsToTheCurrentEditorWindow()
    {
        start(true);
        auto* main = gVesEditorMainWindow;
        VesEditorTextWindow* window = newWindow();
        window->editor->setPlainText(QStringLiteral("a.b\nc"));
        QTRY_COMPARE(main->activeWorkspaceWindow(), window);
        main->repairText();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("a b\nc"));
        // Selecting everything first makes the indent reach both lines. The selection has to
        // survive the indent, because the delete that follows must empty the whole text.
        main->editSelectAll();
        main->blockIndentRight();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("\ta b\n\tc"));
        main->editDelete();
        QCOMPARE(window->editor->toPlainText(), QString());
        // One undo step brings back the deleted text but leaves the indent in place, so the two
        // commands are separate steps.
        main->editUndo();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("\ta b\n\tc"));
    }

    void shortcutsReachTheCommands()
    {
        start(false);
        VesEditorTextWindow* window = newWindow();
        // Shortcuts are delivered to the active window and its focus widget, so both must be
        // settled before the first key click.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->editor->setFocus();

        int fontDialogs = 0;
        // The stub counts the call and declines, so no real font dialog opens. It refers to a
        // local variable, so the previous runner is put back before a failing check could leave
        // the slot.
        const EditorDialogs::FontRunner previous =
            EditorDialogs::setFontRunner([&](const QFont& initial, QWidget*, bool* accepted) {
                ++fontDialogs;
                *accepted = false;
                return initial;
            });
        QTest::keyClick(window->editor, Qt::Key_T, Qt::ControlModifier);
        EditorDialogs::setFontRunner(previous);
        QCOMPARE(fontDialogs, 1);

        window->editor->setPlainText(QStringLiteral("\tone\n\ttwo"));
        window->editor->selectAll();
        QTest::keyClick(window->editor, Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("one\ntwo"));

        // The range covers "on", so the first Delete leaves "e" with the cursor in front of it,
        // and the second removes that "e".
        window->editor->setSelection(0, 0, 0, 2);
        QTest::keyClick(window->editor, Qt::Key_Delete);
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("e\ntwo"));
        QTest::keyClick(window->editor, Qt::Key_Delete);  // no selection: deletes forward
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("\ntwo"));
    }

    void findEngineFollowsSeparateWindows()
    {
        start(false);
        VesEditorTextWindow* first = newWindow();
        VesEditorTextWindow* second = newWindow();
        QApplication::setActiveWindow(first);
        QTRY_COMPARE(gTextSearch->textEditor(), first->editor);
        QApplication::setActiveWindow(second);
        QTRY_COMPARE(gTextSearch->textEditor(), second->editor);

        // Closing a background window leaves none bound.
        first->close();
        // Deletion of a closed window may be deferred, so it is forced here before looking. The
        // second window is still open and was the bound one until now.
        flushDeferredDeletes();
        QVERIFY(!gTextSearch->textEditor());
    }

    void findEngineFollowsTheWorkspace()
    {
        start(true);
        auto* main = gVesEditorMainWindow;
        VesEditorTextWindow* first = newWindow();
        VesEditorTextWindow* second = newWindow();
        main->workspace->setActiveSubWindow(frameOf(first));
        // Activating a subwindow is expected to rebind the engine at once, so no waiting macro is
        // needed, unlike with separate windows.
        QCOMPARE(gTextSearch->textEditor(), first->editor);
        main->workspace->setActiveSubWindow(frameOf(second));
        QCOMPARE(gTextSearch->textEditor(), second->editor);

        // The workspace losing focus to another top-level window keeps it.
        emit main->workspace->subWindowActivated(nullptr);
        QCOMPARE(gTextSearch->textEditor(), second->editor);

        // A current subwindow without an editor unbinds the engine, whereas the null activation
        // above did not.
        auto* other = new QWidget;
        QMdiSubWindow* frame = main->workspace->addSubWindow(other);
        frame->show();
        main->workspace->setActiveSubWindow(frame);
        QVERIFY(!gTextSearch->textEditor());
    }
};

// The Q_OBJECT class is defined in a source file, so its moc output has to be included after it.
VESPOLAR_EDITOR_TEST_MAIN(TestEditorMenus)
#include "tst_editormenus.moc"
