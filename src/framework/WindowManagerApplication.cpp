/*
 * Builds the application's windows and steers its event delivery. Creating and opening text
 * windows both go through the virtual newTextWindow hook, and showWindow then puts the result on
 * screen; singleMainWindow decides whether it stands alone or sits in the main window's workspace.
 * The warning box and the file dialog set dialogShowing and let pending events run through
 * processUpdateEvents before clearing it. That call takes a deletion hold, during which notify
 * sets DeferredDelete events aside, and the last release posts them again. The window manager has
 * to exist first if the main window is to take its position and size from it.
 */
#include "framework/WindowManagerApplication.h"

#include "framework/FileOpenFailure.h"
#include "framework/MainWindow.h"
#include "framework/MessageBox.h"
#include "framework/Settings.h"
#include "framework/TextWindow.h"
#include "framework/VesEditorEdit.h"
#include "framework/VesFileDialog.h"
#include "framework/WindowManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QTextDocument>

#include <utility>

QString gDomainName = QString::fromLatin1(kVespolarDomain);
QString gApplicationName = QStringLiteral("WindowManager");

WindowManagerApplication* wmApp()
{
    // Null as well while no application object exists, since casting a null instance gives null.
    return qobject_cast<WindowManagerApplication*>(QCoreApplication::instance());
}

WindowManagerApplication::WindowManagerApplication(const QString& identifier, int& argc, char** argv)
    : QApplication(argc, argv)
{
    gDomainName = QString::fromLatin1(kVespolarDomain);
    gApplicationName = QStringLiteral("WindowManager");
    // The log folder is named after the application alone, so no organisation name.
    setOrganizationName(QString());
    setOrganizationDomain(gDomainName);
    setApplicationName(identifier);
}

WindowManagerApplication::~WindowManagerApplication()
{
    // Windows still open at exit belong to the application; their destructors
    // unregister them, so the window manager goes last.
    delete gMainWindow;
    if (gWindowManager) {
        // The loop walks its own list of guarded pointers: deleting a window changes the manager's
        // list, and a window destroyed along with an earlier one reads as null here.
        const QList<QPointer<QWidget>> remaining = gWindowManager->windowList();
        for (const QPointer<QWidget>& window : remaining) {
            // A window with a parent is left alone, because Qt destroys it together with that
            // parent.
            if (window && !window->parentWidget())
                delete window.data();
        }
        delete gWindowManager;
        // newName and textFileAlreadyOpen, among others, test this global before they use it.
        gWindowManager = nullptr;
    }
}

void WindowManagerApplication::createWindowManager()
{
    // The global is assigned before the menu is made, because WindowMenu::initialize connects its
    // items only when gWindowManager is set.
    gWindowManager = new WindowManager;
    gWindowManager->createWindowMenu();
}

void WindowManagerApplication::createMainWindow()
{
    // A second call keeps the existing main window and just applies the current window mode again.
    if (!gMainWindow)
        installMainWindow(new MainWindow(nullptr, QStringLiteral("MainWindow")));
    showMainWindowForMode();
}

void WindowManagerApplication::installMainWindow(MainWindow* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Set before the workspace and menus are created, so that code reached from there already
    // finds the new main window.
    gMainWindow = window;
    window->setWindowTitle(layerApplicationName());
    if (gWindowManager) {
        window->move(gWindowManager->mainWindowPosition);
        // A QSize that was never set is invalid; the window then keeps its own default size.
        if (gWindowManager->mainWindowSize.isValid())
            window->resize(gWindowManager->mainWindowSize);
    }
    window->createWorkspace();
    window->createMenus();
}

void WindowManagerApplication::showMainWindowForMode()
{
    // Precondition: gMainWindow is set, as both branches call it. createMainWindow sees to that
    // first.
    if (gWindowManager && gWindowManager->singleMainWindow)
        gMainWindow->show();
    else
        gMainWindow->hide();
}

TextWindow* WindowManagerApplication::newTextWindow(QString& name)
{
    QWidget* parent = nullptr;
    // In single-main-window mode the new window becomes a child of the workspace; otherwise the
    // null parent makes it a top-level window.
    if (gWindowManager && gWindowManager->singleMainWindow && gMainWindow)
        parent = gMainWindow->workspace;
    auto* window = new TextWindow(parent, name);
    window->name = name;
    window->initializeTextEditSettings();
    window->createMenus();
    return window;
}

TextWindow* WindowManagerApplication::newTextWindow(QFileInfo& file)
{
    // Drops only the last suffix: "run.1.txt" gives the window name "run.1", while the short name
    // in openTextFile's first warning would be "run".
    QString name = file.completeBaseName();
    TextWindow* window = newTextWindow(name);
    // Stored in absolute form because textFileAlreadyOpen compares it with an absolute path.
    window->path = file.absoluteFilePath();
    window->fileName = file.fileName();
    return window;
}

bool WindowManagerApplication::openTextFile(const QString& path)
{
    QFileInfo info(path);
    const QString shortName = info.baseName();

    // Tested before the file is touched. A match brings its window to the front, and the caller
    // still gets false because nothing new was opened.
    if (textFileAlreadyOpen(path)) {
        warning(nullptr, tr("Warning"), tr("The file '%1' is already open.").arg(shortName),
                QString(), QString(), QString(), 0, -1);
        return false;
    }

    QFile file(path);
    // The directory test comes first, so a folder ends in the warning without an attempt to open
    // it.
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        warning(nullptr, tr("Warning"),
                cannotOpenText(info, tr("Could not open the selected file, '%1'.\nEnsure that you have read "
                                        "permission for this file.")),
                QString(), QString(), QString(), 0, -1);
        return false;
    }

    TextWindow* window = newTextWindow(info);
    if (!window)
        return false;
    window->readFromFile(file);
    // newTextWindow applied these settings to the empty editor; they are applied again now that
    // the text is in.
    window->initializeTextEditSettings();
    // Loading text and formatting it can mark the document as modified, so the flag is cleared
    // after both.
    window->editor->document()->setModified(false);
    window->setWindowTitle(window->name);
    showWindow(window);
    file.close();
    // This moves the current directory of the whole process: choose() starts its next dialog
    // there, and later relative paths resolve against it.
    QDir::setCurrent(info.absolutePath());
    return true;
}

QString WindowManagerApplication::layerApplicationName() const
{
    return tr("Window Manager");
}

QString WindowManagerApplication::newName()
{
    // Incremented before use, so a count of 4 gives "Text Window - 5". The counter lives in the
    // window manager; without one the number is 1 each time.
    const unsigned int count = gWindowManager ? ++gWindowManager->untitledCount : 1;
    return windowNamePrefix + QString::number(count);
}

bool WindowManagerApplication::textFileAlreadyOpen(const QString& path)
{
    if (!gWindowManager)
        return false;
    // Windows keep absolute paths; a relative path names the same file.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const int count = gWindowManager->numberOfWindows();
    // Window numbers run from 1 up to and including the count.
    for (int n = 1; n <= count; ++n) {
        QWidget* window = gWindowManager->getNthWindow(n);
        if (!window || !gWindowManager->isATextWindow(window))
            continue;
        auto* textWindow = qobject_cast<TextWindow*>(window);
        // Untitled windows have an empty path and are passed over.
        if (textWindow && !textWindow->path.isEmpty() && textWindow->path == absolute) {
            gWindowManager->setFrontWindow(textWindow);
            return true;
        }
    }
    return false;
}

void WindowManagerApplication::processUpdateEvents(int milliseconds)
{
    if (processingEvents)
        return;
    // A handler run by processEvents may ask for event processing again; the flag makes that inner
    // call return at once.
    processingEvents = true;
    holdDeferredDeletions();
    // The time is an upper limit, not a wait: the call returns earlier once no events are pending.
    QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
    releaseDeferredDeletions();
    processingEvents = false;
}

void WindowManagerApplication::holdDeferredDeletions()
{
    ++deletionHolds;
}

void WindowManagerApplication::releaseDeferredDeletions()
{
    // Only the release that brings the count to zero goes on. With two holds, the first release
    // leaves 1 and returns, the second posts the deletions. A release without a hold changes
    // nothing.
    if (deletionHolds <= 0 || --deletionHolds > 0)
        return;
    // The member list is emptied before anything is posted, so a later hold starts with a fresh
    // one.
    const QList<QPointer<QObject>> held = std::exchange(heldDeletions, {});
    for (const QPointer<QObject>& object : held) {
        // An object destroyed during the hold reads as null and is skipped. The event is posted
        // rather than sent, so the deletion waits for the event loop, which then owns the event.
        if (object)
            QCoreApplication::postEvent(object.data(), new QDeferredDeleteEvent);
    }
}

bool WindowManagerApplication::notify(QObject* receiver, QEvent* event)
{
    // Objects of other threads pass through: their deletions run in their own event loops, and
    // heldDeletions belongs to this thread.
    if (deletionHolds > 0 && event->type() == QEvent::DeferredDelete && receiver
        && receiver->thread() == thread()) {
        // One entry per object is enough, since a single posted event deletes it.
        if (!heldDeletions.contains(receiver))
            heldDeletions.append(receiver);
        // Reporting the event as handled ends its delivery, and the object lives on until the hold
        // is released.
        return true;
    }
    return QApplication::notify(receiver, event);
}

int WindowManagerApplication::warning(QWidget* parent, const QString& caption, const QString& text,
                                      const QString& button0Text, const QString& button1Text,
                                      const QString& button2Text, int defaultButton, int escapeButton)
{
    dialogShowing = true;
    const int result = showMessageBox(QMessageBox::Warning, parent, caption, text, button0Text, button1Text,
                                      button2Text, defaultButton, escapeButton);
    // Events left over from the closed box run while dialogShowing is still true, so their
    // handlers still see the dialog state.
    processUpdateEvents(1000);
    dialogShowing = false;
    return result;
}

void WindowManagerApplication::createTextWindow()
{
    createTextWindow(QString());
}

void WindowManagerApplication::createTextWindow(QString name)
{
    // The parameter is a copy, so it can be filled in here and then passed to newTextWindow, which
    // takes a non-const reference.
    if (name.isEmpty())
        name = newName();
    TextWindow* window = newTextWindow(name);
    if (!window)
        return;
    window->setWindowTitle(window->name);
    showWindow(window);
}

void WindowManagerApplication::createRichTextWindow()
{
    createRichTextWindow(QString());
}

void WindowManagerApplication::createRichTextWindow(QString name)
{
    if (name.isEmpty())
        name = newName();
    TextWindow* window = newTextWindow(name);
    if (!window)
        return;
    window->setWindowTitle(window->name);
    window->editor->setAcceptRichText(true);
    window->richText = true;
    showWindow(window);
}

bool WindowManagerApplication::choose()
{
    dialogShowing = true;
    // The dialog starts in the current directory, which openTextFile moves to the folder of the
    // file it opened last.
    const QStringList paths =
        VesFileDialog::getOpenFileNames(QString(), QDir::current().canonicalPath(), nullptr, nullptr,
                                        tr("Open (one or more files)"), nullptr, true);
    processUpdateEvents(1000);
    dialogShowing = false;

    // A file that fails to open gets its own warning and does not stop the ones after it.
    for (const QString& path : paths)
        openTextFile(path);
    // True means that the user picked something, even if none of the files could be opened.
    return !paths.isEmpty();
}

void WindowManagerApplication::showWindow(QWidget* window)
{
    window->show();
    // frameOf gives back the window itself when there is no separate frame, and then one show() is
    // enough.
    QWidget* frame = WindowManager::frameOf(window);
    if (frame != window)
        frame->show();
}
