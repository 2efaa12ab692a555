#include "framework/MainWindow.h"

#include "framework/FileMenu.h"
#include "framework/HelpMenu.h"
#include "framework/TextWindow.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"

#include <QCloseEvent>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>

MainWindow* gMainWindow = nullptr;

MainWindow::MainWindow(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setObjectName(name);
}

MainWindow::~MainWindow()
{
    // The workspace reports activations while the base class tears it down.
    if (workspace)
        disconnect(workspace, nullptr, this, nullptr);
    delete fileMenu;
    fileMenu = nullptr;
    delete helpMenu;
    helpMenu = nullptr;
    if (gMainWindow == this)
        gMainWindow = nullptr;
}

void MainWindow::createWorkspace()
{
    if (workspace)
        return;
    auto* box = new QFrame(this);
    box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    workspace = new QMdiArea(box);
    workspace->setObjectName(QStringLiteral("workspace"));
    layout->addWidget(workspace);
    setCentralWidget(box);
    connect(workspace, &QMdiArea::subWindowActivated, this, &MainWindow::workspaceWindowActivated);
}

void MainWindow::createMenus()
{
    fileMenu = new FileMenu(this, QStringLiteral("fileMenu"));
    fileMenu->initialize();
    if (gWindowManager)
        gWindowManager->addWindowMenu(this);
    helpMenu = new HelpMenu(this, QStringLiteral("helpMenu"));
    WindowManagerApplication* app = wmApp();
    helpMenu->initialize(app ? app->layerApplicationName() : QString());
}

void MainWindow::addMenus(QWidget* window)
{
    if (auto* textWindow = qobject_cast<TextWindow*>(window))
        textWindow->createMenus();
}

void MainWindow::removeMenus(QWidget* window)
{
    if (auto* textWindow = qobject_cast<TextWindow*>(window))
        textWindow->clearMenus();
}

QWidget* MainWindow::activeWorkspaceWindow() const
{
    if (!workspace)
        return nullptr;
    QMdiSubWindow* current = workspace->currentSubWindow();
    return current ? current->widget() : nullptr;
}

TextWindow* MainWindow::activeTextWindow() const
{
    QWidget* window = activeWorkspaceWindow();
    auto* textWindow = qobject_cast<TextWindow*>(window);
    if (textWindow && gWindowManager && gWindowManager->isATextWindow(textWindow))
        return textWindow;
    return nullptr;
}

bool MainWindow::save()
{
    if (TextWindow* window = activeTextWindow())
        return window->save();
    return false;
}

bool MainWindow::saveAs()
{
    if (TextWindow* window = activeTextWindow())
        return window->saveAs(true);
    return false;
}

void MainWindow::revert()
{
    if (TextWindow* window = activeTextWindow())
        window->revert();
}

void MainWindow::print()
{
    if (TextWindow* window = activeTextWindow())
        window->print();
}

void MainWindow::closeWindow()
{
    if (TextWindow* window = activeTextWindow())
        window->closeWindow();
}

void MainWindow::setActiveTextWindowForFileMenu()
{
    if (fileMenu)
        fileMenu->activeTextWindow = activeTextWindow();
}

void MainWindow::pageSetup()
{
    if (TextWindow* window = activeTextWindow())
        window->pageSetup();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Each workspace window closes through its own handler first (a modified
    // text asks to be saved); one that refuses keeps the main window open.
    if (workspace) {
        bool refused = false;
        const QList<QMdiSubWindow*> subWindows = workspace->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = subWindows.crbegin(); it != subWindows.crend(); ++it) {
            QPointer<QMdiSubWindow> subWindow = *it;
            if (subWindow && !subWindow->close())
                refused = true;
        }
        if (refused) {
            event->ignore();
            return;
        }
    }

    // During a quit the quit command still needs the main window.
    WindowManagerApplication* app = wmApp();
    if (!(app && app->quitting) && gMainWindow == this)
        gMainWindow = nullptr;
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    if (gWindowManager)
        gWindowManager->mainWindowSize = size();
    QMainWindow::resizeEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    // The frame position, which is what move() takes back next time.
    if (gWindowManager)
        gWindowManager->mainWindowPosition = pos();
    QMainWindow::moveEvent(event);
}

void MainWindow::workspaceWindowActivated(QMdiSubWindow* subWindow)
{
    // A null activation (the workspace losing focus) changes nothing.
    if (subWindow && subWindow->widget() && gWindowManager)
        gWindowManager->windowActivated(subWindow->widget());
}
