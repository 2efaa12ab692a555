/*
 * Builds the main window's menu bar and passes its commands on to the text window in front. Each
 * command looks up the workspace's current window at the moment it is called and does nothing, or
 * returns false, when that is not an editor text window. When another window comes to the front,
 * followWorkspaceWindow() rebinds the find engine and refreshes the Edit and Format menus.
 * createMenus() has to run before either menu pointer can be used, so the other methods test them
 * for null.
 */
#include "framework/VesEditorMainWindow.h"

#include "framework/EditMenu.h"
#include "framework/FileMenu.h"
#include "framework/HelpMenu.h"
#include "framework/TextFormatMenu.h"
#include "framework/TextSearch.h"
#include "framework/VesEditorTextWindow.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

// Kept beside gMainWindow: text windows compare the two to learn whether the main window in use
// has Edit and Format menus to share.
VesEditorMainWindow* gVesEditorMainWindow = nullptr;

namespace {

// A command of the main window goes to the workspace's current editor text
// window; with none, nothing happens.
template <typename... Args>
void forwardTo(VesEditorTextWindow* window, void (VesEditorTextWindow::*command)(Args...), Args... args)
{
    // Args is deduced from the member pointer and from the values alike, so both must agree
    // exactly: textSize() passes an int because the window's slot takes an int.
    if (window)
        (window->*command)(args...);
}

} // namespace

VesEditorMainWindow::VesEditorMainWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : MainWindow(parent, name, flags)
{
}

VesEditorMainWindow::~VesEditorMainWindow()
{
    // The pointers are reset after deletion so that nothing running later in the teardown finds a
    // dead menu through them.
    delete editMenu;
    editMenu = nullptr;
    delete formatMenu;
    formatMenu = nullptr;
    // Another main window may have been registered in the meantime; its pointer must stay.
    if (gVesEditorMainWindow == this)
        gVesEditorMainWindow = nullptr;
}

void VesEditorMainWindow::createMenus()
{
    // The menus are created in the order File, Edit, Search, Format, Window, Help. Search and
    // Window come from the find engine and the window manager and are left out when those do not
    // exist.
    fileMenu = new FileMenu(this, QStringLiteral("fileMenu"));
    fileMenu->initialize();
    editMenu = new EditMenu(this, QStringLiteral("editMenu"));
    editMenu->initialize();
    if (gTextSearch)
        gTextSearch->addSearchMenu(this);
    formatMenu = new TextFormatMenu(this, QStringLiteral("formatMenu"));
    formatMenu->initialize();
    if (gWindowManager)
        gWindowManager->addWindowMenu(this);
    helpMenu = new HelpMenu(this, QStringLiteral("helpMenu"));
    WindowManagerApplication* app = wmApp();
    helpMenu->initialize(app ? app->layerApplicationName() : QString());

    // The unique connection keeps a second createMenus() call from making followWorkspaceWindow()
    // run twice per activation.
    if (workspace)
        connect(workspace, &QMdiArea::subWindowActivated, this, &VesEditorMainWindow::followWorkspaceWindow,
                Qt::UniqueConnection);
}

void VesEditorMainWindow::followWorkspaceWindow()
{
    if (!workspace)
        return;
    QMdiSubWindow* current = workspace->currentSubWindow();
    // A null activation (the workspace losing focus to another top-level
    // window, such as the find dialog) changes nothing.
    if (!current && !workspace->subWindowList().isEmpty())
        return;
    // Here current is null only when the workspace has no windows left, and the find engine is
    // then detached instead of keeping the editor of a closed window.
    if (gTextSearch)
        gTextSearch->setTextEditor(current ? current->widget() : nullptr);
    // The items' shortcuts follow the window now in front.
    if (editMenu)
        editMenu->updateEditMenu();
    if (formatMenu)
        formatMenu->updateFormatMenu();
}

void VesEditorMainWindow::addMenus(QWidget* window)
{
    // A window inside the workspace connects itself to this window's menus in createMenus(); other
    // kinds of window are ignored.
    if (auto* textWindow = qobject_cast<VesEditorTextWindow*>(window))
        textWindow->createMenus();
}

void VesEditorMainWindow::removeMenus(QWidget* window)
{
    if (auto* textWindow = qobject_cast<VesEditorTextWindow*>(window))
        textWindow->clearMenus();
}

VesEditorTextWindow* VesEditorMainWindow::activeEditorWindow() const
{
    // The cast gives null both for no current window and for one of another kind, so callers need
    // a single test.
    return qobject_cast<VesEditorTextWindow*>(activeWorkspaceWindow());
}

void VesEditorMainWindow::closeEvent(QCloseEvent* event)
{
    // The base decides first, since the test below needs both its verdict on the event and its
    // change to gMainWindow.
    MainWindow::closeEvent(event);
    // The base lets go of gMainWindow when it closes outside a quit.
    if (event->isAccepted() && gMainWindow != this && gVesEditorMainWindow == this)
        gVesEditorMainWindow = nullptr;
}

bool VesEditorMainWindow::save()
{
    if (VesEditorTextWindow* window = activeEditorWindow())
        return window->save();
    // False tells the caller that nothing was saved, the same answer as for a failed or cancelled
    // save.
    return false;
}

bool VesEditorMainWindow::saveAs()
{
    // Passing true makes the window ask for a name.
    if (VesEditorTextWindow* window = activeEditorWindow())
        return window->saveAs(true);
    return false;
}

void VesEditorMainWindow::setActiveTextWindowForEditMenu()
{
    // This may store null, which clears a text window left from an earlier call.
    if (editMenu)
        editMenu->activeTextWindow = activeEditorWindow();
}

void VesEditorMainWindow::setActiveTextWindowForFormatMenu()
{
    if (formatMenu)
        formatMenu->activeTextWindow = activeEditorWindow();
}

void VesEditorMainWindow::editUndo()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::editUndo);
}

void VesEditorMainWindow::editRedo()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::editRedo);
}

void VesEditorMainWindow::editCut()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::editCut);
}

void VesEditorMainWindow::editCopy()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::editCopy);
}

void VesEditorMainWindow::editPaste()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::editPaste);
}

void VesEditorMainWindow::editDelete()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::editDelete);
}

void VesEditorMainWindow::editSelectAll()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::editSelectAll);
}

void VesEditorMainWindow::makeDefaultFormat()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::makeDefaultFormat);
}

void VesEditorMainWindow::textBold()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::textBold);
}

void VesEditorMainWindow::textItalic()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::textItalic);
}

void VesEditorMainWindow::textUnderline()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::textUnderline);
}

void VesEditorMainWindow::textSizeIncrement()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::textSizeIncrement);
}

void VesEditorMainWindow::textSizeDecrement()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::textSizeDecrement);
}

void VesEditorMainWindow::textSize(int size)
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::textSize, size);
}

void VesEditorMainWindow::textFamily()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::textFamily);
}

void VesEditorMainWindow::setTextColor()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::setTextColor);
}

void VesEditorMainWindow::setPaperColor()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::setPaperColor);
}

void VesEditorMainWindow::blockIndentRight()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::blockIndentRight);
}

void VesEditorMainWindow::blockIndentLeft()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::blockIndentLeft);
}

void VesEditorMainWindow::repairText()
{
    forwardTo(activeEditorWindow(), &VesEditorTextWindow::repairText);
}

void VesEditorMainWindow::textAppearancePreferences(bool allowDefault)
{
    // The window's slot is overloaded, so the bool version has to be picked explicitly before its
    // address can be taken.
    forwardTo(activeEditorWindow(), qOverload<bool>(&VesEditorTextWindow::textAppearancePreferences), allowDefault);
}

void VesEditorMainWindow::textAppearancePreferences()
{
    // True lets the dialog offer to make the settings the defaults for new windows.
    textAppearancePreferences(true);
}
