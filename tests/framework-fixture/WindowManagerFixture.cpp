// Starts the bottom layer of the window framework: the window manager, the
// main window and one text window. File > New makes more windows; the Window
// menu switches modes and moves between them. With --smoke it quits as soon
// as the event loop runs.

#include "framework/MainWindow.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"

#include <QTimer>

int main(int argc, char** argv)
{
    WindowManagerApplication app(QStringLiteral("Vespolar"), argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));

    app.createWindowManager();
    app.createMainWindow();
    app.createTextWindow();
    if (!gMainWindow || !gWindowManager || gWindowManager->numberOfWindows() != 1)
        return 1;

    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    if (smoke) {
        QTimer::singleShot(0, &app, [&app] {
            QApplication::closeAllWindows();
            app.quit();
        });
    }
    return app.exec();
}
