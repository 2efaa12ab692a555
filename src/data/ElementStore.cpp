// Huge-page advice for large element stores.
#include "data/ElementStore.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

void adviseLargeBlock(void *block, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr size_t kLarge = size_t(4) << 20;
    constexpr quintptr kPage = 4096;
    if (bytes < kLarge)
        return;
    const quintptr begin = (quintptr(block) + kPage - 1) & ~(kPage - 1);
    const quintptr end = (quintptr(block) + bytes) & ~(kPage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE); // advice only
#else
    Q_UNUSED(block);
    Q_UNUSED(bytes);
#endif
}
