// ABF import throughput against two baselines on the same file, measured in the same run and
// in this process (no process is started inside any timing): cat's work, the file read from
// the page cache into one reused buffer of 128 KiB, the block cat reads in; and what an
// import cannot avoid, the file read into fresh memory of its size. Timed on the import
// side: opening the file and reading it into a new document, which is then freed; after
// each import its columns and samples are counted. Two large ABF 2 files written by the test
// builder; the sample recordings only where one is at least 32 MB, since smaller ones read
// too fast to time. The import runs on every core and with the whole process on one core.
// The large files' imports also run in a child process that reports its peak resident
// memory.
#include "BenchTiming.h"

#include "data/Column.h"
#include "data/Variable.h"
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

// What an import read: its Y columns and their samples.
struct Imported
{
    qint64 columns = 0;
    qint64 samples = 0;
};

// The file imported into a new document, which is then freed; false when the import failed
// or made no samples.
bool runImport(const QString &path, Imported *counted = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    GraphDocumentImport document(fourCharCode("ABF "));
    if (document.readData(file) != 0)
        return false;
    Imported made;
    for (const Column *column : std::as_const(document.columns)) {
        if (!column || column->isAnXAxisColumn() || !column->dataArray)
            continue;
        ++made.columns;
        made.samples += column->dataArray->size();
    }
    if (counted)
        *counted = made;
    return made.samples > 0;
}

// The file read into fresh memory of its size, as an import must at the least: the
// columns are new memory, while cat reads from the page cache into one buffer.
bool readIntoFreshMemory(const QString &path, qint64 bytes)
{
    std::unique_ptr<ElementStore<char>> store(ElementStore<char>::createUninitialised(quint32(bytes)));
    if (!store || !store->hasElements())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    qint64 done = 0;
    ssize_t got = 0;
    while (done < bytes && (got = ::read(fd, store->data() + done, size_t(bytes - done))) > 0)
        done += got;
    ::close(fd);
    return done == bytes;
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

// Compares the import with cat and with the read into fresh memory on one file, on every
// core and on one; `expected` holds the columns and samples the file must give (zero: any
// number but none).
void compare(const QString &label, const QString &path, double target, Imported expected)
{
    const qint64 bytes = QFileInfo(path).size();
    const double megabytes = bytes / 1e6;
    runCat(path);
    std::vector<double> cat;
    std::vector<double> fresh;
    std::vector<double> import;
    std::vector<double> single;
    bool read = true;
    bool imported = true;
    for (int run = 0; run < 3; ++run) {
        cat.push_back(megabytes / perRun([&] { return runCat(path); }, 0.0, read));
        fresh.push_back(megabytes / perRun([&] { return readIntoFreshMemory(path, bytes); }, 0.0, read));
        import.push_back(megabytes / perRun([&] { return runImport(path); }, 0.0, imported));
        bench::onOneCore([&] {
            GraphDocumentImport::abfReadThreads = 1;
            single.push_back(megabytes / perRun([&] { return runImport(path); }, 0.0, imported));
            GraphDocumentImport::abfReadThreads = 0;
        });
    }
    Imported made;
    imported = runImport(path, &made) && imported;
    const QByteArray name = label.toUtf8();
    bench::require(read, ("cat and the read into fresh memory read all of " + name).constData());
    bench::require(imported && (expected.samples == 0 || made.samples == expected.samples)
                       && (expected.columns == 0 || made.columns == expected.columns),
                   ("the import of " + name + " gave its columns and samples").constData());
    std::printf("%s: %.1f MB, %lld columns, %lld samples; import %.0f MB/s on %d cores, %.0f MB/s on one; cat %.0f MB/s;\n"
                "  read into fresh memory %.0f MB/s\n",
                name.constData(), megabytes, static_cast<long long>(made.columns), static_cast<long long>(made.samples),
                median(import), bench::cores(), median(single), median(cat), median(fresh));
    const QByteArray targetText = ">= " + QByteArray::number(target);
    const auto row = [&](const char *against, double speed, double baseline, const char *targetShown, double least, int threads) {
        const QByteArray what = "ABF import / " + QByteArray(against) + ", " + name + (threads == 1 ? " (one core)" : "");
        bench::report(what.constData(), speed / baseline, targetShown, speed / baseline >= least, threads);
    };
    row("cat", median(import), median(cat), targetText.constData(), target, 0);
    row("cat", median(single), median(cat), targetText.constData(), target, 1);
    row("fresh read", median(import), median(fresh), ">= 0.8", 0.8, 0);
    row("fresh read", median(single), median(fresh), ">= 0.8", 0.8, 1);
    if (median(cat) < 10000.0)
        std::printf("  cat reads under 10 GB/s here: the target is set for a faster machine\n");
}

void peak(const QString &label, const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    const qint64 bytes = childPeak(path);
    const QString what = QStringLiteral("ABF import peak memory / file size, %1").arg(label);
    if (!bench::require(bytes > 0, qPrintable(QStringLiteral("the child process imported %1").arg(label))))
        return;
    const double ratio = double(bytes) / double(size);
    bench::report(qPrintable(what), ratio, "< 1.25", ratio < 1.25);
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

    bench::timed("the import opens the file and reads it into a new document, then frees it; the cat baseline\n"
                 "reads the whole file into one reused 128 KiB buffer, the fresh-read baseline into new memory of\n"
                 "the file's size, both in this process");
    const QDir samples(QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf"));
    const QStringList names = samples.entryList({QStringLiteral("*.abf")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        std::printf("ABF sample recordings are not present; skipped\n");
    for (const QString &name : names) {
        if (QFileInfo(samples.filePath(name)).size() >= kMinimumSampleBytes)
            compare(name, samples.filePath(name), 0.5, Imported());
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
        Imported expected;
    } synthetic[] = {{"gap-free 4 x int16", &gapFree, 0.5, {4, 4 * 62500000LL}},
                     {"episodic 2 x float", &episodic, 0.5, {0, 2 * 100 * 312500LL}}};
    for (const auto &s : synthetic) {
        const QString path = QDir(folder).filePath(QStringLiteral("bench_abf_%1.abf").arg(s.builder == &gapFree ? 1 : 2));
        if (!bench::require(s.builder->writeTo(path), qPrintable(QStringLiteral("%1 was written").arg(path)))) {
            QFile::remove(path);
            continue;
        }
        compare(QString::fromLatin1(s.label), path, s.target, s.expected);
        peak(QString::fromLatin1(s.label), path);
        QFile::remove(path);
    }
    return bench::exitStatus();
}
