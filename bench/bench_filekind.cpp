// Timing of deciding the kind of a ".txt" file of 100 MB against one of 32 KB: the content
// test reads a fixed head of the file, so the large file should cost about the same.
// Each figure is the best of five runs.

#include "BenchTiming.h"
#include "application/FileKinds.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr int runs = 5;
constexpr int repeats = 200;

bool writeNumericText(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray row("1.5\t2.25\t3.125\n");
    QByteArray block;
    while (block.size() < (1 << 20))
        block += row;
    for (qint64 written = 0; written < size; written += block.size()) {
        const qint64 part = qMin<qint64>(block.size(), size - written);
        if (file.write(block.constData(), part) != part)
            return false;
    }
    return true;
}

// The seconds of `repeats` decisions; kind is the last one.
double secondsFor(const QString& path, quint32& kind)
{
    return bench::bestSeconds(runs, [] {}, [&] {
        for (int i = 0; i < repeats; ++i)
            kind = FileKinds::fileKind(QFileInfo(path));
    });
}

} // namespace

int main()
{
    bench::keepSettingsApart();
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small.txt"));
    const QString large = folder.filePath(QStringLiteral("large.txt"));
    if (!folder.isValid() || !writeNumericText(small, 32768) || !writeNumericText(large, 100LL << 20)) {
        bench::require(false, "the test files could be written");
        return bench::exitStatus();
    }
    bench::timed("200 FileKinds::fileKind calls on one file");
    quint32 largeKind = 0;
    quint32 smallKind = 0;
    const double ratio = secondsFor(large, largeKind) / secondsFor(small, smallKind);
    // Both files hold the same numeric text, so both are one known kind.
    bench::require(largeKind != 0 && largeKind == smallKind, "both files were given the same known kind");
    bench::report("file kind of a 100 MB .txt vs a 32 KB one", ratio, "<= 2", ratio <= 2.0);
    return bench::exitStatus();
}
