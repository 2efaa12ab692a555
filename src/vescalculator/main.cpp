// VesCalculator: the calculator layer of Vespolar on its own.

#include "framework/Clock.h"
#include "framework/WindowManager.h"
#include "interpreter/VesCalcApplication.h"

#include <QTimer>

#include <csignal>

namespace {

// SIGINT and SIGTERM become the menu's ordered quit.
volatile std::sig_atomic_t quitSignal = 0;

void onQuitSignal(int)
{
    quitSignal = 1;
}

} // namespace

int main(int argc, char** argv)
{
    VesCalcApplication app(QStringLiteral("Vespolar"), argc, argv);

    app.setTranslator(QStringLiteral("vespolar"));
    app.createTextSearch();
    app.loadSettings();

    app.createWindowManager();
    app.createInterpreter();
    app.createProgramManager();
    app.createTextBuffer();
    app.createConnections();

    app.createSplashScreen();
    ElapsedTimer splashTimer;
    splashTimer.start();
    app.updateSplashScreen();
    app.createMainWindow();
    app.createLogWindow();
    app.updateSplashScreen();
    app.loadPlugIns();
    app.updateSplashScreen();

    if (app.splashScreen) {
        while (splashTimer.elapsed() < 2000)
            app.processUpdateEvents(50);
    }
    app.deleteSplashScreen();
    app.activateLogWindow();

    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    app.installAppleEventHandler();

    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
    QTimer signalPoll;
    QObject::connect(&signalPoll, &QTimer::timeout, &app, [&app] {
        if (!quitSignal)
            return;
        quitSignal = 0;
        app.quitViaMenu();
    });
    signalPoll.start(200);

    return app.exec();
}
