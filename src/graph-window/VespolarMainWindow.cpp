#include "graph-window/VespolarMainWindow.h"

VespolarMainWindow* gVespolarMainWindow = nullptr;

VespolarMainWindow::VespolarMainWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : VesCalcMainWindow(parent, name, flags)
{
}

VespolarMainWindow::~VespolarMainWindow()
{
    if (gVespolarMainWindow == this)
        gVespolarMainWindow = nullptr;
}
