// Page advice for large fresh blocks.
#include "framework/PageAdvice.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
// Maps the pages of [begin, end) writable; on failure the writes fault them in later.
void populate(quintptr begin, quintptr end)
{
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
}
#endif

} // namespace

// Every caller writes the whole block right after this, so mapping its pages now costs no
// memory that the writes would not take, and saves a page fault per page.
void adviseLargeBlock(void *block, size_t bytes, bool mapPages)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr size_t kPopulate = size_t(128) << 10;
    constexpr size_t kLarge = size_t(4) << 20;
    constexpr quintptr kPage = 4096;
    if (bytes < kPopulate)
        return;
    const quintptr begin = (quintptr(block) + kPage - 1) & ~(kPage - 1);
    const quintptr end = (quintptr(block) + bytes) & ~(kPage - 1);
    if (end <= begin)
        return;
    if (bytes >= kLarge)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE); // advice only
#if defined(MADV_POPULATE_WRITE)
    // The kernel clears every new page, which is most of the cost of filling fresh memory: a
    // large block is mapped by a few threads at once, in slices of whole huge pages.
    if (mapPages)
        inSlices(begin, end, quintptr(32) << 20, populate);
#endif
#else
    Q_UNUSED(block);
    Q_UNUSED(bytes);
    Q_UNUSED(mapPages);
#endif
}

void mapPagesOf(void *part, size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr quintptr kPage = 4096;
    if (bytes < kPage)
        return;
    // The pages holding the first and last bytes belong to the block's own mapping.
    const quintptr begin = quintptr(part) & ~(kPage - 1);
    const quintptr end = (quintptr(part) + bytes + kPage - 1) & ~(kPage - 1);
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(part);
    Q_UNUSED(bytes);
#endif
}
