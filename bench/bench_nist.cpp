// Accuracy and time of the general and exponential fits on the NIST nonlinear reference
// sets (../shared/testdata/nist; FAILED without them): for every set, the general fit of
// the set's model from both start vectors and, for Lanczos1-3, the exponential fit with
// three exponentials and no constant. Each row gives the digits agreeing with the certified
// values (worst parameter) and the residual sum of squares against the certified one, then
// the evaluations and milliseconds of the two stages: the simplex, and the least-squares
// stage with the restarts after it; last the digits of the simplex alone.
//
// Target: at least 6 digits on every row. Times are reported, not capped (the best of
// three runs each).

#include "BenchTiming.h"

#include "FitRun.h"

#include "graph-commands/GraphMacro.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

const char* const kSets[] = {"Misra1a", "Chwirut1", "Lanczos1", "Lanczos2", "Lanczos3", "Gauss1",
                             "DanWood", "Thurber", "Eckerle4", "MGH09", "Rat43", "BoxBOD"};

struct Run {
    FitRunResult result;
    double simplexMilliseconds = 0.0;
    double leastSquaresMilliseconds = 0.0; // the rest of the fit
};

// The best times of three runs, each stage's on its own.
Run timed(const FitPoints& points, const FitRequest& request)
{
    Run run;
    run.simplexMilliseconds = 1e300;
    run.leastSquaresMilliseconds = 1e300;
    for (int i = 0; i < 3; ++i) {
        run.result = runFit(points, request);
        const double simplex = run.result.simplexMilliseconds;
        run.simplexMilliseconds = std::min(run.simplexMilliseconds, simplex);
        run.leastSquaresMilliseconds =
            std::min(run.leastSquaresMilliseconds, std::max(run.result.milliseconds - simplex, 0.0));
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    bench::keepSettingsApart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir folder(QStringLiteral(VESPOLAR_TESTDATA_DIR "/nist"));
    const QByteArray present = "the NIST reference sets in " + folder.path().toUtf8();
    if (!bench::require(folder.exists(), present.constData()))
        return bench::exitStatus();
    bench::timed("each fit's own run (runFit: the fit from its start vector to its result), the best of three\n"
                 "for the whole fit, split into its stages; the simplex alone once, for its digits");
    auto macro = std::make_unique<GraphMacro>();
    gMacro = macro.get();

    std::printf("NIST reference fits: digits agreeing (worst parameter), SSE / certified; evaluations and ms\n"
                "of the simplex stage and of the rest of the fit (the least-squares stage and the restarts);\n"
                "digits of the simplex alone. Target: >= 6 digits.\n");
    std::printf("%-10s %-12s %6s %10s | %7s %8s | %7s %8s | %6s  %s\n", "set", "fit", "digits", "SSE/cert",
                "simplex", "ms", "l-sq", "ms", "alone", "");
    int missed = 0;
    int rows = 0;
    for (const char* set : kSets) {
        const QString name = QString::fromLatin1(set);
        const QString path = folder.filePath(name + QStringLiteral(".dat"));
        FitPoints points;
        QString error;
        const NistReference reference = readNistReference(path);
        if (!bench::require(readFitPoints(path, points, error) && !reference.certified.empty(),
                            (QByteArray(set) + " was read " + error.toUtf8()).constData()))
            continue;
        std::vector<std::pair<QString, FitRequest>> fits;
        for (int start = 1; start <= 2; ++start) {
            FitRequest request;
            request.equation = nistEquation(name);
            request.start = start == 1 ? reference.start1 : reference.start2;
            fits.emplace_back(QStringLiteral("general, %1").arg(start), request);
        }
        const bool terms = name.startsWith(QLatin1String("Lanczos"));
        if (terms) {
            FitRequest request;
            request.exponential = true;
            request.exponentials = 3;
            fits.emplace_back(QStringLiteral("exponential"), request);
        }
        const double n = double(points.x.size());
        for (auto& [fit, request] : fits) {
            request.simplexOnly = false;
            const Run full = timed(points, request);
            request.simplexOnly = true;
            const FitRunResult alone = runFit(points, request);
            const auto lre = [&](const FitRunResult& r) {
                return terms ? nistDigitsOfTerms(r.parameters, reference.certified, request.exponential)
                             : nistDigits(r.parameters, reference.certified);
            };
            const double d = full.result.ok ? lre(full.result) : 0.0;
            const double dAlone = alone.ok ? lre(alone) : 0.0;
            const bool met = d >= 6.0;
            missed += met ? 0 : 1;
            ++rows;
            const QByteArray row = QByteArray("NIST ") + set + ", " + fit.toUtf8();
            bench::require(full.result.ok, (row + ": the fit gave a result").constData());
            char figure[32];
            std::snprintf(figure, sizeof figure, "%.1f digits", d);
            bench::recordRow(row.constData(), figure, ">= 6 digits", met ? "ok" : "MISSED", 1);
            std::printf("%-10s %-12s %6.1f %10.4g | %7d %8.2f | %7d %8.2f | %6.1f  %s%s\n", set, qPrintable(fit), d,
                        full.result.criterion * n / reference.residualSumOfSquares, full.result.simplexEvaluations,
                        full.simplexMilliseconds, full.result.evaluations - full.result.simplexEvaluations,
                        full.leastSquaresMilliseconds, dAlone, met ? "ok" : "MISSED",
                        full.result.converged ? "" : " (not converged)");
        }
    }
    std::printf("NIST reference fits: %d rows, %d missed\n", rows, missed);
    gMacro = nullptr;
    return bench::exitStatus();
}
