/*
 * Assembles the menu bars of the calculator's windows, supplies their File and Help menus and
 * opens links with a warning on failure. fillCalculatorMenuBar empties the bar and lets each menu
 * add itself in turn, then finishMenuBar adds Window and Help and has the program menus inserted
 * before them. The menu objects outlive a refill, while the File menu's items are made anew each
 * time. The File menu learns which text window is active by emitting a signal that the connected
 * window answers through activeTextWindow.
 */
#include "calculator/VesCalcMenus.h"

#include "calculator/AboutVesCalcDialog.h"
#include "calculator/ProgramManager.h"
#include "calculator/VesCalcApplication.h"
#include "calculator/VesCalcTextWindow.h"
#include "framework/EditMenu.h"
#include "framework/MainWindow.h"
#include "framework/PlatformUtilities.h"
#include "framework/TextFormatMenu.h"
#include "framework/TextSearch.h"
#include "framework/TextWindow.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"

#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QTextDocument>

namespace CalcLinks {

const char* const kDocumentationUrl = "https://vespolar.org/vescalculator/documentation.html";
const char* const kSupportMailUrl = "mailto:support@vespolar.org?SUBJECT=A question about Vespolar";
const char* const kMakerUrl = "https://vespolar.org";
const char* const kDownloadUrl = "https://vespolar.org/download";
const char* const kQtUrl = "https://www.qt.io";

Launcher& launcher()
{
    // One function object lives for the whole run and is returned by reference, so assigning to
    // launcher() changes what every later open() calls.
    static Launcher current = [](const QString& url, QWidget* parent) { return launch_url(url, parent); };
    return current;
}

int open(const QString& url, QWidget* parent)
{
    // Calling an empty std::function throws, so an empty launcher gives -1 instead, which
    // openOrWarn reports like any other nonzero result.
    return launcher() ? launcher()(url, parent) : -1;
}

void openOrWarn(const QString& url, QWidget* parent)
{
    if (open(url, parent) == 0)
        return;
    // A document is handed over as "file://" and its path as it is, so the path is what follows.
    const QLatin1String file("file://");
    QString text;
    if (url.startsWith(QLatin1String("mailto:")))
        text = QCoreApplication::translate("CalcLinks", "No mail program could be started to write to\n%1").arg(url);
    else if (url.startsWith(file))
        text = QCoreApplication::translate("CalcLinks", "No program could be started to open\n%1")
                   .arg(QDir::toNativeSeparators(url.mid(file.size())));
    else
        text = QCoreApplication::translate("CalcLinks", "No web browser could be started to show\n%1").arg(url);
    const QString caption = QCoreApplication::translate("CalcLinks", "Warning");
    if (WindowManagerApplication* app = wmApp())
        app->warning(parent, caption, text);
}

} // namespace CalcLinks

void insertProgramMenus(QMenuBar* menuBar)
{
    if (!menuBar || !gProgramManager)
        return;
    for (QMenu* menu : gProgramManager->menus) {
        if (!menu)
            continue;
        menu->setTitle(menu->objectName());
        // The entries are read again on each pass because the bar grows. With File, Edit, Window,
        // Help the first menu goes before index 2; the next pass sees five entries and uses index
        // 3, which is again Window, so the menus keep their list order. With fewer than two
        // entries the null position appends.
        const QList<QAction*> entries = menuBar->actions();
        QAction* before = entries.size() >= 2 ? entries.at(entries.size() - 2) : nullptr;
        menuBar->insertMenu(before, menu);
    }
}

// ---- File menu ----

VesCalcFileMenu::VesCalcFileMenu(QWidget* parent, const QString& name)
    : FileMenu(parent, name)
{
}

void VesCalcFileMenu::initialize()
{
    // The parent's type decides which window the items act on; with any other parent the menu
    // stays empty and is not put in a bar.
    if (auto* mainWindow = qobject_cast<MainWindow*>(parentWidget()))
        addItems(mainWindow);
    else if (auto* textWindow = qobject_cast<TextWindow*>(parentWidget()))
        addItems(textWindow);
}

bool VesCalcFileMenu::activeIsLog() const
{
    auto* window = qobject_cast<VesCalcTextWindow*>(activeTextWindow.data());
    return window && window->isLogWindow();
}

// Rebuilds the menu for either window type, which must offer the same slots. clear() deletes the
// old actions and their connections with them, so connecting the new items on every refill does
// not make one click act twice.
template <typename Window>
void VesCalcFileMenu::addItems(Window* window)
{
    // The window is connected to this signal only further down, so on a first fill the answer may
    // be missing here. The updateFileMenu call at the end asks again and corrects the Close item.
    emit getActiveTextWindowForFileMenu();
    const bool log = activeIsLog();

    setTitle(tr("&File"));
    window->menuBar()->addMenu(this);
    clear();

    auto item = [this](const QString& text, const QString& key) {
        QAction* action = addAction(text);
        action->setShortcut(QKeySequence(key));
        return action;
    };

    newItem = item(tr("&New Text Editor"), tr("CTRL+N", "File--New Cmd key"));
    newRichTextItem = item(tr("New Rich &Text"), tr("CTRL+META+N", "File--New Rich Text Cmd key"));
    openItem = item(tr("&Open..."), tr("CTRL+O", "File--Open Cmd key"));
    addSeparator();
    closeItem = item(log ? tr("Can't Close Log Window") : tr("&Close"), tr("CTRL+W", "File--Close Cmd key"));
    saveItem = item(tr("&Save"), tr("CTRL+S", "File--Save Cmd key"));
    saveAsItem = item(tr("Save &As..."), tr("CTRL+Shift+S", "File--Save As Cmd key"));
    revertItem = item(tr("&Revert to Saved"), tr("CTRL+Shift+U", "File--Revert Cmd key"));
    addSeparator();
    pageSetupItem = item(tr("Pa&ge Setup..."), tr("CTRL+Shift+P", "File--Page Setup Cmd key"));
    printItem = item(tr("&Print..."), tr("CTRL+P", "File--Print Cmd key"));
    quitItem = item(tr("&Quit"), tr("CTRL+Q", "File--Quit Cmd key"));

    if (WindowManagerApplication* app = wmApp()) {
        // qOverload<>() picks the variant without arguments, so the checked flag of triggered is
        // dropped and not taken for a parameter.
        connect(newItem, &QAction::triggered, app, qOverload<>(&WindowManagerApplication::createTextWindow));
        connect(newRichTextItem, &QAction::triggered, app,
                qOverload<>(&WindowManagerApplication::createRichTextWindow));
        connect(openItem, &QAction::triggered, app, &WindowManagerApplication::choose);
    }
    if (VesCalcApplication* app = calcApp())
        connect(quitItem, &QAction::triggered, app, &VesCalcApplication::quitViaMenu);
    connect(closeItem, &QAction::triggered, window, &Window::closeWindow);
    connect(saveItem, &QAction::triggered, window, qOverload<>(&Window::save));
    connect(saveAsItem, &QAction::triggered, window, qOverload<>(&Window::saveAs));
    connect(revertItem, &QAction::triggered, window, &Window::revert);
    connect(pageSetupItem, &QAction::triggered, window, &Window::pageSetup);
    connect(printItem, &QAction::triggered, window, &Window::print);

    // These two connections join objects that survive a refill, so without UniqueConnection each
    // refill would add another call.
    connect(this, &QMenu::aboutToShow, this, &VesCalcFileMenu::updateFileMenu, Qt::UniqueConnection);
    connect(this, &FileMenu::getActiveTextWindowForFileMenu, window, &Window::setActiveTextWindowForFileMenu,
            Qt::UniqueConnection);
    updateFileMenu();
}

void VesCalcFileMenu::updateFileMenu()
{
    emit getActiveTextWindowForFileMenu();
    auto* window = qobject_cast<VesCalcTextWindow*>(activeTextWindow.data());
    // With no calculator text window active, or before the items exist, everything keeps its last
    // state.
    if (!window || !saveItem || !revertItem || !closeItem)
        return;
    const bool modified = window->editor->document()->isModified();
    saveItem->setEnabled(modified);
    const bool log = window->isLogWindow();
    // Revert needs unsaved changes, a file to go back to and a window other than the log. A
    // modified log window therefore has Save enabled but Revert and Close disabled.
    revertItem->setEnabled(!log && modified && window->revertFileExists());
    closeItem->setEnabled(!log);
    closeItem->setText(log ? tr("Can't Close Log Window") : tr("&Close"));
}

// ---- Help menu ----

VesCalcHelpMenu::VesCalcHelpMenu(QWidget* parent, const QString& name)
    : HelpMenu(parent, name)
{
}

void VesCalcHelpMenu::initialize(QString applicationName)
{
    if (!beginMenu(applicationName))
        return;

    QAction* documentationItem = addAction(appName + tr(" Documentation"));
    connect(documentationItem, &QAction::triggered, this, &VesCalcHelpMenu::documentation);
    addSeparator();
    QAction* mailItem = addAction(tr("E-mail Tech Support"));
    connect(mailItem, &QAction::triggered, this, &VesCalcHelpMenu::contact_tech_support);
    QAction* aboutItem = addAction(tr("About"));
    aboutItem->setShortcut(QKeySequence(Qt::Key_F1));
    connect(aboutItem, &QAction::triggered, this, &VesCalcHelpMenu::about);
}

void VesCalcHelpMenu::documentation()
{
    CalcLinks::openOrWarn(QString::fromLatin1(CalcLinks::kDocumentationUrl));
}

void VesCalcHelpMenu::contact_tech_support()
{
    CalcLinks::openOrWarn(QString::fromLatin1(CalcLinks::kSupportMailUrl));
}

void VesCalcHelpMenu::about()
{
    // The dialog has no parent to delete it and show() returns at once, so WA_DeleteOnClose frees
    // it. That also holds when the shortcut ends it through reject().
    auto* dialog = new AboutVesCalcDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setObjectName(QStringLiteral("AboutWindow"));
    dialog->setModal(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* close = new QShortcut(QKeySequence(tr("CTRL+W", "Standard 'Close' Cmd key")), dialog);
    connect(close, &QShortcut::activated, dialog, &QDialog::reject);
    dialog->show();
}

void fillCalculatorMenuBar(QMainWindow* window, FileMenu* fileMenu, EditMenu* editMenu,
                           TextFormatMenu* formatMenu, HelpMenu* helpMenu,
                           const std::function<void()>& addAfterFormatMenu)
{
    // Clearing takes the menus off the bar without deleting them, as they belong to their parents.
    // The order of the calls below is the order in the bar.
    window->menuBar()->clear();
    if (fileMenu)
        fileMenu->initialize();
    if (editMenu)
        editMenu->initialize();
    if (gTextSearch)
        gTextSearch->addSearchMenu(window);
    if (formatMenu)
        formatMenu->initialize();
    if (addAfterFormatMenu)
        addAfterFormatMenu();
    finishMenuBar(window, helpMenu);
}

void finishMenuBar(QMainWindow* window, HelpMenu* helpMenu)
{
    if (gWindowManager)
        gWindowManager->addWindowMenu(window);
    if (helpMenu) {
        WindowManagerApplication* app = wmApp();
        helpMenu->initialize(app ? app->layerApplicationName() : QString());
    }
    // Must come last: the insertion point is counted from the end of the bar, so Window and Help
    // have to be in place already.
    insertProgramMenus(window->menuBar());
}
