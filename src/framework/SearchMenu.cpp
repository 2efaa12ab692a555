/*
 * Builds the search commands once and connects each to a slot of the global search engine. A
 * window takes part by having the menu's action added to its menu bar, so all such windows share
 * the same items, shortcuts and enabled states.
 */
#include "framework/SearchMenu.h"

#include "framework/TextSearch.h"

#include <QMainWindow>
#include <QMenuBar>

SearchMenu::SearchMenu(QWidget* parent, const QString& name)
    : QMenu(parent)
{
    setObjectName(name);
    setTitle(tr("&Search"));
    // Kept from the start, because addSearchMenu puts this same action into each menu bar.
    ownMenuAction = menuAction();

    auto item = [this](const QString& text, const QKeySequence& key, void (TextSearch::*slot)()) {
        QAction* action = addAction(text);
        action->setShortcut(key);
        // The connection is made only here, so gTextSearch must be set before the menu is
        // constructed; otherwise the items appear but trigger nothing.
        if (gTextSearch)
            connect(action, &QAction::triggered, gTextSearch, slot);
        return action;
    };

    findItem = item(tr("&Find..."), QKeySequence(tr("CTRL+F", "Search--Find Cmd key")), &TextSearch::textFind);
    replaceItem = item(tr("&Replace..."), QKeySequence(tr("CTRL+R", "Search--Replace Cmd key")),
                       &TextSearch::textReplace);
    addSeparator();
    useSelectionItem = item(tr("&Use Selection for Find"),
                            QKeySequence(tr("CTRL+E", "Search--Use Selection for Find Cmd key")),
                            &TextSearch::textUseSelectionForFind);
    findNextItem = item(tr("Find &Next"), QKeySequence(tr("CTRL+G", "Search--Find Next Cmd key")),
                        &TextSearch::textFindNext);
    findPreviousItem = item(tr("Find &Previous"), QKeySequence(tr("CTRL+Shift+G", "Search--Find Previous Cmd key")),
                            &TextSearch::textFindPrevious);
    replaceNextItem = item(tr("Replace &Next"), QKeySequence(tr("CTRL+L", "Search--Replace Next Cmd key")),
                           &TextSearch::textReplaceNext);
    replacePreviousItem = item(tr("Replace &Previous"),
                               QKeySequence(tr("CTRL+Shift+L", "Search--Replace Previous Cmd key")),
                               &TextSearch::textReplacePrevious);

    // Runs before each showing and once now, since the shortcuts can be used before the menu is
    // ever opened.
    connect(this, &QMenu::aboutToShow, this, &SearchMenu::updateSearchMenu);
    updateSearchMenu();
}

void SearchMenu::addSearchMenu(QWidget* window)
{
    auto* mainWindow = qobject_cast<QMainWindow*>(window);
    if (!mainWindow)
        return;
    // The menu's own action, so that the menu and its shortcuts stay in this
    // bar whatever else shows the menu.
    mainWindow->menuBar()->addAction(ownMenuAction);
}

// Enables everything in the menu, undoing any disabling done elsewhere through the public item
// pointers; a disabled action would ignore its shortcut too.
void SearchMenu::updateSearchMenu()
{
    const QList<QAction*> items = actions();
    for (QAction* item : items)
        item->setEnabled(true);
}
