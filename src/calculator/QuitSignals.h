#pragma once

class VesCalcApplication;

// Routes SIGINT and SIGTERM to the application's quitViaMenu. The handler only sets a flag,
// which a timer of the application reads every 200 ms; signals that arrive before the timer
// reads the flag make one request.
void routeQuitSignals(VesCalcApplication& app);

// Installs the SIGINT and SIGTERM handlers of routeQuitSignals again, without another poll
// timer: for after a library load that may have replaced them.
void installQuitSignalHandlers();
