#pragma once

// A list of panels with the ordering of the display order: 0 by group number, 1 by top
// edge then group number, 2 by the group's saved list position. Null and hidden entries
// compare equal to everything.

#include <QList>

class GroupView;

class GroupViewList : public QList<GroupView*>
{
public:
    // Negative, 0 or positive; 0 for null or hidden entries and for other modes.
    int compareItems(const GroupView* a, const GroupView* b) const;
    // Orders the visible entries stably among themselves and leaves hidden and null
    // entries in their places. The comparison is no strict weak ordering over all entries,
    // so no standard sort sees it.
    void sort();

    int sortMode = 0; // 0, 1 or 2; any other mode keeps the order
};
