/*
 * Sets up the calculator's interpreter, text buffer, program manager and windows, and takes them
 * down again at exit. The interpreter reaches the application through Hooks, which implements its
 * three interfaces. During a long run the interpreter polls for a stop; about every 100 ms a poll
 * shows the wait cursor and processes events. The event filter that startSpinCursor installs turns
 * the keys and clicks among them into flags such as userAbort and lastKey, which the interpreter
 * then reads. The interpreter and the text buffer must exist before createConnections can join
 * them.
 */
#include "calculator/VesCalcApplication.h"

#include "calculator/ProgramManager.h"
#include "calculator/TextBuffer.h"
#include "calculator/VesCalcMainWindow.h"
#include "calculator/VesCalcTextWindow.h"
#include "framework/FourCharCode.h"
#include "framework/PlatformUtilities.h"
#include "framework/TextWindow.h"
#include "framework/Settings.h"
#include "framework/WindowManager.h"
#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"
#include "interpreter/MacroFiles.h"
#include "interpreter/MacroOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPalette>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSplashScreen>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kSignificantFiguresKey = QStringLiteral("/fSignificantFigures");
constexpr qint64 kSpinInterval = 100;  // milliseconds from one busy-cursor update to the next
constexpr int kMinSignificantFigures = 1;
constexpr int kMaxSignificantFigures = 20;
constexpr quint32 kTextType = fourCharCode("TEXT");

Settings openSettings()
{
    return Settings(gDomainName, QString::fromLatin1(kVespolarProduct));
}

} // namespace

// The interpreter's view of the busy state, of the output window and of
// windows and file kinds.
class VesCalcApplication::Hooks : public BusyState, public MacroOutput, public MacroFiles
{
public:
    explicit Hooks(VesCalcApplication& application)
        : app(application)
    {
        // The base class gets the address of the live flag, so a stop set by the event filter is
        // visible through it without a copy.
        stopAsked = &app.userAbort;
    }

    // Statements that take microseconds let the next polls pass, up to
    // kLongestPollInterval of them, while that many took under a millisecond;
    // slower ones read the timer every time. A stop key is seen within the
    // cursor's 100 ms and one interval's statements; a stop already asked at once.
    bool spinCursor() override
    {
        if (app.userAbort)
            return true;
        const qint64 now = app.spinTimer.elapsed();
        // Calls less than 1 ms apart double the interval: 1, 2, 4 and so on, reaching 256 after
        // eight doublings. One gap of 1 ms or more puts it back to 1. The polls to skip are one
        // fewer than the interval, so 256 skips 255.
        pollInterval = now - lastPollTime < 1 ? std::min(2 * pollInterval, kLongestPollInterval) : 1;
        pollsToSkip = pollInterval - 1;
        lastPollTime = now;
        if (now < kSpinInterval)
            return false;
        const bool stop = app.spinCursor();
        // app.spinCursor restarts the timer, so the reading taken above belongs to the old count.
        // Keeping it, say 100, against a next reading of 3 would give -97 and pass for a fast
        // statement.
        lastPollTime = app.spinTimer.elapsed();
        return stop;
    }

    // A run starts: every poll reads the timer until statements prove fast.
    void restartPolls()
    {
        // The callers restart spinTimer just before this, so lastPollTime has to return to 0 with
        // it.
        pollInterval = 1;
        pollsToSkip = 0;
        lastPollTime = 0;
    }
    int significantFigures() const override { return app.significantFigures; }
    void setSignificantFigures(int figures) override { app.significantFigures = qint16(figures); }
    void beep() override { app.beep(); }
    void startSpinCursor() override { app.startSpinCursor(); }
    void stopSpinCursor() override { app.stopSpinCursor(); }
    void pauseSpinCursor() override { app.pauseSpinCursor(); }
    void resumeSpinCursor() override { app.resumeSpinCursor(); }
    // Goes through popBusyCursor, so an override cursor that someone else pushed is left alone.
    void restoreOverrideCursor() override { app.popBusyCursor(); }
    void setIgnoreEscapeKey(bool ignore) override { app.ignoreEscapeKey = ignore; }
    bool ignoreEscapeKey() const override { return app.ignoreEscapeKey; }
    void setCanSpinCursor(bool can) override { app.canSpinCursor = can; }
    int lastKey() const override { return app.lastKey; }
    void clearLastKey() override { app.lastKey = 0; }
    int keyDown() const override { return app.keyDown; }
    bool mouseClicked() const override { return app.mouseClicked; }
    void clearMouseClicked() override { app.mouseClicked = false; }
    bool mouseDown() const override { return app.mouseDown; }

    void makeLogTheWriteToWindow() override
    {
        if (gTextBuffer)
            gTextBuffer->makeLogTheWriteToWindow();
    }

    void flushBufferToEndOfText() override
    {
        if (gTextBuffer)
            gTextBuffer->flushBufferToEndOfText();
    }

    void bringWriteToWindowToFront() override
    {
        if (!gTextBuffer || !gWindowManager)
            return;
        if (TextWindow* window = gTextBuffer->getWriteToWindow())
            gWindowManager->setFrontWindow(window);
    }

    // The label in the dialog font; while the splash screen shows, the panel stands on it.
    void preparePlugInProgress(QProgressDialog& dialog) override
    {
        // The font is set before adjustSize, so that the dialog is sized for the larger text.
        if (auto* label = dialog.findChild<QLabel*>())
            label->setFont(VesCalcApplication::dialogFont(75));
        dialog.adjustSize();
        if (app.splashScreen && app.splashScreen->isVisible())
            dialog.move(app.splashScreen->pos() + QPoint(360, 190));
    }

    int windowNumberFromTitle(const QString& name) override { return app.getWindowNumberFromTitle(name); }

    // Every managed window counts for the window manager's test, dialogs
    // included: only a text window's object is text.
    bool isTextWindow(int number) override
    {
        QWidget* window = gWindowManager ? gWindowManager->getNthWindow(number) : nullptr;
        return window && gWindowManager->isATextWindow(window) && qobject_cast<TextWindow*>(window);
    }

    bool fileExists(QString& name) override { return app.fileExists(name); }
    bool isTextFile(QFileInfo& file) override { return app.isTextType(app.getFileType(file)); }
    QString newFileName(const QString& name) override { return app.newFileName(name); }
    bool setPreferencesFolder() override { return app.setApplicationPreferencesFolder(); }

    QWidget* writeToWindow() override { return gTextBuffer ? gTextBuffer->getWriteToWindow() : nullptr; }

    void setWriteToWindow(QWidget* window) override
    {
        // The cast gives null for a null or non-text window. Output then goes to the log window,
        // as getWriteToWindow falls back to it.
        if (gTextBuffer)
            gTextBuffer->setWriteToWindow(qobject_cast<TextWindow*>(window));
    }

private:
    static constexpr int kLongestPollInterval = 256;
    VesCalcApplication& app;  // the application that owns these hooks
    int pollInterval = 1;     // polls from one spinCursor to the next
    qint64 lastPollTime = 0;  // the busy-cursor timer at the last spinCursor
};

VesCalcApplication* calcApp()
{
    return qobject_cast<VesCalcApplication*>(QCoreApplication::instance());
}

VesCalcApplication::VesCalcApplication(const QString& identifier, int& argc, char** argv)
    : VesEditorApplication(identifier, argc, argv)
    , hooks(std::make_unique<Hooks>(*this))
{
    // The virtual create methods are not called from here: during construction such a call would
    // run this layer's version, not the override of a layer above.
    windowNamePrefix = QStringLiteral("VesCalculator - ");
    loadSignificantFigures();
}

void VesCalcApplication::loadSignificantFigures()
{
    const Settings settings = openSettings();
    // Clamped as an int before it is narrowed, so a stored 0 becomes 1 and a stored 70000 becomes
    // 20 instead of wrapping to some other qint16.
    significantFigures = qint16(std::clamp(settings.readInt(kSignificantFiguresKey, 6), kMinSignificantFigures,
                                           kMaxSignificantFigures));
}

void VesCalcApplication::saveSignificantFigures()
{
    Settings settings = openSettings();
    settings.write(kSignificantFiguresKey, int(significantFigures));
}

VesCalcApplication::~VesCalcApplication()
{
    saveSignificantFigures();
    // The application can end while still busy, so the filter and the wait cursor are taken off
    // here if stopSpinCursor has not done so.
    if (filterInstalled)
        removeEventFilter(this);
    if (cursorPushed)
        restoreOverrideCursor();
    delete splashScreen;
    splashScreen = nullptr;
    if (gMacro) {
        // Plug-ins are unloaded while the hooks are still connected; then the interpreter is
        // detached from them and deleted. The hooks object itself is a member and is destroyed
        // after this body, so the interpreter does not outlive it.
        gMacro->UnloadPlugIns();
        gMacro->setBusyState(nullptr);
        gMacro->setOutput(nullptr);
        gMacro->setFiles(nullptr);
        delete gMacro;
        gMacro = nullptr;
    }
    delete gTextBuffer;
    gTextBuffer = nullptr;
    delete gProgramManager;
    gProgramManager = nullptr;
}

// ---- factory hooks ----

void VesCalcApplication::createInterpreter()
{
    // A second call keeps the existing interpreter. Layers above change its class by overriding
    // newInterpreter and still get the hooks attached below.
    if (gMacro)
        return;
    gMacro = newInterpreter();
    gMacro->setBusyState(hooks.get());
    gMacro->setOutput(hooks.get());
    gMacro->setFiles(hooks.get());
}

Macro* VesCalcApplication::newInterpreter()
{
    return new Macro;
}

void VesCalcApplication::createProgramManager()
{
    if (gProgramManager)
        return;
    // The global is set before the menu is built, so code reached from createProgramMenu can
    // already use it.
    gProgramManager = new ProgramManager;
    gProgramManager->createProgramMenu();
}

void VesCalcApplication::createTextBuffer()
{
    if (!gTextBuffer)
        gTextBuffer = new TextBuffer;
}

void VesCalcApplication::createConnections()
{
    if (!gMacro || !gTextBuffer)
        return;
    // Direct: the buffer changes the caller's string in place.
    connect(gMacro, &Macro::writeString, gTextBuffer, &TextBuffer::addStringToBuffer,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    // Unique connections let this method run again, for example once the program manager exists,
    // without doubling the earlier ones; a doubled writeString would add each string twice. A
    // flush asked for by the interpreter inserts at the selection, while the one at the end of a
    // program, connected below, appends to the text.
    connect(gMacro, &Macro::flushTextWindowBuffer, gTextBuffer, &TextBuffer::flushBuffer,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    if (gProgramManager)
        connect(gProgramManager, &ProgramManager::FinishedProgram, gTextBuffer,
                &TextBuffer::flushBufferToEndOfText,
                Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
}

void VesCalcApplication::createMainWindow()
{
    if (!gVesCalcMainWindow) {
        auto* window = new VesCalcMainWindow(nullptr, QStringLiteral("VesEditorMainWindow"));
        gVesCalcMainWindow = window;
        gVesEditorMainWindow = window;
        installMainWindow(window);
    }
    showMainWindowForMode();
}

void VesCalcApplication::createLogWindow()
{
    const QString name = layerApplicationName() + QStringLiteral(" Log");
    // In single-window mode the log is a child of the main window's workspace; otherwise it
    // becomes a top-level window with its own title bar buttons.
    const bool single = gWindowManager && gWindowManager->singleMainWindow && gMainWindow;
    VesCalcTextWindow* window = nullptr;
    if (single)
        window = makeTextWindow(gMainWindow->workspace, name, {}, true);
    else
        window = makeTextWindow(nullptr, name,
                                Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                    | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint,
                                true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Closing deletes the window, and the QPointer then reads null, which activateLogWindow
    // checks.
    logWindow = window;
    window->name = name;
    window->setWindowTitle(name);
    window->initializeTextEditSettings();
    window->createMenus();
    showWindow(window);
}

void VesCalcApplication::activateLogWindow()
{
    if (!logWindow)
        return;
    if (gWindowManager)
        gWindowManager->setFrontWindow(logWindow);
    else
        logWindow->activateWindow();
}

VesCalcTextWindow* VesCalcApplication::makeTextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags,
                                                      bool log)
{
    return new VesCalcTextWindow(parent, name, flags, log);
}

TextWindow* VesCalcApplication::newTextWindow(QString& name)
{
    QWidget* parent = nullptr;
    if (gWindowManager && gWindowManager->singleMainWindow && gMainWindow)
        parent = gMainWindow->workspace;
    // Unlike createLogWindow, this does not call showWindow, so showing the window is left to the
    // caller.
    VesCalcTextWindow* window = makeTextWindow(parent, name, {}, false);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->name = name;
    window->initializeTextEditSettings();
    window->createMenus();
    return window;
}

TextWindow* VesCalcApplication::newTextWindow(QFileInfo& file)
{
    // The window is named without the extension, while fileName keeps it and path is absolute.
    QString name = VesEditorTextWindow::stripTextFileNameExtension(file.fileName());
    TextWindow* window = newTextWindow(name);
    window->fileName = file.fileName();
    window->path = file.absoluteFilePath();
    return window;
}

QString VesCalcApplication::layerApplicationName() const
{
    return QStringLiteral("VesCalculator");
}

void VesCalcApplication::preferences()
{
    if (gProgramManager)
        gProgramManager->programmingPreferences();
}

void VesCalcApplication::loadPlugIns()
{
    if (gProgramManager)
        gProgramManager->LoadPlugIns();
}

// ---- splash and labels ----

QString VesCalcApplication::resourcesFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
}

void VesCalcApplication::createSplashScreen()
{
    showSplashScreen(QStringLiteral("vescalc-splash.png"));
}

void VesCalcApplication::showSplashScreen(const QString& pictureName)
{
    if (splashScreen)
        return;
    const QPixmap picture(resourcesFolder() + QLatin1Char('/') + pictureName);
    if (picture.isNull())
        return;
    splashScreen = new QSplashScreen(picture);
    addVersionNumber(splashScreen);
    splashScreen->show();
}

void VesCalcApplication::updateSplashScreen()
{
    if (!splashScreen)
        return;
    // repaint draws at once instead of waiting for the event loop, so the splash stays visible
    // during long startup work.
    splashScreen->activateWindow();
    splashScreen->repaint();
}

void VesCalcApplication::deleteSplashScreen()
{
    delete splashScreen;
    // Set to null so that showSplashScreen can make a new one and the destructor does not delete
    // it twice.
    splashScreen = nullptr;
}

void VesCalcApplication::addVersionNumber(QWidget* widget)
{
    if (!widget)
        return;
    // The label is a child of the widget, which deletes it. Its position is fixed in the widget's
    // coordinates and does not follow the picture's size.
    auto* label = new QLabel(tr("Version ") + vespolarVersion(), widget);
    label->move(76, 260);
    label->resize(293, 20);
    label->setFont(dialogFont(0));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(QStringLiteral("white")));
    label->setPalette(palette);
    // Transparent, so the text stands on the parent's picture.
    label->setAutoFillBackground(false);
    // A child added to a widget that is already visible stays hidden until it is shown.
    label->show();
}

QFont VesCalcApplication::dialogFont(int code)
{
    // Code 75, used for the plug-in progress label, gives 16 points; other codes, such as the 0 of
    // the version label, give 14.
    QFont font(QStringLiteral("Skia"), code == 75 ? 16 : 14);
    font.setWeight(QFont::Bold);
    return font;
}

// ---- files and names ----

unsigned int VesCalcApplication::getOS9FileType(QFileInfo& file)
{
    unsigned int type = 0;
    if (GetFileTypeFromFileInfo(file, type) != 0)
        return 0;
    // A type other than text is reported as 0, the same as a failed lookup, so getFileType goes on
    // to judge such a file by its extension.
    return type == kTextType ? type : 0;
}

unsigned int VesCalcApplication::getFileType(QFileInfo& file)
{
    if (const unsigned int type = getOS9FileType(file))
        return type;
    const QString name = file.fileName();
    // The part after the last dot decides, and case matters: "notes.txt" is text, while
    // "notes.TXT" and a name without a dot give 0.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    const QString extension = name.mid(dot + 1);
    static const QStringList textExtensions = {
        QStringLiteral("vptx"), QStringLiteral("txt"), QStringLiteral("html"), QStringLiteral("rtf"),
        QStringLiteral("c"),    QStringLiteral("cpp"), QStringLiteral("h"),    QStringLiteral("hpp")};
    return textExtensions.contains(extension) ? kTextType : 0;
}

bool VesCalcApplication::isTextType(unsigned int code)
{
    return code == kTextType;
}

int VesCalcApplication::getWindowNumberFromTitle(const QString& path) const
{
    // Without a slash, lastIndexOf gives -1 and the whole string is taken. "/data/run.vptx"
    // becomes "run", which is compared with each window's object name; the first match wins.
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.endsWith(QStringLiteral(".vptx")) || name.endsWith(QStringLiteral(".vplx")))
        name.chop(5);
    if (!gWindowManager)
        return 0;
    const int count = gWindowManager->numberOfWindows();
    for (int n = 1; n <= count; ++n) {
        QWidget* window = gWindowManager->getNthWindow(n);
        if (window && window->objectName() == name)
            return n;
    }
    return 0;
}

bool VesCalcApplication::fileExists(QString& name)
{
    // An open window's name counts as taken even when no file has been saved under it. Relative
    // names are looked up in the current directory.
    return getWindowNumberFromTitle(name) > 0 || QFileInfo::exists(name)
        || QFileInfo::exists(name + QStringLiteral(".vptx"));
}

QString VesCalcApplication::newFileName(QString name)
{
    // "Result 004 Copy.vptx" loses " Copy" and then the extension, leaving "Result 004". If that
    // is taken, the blank splits off the number 4 and the search starts at "Result 005".
    name.remove(QStringLiteral(" Copy"));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // An ending counts as an extension if it has at most four characters and no blank. "Fig.3 b"
    // therefore stays whole, and so does a name whose only dot comes first.
    if (dot > 0 && name.length() - dot - 1 <= 4 && !name.mid(dot + 1).contains(QLatin1Char(' ')))
        name.truncate(dot);
    if (!fileExists(name))
        return name;

    // A blank and a three-digit counter add four characters, so the result stays within 255 until
    // the counter passes 999.
    name.truncate(251);
    qint64 counter = 0;
    const int blank = name.lastIndexOf(QLatin1Char(' '));
    if (blank >= 0) {
        bool isNumber = false;
        const int start = name.mid(blank + 1).toInt(&isNumber, 10);
        // An ending that is not a number stays part of the name: "Result 4th" goes on to "Result
        // 4th 001".
        if (isNumber) {
            counter = start;
            name.truncate(blank);
        }
    }
    // Counters past 999 go on unpadded until a name is free, so a result is
    // never saved over an existing file.
    QString candidate;
    do {
        // The counter is 64-bit, so counting on from the largest int does not overflow.
        ++counter;
        candidate = name + QLatin1Char(' ') + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0'));
    } while (fileExists(candidate));
    return candidate;
}

bool VesCalcApplication::setHomePreferencesFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // This changes the working directory of the whole process, so relative file names resolve
    // there from now on.
    return QDir::setCurrent(folder);
}

bool VesCalcApplication::setApplicationPreferencesFolder()
{
    if (!setHomePreferencesFolder())
        return false;
    const QString name = QStringLiteral("VesCalculator");
    // The relative name depends on setHomePreferencesFolder having just changed the directory. A
    // failed mkdir shows up as false from setCurrent below.
    if (!QFileInfo::exists(name))
        QDir().mkdir(name);
    return QDir::setCurrent(name);
}

// ---- open documents and quit ----

void VesCalcApplication::installAppleEventHandler()
{
    // The first argument is the program itself.
    handleOpenDocuments(arguments().mid(1));
}

void VesCalcApplication::handleOpenDocuments(const QStringList& paths)
{
    for (const QString& path : paths) {
        // Arguments that begin with a dash are taken as options and not opened.
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('-')))
            openTextFile(path);
    }
}

void VesCalcApplication::quitViaMenu()
{
    // A second request while a save question of the first is up (a signal,
    // a key held down) is the same quit.
    if (quitRunning)
        return;
    quitRunning = true;
    // The guard clears the flag on each way out, so after a refused close the user can ask to quit
    // again.
    const auto done = qScopeGuard([this] { quitRunning = false; });

    // Set before the first window closes and taken back when a window refuses, because the program
    // then goes on running.
    quitting = true;
    if (!gWindowManager)
        return;

    // Window 1 is taken as the log if it is a calculator text window, and it is kept back to close
    // after the others. The pointers are guarded because closing can delete the windows they name.
    QPointer<QWidget> log;
    if (gWindowManager->numberOfWindows() > 0)
        log = qobject_cast<VesCalcTextWindow*>(gWindowManager->getNthWindow(1));

    // The loop walks its own copy of the list from the end, so windows that leave the manager's
    // list do not disturb the index. An entry whose window is already gone reads null and is
    // skipped.
    const QList<QPointer<QWidget>> order = gWindowManager->activationWindowList();
    for (int i = int(order.size()) - 1; i >= 0; --i) {
        QPointer<QWidget> window = order.at(i);
        if (!window || window == log)
            continue;
        gWindowManager->setFrontWindow(window);
        // close returns false when the window refuses. The quit stops there: windows closed so far
        // stay closed, the rest stay open.
        if (!WindowManager::frameOf(window)->close()) {
            quitting = false;
            return;
        }
        processUpdateEvents(1000);
    }

    if (log) {
        // The log window is told that this close is part of a quit. The pointer is tested again
        // after close, which may have destroyed the window; if the close was refused, the mark is
        // removed so that it does not affect a later one.
        QPointer<VesCalcTextWindow> logText = qobject_cast<VesCalcTextWindow*>(log.data());
        if (logText)
            logText->quitRequested = true;
        if (!WindowManager::frameOf(log)->close()) {
            if (logText)
                logText->quitRequested = false;
            quitting = false;
            return;
        }
    }

    if (gWindowManager->singleMainWindow) {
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

void VesCalcApplication::beep()
{
    // An installed beeper replaces the system sound. The qualified call below matters, as a plain
    // beep() would call this method again.
    if (beeper)
        beeper();
    else
        QApplication::beep();
}

// ---- busy state ----

void VesCalcApplication::startSpinCursor()
{
    spinTimer.start();
    // Everything left from an earlier run is cleared, so an old stop or key press cannot act on
    // this one. canSpinCursor and ignoreEscapeKey are not reset and carry over.
    hooks->restartPolls();
    firstSpin = true;
    userAbort = false;
    lastKey = 0;
    keyDown = 0;
    mouseClicked = false;
    mouseDown = false;
    if (!filterInstalled) {
        // A filter on the application object sees events before the widgets they are meant for.
        // The flag keeps a nested start from installing it again.
        installEventFilter(this);
        filterInstalled = true;
    }
}

bool VesCalcApplication::spinCursor()
{
    // A stop stays in force for later polls until startSpinCursor or stopSpinCursor clears it.
    if (userAbort)
        return true;
    if (spinTimer.elapsed() < kSpinInterval)
        return userAbort;
    spinTimer.start();
    if (canSpinCursor) {
        // setOverrideCursor pushes onto a stack while changeOverrideCursor replaces the top.
        // Pushing once per busy state means that one pop in popBusyCursor is enough.
        if (cursorPushed) {
            changeOverrideCursor(QCursor(Qt::WaitCursor));
        } else {
            setOverrideCursor(QCursor(Qt::WaitCursor));
            cursorPushed = true;
        }
        firstSpin = false;
    }
    // Processing events is what lets eventFilter run and set userAbort, so the flag is read after
    // it. It is skipped while a dialog shows, when the filter does not collect keys either.
    if (!dialogShowing)
        processUpdateEvents(50);
    return userAbort;
}

void VesCalcApplication::popBusyCursor()
{
    if (cursorPushed) {
        restoreOverrideCursor();
        cursorPushed = false;
    }
}

void VesCalcApplication::stopSpinCursor()
{
    // The request ends with the run, so a caller that needs to know about a stop must read it
    // before this call.
    userAbort = false;
    popBusyCursor();
    if (filterInstalled) {
        removeEventFilter(this);
        filterInstalled = false;
    }
}

void VesCalcApplication::pauseSpinCursor()
{
    // Just the cursor goes; the filter stays installed and a stop already asked for is kept. The
    // first spinCursor to update after resumeSpinCursor pushes the cursor again.
    popBusyCursor();
    firstSpin = true;
}

void VesCalcApplication::resumeSpinCursor()
{
    // The interval starts afresh, so the wait cursor returns after another 100 ms of work at the
    // earliest.
    spinTimer.start();
    hooks->restartPolls();
}

bool VesCalcApplication::eventFilter(QObject* watched, QEvent* event)
{
    if (!filterInstalled || dialogShowing)
        return VesEditorApplication::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it counts as a press. Returning
    // true swallows mouse buttons, and widgets do not react to them during a run.
    case QEvent::MouseButtonDblClick:
        mouseDown = true;
        return true;
    case QEvent::MouseButtonRelease:
        // The click stays recorded until clearMouseClicked or the next start, so a program can
        // poll for it later; mouseDown follows the button itself.
        mouseClicked = true;
        mouseDown = false;
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        int c = key->text().isEmpty() ? 0 : int(key->text().at(0).unicode());
        // Escape is set to 27 whatever text the event carries. Keys without text, such as Shift or
        // the arrows, give 0 and pass on to their widget.
        if (key->key() == Qt::Key_Escape)
            c = 27;
        if (c == 0)
            return false;
        keyDown = c;
        lastKey = c;
        if (!ignoreEscapeKey) {
            // Escape and a period ask for a stop at any time, a space just while no program is
            // running; inside a program, a space is merely recorded in lastKey. With
            // ignoreEscapeKey set, keys are still recorded but do not change userAbort.
            const bool idle = !gMacro || gMacro->runNesting == 0;
            userAbort = c == 27 || c == '.' || (idle && c == ' ');
        }
        return true;
    }
    case QEvent::KeyRelease:
        // lastKey is kept, so a key pressed and released between two polls can still be read.
        keyDown = 0;
        return false;
    default:
        return false;
    }
}
