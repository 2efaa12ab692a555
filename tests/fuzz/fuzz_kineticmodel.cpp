// libFuzzer target: a kinetic model built from the input (sizes, index values,
// array kinds and lengths, sub-steps, clamp mode and capacitance) and run by
// "run_kineticmodel" as program text; a model that does not fit its arrays
// must be refused, never read or written outside them.
#include "interpreter/Macro.h"
#include "FuzzOutcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

class Bytes
{
public:
    Bytes(const uint8_t *data, size_t size)
        : data(data)
        , size(size)
    { }
    int next(int range)
    {
        const int byte = at < size ? data[at] : 0;
        ++at;
        return byte % range;
    }

private:
    const uint8_t *data;
    size_t size;
    size_t at = 0;
};

QByteArray &outcome()
{
    static QByteArray text;
    return text;
}

Macro &interpreter()
{
    // Never destroyed, so that no settings are written.
    static Macro *macro = [] {
        auto *made = new Macro;
        made->defaultFlavour = Flavour::C;
        QObject::connect(made, &Macro::writeString,
            [](short, short, QString &piece) { outcome() += piece.toUtf8() + '\n'; });
        return made;
    }();
    return *macro;
}

// The arguments holding indexes; 23 holds the cycle flags.
bool isIndexArray(int arg) { return (arg >= 4 && arg <= 5) || (arg >= 8 && arg <= 10) || (arg >= 15 && arg <= 16) || (arg >= 19 && arg <= 22); }

// Values kept moderate so that current clamp moves the voltage in a bounded
// number of steps; the model's shape is what is being tried.
const char *const kReals[] = { "0", "1", "-1", "100", "1e-9", "0.5", "-0.06", "1e-6", "2", "0.025" };

// Mostly an index the model allows, sometimes one just outside it or any small value.
int indexValue(Bytes &in, bool bend, int arg, int states, int transitions)
{
    const int choice = bend ? in.next(32) : 2 + in.next(30);
    if (choice == 0)
        return in.next(21) - 10;
    if (arg == 4 || arg == 5)
        return choice == 1 ? states : in.next(qMax(states, 1));
    if (arg == 9)
        return choice == 1 ? -1 : in.next(2);
    if (arg >= 19)
        return choice == 1 ? transitions + 1 : (in.next(qMax(transitions, 1)) + 1) * (in.next(2) ? 1 : -1);
    return choice == 1 ? transitions : in.next(qMax(transitions, 1));
}

} // namespace

QByteArray fuzzOutcome() { return outcome(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in(data, size);
    // a quarter of the inputs bend the model out of shape, the rest run it
    const bool bend = in.next(4) == 0;
    const int states = in.next(9);
    const int transitions = in.next(9);
    const int ligands = in.next(9);
    const int voltages = in.next(9);
    const int links = in.next(9);
    const int cycles = in.next(9);
    const int samples = in.next(17);
    const int subSteps = bend ? in.next(5) : in.next(4) + 1;
    const bool stochastic = in.next(2) != 0;
    const bool voltageClamp = in.next(2) != 0;
    const char *const capacitances[] = { "1e12", "0", "-1", "1e13" };
    const char *capacitance = capacitances[bend ? in.next(4) : in.next(2) * 3];

    auto lengthOf = [&](int arg) {
        switch (arg) {
        case 1: case 2: case 3: return states;
        case 4: case 5: case 6: case 7: return transitions;
        case 8: case 9: return ligands;
        case 10: case 11: case 12: case 13: case 14: return voltages;
        case 15: case 16: case 17: case 18: return links;
        case 29: case 31: return samples;
        case 30: return 2 * samples;
        case 32: return states * samples;
        default: return cycles;
        }
    };
    QString text;
    QStringList args;
    for (int arg = 1; arg <= 32; ++arg) {
        if (arg == 24) {
            args << QStringLiteral("0.001") << QString::number(subSteps)
                 << QLatin1String(stochastic ? "true" : "false") << QLatin1String(voltageClamp ? "true" : "false")
                 << QLatin1String(capacitance);
            arg = 28;
            continue;
        }
        const QString name = QStringLiteral("a%1").arg(arg);
        args << name;
        // mostly the expected kind, sometimes another
        const char *kind = arg == 23 ? "NewBoolArray" : isIndexArray(arg) ? "NewIntArray" : "NewDoubleArray";
        const int kindChoice = bend ? in.next(64) : 3;
        if (kindChoice == 0)
            kind = "NewIntArray";
        else if (kindChoice == 1)
            kind = "NewDoubleArray";
        else if (kindChoice == 2)
            kind = "NewFloatArray";
        const int lengthChoice = bend ? in.next(32) : 2;
        const int length = qMax(0, lengthOf(arg) + (lengthChoice == 0 ? -1 : lengthChoice == 1 ? 1 : 0));
        text += QStringLiteral("%1(%2, %3);\n").arg(QLatin1String(kind), name).arg(length);
        for (int i = 0; i < length; ++i) {
            const QString value = isIndexArray(arg) ? QString::number(indexValue(in, bend, arg, states, transitions))
                : arg == 23 ? QString::number(in.next(2))
                            : QLatin1String(kReals[in.next(10)]);
            if (value != QLatin1String("0"))
                text += QStringLiteral("%1[%2] = %3;\n").arg(name).arg(i).arg(value);
        }
    }
    text += QStringLiteral("run_kineticmodel(") + args.join(QStringLiteral(", ")) + QStringLiteral(");\n");
    for (int arg = 1; arg <= 32; ++arg)
        if (arg < 24 || arg > 28)
            text += QStringLiteral("unload(a%1);\n").arg(arg);

    Macro &macro = interpreter();
    outcome().truncate(0);
    const qint32 names = macro.nameTable.count;
    macro.randomSeed = 1;
    macro.Evaluate(text);
    macro.nameTable.count = names;
    macro.nameTable.names.resize(std::size_t(names));
    macro.nameTable.checksums.resize(std::size_t(names));
    return 0;
}
