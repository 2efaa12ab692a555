// The Group menu's commands: the dialogs that review and mask episodes or group, hide and
// delete traces, posed around the view, and merging, separating and showing traces.

#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"
#include "graph-view/ViewDialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>

#include <algorithm>

namespace {

// The position is stored even after Cancel; callers that need a size add it through afterPlacing.
OptionDialogPlacement placedAt(int GraphPreferences::*x, int GraphPreferences::*y)
{
    OptionDialogPlacement placement;
    placement.locationX = x;
    placement.locationY = y;
    placement.store = OptionDialogPlacement::Store::Always;
    placement.origin = OptionDialogPlacement::Origin::ParentWidget;
    return placement;
}

// Once placed: fitted, then its own width and perItem pixels per item plus extra, at most limit.
void sizeForItems(OptionDialogPlacement& placement, qsizetype items, int perItem, int extra, int limit)
{
    // The sum is made in 64 bits and limited before it narrows to int. At 23 per item plus 17, 10
    // items give 247, while 30 give 707 and are held to 600.
    const int height = int(std::min<qint64>(qint64(perItem) * items + extra, limit));
    placement.afterPlacing = [height](QDialog* dialog) {
        dialog->adjustSize();
        dialog->resize(dialog->width(), height);
    };
}

void showEveryEpisode(GraphView& view)
{
    // Changes only the entries the list already has; both callers run adjustEpisodeCount first.
    std::fill(view.episodesDisplayed.begin(), view.episodesDisplayed.end(), true);
}

// The hide and delete dialogs: sized by the panels; they change the graph themselves.
void poseGroupListDialog(GraphView* view, const ViewDialogs::Factory& factory)
{
    // An unset factory and one that returns null both end the command quietly. The pointer clears
    // itself if the dialog is destroyed while open, and deleting null does nothing.
    QPointer<QDialog> dialog = factory ? factory(view) : nullptr;
    if (!dialog)
        return;
    OptionDialogPlacement placement = placedAt(&GraphPreferences::deleteDialogLocationX,
                                               &GraphPreferences::deleteDialogLocationY);
    // The count includes hidden panels as well as shown ones.
    sizeForItems(placement, view->groupViews.size(), 23, 17, 600);
    runOptionDialog(dialog, view, placement);
    delete dialog;
}

} // namespace

void GraphView::reviewEpisodesViaDialog()
{
    QPointer<QDialog> dialog = viewDialogs().reviewEpisodes(this);
    if (!dialog)
        return;
    // The shortcut is a child of the dialog and is deleted with it. The slot is looked up by name
    // because the dialog is known here only as a QDialog; without that slot the shortcut does
    // nothing.
    auto* selectAll = new QShortcut(QKeySequence(tr("CTRL+A", "Standard 'Select All' Cmd key")), dialog);
    if (dialog->metaObject()->indexOfSlot("allClicked()") >= 0)
        connect(selectAll, SIGNAL(activated()), dialog, SLOT(allClicked()));
    dialog->adjustSize();
    // The dialog applies its changes itself; its result is not used.
    runOptionDialog(dialog, this, placedAt(&GraphPreferences::reviewDialogLocationX,
                                           &GraphPreferences::reviewDialogLocationY));
    delete dialog;
}

void GraphView::maskSelected()
{
    // The view can be destroyed while the dialog is open. The dialog is deleted either way, but no
    // member may be touched until the guard has been tested.
    QPointer<GraphView> guard(this);
    QPointer<QDialog> dialog = viewDialogs().maskSelected(this);
    if (!dialog)
        return;
    dialog->adjustSize();
    const int result = runOptionDialog(dialog, this, placedAt(&GraphPreferences::maskSelectedDialogLocationX,
                                                              &GraphPreferences::maskSelectedDialogLocationY));
    delete dialog;
    if (!guard)
        return;
    if (result == QDialog::Accepted)
        fullRedraw();
    // The dialog writes the masks while it is open: Cancel does not undo them.
    if (document)
        document->incrementChangeCount();
}

// Copies the preferences into the dialog's fields, runs it, and copies the fields back after OK.
// The fields are found by object name, and one the dialog lacks is skipped both ways.
void GraphView::groupTraces()
{
    QPointer<GraphView> guard(this);
    QPointer<QDialog> dialog = viewDialogs().group(this);
    if (!dialog)
        return;
    GraphPreferences& prefs = graphPreferences();
    auto* groupsOf = dialog->findChild<QLineEdit*>(QStringLiteral("combineGroupsOf_N"));
    auto* every = dialog->findChild<QLineEdit*>(QStringLiteral("combineEvery_N"));
    auto* fromZero = dialog->findChild<QCheckBox*>(QStringLiteral("numberFromZero"));
    if (groupsOf)
        groupsOf->setText(QString::number(prefs.combineGroupsOfN));
    if (every)
        every->setText(QString::number(prefs.combineEveryNth));
    if (fromZero)
        fromZero->setChecked(prefs.numberFromZero);
    OptionDialogPlacement placement = placedAt(&GraphPreferences::groupDialogLocationX,
                                               &GraphPreferences::groupDialogLocationY);
    // 10 traces give 24 * 10 + 16 = 256 pixels; 21 would give 520 and are held to 500. No document
    // counts as no traces.
    sizeForItems(placement, document ? document->traces.size() : 0, 24, 16, 500);
    // Once sized, the heading of the group numbers goes above their column.
    placement.afterPlacing = [sized = placement.afterPlacing](QDialog* shown) {
        // This is a copy of the callback that the lambda replaces. Reading placement.afterPlacing
        // here instead would make the lambda call itself.
        sized(shown);
        if (shown->metaObject()->indexOfSlot("adjustGroupNumberLabel()") >= 0)
            QMetaObject::invokeMethod(shown, "adjustGroupNumberLabel");
    };
    const int result = runOptionDialog(dialog, this, placement);
    // The field pointers are children of the dialog, so they are read only while it exists and
    // before it is deleted. The preferences are stored even if the view has gone; only the change
    // count needs the view.
    if (dialog && result == QDialog::Accepted) {
        // Text that is no number reads as 0.
        if (groupsOf)
            prefs.combineGroupsOfN = groupsOf->text().toInt();
        if (every)
            prefs.combineEveryNth = every->text().toInt();
        // A partially checked box counts as checked.
        if (fromZero)
            prefs.numberFromZero = fromZero->checkState() != Qt::Unchecked;
        if (guard && document)
            document->incrementChangeCount();
    }
    delete dialog;
}

void GraphView::hideTracesOrGroups()
{
    poseGroupListDialog(this, viewDialogs().hide);
}

void GraphView::deleteTracesOrGroups()
{
    poseGroupListDialog(this, viewDialogs().deleteTraces);
}

void GraphView::deleteGroupsAndTags()
{
    // The loop runs over a copy, so it does not depend on groupViews staying unchanged while
    // panels are destroyed.
    const QList<GroupView*> panels(groupViews.begin(), groupViews.end());
    for (GroupView* panel : panels)
        if (panel)
            destroyGroupView(panel);
    // The panels are gone before their groups are freed. qDeleteAll leaves the dead pointers in
    // the list, so it is cleared at once. The traces keep their group numbers, from which
    // mergeTraces builds the new groups.
    if (document) {
        qDeleteAll(document->groups);
        document->groups.clear();
    }
}

void GraphView::mergeTraces()
{
    if (!document || document->groups.size() == 1)
        return;
    // The first group number without a panel, or with a shown one.
    int target = 1;
    // With panels 1 and 2 hidden and 3 shown, the target is 3. With only those two hidden panels
    // it is also 3, then a new number.
    for (GroupView* panel = getGroupViewByGroupNumber(target); panel && panel->hidden;
         panel = getGroupViewByGroupNumber(target))
        ++target;
    // Hidden traces keep their old group numbers. The numbers must be final before the groups are
    // rebuilt from them below.
    for (Trace* trace : std::as_const(document->traces))
        if (trace && !trace->hidden)
            trace->groupNumber = target;
    // Each step feeds the next: old panels and groups go, groups come from the trace numbers, and
    // panels come from the groups.
    deleteGroupsAndTags();
    document->createGroupsFromTraceGroupNumbers();
    createGroupViewsFromGroupList();
    adjustEpisodeCount();
    showEveryEpisode(*this);
    pileGroups();
    // The merged panel is new: its range comes from its traces.
    autoScaleY = true;
    document->incrementChangeCount();
}

void GraphView::separateTraces()
{
    // Only the counts are compared: as many groups as traces is taken as already separated.
    if (!document || document->groups.size() == document->traces.size())
        return;
    const qsizetype traces = document->traces.size();
    if (traces > 100) {
        QPointer<GraphView> guard(this);
        WindowManagerApplication* app = wmApp();
        // Only answer 1 goes on. Without an application object the answer is 0, so a graph of more
        // than 100 traces is left as it is.
        const int answer = app ? app->warning(this, tr("Warning"),
                                              tr("There are %1 traces in this graph.\nAre you sure that you want "
                                                 "to place each trace in a separate group?")
                                                  .arg(traces),
                                              tr("&No"), tr("&Yes"), QString(), 1, 0)
                               : 0;
        // The guard comes first because document is a member and cannot be read once the view is
        // gone.
        if (!guard || answer != 1 || !document)
            return;
    }
    deleteGroupsAndTags();
    document->separateTracesIntoGroups();
    createGroupViewsFromGroupList();
    adjustEpisodeCount();
    showEveryEpisode(*this);
    tidyGroups(false, true);
    document->incrementChangeCount();
}

void GraphView::unhideAllTracesAndGroups()
{
    for (GroupView* panel : std::as_const(groupViews))
        if (panel)
            panel->showGroup();
}

// The panels are unhidden before the layout runs. Unlike merging and separating, this does not
// itself raise the document's change count.
void GraphView::showAllTraces()
{
    unhideAllTracesAndGroups();
    tidyGroups(false, false);
}
