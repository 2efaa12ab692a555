/*
 * Builds the Window menu and keeps its items in step with the window manager. initialize() creates
 * the fixed items, notes where they end and connects the signals; numbered window items are
 * appended after that point, so it has to run before they are added, removed or checked. Each time
 * the menu is about to show, the items that need several windows are enabled or disabled and the
 * mode item gets its label.
 */
#include "framework/WindowMenu.h"

#include "framework/WindowManager.h"

#include <QMainWindow>
#include <QMenuBar>

WindowMenu::WindowMenu(QWidget* parent, const QString& name)
    : QMenu(parent)
{
    setObjectName(name);
}

void WindowMenu::initialize()
{
    // Lets initialize() run again without doubling the items; numbered items go as well and have
    // to be added anew.
    clear();
    WindowManager* manager = gWindowManager;
    auto add = [this, manager](const QString& text, const QKeySequence& key, void (WindowManager::*slot)()) {
        QAction* item = addAction(text);
        item->setShortcut(key);
        // Without a manager the items still appear but trigger nothing.
        if (manager)
            connect(item, &QAction::triggered, manager, slot);
        return item;
    };

    zoomItem = add(tr("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Slash), &WindowManager::zoomWindow);
    minimizeItem = add(tr("Minimize"), QKeySequence(tr("CTRL+M", "Window--Minimize Cmd key")),
                       &WindowManager::minimizeWindow);
    addSeparator();
    pileItem = add(tr("Pile"), QKeySequence(), &WindowManager::pileWindows);
    tileItem = add(tr("Tile"), QKeySequence(), &WindowManager::tileWindowsGrid);
    cascadeItem = add(tr("Cascade"), QKeySequence(), &WindowManager::cascadeWindows);
    arrangeItem = add(tr("Arrange..."), QKeySequence(tr("CTRL+ALT+A", "Window--Arrange Cmd key")),
                      &WindowManager::arrangeWindows);
    addSeparator();
    nextItem = add(tr("Next"), QKeySequence(Qt::CTRL | Qt::Key_Apostrophe), &WindowManager::nextWindow);
    previousItem = add(tr("Previous"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Apostrophe),
                       &WindowManager::previousWindow);
    sendToBackItem = add(tr("Send to Back"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B),
                         &WindowManager::sendWindowToBack);
    addSeparator();
    // Created without text; updateWindowMenu() at the end of this method fills it in through
    // updateToggleItem().
    toggleItem = add(QString(), QKeySequence(), &WindowManager::toggleUserInterface);
    addSeparator();

    // Separators are actions too and count here: ten fixed items and four separators put the first
    // numbered item at index 14.
    firstWindowItemIndex = int(actions().size());
    // Unique connections keep a repeated initialize() from making one click or one opening of the
    // menu act twice.
    connect(this, &QMenu::triggered, this, &WindowMenu::itemTriggered, Qt::UniqueConnection);
    connect(this, &QMenu::aboutToShow, this, &WindowMenu::updateWindowMenu, Qt::UniqueConnection);
    updateWindowMenu();
}

void WindowMenu::addWindowMenu(QWidget* window)
{
    // Only a QMainWindow offers the menu bar used here; other widgets are ignored.
    auto* mainWindow = qobject_cast<QMainWindow*>(window);
    if (!mainWindow)
        return;
    setTitle(tr("&Window"));
    mainWindow->menuBar()->addMenu(this);
}

void WindowMenu::removeWindowItems()
{
    // A copy of the action list, so that removing items does not shift the indices of the loop.
    const QList<QAction*> items = actions();
    for (int i = firstWindowItemIndex; i < items.size(); ++i) {
        removeAction(items.at(i));
        // Later: the item may be the one whose trigger is running.
        items.at(i)->deleteLater();
    }
}

QAction* WindowMenu::addWindowItem(int number, const QString& windowName)
{
    QString title = windowName;
    // A single ampersand would mark a mnemonic and vanish from the text. Window 3 named "R&D"
    // becomes "3: R&&D" and shows as "3: R&D".
    title.replace(QLatin1Char('&'), QLatin1String("&&"));
    QAction* item = addAction(QString::number(number) + QLatin1String(": ") + title);
    // itemTriggered and checkWindowItem recognise the item by this number, not by its text or
    // position.
    item->setData(number);
    item->setCheckable(true);
    return item;
}

void WindowMenu::checkWindowItem(int number)
{
    const QList<QAction*> items = actions();
    // At most the item with this number ends up checked; a number that no item carries clears them
    // all.
    for (int i = firstWindowItemIndex; i < items.size(); ++i)
        items.at(i)->setChecked(items.at(i)->data().toInt() == number);
}

void WindowMenu::updateWindowMenu()
{
    // Arranging or cycling makes sense from two windows on. Zoom, Minimize and the mode item are
    // not in the list and stay as they are.
    const bool several = gWindowManager && gWindowManager->activationWindowList().size() > 1;
    for (QAction* item : {pileItem, tileItem, cascadeItem, arrangeItem, nextItem, previousItem, sendToBackItem}) {
        if (item)
            item->setEnabled(several);
    }
    updateToggleItem();
}

void WindowMenu::updateToggleItem()
{
    if (!toggleItem)
        return;
    // The label names the mode that a click leads to, not the one in force.
    const bool single = gWindowManager && gWindowManager->singleMainWindow;
    toggleItem->setText(single ? tr("Separate Windows") : tr("All-In-One Window"));
}

void WindowMenu::itemTriggered(QAction* action)
{
    // Only the numbered items carry a window number.
    bool numbered = false;
    const int number = action->data().toInt(&numbered);
    if (numbered && gWindowManager)
        gWindowManager->activateWindow(number);
}
