#pragma once

// The titles a menu bar shows, for the menu-set tests.

#include "calculator/ProgramManager.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

inline QStringList titles(QMainWindow* window)
{
    QStringList result;
    for (QAction* action : window->menuBar()->actions())
        result << action->text();
    return result;
}

// The program manager's menus by the names the bar shows them under, in its order.
inline QStringList programMenuTitles()
{
    QStringList result;
    for (QMenu* menu : gProgramManager->menus) {
        if (menu)
            result << menu->objectName();
    }
    return result;
}
