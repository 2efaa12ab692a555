/*
 * Supplies the application's text windows as VespolarTextWindow objects, returned through the
 * calculator's window type.
 */
#include "application/VespolarApplication.h"

#include "graph-window/VespolarTextWindow.h"

VesCalcTextWindow* VespolarApplication::makeTextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags,
                                                       bool log)
{
    return new VespolarTextWindow(parent, name, flags, log);
}
