// Shared timing for the benchmarks: the best of a few runs on the steady clock.
#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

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

// Prints one measured ratio beside its target.
inline void report(const char *what, double ratio, const char *target, bool met)
{
    std::printf("%-58s %6.2fx   target %s   %s\n", what, ratio, target, met ? "ok" : "MISSED");
}

} // namespace bench
