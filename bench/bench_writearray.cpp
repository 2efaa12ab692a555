// "WriteArray" of two double arrays into the program output's text buffer
// (no window: the text stays pending), against a plain loop that builds the
// same text with QString::number into a reserved QString; and 10^6 rows
// against 10^5 rows. Each figure is the best of three runs on the steady clock.

#include "calculator/TextBuffer.h"
#include "interpreter/Macro.h"

#include <QCoreApplication>
#include <QString>

#include "BenchMacro.h"
#include "BenchTiming.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int runs = 3;

struct Outcome
{
    double seconds = 0.0;
    qsizetype characters = 0;
    bool ran = true;
};

// Two arrays of n rows made by the program, then timed while WriteArray writes them.
Outcome writeArray(int n)
{
    Macro macro;
    macro.Evaluate(QStringLiteral("NewDoubleArray(a, %1);\nNewDoubleArray(b, %1);\n"
                                  "FillArray(a, 0.5, 1.25);\nFillArray(b, -3, 0.001);\n")
                       .arg(n));
    std::unique_ptr<TextBuffer> buffer;
    QMetaObject::Connection connection;
    const QString text = QStringLiteral("WriteArray(a, b);\n");
    Outcome o;
    o.seconds = bench::bestSeconds(
        runs,
        [&] {
            QObject::disconnect(connection);
            buffer = std::make_unique<TextBuffer>();
            connection = QObject::connect(&macro, &Macro::writeString, buffer.get(), &TextBuffer::addStringToBuffer,
                                          Qt::DirectConnection);
        },
        [&] {
            macro.Evaluate(text);
            o.ran = o.ran && bench::ranWithoutError(macro);
        });
    o.characters = buffer->pending().size();
    return o;
}

// The same text from a plain loop.
Outcome plainLoop(int n)
{
    QString out;
    Outcome o;
    o.seconds = bench::bestSeconds(
        runs, [&] { out = QString(); },
        [&] {
            out.reserve(qsizetype(n) * 24);
            for (int i = 0; i < n; ++i) {
                out += QString::number(0.5 + i * 1.25, 'g', 6);
                out += QLatin1Char('\t');
                out += QString::number(-3 + i * 0.001, 'g', 6);
                out += QLatin1Char('\n');
            }
        });
    o.characters = out.size();
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    QCoreApplication app(argc, argv);
    bench::timed("one Evaluate of WriteArray(a, b) into the output's text buffer, no window; its baseline a\n"
                 "plain loop of QString::number into a reserved QString");
    const Outcome baseline = plainLoop(1000000);
    const Outcome large = writeArray(1000000);
    const Outcome small = writeArray(100000);
    std::printf("WriteArray of two 10^6-element double arrays: %.3f s, plain loop %.3f s\n", large.seconds,
                baseline.seconds);
    std::printf("WriteArray wrote %lld characters, the plain loop %lld\n", static_cast<long long>(large.characters),
                static_cast<long long>(baseline.characters));
    bench::require(large.ran && small.ran && large.characters >= baseline.characters && small.characters > 0,
                   "WriteArray ran without an error and wrote every row");
    const double againstBaseline = large.seconds / baseline.seconds;
    const double growth = large.seconds / small.seconds;
    bench::report("WriteArray 10^6 rows / plain QString::number loop", againstBaseline, "<= 3", againstBaseline <= 3.0);
    bench::report("WriteArray 10^6 rows / 10^5 rows", growth, "<= 15", growth <= 15.0);
    return bench::exitStatus();
}
