#pragma once

#include "framework/VesEditorMainWindow.h"

// The calculator's main window: in single-main-window mode it holds every
// window and carries the one menu bar, with the Program menu and any extra
// program menus in front of Window and Help.
class VesCalcMainWindow : public VesEditorMainWindow
{
    Q_OBJECT

public:
    VesCalcMainWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
    ~VesCalcMainWindow() override;

    void createMenus() override;
    void addMenus(QWidget* window) override;

public slots:
    virtual void rebuildMenus();

private:
    void fillMenuBar();
};

extern VesCalcMainWindow* gVesCalcMainWindow;
