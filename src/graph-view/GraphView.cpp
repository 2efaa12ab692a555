/*
 * Builds, finds and removes the panels that show a document's groups. The view is first bound to
 * its window and document, then gets one panel and one tag button per group. Each panel stands in
 * groupViews in creation order and in displayOrder with the topmost last; the front group is the
 * topmost panel not hidden. Removing a group, or its last trace, ends in a single routine that
 * clears the lists and stored pointers before freeing the panel.
 */
#include "graph-view/GraphView.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphAnalyzer.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"
#include "graph-view/ResultsLog.h"
#include "graph-view/ViewEnvironment.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressDialog>

#include <algorithm>

GraphView::GraphView(QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , axisTitleFont(QStringLiteral("Arial"), 12)
    , axisLabelFont(QStringLiteral("Arial"), 12)
    , notesFont(QStringLiteral("Arial"), 10)
    , scaleBarFont(QStringLiteral("Arial"), 12)
    , graphTitleFont(QStringLiteral("Arial"), 13)
{
    setObjectName(name);
    // Title and units hold until binding finds a first column to take them from.
    xAxisTitle = QStringLiteral("Time");
    xAxisUnits.unit = QStringLiteral("s");

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(100, 100);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    setMouseTracking(true);
    setCursor(viewEnvironment().zoomCursor());
    setFocusPolicy(Qt::StrongFocus);
    // A view without a parent (the temporary view of a picture export) stays off screen.
    if (parent)
        show();

    connectToResultsLog(this);
}

GraphView::~GraphView()
{
    // blockDocument turns null by itself if the document died first. The comparison leaves the
    // link alone when another view has since been bound to the same document.
    if (blockDocument && blockDocument->viewState == this)
        blockDocument->viewState = nullptr;
    delete analyzer;
    delete spreadsheetWindow.data();
    displayOrder.clear();
    // The lists are emptied before the panels are freed, so code running during their destruction
    // finds no dying panel in them.
    const GroupViewList panels = groupViews;
    groupViews.clear();
    qDeleteAll(panels);
}

void GraphView::initializeGraphView(GraphViewHost* window, GraphDocument* shown)
{
    if (blockDocument && blockDocument->viewState == this)
        blockDocument->viewState = nullptr;
    document = shown;
    graphWindow = window;
    blockDocument = shown;
    if (shown)
        shown->viewState = this;
    delete analyzer;
    analyzer = new GraphAnalyzer(this);

    // The defaults come before the values taken from the document below, which would otherwise be
    // overwritten.
    setViewStateDefaults();

    if (graphWindow && graphWindow->commentLineEdit())
        graphWindow->commentLineEdit()->setText(document ? document->comment : QString());
    // The unique connection keeps one click to one call if the view is bound to the same window
    // again.
    if (QAbstractButton* button = graphWindow ? graphWindow->spreadsheetButton() : nullptr)
        connect(button, &QAbstractButton::clicked, this, &GraphView::showSpreadsheet, Qt::UniqueConnection);
    if (QAbstractButton* button = graphWindow ? graphWindow->graphInformationButton() : nullptr)
        connect(button, &QAbstractButton::clicked, this, &GraphView::showGraphInformation, Qt::UniqueConnection);

    traceCount = document ? int(document->traces.size()) : 0;
    groupCount = document ? int(document->groups.size()) : 0;

    if (document && !document->columns.isEmpty() && document->columns.first()) {
        xAxisTitle = document->columns.first()->getTitle();
        xAxisUnits = document->columns.first()->getUnits();
    }

    layoutPending = true;
    visibilityPending = true;
    episodesPending = true;
    tracesPending = true;
    redrawPending = true;
    layoutCount = 0;
    frontGroupView = nullptr;
    // The trace count is an upper bound here: three groups of 4 traces start at 12, not 4, and an
    // empty document starts at 1.
    episodeCount = std::max(traceCount, 1);
    viewStateTag = 1;

    if (document) {
        const QList<qint32> positions = document->importedEventPositions();
        // Notes are taken only together with positions, and eventCount follows the positions, not
        // the notes.
        if (!positions.isEmpty()) {
            eventPositions = positions;
            eventNotes = document->importedEventNotes();
            eventCount = int(eventPositions.size());
        }
    }

    // A range of 0 to 1 has a width other than zero, so divisions by xDisplayMax - xDisplayMin
    // hold before the data is scaled.
    xDisplayScale = 1.0;
    xDataMin = 0.0;
    xDataMax = 1.0;
    xDisplayMin = 0.0;
    xDisplayMax = 1.0;
    xDataMinPositive = 0.0;
    effectiveTitleSize = 12;
    effectiveLabelSize = 12;
}

void GraphView::createGroupViewsFromGroupList()
{
    if (!document)
        return;
    for (Group* group : std::as_const(document->groups))
        createGroupViewFromGroup(group);
    // The front group is chosen once, after all panels exist; the last one created that is not
    // hidden wins.
    resetFrontGroupView();
}

GroupView* GraphView::createGroupViewFromGroup(Group* group)
{
    if (!group)
        return nullptr;
    auto* panel = new GroupView(this);
    // Appended last, the panel lies on top, so the next resetFrontGroupView picks it unless it is
    // hidden.
    displayOrder.append(panel);
    groupViews.append(panel);
    panel->setGroup(group);

    GroupTagButton* tag = addGroupTagButton(panel);
    panel->tagButton = tag;
    connect(tag, &QPushButton::clicked, tag, &GroupTagButton::activateGroup);

    if (panel->allTracesAreHidden())
        panel->hideGroup();

    episodesPending = true;
    tracesPending = true;
    layoutPending = true;
    return panel;
}

GroupTagButton* GraphView::addGroupTagButton(GroupView* panel)
{
    const QString text = QStringLiteral("#") + QString::number(panel && panel->group ? panel->group->groupNumber : 0);
    // Without a window the tags live in the view, so that they go with it.
    QWidget* parent = graphWindow && graphWindow->groupTagsFrame() ? static_cast<QWidget*>(graphWindow->groupTagsFrame())
                                                                    : static_cast<QWidget*>(this);
    auto* tag = new GroupTagButton(panel, parent, text);
    tag->setText(text);
    tag->setGeometry(0, 0, 58, 32);
    tag->setFont(QFont(QStringLiteral("Arial"), 11));
    QPalette colours = tag->palette();
    colours.setColor(QPalette::ButtonText, Qt::darkBlue);
    tag->setPalette(colours);
    tag->setCursor(Qt::PointingHandCursor);
    tag->setAutoDefault(false);
    // A child added to a parent already on screen stays invisible until it is shown explicitly.
    tag->show();
    if (parent != this)
        widenTagColumnFor(static_cast<QFrame*>(parent), text);
    return tag;
}

void GraphView::widenTagColumnFor(QFrame* column, const QString& text)
{
    // A tag stands at x -1 and centres its text; the column shows it whole even in the
    // front tag's bold font, so that "#100" is not cut.
    QFont front(QStringLiteral("Arial"), 12);
    front.setBold(true);
    // Centred text of width w in the 58-pixel tag ends at -1 + (58 + w) / 2; the added 1 rounds up
    // and 4 is the margin. For w = 40 this gives -1 + 49 + 4 = 52.
    const int needed = -1 + (58 + QFontMetrics(front).horizontalAdvance(text) + 1) / 2 + 4;
    // A fixed width sets the minimum too, so later calls compare with it and a shorter text never
    // narrows the column.
    if (column && column->minimumWidth() < needed)
        column->setFixedWidth(needed);
}

void GraphView::deleteTrace(Trace* trace, bool deleteColumns)
{
    if (!trace || !document)
        return;
    GroupView* panel = getGroupViewByGroupNumber(trace->groupNumber);
    if (!panel || !panel->group || !panel->group->traces.contains(trace))
        return;

    // The trace must leave the document's list before its columns are released, or it would count
    // as a user of them itself. It is deleted last because the release reads its column pointers.
    panel->group->traces.removeAll(trace);
    document->traces.removeAll(trace);
    if (deleteColumns)
        releaseColumnsOf(trace);
    delete trace;
    deleteGroupViewIfEmpty(panel);
}

void GraphView::deleteGroupView(GroupView* panel)
{
    if (!panel || !document || !groupViews.contains(panel))
        return;
    Group* group = panel->group;
    if (group) {
        const QList<Trace*> traces = group->traces;
        group->traces.clear();
        // All the traces leave the document before the first release, so a column shared only
        // within this group goes with the first trace that uses it.
        for (Trace* trace : traces)
            document->traces.removeAll(trace);
        for (Trace* trace : traces) {
            releaseColumnsOf(trace);
            delete trace;
        }
    }
    destroyPanelAndGroup(panel);
}

void GraphView::deleteGroupViewIfEmpty(GroupView* panel)
{
    if (!panel || !document || !groupViews.contains(panel))
        return;
    // A panel without a group counts as empty and is removed too.
    if (panel->group && !panel->group->traces.isEmpty())
        return;
    destroyPanelAndGroup(panel);
}

void GraphView::destroyPanelAndGroup(GroupView* panel)
{
    Group* group = panel->group;
    // The panel goes before its group, so it never points at a freed one.
    destroyGroupView(panel);
    if (group) {
        // Another group stored under the same number is left in place.
        if (document->groups.value(group->groupNumber) == group)
            document->groups.remove(group->groupNumber);
        delete group;
    }
}

void GraphView::destroyGroupView(GroupView* panel)
{
    if (GroupTagButton* tag = panel->tagButton.data()) {
        // The tag may be the sender of the event being handled: it goes later.
        tag->groupView = nullptr;
        tag->hide();
        tag->deleteLater();
    }
    panel->tagButton = nullptr;
    // Noted now, because the pointer is cleared below; the new front group is chosen only after
    // this panel has left displayOrder.
    const bool wasFront = frontGroupView == panel;
    displayOrder.removeAll(panel);
    groupViews.removeAll(panel);
    if (frontGroupView == panel)
        frontGroupView = nullptr;
    if (lastMeasuredGroup == panel)
        lastMeasuredGroup = nullptr;
    if (pointPanel == panel)
        pointPanel = nullptr;
    delete panel;
    if (wasFront)
        resetFrontGroupView();
}

void GraphView::releaseColumnsOf(const Trace* trace)
{
    removeColumnIfUnused(trace->yColumn);
    if (trace->xColumn != trace->yColumn)
        removeColumnIfUnused(trace->xColumn);
}

void GraphView::removeColumnIfUnused(Column* column)
{
    if (!column || !document)
        return;
    for (const Trace* other : std::as_const(document->traces)) {
        if (other->xColumn == column || other->yColumn == column || other->positiveErrorColumn == column
            || other->negativeErrorColumn == column)
            return;
    }
    // The column may already be freed when traces of one deleted group shared it. Up to here the
    // pointer is only compared, not followed, and this test prevents a second delete.
    if (!document->columns.contains(column))
        return;
    document->columns.removeAll(column);
    // An X column stands in both lists, so this entry must go before the object is freed.
    document->xColumns.removeIf([column](const XColumn* x) { return static_cast<const Column*>(x) == column; });
    delete column;
    document->indexColumns();
}

GroupView* GraphView::getGroupViewByGroupNumber(int number) const
{
    if (number < 0)
        return nullptr;
    const qsizetype count = groupViews.size();
    auto matches = [number](const GroupView* panel) {
        return panel && panel->group && panel->group->groupNumber == number;
    };
    // Numbers usually follow the list order, counted from 1 or from 0, so number 3 tries index 2,
    // then index 3. Each guess is checked; with groups 1, 2 and 4, number 4 is found by the scan
    // below.
    if (number > 0 && number <= count && matches(groupViews.at(number - 1)))
        return groupViews.at(number - 1);
    if (number < count && matches(groupViews.at(number)))
        return groupViews.at(number);
    for (GroupView* panel : groupViews)
        if (matches(panel))
            return panel;
    return nullptr;
}

void GraphView::resetFrontGroupView()
{
    for (GroupView* panel : std::as_const(groupViews)) {
        if (panel && panel->frontGroup) {
            panel->frontGroup = false;
            styleTag(panel, false);
        }
    }
    frontGroupView = nullptr;
    // Searching from the end finds the topmost panel first; if all are hidden, frontGroupView
    // stays null.
    for (qsizetype i = displayOrder.size() - 1; i >= 0; --i) {
        GroupView* panel = displayOrder.at(i);
        if (panel && !panel->hidden) {
            frontGroupView = panel;
            panel->frontGroup = true;
            updatePanelArea(panel);
            styleTag(panel, true);
            if (graphWindow && panel->group)
                graphWindow->updateGroupPopup(panel->group->groupNumber);
            return;
        }
    }
}

bool GraphView::hasFrontGroup()
{
    if (frontGroupView)
        return true;
    const QString caption = graphWindow ? graphWindow->caption() : QString();
    const QString text =
        tr("Can't process the file '%1' \nbecause it does not contain traces or groups.").arg(caption);
    if (WindowManagerApplication* app = wmApp()) {
        app->warning(nullptr, tr("Warning"), text);
        app->processUpdateEvents(1000);
    } else {
        qWarning("%s", qPrintable(text));
    }
    return false;
}

Trace* GraphView::getFrontTrace() const
{
    if (!frontGroupView || !frontGroupView->group || frontGroupView->group->traces.isEmpty())
        return nullptr;
    return frontGroupView->group->traces.last();
}

Trace* GraphView::getFrontEpisode() const
{
    if (!frontGroupView || !frontGroupView->group || frontGroupView->group->traces.isEmpty())
        return nullptr;
    const QList<Trace*>& traces = frontGroupView->group->traces;
    // frontEpisode counts from 1: with 5 traces, 3 gives index 2, while 0 or 8 falls outside and
    // yields the last trace.
    const qsizetype index = qsizetype(frontEpisode) - 1;
    if (index >= 0 && index < traces.size())
        return traces.at(index);
    return traces.last();
}

GroupView* GraphView::groupViewContainingMouse(QPoint point) const
{
    // Going from the top down, the upper panel wins where two overlap. A point in none of them
    // yields the front panel, which can be null.
    for (qsizetype i = displayOrder.size() - 1; i >= 0; --i) {
        GroupView* panel = displayOrder.at(i);
        if (panel && !panel->hidden && !panel->visibleRegion.isEmpty() && panel->contains(point))
            return panel;
    }
    return frontGroupView;
}
