#pragma once

// Runs one modal step (a dialog, panel or box) inside the program's dialog protocol: the
// dialog-showing flag is set while it runs, then pending events are processed for up to a
// second so that windows repaint before the work goes on.

#include "framework/WindowManagerApplication.h"

template <typename Step>
auto runModal(Step step)
{
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    const auto result = step();
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
    return result;
}
