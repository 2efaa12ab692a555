#pragma once
// A read-only memory map of part of an open file, and reads through it that survive the
// file shrinking meanwhile: the fault of a page the file no longer holds is caught and
// reported instead of ending the program.

#include <QtGlobal>

class MappedRegion
{
public:
    // size bytes of the file from offset; data() is null when they cannot be mapped.
    MappedRegion(int descriptor, qint64 offset, qint64 size);
    ~MappedRegion();
    MappedRegion(const MappedRegion &) = delete;
    MappedRegion &operator=(const MappedRegion &) = delete;

    const char *data() const { return m_data; }

private:
    void *m_base = nullptr; // the map, from a page boundary
    size_t m_length = 0;    // bytes mapped from m_base
    const char *m_data = nullptr;
};

// Runs work(context) and returns true, or false when it touched a mapped page past the end
// of its file. The work may stop anywhere, so it must hold nothing that needs releasing.
bool readGuarded(void (*work)(void *), void *context);

template <typename F>
bool readGuarded(F &&f)
{
    return readGuarded([](void *c) { (*static_cast<F *>(c))(); }, &f);
}
