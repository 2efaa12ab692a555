// ABF import throughput against cat's work on the same file, measured in the same run and in
// this process: the file read from the page cache into one reused buffer of 128 KiB, the
// block cat reads in (no process is started inside any timing). Timed on the import side:
// opening the file and reading it into a new document, which is then freed. Two large ABF 2
// files written by the test builder; the sample recordings only where one is at least
// 32 MB, since smaller ones read too fast to time. The import runs on every core and on one
// thread. The large files' imports also run in a child process that reports its peak
// resident memory.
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
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

void quiet(const QString &, const QString &) {}

int gFailures = 0; // imports or files that failed

constexpr qint64 kMinimumSampleBytes = 32 << 20;

// What cat does: the whole file read through one reused 128 KiB buffer.
bool runCat(const QString &path)
{
    static std::vector<char> buffer(128 << 10);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
    }
    ::close(fd);
    return got == 0;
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
bool compare(const QString &label, const QString &path, double target, bool large)
{
    const double megabytes = QFileInfo(path).size() / 1e6;
    runCat(path);
    std::vector<double> cat;
    std::vector<double> import;
    std::vector<double> single;
    std::vector<double> fill;
    bool ok = true;
    bool filled = true;
    for (int run = 0; run < 3; ++run) {
        cat.push_back(megabytes / perRun([&] { return runCat(path); }, 0.0, ok));
        import.push_back(megabytes / perRun([&] { return runImport(path); }, 0.0, ok));
        GraphDocumentImport::abfReadThreads = 1;
        single.push_back(megabytes / perRun([&] { return runImport(path); }, 0.0, ok));
        GraphDocumentImport::abfReadThreads = 0;
        if (large)
            fill.push_back(megabytes / perRun([&] { return fillFreshMemory(qint64(megabytes * 1e6)); }, 0.0, filled));
    }
    const double ratio = median(import) / median(cat);
    std::printf("%s: %.1f MB, import %.0f MB/s on %d cores (%.0f MB/s, %.2fx cat, on one thread), cat %.0f MB/s\n",
                qPrintable(label), megabytes, median(import), QThread::idealThreadCount(), median(single),
                median(single) / median(cat), median(cat));
    if (!fill.empty()) {
        // The bound that the machine sets: no import is faster than writing its columns' memory.
        std::printf("  fresh memory of the same size written at %.0f MB/s\n", median(fill));
        const QString bound = QStringLiteral("fresh memory fill / cat, %1").arg(label);
        bench::report(qPrintable(bound), median(fill) / median(cat), "reported", filled);
    }
    const QString what = QStringLiteral("ABF import / cat, %1").arg(label);
    const bool met = ok && ratio >= target;
    const QByteArray targetText = ">= " + QByteArray::number(target);
    bench::report(qPrintable(what), ratio, targetText.constData(), met);
    if (median(cat) < 10000.0)
        std::printf("  cat reads under 10 GB/s here: the target is set for a faster machine\n");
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
    bench::keepSettingsApart();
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

    std::printf("timed: the import opens the file and reads it into a new document, then frees it; the cat\n"
                "baseline reads the whole file into one reused 128 KiB buffer in this process\n");
    bool allMet = true;
    const QDir samples(QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf"));
    const QStringList names = samples.entryList({QStringLiteral("*.abf")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        std::printf("ABF sample recordings are not present; skipped\n");
    for (const QString &name : names) {
        if (QFileInfo(samples.filePath(name)).size() >= kMinimumSampleBytes)
            allMet = compare(name, samples.filePath(name), 0.5, false) && allMet;
        else
            std::printf("%s: under 32 MB, no row\n", qPrintable(name));
    }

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
        double target;
    } synthetic[] = {{"gap-free 4 x int16", &gapFree, 0.5}, {"episodic 2 x float", &episodic, 0.25}};
    for (const auto &s : synthetic) {
        const QString path = QDir(folder).filePath(QStringLiteral("bench_abf_%1.abf").arg(s.builder == &gapFree ? 1 : 2));
        if (!s.builder->writeTo(path)) {
            std::printf("could not write %s\n", qPrintable(path));
            QFile::remove(path);
            ++gFailures;
            continue;
        }
        allMet = compare(QString::fromLatin1(s.label), path, s.target, true) && allMet;
        allMet = peak(QString::fromLatin1(s.label), path) && allMet;
        QFile::remove(path);
    }
    // timings are noisy, so a missed target is reported but does not fail the run
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return gFailures == 0 ? 0 : 1;
}
