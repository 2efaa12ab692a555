#pragma once

// The items of the view-state block, version 11, by number (1 to 170). Most are members of
// the settings record, reached through the descriptor table of ViewSettings.h; the rest
// have their own code in the reader and the writer.

#include <QList>

class GraphView;
class GroupView;
class GroupViewList;
class QDataStream;

constexpr int kViewStateItemCount = 170;
constexpr double kViewStateVersion = 11.0;

// Items with their own code: the version, the scale-bar font's fields and the document's
// X summary.
namespace ViewStateItem {
constexpr int Version = 7;
constexpr int ScaleBarPointSize = 64;
constexpr int ScaleBarWeight = 65;
constexpr int ScaleBarItalic = 67;
constexpr int Reserved = 68;
constexpr int XColumnsRegular = 85;
constexpr int XColumnsMonotonic = 86;
constexpr int XIntervalsEqual = 87;
constexpr int SampleInterval = 88;
} // namespace ViewStateItem

// The member name of an item; null for the items with their own code or out of range.
const char* viewStateItemMember(int item);

// Writes or reads one member item through the table; false (stream failed, member kept)
// when the read failed. Items with their own code are not handled here.
void writeViewStateMember(QDataStream& stream, const GraphView& view, int item);
bool readViewStateMember(QDataStream& stream, GraphView& view, int item);

// The group panels in the order of their states in the block: ascending group number, so
// that a group added after the others still meets its own state when the file is opened.
QList<GroupView*> groupPanelsInStateOrder(const GroupViewList& panels);
