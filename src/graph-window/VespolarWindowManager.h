#pragma once

#include "framework/WindowManager.h"
#include "graph-window/UtilityToolbarWidget.h"

#include <QList>
#include <QPointer>
#include <QSize>

#include <functional>

class QToolBar;

// Where the next graph window goes: 20 pixels right of and below the last one, back to
// (area.left, area.top + 20) when the point plus the window size passes the area's extent
// (its width and height, not its right and bottom edges).
QPoint nextGraphWindowPosition(const QPoint& last, const QSize& size, const QRect& area);

// The left and right screen margins that leave room for the utility toolbars. `frames` are the
// frames of the shown toolbars; a frame ending in the left quarter of the screen's width widens
// the left margin, one starting in the right quarter widens the right margin. Positions are
// compared with the width alone, not with the screen's left edge.
struct UtilityToolbarMargins
{
    int left = 5;
    int right = 40;
};
UtilityToolbarMargins utilityToolbarMargins(const QRect& screen, const QList<QRect>& frames);

// A graph window's frame stays this far below the top of the usable area.
inline constexpr int kGraphWindowTopGap = 24;

// The area a window is kept in: a graph window's top is lowered by the gap.
QRect onscreenArea(const QRect& usable, bool graphWindow);

// The area the arrangements divide: from 30 pixels below the usable top down to its bottom.
QRect arrangementArea(const QRect& usable);

// The graph program's window manager: the framework's registry plus the graph windows in the
// order they were made, the size of new graph windows, the utility toolbars, the room they take
// at the screen's edges and the switch between separate windows and the all-in-one window.
class VespolarWindowManager : public WindowManager
{
    Q_OBJECT

public:
    VespolarWindowManager();
    ~VespolarWindowManager() override;

    // Registers a graph window: appended to the creation, activation and graph-window lists,
    // placed at the next graph-window position and given the new-graph size.
    void newGraphWindowToManage(QWidget* window);
    // Forgets a graph window; the framework's windowClosing has already unlisted it.
    void graphWindowClosing(QWidget* window);
    bool isAGraphWindow(QWidget* window) const;
    // Copy of the graph windows in the order they were made, safe to walk while they close.
    QList<QPointer<QWidget>> graphWindows() const { return graphWindowList; }

    void redrawAllGraphs();
    // Makes the utility toolbars that are missing.
    virtual void createUtilityToolbars();
    // Records whether the toolbars may show.
    void setToolbarVisibility(bool visible) { toolbarVisibility = visible; }

    // ---- settings ----
    virtual void restoreVespolarWindowManagerSettings();
    virtual void saveVespolarWindowManagerSettings();
    // The dock offsets of the docked toolbars, in all-in-one mode.
    virtual void saveVespolarSingleMainWindowManagerSettings();

    // ---- Window menu, log window and toolbar toggles ----
    // The utility toolbars the Window menu's "Tool&Bar" submenu toggles.
    enum class UtilityToolbar { Analysis, Appearance, Browse };
    // Makes the one VespolarWindowMenu and initialises it.
    void createWindowMenu() override;
    // Told by the log window before it goes: saves, then lets go of the toolbars.
    virtual void logWindowClosing();
    // The toolbar exists and is not hidden.
    virtual bool utilityToolbarShown(UtilityToolbar toolbar) const;

    // ---- screen ----
    QRect maxUsableScreen() override;
    QRect maxUsableRect() override;
    void forceOnscreen(QWidget* window) override;
    void forceAllWindowsOnscreen() override;

    int leftScreenMargin() const { return leftMargin; }
    int rightScreenMargin() const { return rightMargin; }

    // A docked toolbar's distance from the top of the main window's left toolbar area; 0 when
    // the widget is not docked.
    static int dockOffsetOf(QWidget* toolbar);
    // The main window's tool bar holding a docked widget, or null.
    static QToolBar* dockBarOf(QWidget* widget);
    // Puts a widget into a tool bar; it can be taken out again by undock().
    static void dock(QToolBar* bar, QWidget* widget);
    // Takes a docked widget out of its tool bar as a window of `owner` with `flags`, and deletes
    // the emptied tool bar.
    static void undock(QWidget* widget, QWidget* owner, Qt::WindowFlags flags);

    QPointer<UtilityToolbarWidget> analysisToolbar;
    QPointer<UtilityToolbarWidget> appearanceToolbar;
    QPointer<UtilityToolbarWidget> browseToolbar;
    bool toolbarVisibility = false;          // one of the program's own windows is active
    QSize newGraphWindowSize{-1, -1};        // client size of every new graph window
    bool fAnalysisToolbarActive = true;      // the user wants each toolbar shown
    bool fAppearanceToolbarActive = true;
    bool fBrowseToolbarActive = true;
    bool fGraphMacroToolbarActive = true;    // the user wants the program toolbar window shown
    // Where the program toolbar window floats; set by the application.
    std::function<QPoint()> programToolbarPosition;

public slots:
    void windowActivated(QWidget* window) override;
    void toggleUserInterface() override;
    void pileWindows() override;
    void cascadeWindows() override;
    void cascadeWindowsVertical() override;
    void tileWindowsGrid() override;
    void tileWindowsHorizontal() override;
    void tileWindowsVertical() override;
    void pairWindowsHorizontal() override;
    void pairWindowsVertical() override;
    virtual void toggleAnalysisToolbar();
    virtual void toggleAppearanceToolbar();
    virtual void toggleBrowseToolbar();
    virtual void toggleProgramToolbar();
    // Shows each toolbar and the program toolbar window when the visibility record and its
    // active flag are both true, and hides it otherwise.
    virtual void doSetToolbarVisibility();

private:
    bool allToolbarsExist() const { return analysisToolbar && appearanceToolbar && browseToolbar; }
    QList<UtilityToolbarWidget*> existingToolbars() const;
    void toggleToolbar(QWidget* toolbar, bool& active);
    void arrangeGraphWindows(WindowGeometry::Layout layout);
    void enterAllInOne();
    void leaveAllInOne();

    QList<QPointer<QWidget>> graphWindowList;  // creation order
};

extern VespolarWindowManager* gVespolarWindowManager;
