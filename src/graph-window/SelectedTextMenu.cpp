/*
 * Fills a menu with tools for selected text, whose clicks go to slots of the parent main window
 * found by name. The menu does not track the selection: when it is about to open it emits a
 * request, reads the window then held in activeTextWindow, and enables its items by that editor's
 * selection. The constructor only sets the object name, so initialize() has to run before the menu
 * can be used.
 */
#include "graph-window/SelectedTextMenu.h"

#include "framework/VesEditorEdit.h"
#include "graph-window/GraphMenuItems.h"
#include "graph-window/VespolarTextWindow.h"

#include <QMainWindow>

SelectedTextMenu::SelectedTextMenu(QWidget* parent, const QString& name)
    : QMenu(parent)
{
    setObjectName(name);
}

void SelectedTextMenu::initialize()
{
    QMainWindow* w = GraphMenuItems::begin(this, tr("&Selected Text"));
    if (!w)
        return;
    // Starting afresh keeps a repeated initialize() from listing items twice.
    items.clear();
    const auto add = [this, w](const QString& text, const QString& key, const char* slot) {
        items << GraphMenuItems::add(this, text, QKeySequence(key), w, slot);
    };
    add(tr("&Graph..."), tr("CTRL+META+G", "Selected Text--Graph Cmd key"), "graphSelectedText");
    addSeparator();
    add(tr("&Clean Up"), tr("CTRL+META+C", "Selected Text--Clean Up Cmd key"), "cleanUpSelectedText");
    add(tr("Convert &Lists to Table"), tr("CTRL+META+L", "Selected Text--Convert Lists to Table Cmd key"),
        "selectedTextToTable");
    add(tr("&Transpose Table"), tr("CTRL+META+X", "Selected Text--Transpose Table Cmd key"),
        "transposeSelectedText");
    add(tr("&Reverse List Order"), tr("CTRL+META+R", "Selected Text--Reverse for Columns Cmd key"),
        "reverseSelectedText");
    add(tr("Load Lists into &Arrays"), tr("CTRL+META+A", "Selected Text--Load Lists into Arrays Cmd key"),
        "selectedTextToArrays");
    add(tr("&Statistics for Lists"), tr("CTRL+META+T", "Selected Text--Statistics for Lists Cmd key"),
        "selectedTextStatistics");
    addSeparator();
    add(tr("Save Selected Text"), tr("CTRL+META+S", "Selected Text--Save Selected Text Cmd key"),
        "saveSelectedText");

    // A repeated initialize() adds no second connection.
    connect(this, &QMenu::aboutToShow, this, &SelectedTextMenu::updateSelectedTextMenu, Qt::UniqueConnection);
    GraphMenuItems::connectRequest(this, "getActiveTextWindowForSelectedTextMenu()", w,
                                   "setActiveTextWindowForSelectedTextMenu()");
    // Comes after connectRequest(), since this first update already emits the request.
    updateSelectedTextMenu();
}

void SelectedTextMenu::updateSelectedTextMenu()
{
    // The result is read on the next line, so the connected slot has to run during the emit, as
    // with a direct connection.
    emit getActiveTextWindowForSelectedTextMenu();
    if (!activeTextWindow || !activeTextWindow->editor)
        return;
    const bool selected = activeTextWindow->editor->textCursor().hasSelection();
    for (QAction* item : items)
        item->setEnabled(selected);
}
