// Linked into every test program: before the leak check at exit, wait until
// QtTest's watchdog thread has ended. Qt runs the thread detached, so
// QThread::wait() returns while the thread still tears down, holding the last
// reference to its thread data; a leak check that meets the thread half gone
// can report that data (152 bytes allocated in Qt Core, by no frame of ours) as
// lost. Nothing of this is built without the address sanitizer.

#if defined(__SANITIZE_ADDRESS__)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>

namespace {

const char kWatchdogName[] = "QtTest Watchdog"; // the thread's name, as the kernel keeps it

bool watchdogRuns()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return false;
    bool found = false;
    while (const dirent *task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", task->d_name);
        if (std::FILE *comm = std::fopen(path, "r")) {
            char name[32] = {};
            if (std::fgets(name, sizeof name, comm))
                found = std::strncmp(name, kWatchdogName, sizeof kWatchdogName - 1) == 0;
            std::fclose(comm);
        }
        if (found)
            break;
    }
    closedir(tasks);
    return found;
}

void waitForTheWatchdog()
{
    const timespec step = { 0, 1000000 }; // 1 ms, for at most a second
    for (int i = 0; i < 1000 && watchdogRuns(); ++i)
        nanosleep(&step, nullptr);
}

// Registered after the sanitizer's own exit handler, so it runs before the check.
[[maybe_unused]] const int registered = std::atexit(waitForTheWatchdog);

} // namespace

#endif
