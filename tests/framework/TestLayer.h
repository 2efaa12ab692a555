#pragma once

// A test-only top layer over the window framework: application, window
// manager, main window and a spy text window, each overriding the hooks a
// real higher layer overrides. Also the shared main() of the framework's GUI
// tests, which runs them on a large offscreen screen.

#include "framework/MainWindow.h"
#include "framework/Settings.h"
#include "framework/TextWindow.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"

#include "support/EventHelpers.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

// A window manager whose placement hooks and one layout can be watched and
// replaced, and which can register a window the way the graph program
// registers its graph windows.
class TopWindowManager : public WindowManager
{
public:
    QRect usableRectOverride;  // when valid, maxUsableRect() gives it
    bool forceOnscreenReplaced = false;  // forceOnscreen() records only
    int forceOnscreenCalls = 0;
    int pileCalls = 0;

    QRect maxUsableRect() override
    {
        return usableRectOverride.isValid() ? usableRectOverride : WindowManager::maxUsableRect();
    }

    void forceOnscreen(QWidget* window) override
    {
        ++forceOnscreenCalls;
        if (!forceOnscreenReplaced)
            WindowManager::forceOnscreen(window);
    }

    void pileWindows() override { ++pileCalls; }

    // Numbered and listed, but not a text window.
    void newOtherWindowToManage(QWidget* window)
    {
        windows.append(window);
        activationList.append(window);
        rebuildWindowMenu();
    }

    void setMargins(int left, int top, int right, int bottom)
    {
        leftMargin = left;
        topMargin = top;
        rightMargin = right;
        bottomMargin = bottom;
    }
};

// A main window that records the menu hooks the mode switch calls.
class TopMainWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;

    int addMenusCalls = 0;
    int removeMenusCalls = 0;

    void addMenus(QWidget* window) override
    {
        ++addMenusCalls;
        MainWindow::addMenus(window);
    }
    void removeMenus(QWidget* window) override
    {
        ++removeMenusCalls;
        MainWindow::removeMenus(window);
    }
};

// A text window that records the File commands and activation it receives
// and can refuse to close.
class SpyTextWindow : public TextWindow
{
public:
    using TextWindow::TextWindow;

    int saveCalls = 0;
    QList<bool> saveAsCalls;
    int printCalls = 0;
    int activationCalls = 0;
    bool refuseClose = false;
    int closeRequests = 0;

    bool save() override
    {
        ++saveCalls;
        return true;
    }
    bool saveAs(bool askForName) override
    {
        saveAsCalls.append(askForName);
        return true;
    }
    void print() override { ++printCalls; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        if (refuseClose) {
            event->ignore();
            return;
        }
        TextWindow::closeEvent(event);
    }
    void windowActivationChange(bool oldActive) override
    {
        ++activationCalls;
        TextWindow::windowActivationChange(oldActive);
    }
};

class TopApplication : public WindowManagerApplication
{
public:
    using WindowManagerApplication::WindowManagerApplication;

    bool useTestMainWindow = false;  // createMainWindow() makes a TopMainWindow

    void createWindowManager() override
    {
        gWindowManager = new TopWindowManager;
        gWindowManager->createWindowMenu();
    }

    void createMainWindow() override
    {
        if (useTestMainWindow && !gMainWindow) {
            auto* window = new TopMainWindow(nullptr, QStringLiteral("MainWindow"));
            window->setAttribute(Qt::WA_DeleteOnClose);
            gMainWindow = window;
            window->setWindowTitle(layerApplicationName());
            window->move(gWindowManager->mainWindowPosition);
            window->resize(gWindowManager->mainWindowSize);
            window->createWorkspace();
            window->createMenus();
        }
        WindowManagerApplication::createMainWindow();
    }

    static TopApplication* instance() { return static_cast<TopApplication*>(wmApp()); }
    static TopWindowManager* manager() { return static_cast<TopWindowManager*>(gWindowManager); }
};

namespace testlayer {

// A spy text window made as the application makes text windows: in the
// workspace in single-main-window mode, top level otherwise.
inline SpyTextWindow* newSpyWindow(const QString& name)
{
    QWidget* parent = nullptr;
    if (gWindowManager && gWindowManager->singleMainWindow && gMainWindow)
        parent = gMainWindow->workspace;
    auto* window = new SpyTextWindow(parent, name);
    window->name = name;
    window->setWindowTitle(name);
    window->createMenus();
    window->show();
    WindowManager::frameOf(window)->show();
    return window;
}

// The settings store the window manager uses.
inline void clearSettings()
{
    Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
    settings.clear();
    settings.sync();
}

inline void writeSetting(const QString& key, int value)
{
    Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
    settings.write(key, value);
    settings.sync();
}

inline void writeSetting(const QString& key, bool value)
{
    Settings settings(gDomainName, QString::fromLatin1(kVespolarProduct));
    settings.write(key, value);
    settings.sync();
}

// A fresh window manager, as at start-up, and optionally the main window.
inline void startLayer(bool withMainWindow = true)
{
    TopApplication::instance()->createWindowManager();
    if (withMainWindow)
        TopApplication::instance()->createMainWindow();
}

// Everything back to nothing: windows, main window, window manager, settings.
inline void tearDownLayer()
{
    WindowManagerApplication* app = TopApplication::instance();
    app->quitting = false;
    app->dialogShowing = false;
    app->processingEvents = false;
    TopApplication::instance()->useTestMainWindow = false;
    delete gMainWindow;
    if (gWindowManager) {
        const QList<QPointer<QWidget>> windows = gWindowManager->windowList();
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        delete gWindowManager;
    }
    flushDeferredDeletes();
    // Closed windows waiting for deletion.
    const QList<QWidget*> topLevels = QApplication::topLevelWidgets();
    for (QWidget* widget : topLevels) {
        if (qobject_cast<TextWindow*>(widget) || qobject_cast<MainWindow*>(widget))
            delete widget;
    }
    clearSettings();
}

// The offscreen platform with one 1920 x 1200 screen and window frames.
inline void useLargeOffscreenScreen()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("offscreen"))
        return;
    const QString path = QDir::tempPath() + QStringLiteral("/vespolar-wm-screen-%1.json")
                                               .arg(QCoreApplication::applicationPid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
                   "screens": [{"name": "large", "x": 0, "y": 0, "width": 1920, "height": 1200}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

inline void removeLargeOffscreenScreenFile()
{
    QFile::remove(QDir::tempPath() + QStringLiteral("/vespolar-wm-screen-%1.json")
                                         .arg(QCoreApplication::applicationPid()));
}

} // namespace testlayer

// main() of a framework GUI test: the test application on the large screen.
#define VESPOLAR_FRAMEWORK_TEST_MAIN(TestObject)                                  \
    int main(int argc, char** argv)                                              \
    {                                                                            \
        testlayer::useLargeOffscreenScreen();                                    \
        TopApplication app(QStringLiteral("Vespolar"), argc, argv);             \
        testlayer::removeLargeOffscreenScreenFile();                             \
        app.setQuitOnLastWindowClosed(false);                                    \
        TestObject test;                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                               \
        return QTest::qExec(&test, argc, argv);                                  \
    }
