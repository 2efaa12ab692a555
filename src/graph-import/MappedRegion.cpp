/*
 * Maps part of a file for reading and turns the SIGBUS of a page beyond the file's end into a
 * false result. readGuarded installs one handler for the process, stores a jump target in a
 * thread-local pointer and runs the work; the handler jumps back through that pointer.
 */
#include "graph-import/MappedRegion.h"

#include <mutex>

#include <csetjmp>
#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace {

thread_local sigjmp_buf *tGuard = nullptr; // the guarded read running on this thread
struct sigaction gPrevious;                // the handler before ours

void onBusError(int signal, siginfo_t *, void *)
{
    if (sigjmp_buf *guard = tGuard) {
        tGuard = nullptr;
        siglongjmp(*guard, 1);
    }
    // Not from a guarded read: the previous handler takes the fault when it happens again.
    sigaction(signal, &gPrevious, nullptr);
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &gPrevious);
    });
}

} // namespace

MappedRegion::MappedRegion(int descriptor, qint64 offset, qint64 size)
{
    const long page = sysconf(_SC_PAGESIZE);
    if (descriptor < 0 || offset < 0 || size <= 0 || page <= 0)
        return;
    // mmap accepts only offsets on a page boundary. With 4096-byte pages, offset 5000 maps from
    // 4096 and the data starts 904 bytes in.
    const qint64 start = offset - offset % page;
    m_length = size_t(size + (offset - start));
    void *base = mmap(nullptr, m_length, PROT_READ, MAP_SHARED, descriptor, off_t(start));
    if (base == MAP_FAILED) {
        m_length = 0;
        return;
    }
    m_base = base;
    m_data = static_cast<const char *>(base) + (offset - start);
}

MappedRegion::~MappedRegion()
{
    if (m_base)
        munmap(m_base, m_length);
}

bool readGuarded(void (*work)(void *), void *context)
{
    installHandler();
    sigjmp_buf guard;
    // Returns a second time, with 1, when the handler jumps here.
    if (sigsetjmp(guard, 1) != 0)
        return false;
    tGuard = &guard;
    work(context);
    tGuard = nullptr;
    return true;
}
