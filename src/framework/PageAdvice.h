#pragma once
// Page advice for large fresh blocks that are about to be written whole.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// Asks the system to back a heap block of some MB or more with huge pages: far fewer page
// faults when it is first written, which dominate the cost of filling fresh memory. With
// mapPages, its pages are also mapped now, on a few threads.
void adviseLargeBlock(void *block, size_t bytes, bool mapPages = true);
// Maps the pages holding bytes of a block now, on this thread, instead of one fault per page
// as they are first written; for a writer that is about to fill that part of the block.
void mapPagesOf(void *part, size_t bytes);

// Calls work(begin, end) for slices of [begin, end) on a few threads, this one among them:
// one slice for less than minimum bytes.
template<typename F>
void inSlices(quintptr begin, quintptr end, quintptr minimum, F work)
{
    constexpr quintptr kSlice = quintptr(2) << 20; // a huge page
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned parts = end - begin < minimum || cores < 2 ? 1 : std::min(4u, cores);
    const quintptr step = ((end - begin) / parts + kSlice - 1) & ~(kSlice - 1);
    std::vector<std::thread> helpers;
    quintptr from = begin + step;
    for (unsigned p = 1; p < parts && from < end; ++p, from += step) {
        try {
            helpers.emplace_back(work, from, std::min(end, from + step));
        } catch (const std::system_error &) {
            work(from, std::min(end, from + step)); // no thread to be had: done here
        }
    }
    work(begin, std::min(end, begin + step));
    for (std::thread &helper : helpers)
        helper.join();
}
