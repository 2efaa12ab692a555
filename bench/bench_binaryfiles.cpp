// Binary files from programs on a 64 MB file beside the benchmark, each
// against a plain loop in the same run: ReadBinary of the whole file into a
// 16-bit array (little- and big-endian) against QFile::readAll and a copy
// (plus a byte swap), and WriteBinary of 8·10^6 doubles against one
// QFile::write of the same buffer. Each figure is the best of three runs.

#include "interpreter/Macro.h"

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

// The whole file into a 16-bit array by a program, with the given code.
double readBinary(Macro &macro, const QString &path, int code)
{
    macro.Evaluate(QStringLiteral("NewShortArray(a, 1);\nr = OpenBinary(\"%1\");\n").arg(path));
    const QString text = QStringLiteral("p = 0;\nReadBinary(r, p, 0, %1, a);\n").arg(code);
    return bench::bestSeconds(runs, [] {}, [&] { macro.Evaluate(text); });
}

// The same by hand: every byte read, copied into a vector, swapped if asked.
double readPlain(const QString &path, bool swap)
{
    std::vector<qint16> values;
    return bench::bestSeconds(
        runs, [&] { values = std::vector<qint16>(); },
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            const QByteArray bytes = file.readAll();
            values.resize(std::size_t(bytes.size() / 2));
            std::memcpy(values.data(), bytes.constData(), values.size() * 2);
            if (swap) {
                for (qint16 &v : values)
                    v = qbswap(v);
            }
        });
}

double writeBinary(Macro &macro, const QString &path)
{
    macro.Evaluate(QStringLiteral("NewDoubleArray(d, %1);\nFillArray(d, 0.5, 1.25);\nw = OpenBinaryWrite(\"%2\");\n")
                       .arg(kDoubles)
                       .arg(path));
    const QString text = QStringLiteral("q = 0;\nWriteBinary(w, q, %1, 10, d);\n").arg(qint64(kDoubles) * 8);
    return bench::bestSeconds(runs, [] {}, [&] { macro.Evaluate(text); });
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
    if (!makeInput(input)) {
        std::printf("cannot write %s\n", qPrintable(input));
        return 1;
    }
    bool met = true;
    // Prints one comparison and keeps whether it met its target.
    const auto compare = [&met](const char *what, const char *baseline, double mine, double plain) {
        std::printf("%s: %.3f s, %s %.3f s\n", what, mine, baseline, plain);
        bench::report(what, mine / plain, "<= 1.5x", mine <= 1.5 * plain);
        met = met && mine <= 1.5 * plain;
    };
    {
        Macro macro;
        const double plain = readPlain(input, false);
        compare("ReadBinary of 64 MB, code 4 (16-bit little-endian)", "readAll and copy", readBinary(macro, input, 4),
                plain);
        const double swapped = readPlain(input, true);
        compare("ReadBinary of 64 MB, code 1 (16-bit big-endian)", "readAll, copy and swap",
                readBinary(macro, input, 1), swapped);
        const double written = writePlain(output);
        compare("WriteBinary of 8e6 doubles, code 10", "QFile::write", writeBinary(macro, output), written);
        macro.Evaluate(QStringLiteral("CloseBinary(r);\nCloseBinary(w);\n"));
    }
    QFile::remove(input);
    QFile::remove(output);
    return met ? 0 : 1;
}
