#pragma once

#include "framework/WindowManager.h"

#include <QList>
#include <QPointer>
#include <QSize>

// Where the next graph window goes: 20 pixels right of and below the last one, back to
// (area.left, area.top + 20) when the point plus the window size passes the area's extent
// (its width and height, not its right and bottom edges).
QPoint nextGraphWindowPosition(const QPoint& last, const QSize& size, const QRect& area);

// The graph program's window manager: the framework's registry plus the graph windows in the
// order they were made, the size of new graph windows and the program-toolbar flags.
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
    // The utility toolbars come with the toolbar windows; nothing to make yet.
    virtual void createUtilityToolbars();
    // The docked places of the utility toolbars in all-in-one mode; there are no utility
    // toolbars yet, so nothing is written.
    virtual void saveVespolarSingleMainWindowManagerSettings() {}
    // Records whether the toolbars may show.
    void setToolbarVisibility(bool visible) { toolbarVisibility = visible; }

    // ---- Window menu, log window and toolbar toggles ----
    // The utility toolbars the Window menu's "Tool&Bar" submenu toggles.
    enum class UtilityToolbar { Analysis, Appearance, Browse };
    // Makes the one VespolarWindowMenu and initialises it.
    void createWindowMenu() override;
    // Told by the log window before it goes; the toolbars' owner acts on it.
    virtual void logWindowClosing() {}
    // The toolbar exists and is not hidden; there are no utility toolbars yet.
    virtual bool utilityToolbarShown(UtilityToolbar toolbar) const;

    QSize newGraphWindowSize{760, 530};  // client size of every new graph window
    bool toolbarVisibility = true;       // the toolbars may show
    bool programToolbarShown = false;    // the program toolbar window is to be shown

public slots:
    // ---- Window menu toolbar toggles: without toolbars nothing happens ----
    virtual void toggleAnalysisToolbar() {}
    virtual void toggleAppearanceToolbar() {}
    virtual void toggleBrowseToolbar() {}

private:
    QList<QPointer<QWidget>> graphWindowList;  // creation order
    QPoint nextGraphPosition;                  // where the last graph window went
};

extern VespolarWindowManager* gVespolarWindowManager;
