// Timing of the interpreter on three C-flavour programs run through Evaluate:
// arithmetic in a for loop, array element updates, and the naive recursive
// Fibonacci function. The graph rows, which carry the targets, run through the
// graph program's own interpreter (GraphMacro, with the desktop busy state the
// graph program installs, its busy-cursor timer read as a run polls it; no
// window shown), as its Program menu runs programs. Beside them, labelled: the
// calculator rows run a plain Macro with the same busy state, the headless
// rows a plain Macro with none, where a statement's poll does nothing. The
// statements are counted in a run of their own, untimed, by a busy state that
// counts its polls. After every run the program's error state and its result
// variable are checked. Every time, ours and the other languages', is the best
// of three rounds, each round running all of them in turn, as a shared
// machine's speed varies from one second to the next. Each is sized to take
// about a second on the graph path; the same computations with the same sizes
// run in Lua 5.4 and Python 3 (loops.lua and loops.py beside this file), which
// `make bench` installs.

#include "BenchGraphFiles.h"
#include "BenchMacro.h"
#include "BenchTiming.h"
#include "graph-commands/GraphMacro.h"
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
#include <cstring>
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
    bool (*done)(Macro &macro, long long size); // whether a run left the program's result
};

// The global number of that name is the expected value.
bool holds(Macro &macro, const char *name, double expected)
{
    const Variable *v = bench::global(macro, name);
    if (!v || v->isArray())
        return false;
    const double value = v->type.code == VariableType::Int ? v->value.intValue : v->value.doubleValue;
    return value == expected;
}

bool loopDone(Macro &macro, long long n)
{
    return holds(macro, "s", 0.25 * double(n) * double(n - 1));
}

bool arrayDone(Macro &macro, long long passes)
{
    const Variable *a = bench::global(macro, "a");
    return a && a->isArray() && a->size() == 1000 && a->at(999) == 999.0 * double(passes)
        && a->at(1) == double(passes);
}

bool fibonacciDone(Macro &macro, long long n)
{
    long long previous = 0;
    long long current = 1;
    for (long long i = 1; i < n; ++i) {
        const long long next = previous + current;
        previous = current;
        current = next;
    }
    return holds(macro, "r", double(n == 0 ? 0 : current));
}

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

// The paths a program is run on: the graph program's interpreter, which the
// targets are for, and beside it a plain Macro with the same busy state and
// with none.
enum Path { Graph, Calculator, Headless, Paths };
const char *const pathNames[Paths] = { "graph", "calculator", "headless" };

BusyState *desktopBusyState = nullptr;

// One run on a path; counting, through a busy state that counts the
// statements. A run that reports an error or leaves no result fails the
// benchmark.
Timing runOnce(const BenchProgram &p, long long size, Path path, bool counting = false)
{
    Macro plain;
    Macro &macro = path == Graph ? *gMacro : plain;
    const qint16 savedFlavour = macro.defaultFlavour;
    BusyState *savedBusy = &macro.busy();
    CountingBusyState busy;
    macro.setBusyState(counting ? &busy : path == Headless ? nullptr : desktopBusyState);
    macro.defaultFlavour = Flavour::C;
    const QString text = p.text(size);
    const auto start = std::chrono::steady_clock::now();
    macro.Evaluate(text);
    const auto stop = std::chrono::steady_clock::now();
    Timing t;
    t.seconds = std::chrono::duration<double>(stop - start).count();
    t.statements = busy.polls;
    const QByteArray what = QByteArray(p.name) + " (" + pathNames[path] + ") ran without an error and left its result";
    bench::require(bench::ranWithoutError(macro) && p.done(macro, size), what.constData());
    macro.setBusyState(path == Graph ? savedBusy : nullptr);
    macro.defaultFlavour = savedFlavour;
    return t;
}

// The size that takes about a second on the graph path: linear sizes scale,
// Fibonacci's n grows by one per factor of about 1.6.
long long sizeForOneSecond(const BenchProgram &p, bool exponential)
{
    long long size = p.firstSize;
    for (int attempt = 0; attempt < 6; ++attempt) {
        const double seconds = std::max(runOnce(p, size, Graph).seconds, 1e-4);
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
        const QByteArray what = program.toLocal8Bit() + " found (`make bench` installs it)";
        bench::require(false, what.constData());
        return std::nullopt;
    }
    QProcess process;
    process.start(executable, QStringList { script } + sizes);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        const QByteArray what = program.toLocal8Bit() + " ran " + script.toLocal8Bit();
        bench::require(false, what.constData());
        return std::nullopt;
    }
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 3) {
        const QByteArray what = program.toLocal8Bit() + " printed the times of " + script.toLocal8Bit();
        bench::require(false, what.constData());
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
    // The graph program's application object and interpreter, without a
    // screen, its settings kept in a folder of its own.
    bench::keepSettingsApart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    bench::setUpGraphApplication(application);
    application.createInterpreter();
    if (!bench::require(gGraphMacro && gMacro == gGraphMacro, "the graph program's interpreter was made"))
        return bench::exitStatus();
    desktopBusyState = &gMacro->busy();
    // Ours and the scripts (which inherit it) on one processor: the
    // processors of a shared machine do not all run at one speed.
    if (const int cpu = sched_getcpu(); cpu >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    const std::array<BenchProgram, 3> programs { {
        { "for loop", "N", loopProgram, 100000, loopDone },
        { "array updates", "passes", arrayProgram, 100, arrayDone },
        { "fibonacci", "n", fibonacciProgram, 18, fibonacciDone },
    } };

    // `bench_interpreter <program 0-2> <size> [graph|calculator|headless]`
    // runs one program once, for a profiler.
    if (argc == 3 || argc == 4) {
        const int which = std::clamp(std::atoi(argv[1]), 0, 2);
        const long long size = std::atoll(argv[2]);
        Path path = Graph;
        for (int k = 0; k < Paths; ++k)
            if (argc == 4 && std::strcmp(argv[3], pathNames[k]) == 0)
                path = Path(k);
        const BenchProgram &p = programs[std::size_t(which)];
        Timing t = runOnce(p, size, path);
        t.statements = runOnce(p, size, path, true).statements;
        std::printf("%s (%s): %.3f s, %lld statements\n", p.name, pathNames[path], t.seconds, t.statements);
        return bench::exitStatus();
    }

    bench::timed("one whole Evaluate of the program text (tokenizing and running) in the interpreter of\n"
                 "its path; Lua and Python time the same computation inside their scripts");
    std::array<long long, 3> sizes {};
    std::array<long long, 3> statements {};
    for (std::size_t i = 0; i < programs.size(); ++i) {
        sizes[i] = sizeForOneSecond(programs[i], i == 2);
        statements[i] = runOnce(programs[i], sizes[i], Graph, true).statements;
    }

    const QString folder = QStringLiteral(VESPOLAR_BENCH_DIR);
    const QStringList sizeArguments { QString::number(sizes[0]), QString::number(sizes[1]),
        QString::number(sizes[2]) };
    // Rounds of our runs on each path, then the scripts; the best time of each.
    std::optional<std::array<double, 3>> ours[Paths];
    std::optional<std::array<double, 3>> lua;
    std::optional<std::array<double, 3>> python;
    const auto keepBest = [](std::optional<std::array<double, 3>> &best, const std::array<double, 3> &t) {
        if (!best)
            best = t;
        for (std::size_t i = 0; i < t.size(); ++i)
            (*best)[i] = std::min((*best)[i], t[i]);
    };
    for (int round = 0; round < kRounds; ++round) {
        for (int path = 0; path < Paths; ++path) {
            std::array<double, 3> t {};
            for (std::size_t i = 0; i < programs.size(); ++i)
                t[i] = runOnce(programs[i], sizes[i], Path(path)).seconds;
            keepBest(ours[path], t);
        }
        const auto luaTimes = runScript(QStringLiteral("lua5.4"), folder + QStringLiteral("/loops.lua"), sizeArguments);
        const auto pythonTimes
            = runScript(QStringLiteral("python3"), folder + QStringLiteral("/loops.py"), sizeArguments);
        if (!luaTimes || !pythonTimes)
            return bench::exitStatus();
        keepBest(lua, *luaTimes);
        keepBest(python, *pythonTimes);
    }

    std::printf("\nInterpreter (C flavour, Evaluate; each time is a whole Evaluate: tokenizing and running)\n");
    std::printf("graph: the graph program's GraphMacro and its desktop busy state, its timer read as runs poll it\n");
    std::printf("calculator: a plain Macro with the same busy state\n");
    std::printf("headless: a plain Macro with no busy state, a statement's poll does nothing\n");
    std::printf("%-14s %-11s %-13s %9s %14s %9s %9s %10s %12s\n", "program", "path", "size", "seconds",
        "statements/s", "lua s", "python s", "time/lua", "time/python");
    for (std::size_t i = 0; i < programs.size(); ++i) {
        for (int path = 0; path < Paths; ++path) {
            const double seconds = (*ours[path])[i];
            const QString size
                = QStringLiteral("%1=%2").arg(QLatin1String(programs[i].sizeName)).arg(sizes[i]);
            const double luaRatio = seconds / std::max((*lua)[i], 1e-9);
            const double pythonRatio = seconds / std::max((*python)[i], 1e-9);
            std::printf("%-14s %-11s %-13s %9.3f %14.0f %9.3f %9.3f %9.2fx %11.2fx\n", programs[i].name,
                pathNames[path], qPrintable(size), seconds, double(statements[i]) / std::max(seconds, 1e-9),
                (*lua)[i], (*python)[i], luaRatio, pythonRatio);
        }
    }
    std::printf("\n");
    // The targets are for the graph path; the other paths are shown beside it.
    for (std::size_t i = 0; i < programs.size(); ++i) {
        for (int path = 0; path < Paths; ++path) {
            const double seconds = (*ours[path])[i];
            const double luaRatio = seconds / std::max((*lua)[i], 1e-9);
            const double pythonRatio = seconds / std::max((*python)[i], 1e-9);
            const QByteArray row = QByteArray(programs[i].name) + ", " + pathNames[path];
            if (path == Graph) {
                bench::report((row + " / Lua 5.4").constData(), luaRatio, "<= 1.5x", luaRatio <= 1.5);
                bench::report((row + " / Python 3").constData(), pythonRatio, "<= 1x", pythonRatio <= 1.0);
            } else {
                bench::reportFigure((row + " / Lua 5.4").constData(), luaRatio);
            }
        }
    }
    return bench::exitStatus();
}
