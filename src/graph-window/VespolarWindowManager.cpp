#include "graph-window/VespolarWindowManager.h"

#include "graph-window/VespolarWindowMenu.h"

#include <QWidget>

VespolarWindowManager* gVespolarWindowManager = nullptr;

QPoint nextGraphWindowPosition(const QPoint& last, const QSize& size, const QRect& area)
{
    QPoint next = last + QPoint(20, 20);
    if (next.x() + size.width() > area.width() || next.y() + size.height() > area.height())
        next = QPoint(area.left(), area.top() + 20);
    return next;
}

VespolarWindowManager::VespolarWindowManager() = default;

VespolarWindowManager::~VespolarWindowManager()
{
    if (gVespolarWindowManager == this)
        gVespolarWindowManager = nullptr;
}

void VespolarWindowManager::newGraphWindowToManage(QWidget* window)
{
    if (!window || indexOfWindow(window) >= 0)
        return;
    windows.append(window);
    activationList.append(window);
    graphWindowList.append(window);
    frontWindowNumber = int(windows.size());
    rebuildWindowMenu();

    nextGraphPosition = nextGraphWindowPosition(nextGraphPosition, newGraphWindowSize, maxUsableRect());
    moveFrame(window, nextGraphPosition);
    resizeClient(window, newGraphWindowSize);
    forceOnscreen(window);
}

void VespolarWindowManager::graphWindowClosing(QWidget* window)
{
    if (window)
        graphWindowList.removeAll(QPointer<QWidget>(window));
}

bool VespolarWindowManager::isAGraphWindow(QWidget* window) const
{
    return window && graphWindowList.contains(QPointer<QWidget>(window));
}

void VespolarWindowManager::redrawAllGraphs()
{
    const QList<QPointer<QWidget>> graphs = graphWindowList;
    for (const QPointer<QWidget>& window : graphs) {
        if (window)
            window->update();
    }
}

void VespolarWindowManager::createUtilityToolbars() {}

// ---- Window menu and toolbar toggles ----

void VespolarWindowManager::createWindowMenu()
{
    if (windowMenu)
        return;
    windowMenu = new VespolarWindowMenu(nullptr, QStringLiteral("windowMenu"));
    windowMenu->initialize();
}

bool VespolarWindowManager::utilityToolbarShown(UtilityToolbar toolbar) const
{
    Q_UNUSED(toolbar);
    return false;
}
