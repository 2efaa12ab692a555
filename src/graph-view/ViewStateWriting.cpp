// Writing the view-state block: the settings record in item order, then the group states
// in ascending group number.

#include "data/DataStream.h"
#include "data/GraphDocument.h"
#include "data/GraphFileStreams.h"
#include "data/Group.h"
#include "graph-view/FontCodec.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewStateItems.h"
#include "graph-view/ViewStateStreams.h"

#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <climits>

// Sorts a copy, so the panel list itself keeps its order. Every entry must be non-null, since the
// comparison reads each panel's group.
QList<GroupView*> groupPanelsInStateOrder(const GroupViewList& panels)
{
    QList<GroupView*> sorted(panels.begin(), panels.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const GroupView* a, const GroupView* b) {
        // A panel without a group counts as INT_MAX and goes last. The stable sort keeps panels
        // with equal numbers in list order, so groups 3, none, 1 come out as 1, 3, none.
        const int na = a->group ? a->group->groupNumber : INT_MAX;
        const int nb = b->group ? b->group->groupNumber : INT_MAX;
        return na < nb;
    });
    return sorted;
}

void GroupView::writeGroupViewState(QDataStream& stream)
{
    stateVersion = 2;
    stream << qint32(stateVersion);
    writeBool32(stream, hidden);
    writeRectangle(stream, xScaleBarRect);
    writeRectangle(stream, yScaleBarRect);
    // The order of this list is the order in the stream, so adding or moving a value changes the
    // layout of every group state.
    for (double value : {relativePosition, relativeHeight, yDataMin, yDataMax, yDataMinPositive, yDisplayMin,
                         yDisplayMax})
        writeDouble(stream, value);
    writeBool32(stream, yAutoTicks);
    writeDouble(stream, yMinorTickInterval);
    writeDouble(stream, yMajorTickInterval);
    writeDouble(stream, raster);
    writeBool32(stream, rasterRelative);
}

void GraphView::write(QDataStream& stream)
{
    // Takes the window's current frame before any item is written. Without a window the view keeps
    // the position and size it already had.
    if (graphWindow) {
        windowPosition = graphWindow->hostFramePosition();
        windowSize = graphWindow->hostFrameSize();
    }
    viewStateVersion = kViewStateVersion;

    // The cases below write bare values with no item number, so a value is known only by its
    // place.
    for (int item = 1; item <= kViewStateItemCount; ++item) {
        switch (item) {
        case ViewStateItem::Version:
            writeDouble(stream, kViewStateVersion);
            break;
        case ViewStateItem::ScaleBarPointSize:
            stream << qint32(scaleBarFont.pointSize());
            break;
        case ViewStateItem::ScaleBarWeight:
            stream << qint32(legacyFontWeight(scaleBarFont.weight()));
            break;
        case ViewStateItem::ScaleBarItalic:
            stream << qint32(scaleBarFont.italic() ? 1 : 0);
            break;
        case ViewStateItem::Reserved:
            // Holds the item's place, so that the items after it keep theirs.
            stream << qint32(0);
            break;
        case ViewStateItem::XColumnsRegular:
            writeBool32(stream, document && document->xColumnsRegular);
            break;
        case ViewStateItem::XColumnsMonotonic:
            // This flag goes out as a double, unlike the two flags around it.
            writeDouble(stream, document && document->xColumnsMonotonic ? 1.0 : 0.0);
            break;
        case ViewStateItem::XIntervalsEqual:
            writeBool32(stream, document && document->xIntervalsEqual);
            break;
        case ViewStateItem::SampleInterval:
            writeDouble(stream, document ? document->sampleInterval : 1.0);
            break;
        default:
            writeViewStateMember(stream, *this, item);
        }
    }

    // The count covers every panel in the list, including those without a group, and must match
    // the number of states that follow.
    const QList<GroupView*> panels = groupPanelsInStateOrder(groupViews);
    stream << qint32(panels.size());
    for (GroupView* panel : panels)
        panel->writeGroupViewState(stream);
}

void GraphView::writeVespolarViewState(QFile& file)
{
    QDataStream stream(&file);
    // Pins the encoding, so the bytes do not change with the Qt version the program is built with.
    stream.setVersion(QDataStream::Qt_3_3);
    write(stream);
}
