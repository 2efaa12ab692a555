// Timing of the kinetic model and distribution built-ins run as program text:
// a 10-state, 12-transition voltage-clamp model over 10^4 and 10^5 samples
// (the longer run may take at most 12x the shorter, the starting equilibrium
// being a fixed cost), TrimDistribution over 10^4 and 10^5 entries given in
// descending order (at most 15x), and BinArray and BinList of 10^7 values into
// 1000 bins against one plain pass over the same values (at most 1.5x).

#include "BenchMacro.h"
#include "BenchTiming.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A chain of 10 states with three shortcuts: 12 transitions, each state in at most 3.
QString kineticModel(int samples)
{
    const int from[12] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 3, 6 };
    const int to[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 5, 8 };
    QString text = QStringLiteral("NewDoubleArray(o, 10); NewDoubleArray(g, 10); NewDoubleArray(e, 10);\n"
                                  "NewIntArray(fr, 12); NewIntArray(tt, 12); NewDoubleArray(kf, 12); NewDoubleArray(kb, 12);\n");
    for (const char *name : { "q1", "q2", "q3", "q8", "q9", "q12", "q13", "q14", "q15" })
        text += QStringLiteral("NewIntArray(%1, 0);\n").arg(QLatin1String(name));
    for (const char *name : { "q4", "q5", "q6", "q7", "q10", "q11", "q17" })
        text += QStringLiteral("NewDoubleArray(%1, 0);\n").arg(QLatin1String(name));
    text += QStringLiteral("NewBoolArray(q16, 0);\nNewDoubleArray(cmd, %1); NewDoubleArray(out, %1); "
                           "NewDoubleArray(rec, %2);\nSetArray(cmd, -0.06);\no[0] = 1; g[9] = 1e-9;\n")
                .arg(samples)
                .arg(10 * samples);
    for (int t = 0; t < 12; ++t)
        text += QStringLiteral("fr[%1] = %2; tt[%1] = %3; kf[%1] = %4; kb[%1] = %5;\n")
                    .arg(t)
                    .arg(from[t])
                    .arg(to[t])
                    .arg(100 + 10 * t)
                    .arg(50 + 5 * t);
    return text;
}

const QString kRunModel = QStringLiteral(
    "run_kineticmodel(o, g, e, fr, tt, kf, kb, q1, q2, q3, q4, q5, q6, q7, q8, q9, q10, q11, q12, q13, q14, q15, "
    "q16, 1e-4, 10, false, true, 0, cmd, q17, out, rec);\n");

// The elements of a global array added up; NaN when there is none.
double sumOf(Macro &m, const char *name)
{
    const Variable *v = bench::global(m, name);
    if (!v || !v->isArray() || v->size() == 0)
        return qQNaN();
    double sum = 0.0;
    for (unsigned i = 0; i < v->size(); ++i)
        sum += v->at(i);
    return sum;
}

// Times work after setUp; then checks that the runs ended without an error and that the
// array `result` holds a finite sum other than zero.
double timeProgram(const QString &setUp, const QString &work, const char *result, const char *what)
{
    Macro macro;
    bool ran = true;
    const double seconds = bench::bestSeconds(3, [&] { macro.Evaluate(setUp); }, [&] {
        macro.Evaluate(work);
        ran = ran && bench::ranWithoutError(macro);
    });
    const double sum = sumOf(macro, result);
    bench::require(ran && std::isfinite(sum) && sum != 0.0, what);
    return seconds;
}

} // namespace

int main()
{
    bench::keepSettingsApart();
    bench::timed("one Evaluate of the built-in's call on arrays made untimed; the histogram baseline is "
                 "one plain binning pass over the same values");
    const double small = timeProgram(kineticModel(10000), kRunModel, "out", "run_kineticmodel of 10^4 samples");
    const double large = timeProgram(kineticModel(100000), kRunModel, "out", "run_kineticmodel of 10^5 samples");
    // the model's largest degree is 3: S x D = 30 passes a sample
    std::printf("run_kineticmodel: %.2f ns per sample x pass x transition (10^5 samples)\n",
        large / (1e5 * 30 * 12) * 1e9);
    bench::report("run_kineticmodel, 10^5 against 10^4 samples", large / small, "<= 12", large <= 12 * small);

    auto trim = [](int n) {
        return timeProgram(QStringLiteral("NewDoubleArray(x, %1); NewDoubleArray(w, %1);\n"
                                          "FillArray(x, %1, -1); SetArray(w, 5);\n")
                               .arg(n),
            QStringLiteral("TrimDistribution(1, 0.5, x, w);\n"), "w", "TrimDistribution");
    };
    const double trimSmall = trim(10000);
    const double trimLarge = trim(100000);
    bench::report("TrimDistribution, 10^5 against 10^4 entries", trimLarge / trimSmall, "<= 15",
        trimLarge <= 15 * trimSmall);

    // Histograms of 10^7 values against one plain pass that bins them.
    Macro macro;
    macro.Evaluate(QStringLiteral("NewDoubleArray(v, 10000000); FillArray(v, 0, 0.0001);\n"
                                  "NewDoubleArray(c, 1000); NewDoubleArray(n, 1000); NewDoubleArray(h, 1000);\n"));
    const Variable *values = bench::global(macro, "v");
    if (!values || !values->doubleData()) {
        bench::require(false, "the histogram values could be made");
        return bench::exitStatus();
    }
    const double *data = values->doubleData();
    const std::size_t count = values->size();
    std::vector<double> bins;
    // the start and width are read at run time, as the built-ins read theirs
    volatile double startHeld = 0.0;
    volatile double widthHeld = 1.0;
    const double start = startHeld;
    const double width = widthHeld;
    const double plain = bench::bestSeconds(3, [&] { bins.assign(1000, 0.0); }, [&] {
        for (std::size_t i = 0; i < count; ++i) {
            const double bin = std::floor((data[i] - start) / width);
            if (bin >= 0 && bin < 1000)
                bins[std::size_t(bin)] += 1.0;
        }
    });
    bool ran = true;
    const auto run = [&](const QString &text) {
        macro.Evaluate(text);
        ran = ran && bench::ranWithoutError(macro);
    };
    const double binArray = bench::bestSeconds(3, [] {}, [&] { run(QStringLiteral("BinArray(v, 1000, c, n);\n")); });
    const double binList = bench::bestSeconds(3, [] {}, [&] { run(QStringLiteral("BinList(v, 0, 1, false, h);\n")); });
    // Every value falls in one of the 1000 unit bins, as in the plain pass.
    double plainCount = 0.0;
    for (double b : bins)
        plainCount += b;
    bench::require(ran, "BinArray and BinList ran without an error");
    bench::require(plainCount == double(count), "the plain pass binned every value");
    bench::require(sumOf(macro, "n") == double(count), "BinArray counted every value");
    bench::require(sumOf(macro, "h") == double(count), "BinList counted every value");
    bench::report("BinArray of 10^7 values against a plain pass", binArray / plain, "<= 1.5",
        binArray <= 1.5 * plain);
    bench::report("BinList of 10^7 values against a plain pass", binList / plain, "<= 1.5", binList <= 1.5 * plain);
    return bench::exitStatus();
}
