#pragma once

#include "framework/WindowMenu.h"

// The graph program's one Window menu, in every menu bar: window arrangement and navigation,
// the utility toolbar toggles, the window-mode switch, then the numbered windows. It has no
// Zoom or Minimize item.
class VespolarWindowMenu : public WindowMenu
{
    Q_OBJECT

public:
    VespolarWindowMenu(QWidget* parent, const QString& name);

    void initialize() override;

    QMenu* toolbarMenu = nullptr;          // the "Tool&Bar" submenu, a child of this menu
    QAction* analysisToolbarItem = nullptr;
    QAction* appearanceToolbarItem = nullptr;
    QAction* browseToolbarItem = nullptr;

public slots:
    void updateWindowMenu() override;
};
