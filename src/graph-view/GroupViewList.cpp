/*
 * Orders panels by one of three keys while hidden, null and groupless entries keep their index.
 * sort lifts out the comparable panels, sorts them with compareItems and writes them back into the
 * places they came from.
 */
#include "graph-view/GroupViewList.h"

#include "data/Group.h"
#include "graph-view/GroupView.h"

#include <algorithm>

namespace {

bool comparable(const GroupView* panel)
{
    return panel && !panel->hidden && panel->group;
}

int compareInts(int a, int b)
{
    // Comparing instead of subtracting cannot overflow.
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int GroupViewList::compareItems(const GroupView* a, const GroupView* b) const
{
    if (!comparable(a) || !comparable(b))
        return 0;
    switch (sortMode) {
    case 0:
        return compareInts(a->group->groupNumber, b->group->groupNumber);
    case 1:
        if (a->top() != b->top())
            return compareInts(a->top(), b->top());
        return compareInts(a->group->groupNumber, b->group->groupNumber);
    case 2:
        // Equal positions compare as 0, and the stable sort then keeps their present order.
        return compareInts(a->group->displaySetting, b->group->displaySetting);
    default:
        return 0;
    }
}

void GroupViewList::sort()
{
    if (sortMode < 0 || sortMode > 2)
        return;
    QList<qsizetype> places;
    QList<GroupView*> visible;
    for (qsizetype i = 0; i < size(); ++i) {
        if (comparable(at(i))) {
            places.append(i);
            visible.append(at(i));
        }
    }
    // Among visible panels the comparison is a strict weak ordering in modes 0 to 2.
    std::stable_sort(visible.begin(), visible.end(),
                     [this](const GroupView* a, const GroupView* b) { return compareItems(a, b) < 0; });
    // Places ascend, so the sorted panels fill them in order: groups 7, hidden, 3 become 3,
    // hidden, 7 in mode 0.
    for (qsizetype k = 0; k < places.size(); ++k)
        (*this)[places.at(k)] = visible.at(k);
}
