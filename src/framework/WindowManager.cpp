/*
 * Keeps the list of open windows and their activation order, and turns menu commands into moves,
 * resizes and activations of those windows. Registration goes through newWindowToManage and
 * removal through windowClosing; between them windowActivated reports which window is in front.
 * Commands ask for a window through setFrontWindow, which leaves the lists alone, so the order
 * changes when the activation is reported back. Geometry comes from WindowGeometry and is applied
 * to the widget that frameOf returns, which lets the same code serve top-level windows and
 * workspace frames. The list entries are guarded pointers that turn null when a window is
 * destroyed, so loops test them.
 */
#include "framework/WindowManager.h"

#include "framework/ArrangeDialog.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/MainWindow.h"
#include "framework/Settings.h"
#include "framework/WindowGeometry.h"
#include "framework/WindowManagerApplication.h"
#include "framework/WindowMenu.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <utility>

// The destructor resets this only if it still points to the manager being destroyed.
WindowManager* gWindowManager = nullptr;

namespace {

// Loading and saving share these keys. A changed string means the stored value is no longer found
// and the default applies.
const QString kSingleMainWindowKey = QStringLiteral("/fSingleMainWindow");
const QString kMainWindowXKey = QStringLiteral("/newMainWindowPositionX");
const QString kMainWindowYKey = QStringLiteral("/newMainWindowPositionY");
const QString kMainWindowWidthKey = QStringLiteral("/newMainWindowWidth");
const QString kMainWindowHeightKey = QStringLiteral("/newMainWindowHeight");
const QString kTextWindowWidthKey = QStringLiteral("/newTextWindowWidth");
const QString kTextWindowHeightKey = QStringLiteral("/newTextWindowHeight");

constexpr int kDefaultTextWindowWidth = 460;
constexpr int kDefaultTextWindowHeight = 530;
// Taken off both the usable width and height for the default main window size.
constexpr int kMainWindowScreenAllowance = 40;

// A stored size that is not positive gives the default.
int positiveOr(int value, int fallback)
{
    return value > 0 ? value : fallback;
}

// Null while there is no main window, which callers treat as having no workspace.
QMdiArea* workspaceOfMainWindow()
{
    return gMainWindow ? gMainWindow->workspace : nullptr;
}

// Shows a window normally through the most-derived showNormal slot.
void showWindowNormally(QWidget* window)
{
    // QWidget::showNormal is not virtual, so a direct call would bypass a slot redeclared in a
    // subclass; invoking it by name goes through the meta-object and finds that slot. A workspace
    // frame has its own window state and is restored first.
    QWidget* frame = WindowManager::frameOf(window);
    if (frame != window)
        frame->showNormal();
    QMetaObject::invokeMethod(window, "showNormal");
}

} // namespace

// The settings are loaded first because singleMainWindow decides the starting point of the
// stagger. The starting point is one step before the first window: (-8, -8) in the workspace puts
// that window at (12, 12). Virtual calls made here run this class's versions, not a subclass's
// override.
WindowManager::WindowManager()
    : QObject(nullptr)
{
    loadWindowManagerSettings();
    if (singleMainWindow)
        nextWindowPosition = QPoint(-WindowGeometry::kStaggerRestart, -WindowGeometry::kStaggerRestart);
    else
        nextWindowPosition = maxScreen().topLeft() + QPoint(leftMargin, topMargin);
}

// As in the constructor, the virtual save call runs this class's version, so a subclass with more
// settings must save them in its own destructor.
WindowManager::~WindowManager()
{
    saveWindowManagerSettings();
    delete windowMenu;
    windowMenu = nullptr;
    if (gWindowManager == this)
        gWindowManager = nullptr;
}

void WindowManager::createWindowMenu()
{
    // A second call keeps the existing menu. The pointer is assigned before initialize runs, so
    // getWindowMenu already returns the menu during that call.
    if (windowMenu)
        return;
    windowMenu = new WindowMenu(nullptr, QStringLiteral("windowMenu"));
    windowMenu->initialize();
}

void WindowManager::loadWindowManagerSettings()
{
    Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
    // The default main window size follows the screen: a usable area of 979 x 733 gives 939 x 693.
    const QRect usable = maxUsableScreen();
    const int defaultWidth = usable.width() - kMainWindowScreenAllowance;
    const int defaultHeight = usable.height() - kMainWindowScreenAllowance;

    singleMainWindow = settings.readBool(kSingleMainWindowKey, false);
    mainWindowPosition = QPoint(settings.readInt(kMainWindowXKey, 5), settings.readInt(kMainWindowYKey, 5));
    // The default is given twice: readInt uses it when nothing is stored, positiveOr when the
    // stored number is zero or negative. The position above is taken as stored.
    mainWindowSize = QSize(positiveOr(settings.readInt(kMainWindowWidthKey, defaultWidth), defaultWidth),
                           positiveOr(settings.readInt(kMainWindowHeightKey, defaultHeight), defaultHeight));
    textWindowSize =
        QSize(positiveOr(settings.readInt(kTextWindowWidthKey, kDefaultTextWindowWidth), kDefaultTextWindowWidth),
              positiveOr(settings.readInt(kTextWindowHeightKey, kDefaultTextWindowHeight),
                         kDefaultTextWindowHeight));
}

void WindowManager::saveWindowManagerSettings()
{
    Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
    settings.write(kSingleMainWindowKey, singleMainWindow);
    settings.write(kMainWindowXKey, mainWindowPosition.x());
    settings.write(kMainWindowYKey, mainWindowPosition.y());
    settings.write(kMainWindowWidthKey, mainWindowSize.width());
    settings.write(kMainWindowHeightKey, mainWindowSize.height());
    settings.write(kTextWindowWidthKey, textWindowSize.width());
    settings.write(kTextWindowHeightKey, textWindowSize.height());
}

void WindowManager::addWindowMenu(QWidget* window)
{
    if (windowMenu)
        windowMenu->addWindowMenu(window);
}

void WindowManager::updateFrontWindow(QWidget* window)
{
    // A window that is not managed (or whose close was already accepted)
    // never enters the bookkeeping.
    const int index = indexOfWindow(window);
    if (index < 0)
        return;
    // Removing before appending keeps one entry per window. Activating A in the order A, B, C
    // gives B, C, A.
    activationList.removeAll(QPointer<QWidget>(window));
    activationList.append(window);
    frontWindowNumber = index + 1;
    if (windowMenu)
        windowMenu->checkWindowItem(frontWindowNumber);
}

QRect WindowManager::maxUsableScreen()
{
    return WindowGeometry::usableScreen(maxScreen(), leftMargin, topMargin, rightMargin, bottomMargin);
}

QRect WindowManager::maxUsableRect()
{
    // The result is in workspace coordinates in single-window mode and in screen coordinates
    // otherwise, matching what move expects for a child frame and for a top-level window. Without
    // a main window the screen area is used in both modes.
    QMdiArea* workspace = workspaceOfMainWindow();
    if (singleMainWindow && workspace)
        return WindowGeometry::usableWorkspace(workspace->viewport()->size());
    return maxUsableScreen();
}

void WindowManager::forceOnscreen(QWidget* window)
{
    if (!window)
        return;
    QWidget* frame = frameOf(window);
    // A top-level window beside the workspace (a dialog, or any window once
    // the main window is gone) keeps to the screen, not to the workspace.
    const QRect area = (frame == window && singleMainWindow && workspaceOfMainWindow()) ? maxUsableScreen()
                                                                                        : maxUsableRect();
    // For a top-level window, geometry() leaves out the system's title bar and border, so
    // frameGeometry() is needed; a workspace frame draws its own decoration inside its geometry.
    const QRect frameRect = frame == window ? window->frameGeometry() : frame->geometry();
    const WindowGeometry::Placement placement =
        WindowGeometry::keepOnscreen(frameRect, clientSizeOf(window), area);
    moveFrame(window, placement.framePosition);
    resizeClient(window, placement.clientSize);
}

void WindowManager::forceAllWindowsOnscreen()
{
    // The loop walks a copy, so a change to the list during a move does not disturb the iteration.
    const QList<QPointer<QWidget>> all = windows;
    for (const QPointer<QWidget>& window : all) {
        if (window)
            forceOnscreen(window);
    }
}

void WindowManager::newWindowToManage(QWidget* window, bool place)
{
    // Registering a window twice would give it two numbers and two menu items, so a repeated call
    // does nothing.
    if (!window || indexOfWindow(window) >= 0)
        return;
    windows.append(window);
    activationList.append(window);
    textWindows.append(window);
    // The new window is the last of the activation list, so it is the front window.
    frontWindowNumber = int(windows.size());
    rebuildWindowMenu();

    if (!place)
        return;
    // The stored position is the one before forceOnscreen corrects it, so the stagger goes on from
    // there. After a restart in the workspace at (-4, -4) the window is shown at (4, 4), and the
    // next one goes to (16, 16).
    nextWindowPosition = WindowGeometry::nextStaggeredPosition(nextWindowPosition, textWindowSize, maxUsableRect());
    moveFrame(window, nextWindowPosition);
    resizeClient(window, textWindowSize);
    forceOnscreen(window);
}

// Call this while the window still exists; once it is destroyed its entries read null and no
// longer match. Windows created later move down one number, which is why the front number is
// recomputed and the menu rebuilt. No other window is activated here.
void WindowManager::windowClosing(QWidget* window)
{
    if (!window)
        return;
    const int index = indexOfWindow(window);
    if (index >= 0)
        windows.removeAt(index);
    activationList.removeAll(QPointer<QWidget>(window));
    textWindows.removeAll(QPointer<QWidget>(window));
    frontWindowNumber = activationList.isEmpty() ? 0 : getWindowNumberFromWindow(activationList.last());
    rebuildWindowMenu();
}

// Asks for activation without touching activationList or frontWindowNumber; those follow when
// windowActivated is called. A null window is ignored, so callers may pass a list entry whose
// window is gone.
void WindowManager::setFrontWindow(QWidget* window)
{
    if (!window)
        return;
    QWidget* frame = frameOf(window);
    auto* subWindow = qobject_cast<QMdiSubWindow*>(frame);
    QMdiArea* workspace = workspaceOfMainWindow();
    if (subWindow && workspace) {
        workspace->setActiveSubWindow(subWindow);
        window->setFocus();
    } else {
        frame->raise();
        frame->activateWindow();
    }
    // Activation alone does not restore a minimized window.
    if (frame->isMinimized())
        showWindowNormally(window);
}

// Can be null even when the list has entries, if the last window was destroyed without
// windowClosing.
QWidget* WindowManager::getFrontWindow() const
{
    return activationList.isEmpty() ? nullptr : activationList.last().data();
}

// Number 0 means the front window, and numbers out of range give null.
QWidget* WindowManager::getNthWindow(int n) const
{
    if (n == 0)
        return getFrontWindow();
    if (n >= 1 && n <= windows.size())
        return windows.at(n - 1).data();
    return nullptr;
}

// Gives 0 for an unknown or null window. Check for it before passing the number to getNthWindow,
// where 0 means the front window.
int WindowManager::getWindowNumberFromWindow(QWidget* window) const
{
    return indexOfWindow(window) + 1;
}

bool WindowManager::isATextWindow(QWidget* window) const
{
    // The null test matters because a null pointer would equal the entry of a destroyed window.
    return window && textWindows.contains(QPointer<QWidget>(window));
}

void WindowManager::rebuildWindowMenu()
{
    if (!windowMenu)
        return;
    windowMenu->removeWindowItems();
    for (int n = 1; n <= windows.size(); ++n) {
        // A destroyed window gets no item but still uses up its number, so item n keeps matching
        // activateWindow(n).
        QWidget* window = windows.at(n - 1);
        if (!window)
            continue;
        QAction* item = windowMenu->addWindowItem(n, window->objectName());
        if (n == 1)
            item->setShortcut(QKeySequence(tr("CTRL+Alt+L", "Window Manager--Log Window Cmd key")));
    }
    windowMenu->checkWindowItem(frontWindowNumber);
    windowMenu->updateWindowMenu();
}

QRect WindowManager::maxScreen() const
{
    // Only the primary screen counts, even if a window is on another one. The fixed rectangle
    // serves when there is no screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QWidget* WindowManager::frameOf(QWidget* window)
{
    if (!window)
        return nullptr;
    // Only the direct parent is examined, so a widget nested deeper inside a workspace window
    // counts as its own frame.
    if (auto* subWindow = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return subWindow;
    return window;
}

void WindowManager::windowActivated(QWidget* window)
{
    updateFrontWindow(window);
}

void WindowManager::activateWindow(int n)
{
    // Unlike in getNthWindow, 0 is out of range here and does nothing.
    if (n < 1 || n > windows.size())
        return;
    setFrontWindow(windows.at(n - 1));
}

void WindowManager::zoomWindow()
{
    QWidget* window = getFrontWindow();
    if (!window)
        return;
    QWidget* frame = frameOf(window);
    // A maximized window is restored, while any other is sized to the usable area without entering
    // the maximized state. For a top-level window the size applies to the client area, and its
    // decoration comes on top.
    if (frame->isMaximized()) {
        showWindowNormally(window);
        return;
    }
    const QRect area = maxUsableRect();
    frame->move(area.topLeft());
    frame->resize(area.size());
}

void WindowManager::minimizeWindow()
{
    if (QWidget* window = getFrontWindow())
        frameOf(window)->showMinimized();
}

void WindowManager::arrangeWindows()
{
    ArrangeDialog dialog(nullptr, "Arrange Dialog", true);
    DialogButtonSwapper().swapButtonsInDialog(&dialog);
    // The flag is set for as long as the dialog runs and the chosen layout is applied. It is
    // cleared after processUpdateEvents, so updates handled there still see it set.
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) {
        // Through the virtual table, so that a higher layer's layouts run.
        const std::pair<const char*, void (WindowManager::*)()> choices[] = {
            {"cascade", &WindowManager::cascadeWindows},
            {"cascadeVertical", &WindowManager::cascadeWindowsVertical},
            {"pile", &WindowManager::pileWindows},
            {"tile", &WindowManager::tileWindowsGrid},
            {"tileHorizontal", &WindowManager::tileWindowsHorizontal},
            {"tileVertical", &WindowManager::tileWindowsVertical},
            {"pairHorizontal", &WindowManager::pairWindowsHorizontal},
            {"pairVertical", &WindowManager::pairWindowsVertical},
        };
        for (const auto& [buttonName, layout] : choices) {
            // The strings must match the object names of the dialog's buttons; a name without a
            // button is skipped.
            const auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(buttonName));
            if (button && button->isChecked())
                (this->*layout)();
        }
    }
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}

void WindowManager::nextWindow()
{
    const int count = int(windows.size());
    if (count == 0)
        return;
    // Steps through creation order, not activation order, and wraps: with three windows, 3 leads
    // to 1. With no front window the number is 0 and the first window is chosen.
    int n = frontWindowNumber + 1;
    if (n > count)
        n = 1;
    setFrontWindow(windows.at(n - 1));
}

void WindowManager::previousWindow()
{
    const int count = int(windows.size());
    if (count == 0)
        return;
    // Wraps the other way: both 1 and 0 lead to the last window.
    int n = frontWindowNumber - 1;
    if (n < 1)
        n = count;
    setFrontWindow(windows.at(n - 1));
}

void WindowManager::sendWindowToBack()
{
    if (activationList.isEmpty())
        return;
    // With C in front, the order A, B, C becomes C, A, B and B is brought forward. A single window
    // is lowered and then activated again.
    QPointer<QWidget> window = activationList.takeLast();
    activationList.prepend(window);
    if (window)
        frameOf(window)->lower();
    setFrontWindow(activationList.last());
}

void WindowManager::toggleUserInterface()
{
    // The flag changes before any window moves, so maxUsableRect and other readers of it answer
    // for the new mode during the switch.
    if (singleMainWindow) {
        singleMainWindow = false;
        leaveWorkspace();
    } else {
        singleMainWindow = true;
        enterWorkspace();
    }
    if (windowMenu)
        windowMenu->updateToggleItem();
}

void WindowManager::leaveWorkspace()
{
    // Remembered up front, because showing the windows one by one can change the activation order.
    const QPointer<QWidget> front = getFrontWindow();
    const QRect screenArea = maxUsableScreen();
    const QList<QPointer<QWidget>> all = windows;
    for (const QPointer<QWidget>& window : all) {
        if (!window)
            continue;
        auto* subWindow = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        if (!subWindow)
            continue;
        // Position and size are read while the window is still in its frame, since both come from
        // the frame.
        const QPoint position = subWindow->pos();
        const QSize clientSize = clientSizeOf(window);

        // The window leaves its frame before the emptied frame is deleted.
        subWindow->setWidget(nullptr);
        // Changing the parent hides a widget, hence the show() below. The Qt::Window flag makes it
        // a top-level window.
        window->setParent(nullptr, Qt::Window);
        if (QMdiArea* workspace = workspaceOfMainWindow())
            workspace->removeSubWindow(subWindow);
        // removeSubWindow takes the frame out of the workspace without deleting it.
        delete subWindow;

        window->setAttribute(Qt::WA_DeleteOnClose);
        window->move(WindowGeometry::screenPositionFromWorkspace(position, screenArea));
        window->resize(clientSize);
        window->show();
        if (gMainWindow)
            gMainWindow->addMenus(window);
    }
    // The main window is hidden after the loop, when its document windows have become top-level.
    if (gMainWindow)
        gMainWindow->hide();
    if (front)
        setFrontWindow(front);
}

void WindowManager::enterWorkspace()
{
    // A main window closed earlier in this mode is made again.
    if (!gMainWindow) {
        if (WindowManagerApplication* app = wmApp())
            app->createMainWindow();
    }
    QMdiArea* workspace = workspaceOfMainWindow();
    // A workspace implies a main window, so gMainWindow is used unchecked from here on. Without
    // one the windows stay top-level.
    if (!workspace)
        return;

    const QPointer<QWidget> front = getFrontWindow();
    const QRect screenArea = maxUsableScreen();
    const QList<QPointer<QWidget>> all = windows;
    for (const QPointer<QWidget>& window : all) {
        // Dialogs that register themselves stay top level.
        if (!window || frameOf(window) != window || qobject_cast<QDialog*>(window))
            continue;
        // Read before addSubWindow changes the parent. For a top-level window pos() is the corner
        // of the frame, while size() is the client area, which resizeClient below expects.
        const QPoint position = window->pos();
        const QSize clientSize = window->size();
        gMainWindow->removeMenus(window);
        QMdiSubWindow* subWindow = workspace->addSubWindow(window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        subWindow->move(WindowGeometry::workspacePositionFromScreen(position, screenArea));
        // Works only after addSubWindow, when frameOf finds the new frame and its margins can be
        // added.
        resizeClient(window, clientSize);
        window->show();
        subWindow->show();
    }
    gMainWindow->show();
    if (front)
        setFrontWindow(front);
}

void WindowManager::pileWindows()
{
    applyLayout(WindowGeometry::Layout::Pile);
}

void WindowManager::cascadeWindows()
{
    applyLayout(WindowGeometry::Layout::Cascade);
}

void WindowManager::cascadeWindowsVertical()
{
    applyLayout(WindowGeometry::Layout::CascadeVertical);
}

// The grid gives way to a pile for one window and to horizontal strips for two.
void WindowManager::tileWindowsGrid()
{
    applyLayout(WindowGeometry::Layout::TileGrid);
}

void WindowManager::tileWindowsHorizontal()
{
    applyLayout(WindowGeometry::Layout::TileHorizontal);
}

void WindowManager::tileWindowsVertical()
{
    applyLayout(WindowGeometry::Layout::TileVertical);
}

void WindowManager::pairWindowsHorizontal()
{
    applyLayout(WindowGeometry::Layout::PairHorizontal);
}

void WindowManager::pairWindowsVertical()
{
    applyLayout(WindowGeometry::Layout::PairVertical);
}

void WindowManager::applyLayout(WindowGeometry::Layout layout)
{
    if (windows.isEmpty())
        return;
    // Saved because bringing windows forward in the loop can change which one is in front.
    const QPointer<QWidget> front = getFrontWindow();
    // The count includes entries of destroyed windows, whose places in the layout stay empty.
    const WindowGeometry::Arrangement arrangement =
        WindowGeometry::arrange(layout, maxUsableRect(), int(windows.size()), !singleMainWindow);
    // Each window in turn to the front, so that the last one ends there.
    const bool eachToFront = arrangement.front >= 0;
    const QList<QPointer<QWidget>> all = windows;
    for (qsizetype k = 0; k < all.size() && k < arrangement.rects.size(); ++k) {
        QWidget* window = all.at(k);
        if (!window)
            continue;
        // setFrontWindow also restores a minimized window, so the cascades restore all of them;
        // other layouts do so just for the front window at the end.
        if (eachToFront)
            setFrontWindow(window);
        // In the workspace this is the frame's size; a top-level window's
        // frame goes to the position and its client area gets the size.
        QWidget* frame = frameOf(window);
        frame->move(arrangement.rects.at(k).topLeft());
        frame->resize(arrangement.rects.at(k).size());
    }
    if (!eachToFront && front)
        setFrontWindow(front);
}

int WindowManager::indexOfWindow(QWidget* window) const
{
    // Without this test a null argument would match the entry of a destroyed window.
    if (!window)
        return -1;
    for (int i = 0; i < windows.size(); ++i) {
        if (windows.at(i).data() == window)
            return i;
    }
    return -1;
}

void WindowManager::moveFrame(QWidget* window, const QPoint& position)
{
    frameOf(window)->move(position);
}

// For frame margins of 4, 24, 4 and 4 (left, top, right, bottom), a client size of 460 x 530 makes
// the frame 468 x 558. clientSizeOf does the reverse, and the two must stay in step.
void WindowManager::resizeClient(QWidget* window, const QSize& size)
{
    QWidget* frame = frameOf(window);
    if (frame == window) {
        window->resize(size);
        return;
    }
    // A workspace frame's margins are its title bar and border.
    const QMargins decoration = frame->contentsMargins();
    frame->resize(size.grownBy(decoration));
}

QSize WindowManager::clientSizeOf(QWidget* window)
{
    QWidget* frame = frameOf(window);
    if (frame == window)
        return window->size();
    // The window inside the frame may not be laid out yet.
    return frame->size().shrunkBy(frame->contentsMargins());
}

// Replaces the default margins of 5 and 30 rather than adding to them. Open windows stay where
// they are until forceAllWindowsOnscreen or a layout runs, and the default main window size worked
// out at loading is not recomputed.
void WindowManager::setTopAndBottomMargins(int top, int bottom)
{
    topMargin = top;
    bottomMargin = bottom;
}
