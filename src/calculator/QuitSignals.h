#pragma once

class VesCalcApplication;

// Routes SIGINT and SIGTERM to the application's quitViaMenu. The handler only sets a flag,
// which a timer of the application reads every 200 ms; signals that arrive before the timer
// reads the flag make one request.
void routeQuitSignals(VesCalcApplication& app);
