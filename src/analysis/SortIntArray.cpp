// Ascending heapsort of a 32-bit integer array.

#include "data/Variable.h"
#include "graph-view/GraphView.h"

#include <utility>

namespace {

// Restores the max-heap in a[0, end) from root downwards; both child subtrees must already be
// heaps.
void siftDown(qint32* a, unsigned root, unsigned end)
{
    while (2 * root + 1 < end) {
        unsigned child = 2 * root + 1;
        if (child + 1 < end && a[child] < a[child + 1])
            ++child;
        if (!(a[root] < a[child]))
            return;
        std::swap(a[root], a[child]);
        root = child;
    }
}

} // namespace

void GraphView::sortIntArray(Variable* array)
{
    if (!array)
        return;
    qint32* a = array->intData();
    const unsigned n = a ? array->size() : 0;
    if (n < 2)
        return;
    // Parents from last to first; testing before decrementing lets the unsigned index reach 0: n =
    // 5 sifts 1, then 0.
    for (unsigned i = n / 2; i-- > 0;)
        siftDown(a, i, n);
    for (unsigned end = n - 1; end > 0; --end) {
        std::swap(a[0], a[end]);
        siftDown(a, 0, end);
    }
}
