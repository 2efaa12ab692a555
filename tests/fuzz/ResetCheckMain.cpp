// Runs the given inputs through a fuzz target in order and then in reverse order, in one
// process, and fails when an input's outcome differs between its two runs: the first input
// runs alone, the others after different predecessors, so state one input leaves behind
// shows up in the next.
#include "FuzzOutcome.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    QList<QByteArray> inputs;
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        inputs.append(file.readAll());
    }
    if (inputs.size() < 2) {
        std::fprintf(stderr, "give at least two inputs\n");
        return 1;
    }
    const auto run = [](const QByteArray& input) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        return fuzzOutcome();
    };
    QList<QByteArray> first;
    for (const QByteArray& input : inputs)
        first.append(run(input));
    int failures = 0;
    for (qsizetype i = inputs.size() - 1; i >= 0; --i) {
        const QByteArray again = run(inputs[i]);
        if (again != first[i]) {
            ++failures;
            std::fprintf(stderr, "%s: a second run differs\nfirst:\n%s\nsecond:\n%s\n", argv[i + 1],
                         first[i].constData(), again.constData());
        }
    }
    std::printf("%lld inputs, %d outcomes changed by earlier inputs\n", static_cast<long long>(inputs.size()),
                failures);
    return failures == 0 ? 0 : 1;
}
