// libFuzzer target: the filter, signal and event detection built-ins on small
// arrays of every numeric kind (sizes 0 to 64, one- and two-dimensional
// templates and criteria) with widths, offsets, windows, separations, starts
// and steps taken from the input, extreme and negative ones included.
#include "FuzzOutcome.h"
#include "interpreter/Macro.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// Turns the input bytes into a small program and runs it in a fresh Macro. The first byte picks
// the language flavour, the next ones declare and fill the global arrays, and the rest become up
// to 40 built-in calls on those arrays. Arrays must exist before the calls, since the calls refer
// to them by name. What the interpreter writes gathers in one static buffer, which is emptied at
// the start of each input and can be fetched afterwards through fuzzOutcome().
QByteArray &outcome()
{
    static QByteArray text;
    return text;
}

// The input read a byte at a time; 0 once it has run out.
struct Input
{
    const uint8_t *data;
    std::size_t size;
    std::size_t at = 0;

    bool empty() const { return at >= size; }
    int byte() { return at < size ? data[at++] : 0; }
    // Gives 0 to n - 1 for a positive n. After the input has run out it gives 0, so each remaining
    // choice falls on its first alternative.
    int below(int n) { return byte() % n; }
    // Bytes below 128 give -5 to 64, around the array sizes in use; the others index the table of
    // limits and odd values. Byte 70 gives -5, and byte 128 gives entry 128 % 19 = 14, the largest
    // 32-bit integer.
    qint64 integer()
    {
        static const qint64 special[] = { 0, 1, -1, 2, 3, 4, 5, 9, -2, -3, 63, 64, 65, 129,
            std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min(),
            std::numeric_limits<qint32>::max() - 1, -1000, 1000 };
        const int b = byte();
        if (b < 128)
            return b % 70 - 5;
        return special[std::size_t(b) % (sizeof special / sizeof special[0])];
    }
    // Bytes below 128 give -16 to 15.75 in steps of a quarter; the others pick from the table.
    // Byte 66 gives 0.5, and byte 128 gives entry 128 % 14 = 2, which is 0.02.
    double real()
    {
        static const double special[] = { 0.0, 0.001, 0.02, 0.1, 0.5, 1.0, 2.5, -1.0, 1e-30, 1e30,
            100.0, 50.0, 150.0, -50.0 };
        const int b = byte();
        if (b < 128)
            return (b - 64) * 0.25;
        return special[std::size_t(b) % (sizeof special / sizeof special[0])];
    }
    // Element j of an array whose pattern is (first, step): small integers
    // and halves, with a NaN, an infinity or a large value at one place.
    static double element(int first, int step, unsigned j)
    {
        // The odd value sits at index step % 16, so an array too short to reach that index has
        // none.
        if (j == unsigned(step % 16)) {
            if (first == 255)
                return std::numeric_limits<double>::quiet_NaN();
            if (first == 254)
                return std::numeric_limits<double>::infinity();
            // 250 to 253 give -80000, -40000, 0 and 40000; all but the 0 are outside the range of
            // a 16-bit integer.
            if (first >= 250)
                return 40000.0 * (first - 252);
        }
        // The remainder is never negative here, so values run from -11 to 11, halved when first is
        // odd. With first 3, step 5 and j 2, 13 % 23 - 11 is 2, which becomes 1.0.
        return double((first + int(j) * step) % 23 - 11) * (first % 2 ? 0.5 : 1.0);
    }
};

// The order matters: the first kArrays names are the ones name() can pick, with t last so that it
// can be left out. The remaining four are used only by FindTemplateEvents.
const char *const kNames[] = { "a", "b", "c", "d", "t", "e", "f", "p", "r" };
constexpr int kArrays = 5; // a, b, c, d and the template t

QString name(Input &in, bool withTemplate = false)
{
    return QLatin1String(kNames[in.below(withTemplate ? kArrays : kArrays - 1)]);
}

QString number(qint64 v) { return QString::number(v); }
// 17 significant digits are enough for a double to read back as exactly the same value.
QString number(double v) { return QString::number(v, 'g', 17); }
QString boolean(Input &in)
{
    return in.below(2) ? QStringLiteral("true") : QStringLiteral("false");
}

// The declarations of the arrays, then their elements set from the input.
void makeArrays(Macro &macro, Input &in)
{
    static const char *const kinds[] = { "short", "int", "float", "double", "series", "scaled" };
    QString text;
    QStringList scaled;
    for (int k = 0; k < kArrays; ++k) {
        const QString kind = QLatin1String(kinds[in.below(6)]);
        // Only the template reads a byte for this choice, because the test on k comes first.
        const bool twoDimensional = k == kArrays - 1 && in.below(2);
        const int rows = twoDimensional ? 1 + in.below(3) : 1;
        const int size = in.below(65);
        // Integer division drops any remainder: 64 elements in 3 rows become [3][21], 63 elements.
        const QString shape = twoDimensional ? QStringLiteral("[%1][%2]").arg(rows).arg(size / rows)
                                             : QStringLiteral("[%1]").arg(size);
        // A scaled array is first declared as double and then handed to NewScaledShortArray. Those
        // calls are collected apart so that they follow every declaration in the program text.
        if (kind == QLatin1String("scaled")) {
            text += QStringLiteral("double %1%2;\n").arg(QLatin1String(kNames[k]), shape);
            scaled.append(QStringLiteral("NewScaledShortArray(%1, %2);\n")
                              .arg(QLatin1String(kNames[k]))
                              .arg(size));
        } else {
            text += QStringLiteral("%1 %2%3;\n").arg(kind, QLatin1String(kNames[k]), shape);
        }
    }
    // The error, offsets, positions and rows of FindTemplateEvents, sometimes
    // of the kinds it checks for.
    text += in.below(2) ? QStringLiteral("double e[%1];\n").arg(in.below(65))
                        : QStringLiteral("double e[2][%1];\n").arg(in.below(33));
    text += in.below(4) ? QStringLiteral("int f[%1];\n").arg(in.below(4))
                        : QStringLiteral("short f[2];\n");
    text += QStringLiteral("double p[%1];\n").arg(in.below(4));
    text += in.below(4) ? QStringLiteral("short r[1];\n") : QStringLiteral("int r[1];\n");
    // Assigns x, which CovarianceArray later takes as its third argument.
    text += QStringLiteral("x = 0;\n") + scaled.join(QString());
    macro.Evaluate(text);
    for (const char *arrayName : kNames) {
        int id = -1;
        macro.GetSymbolID(QByteArray(arrayName), &id);
        for (qint32 i = 0; i < macro.globalCount; ++i) {
            Variable &v = macro.globalStack[std::size_t(i)].variable;
            // A name that did not become a numeric array is passed over without using up input
            // bytes.
            if (macro.globalStack[std::size_t(i)].nameId != id || !v.isNumericArray())
                continue;
            const int first = in.byte();
            const int step = in.byte();
            // Two bytes fill the whole array whatever its length, which leaves more of the input
            // for the calls.
            for (unsigned j = 0; j < v.size(); ++j)
                v.set(j, Input::element(first, step, j));
        }
    }
}

QString call(Input &in)
{
    // Cases 0 to 13 are listed and 14 falls to the default.
    switch (in.below(15)) {
    case 0:
        return QStringLiteral("MedianFilter(%1, %2);").arg(name(in, true), number(in.integer()));
    case 1:
        return QStringLiteral("HighPassFilter(%1, %2, %3);")
            .arg(name(in, true), number(in.real()), number(in.real()));
    case 2:
        return QStringLiteral("GaussianFilter(%1, %2, %3);")
            .arg(name(in, true), number(in.real()), number(in.real()));
    case 3:
        return QStringLiteral("GeneralFilter(%1, %2, %3);")
            .arg(name(in, true), name(in, true), name(in, true));
    case 4:
        return QStringLiteral("BoxCarFilter(%1, %2, %3);")
            .arg(name(in, true), name(in, true), number(in.integer()));
    case 5:
        return QStringLiteral("Convolve(%1, %2, %3, %4);")
            .arg(name(in, true), number(in.integer()), name(in, true), name(in, true));
    case 6:
        return QStringLiteral("CovarianceArray(%1, %2, x);").arg(name(in, true), name(in, true));
    case 7:
        return QStringLiteral("SmoothedFirstDerivative(%1, %2, %3);")
            .arg(name(in, true), number(in.real()), number(in.real()));
    case 8:
        return QStringLiteral("ResampleArray(%1, %2, %3, %4);")
            .arg(name(in, true), name(in, true), number(in.real()), name(in, true));
    case 9:
        return QStringLiteral("DecimateArray(%1, %2, %3, %4);")
            .arg(name(in, true), number(in.integer()), number(in.integer()), boolean(in));
    case 10:
        return QStringLiteral("CorrelatedEventDetection(%1, %2, %3, %4);")
            .arg(name(in, true), name(in, true), number(in.integer()), name(in, true));
    case 11:
        return QStringLiteral("FixedEventDetection(%1, %2, %3, %4);")
            .arg(name(in), name(in, true), name(in, true), name(in, true));
    case 12:
        return QStringLiteral("EventDetection(%1, %2, %3, %4);")
            .arg(name(in), name(in, true), name(in, true), name(in, true));
    case 13:
        return QStringLiteral("FindEvents(%1, %2, %3, %4, %5, %6, %7);")
            .arg(name(in, true), number(in.real()), number(in.real()), number(in.integer()),
                boolean(in), boolean(in), name(in, true));
    default:
        // The output names are fixed, so differing kinds and sizes for them come from the
        // declarations in makeArrays.
        return QStringLiteral("FindTemplateEvents(%1, %2, %3, %4, %5, e, f, p, r);")
            .arg(in.below(2) ? QStringLiteral("t") : name(in), number(in.real()), number(in.real()),
                number(in.integer()), boolean(in));
    }
}

} // namespace

// Returned by value, so the caller's text survives the truncation at the next input.
QByteArray fuzzOutcome() { return outcome(); }

// Single allocations are bounded by the sanitizer.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The buffer is static and would otherwise still hold the previous input's text.
    outcome().truncate(0);
    Input in { data, size };
    Macro macro;
    macro.defaultFlavour = qint16(in.below(2) ? Flavour::C : Flavour::Pascal);
    QObject::connect(&macro, &Macro::writeString,
        [](short, short, QString &piece) { outcome() += piece.toUtf8() + '\n'; });
    // The arrays are declared in the C flavour; the calls run in the chosen one.
    const qint16 flavour = macro.defaultFlavour;
    macro.defaultFlavour = Flavour::C;
    makeArrays(macro, in);
    macro.defaultFlavour = flavour;
    // The last call may run past the end of the input; its missing bytes then read as 0.
    for (int calls = 0; calls < 40 && !in.empty(); ++calls)
        macro.Evaluate(call(in) + QLatin1Char('\n'));
    return 0;
}
