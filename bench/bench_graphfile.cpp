// Timing of saving and opening a native graph file of four 2.5·10^6-point columns (double,
// float, short, scaled) against a plain QFile write and read of the same number of bytes.
// A save goes through a temporary file that is synced to disk before it replaces the old
// one, so it is compared with a plain write that is synced too; the writer alone is compared
// with the plain write. Each figure is the best of five runs.

#include "BenchTiming.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/ScaledShortArray.h"
#include "data/Variable.h"
#include "data/XColumn.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

// Every column has this many points, so at 8, 4, 2 and 2 bytes for double, float, short and scaled
// short the raw samples come to 16 bytes a point, about 40 MB in all.
constexpr unsigned pointCount = 2500000;
constexpr int runs = 5;

double bestSeconds(const std::function<void()> &work)
{
    return bench::bestSeconds(
        runs, [] {}, work);
}

using bench::report;

// The values are a sawtooth that repeats every 1000 points, from -100.0 at i = 0 to 399.5 at i =
// 999, so they stay within the range of a short. The caller takes over the new column.
Column *filledColumn(VariableType::Code kind)
{
    auto *data = new Variable(VariableType(kind), pointCount);
    for (unsigned i = 0; i < pointCount; ++i)
        data->set(i, double(i % 1000) * 0.5 - 100.0);
    // Null for the kinds that hold no scaled shorts, which therefore keep their values as set
    // above.
    if (ScaledShortArray *scaled = data->scaledArray()) {
        scaled->scale = 0.01;
        scaled->offset = 1.0;
    }
    return new Column(data);
}

// The X column and the four data columns make five, the count the open timing checks after reading
// the file back.
void fill(GraphDocument &doc)
{
    doc.appendXColumn(new XColumn(0.0, 1e-4, int(pointCount)));
    for (VariableType::Code kind : { VariableType::DoubleArray, VariableType::FloatArray,
             VariableType::ShortArray, VariableType::ScaledShortArray })
        doc.appendColumn(filledColumn(kind));
    doc.createDefaultTraces();
    doc.createDefaultGroups();
}

} // namespace

int main(int argc, char **argv)
{
    bench::keepSettingsApart();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::require(dir.isValid(), "a temporary folder"))
        return bench::exitStatus();
    bench::timed("GraphDocument::save (temporary file, synced, renamed), writeVespolarX into a QFile, and\n"
                 "readData of the file into a new document; baselines: QFile writes of as many bytes (synced\n"
                 "or not) and one QFile read of the file into a buffer");
    const QString path = dir.filePath(QStringLiteral("bench.vplx"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.bin"));

    GraphDocument doc(fourCharCode("vplx"));
    fill(doc);
    int failures = 0;
    // Each run writes to the same path, so runs after the first replace an existing file. The last
    // one stays for the size below and for both read timings.
    const double save = bestSeconds([&] { failures += doc.save(path) != 0; });
    const qint64 bytes = QFileInfo(path).size();
    // The QFile is local to the lambda, so its closing, which writes out what is still buffered,
    // falls inside the measured time.
    const double writer = bestSeconds([&] {
        QFile file(plainPath);
        failures += !file.open(QIODevice::WriteOnly) || doc.writeVespolarX(file) != 0;
    });

    const QByteArray block(1 << 20, '\x5a');
    auto plainWrite = [&](bool sync) {
        QFile file(plainPath);
        if (!file.open(QIODevice::WriteOnly))
            ++failures;
        // Whole 1 MiB blocks go out until fewer bytes remain, then the min cuts the last write to
        // the remainder, so the total equals the saved file's size.
        for (qint64 written = 0; written < bytes; written += block.size())
            file.write(block.constData(), std::min<qint64>(block.size(), bytes - written));
        // The flush must come first: fsync only reaches data already handed to the system, not
        // bytes still in QFile's own buffer.
        if (sync && (!file.flush() || ::fsync(file.handle()) != 0))
            ++failures;
    };
    const double plain = bestSeconds([&] { plainWrite(false); });
    const double plainSynced = bestSeconds([&] { plainWrite(true); });

    const double open = bestSeconds([&] {
        GraphDocument read(fourCharCode("vplx"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || read.readData(file) != 0 || read.columns.size() != 5)
            ++failures;
    });
    const double plainRead = bestSeconds([&] {
        QFile file(path);
        // Left uninitialized so that the baseline isn't charged for filling a buffer the read
        // overwrites anyway.
        QByteArray all(bytes, Qt::Uninitialized);
        if (!file.open(QIODevice::ReadOnly) || file.read(all.data(), bytes) != bytes)
            ++failures;
    });

    std::printf("graph file of %lld bytes: save %.3f s, writer %.3f s, open %.3f s; plain write "
                "%.3f s, synced %.3f s, read %.3f s\n",
        static_cast<long long>(bytes), save, writer, open, plain, plainSynced, plainRead);
    const double writerRatio = writer / plain;
    const double saveRatio = save / plainSynced;
    const double openRatio = open / plainRead;
    report(
        "writer, 4 x 2.5e6 points, vs plain QFile write", writerRatio, "<= 2x", writerRatio <= 2.0);
    report("save, synced, vs plain QFile write synced", saveRatio, "<= 2x", saveRatio <= 2.0);
    report("open vs plain QFile read", openRatio, "<= 2x", openRatio <= 2.0);
    // The lower bound of 10,000,000 bytes keeps an empty or cut-off file from passing, since the
    // baselines take their size from it.
    bench::require(failures == 0 && bytes > qint64(pointCount) * 4, "every save, write and read succeeded");
    return bench::exitStatus();
}
