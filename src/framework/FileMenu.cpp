/*
 * Builds a File menu for either of two window classes and enables Save and Revert from the active
 * text window's state. Creating, opening and quitting go to the application, while closing,
 * saving, reverting and printing go to the owner window. The owner is connected to the menu's
 * signal before the first update, because updateFileMenu() depends on its answer.
 */
#include "framework/FileMenu.h"

#include "framework/MainWindow.h"
#include "framework/TextWindow.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManagerApplication.h"

#include <QMenuBar>
#include <QTextDocument>

FileMenu::FileMenu(QWidget* parent, const QString& name)
    : QMenu(parent)
{
    setObjectName(name);
}

// To be called after construction, which only names the menu; a parent of neither class leaves it
// without items.
void FileMenu::initialize()
{
    if (auto* mainWindow = qobject_cast<MainWindow*>(parentWidget()))
        addItems(mainWindow);
    else if (auto* textWindow = qobject_cast<TextWindow*>(parentWidget()))
        addItems(textWindow);
}

template <typename Window>
void FileMenu::addItems(Window* window)
{
    setTitle(tr("&File"));
    window->menuBar()->addMenu(this);
    // Removes what an earlier call added, so the pointers below always end up on the current
    // items.
    clear();

    WindowManagerApplication* app = wmApp();
    auto item = [this](const QString& text, const QString& key) {
        QAction* action = addAction(text);
        action->setShortcut(QKeySequence(key));
        return action;
    };

    newItem = item(tr("&New Text Editor"), tr("CTRL+N", "File--New Cmd key"));
    newRichTextItem = item(tr("New Rich &Text"), tr("CTRL+META+N", "File--New Rich Text Cmd key"));
    openItem = item(tr("&Open..."), tr("CTRL+O", "File--Open Cmd key"));
    addSeparator();
    closeItem = item(tr("&Close"), tr("CTRL+W", "File--Close Cmd key"));
    saveItem = item(tr("&Save"), tr("CTRL+S", "File--Save Cmd key"));
    saveAsItem = item(tr("Save &As..."), tr("CTRL+Shift+S", "File--Save As Cmd key"));
    revertItem = item(tr("&Revert to Saved"), tr("CTRL+Shift+U", "File--Revert Cmd key"));
    addSeparator();
    pageSetupItem = item(tr("Pa&ge Setup..."), tr("CTRL+Shift+P", "File--Page Setup Cmd key"));
    printItem = item(tr("&Print..."), tr("CTRL+P", "File--Print Cmd key"));
    quitItem = item(tr("&Quit"), tr("CTRL+Q", "File--Quit Cmd key"));

    // Without an application object these four items still appear but do nothing when triggered.
    if (app) {
        // qOverload<>() selects the overload without parameters; the checked flag that triggered()
        // carries is dropped.
        connect(newItem, &QAction::triggered, app,
                qOverload<>(&WindowManagerApplication::createTextWindow));
        connect(newRichTextItem, &QAction::triggered, app,
                qOverload<>(&WindowManagerApplication::createRichTextWindow));
        connect(openItem, &QAction::triggered, app, &WindowManagerApplication::choose);
        // Quitting asks each window to close in turn, so a window that refuses its close event
        // keeps the program running.
        connect(quitItem, &QAction::triggered, app, &QApplication::closeAllWindows);
    }
    connect(closeItem, &QAction::triggered, window, &Window::closeWindow);
    connect(saveItem, &QAction::triggered, window, qOverload<>(&Window::save));
    connect(saveAsItem, &QAction::triggered, window, qOverload<>(&Window::saveAs));
    connect(revertItem, &QAction::triggered, window, &Window::revert);
    connect(pageSetupItem, &QAction::triggered, window, &Window::pageSetup);
    connect(printItem, &QAction::triggered, window, &Window::print);

    connect(this, &QMenu::aboutToShow, this, &FileMenu::updateFileMenu, Qt::UniqueConnection);
    connect(this, &FileMenu::getActiveTextWindowForFileMenu, window, &Window::setActiveTextWindowForFileMenu,
            Qt::UniqueConnection);
    updateFileMenu();
}

void FileMenu::updateFileMenu()
{
    emit getActiveTextWindowForFileMenu();
    // Covers a menu with no active window as well as one whose items have not been created.
    if (!activeTextWindow || !saveItem || !revertItem)
        return;
    const bool modified = activeTextWindow->editor->document()->isModified();
    saveItem->setEnabled(modified);
    // Revert needs both changes to discard and a file to go back to: a modified text without such
    // a file gets Save but not Revert.
    revertItem->setEnabled(modified && activeTextWindow->revertFileExists());
}
