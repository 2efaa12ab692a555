/*
 * Builds an Edit menu for either of two window classes and keeps its items' enabled state in step
 * with the active text window. initialize() finds the parent's class, addItems() creates and
 * connects the items, and updateEditMenu() runs at the end of that and before each showing. The
 * menu edits nothing itself: the owner window's slots do the work, and the application handles
 * preferences.
 */
#include "framework/EditMenu.h"

#include "framework/VesEditorApplication.h"
#include "framework/VesEditorEdit.h"
#include "framework/VesEditorMainWindow.h"
#include "framework/VesEditorTextWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTextDocument>

EditMenu::EditMenu(QWidget* parent, const QString& name)
    : QMenu(parent)
{
    setObjectName(name);
}

void EditMenu::initialize()
{
    // With a parent of neither class nothing is added, and the item pointers stay null.
    if (auto* mainWindow = qobject_cast<VesEditorMainWindow*>(parentWidget()))
        addItems(mainWindow);
    else if (auto* textWindow = qobject_cast<VesEditorTextWindow*>(parentWidget()))
        addItems(textWindow);
}

template <typename Window>
void EditMenu::addItems(Window* window)
{
    setTitle(tr("&Edit"));
    window->menuBar()->addMenu(this);
    // Deletes the actions of an earlier call, so calling initialize() again does not double the
    // items.
    clear();

    auto item = [this](const QString& text, const QKeySequence& key) {
        QAction* action = addAction(text);
        action->setShortcut(key);
        return action;
    };

    undoItem = item(tr("&Undo"), QKeySequence(tr("CTRL+Z", "Edit--Undo Cmd key")));
    redoItem = item(tr("&Redo"), QKeySequence(tr("CTRL+Shift+Z", "Edit--Redo Cmd key")));
    addSeparator();
    cutItem = item(tr("&Cut"), QKeySequence(tr("CTRL+X", "Edit--Cut Cmd key")));
    copyItem = item(tr("Copy"), QKeySequence(tr("CTRL+C", "Edit--Copy Cmd key")));
    pasteItem = item(tr("&Paste"), QKeySequence(tr("CTRL+V", "Edit--Paste Cmd key")));
    deleteItem = item(tr("&Delete"), QKeySequence(Qt::Key_Delete));
    selectAllItem = item(tr("Select &All"), QKeySequence(tr("CTRL+A", "Edit--Select All Cmd key")));
    preferencesItem = item(tr("Preferences..."), QKeySequence());

    connect(undoItem, &QAction::triggered, window, &Window::editUndo);
    connect(redoItem, &QAction::triggered, window, &Window::editRedo);
    connect(cutItem, &QAction::triggered, window, &Window::editCut);
    connect(copyItem, &QAction::triggered, window, &Window::editCopy);
    connect(pasteItem, &QAction::triggered, window, &Window::editPaste);
    connect(deleteItem, &QAction::triggered, window, &Window::editDelete);
    connect(selectAllItem, &QAction::triggered, window, &Window::editSelectAll);
    if (VesEditorApplication* app = editorApp())
        connect(preferencesItem, &QAction::triggered, app, &VesEditorApplication::preferences);

    // The menu itself survives clear(), so without UniqueConnection these two connections would
    // pile up on a repeated call; those of the items go with the old items.
    connect(this, &QMenu::aboutToShow, this, &EditMenu::updateEditMenu, Qt::UniqueConnection);
    connect(this, &EditMenu::getActiveTextWindowForEditMenu, window, &Window::setActiveTextWindowForEditMenu,
            Qt::UniqueConnection);
    updateEditMenu();
}

void EditMenu::updateEditMenu()
{
    // The owner's slot runs before emit returns, so the next line already sees the window it has
    // set.
    emit getActiveTextWindowForEditMenu();
    // With no window to ask, the items keep their last enabled state.
    if (!activeTextWindow || !activeTextWindow->editor || !undoItem)
        return;
    const VesEditorEdit* editor = activeTextWindow->editor;
    const bool selected = editor->textCursor().hasSelection();
    undoItem->setEnabled(editor->document()->isUndoAvailable());
    redoItem->setEnabled(editor->document()->isRedoAvailable());
    cutItem->setEnabled(selected);
    copyItem->setEnabled(selected);
    deleteItem->setEnabled(selected);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    pasteItem->setEnabled(clipboard && !clipboard->text().isEmpty());
    selectAllItem->setEnabled(true);
    preferencesItem->setEnabled(true);
}
