// Starts the calculator as the program does, with a fixture plug-in folder,
// runs a Program-menu program into the log, evaluates 1+2 with the keypad
// Enter key in a text window and saves a picture of the screen; given a second
// name, also a picture of the about box.
//
//   xvfb-run -a calculator_screenshot <picture.png> [<about.png>]

#include "calculator/AboutVesCalcDialog.h"
#include "calculator/ProgramManager.h"
#include "calculator/VesCalcApplication.h"
#include "calculator/VesCalcMenus.h"
#include "calculator/VesCalcTextWindow.h"
#include "framework/TextSearch.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManager.h"
#include "interpreter/Macro.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Searches depth first and returns the first action whose text matches exactly; a submenu's own
// title is compared before its contents. Gives null when nothing matches.
QAction* programItem(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* found = programItem(action->menu(), text))
                return found;
    }
    return nullptr;
}

} // namespace

// Ends with 2 when the fixture cannot be written, with 1 when there is no text window or a picture
// is not saved, and with 0 otherwise. A missing menu item is only reported.
int main(int argc, char** argv)
{
    // Declared before the application, so the folder is removed after the application is
    // destroyed.
    QTemporaryDir plugIns;
    if (!plugIns.isValid() || !QDir(plugIns.path()).mkdir(QStringLiteral("Examples")))
        return 2;
    QFile program(plugIns.filePath(QStringLiteral("Examples/squares.vptx")));
    if (!program.open(QIODevice::WriteOnly))
        return 2;
    // The menu item is looked up further down as "Squares", without the "/K" of this title.
    program.write("program \"Squares/K\"\n{\n  int i;\n  for (i = 1; i <= 5; i++)\n"
                  "    printf(i, \" squared is \", i * i);\n}\n");
    // Closing writes out buffered text, so loadPlugIns() finds the whole program.
    program.close();
    // Set before the application exists, so it is in place whenever the folder is looked up.
    qputenv("VESPOLAR_PLUGIN_FOLDER", QFile::encodeName(plugIns.path()));

    VesCalcApplication app(QStringLiteral("Vespolar"), argc, argv);
    const QString picture = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("vescalculator.png");
    app.createTextSearch();
    app.createWindowManager();
    app.createInterpreter();
    app.createProgramManager();
    app.createTextBuffer();
    app.createConnections();
    app.createMainWindow();
    app.createLogWindow();
    app.loadPlugIns();
    app.activateLogWindow();
    // Runs the event loop for a while so that the windows are shown and painted before they are
    // used.
    QTest::qWait(300);

    if (QAction* squares = programItem(gProgramManager->programMenu, QStringLiteral("Squares")))
        squares->trigger();
    else
        std::fprintf(stderr, "The fixture program is not in the Program menu\n");

    app.createTextWindow();
    // The number of windows serves as the index of the last one, which is the window just made.
    auto* window = qobject_cast<VesCalcTextWindow*>(gWindowManager->getNthWindow(gWindowManager->numberOfWindows()));
    if (!window)
        return 1;
    window->move(520, 60);
    gWindowManager->setFrontWindow(window);
    QTest::qWait(300);
    QTest::keyClicks(window->editor, QStringLiteral("1+2"));
    QTest::keyClick(window->editor, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::qWait(500);

    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    // The offscreen platform is sent to the fallback even when its grab is not null.
    if (shot.isNull() || QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        // No window system to grab from: draw the two windows side by side.
        shot = QPixmap(1000, 640);
        shot.fill(Qt::darkGray);
        QPainter painter(&shot);
        painter.drawPixmap(20, 20, app.logWindow->grab());
        painter.drawPixmap(520, 60, window->grab());
    }
    bool saved = shot.save(picture);
    std::printf("%s\n", qPrintable(window->editor->toPlainText()));
    std::fprintf(stderr, "%s %s\n", saved ? "Saved" : "Could not save", qPrintable(picture));

    // Without a help menu the second picture is skipped and the exit code stays as it was.
    if (argc > 2 && window->helpMenu) {
        const QString aboutPicture = QString::fromLocal8Bit(argv[2]);
        qobject_cast<VesCalcHelpMenu*>(window->helpMenu)->about();
        QTest::qWait(300);
        // about() hands back no dialog, so the visible one is looked for among the top-level
        // widgets.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* about = qobject_cast<AboutVesCalcDialog*>(widget); about && about->isVisible()) {
                const bool aboutSaved = about->grab().save(aboutPicture);
                std::fprintf(stderr, "%s %s\n", aboutSaved ? "Saved" : "Could not save", qPrintable(aboutPicture));
                // One failed picture is enough for exit code 1.
                saved = saved && aboutSaved;
                about->close();
            }
        }
    }

    // Both texts are marked unmodified so that quitting finds no changes to ask about.
    window->editor->document()->setModified(false);
    app.logWindow->editor->document()->setModified(false);
    app.quitViaMenu();
    return saved ? 0 : 1;
}
