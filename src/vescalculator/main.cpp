// VesCalculator: the calculator layer of Vespolar on its own.

#include "calculator/QuitSignals.h"
#include "calculator/VesCalcApplication.h"
#include "framework/Clock.h"
#include "framework/WindowManager.h"


// Builds the application in a fixed sequence, with a splash screen up while windows and plug-ins
// load, then runs the Qt event loop, whose return value becomes the exit status.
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

    // The timer has run since before the windows and plug-ins were loaded, so that time counts
    // towards the 2000; a slower start adds no wait.
    if (app.splashScreen) {
        while (splashTimer.elapsed() < 2000)
            app.processUpdateEvents(50);
    }
    app.deleteSplashScreen();
    app.activateLogWindow();

    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    app.installAppleEventHandler();

    routeQuitSignals(app);

    return app.exec();
}
