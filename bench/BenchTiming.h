// Shared timing for the benchmarks: the best of a few runs on the steady clock, the rows each
// benchmark reports, and the check that its timed work was done.
//
// A benchmark exits 0 when its work was done, whatever its figures; it exits non-zero only
// when some work failed or was not done (bench::require). The runner, scripts/run-benchmarks,
// collects every row into one table: when VESPOLAR_BENCH_ROWS names a file, each row is also
// appended to it as one tab-separated line (row, figure, target, verdict, cores).

#pragma once

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <sched.h>

namespace bench {

// Settings in a folder of this run's own, so that the user's settings (a default language,
// declarations required) do not change what a benchmark's programs do, and the benchmark's
// own writes do not reach them. Called first in main.
inline void keepSettingsApart()
{
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
}

// Runs prepare() untimed and work() timed, `runs` times, and returns the fastest work() in seconds.
inline double bestSeconds(int runs, const std::function<void()> &prepare,
                          const std::function<void()> &work)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(stop - start).count());
    }
    return best;
}

// The cores this process may run on.
inline int cores()
{
    return std::max(1, QThread::idealThreadCount());
}

// Runs work with every thread of this process, and every thread it starts, on one core; then
// gives the threads back the cores they had. For the one-core figure beside a threaded one.
inline void onOneCore(const std::function<void()> &work)
{
    cpu_set_t saved;
    CPU_ZERO(&saved);
    sched_getaffinity(0, sizeof saved, &saved);
    cpu_set_t one;
    CPU_ZERO(&one);
    const int cpu = sched_getcpu();
    CPU_SET(cpu >= 0 ? cpu : 0, &one);
    const auto pinAll = [](const cpu_set_t &set) {
        const QStringList threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &thread : threads)
            sched_setaffinity(pid_t(thread.toInt()), sizeof set, &set);
        sched_setaffinity(0, sizeof set, &set);
    };
    pinAll(one);
    work();
    pinAll(saved);
}

// The status main returns: non-zero once some work was not done.
inline int &failures()
{
    static int count = 0;
    return count;
}

inline int exitStatus()
{
    return failures() == 0 ? 0 : 1;
}

// One line of the runner's table; tabs and line breaks in the texts become spaces.
inline void recordRow(const char *row, const std::string &figure, const char *target, const char *verdict,
                      int threads)
{
    const QByteArray path = qgetenv("VESPOLAR_BENCH_ROWS");
    if (path.isEmpty())
        return;
    std::FILE *file = std::fopen(path.constData(), "a");
    if (!file)
        return;
    std::string text = row;
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
    std::fprintf(file, "%s\t%s\t%s\t%s\t%d\n", text.c_str(), figure.c_str(), target, verdict, threads);
    std::fclose(file);
}

// Prints "timed: what": what a benchmark's timed regions hold. Once per benchmark.
inline void timed(const char *what)
{
    std::printf("timed: %s\n", what);
    std::fflush(stdout);
}

// Checks that timed work was done: when it was not, prints "FAILED: what", adds a FAILED row
// and makes the benchmark exit non-zero. Returns the condition.
inline bool require(bool condition, const char *what)
{
    if (!condition) {
        std::printf("FAILED: %s\n", what);
        std::fflush(stdout);
        recordRow(what, "-", "-", "FAILED", cores());
        ++failures();
    }
    return condition;
}

// Prints one measured ratio beside its target and adds its row. `threads` is the number of
// cores the measured work could use: the process's by default, 1 for a one-thread figure.
inline void report(const char *what, double ratio, const char *target, bool met, int threads = 0)
{
    std::printf("%-58s %6.2fx   target %s   %s\n", what, ratio, target, met ? "ok" : "MISSED");
    std::fflush(stdout);
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.2fx", ratio);
    recordRow(what, figure, target, met ? "ok" : "MISSED", threads > 0 ? threads : cores());
}

// A figure that has no target, only shown beside the others.
inline void reportFigure(const char *what, double ratio, int threads = 0)
{
    std::printf("%-58s %6.2fx   (no target)\n", what, ratio);
    std::fflush(stdout);
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.2fx", ratio);
    recordRow(what, figure, "-", "-", threads > 0 ? threads : cores());
}

} // namespace bench
