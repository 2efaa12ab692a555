#pragma once
// The element store of an array value: a heap buffer and its length.

#include "framework/PageAdvice.h"

#include <QtGlobal>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Memory of a large store, or of several stores made together (StoreArena): a mapping of its
// own that starts on a huge page, so that the system can back it by huge pages from its
// first byte on. It goes when the last store holding a part of it lets go.
struct LargeBlock;
// Stores of at least this many bytes take a large block of their own.
constexpr size_t kLargeBlockBytes = size_t(4) << 20;
// A new large block of at least bytes, its pages not yet mapped; null without memory.
void *takeLargeBlock(size_t bytes, LargeBlock *&block);
// A store lets go of its part of a block: the huge pages wholly its own go back to the system
// now, and the block with the last part.
void releaseLargeBlock(LargeBlock *block, void *part, size_t bytes);
// Copies bytes into fresh memory, mapping its pages and copying on a few threads for a
// large copy.
void copyIntoFresh(void *to, const void *from, size_t bytes);

// One large block shared out among stores made together, such as the columns one reader
// makes: small columns then lie on huge pages too. A store that finds no room left gets
// memory of its own.
class StoreArena
{
public:
    explicit StoreArena(size_t bytes);
    ~StoreArena();
    StoreArena(const StoreArena &) = delete;
    StoreArena &operator=(const StoreArena &) = delete;

    // bytes of the arena, which the caller's store holds a part of block for; null when the
    // arena has no room. Safe on several threads at once.
    void *take(size_t bytes, LargeBlock *&block);
    // The room to ask for: each part starts on a cache line.
    static size_t roomFor(size_t bytes) { return (bytes + 63) & ~size_t(63); }

private:
    LargeBlock *m_block = nullptr;
    char *m_base = nullptr;
    size_t m_size = 0;
    std::atomic<size_t> m_used{0};
};

// Allocates through the malloc family so that an exhausted memory gives an empty store
// instead of an exception or an abort. New elements are value-initialised (zero), except
// those of createUninitialised. A store of 0 elements has no buffer.
template<typename T>
class ElementStore
{
public:
    ElementStore() = default;
    explicit ElementStore(quint32 n) { resize(n); }
    ~ElementStore() { release(); }
    ElementStore(const ElementStore &) = delete;
    ElementStore &operator=(const ElementStore &) = delete;

    // A new store, or null when even the store object cannot be had.
    static ElementStore *create(quint32 n)
    {
        auto *store = new (std::nothrow) ElementStore;
        if (store)
            store->resize(n);
        return store;
    }

    // A new store of n elements whose values are left unset, for a reader that writes every
    // one of them; plain element types only. Null without memory. A reader that writes on
    // several threads leaves the mapping of the pages to its writes (mapPages false). With an
    // arena, the elements lie in it while it has room.
    static ElementStore *createUninitialised(quint32 n, bool mapPages = true, StoreArena *arena = nullptr)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        auto *store = new (std::nothrow) ElementStore;
        if (!store || n == 0)
            return store;
        const size_t bytes = size_t(n) * sizeof(T);
        if (arena)
            store->m_data = static_cast<T *>(arena->take(bytes, store->m_block));
        if (!store->m_data)
            store->m_data = store->allocate(bytes);
        if (!store->m_data) {
            delete store;
            return nullptr;
        }
        adviseLargeBlock(store->m_data, bytes, mapPages);
        store->m_size = n;
        return store;
    }

    // A new store holding a copy of count elements of values.
    static ElementStore *create(const T *values, quint32 count)
    {
        if constexpr (std::is_trivially_copyable_v<T>) {
            // Copied straight into fresh memory, without clearing it first; without
            // memory the store is left empty, as create(n) leaves it.
            auto *store = new (std::nothrow) ElementStore;
            if (!store || count == 0)
                return store;
            const size_t bytes = size_t(count) * sizeof(T);
            T *data = store->allocate(bytes);
            if (!data)
                return store;
            copyIntoFresh(data, values, bytes);
            store->m_data = data;
            store->m_size = count;
            return store;
        } else {
            auto *store = create(count);
            if (store && store->m_data)
                store->assign(values, count);
            return store;
        }
    }

    T *data() const { return m_data; }
    quint32 size() const { return m_size; }
    bool hasElements() const { return m_data != nullptr; }
    T &operator[](quint32 i) const { return m_data[i]; }

    // Keeps the first min(old, n) elements. On failure the store is left empty and
    // false is returned.
    bool resize(quint32 n)
    {
        if (tryResize(n))
            return true;
        release();
        return false;
    }

    // As resize, but a failure leaves the store as it was.
    bool tryResize(quint32 n)
    {
        if (n == m_size)
            return n == 0 || m_data;
        if (n == 0) {
            release();
            return true;
        }
        const size_t bytes = size_t(n) * sizeof(T);
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (m_block) {
                // A part of a large block is kept when it shrinks and moved when it grows.
                if (n < m_size) {
                    m_size = n;
                    return true;
                }
                LargeBlock *block = nullptr;
                std::swap(block, m_block);
                T *moved = allocate(bytes);
                if (!moved) {
                    m_block = block;
                    return false;
                }
                adviseLargeBlock(moved, bytes);
                std::memcpy(static_cast<void *>(moved), m_data, size_t(m_size) * sizeof(T));
                std::memset(static_cast<void *>(moved + m_size), 0, size_t(n - m_size) * sizeof(T));
                releaseLargeBlock(block, m_data, size_t(m_size) * sizeof(T));
                m_data = moved;
                m_size = n;
                return true;
            }
            void *grown = std::realloc(m_data, bytes);
            if (!grown)
                return false;
            m_data = static_cast<T *>(grown);
            if (n > m_size) {
                adviseLargeBlock(m_data, bytes);
                std::memset(
                    static_cast<void *>(m_data + m_size), 0, size_t(n - m_size) * sizeof(T));
            }
        } else {
            static_assert(std::is_nothrow_move_constructible_v<
                              T> && std::is_nothrow_default_constructible_v<T>);
            T *fresh = static_cast<T *>(std::malloc(bytes));
            if (!fresh)
                return false;
            const quint32 kept = qMin(n, m_size);
            for (quint32 i = 0; i < kept; ++i)
                new (fresh + i) T(std::move(m_data[i]));
            for (quint32 i = kept; i < n; ++i)
                new (fresh + i) T();
            release();
            m_data = fresh;
        }
        m_size = n;
        return true;
    }

    void release()
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (quint32 i = 0; i < m_size; ++i)
                m_data[i].~T();
        }
        if (m_block)
            releaseLargeBlock(m_block, m_data, size_t(m_size) * sizeof(T));
        else
            std::free(m_data);
        m_block = nullptr;
        m_data = nullptr;
        m_size = 0;
    }

private:
    // Fresh memory for bytes of plain elements: a large block of its own for a large store,
    // else from the heap. Null without memory.
    T *allocate(size_t bytes)
    {
        if (bytes >= kLargeBlockBytes) {
            if (void *data = takeLargeBlock(bytes, m_block))
                return static_cast<T *>(data);
        }
        return static_cast<T *>(std::malloc(bytes));
    }

    void assign(const T *values, quint32 count)
    {
        if constexpr (std::is_trivially_copyable_v<T>) {
            std::memmove(static_cast<void *>(m_data), values, size_t(count) * sizeof(T));
        } else {
            static_assert(std::is_nothrow_copy_assignable_v<T>);
            for (quint32 i = 0; i < count; ++i)
                m_data[i] = values[i];
        }
    }

    T *m_data = nullptr; // the elements; null when there are none
    quint32 m_size = 0; // number of elements
    LargeBlock *m_block = nullptr; // the block m_data lies in; null for heap memory
};
