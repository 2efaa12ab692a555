// Starts the editor layer as a top layer would: translators, the find engine,
// the window manager and the main window, then one text window per file named
// on the command line (an untitled one when there is none).
//
//   --smoke            quit as soon as the event loop runs
//   --screenshot PATH  type a few lines, open the Format menu and save a
//                      picture of the screen to PATH, then quit

#include "framework/MainWindow.h"
#include "framework/TextFormatMenu.h"
#include "framework/VesEditorApplication.h"
#include "framework/VesEditorEdit.h"
#include "framework/VesEditorMainWindow.h"
#include "framework/VesEditorTextWindow.h"
#include "framework/WindowManager.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>

namespace {

// The front editor window, or none.
VesEditorTextWindow* frontEditorWindow()
{
    return gWindowManager ? qobject_cast<VesEditorTextWindow*>(gWindowManager->getFrontWindow()) : nullptr;
}

void showFormatMenuAndSave(const QString& path)
{
    VesEditorTextWindow* window = frontEditorWindow();
    if (!window) {
        QCoreApplication::exit(1);
        return;
    }
    window->editor->setFocus();
    window->editor->insertPlainText(QStringLiteral("int main()\n{\n\treturn 0;\n}\n"));
    window->editor->selectAll();

    QMainWindow* owner = window->formatMenu ? static_cast<QMainWindow*>(window) : gMainWindow;
    TextFormatMenu* menu = window->formatMenu ? window->formatMenu : gVesEditorMainWindow->formatMenu;
    const QRect title = owner->menuBar()->actionGeometry(menu->menuAction());
    menu->popup(owner->menuBar()->mapToGlobal(title.bottomLeft()));

    QTimer::singleShot(800, qApp, [path, menu, window] {
        const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
        std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
        menu->hide();
        // The demonstration text is not worth a save prompt.
        window->editor->document()->setModified(false);
        QApplication::closeAllWindows();
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

} // namespace

int main(int argc, char** argv)
{
    VesEditorApplication app(QStringLiteral("Vespolar"), argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool smoke = arguments.removeAll(QStringLiteral("--smoke")) > 0;
    QString screenshot;
    const qsizetype at = arguments.indexOf(QStringLiteral("--screenshot"));
    if (at >= 0 && at + 1 < arguments.size()) {
        screenshot = arguments.at(at + 1);
        arguments.remove(at, 2);
    }

    app.setTranslator(QStringLiteral("vespolar"));
    app.createTextSearch();
    app.loadSettings();
    app.createWindowManager();
    app.createMainWindow();
    for (const QString& path : arguments)
        app.openTextFile(path);
    if (gWindowManager->numberOfWindows() == 0)
        app.createTextWindow();
    if (!gMainWindow || gWindowManager->numberOfWindows() == 0)
        return 1;

    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    if (smoke) {
        QTimer::singleShot(0, &app, [&app] {
            QApplication::closeAllWindows();
            app.quit();
        });
    } else if (!screenshot.isEmpty()) {
        QTimer::singleShot(500, &app, [screenshot] { showFormatMenuAndSave(screenshot); });
    }
    return app.exec();
}
