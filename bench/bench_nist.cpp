// Accuracy and time of the general and exponential fits on the NIST nonlinear reference
// sets (../shared/testdata/nist; skipped without them): for every set, the general fit of
// the set's model from both start vectors and, for Lanczos1-3, the exponential fit with
// three exponentials and no constant. Each row gives the digits agreeing with the certified
// values (worst parameter), the residual sum of squares against the certified one, the
// evaluations and the milliseconds, then the same run with the simplex alone.
//
// Targets: at least 6 digits on every row; at most 3 times the simplex-alone time of the
// same run (the best of three runs each).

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
    double milliseconds = 0.0;
};

// The best time of three runs.
Run timed(const FitPoints& points, const FitRequest& request)
{
    Run run;
    run.milliseconds = 1e300;
    for (int i = 0; i < 3; ++i) {
        run.result = runFit(points, request);
        run.milliseconds = std::min(run.milliseconds, run.result.milliseconds);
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
    bench::timed("each fit's own run (runFit: the fit from its start vector to its result), with the whole\n"
                 "fit and with the simplex alone, the best of three each");
    auto macro = std::make_unique<GraphMacro>();
    gMacro = macro.get();

    std::printf("NIST reference fits: digits agreeing (worst parameter), SSE / certified, evaluations, ms;\n"
                "then the simplex alone. Targets: >= 6 digits, time <= 3x the simplex alone.\n");
    std::printf("%-10s %-12s %6s %10s %6s %8s | %6s %10s %6s %8s | %5s  %s\n", "set", "fit", "digits",
                "SSE/cert", "evals", "ms", "digits", "SSE/cert", "evals", "ms", "time", "");
    int missed = 0;
    int rows = 0;
    // The table's rows, for the runner's table after it.
    struct Result {
        QByteArray row;
        double ratio;
        bool met;
    };
    std::vector<Result> results;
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
            const Run alone = timed(points, request);
            const auto lre = [&](const FitRunResult& r) {
                return terms ? nistDigitsOfTerms(r.parameters, reference.certified, request.exponential)
                             : nistDigits(r.parameters, reference.certified);
            };
            const double d = full.result.ok ? lre(full.result) : 0.0;
            const double dAlone = alone.result.ok ? lre(alone.result) : 0.0;
            const double ratio = full.milliseconds / std::max(alone.milliseconds, 1e-9);
            const bool met = d >= 6.0 && ratio <= 3.0;
            missed += met ? 0 : 1;
            ++rows;
            const QByteArray row = QByteArray("NIST ") + set + ", " + fit.toUtf8();
            bench::require(full.result.ok && alone.result.ok, (row + ": both fits gave a result").constData());
            results.push_back({row + QByteArray(" (") + QByteArray::number(d, 'f', 1) + " digits), time / simplex alone",
                               ratio, met});
            std::printf("%-10s %-12s %6.1f %10.4g %6d %8.2f | %6.1f %10.4g %6d %8.2f | %4.1fx  %s%s\n", set,
                        qPrintable(fit), d, full.result.criterion * n / reference.residualSumOfSquares,
                        full.result.evaluations, full.milliseconds, dAlone,
                        alone.result.criterion * n / reference.residualSumOfSquares, alone.result.evaluations,
                        alone.milliseconds, ratio, met ? "ok" : "MISSED",
                        full.result.converged ? "" : " (not converged)");
        }
    }
    std::printf("NIST reference fits: %d rows, %d missed\n", rows, missed);
    for (const Result& r : results)
        bench::report(r.row.constData(), r.ratio, "<= 3x, >= 6 digits", r.met);
    gMacro = nullptr;
    return bench::exitStatus();
}
