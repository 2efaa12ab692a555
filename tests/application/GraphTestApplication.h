#pragma once

// The graph program as the graph-window tests run it: preferences, window manager, interpreter,
// program manager, text buffer, main window and log window, without splash or plug-ins.

#include "application/VespolarApplication.h"

inline void setUpGraphTestApplication(VespolarApplication& application)
{
    application.setQuitOnLastWindowClosed(false);
    application.setGlobalValues();
    application.createWindowManager();
    application.createInterpreter();
    application.createProgramManager();
    application.createTextBuffer();
    application.createConnections();
    application.createMainWindow();
    application.createLogWindow();
}
