/*
 * Builds the calculator's global objects around one long-lived VesCalcApplication and removes them
 * again, so that each test can begin from the same state. The main() macro creates the application
 * and its text search once; a test then calls start() before its work and tearDown() after it. In
 * between, helpers open windows, run programs and read menus, cursors and settings through the
 * same globals. Because those globals and the settings store are shared, a test that skips
 * tearDown() would hand its state to the next.
 */
#pragma once

// Starts the calculator layer the way the program does (without splash and
// plug-ins) and takes it down again, and the shared main() of its GUI tests.

#include "calculator/ProgramManager.h"
#include "calculator/TextBuffer.h"
#include "calculator/VesCalcApplication.h"
#include "calculator/VesCalcMainWindow.h"
#include "calculator/VesCalcTextWindow.h"
#include "framework/Settings.h"
#include "framework/TextSearch.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManager.h"
#include "interpreter/Macro.h"

#include "support/EventHelpers.h"
#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>

namespace calclayer {

inline VesCalcApplication* app()
{
    return calcApp();
}

// Each call opens another object on the same store, which is why the writers below sync before
// theirs goes away.
inline Settings settings()
{
    return Settings(gDomainName, QString::fromLatin1(kVespolarProduct));
}

inline void clearSettings()
{
    Settings store = settings();
    store.clear();
    store.sync();
}

inline void writeSetting(const QString& key, const QString& value)
{
    Settings store = settings();
    store.write(key, value);
    store.sync();
}

// Stored as text through the other overload, so a number and its string form leave the same entry.
inline void writeSetting(const QString& key, int value)
{
    writeSetting(key, QString::number(value));
}

inline QString readSetting(const QString& key)
{
    return settings().readString(key, QString());
}

// Window manager, interpreter, program manager, text buffer, connections,
// main window and log window, in the start-up order.
inline void start(bool singleMainWindow = false)
{
    // Written before anything is created, so whichever step reads it finds the test's choice.
    writeSetting(QStringLiteral("/fSingleMainWindow"), singleMainWindow ? QStringLiteral("true")
                                                                        : QStringLiteral("false"));
    VesCalcApplication* a = app();
    a->createWindowManager();
    a->createInterpreter();
    a->createProgramManager();
    a->createTextBuffer();
    a->createConnections();
    a->createMainWindow();
    a->createLogWindow();
}

inline VesCalcTextWindow* logWindow()
{
    return app()->logWindow;
}

// An untitled calculator window, made as File > New makes it, shown and in front.
inline VesCalcTextWindow* newWindow()
{
    app()->createTextWindow();
    // The window count is the index of the newest window; the result is null if that is not a
    // calculator text window.
    auto* window = qobject_cast<VesCalcTextWindow*>(gWindowManager->getNthWindow(gWindowManager->numberOfWindows()));
    if (window)
        gWindowManager->setFrontWindow(window);
    return window;
}

// Everything back to nothing: windows, main window, window manager,
// interpreter, program manager, text buffer and settings.
inline void tearDown()
{
    VesCalcApplication* a = app();
    // Tests set the nesting by hand to imitate a run, so it may still be above zero here.
    if (gMacro)
        gMacro->runNesting = 0;
    a->stopSpinCursor();
    a->quitting = false;
    a->dialogShowing = false;
    a->processingEvents = false;
    a->ignoreEscapeKey = false;
    a->canSpinCursor = true;
    a->beeper = nullptr;
    if (gWindowManager) {
        // Works on a copy of the list, from the last window to the first. Its QPointers turn null
        // if deleting one window takes another with it, and deleting null does nothing.
        const QList<QPointer<QWidget>> windows = gWindowManager->windowList();
        for (qsizetype i = windows.size() - 1; i >= 0; --i)
            delete windows.at(i).data();
    }
    delete gMainWindow;
    delete gWindowManager;
    gWindowManager = nullptr;
    flushDeferredDeletes();
    // Picks up main windows and dialogs still left after the window manager has gone. Other
    // top-level widgets, such as a test's own line edit, stay with their owner.
    const QList<QWidget*> topLevels = QApplication::topLevelWidgets();
    for (QWidget* widget : topLevels) {
        if (qobject_cast<QMainWindow*>(widget) || qobject_cast<QDialog*>(widget))
            delete widget;
    }
    // The interpreter is detached from the busy state and the output before it is deleted, so its
    // destruction does not work through them.
    if (gMacro) {
        gMacro->setBusyState(nullptr);
        gMacro->setOutput(nullptr);
        delete gMacro;
        gMacro = nullptr;
    }
    delete gTextBuffer;
    gTextBuffer = nullptr;
    delete gProgramManager;
    gProgramManager = nullptr;
    flushDeferredDeletes();
    // Override cursors form a stack, so one restore may not be enough after a test that failed
    // half way.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Comes last, so that settings written while the objects were deleted are removed as well.
    clearSettings();
}

// Runs a program on the application's interpreter: what it wrote.
inline QString runProgram(const QString& text)
{
    QString output;
    // Connected just for this run, because the lambda writes into a local string that ends with
    // the function.
    const QMetaObject::Connection connection = QObject::connect(
        gMacro, &Macro::writeString, [&output](short before, short after, QString& piece) {
            // The two counts become line feeds around the piece, and a negative count adds none:
            // 1, "a", 2 gives one line feed, "a" and two more.
            output += QString(qMax<int>(before, 0), QLatin1Char('\n')) + piece
                + QString(qMax<int>(after, 0), QLatin1Char('\n'));
        });
    gMacro->Evaluate(text);
    QObject::disconnect(connection);
    return output;
}

// Titles come in menu bar order, with any & mnemonic marks still in them.
inline QStringList menuTitles(QMainWindow* window)
{
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles.append(action->text());
    return titles;
}

// Records the title and text as "title|text". The probe keeps the pointer, so the string must
// outlive it.
inline ModalAnswerer::Probe recordBox(QString* seen)
{
    return [seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        *seen = box ? box->windowTitle() + QLatin1Char('|') + box->text() : QStringLiteral("no box");
    };
}

// Qt does not tell the depth of its cursor stack, so the cursors are popped, counted and pushed
// back. Prepending keeps the bottom one first: a cross under a wait cursor is popped wait, cross
// and pushed again cross, wait.
inline int overrideCursorDepth()
{
    int depth = 0;
    QList<QCursor> popped;
    while (QApplication::overrideCursor()) {
        popped.prepend(*QApplication::overrideCursor());
        QApplication::restoreOverrideCursor();
        ++depth;
    }
    for (const QCursor& cursor : popped)
        QApplication::setOverrideCursor(cursor);
    return depth;
}

} // namespace calclayer

// Expands to main(), so it is used once per program, after the test class. The text search is made
// here because start() does not make it.
#define VESPOLAR_CALC_TEST_MAIN(TestObject)                                      \
    int main(int argc, char** argv)                                              \
    {                                                                            \
        VesCalcApplication app(QStringLiteral("Vespolar"), argc, argv);         \
        app.setQuitOnLastWindowClosed(false);                                    \
        app.createTextSearch();                                                  \
        TestObject test;                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                               \
        return QTest::qExec(&test, argc, argv);                                  \
    }
