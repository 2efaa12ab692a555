/*
 * Builds the Program menu and reloads the plug-ins, with or without an application object. The
 * reload swaps the plug-ins held by the global macro object, announces the change, then rebuilds
 * the menu from the new set. Program toolbars are replaced last, and made again only when there is
 * an application.
 */
#include "application/GraphProgramManager.h"

#include "application/VespolarApplication.h"
#include "graph-commands/GraphMacro.h"

#include <QAction>
#include <QMenu>

void GraphProgramManager::createProgramMenu()
{
    if (programMenu)
        return;
    // The three listings stand at the top level under longer names.
    startProgramMenu();
    connect(programMenu->addAction(tr("Reload Plug-Ins")), &QAction::triggered, this,
            &ProgramManager::LoadPlugIns);
    programMenu->addSeparator();
    connect(programMenu->addAction(tr("List Built-In Functions")), &QAction::triggered, this,
            &ProgramManager::listFunctions);
    connect(programMenu->addAction(tr("List Plug-In Programs")), &QAction::triggered, this,
            &ProgramManager::listPrograms);
    connect(programMenu->addAction(tr("List Global Variables")), &QAction::triggered, this,
            &ProgramManager::listGlobals);

    // The separator counts as an action too, so this method adds five to whatever startProgramMenu
    // put there.
    firstProgramItem = int(programMenu->actions().size());
    menus.append(programMenu);
}

void GraphProgramManager::LoadPlugIns()
{
    GraphMacro* macro = gGraphMacro;
    if (!macro)
        return;
    VespolarApplication* app = vespolarApp();
    // The shutdown programs, the filters, the digitizer and the toolbars stay while a program
    // runs: it may be one of them.
    if (macro->runNesting > 0) {
        if (app) {
            app->beep();
            app->warning(nullptr, tr("Warning"), tr("Plug-ins cannot be reloaded while a program is running."));
        }
        return;
    }

    // Stays false until the filters are registered again, so code that runs during the swap can
    // tell that the set is incomplete.
    macro->plugInsLoaded = false;
    forgetShortcutClashes();
    if (app)
        app->unloadGraphPlugIns();
    else
        macro->UnloadGraphPlugIns();
    macro->UnloadPlugIns();
    macro->LoadPlugIns();
    if (app)
        app->registerPlugInFilters();
    macro->plugInsLoaded = true;

    emit FinishedProgram();
    rebuildProgramMenu();

    macro->deleteProgramToolbars();
    if (app)
        app->createGraphMacroToolbars();
}
