#include "framework/TextWindow.h"

#include "framework/FileMenu.h"
#include "framework/HelpMenu.h"
#include "framework/MainWindow.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QStatusBar>
#include <QTextCursor>

TextWindow::TextWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);

    editor = new VesEditorEdit(this, name);
    editor->setFocus();
    editor->setAcceptRichText(false);
    // A selection stays highlighted while the window is inactive.
    QPalette palette = editor->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colorRole = QPalette::ColorRole(role);
        palette.setBrush(QPalette::Inactive, colorRole, palette.brush(QPalette::Active, colorRole));
    }
    editor->setPalette(palette);
    setCentralWidget(editor);
    statusBar()->showMessage(tr("Ready"), 4000);

    // Inside the workspace the window gets its frame before it is placed.
    if (auto* workspace = qobject_cast<QMdiArea*>(parent))
        workspace->addSubWindow(this);
    if (gWindowManager)
        gWindowManager->newWindowToManage(this, true);
}

TextWindow::~TextWindow()
{
    if (gWindowManager)
        gWindowManager->windowClosing(this);
    // Closed or deleted on its own, the window would leave an empty frame in
    // the workspace. (A frame that is itself being destroyed no longer casts.)
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->deleteLater();
    delete fileMenu;
    fileMenu = nullptr;
    delete helpMenu;
    helpMenu = nullptr;
    delete printer;
    printer = nullptr;
}

void TextWindow::createMenus()
{
    FileMenu* menu = nullptr;
    const bool inWorkspace = WindowManager::frameOf(this) != this;
    if (inWorkspace && gMainWindow && gMainWindow->fileMenu) {
        // The main window's File menu serves a window in its workspace.
        menu = gMainWindow->fileMenu;
        menu->updateFileMenu();
    } else {
        if (fileMenu)
            clearMenus();
        fileMenu = new FileMenu(this, QStringLiteral("fileMenu"));
        fileMenu->initialize();
        if (gWindowManager)
            gWindowManager->addWindowMenu(this);
        helpMenu = new HelpMenu(this, QStringLiteral("helpMenu"));
        WindowManagerApplication* app = wmApp();
        helpMenu->initialize(app ? app->layerApplicationName() : QString());
        menuBar()->show();
        menu = fileMenu;
    }
    connect(this, &TextWindow::fileMenuChanged, menu, &FileMenu::updateFileMenu, Qt::UniqueConnection);
    connect(editor, &QTextEdit::textChanged, menu, &FileMenu::updateFileMenu, Qt::UniqueConnection);
}

void TextWindow::clearMenus()
{
    menuBar()->clear();
    menuBar()->hide();
    delete fileMenu;
    fileMenu = nullptr;
    delete helpMenu;
    helpMenu = nullptr;
}

void TextWindow::initializeTextEditSettings()
{
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::Start);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
}

void TextWindow::readTextEditSettings()
{
    initializeTextEditSettings();
}

bool TextWindow::writeToFile(QFile& file)
{
    // Writing text files is not available yet: nothing is written.
    Q_UNUSED(file);
    return false;
}

bool TextWindow::revertFileExists() const
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

void TextWindow::showMaximized()
{
    QPointer<TextWindow> self(this);
    QWidget* frame = WindowManager::frameOf(this);
    if (frame == this)
        QMainWindow::showMaximized();
    else
        frame->showMaximized();
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
    if (self && gWindowManager)
        gWindowManager->forceOnscreen(this);
}

void TextWindow::showNormal()
{
    QPointer<TextWindow> self(this);
    QWidget* frame = WindowManager::frameOf(this);
    if (frame == this)
        QMainWindow::showNormal();
    else
        frame->showNormal();
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
    if (self && gWindowManager)
        gWindowManager->forceOnscreen(this);
}

bool TextWindow::save()
{
    // Saving is not available yet: never report a file as saved.
    return false;
}

bool TextWindow::saveAs()
{
    return saveAs(true);
}

bool TextWindow::saveAs(bool askForName)
{
    Q_UNUSED(askForName);
    return false;
}

void TextWindow::readFromFile(QFile& file)
{
    Q_UNUSED(file);
}

void TextWindow::print()
{
}

void TextWindow::pageSetup()
{
}

void TextWindow::revert()
{
}

void TextWindow::closeWindow()
{
    WindowManager::frameOf(this)->close();
}

void TextWindow::setActiveTextWindowForFileMenu()
{
    if (fileMenu)
        fileMenu->activeTextWindow = this;
}

void TextWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Deletion comes later; the window leaves every list now.
    if (gWindowManager)
        gWindowManager->windowClosing(this);
}

void TextWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (gWindowManager && isVisible())
        gWindowManager->textWindowSize = size();
}

void TextWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        windowActivationChange(!isActiveWindow());
}

void TextWindow::windowActivationChange(bool oldActive)
{
    // Inside the workspace the workspace reports activation instead.
    if (gWindowManager && !oldActive && isWindow())
        gWindowManager->windowActivated(this);
}
