// Memory of large element stores.
#include "data/ElementStore.h"
#include "framework/PageAdvice.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

struct LargeBlock
{
    void *base = nullptr; // the mapping, or the heap block where there are no mappings
    size_t length = 0;
    std::atomic<size_t> users{1};
};

namespace {

constexpr quintptr kPageBytes = 4096;
constexpr size_t kHugePageBytes = size_t(2) << 20;

} // namespace

void *takeLargeBlock(size_t bytes, LargeBlock *&block)
{
    block = nullptr;
    auto *made = new (std::nothrow) LargeBlock;
    if (!made || bytes == 0) {
        delete made;
        return nullptr;
    }
#if defined(__linux__)
    // A tail of less than a third of the block is rounded up to a whole huge page, whose
    // one fault costs less than the small pages it replaces.
    size_t length = (bytes + kPageBytes - 1) & ~size_t(kPageBytes - 1);
    const size_t whole = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    if (whole - bytes <= bytes / 3)
        length = whole;
    if (length < bytes || length > ~size_t(0) - kHugePageBytes) {
        delete made;
        return nullptr;
    }
    // A mapping one huge page longer, trimmed to start on a huge page.
    void *reserved = mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) {
        delete made;
        return nullptr;
    }
    const quintptr start = quintptr(reserved);
    const quintptr base = (start + kHugePageBytes - 1) & ~quintptr(kHugePageBytes - 1);
    if (base > start)
        munmap(reserved, base - start);
    const quintptr end = start + length + kHugePageBytes;
    if (end > base + length)
        munmap(reinterpret_cast<void *>(base + length), end - (base + length));
#if defined(MADV_HUGEPAGE)
    madvise(reinterpret_cast<void *>(base), length, MADV_HUGEPAGE); // advice only
#endif
    made->base = reinterpret_cast<void *>(base);
    made->length = length;
#else
    made->base = std::malloc(bytes);
    made->length = bytes;
    if (!made->base) {
        delete made;
        return nullptr;
    }
#endif
    block = made;
    return made->base;
}

void releaseLargeBlock(LargeBlock *block, void *part, size_t bytes)
{
    if (!block)
        return;
    if (block->users.fetch_sub(1) == 1) {
#if defined(__linux__)
        munmap(block->base, block->length);
#else
        std::free(block->base);
#endif
        delete block;
        return;
    }
#if defined(__linux__)
    // The huge pages wholly inside the part go back now; giving back part of a huge page
    // would split it, which costs more than keeping it until the block goes.
    const quintptr begin = (quintptr(part) + kHugePageBytes - 1) & ~quintptr(kHugePageBytes - 1);
    const quintptr end = (quintptr(part) + bytes) & ~quintptr(kHugePageBytes - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
#else
    Q_UNUSED(part);
    Q_UNUSED(bytes);
#endif
}

void copyIntoFresh(void *to, const void *from, size_t bytes)
{
    if (bytes < kLargeBlockBytes) {
        adviseLargeBlock(to, bytes);
        std::memcpy(to, from, bytes);
        return;
    }
    adviseLargeBlock(to, bytes, false);
    const quintptr begin = quintptr(to);
    inSlices(begin, begin + bytes, kLargeBlockBytes, [&](quintptr first, quintptr last) {
        mapPagesOf(reinterpret_cast<void *>(first), last - first);
        std::memcpy(reinterpret_cast<void *>(first), static_cast<const char *>(from) + (first - begin), last - first);
    });
}

StoreArena::StoreArena(size_t bytes)
{
    m_base = static_cast<char *>(takeLargeBlock(bytes, m_block));
    m_size = m_base ? bytes : 0;
}

StoreArena::~StoreArena()
{
    // The arena's own hold: the block goes here when no store took a part.
    releaseLargeBlock(m_block, m_base, 0);
}

void *StoreArena::take(size_t bytes, LargeBlock *&block)
{
    block = nullptr;
    if (!m_block)
        return nullptr;
    const size_t room = roomFor(bytes);
    const size_t at = m_used.fetch_add(room);
    if (at > m_size || m_size - at < room)
        return nullptr;
    m_block->users.fetch_add(1);
    block = m_block;
    return m_base + at;
}
