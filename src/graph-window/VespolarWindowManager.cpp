/*
 * Keeps the graph program's windows in order: it staggers, resizes and arranges graph windows, and
 * moves the utility toolbars between free-floating windows and docks in the main window. Nearly
 * every placement starts from maxUsableRect, which measures the workspace in all-in-one mode and
 * the screen less the toolbar margins otherwise. The user's wish for each toolbar is kept in an
 * active flag, separate from whether it shows at the moment. Whether a widget is docked is not
 * stored but read from its parent, so dock and undock must be the ones to move it. Toolbar
 * positions and dock offsets have to be saved while the toolbars still exist, before
 * logWindowClosing lets go of them.
 */
#include "graph-window/VespolarWindowManager.h"

#include "framework/MainWindow.h"
#include "framework/Settings.h"
#include "framework/WindowGeometry.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphMacro.h"
#include "graph-commands/GraphMacroToolbar.h"
#include "graph-view/GraphView.h"
#include "graph-window/GraphWindow.h"
#include "graph-window/UtilityToolbars.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarWindowMenu.h"

#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>

VespolarWindowManager* gVespolarWindowManager = nullptr;

namespace {

const QString kNewGraphWindowWidthKey = QStringLiteral("/NewGraphWindowWidth");
const QString kNewGraphWindowHeightKey = QStringLiteral("/NewGraphWindowHeight");
const QString kAnalysisActiveKey = QStringLiteral("/fAnalysisToolbarActive");
const QString kAppearanceActiveKey = QStringLiteral("/fAppearanceToolbarActive");
const QString kBrowseActiveKey = QStringLiteral("/fBrowseToolbarActive");
const QString kProgramToolbarActiveKey = QStringLiteral("/fGraphMacroToolbarActive");

constexpr int kDefaultGraphWindowWidth = 760;
constexpr int kDefaultGraphWindowHeight = 530;
constexpr int kToolbarMarginGap = 5;
constexpr int kArrangementTopGap = 30;
constexpr int kDockOffsetFromDesktop = 30;
constexpr int kFloatFromDockOffset = 42;
constexpr int kFirstGraphWindowDrop = 20;
constexpr int kToolbarTopLimit = 30;
// Floating utility toolbars never take activation or focus from the graph windows.
constexpr Qt::WindowFlags kFloatingToolbarFlags = Qt::Window | Qt::Tool | Qt::WindowDoesNotAcceptFocus;

// The settings keys of one utility toolbar's floating position.
struct ToolbarKeys
{
    QString x;
    QString y;
};
// Index 0 is analysis, 1 appearance and 2 browse. The default positions, the object names,
// newUtilityToolbar and the arrays in the methods below use the same order, so a change to one
// must be made in all.
const ToolbarKeys kToolbarKeys[] = {
    {QStringLiteral("/AnalysisToolbar-xPos"), QStringLiteral("/AnalysisToolbar-yPos")},
    {QStringLiteral("/AppearanceToolbar-xPos"), QStringLiteral("/AppearanceToolbar-yPos")},
    {QStringLiteral("/BrowseToolbar-xPos"), QStringLiteral("/BrowseToolbar-yPos")},
};
const QPoint kToolbarDefaultPositions[] = {{10, 30}, {10, 420}, {10, 700}};
const char* const kToolbarObjectNames[] = {"Analysis Toolbar", "Appearance Toolbar", "Browse Toolbar"};

// Flags decide the use: the docked toolbar is made with no parent and no flags, because the tool
// bar adopts it later, and the floating one gets an owner window and the tool window flags.
UtilityToolbarWidget* newUtilityToolbar(int k, QWidget* parent, Qt::WindowFlags flags)
{
    switch (k) {
    case 0:
        return new VesAnalysisToolbar(parent, kToolbarObjectNames[k], flags);
    case 1:
        return new VesAppearanceToolbar(parent, kToolbarObjectNames[k], flags);
    default:
        return new VesBrowseToolbar(parent, kToolbarObjectNames[k], flags);
    }
}

QMainWindow* mainWindow()
{
    return gMainWindow;
}

// Null until the graph macro object and its toolbar window exist, so callers test the result
// before docking, showing or moving it.
QWidget* programToolbarWindow()
{
    return gGraphMacro ? gGraphMacro->toolbarWindow.data() : nullptr;
}

// A tool bar entry that shows a widget it does not own: the widget survives the entry's
// removal and is handed back to whoever takes it out.
class BorrowedWidgetAction : public QWidgetAction
{
public:
    BorrowedWidgetAction(QWidget* widget, QObject* parent)
        : QWidgetAction(parent)
        , borrowed(widget)
    {
    }

protected:
    // The tool bar calls this when the entry is added. Reparenting moves the widget into the bar,
    // which is what dockBarOf later looks for. The guarded pointer covers a widget destroyed while
    // its entry still exists.
    QWidget* createWidget(QWidget* parent) override
    {
        if (!borrowed)
            return nullptr;
        borrowed->setParent(parent, Qt::Widget);
        return borrowed;
    }
    // The base class would delete the widget when the entry is removed. Hiding it instead lets
    // undock give it a new parent and show it again.
    void deleteWidget(QWidget* widget) override { widget->hide(); }

private:
    QPointer<QWidget> borrowed;
};

// A window that sits in a separate frame is sized by that frame, so a place from an arrangement
// covers the borders too. A window that is its own frame is resized directly, which sets its size
// without the window manager's decoration.
void resizeTarget(QWidget* window, const QSize& size)
{
    QWidget* frame = WindowManager::frameOf(window);
    if (frame != window)
        frame->resize(size);
    else
        window->resize(size);
}

} // namespace

// With an area of 1280 by 800 at the origin and 760 by 530 windows, (240, 240) leads to (260,
// 260), whose bottom of 790 still fits. The next step, (280, 280), would reach 810, so the stagger
// restarts at (0, 20).
QPoint nextGraphWindowPosition(const QPoint& last, const QSize& size, const QRect& area)
{
    QPoint next = last + QPoint(20, 20);
    if (next.x() + size.width() > area.width() || next.y() + size.height() > area.height())
        next = QPoint(area.left(), area.top() + kFirstGraphWindowDrop);
    return next;
}

// On a screen 1000 wide, a frame whose right edge is 59 gives a left margin of 64, and one
// starting at 900 gives a right margin of 105. Frames in the middle half change nothing, and the
// defaults of 5 and 40 are lower limits because each step takes the maximum.
UtilityToolbarMargins utilityToolbarMargins(const QRect& screen, const QList<QRect>& frames)
{
    // QRect's right() is the last pixel inside, hence the added 1.
    const int width = screen.right() - screen.left() + 1;
    UtilityToolbarMargins margins;
    for (const QRect& frame : frames) {
        if (frame.right() < width * 0.25)
            margins.left = std::max(margins.left, kToolbarMarginGap + frame.right());
        if (frame.left() > width * 0.75)
            margins.right = std::max(margins.right, kToolbarMarginGap + width - frame.left());
    }
    return margins;
}

// Only the top edge moves, so the height shrinks as well: 700 high from 0 becomes 676 high from
// 24.
QRect onscreenArea(const QRect& usable, bool graphWindow)
{
    return graphWindow ? usable.adjusted(0, kGraphWindowTopGap, 0, 0) : usable;
}

// The gap of 30 is larger than the 24 of onscreenArea, so a window placed at the top of an
// arrangement already meets the limit that forceOnscreen applies to graph windows.
QRect arrangementArea(const QRect& usable)
{
    return usable.adjusted(0, kArrangementTopGap, 0, 0);
}

VespolarWindowManager::VespolarWindowManager()
{
    // A virtual call in a constructor runs this class's version, even when the object being built
    // is of a derived class.
    restoreVespolarWindowManagerSettings();
    if (singleMainWindow) {
        nextWindowPosition = QPoint(-WindowGeometry::kStaggerRestart, -WindowGeometry::kStaggerRestart);
    } else {
        const QRect usable = maxUsableRect();
        // This is the point before the first window. The first registration adds 20 to both
        // coordinates, so with a usable area at the origin the first graph window opens at (20,
        // 40).
        nextWindowPosition = QPoint(usable.left(), usable.top() + kFirstGraphWindowDrop);
    }
}

VespolarWindowManager::~VespolarWindowManager()
{
    // The global is cleared only if it still points here, so a manager that has been replaced does
    // not wipe out its successor.
    if (gVespolarWindowManager == this)
        gVespolarWindowManager = nullptr;
}

void VespolarWindowManager::newGraphWindowToManage(QWidget* window)
{
    // A window already in the registry is ignored, so registering twice neither lists it twice nor
    // moves it.
    if (!window || indexOfWindow(window) >= 0)
        return;
    windows.append(window);
    activationList.append(window);
    graphWindowList.append(window);
    // Window numbers count from 1, so the size of the list is the number of the window just
    // appended: the third window gets 3.
    frontWindowNumber = int(windows.size());
    rebuildWindowMenu();

    // The new point is stored before use, so the next window staggers from it even if
    // forceOnscreen then shifts this one. The window must already be in graphWindowList here, or
    // forceOnscreen would not apply the graph window's top gap.
    nextWindowPosition = nextGraphWindowPosition(nextWindowPosition, newGraphWindowSize, maxUsableRect());
    moveFrame(window, nextWindowPosition);
    resizeClient(window, newGraphWindowSize);
    forceOnscreen(window);
}

void VespolarWindowManager::graphWindowClosing(QWidget* window)
{
    // A window destroyed without this call leaves a null entry behind, which is why the loops over
    // the list test each pointer.
    if (window)
        graphWindowList.removeAll(QPointer<QWidget>(window));
}

bool VespolarWindowManager::isAGraphWindow(QWidget* window) const
{
    return window && graphWindowList.contains(QPointer<QWidget>(window));
}

void VespolarWindowManager::redrawAllGraphs()
{
    // Walking a copy keeps the loop valid if a redraw leads to a change in the list.
    const QList<QPointer<QWidget>> graphs = graphWindowList;
    for (const QPointer<QWidget>& window : graphs) {
        if (!window)
            continue;
        // The view keeps its panels as pictures: they are drawn again, not only shown.
        auto* graph = qobject_cast<GraphWindow*>(window.data());
        if (graph && graph->graphView)
            graph->graphView->fullRedraw();
        window->update();
    }
}

void VespolarWindowManager::createUtilityToolbars()
{
    QWidget* owner = getNthWindow(1);
    QPoint positions[3];
    {
        const Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
        for (int k = 0; k < 3; ++k) {
            const int x = settings.readInt(kToolbarKeys[k].x, kToolbarDefaultPositions[k].x());
            const int y = settings.readInt(kToolbarKeys[k].y, kToolbarDefaultPositions[k].y());
            // A saved position off the top or left is pulled back: (-15, 12) becomes (0, 30).
            positions[k] = QPoint(std::max(x, 0), std::max(y, kToolbarTopLimit));
        }
    }

    QPointer<UtilityToolbarWidget>* places[] = {&analysisToolbar, &appearanceToolbar, &browseToolbar};
    QMainWindow* main = singleMainWindow ? mainWindow() : nullptr;
    // Docked, they go down the left side in the order of their saved heights.
    int order[] = {0, 1, 2};
    // Saved heights of 420, 30 and 700 give the order appearance, analysis, browse. Equal heights
    // keep the index order because the sort is stable.
    if (main)
        std::stable_sort(std::begin(order), std::end(order),
                         [&](int a, int b) { return positions[a].y() < positions[b].y(); });
    for (int k : order) {
        // Toolbars that already exist are kept where they are, so the method can be called again
        // to fill in just the missing ones.
        if (*places[k])
            continue;
        UtilityToolbarWidget* toolbar = nullptr;
        if (main) {
            auto* bar = new QToolBar(main);
            bar->setObjectName(QLatin1String(kToolbarObjectNames[k]) + QStringLiteral("Dock"));
            main->addToolBar(Qt::LeftToolBarArea, bar);
            toolbar = newUtilityToolbar(k, nullptr, {});
            toolbar->setAttribute(Qt::WA_ShowWithoutActivating);
            // The toolbar has no parent until this call; adding it to the bar gives it one.
            dock(bar, toolbar);
            bar->show();
        } else {
            toolbar = newUtilityToolbar(k, owner, kFloatingToolbarFlags);
            toolbar->setAttribute(Qt::WA_ShowWithoutActivating);
            toolbar->move(positions[k]);
        }
        *places[k] = toolbar;
    }

    // This also covers toolbars that existed before. They start disabled, and windowActivated
    // enables them once a graph window becomes active.
    for (UtilityToolbarWidget* toolbar : existingToolbars()) {
        toolbar->setWindowTitle(QString());
        toolbar->setEnabled(false);
        toolbar->show();
    }
}

QList<UtilityToolbarWidget*> VespolarWindowManager::existingToolbars() const
{
    QList<UtilityToolbarWidget*> result;
    for (UtilityToolbarWidget* toolbar : {analysisToolbar.data(), appearanceToolbar.data(), browseToolbar.data()}) {
        if (toolbar)
            result.append(toolbar);
    }
    return result;
}

// ---- settings ----

void VespolarWindowManager::restoreVespolarWindowManagerSettings()
{
    const Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
    const int width = settings.readInt(kNewGraphWindowWidthKey, kDefaultGraphWindowWidth);
    const int height = settings.readInt(kNewGraphWindowHeightKey, kDefaultGraphWindowHeight);
    // Width and height are checked separately: a stored size of 0 by 600 becomes 760 by 600.
    newGraphWindowSize = QSize(width > 0 ? width : kDefaultGraphWindowWidth,
                               height > 0 ? height : kDefaultGraphWindowHeight);
    fAnalysisToolbarActive = settings.readBool(kAnalysisActiveKey, true);
    fAppearanceToolbarActive = settings.readBool(kAppearanceActiveKey, true);
    fBrowseToolbarActive = settings.readBool(kBrowseActiveKey, true);
    fGraphMacroToolbarActive = settings.readBool(kProgramToolbarActiveKey, true);
}

void VespolarWindowManager::saveVespolarWindowManagerSettings()
{
    Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
    settings.write(kNewGraphWindowWidthKey, newGraphWindowSize.width());
    settings.write(kNewGraphWindowHeightKey, newGraphWindowSize.height());
    settings.write(kAnalysisActiveKey, fAnalysisToolbarActive);
    settings.write(kAppearanceActiveKey, fAppearanceToolbarActive);
    settings.write(kBrowseActiveKey, fBrowseToolbarActive);
    settings.write(kProgramToolbarActiveKey, fGraphMacroToolbarActive);
    // The positions below are desktop coordinates. A docked toolbar's geometry is relative to its
    // bar, so writing it here would overwrite the floating position with a meaningless one.
    if (singleMainWindow)
        return;
    const UtilityToolbarWidget* toolbars[] = {analysisToolbar, appearanceToolbar, browseToolbar};
    for (int k = 0; k < 3; ++k) {
        if (!toolbars[k])
            continue;
        const QPoint position = toolbars[k]->frameGeometry().topLeft();
        settings.write(kToolbarKeys[k].x, position.x());
        settings.write(kToolbarKeys[k].y, position.y());
    }
}

void VespolarWindowManager::saveVespolarSingleMainWindowManagerSettings()
{
    if (!singleMainWindow)
        return;
    Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
    UtilityToolbarWidget* toolbars[] = {analysisToolbar, appearanceToolbar, browseToolbar};
    for (int k = 0; k < 3; ++k) {
        // The offset goes under the same key as the floating height, so the order in the dock also
        // decides the order at the next start. Toolbars that are missing or not docked keep their
        // stored value.
        if (dockBarOf(toolbars[k]))
            settings.write(kToolbarKeys[k].y, dockOffsetOf(toolbars[k]));
    }
}

void VespolarWindowManager::logWindowClosing()
{
    // Saving comes first because the positions are read from the live toolbars. Dock offsets are
    // not part of this, so saveVespolarSingleMainWindowManagerSettings has to run before this
    // method; afterwards the pointers are null and it would write nothing.
    saveVespolarWindowManagerSettings();
    if (!singleMainWindow) {
        for (UtilityToolbarWidget* toolbar : existingToolbars()) {
            // Going for good: the toolbar's close does not count as the user hiding it.
            toolbar->disconnect(this);
            toolbar->hide();
            delete toolbar;
        }
    }
    // In all-in-one mode the toolbars are not deleted here, since they are children of the main
    // window's tool bars. Clearing the pointers just ends this object's use of them.
    analysisToolbar = nullptr;
    appearanceToolbar = nullptr;
    browseToolbar = nullptr;
}

// ---- Window menu and toolbar toggles ----

void VespolarWindowManager::createWindowMenu()
{
    // A second call keeps the existing menu.
    if (windowMenu)
        return;
    windowMenu = new VespolarWindowMenu(nullptr, QStringLiteral("windowMenu"));
    windowMenu->initialize();
}

bool VespolarWindowManager::utilityToolbarShown(UtilityToolbar toolbar) const
{
    const UtilityToolbarWidget* widget = nullptr;
    switch (toolbar) {
    case UtilityToolbar::Analysis:
        widget = analysisToolbar;
        break;
    case UtilityToolbar::Appearance:
        widget = appearanceToolbar;
        break;
    case UtilityToolbar::Browse:
        widget = browseToolbar;
        break;
    }
    // isHidden tells whether the toolbar itself was hidden. isVisible would also be false while a
    // parent window is hidden, and the toolbar would then wrongly count as switched off.
    return widget && !widget->isHidden();
}

// The flag is passed by reference so that one routine serves all four toolbars. It records the
// user's choice, which is saved in the settings and outlasts temporary hiding. Without a toolbar,
// the flag and the menu stay unchanged.
void VespolarWindowManager::toggleToolbar(QWidget* toolbar, bool& active)
{
    if (!toolbar)
        return;
    if (toolbar->isHidden()) {
        toolbar->show();
        active = true;
    } else {
        toolbar->hide();
        active = false;
    }
    if (windowMenu)
        windowMenu->updateWindowMenu();
}

void VespolarWindowManager::toggleAnalysisToolbar()
{
    toggleToolbar(analysisToolbar, fAnalysisToolbarActive);
}

void VespolarWindowManager::toggleAppearanceToolbar()
{
    toggleToolbar(appearanceToolbar, fAppearanceToolbarActive);
}

void VespolarWindowManager::toggleBrowseToolbar()
{
    toggleToolbar(browseToolbar, fBrowseToolbarActive);
}

void VespolarWindowManager::toggleProgramToolbar()
{
    toggleToolbar(programToolbarWindow(), fGraphMacroToolbarActive);
}

// The active flags are read but not changed, so toolbars hidden because toolbarVisibility is false
// come back as the user left them when it is true again.
void VespolarWindowManager::doSetToolbarVisibility()
{
    const std::pair<QWidget*, bool> targets[] = {
        {analysisToolbar, fAnalysisToolbarActive},
        {appearanceToolbar, fAppearanceToolbarActive},
        {browseToolbar, fBrowseToolbarActive},
        {programToolbarWindow(), fGraphMacroToolbarActive},
    };
    for (const auto& [widget, active] : targets) {
        if (widget)
            widget->setVisible(toolbarVisibility && active);
    }
}

// ---- screen ----

QRect VespolarWindowManager::maxUsableScreen()
{
    // Margins are measured only when all three toolbars exist; otherwise the previous values stay.
    // Hidden toolbars take no room, so hiding one can widen the usable area at the next call.
    if (allToolbarsExist()) {
        QList<QRect> frames;
        for (UtilityToolbarWidget* toolbar : existingToolbars()) {
            if (!toolbar->isHidden())
                frames.append(toolbar->frameGeometry());
        }
        const UtilityToolbarMargins margins = utilityToolbarMargins(maxScreen(), frames);
        // The margins are stored before the base class works out its rectangle.
        leftMargin = margins.left;
        rightMargin = margins.right;
    }
    return WindowManager::maxUsableScreen();
}

QRect VespolarWindowManager::maxUsableRect()
{
    QMdiArea* workspace = gMainWindow ? gMainWindow->workspace : nullptr;
    if (!singleMainWindow || !workspace)
        return maxUsableScreen();
    // Tool bars docked a moment ago take their room first.
    if (QLayout* layout = gMainWindow->layout())
        layout->activate();
    return WindowGeometry::usableWorkspace(workspace->viewport()->size());
}

// Measures the frame and the client area separately, because the placement returns a position for
// the frame and a size for the client.
void VespolarWindowManager::forceOnscreen(QWidget* window)
{
    if (!window)
        return;
    QWidget* frame = frameOf(window);
    // A top-level window beside the workspace (a dialog) keeps to the screen.
    const bool besideWorkspace = frame == window && singleMainWindow && gMainWindow && gMainWindow->workspace;
    const QRect usable = besideWorkspace ? maxUsableScreen() : maxUsableRect();
    // A top-level window needs frameGeometry to include its decoration, while a separate frame's
    // own geometry is already the outer rectangle, in its parent's coordinates.
    const QRect frameRect = frame == window ? window->frameGeometry() : frame->geometry();
    const WindowGeometry::Placement placement =
        WindowGeometry::keepOnscreen(frameRect, clientSizeOf(window), onscreenArea(usable, isAGraphWindow(window)));
    moveFrame(window, placement.framePosition);
    resizeClient(window, placement.clientSize);
}

void VespolarWindowManager::forceAllWindowsOnscreen()
{
    const QList<QPointer<QWidget>> all = windows;
    for (const QPointer<QWidget>& window : all) {
        if (window)
            forceOnscreen(window);
    }
}

// ---- activation ----

void VespolarWindowManager::windowActivated(QWidget* window)
{
    // The base class records the activation first. The toolbars then follow the kind of window:
    // enabled for a graph window, disabled for any other or for null.
    WindowManager::windowActivated(window);
    if (!allToolbarsExist())
        return;
    const bool enable = isAGraphWindow(window);
    for (UtilityToolbarWidget* toolbar : existingToolbars())
        toolbar->setEnabled(enable);
}

// ---- docking ----

QToolBar* VespolarWindowManager::dockBarOf(QWidget* widget)
{
    // Looks at the direct parent only, which is where BorrowedWidgetAction puts the widget. A null
    // widget counts as not docked.
    return widget ? qobject_cast<QToolBar*>(widget->parentWidget()) : nullptr;
}

int VespolarWindowManager::dockOffsetOf(QWidget* toolbar)
{
    QToolBar* bar = dockBarOf(toolbar);
    if (!bar)
        return 0;
    // The left area starts where the central widget starts.
    auto* main = qobject_cast<QMainWindow*>(bar->parentWidget());
    // A bar docked or removed just before has no final geometry until the pending layout is
    // carried out.
    if (main && main->layout())
        main->layout()->activate();
    const int areaTop = main && main->centralWidget() ? main->centralWidget()->geometry().top() : 0;
    // A bar at 65 with the central widget starting at 50 gives 15. A bar above that line gives 0,
    // not a negative offset.
    return std::max(0, bar->geometry().top() - areaTop);
}

void VespolarWindowManager::dock(QToolBar* bar, QWidget* widget)
{
    if (!bar || !widget)
        return;
    // Adding the entry makes the bar call createWidget, which reparents the widget. Reparenting
    // hides a widget, hence the show() below. The action belongs to the bar and goes with it.
    bar->addAction(new BorrowedWidgetAction(widget, bar));
    widget->move(0, 0);
    widget->show();
}

void VespolarWindowManager::undock(QWidget* widget, QWidget* owner, Qt::WindowFlags flags)
{
    QToolBar* bar = dockBarOf(widget);
    if (!bar)
        return;
    // Removing the entry hands the widget back before the tool bar goes.
    for (QAction* action : bar->actions()) {
        bar->removeAction(action);
    }
    // The widget must leave the bar before the delete, because a QObject deletes its children. It
    // is hidden after this, so the caller has to show it.
    widget->setParent(owner, flags);
    delete bar;
}

// ---- window mode ----

void VespolarWindowManager::toggleUserInterface()
{
    if (singleMainWindow)
        leaveAllInOne();
    else
        enterAllInOne();
    if (windowMenu)
        windowMenu->updateToggleItem();
}

void VespolarWindowManager::enterAllInOne()
{
    singleMainWindow = true;
    enterWorkspace();
    QMainWindow* main = mainWindow();
    if (!main)
        return;

    // The floating toolbars dock at the left, one column, ordered by their height on the desktop.
    QList<std::pair<int, UtilityToolbarWidget*>> wanted;
    for (UtilityToolbarWidget* toolbar : existingToolbars()) {
        // All heights are collected before any toolbar is docked, since docking replaces desktop
        // coordinates with positions inside a bar. The same amount is taken from each, so the
        // order is that of the heights.
        if (!dockBarOf(toolbar))
            wanted.append({toolbar->frameGeometry().top() - kDockOffsetFromDesktop, toolbar});
    }
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [offset, toolbar] : wanted) {
        Q_UNUSED(offset);
        auto* bar = new QToolBar(main);
        // QMainWindow tells its tool bars apart by object name when it saves and restores its
        // state. The name matches the one createUtilityToolbars gives.
        bar->setObjectName(toolbar->objectName() + QStringLiteral("Dock"));
        main->addToolBar(Qt::LeftToolBarArea, bar);
        dock(bar, toolbar);
    }

    if (QWidget* program = programToolbarWindow(); program && !dockBarOf(program)) {
        auto* bar = new QToolBar(main);
        bar->setObjectName(QStringLiteral("programToolbarDock"));
        // The program toolbar keeps its place at the bottom, whereas the utility toolbars' bars
        // stay movable.
        bar->setMovable(false);
        main->addToolBar(Qt::BottomToolBarArea, bar);
        dock(bar, program);
    }

    if (gVespolarMainWindow)
        gVespolarMainWindow->rebuildMenus();
    main->show();
}

void VespolarWindowManager::leaveAllInOne()
{
    singleMainWindow = false;
    const QPointer<QWidget> owner = windows.isEmpty() ? nullptr : windows.first().data();
    // The offsets as they are now, before the windows leave the workspace.
    QList<std::pair<UtilityToolbarWidget*, int>> docked;
    for (UtilityToolbarWidget* toolbar : existingToolbars()) {
        // Every offset is read before the first undock, because taking out one bar lets those
        // below it slide up. Offsets of 0 and 300 become heights of 42 and 342 on the desktop.
        if (dockBarOf(toolbar))
            docked.append({toolbar, dockOffsetOf(toolbar)});
    }

    leaveWorkspace();

    for (const auto& [toolbar, offset] : docked) {
        undock(toolbar, owner, kFloatingToolbarFlags);
        // Its own size again, not the length of the dock it filled.
        toolbar->adjustSize();
        toolbar->move(0, offset + kFloatFromDockOffset);
        toolbar->show();
    }
    if (QWidget* program = programToolbarWindow(); program && dockBarOf(program)) {
        undock(program, owner, Qt::Tool | Qt::FramelessWindowHint);
        program->adjustSize();
        // Calling an empty std::function throws, so without a position callback the window is
        // shown wherever it is.
        if (programToolbarPosition)
            program->move(programToolbarPosition());
        program->show();
    }
    // The toolbars have other parents by now, so hiding the main window does not hide them with
    // it.
    if (QMainWindow* main = mainWindow())
        main->hide();
}

// ---- arrangements ----

void VespolarWindowManager::arrangeGraphWindows(WindowGeometry::Layout layout)
{
    const QPointer<QWidget> front = getFrontWindow();
    QList<QPointer<QWidget>> graphs;
    for (const QPointer<QWidget>& window : graphWindowList) {
        if (window)
            graphs.append(window);
    }
    const WindowGeometry::Arrangement arrangement =
        WindowGeometry::arrange(layout, arrangementArea(maxUsableRect()), int(graphs.size()), true);
    // When the arrangement names a front window, each window is raised in turn and the last one
    // ends on top. Otherwise the window that was in front before is brought back at the end.
    const bool eachToFront = arrangement.front >= 0;
    const bool moveFirst = layout == WindowGeometry::Layout::Pile || layout == WindowGeometry::Layout::TileGrid;
    // The loop stops at the shorter list, so a window without a rectangle keeps its place. The
    // pointer is tested again inside because raising windows can run other code.
    for (qsizetype k = 0; k < graphs.size() && k < arrangement.rects.size(); ++k) {
        QWidget* window = graphs.at(k);
        if (!window)
            continue;
        const QRect place = arrangement.rects.at(k);
        if (eachToFront)
            setFrontWindow(window);
        if (moveFirst)
            moveFrame(window, place.topLeft());
        resizeTarget(window, place.size());
        if (!moveFirst)
            moveFrame(window, place.topLeft());
    }
    if (!eachToFront && front)
        setFrontWindow(front);
}

void VespolarWindowManager::pileWindows()
{
    arrangeGraphWindows(WindowGeometry::Layout::Pile);
}

void VespolarWindowManager::cascadeWindows()
{
    arrangeGraphWindows(WindowGeometry::Layout::Cascade);
}

void VespolarWindowManager::cascadeWindowsVertical()
{
    arrangeGraphWindows(WindowGeometry::Layout::CascadeVertical);
}

// Small counts get a simpler layout: one window is piled and two are tiled horizontally. With
// none, the grid call has nothing to place.
void VespolarWindowManager::tileWindowsGrid()
{
    int count = 0;
    for (const QPointer<QWidget>& window : graphWindowList)
        count += window ? 1 : 0;
    if (count == 1)
        pileWindows();
    else if (count == 2)
        tileWindowsHorizontal();
    else
        arrangeGraphWindows(WindowGeometry::Layout::TileGrid);
}

void VespolarWindowManager::tileWindowsHorizontal()
{
    arrangeGraphWindows(WindowGeometry::Layout::TileHorizontal);
}

void VespolarWindowManager::tileWindowsVertical()
{
    arrangeGraphWindows(WindowGeometry::Layout::TileVertical);
}

void VespolarWindowManager::pairWindowsHorizontal()
{
    arrangeGraphWindows(WindowGeometry::Layout::PairHorizontal);
}

void VespolarWindowManager::pairWindowsVertical()
{
    arrangeGraphWindows(WindowGeometry::Layout::PairVertical);
}
