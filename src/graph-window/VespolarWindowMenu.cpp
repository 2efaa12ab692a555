/*
 * Builds the Window menu and keeps the checks of its toolbar items in step with the window
 * manager. initialize() discards the old items, adds the new ones through a small helper that ties
 * each to a manager slot, and ends with a first refresh. After that the refresh runs when the menu
 * is about to open and after a click on a toolbar item, asking the manager which toolbars are
 * shown.
 */
#include "graph-window/VespolarWindowMenu.h"

#include "graph-window/VespolarWindowManager.h"

VespolarWindowMenu::VespolarWindowMenu(QWidget* parent, const QString& name)
    : WindowMenu(parent, name)
{
}

void VespolarWindowMenu::initialize()
{
    clear();
    // The submenu is a child of this menu and not an action that clear() deletes, so without this
    // a repeated call would pile up old submenus.
    delete toolbarMenu;
    VespolarWindowManager* manager = gVespolarWindowManager;
    auto add = [manager](QMenu* menu, const QString& text, const QKeySequence& key,
                         void (VespolarWindowManager::*slot)()) {
        QAction* item = menu->addAction(text);
        item->setShortcut(key);
        if (manager)
            connect(item, &QAction::triggered, manager, slot);
        return item;
    };

    pileItem = add(this, tr("Pile"), QKeySequence(), &WindowManager::pileWindows);
    tileItem = add(this, tr("Tile"), QKeySequence(), &WindowManager::tileWindowsGrid);
    cascadeItem = add(this, tr("Cascade"), QKeySequence(), &WindowManager::cascadeWindows);
    arrangeItem = add(this, tr("Arrange..."), QKeySequence(tr("CTRL+ALT+A", "Window--Arrange Cmd key")),
                      &WindowManager::arrangeWindows);
    addSeparator();
    nextItem = add(this, tr("Next"), QKeySequence(Qt::CTRL | Qt::Key_Apostrophe), &WindowManager::nextWindow);
    previousItem = add(this, tr("Previous"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Apostrophe),
                       &WindowManager::previousWindow);
    sendToBackItem = add(this, tr("Send to Back"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B),
                         &WindowManager::sendWindowToBack);
    addSeparator();

    toolbarMenu = new QMenu(tr("Tool&Bar"), this);
    toolbarMenu->setObjectName(QStringLiteral("toolbarMenu"));
    analysisToolbarItem = add(toolbarMenu, tr("Analysis"), QKeySequence(), &VespolarWindowManager::toggleAnalysisToolbar);
    appearanceToolbarItem =
        add(toolbarMenu, tr("Appearance"), QKeySequence(), &VespolarWindowManager::toggleAppearanceToolbar);
    browseToolbarItem = add(toolbarMenu, tr("Browser"), QKeySequence(), &VespolarWindowManager::toggleBrowseToolbar);
    // add() has connected the manager first, and Qt calls slots in connection order, so the
    // refresh sees the state after the toggle.
    for (QAction* item : {analysisToolbarItem, appearanceToolbarItem, browseToolbarItem}) {
        item->setCheckable(true);
        // The check shows the toolbar's state, not the click.
        connect(item, &QAction::triggered, this, &VespolarWindowMenu::updateWindowMenu);
    }
    addMenu(toolbarMenu);
    addSeparator();

    toggleItem = add(this, QString(), QKeySequence(), &WindowManager::toggleUserInterface);
    updateToggleItem();
    addSeparator();

    // Nine items and four separators come before this point, which gives 13; the three toolbar
    // toggles sit in the submenu and do not count.
    firstWindowItemIndex = int(actions().size());
    zoomItem = nullptr;
    minimizeItem = nullptr;
    // The menu object outlives clear(), so without UniqueConnection a second initialize() would
    // make these slots run twice per signal.
    connect(this, &QMenu::triggered, this, &VespolarWindowMenu::itemTriggered, Qt::UniqueConnection);
    connect(this, &QMenu::aboutToShow, this, &VespolarWindowMenu::updateWindowMenu, Qt::UniqueConnection);
    updateWindowMenu();
}

void VespolarWindowMenu::updateWindowMenu()
{
    WindowMenu::updateWindowMenu();
    using Toolbar = VespolarWindowManager::UtilityToolbar;
    const auto shown = [](Toolbar toolbar) {
        return gVespolarWindowManager && gVespolarWindowManager->utilityToolbarShown(toolbar);
    };
    // The pointers are null until initialize() has made the items. setChecked() does not emit
    // triggered, so this cannot call the manager's toggle again.
    if (analysisToolbarItem)
        analysisToolbarItem->setChecked(shown(Toolbar::Analysis));
    if (appearanceToolbarItem)
        appearanceToolbarItem->setChecked(shown(Toolbar::Appearance));
    if (browseToolbarItem)
        browseToolbarItem->setChecked(shown(Toolbar::Browse));
}
