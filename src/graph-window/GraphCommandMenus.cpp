// The Appearance, Analyze and Group menus of graph windows.

#include "graph-view/GraphView.h"
#include "graph-window/GraphMenuItems.h"
#include "graph-window/VespolarMenus.h"

#include <QMainWindow>

using GraphMenuItems::add;

// ---- Appearance ----

AppearanceMenu::AppearanceMenu(QWidget* parent, const QString& name)
    : QMenu(parent)
{
    setObjectName(name);
}

// Fills the menu with entries that each pass a command to the main window by its name as text, so
// the compiler does not check these names against the window's methods. Without a window no
// entries are added.
void AppearanceMenu::initialize()
{
    QMainWindow* w = GraphMenuItems::begin(this, tr("&Appearance"));
    if (!w)
        return;
    // The second argument of tr is a note for translators and is not shown. Since the key text
    // itself goes through tr, a translation can choose another shortcut.
    add(this, tr("&Symbol, Line and Legend..."),
        QKeySequence(tr("CTRL+Shift+O", "Appearance Menu - Symbol, Line and Legend Cmd key - 'O' because it looks "
                                        "like an open circle symbol")),
        w, "symbolsAndLines");
    // Built from key constants instead of translated text, so this shortcut is the same in every
    // language.
    add(this, tr("&Axis, Grid and Scale Bar..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus), w,
        "axisAndScaleBar");
    addSeparator();
    add(this, tr("&Assign X and Y Columns..."),
        QKeySequence(tr("CTRL+Shift+V",
                        "Appearance Menu - Assign X and Y Columns Cmd key - 'V' for versus in X versus Y")),
        w, "assignXYColumns");
    add(this, tr("&Assign Error Bar Columns..."),
        QKeySequence(tr("CTRL+Shift+T", "Appearance Menu - Assign Error Bar Columns Cmd key - 'T' (because an "
                                        "error bar looks like a T)")),
        w, "assignErrorBarColumns");
    addSeparator();
    // An empty key sequence means the entry has no shortcut.
    add(this, tr("Event Markers..."), QKeySequence(), w, "eventMarkers");
    add(this, tr("&Interval Bars..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus), w, "intervalBars");
    // Ctrl+Shift+N stays with New Text Editor, which every window kind has.
    add(this, tr("&Notes..."), QKeySequence(), w, "editNotes");
    addSeparator();
    add(this, tr("Change Axis Range..."), QKeySequence(), w, "changeAxisRange");
    add(this, tr("Default Axis Range"),
        QKeySequence(tr("CTRL+Shift+D", "Appearance Menu - Default Axis Range Cmd key")), w, "defaultAxisRange");
    addSeparator();
    add(this, tr("Copy Axis Style"), QKeySequence(), w, "copyAxisStyle");
    // The note is part of what Qt looks a translation up by, so rewording it, even to correct it,
    // loses the existing translations of this shortcut.
    add(this, tr("Paste Axis Style"),
        QKeySequence(tr("CTRL+Alt+V",
                        "Appearance Menu - Apply Default Analysis Settings Cmd key - use 'V' similar to 'paste' key")),
        w, "pasteAxisStyle");
}

// ---- Analyze ----

AnalyzeMenu::AnalyzeMenu(QWidget* parent, const QString& name)
    : QMenu(parent)
{
    setObjectName(name);
}

// Fills the menu, then connects it to the window and brings the one entry that depends on the data
// up to date. The order matters: updateAnalyzeMenu needs both the entry and the connection.
void AnalyzeMenu::initialize()
{
    QMainWindow* w = GraphMenuItems::begin(this, tr("&Analyze"));
    if (!w)
        return;
    // Only shortens the calls below. The tr calls stay outside it with literal texts, because Qt's
    // translation tools collect literals from the source.
    const auto key = [](const QString& text) { return QKeySequence(text); };
    add(this, tr("&Scale and Offset X..."),
        key(tr("CTRL+Shift+X", "Appearance Menu - Scale and Offset X Cmd key")), w, "scaleAndOffsetX");
    add(this, tr("&Scale and Offset Y..."),
        key(tr("CTRL+Shift+Y", "Appearance Menu - Scale and Offset Y Cmd key")), w, "scaleAndOffsetY");
    add(this, tr("&Change X Zero..."), key(tr("CTRL+Shift+0", "Appearance Menu - Change X Zero Cmd key")), w,
        "resetXZero");
    add(this, tr("&Normalize..."), key(tr("CTRL+Shift+1", "Appearance Menu - Normalize Cmd key")), w, "normalize");
    add(this, tr("&Subtract Baseline..."), key(tr("CTRL+Shift+B", "Appearance Menu - Subtract Baseline Cmd key")),
        w, "subtractBaseline");
    add(this, tr("&Filter..."), key(tr("CTRL+Shift+F", "Appearance Menu - Filter Cmd key")), w, "filter");
    addSeparator();
    // The menu always shows the measurement's options, whatever the bypass preferences say.
    add(this, tr("&Mouse Measure..."), key(tr("CTRL+Shift+M", "Appearance Menu - Mouse Measure Cmd key")), w,
        "mouseMeasureNoBypass");
    add(this, tr("Cursor Measure..."), key(tr("CTRL+Shift+C", "Appearance Menu - Cursor Measure Cmd key")), w,
        "cursorMeasureNoBypass");
    add(this, tr("Measure Peaks and Shapes..."),
        key(tr("CTRL+Shift+K", "Appearance Menu - Peak Measure Cmd key - 'K' last letter in Peak")), w,
        "peakMeasure");
    addSeparator();
    add(this, tr("Convert to Histogram..."),
        key(tr("CTRL+Shift+H", "Appearance Menu - Convert to Histogram Cmd key")), w, "convertToHistogram");
    add(this, tr("Power Spectrum..."),
        key(tr("CTRL+Shift+W", "Appearance Menu - Power Spectrum Cmd key - 'W' a letter in Power")), w,
        "powerSpectrum");
    add(this, tr("Cross Correlate..."),
        key(tr("CTRL+Shift+R", "Appearance Menu - Cross Correlate Cmd key - 'R' most frequent letter")), w,
        "crossCorrelate");
    addSeparator();
    add(this, tr("Fit Line..."), key(tr("CTRL+Shift+L", "Appearance Menu - Fit Line Cmd key")), w, "fitLine");
    add(this, tr("Fit Exponential..."), key(tr("CTRL+Shift+E", "Appearance Menu - Fit Exponential Cmd key")), w,
        "fitExponential");
    add(this, tr("Fit General..."), key(tr("CTRL+Shift+G", "Appearance Menu - Fit General Cmd key")), w,
        "fitGeneral");
    addSeparator();
    // Kept in a member, unlike the other entries here, because updateAnalyzeMenu enables and
    // disables it.
    averageEpisodesItem = add(this, tr("Average Episodes..."),
                              key(tr("CTRL+Shift+A", "Appearance Menu - Average Episodes Cmd key")), w,
                              "averageEpisodes");
    addSeparator();
    add(this, tr("Copy Analysis Settings"), QKeySequence(), w, "copyAnalysisSettings");
    add(this, tr("Paste Analysis Settings"),
        key(tr("CTRL+Alt+Shift+V",
               "Appearance Menu - Apply Default Analysis Settings Cmd key - use 'V' similar to 'paste' key")),
        w, "pasteAnalysisSettings");

    // aboutToShow comes just before the menu opens, so the entry's state is worked out afresh each
    // time. UniqueConnection keeps a second initialize from connecting the same slot twice.
    connect(this, &QMenu::aboutToShow, this, &AnalyzeMenu::updateAnalyzeMenu, Qt::UniqueConnection);
    // Signal and slot are given as signature texts, so renaming either one means changing its text
    // here too.
    GraphMenuItems::connectRequest(this, "getActiveGraphViewForAnalyzeMenu()", w,
                                   "setActiveGraphViewForAnalyzeMenu()");
    // A disabled entry's shortcut does not work either, so the state has to be right before the
    // menu is first opened. Called any earlier, the request would find no window connected to
    // answer it.
    updateAnalyzeMenu();
}

// Asks for the active view by signal instead of holding a link to the window. activeGraphView is
// read as soon as the emit returns, so the window's slot has to set it during the emit; a queued
// connection would leave the view from an earlier request here.
void AnalyzeMenu::updateAnalyzeMenu()
{
    emit getActiveGraphViewForAnalyzeMenu();
    // With no view the entry keeps the state it had.
    if (!activeGraphView || !averageEpisodesItem)
        return;
    // Averaging takes at least two episodes: a count of 1 disables the entry, 2 enables it.
    averageEpisodesItem->setEnabled(activeGraphView->episodeCount > 1);
}

// ---- Group ----

GroupMenu::GroupMenu(QWidget* parent, const QString& name)
    : QMenu(parent)
{
    setObjectName(name);
}

// Fills the menu like the other two, but keeps every entry in a member, because updateGroupMenu
// sets the state of each one. A new entry that depends on the number of episodes, traces or groups
// needs a member and a line there as well.
void GroupMenu::initialize()
{
    QMainWindow* w = GraphMenuItems::begin(this, tr("&Group"));
    if (!w)
        return;
    const auto key = [](const QString& text) { return QKeySequence(text); };
    mergeTracesItem = add(this, tr("&Merge Traces"),
                          key(tr("CTRL+Alt+M", "Appearance Menu - Merge Traces Cmd key")), w, "mergeTraces");
    separateTracesItem = add(this, tr("&Separate Traces"),
                             key(tr("CTRL+Alt+S", "Appearance Menu - Separate Traces Cmd key")), w, "separateTraces");
    groupTracesItem = add(this, tr("&Group Traces"), key(tr("CTRL+Alt+G", "Appearance Menu - Group Traces Cmd key")),
                          w, "groupTraces");
    addSeparator();
    reviewEpisodesItem = add(this, tr("Review Episodes..."),
                             key(tr("CTRL+Alt+R", "Appearance Menu - Review Episodes Cmd key")), w,
                             "reviewEpisodesViaDialog");
    maskDisplayedItem = add(this, tr("Mask Displayed"), QKeySequence(Qt::CTRL | Qt::Key_Slash), w, "maskDisplayed");
    maskSelectedItem = add(this, tr("Mask Selected..."), QKeySequence(Qt::CTRL | Qt::Key_Backslash), w,
                           "maskSelected");
    addSeparator();
    pileItem = add(this, tr("&Pile"), key(tr("CTRL+Alt+P", "Appearance Menu - Pile Cmd key")), w, "pileGroups");
    cascadeItem = add(this, tr("&Cascade"), key(tr("CTRL+Alt+C", "Appearance Menu - Cascade Cmd key")), w,
                      "cascadeGroups");
    tileItem = add(this, tr("&Tile"), key(tr("CTRL+Alt+T", "Appearance Menu - Tile Cmd key")), w, "tileGroups");
    irregularTileItem = add(this, tr("&Irregular Tile"),
                            key(tr("CTRL+Alt+Shift+T", "Appearance Menu - Irregular Tile Cmd key")), w,
                            "irregularTileGroups");
    addSeparator();
    // On macOS Qt swaps the two modifiers: META is the Control key and CTRL the Command key. There
    // this is Control+Tab, and the shortcut of Delete below is Command+Control+D.
    nextItem = add(this, tr("&Next"), QKeySequence(Qt::META | Qt::Key_Tab), w, "nextGroup");
    previousItem = add(this, tr("&Previous"), QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Tab), w, "previousGroup");
    addSeparator();
    // Ctrl+Alt+A stays with Arrange... of the one Window menu.
    showAllItem = add(this, tr("&Show All"), QKeySequence(), w, "showAllTraces");
    hideItem = add(this, tr("&Hide"), key(tr("CTRL+Alt+H", "Appearance Menu - Hide Cmd key")), w,
                   "hideTracesOrGroups");
    deleteItem = add(this, tr("&Delete"), key(tr("CTRL+Meta+D", "Appearance Menu - Delete Cmd key")), w,
                     "deleteTracesOrGroups");

    // Refreshes the entries at each opening, since the counts they depend on can change in
    // between.
    connect(this, &QMenu::aboutToShow, this, &GroupMenu::updateGroupMenu, Qt::UniqueConnection);
    GraphMenuItems::connectRequest(this, "getActiveGraphViewForGroupMenu()", w, "setActiveGraphViewForGroupMenu()");
    // Runs after the request is connected and all entries exist, so that shortcuts follow the
    // right state before the first opening.
    updateGroupMenu();
}

// Fetches the active view through the same signal request as the Analyze menu, then sets each
// entry from the view's three counts. Between updates the entries, and with them their shortcuts,
// keep the last state set.
void GroupMenu::updateGroupMenu()
{
    emit getActiveGraphViewForGroupMenu();
    // One entry stands for all of them: initialize creates the whole set before its first call
    // here, so when this one exists the rest can be used without a check.
    if (!activeGraphView || !mergeTracesItem)
        return;
    // Each flag means "more than one", so a count of 0 or 1 turns it off.
    const bool episodes = activeGraphView->episodeCount > 1;
    const bool traces = activeGraphView->traceCount > 1;
    const bool groups = activeGraphView->groupCount > 1;
    // Merging needs several traces spread over several groups. Three traces in one group leave
    // Merge disabled and Separate enabled; the same three in two groups enable both.
    mergeTracesItem->setEnabled(traces && groups);
    separateTracesItem->setEnabled(traces);
    groupTracesItem->setEnabled(true);
    // Reviewing and masking act on episodes, so a view with a single episode disables all three.
    for (QAction* item : {reviewEpisodesItem, maskDisplayedItem, maskSelectedItem})
        item->setEnabled(episodes);
    // Arranging groups and stepping between them need a second group, however many traces the only
    // group holds.
    for (QAction* item : {pileItem, cascadeItem, tileItem, irregularTileItem, nextItem, previousItem})
        item->setEnabled(groups);
    showAllItem->setEnabled(true);
    // With a single trace neither Hide nor Delete is offered, so these entries can't be used on
    // the only trace in the graph.
    hideItem->setEnabled(traces);
    deleteItem->setEnabled(traces);
}
