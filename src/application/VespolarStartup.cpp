// Start-up, quit and shut-down of the graph program.

#include "application/VespolarApplication.h"

#include "analysis/ViewMeasurementHooks.h"
#include "application/VespolarTextBuffer.h"
#include "calculator/ProgramManager.h"
#include "calculator/QuitSignals.h"
#include "calculator/VesCalcTextWindow.h"
#include "data/GraphDocument.h"
#include "data/LegacyFileServicesFromFramework.h"
#include "dialogs/appearance/AppearanceDialogs.h"
#include "framework/Clock.h"
#include "framework/PlatformUtilities.h"
#include "framework/Settings.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-commands/GraphMacro.h"
#include "graph-window/GraphResultWindows.h"
#include "graph-window/VespolarMainWindow.h"
#include "graph-window/VespolarWindowManager.h"
#include "interpreter/Macro.h"

#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

constexpr qint64 kSplashMilliseconds = 2000;
constexpr int kQuitRetryMilliseconds = 100;

// Falls back to the Qt log when no application object exists, so a document warning raised that
// early or late is still reported.
void showDocumentWarning(const QString& caption, const QString& text)
{
    if (VespolarApplication* app = vespolarApp())
        app->warning(nullptr, caption, text);
    else
        qWarning("%s: %s", qPrintable(caption), qPrintable(text));
}

} // namespace

// The two lambdas that make windows and documents, and the one that makes names, hold the
// application by reference, so they may be called only while it lives.
void installGraphResultWindows(VespolarApplication& app)
{
    // Static because installResultWindows receives a bare pointer: the object has to outlive this
    // call. A second call replaces it and installs the new one at once.
    static std::unique_ptr<GraphResultWindows> windows;
    windows = std::make_unique<GraphResultWindows>(
        [&app](const QString& name) { return app.createGraphWindow(name); },
        [&app]() -> GraphDocument* { return app.newGraphDocument(); },
        [&app](const QString& name) { return app.newFileName(name); });
    installResultWindows(windows.get());
}

// Runs the start-up steps in a fixed order. Handlers and services are installed before settings
// load, the window manager exists before the main window asks it for its mode, and the interpreter
// and program manager exist before the plug-ins load. The sleep function may be empty, and then
// the thread itself sleeps.
void startVespolar(VespolarApplication& app, const std::function<void(qint64)>& sleep)
{
    GraphDocument::setWarningHandler(showDocumentWarning);
    installFrameworkLegacyFileServices();
    ViewMeasurementHooks::install();
    registerAppearanceDialogs();
    installGraphResultWindows(app);

    app.setGlobalValues();
    app.setTranslator(QStringLiteral("vespolar"));
    app.createTextSearch();
    app.loadSettings();

    app.createWindowManager();
    app.loadToolbarSettings();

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
    app.loadGraphPlugins();
    app.updateSplashScreen();
    app.createUtilityToolbars();

    // The splash shows for at least its minimum time; no events are processed meanwhile.
    if (app.splashScreen) {
        // The remaining time is worked out afresh after each sleep, so one that returns early is
        // followed by another. If the steps above took 700 ms, the first sleep is 1300 ms; if they
        // took 2500 ms, the loop is not entered.
        for (qint64 remaining = kSplashMilliseconds - splashTimer.elapsed(); remaining > 0;
             remaining = kSplashMilliseconds - splashTimer.elapsed()) {
            if (sleep)
                sleep(remaining);
            else
                QThread::msleep(static_cast<unsigned long>(remaining));
        }
    }
    app.deleteSplashScreen();
    app.activateLogWindow();

    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    app.installAppleEventHandler();
    app.installSignalHandlers();
    app.checkForUpdate();
}

QString VespolarApplication::layerApplicationName() const
{
    return QStringLiteral("Vespolar");
}

// Both globals point to the same object, one through its base type, so they must be set and
// cleared together.
void VespolarApplication::createWindowManager()
{
    auto* manager = new VespolarWindowManager;
    gWindowManager = manager;
    gVespolarWindowManager = manager;
    manager->programToolbarPosition = [this] { return macroToolbarPosition(); };
    manager->createWindowMenu();
}

// Builds the window on the first call only; later calls just show it as the mode asks. The mode is
// read once here for the quit connection, so the window manager has to exist already.
void VespolarApplication::createMainWindow()
{
    if (!gMainWindow) {
        auto* window = new VespolarMainWindow(nullptr, QStringLiteral("VespolarMainWindow"));
        gVespolarMainWindow = window;
        gVesCalcMainWindow = window;
        gVesEditorMainWindow = window;
        installMainWindow(window);
        // Qt has no main widget: in single-main-window mode the main window's end is the program's.
        if (gWindowManager && gWindowManager->singleMainWindow)
            connect(window, &QObject::destroyed, this, &QCoreApplication::quit);
    }
    showMainWindowForMode();
}

void VespolarApplication::createTextBuffer()
{
    if (!gTextBuffer)
        gTextBuffer = new VespolarTextBuffer;
}

void VespolarApplication::createSplashScreen()
{
    showSplashScreen(QStringLiteral("vespolar-splash.png"));
}

void VespolarApplication::createUtilityToolbars()
{
    if (gVespolarWindowManager)
        gVespolarWindowManager->createUtilityToolbars();
}

void VespolarApplication::loadGraphPlugins()
{
    // The reload ends in the program toolbars.
    if (gProgramManager)
        gProgramManager->LoadPlugIns();
    if (gWindowManager)
        gWindowManager->forceAllWindowsOnscreen();
}

// The same interpreter is returned as a Macro and kept in gGraphMacro for code that needs the
// graph type; the two must not come to differ.
Macro* VespolarApplication::newInterpreter()
{
    auto* interpreter = new GraphMacro;
    interpreter->setServices(this);
    gGraphMacro = interpreter;
    return interpreter;
}

void VespolarApplication::installSignalHandlers()
{
    routeQuitSignals(*this);
}

// The record is read first because the offer below compares the running version with it.
void VespolarApplication::checkForUpdate()
{
    latestVersionRecord = VersionNotice::readRecord(VersionNotice::recordPath());
    checkForVespolarUpdate();
}

void VespolarApplication::checkForVespolarUpdate()
{
    Settings store(gDomainName, QString::fromLatin1(kVespolarProduct));
    VersionNotice::offer(vespolarVersion(), latestVersionRecord, store);
}

// Works once only. The flag is set before the work, so a nested call returns at once, and a call
// made without an interpreter also uses up the one run.
void VespolarApplication::shutDown()
{
    if (shutDownDone)
        return;
    shutDownDone = true;
    if (!gMacro)
        return;
    unloadGraphPlugIns();
    writePreferences();
}

// Closes the graph windows first, then the other windows, and the log last, each group from the
// end of its list. A window that refuses to close stops the quit; windows closed before it stay
// closed.
void VespolarApplication::quitViaMenu()
{
    if (quitSequenceRunning)
        return;
    // Windows and documents stay while a program uses them: the quit waits for the outermost
    // run to end, and asks it to stop unless it ignores the abort keys.
    if (gMacro && gMacro->runNesting > 0) {
        if (quitDeferred)
            return;
        // Marks the one pending retry, so that further quit requests during the run do not start
        // more timers.
        quitDeferred = true;
        if (!ignoreEscapeKey)
            userAbort = true;
        QTimer::singleShot(kQuitRetryMilliseconds, this, &VespolarApplication::retryDeferredQuit);
        return;
    }

    // Closing windows processes events, which can bring in another quit request; this flag turns
    // it away. The guard clears it on every way out, refusals included.
    quitSequenceRunning = true;
    const auto done = qScopeGuard([this] { quitSequenceRunning = false; });

    saveToolbarSettings();
    quitting = true;
    if (!gWindowManager)
        return;
    const bool single = gWindowManager->singleMainWindow;

    // Closes one window; false when it refused.
    const auto closeWindow = [this, single](QWidget* window) {
        if (single)
            gWindowManager->setFrontWindow(window);
        if (!WindowManager::frameOf(window)->close())
            return false;
        processUpdateEvents(1000);
        return true;
    };

    if (gVespolarWindowManager) {
        // The entries are guarded pointers because closing one window, or the events processed
        // after it, can destroy another; such entries read as null and are skipped.
        const QList<QPointer<QWidget>> graphs = gVespolarWindowManager->graphWindows();
        for (auto it = graphs.crbegin(); it != graphs.crend(); ++it) {
            if (*it && !closeWindow(*it)) {
                quitting = false;
                return;
            }
        }
    }

    // The log is taken to be the first window created, if that is a text window. It is held back
    // here and skipped in the loop below.
    QPointer<VesCalcTextWindow> log;
    const QList<QPointer<QWidget>> created = gWindowManager->windowList();
    if (!created.isEmpty())
        log = qobject_cast<VesCalcTextWindow*>(created.first().data());

    // Fetched only now, after the graph windows have closed, so the list reflects what is left.
    const QList<QPointer<QWidget>> order = gWindowManager->activationWindowList();
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (!*it || *it == log)
            continue;
        if (!closeWindow(*it)) {
            quitting = false;
            return;
        }
    }

    if (log) {
        // Set before the close so that the log can tell a quit from an ordinary close. After a
        // refusal it is taken back, provided the log still exists.
        log->quitRequested = true;
        if (!WindowManager::frameOf(log)->close()) {
            if (log)
                log->quitRequested = false;
            quitting = false;
            return;
        }
    }

    if (single) {
        processUpdateEvents(1000);
        if (gVesCalcMainWindow)
            gVesCalcMainWindow->close();
    } else {
        closeAllWindows();
        // The hidden main window is not among the windows closed above.
        if (gVesCalcMainWindow)
            gVesCalcMainWindow->close();
    }
}

// Polls every 100 ms until no program is running, then starts the quit afresh.
void VespolarApplication::retryDeferredQuit()
{
    if (!quitDeferred)
        return;
    if (gMacro && gMacro->runNesting > 0) {
        QTimer::singleShot(kQuitRetryMilliseconds, this, &VespolarApplication::retryDeferredQuit);
        return;
    }
    // Cleared before the call, or a later quit during another run would be taken for one already
    // waiting and be dropped.
    quitDeferred = false;
    quitViaMenu();
}

void VespolarApplication::recordSound() {}
