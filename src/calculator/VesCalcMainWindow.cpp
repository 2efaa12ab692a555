/*
 * Puts one shared menu bar on the main window and keeps it current. createMenus makes the menus
 * and fills the bar; a later menuBarChanged signal refills it through rebuildMenus from the same
 * menu objects. Activating a subwindow points the text search at it and refreshes the File menu.
 */
#include "calculator/VesCalcMainWindow.h"

#include "calculator/ProgramManager.h"
#include "calculator/VesCalcMenus.h"
#include "calculator/VesCalcTextWindow.h"
#include "framework/EditMenu.h"
#include "framework/TextFormatMenu.h"
#include "framework/TextSearch.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

VesCalcMainWindow* gVesCalcMainWindow = nullptr;

VesCalcMainWindow::VesCalcMainWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : VesEditorMainWindow(parent, name, flags)
{
    if (gProgramManager)
        connect(gProgramManager, &ProgramManager::menuBarChanged, this, &VesCalcMainWindow::rebuildMenus);
}

VesCalcMainWindow::~VesCalcMainWindow()
{
    // A different main window may be registered by now, and its entry must stay.
    if (gVesCalcMainWindow == this)
        gVesCalcMainWindow = nullptr;
}

void VesCalcMainWindow::createMenus()
{
    fileMenu = new VesCalcFileMenu(this, QStringLiteral("fileMenu"));
    editMenu = new EditMenu(this, QStringLiteral("editMenu"));
    formatMenu = new TextFormatMenu(this, QStringLiteral("formatMenu"));
    helpMenu = new VesCalcHelpMenu(this, QStringLiteral("helpMenu"));
    fillMenuBar();

    if (workspace && gTextSearch)
        connect(workspace, &QMdiArea::subWindowActivated, this,
                [](QMdiSubWindow* sub) {
                    // Qt also sends this signal with a null pointer when no subwindow is active
                    // any more; the search then keeps its last editor.
                    if (sub && gTextSearch)
                        gTextSearch->setTextEditor(sub->widget());
                });
    // The one File menu follows the window in front, so Close is disabled while the log is.
    if (workspace)
        connect(workspace, &QMdiArea::subWindowActivated, this, [this] {
            if (fileMenu)
                fileMenu->updateFileMenu();
        });
}

void VesCalcMainWindow::fillMenuBar()
{
    fillCalculatorMenuBar(this, fileMenu, editMenu, formatMenu, helpMenu);
}

void VesCalcMainWindow::rebuildMenus()
{
    // The signal is connected in the constructor, so it can arrive before createMenus has made
    // anything to fill.
    if (!fileMenu)
        return;
    fillMenuBar();
}

void VesCalcMainWindow::addMenus(QWidget* window)
{
    if (auto* textWindow = qobject_cast<VesCalcTextWindow*>(window))
        textWindow->createMenus();
}
