#pragma once

// A test top layer over the editor layer, started the way the program starts
// (find engine, window manager, main window), and the shared main() of the
// editor layer's GUI tests.

#include "framework/TestLayer.h"

#include "framework/TextSearch.h"
#include "framework/VesEditorApplication.h"
#include "framework/VesEditorEdit.h"
#include "framework/VesEditorMainWindow.h"
#include "framework/VesEditorTextWindow.h"

#include "support/ModalAnswerer.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTextDocument>

class EditorTestApplication : public VesEditorApplication
{
public:
    using VesEditorApplication::VesEditorApplication;

    QString topName;  // when set, the name a higher layer would give

    QString layerApplicationName() const override
    {
        return topName.isEmpty() ? VesEditorApplication::layerApplicationName() : topName;
    }

    static EditorTestApplication* instance() { return static_cast<EditorTestApplication*>(editorApp()); }
};

namespace editorlayer {

inline EditorTestApplication* app()
{
    return EditorTestApplication::instance();
}

// A fresh start in the given window mode: settings read again, window manager
// and main window made.
inline void start(bool singleMainWindow)
{
    testlayer::writeSetting(QStringLiteral("/fSingleMainWindow"), singleMainWindow);
    app()->loadSettings();
    app()->createWindowManager();
    app()->createMainWindow();
}

// An untitled editor window, made as File > New makes it.
inline VesEditorTextWindow* newWindow()
{
    app()->createTextWindow();
    return qobject_cast<VesEditorTextWindow*>(gWindowManager->getNthWindow(gWindowManager->numberOfWindows()));
}

inline VesEditorTextWindow* newestWindow()
{
    return qobject_cast<VesEditorTextWindow*>(gWindowManager->getNthWindow(gWindowManager->numberOfWindows()));
}

// Everything back to nothing: windows, main window, window manager, settings.
inline void tearDown()
{
    EditorTestApplication* application = app();
    application->quitting = false;
    application->dialogShowing = false;
    application->processingEvents = false;
    application->topName.clear();
    delete gMainWindow;
    if (gWindowManager) {
        const QList<QPointer<QWidget>> windows = gWindowManager->windowList();
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        delete gWindowManager;
    }
    flushDeferredDeletes();
    const QList<QWidget*> topLevels = QApplication::topLevelWidgets();
    for (QWidget* widget : topLevels) {
        if (qobject_cast<TextWindow*>(widget) || qobject_cast<MainWindow*>(widget))
            delete widget;
    }
    testlayer::clearSettings();
    application->loadSettings();
}

// The texts of a menu bar's menus, in order.
inline QStringList menuTitles(QMainWindow* window)
{
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles.append(action->text());
    return titles;
}

// A probe that records a message box as "caption|text".
inline ModalAnswerer::Probe recordBox(QString* seen)
{
    return [seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        *seen = box ? box->windowTitle() + QLatin1Char('|') + box->text() : QStringLiteral("no box");
    };
}

} // namespace editorlayer

// main() of an editor-layer GUI test: the test application on a large
// screen, with the find engine made once, as at start-up.
#define VESPOLAR_EDITOR_TEST_MAIN(TestObject)                                    \
    int main(int argc, char** argv)                                              \
    {                                                                            \
        testlayer::useLargeOffscreenScreen();                                    \
        EditorTestApplication app(QStringLiteral("Vespolar"), argc, argv);      \
        testlayer::removeLargeOffscreenScreenFile();                             \
        app.setQuitOnLastWindowClosed(false);                                    \
        app.createTextSearch();                                                  \
        TestObject test;                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                               \
        return QTest::qExec(&test, argc, argv);                                  \
    }
