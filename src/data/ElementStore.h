#pragma once
// The element store of an array value: a heap buffer and its length.

#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Asks the system to back a heap block of some MB or more with huge pages: far fewer page
// faults when it is first written, which dominate the cost of filling fresh memory. With
// mapPages, its pages are also mapped now, on a few threads.
void adviseLargeBlock(void *block, size_t bytes, bool mapPages = true);
// Maps the pages holding bytes of a block now, on this thread, instead of one fault per page
// as they are first written; for a writer that is about to fill that part of the block.
void mapPagesOf(void *part, size_t bytes);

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
    // several threads leaves the mapping of the pages to its writes (mapPages false).
    static ElementStore *createUninitialised(quint32 n, bool mapPages = true)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        auto *store = new (std::nothrow) ElementStore;
        if (!store || n == 0)
            return store;
        const size_t bytes = size_t(n) * sizeof(T);
        store->m_data = static_cast<T *>(std::malloc(bytes));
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
            auto *data = static_cast<T *>(std::malloc(bytes));
            if (!data)
                return store;
            adviseLargeBlock(data, bytes);
            std::memcpy(static_cast<void *>(data), values, bytes);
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
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
    }

private:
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
};
