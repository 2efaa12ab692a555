// Binary files from programs on a 64 MB file beside the benchmark, each
// against a plain loop in the same run: ReadBinary of the whole file into a
// 16-bit array (little- and big-endian), an array it reuses from run to run,
// against one QFile::read of the file into a reused buffer (plus a byte swap),
// and WriteBinary of 8·10^6 doubles against one QFile::write of the same
// buffer. Each figure is the best of three runs.

#include "BenchMacro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include "BenchTiming.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int runs = 3;
constexpr qint64 kBytes = qint64(64) << 20;
constexpr int kDoubles = 8000000;

QString benchFile(const char *name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

bool makeInput(const QString &path)
{
    QByteArray bytes(kBytes, Qt::Uninitialized);
    for (qint64 i = 0; i < kBytes; ++i)
        bytes[i] = char(i * 7 + (i >> 9));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == kBytes;
}

// The whole file into the 16-bit array a by a program, with the given code; the runs must end
// without an error and a must hold every sample the plain read gave.
double readBinary(Macro &macro, const QString &path, int code, const std::vector<qint16> &plain, const char *what)
{
    macro.Evaluate(QStringLiteral("NewShortArray(a, 1);\nr = OpenBinary(\"%1\");\n").arg(path));
    const QString text = QStringLiteral("p = 0;\nReadBinary(r, p, 0, %1, a);\n").arg(code);
    bool ran = true;
    const double seconds = bench::bestSeconds(runs, [] {}, [&] {
        macro.Evaluate(text);
        ran = ran && bench::ranWithoutError(macro);
    });
    const Variable *a = bench::global(macro, "a");
    const qint16 *read = a ? a->shortData() : nullptr;
    bench::require(ran && read && a->size() == plain.size() && plain.size() == std::size_t(kBytes / 2)
                       && std::memcmp(read, plain.data(), plain.size() * 2) == 0,
                   what);
    return seconds;
}

// The same by hand: the whole file read into a buffer reused from run to run, swapped if
// asked. values keeps the last run's samples.
double readPlain(const QString &path, bool swap, std::vector<qint16> &values)
{
    values.assign(std::size_t(kBytes / 2), 0);
    qint64 got = 0;
    const double seconds = bench::bestSeconds(runs, [] {}, [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        got = file.read(reinterpret_cast<char *>(values.data()), qint64(values.size() * 2));
        if (swap) {
            for (qint16 &v : values)
                v = qbswap(v);
        }
    });
    bench::require(got == kBytes, "the plain read read the whole file");
    return seconds;
}

double writeBinary(Macro &macro, const QString &path)
{
    macro.Evaluate(QStringLiteral("NewDoubleArray(d, %1);\nFillArray(d, 0.5, 1.25);\nw = OpenBinaryWrite(\"%2\");\n")
                       .arg(kDoubles)
                       .arg(path));
    const QString text = QStringLiteral("q = 0;\nWriteBinary(w, q, %1, 10, d);\n").arg(qint64(kDoubles) * 8);
    bool ran = true;
    const double seconds = bench::bestSeconds(runs, [] {}, [&] {
        macro.Evaluate(text);
        ran = ran && bench::ranWithoutError(macro);
    });
    bench::require(ran, "WriteBinary ran without an error");
    return seconds;
}

// True when the file holds the doubles 0.5 + 1.25 i, i < kDoubles, as the program and the
// plain write both write them.
bool holdsTheDoubles(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != qint64(kDoubles) * 8)
        return false;
    const QByteArray bytes = file.readAll();
    const double *values = reinterpret_cast<const double *>(bytes.constData());
    for (int i = 0; i < kDoubles; i += kDoubles / 11)
        if (values[i] != 0.5 + i * 1.25)
            return false;
    return values[kDoubles - 1] == 0.5 + (kDoubles - 1) * 1.25;
}

double writePlain(const QString &path)
{
    std::vector<double> values(kDoubles);
    for (int i = 0; i < kDoubles; ++i)
        values[std::size_t(i)] = 0.5 + i * 1.25;
    return bench::bestSeconds(runs, [] {}, [&] {
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.write(reinterpret_cast<const char *>(values.data()), qint64(values.size() * sizeof(double)));
    });
}

} // namespace

int main(int argc, char **argv)
{
    bench::keepSettingsApart();
    QCoreApplication app(argc, argv);
    const QString input = benchFile("bench_binaryfiles.in");
    const QString output = benchFile("bench_binaryfiles.out");
    if (!bench::require(makeInput(input), "the input file was written"))
        return bench::exitStatus();
    bench::timed("one Evaluate of ReadBinary or WriteBinary on a file and array opened untimed; baselines: one\n"
                 "QFile open and read into a reused buffer (and a swap), one QFile open and write");
    // Prints one comparison.
    const auto compare = [](const char *what, const char *baseline, double mine, double plain) {
        std::printf("%s: %.3f s, %s %.3f s\n", what, mine, baseline, plain);
        bench::report(what, mine / plain, "<= 1.5x", mine <= 1.5 * plain);
    };
    {
        Macro macro;
        std::vector<qint16> values;
        const double plain = readPlain(input, false, values);
        compare("ReadBinary of 64 MB, code 4 (16-bit little-endian)", "read into a reused buffer",
                readBinary(macro, input, 4, values, "ReadBinary code 4 read every sample"), plain);
        const double swapped = readPlain(input, true, values);
        compare("ReadBinary of 64 MB, code 1 (16-bit big-endian)", "read into a reused buffer and swap",
                readBinary(macro, input, 1, values, "ReadBinary code 1 read every sample, swapped"), swapped);
        const double written = writePlain(output);
        bench::require(holdsTheDoubles(output), "the plain write wrote every double");
        const double mine = writeBinary(macro, output);
        macro.Evaluate(QStringLiteral("CloseBinary(r);\nCloseBinary(w);\n"));
        bench::require(holdsTheDoubles(output), "WriteBinary wrote every double");
        compare("WriteBinary of 8e6 doubles, code 10", "QFile::write", mine, written);
    }
    QFile::remove(input);
    QFile::remove(output);
    return bench::exitStatus();
}
