// ABF import throughput against `cat file > /dev/null` of the same file, measured in the same
// run: the sample recordings and two large ABF 2 files written by the test builder. The
// large files' imports also run in a child process that reports its peak resident memory.
#include "BenchTiming.h"

#include "framework/FourCharCode.h"
#include "data/GraphDocument.h"
#include "graph-import/GraphDocumentImport.h"
#include "data/ElementStore.h"
#include "support/Abf2Builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void quiet(const QString &, const QString &) {}

int gFailures = 0; // imports or files that failed

bool runCat(const QString &path)
{
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), {path});
    return cat.waitForFinished(-1) && cat.exitCode() == 0;
}

bool runImport(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    GraphDocumentImport document(fourCharCode("ABF "));
    return document.readData(file) == 0;
}

// Writes fresh memory of the file's size once: the part of an import that no reader avoids,
// since the columns are new memory while cat reads from the page cache.
bool fillFreshMemory(qint64 bytes)
{
    std::unique_ptr<ElementStore<char>> store(ElementStore<char>::createUninitialised(quint32(bytes)));
    if (!store || !store->hasElements())
        return false;
    std::memset(store->data(), 1, size_t(bytes));
    return (*store)[quint32(bytes / 2)] == 1;
}

// Seconds of one timed run: the work repeated until it lasts at least minimum seconds.
double perRun(const std::function<bool()> &work, double minimum, bool &ok)
{
    QElapsedTimer timer;
    timer.start();
    int repeats = 0;
    do {
        ok = work() && ok;
        ++repeats;
    } while (timer.nsecsElapsed() * 1e-9 < minimum);
    return timer.nsecsElapsed() * 1e-9 / repeats;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Peak resident memory of an import in a child process, in bytes; -1 when it failed.
qint64 childPeak(const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import-peak"), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toLongLong();
}

// Compares import and cat on one file; true when the target was met. A large file is also
// compared with writing fresh memory of its size.
bool compare(const QString &label, const QString &path, double minimumRun, double target, bool checkTarget,
             bool large)
{
    const double megabytes = QFileInfo(path).size() / 1e6;
    runCat(path);
    std::vector<double> cat;
    std::vector<double> import;
    std::vector<double> fill;
    bool ok = true;
    bool filled = true;
    for (int run = 0; run < 3; ++run) {
        cat.push_back(megabytes / perRun([&] { return runCat(path); }, minimumRun, ok));
        import.push_back(megabytes / perRun([&] { return runImport(path); }, minimumRun, ok));
        if (large)
            fill.push_back(megabytes / perRun([&] { return fillFreshMemory(qint64(megabytes * 1e6)); }, 0.0, filled));
    }
    const double ratio = median(import) / median(cat);
    std::printf("%s: %.1f MB, import %.0f MB/s, cat %.0f MB/s\n", qPrintable(label), megabytes, median(import),
                median(cat));
    if (!fill.empty()) {
        // The bound that the machine sets: no import is faster than writing its columns' memory.
        std::printf("  fresh memory of the same size written at %.0f MB/s\n", median(fill));
        const QString bound = QStringLiteral("fresh memory fill / cat, %1").arg(label);
        bench::report(qPrintable(bound), median(fill) / median(cat), "reported", filled);
    }
    const QString what = QStringLiteral("ABF import / cat, %1").arg(label);
    const bool met = ok && (!checkTarget || ratio >= target);
    bench::report(qPrintable(what), ratio, checkTarget ? ">= 0.5" : "reported", met);
    if (!ok) {
        std::printf("  the import failed\n");
        ++gFailures;
    }
    return met;
}

bool peak(const QString &label, const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    const qint64 bytes = childPeak(path);
    const double ratio = bytes < 0 ? 1e9 : double(bytes) / double(size);
    const QString what = QStringLiteral("ABF import peak memory / file size, %1").arg(label);
    bench::report(qPrintable(what), ratio, "< 1.25", ratio < 1.25);
    return ratio < 1.25;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    GraphDocument::setWarningHandler(quiet);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--import-peak")) {
        if (!runImport(args[2]))
            return 1;
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                std::printf("%lld\n", line.mid(6).trimmed().split(' ').first().toLongLong() * 1024);
        return 0;
    }

    bool allMet = true;
    const QDir samples(QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf"));
    const QStringList names = samples.entryList({QStringLiteral("*.abf")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        std::printf("ABF sample recordings are not present; skipped\n");
    for (const QString &name : names)
        allMet = compare(name, samples.filePath(name), 0.2, 0.5, true, false) && allMet;

    const QString folder = QCoreApplication::applicationDirPath();
    // About 500 MB: gap-free, 4 channels of 16-bit samples.
    abf2::Builder gapFree;
    gapFree.mode = 3;
    gapFree.points = 62500000;
    gapFree.channels.clear();
    for (int c = 0; c < 4; ++c) {
        abf2::Channel channel;
        channel.adcNumber = c;
        channel.logical = c;
        gapFree.channels.append(channel);
    }
    // About 250 MB: episodic, 2 float channels, 100 episodes.
    abf2::Builder episodic;
    episodic.isFloat = true;
    episodic.points = 312500;
    episodic.episodes = 100;
    episodic.channels = {abf2::Channel(), abf2::Channel()};
    episodic.channels[1].adcNumber = 1;
    episodic.channels[1].logical = 1;

    const struct {
        const char *label;
        const abf2::Builder *builder;
        bool checked;
    } synthetic[] = {{"gap-free 4 x int16", &gapFree, true}, {"episodic 2 x float", &episodic, false}};
    for (const auto &s : synthetic) {
        const QString path = QDir(folder).filePath(QStringLiteral("bench_abf_%1.abf").arg(s.checked ? 1 : 2));
        if (!s.builder->writeTo(path)) {
            std::printf("could not write %s\n", qPrintable(path));
            QFile::remove(path);
            ++gFailures;
            continue;
        }
        allMet = compare(QString::fromLatin1(s.label), path, 0.0, 0.5, s.checked, true) && allMet;
        allMet = peak(QString::fromLatin1(s.label), path) && allMet;
        QFile::remove(path);
    }
    // timings are noisy, so a missed target is reported but does not fail the run
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return gFailures == 0 ? 0 : 1;
}
