#pragma once

#include "interpreter/VesCalcMainWindow.h"

// The graph program's main window. It carries the calculator's menus until the graph menu
// sets come.
class VespolarMainWindow : public VesCalcMainWindow
{
    Q_OBJECT

public:
    VespolarMainWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
    ~VespolarMainWindow() override;
};

extern VespolarMainWindow* gVespolarMainWindow;
