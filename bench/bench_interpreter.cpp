// Timing of the interpreter on three C-flavour programs run through Evaluate:
// arithmetic in a for loop, array element updates, and the naive recursive
// Fibonacci function. The desktop rows run with the busy state the desktop
// program installs (the calculator application's, its busy-cursor timer read
// as a run polls it, no window shown); the headless rows with none, where a
// statement's poll does nothing. The statements are counted in a run of their
// own, untimed, by a busy state that counts its polls. Every time, ours and
// the other languages', is the best of three rounds, each round running all
// of them in turn, as a shared machine's speed varies from one second to the
// next. Each is sized to take about a second with the desktop busy state; the
// same computations with the same sizes run in Lua 5.4 and Python 3
// (loops.lua and loops.py beside this file), which `make bench` installs.

#include "calculator/VesCalcApplication.h"
#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include <sched.h>

namespace {

// A busy state that does nothing but count its polls: one per statement.
class CountingBusyState : public BusyState
{
public:
    bool spinCursor() override
    {
        ++polls;
        return false;
    }
    long long polls = 0;
};

struct BenchProgram
{
    const char *name; // in the table
    const char *sizeName; // what the size counts
    QString (*text)(long long size); // the program for a size
    long long firstSize; // a size that takes well under a second
};

QString loopProgram(long long n)
{
    return QStringLiteral("s = 0;\nfor (i = 0; i < %1; i++) s = s + i * 0.5;\n").arg(n);
}

QString arrayProgram(long long passes)
{
    return QStringLiteral(
        "double a[1000];\nfor (k = 0; k < %1; k++) for (j = 0; j < 1000; j++) a[j] = a[j] + j;\n")
        .arg(passes);
}

QString fibonacciProgram(long long n)
{
    return QStringLiteral(
        "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\nr = fib(%1);\n")
        .arg(n);
}

struct Timing
{
    double seconds = 0.0;
    long long statements = 0;
};

// The busy state of the timed runs: the desktop program's, or null for the
// headless one.
BusyState *timedBusyState = nullptr;

// One run through the timed runs' busy state; counting, through one that
// counts the statements.
Timing runOnce(const QString &text, bool counting = false)
{
    Macro macro;
    const qint16 savedFlavour = macro.defaultFlavour;
    CountingBusyState busy;
    macro.setBusyState(counting ? &busy : timedBusyState);
    macro.defaultFlavour = Flavour::C;
    const auto start = std::chrono::steady_clock::now();
    macro.Evaluate(text);
    const auto stop = std::chrono::steady_clock::now();
    Timing t;
    t.seconds = std::chrono::duration<double>(stop - start).count();
    t.statements = busy.polls;
    if (macro.currentCode == Token::Aborted)
        std::fprintf(stderr, "the benchmark program reported an error\n");
    macro.setBusyState(nullptr);
    macro.defaultFlavour = savedFlavour;
    return t;
}

// The size that takes about a second: linear sizes scale, Fibonacci's n grows
// by one per factor of about 1.6.
long long sizeForOneSecond(const BenchProgram &p, bool exponential)
{
    long long size = p.firstSize;
    for (int attempt = 0; attempt < 6; ++attempt) {
        const double seconds = std::max(runOnce(p.text(size)).seconds, 1e-4);
        if (seconds > 0.5 && seconds < 2.0)
            break;
        if (exponential)
            size = std::clamp<long long>(
                size + std::lround(std::log(1.0 / seconds) / std::log(1.618)), 5, 40);
        else
            size = std::max<long long>(1, std::llround(double(size) / seconds));
    }
    return size;
}

// Runs a script of the other language and gives its three times; a
// language that is missing or fails is reported and ends the benchmark, so
// that no comparison column is ever left out.
std::optional<std::array<double, 3>> runScript(
    const QString &program, const QString &script, const QStringList &sizes)
{
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        std::fprintf(stderr, "%s not found: run `make bench`, which installs it\n",
            qPrintable(program));
        return std::nullopt;
    }
    QProcess process;
    process.start(executable, QStringList { script } + sizes);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s did not run %s\n", qPrintable(program), qPrintable(script));
        return std::nullopt;
    }
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 3) {
        std::fprintf(stderr, "%s printed no times for %s\n", qPrintable(program), qPrintable(script));
        return std::nullopt;
    }
    std::array<double, 3> seconds {};
    for (int i = 0; i < 3; ++i)
        seconds[std::size_t(i)] = lines.at(i).trimmed().toDouble();
    return seconds;
}

constexpr int kRounds = 3; // each time is the best of these

} // namespace

int main(int argc, char **argv)
{
    // The desktop program's application object, without a screen, its
    // settings kept in a folder of its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    VesCalcApplication application(QStringLiteral("Vespolar"), argc, argv);
    application.createInterpreter();
    BusyState *desktop = &gMacro->busy();
    // Ours and the scripts (which inherit it) on one processor: the
    // processors of a shared machine do not all run at one speed.
    if (const int cpu = sched_getcpu(); cpu >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    const std::array<BenchProgram, 3> programs { {
        { "for loop", "N", loopProgram, 100000 },
        { "array updates", "passes", arrayProgram, 100 },
        { "fibonacci", "n", fibonacciProgram, 18 },
    } };

    // `bench_interpreter <program 0-2> <size> [headless]` runs one program
    // once, for a profiler.
    if (argc == 3 || argc == 4) {
        const int which = std::clamp(std::atoi(argv[1]), 0, 2);
        const QString text = programs[std::size_t(which)].text(std::atoll(argv[2]));
        timedBusyState = argc == 4 ? nullptr : desktop;
        Timing t = runOnce(text);
        t.statements = runOnce(text, true).statements;
        std::printf("%s (%s): %.3f s, %lld statements\n", programs[std::size_t(which)].name,
            timedBusyState ? "desktop" : "headless", t.seconds, t.statements);
        return 0;
    }

    // Sized with the desktop busy state, whose rows carry the target.
    timedBusyState = desktop;
    std::array<long long, 3> sizes {};
    std::array<long long, 3> statements {};
    for (std::size_t i = 0; i < programs.size(); ++i) {
        sizes[i] = sizeForOneSecond(programs[i], i == 2);
        statements[i] = runOnce(programs[i].text(sizes[i]), true).statements;
    }

    const QString folder = QStringLiteral(VESPOLAR_BENCH_DIR);
    const QStringList sizeArguments { QString::number(sizes[0]), QString::number(sizes[1]),
        QString::number(sizes[2]) };
    // Rounds of our runs, desktop then headless, then the scripts; the best
    // time of each.
    std::optional<std::array<double, 3>> ours[2];
    std::optional<std::array<double, 3>> lua;
    std::optional<std::array<double, 3>> python;
    const auto keepBest = [](std::optional<std::array<double, 3>> &best, const std::array<double, 3> &t) {
        if (!best)
            best = t;
        for (std::size_t i = 0; i < t.size(); ++i)
            (*best)[i] = std::min((*best)[i], t[i]);
    };
    for (int round = 0; round < kRounds; ++round) {
        for (int state = 0; state < 2; ++state) {
            timedBusyState = state == 0 ? desktop : nullptr;
            std::array<double, 3> t {};
            for (std::size_t i = 0; i < programs.size(); ++i)
                t[i] = runOnce(programs[i].text(sizes[i])).seconds;
            keepBest(ours[state], t);
        }
        const auto luaTimes = runScript(QStringLiteral("lua5.4"), folder + QStringLiteral("/loops.lua"), sizeArguments);
        const auto pythonTimes
            = runScript(QStringLiteral("python3"), folder + QStringLiteral("/loops.py"), sizeArguments);
        if (!luaTimes || !pythonTimes)
            return 1;
        keepBest(lua, *luaTimes);
        keepBest(python, *pythonTimes);
    }

    std::printf("\nInterpreter (C flavour, Evaluate; each time is a whole Evaluate: tokenizing and running)\n");
    std::printf("desktop: the calculator application's busy state, its timer read as runs poll it\n");
    std::printf("headless: no busy state, a statement's poll does nothing\n");
    std::printf("%-14s %-9s %-13s %9s %14s %9s %9s %10s %12s\n", "program", "busy", "size", "seconds",
        "statements/s", "lua s", "python s", "time/lua", "time/python");

    bool within3 = true;
    bool within15 = true;
    bool belowPython = true;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        for (int state = 0; state < 2; ++state) {
            const double seconds = (*ours[state])[i];
            const QString size
                = QStringLiteral("%1=%2").arg(QLatin1String(programs[i].sizeName)).arg(sizes[i]);
            const double luaRatio = seconds / std::max((*lua)[i], 1e-9);
            const double pythonRatio = seconds / std::max((*python)[i], 1e-9);
            if (state == 0) {
                within3 = within3 && luaRatio <= 3.0;
                within15 = within15 && luaRatio <= 1.5;
                belowPython = belowPython && pythonRatio <= 1.0;
            }
            std::printf("%-14s %-9s %-13s %9.3f %14.0f %9.3f %9.3f %9.2fx %11.2fx\n", programs[i].name,
                state == 0 ? "desktop" : "headless", qPrintable(size), seconds,
                double(statements[i]) / std::max(seconds, 1e-9), (*lua)[i], (*python)[i], luaRatio,
                pythonRatio);
        }
    }
    std::printf("target (desktop rows): at most 3x Lua's time on each program: %s\n", within3 ? "met" : "MISSED");
    std::printf("next step (desktop rows): at most 1.5x Lua's time on each program: %s\n",
        within15 ? "met" : "MISSED");
    std::printf("next step (desktop rows): no slower than Python on each program: %s\n",
        belowPython ? "met" : "MISSED");
    return 0;
}
