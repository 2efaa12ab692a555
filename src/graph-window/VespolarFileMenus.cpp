// The graph File, text File and Edit menus, and the graph menu bar.

#include "graph-window/VespolarMenus.h"

#include "calculator/VesCalcTextWindow.h"
#include "data/GraphDocument.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-window/GraphMenuItems.h"
#include "graph-window/GraphWindow.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <utility>

using GraphMenuItems::add;

namespace {

// Returned as a plain QObject because the menu items name their application slots by string, so no
// application header is needed here.
QObject* application()
{
    return QCoreApplication::instance();
}

} // namespace

// ---- graph File menu ----

VespolarFileMenu::VespolarFileMenu(QWidget* parent, const QString& name)
    : VesCalcFileMenu(parent, name)
{
}

// Builds the items, wires the updates and sets the first enabled states. fillGraphMenuBar calls it
// each time it fills the bar, so it has to cope with being run again on the same menu.
void VespolarFileMenu::initialize()
{
    QMainWindow* window = GraphMenuItems::begin(this, tr("&File"));
    if (!window)
        return;
    // Items that work without a graph go to the application, the others to this menu's window.
    // Slots are given as strings, so the compiler will not notice when one is renamed in the
    // receiver.
    QObject* app = application();

    addApplicationItems(tr("New Ric&h Text"));
    addSeparator();
    // The second tr() argument is part of the lookup key for translations: after a change to it,
    // an entry stored under the old comment is no longer found.
    closeItem = add(this, tr("&Close"), QKeySequence(tr("CTRL+W", "File--Close Cmd key")), window, "closeWindow");
    saveItem = add(this, tr("&Save"), QKeySequence(tr("CTRL+S", "File--Save Cmd key")), window, "save");
    saveAsItem = add(this, tr("Save &As..."), QKeySequence(tr("CTRL+Shift+S", "File--Save As Cmd key")), window,
                     "saveAs");
    exportItem = add(this, tr("&Export..."), QKeySequence(tr("CTRL+E", "File--Export Cmd key")), window,
                     "exportGraph");
    revertItem = add(this, tr("&Revert to Saved"), QKeySequence(tr("CTRL+Shift+U", "File--Revert Cmd key")), window,
                     "revert");
    addSeparator();
    extractStimulusProtocolItem = add(this, tr("Extract Stimulus Protocol"), QKeySequence(), window,
                                      "extractStimulusProtocol");
    addSeparator();
    pageSetupItem = add(this, tr("Pa&ge Setup..."), QKeySequence(tr("CTRL+Shift+P", "File--Page Setup Cmd key")),
                        window, "pageSetup");
    // On macOS Qt reads CTRL as the Command key and META as the Control key.
    pageLayoutItem = add(this, tr("Page La&yout..."),
                         QKeySequence(tr("CTRL+Shift+META+P", "File--Page Layout Cmd key")), window, "pageLayout");
    printItem = add(this, tr("&Print..."), QKeySequence(tr("CTRL+P", "File--Print Cmd key")), window, "print");
    quitItem = add(this, tr("&Quit"), QKeySequence(tr("CTRL+Q", "File--Quit Cmd key")), app, "quitViaMenu");

    // UniqueConnection keeps a repeated initialize from adding a second connection, which would
    // run the update twice each time the menu opens.
    connect(this, &QMenu::aboutToShow, this, &VespolarFileMenu::updateFileMenu, Qt::UniqueConnection);
    // Has to precede the first update, which asks for the graph window through this signal.
    GraphMenuItems::connectRequest(this, "getActiveGraphWindowForFileMenu()", window,
                                   "setActiveGraphWindowForFileMenu()");
    // Shortcuts work without the menu ever being opened, so the states must be right before the
    // first aboutToShow.
    updateFileMenu();
}

// The caller supplies the rich text label and with it the mnemonic letter; the graph menu passes
// one that underlines the h.
void VespolarFileMenu::addApplicationItems(const QString& richTextText)
{
    QObject* app = application();
    newGraphItem = add(this, tr("&New Graph"), QKeySequence(tr("CTRL+N", "File--New Graph Cmd key")), app,
                       "newGraphWindow");
    newItem = add(this, tr("New &Text Editor"), QKeySequence(tr("CTRL+SHIFT+N", "File--New Text Cmd key")), app,
                  "createTextWindow");
    newRichTextItem = add(this, richTextText, QKeySequence(tr("CTRL+META+N", "File--New Rich Text Cmd key")), app,
                          "createRichTextWindow");
    openItem = add(this, tr("&Open..."), QKeySequence(tr("CTRL+O", "File--Open Cmd key")), app, "choose");
    // The Export comment on Import's key is kept as it has always been.
    importItem = add(this, tr("&Import..."), QKeySequence(tr("CTRL+Shift+I", "File--Export Cmd key")), app,
                     "importGraph");
}

// Asks for the current graph window, then sets Save, Revert and Extract Stimulus Protocol from its
// document.
void VespolarFileMenu::updateFileMenu()
{
    // The receiver must answer during the emit by setting activeGraphWindow, because the next line
    // already reads it. A queued connection would deliver the answer too late.
    emit getActiveGraphWindowForFileMenu();
    GraphWindow* window = activeGraphWindow;
    // Without a window the items keep their earlier states. The saveItem test covers a call made
    // before initialize has created the items.
    if (!window || !saveItem)
        return;
    const GraphDocument* document = window->document;
    // A window without a document counts as unchanged, which disables Save and Revert and hides
    // the protocol item below.
    const bool changed = document && document->changeCount() > 0;
    saveItem->setEnabled(changed);
    // With a change count of 0 both items are off and the file is not looked for. With a count of
    // 3 Save is on, and Revert is on only if the file to go back to exists.
    revertItem->setEnabled(changed && window->revertFileExists());
    extractStimulusProtocolItem->setVisible(document && document->stimulusProtocolAvailable);
}

// ---- text File menu ----

VespolarTextFileMenu::VespolarTextFileMenu(QWidget* parent, const QString& name)
    : VesCalcFileMenu(parent, name)
{
}

// Differs from the graph menu in its order: the text window has to be known before the items are
// made, because the Close label depends on it.
void VespolarTextFileMenu::initialize()
{
    QMainWindow* window = GraphMenuItems::parentMainWindow(this);
    if (!window)
        return;
    GraphMenuItems::connectRequest(this, "getActiveTextWindowForFileMenu()", window,
                                   "setActiveTextWindowForFileMenu()");
    emit getActiveTextWindowForFileMenu();
    // The cast gives null for no window and for a window of another type; both then get the
    // ordinary Close label.
    const auto* target = qobject_cast<VesCalcTextWindow*>(activeTextWindow.data());
    const bool log = target && target->isLogWindow();

    // The result can be ignored because the main window was already found above.
    GraphMenuItems::begin(this, tr("&File"));
    QObject* app = application();
    newGraphItem = add(this, tr("&New Graph"), QKeySequence(tr("CTRL+N", "File--New Graph Cmd key")), app,
                       "newGraphWindow");
    newItem = add(this, tr("&New Text Editor"), QKeySequence(tr("CTRL+SHIFT+N", "File--New Cmd key")), app,
                  "createTextWindow");
    newRichTextItem = add(this, tr("New Rich &Text"),
                          QKeySequence(tr("CTRL+META+N", "File--New Rich Text Cmd key")), app, "createRichTextWindow");
    openItem = add(this, tr("&Open..."), QKeySequence(tr("CTRL+O", "File--Open Cmd key")), app, "choose");
    importItem = add(this, tr("&Import..."), QKeySequence(tr("CTRL+Shift+I", "File--Import Cmd key")), app,
                     "importGraph");
    addSeparator();
    // Both labels share this key and the same closeWindow slot.
    const QKeySequence closeKey(tr("CTRL+W", "File--Close Cmd key"));
    // Disabled for the log window by the update.
    closeItem = add(this, log ? tr("Can't Close Log Window") : tr("&Close"), closeKey, window, "closeWindow");
    saveItem = add(this, tr("&Save"), QKeySequence(tr("CTRL+S", "File--Save Cmd key")), window, "save");
    saveAsItem = add(this, tr("Save &As..."), QKeySequence(tr("CTRL+Shift+S", "File--Save As Cmd key")), window,
                     "saveAs");
    revertItem = add(this, tr("&Revert to Saved"), QKeySequence(tr("CTRL+Shift+U", "File--Revert Cmd key")), window,
                     "revert");
    addSeparator();
    pageSetupItem = add(this, tr("Pa&ge Setup..."), QKeySequence(tr("CTRL+Shift+P", "File--Page Setup Cmd key")),
                        window, "pageSetup");
    printItem = add(this, tr("&Print..."), QKeySequence(tr("CTRL+P", "File--Print Cmd key")), window, "print");
    quitItem = add(this, tr("&Quit"), QKeySequence(tr("CTRL+Q", "File--Quit Cmd key")), app, "quitViaMenu");

    connect(this, &QMenu::aboutToShow, this, &VesCalcFileMenu::updateFileMenu, Qt::UniqueConnection);
    updateFileMenu();
}

// ---- graph Edit menu ----

VespolarEditMenu::VespolarEditMenu(QWidget* parent, const QString& name)
    : QMenu(parent)
{
    setObjectName(name);
}

// The editing items go to the window, Preferences to the application, so Preferences is left out
// of the update below.
void VespolarEditMenu::initialize()
{
    QMainWindow* window = GraphMenuItems::begin(this, tr("&Edit"));
    if (!window)
        return;
    undoItem = add(this, tr("&Undo"), QKeySequence(tr("CTRL+Z", "Edit--Undo Cmd key")), window, "editUndo");
    redoItem = add(this, tr("&Redo"), QKeySequence(tr("CTRL+Shift+Z", "Edit--Redo Cmd key")), window, "editRedo");
    addSeparator();
    cutItem = add(this, tr("&Cut"), QKeySequence(tr("CTRL+X", "Edit--Cut Cmd key")), window, "editCut");
    copyItem = add(this, tr("Copy"), QKeySequence(tr("CTRL+C", "Edit--Copy Cmd key")), window, "editCopy");
    pasteItem = add(this, tr("&Paste"), QKeySequence(tr("CTRL+V", "Edit--Paste Cmd key")), window, "editPaste");
    // Built from Qt's key constant and not from a tr() string, so a translation cannot change it.
    deleteItem = add(this, tr("&Delete"), QKeySequence(Qt::Key_Delete), window, "editDelete");
    selectAllItem = add(this, tr("Select &All"), QKeySequence(tr("CTRL+A", "Edit--Select All Cmd key")), window,
                        "editSelectAll");
    preferencesItem = add(this, tr("Preferences..."), QKeySequence(), application(), "preferences");

    connect(this, &QMenu::aboutToShow, this, &VespolarEditMenu::updateEditMenu, Qt::UniqueConnection);
    updateEditMenu();
}

// In a graph window Copy is the only editing command on offer. The other six are switched off at
// each update, and a disabled action does not respond to its shortcut either.
void VespolarEditMenu::updateEditMenu()
{
    // Null until initialize has run; since that creates the items in one go, this test stands for
    // the other six too.
    if (!copyItem)
        return;
    copyItem->setEnabled(true);
    for (QAction* item : {undoItem, redoItem, cutItem, pasteItem, deleteItem, selectAllItem})
        item->setEnabled(false);
}

// ---- graph menu bar ----

void deleteGraphMenus(VespolarFileMenu*& fileMenu, VespolarEditMenu*& editMenu, AppearanceMenu*& appearanceMenu,
                      AnalyzeMenu*& analyzeMenu, GroupMenu*& groupMenu)
{
    // The pointers are references to the caller's own. exchange sets each to null before the menu
    // is destroyed, so nothing running during the destruction can find a half-deleted menu, and a
    // second call merely deletes null.
    delete std::exchange(fileMenu, nullptr);
    delete std::exchange(editMenu, nullptr);
    delete std::exchange(appearanceMenu, nullptr);
    delete std::exchange(analyzeMenu, nullptr);
    delete std::exchange(groupMenu, nullptr);
}

// Refills the window's menu bar from existing menus. A null menu among the first five is skipped,
// so a caller can leave some out; helpMenu is passed on untested.
void fillGraphMenuBar(QMainWindow* window, VespolarFileMenu* fileMenu, VespolarEditMenu* editMenu,
                      AppearanceMenu* appearanceMenu, AnalyzeMenu* analyzeMenu, GroupMenu* groupMenu,
                      HelpMenu* helpMenu)
{
    // Takes the menus off the bar without deleting them, since the menus own their title actions.
    // Without this step a refill would start from the old entries.
    window->menuBar()->clear();
    if (fileMenu)
        fileMenu->initialize();
    if (editMenu)
        editMenu->initialize();
    if (appearanceMenu)
        appearanceMenu->initialize();
    if (analyzeMenu)
        analyzeMenu->initialize();
    if (groupMenu)
        groupMenu->initialize();
    // Runs after the other menus have been initialized, so it finds the bar already filled.
    finishMenuBar(window, helpMenu);
}
