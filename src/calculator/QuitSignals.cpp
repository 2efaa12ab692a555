/*
 * Turns termination signals into an ordinary quit by way of a flag that the event loop polls.
 */
#include "calculator/QuitSignals.h"

#include "calculator/VesCalcApplication.h"

#include <QTimer>

#include <csignal>

namespace {

volatile std::sig_atomic_t quitSignal = 0;

void onQuitSignal(int)
{
    quitSignal = 1;
}

} // namespace

void installQuitSignalHandlers()
{
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
}

void routeQuitSignals(VesCalcApplication& app)
{
    installQuitSignalHandlers();
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [&app] {
        if (!quitSignal)
            return;
        // Cleared before the call, so a signal arriving while the quit runs is kept.
        quitSignal = 0;
        app.quitViaMenu();
    });
    poll->start(200);
}
