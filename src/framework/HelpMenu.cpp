#include "framework/HelpMenu.h"

#include "framework/WindowManagerApplication.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>

namespace {

// Runs a toolkit box inside the modal-dialog protocol.
template <typename Show>
void runModal(Show show)
{
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    show();
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}

} // namespace

HelpMenu::HelpMenu(QWidget* parent, const QString& name)
    : QMenu(parent)
{
    setObjectName(name);
}

QMainWindow* HelpMenu::beginMenu(const QString& applicationName)
{
    appName = applicationName;
    auto* mainWindow = qobject_cast<QMainWindow*>(parentWidget());
    if (!mainWindow)
        return nullptr;
    setTitle(tr("&Help"));
    mainWindow->menuBar()->addMenu(this);
    clear();
    return mainWindow;
}

void HelpMenu::initialize(QString applicationName)
{
    if (!beginMenu(applicationName))
        return;

    QAction* aboutItem = addAction(tr("About"));
    aboutItem->setShortcut(QKeySequence(Qt::Key_F1));
    connect(aboutItem, &QAction::triggered, this, &HelpMenu::about);
    QAction* preferencesItem = addAction(tr("Preferences..."));
    connect(preferencesItem, &QAction::triggered, this, &HelpMenu::preferences);

    // An informative first item that does nothing.
    auto* noHelpItem = new QAction(tr("No help available for ") + appName, this);
    insertAction(aboutItem, noHelpItem);
}

void HelpMenu::about()
{
    const QString text =
        appName + tr(" is built on a window framework with a custom Window menu and an Arrange dialog.");
    runModal([&] { QMessageBox::about(nullptr, appName, text); });
}

void HelpMenu::preferences()
{
    const QString text = tr("No preferences available for ") + appName;
    runModal([&] { QMessageBox::about(nullptr, tr("Preferences"), text); });
}
