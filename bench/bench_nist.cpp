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

struct Model {
    const char* set;
    const char* equation;
};

// The NIST models in the program's language.
const Model kModels[] = {
    {"Misra1a", "b1*(1-exp(-b2*x))"},
    {"Chwirut1", "exp(-b1*x)/(b2+b3*x)"},
    {"Lanczos1", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)"},
    {"Lanczos2", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)"},
    {"Lanczos3", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)"},
    {"Gauss1", "b1*exp(-b2*x) + b3*exp(-(x-b4)*(x-b4)/(b5*b5)) + b6*exp(-(x-b7)*(x-b7)/(b8*b8))"},
    {"DanWood", "b1*x^b2"},
    {"Thurber", "(b1 + b2*x + b3*x*x + b4*x*x*x) / (1 + b5*x + b6*x*x + b7*x*x*x)"},
    {"Eckerle4", "(b1/b2)*exp(-0.5*(x-b3)*(x-b3)/(b2*b2))"},
    {"MGH09", "b1*(x*x+x*b2) / (x*x+x*b3+b4)"},
    {"Rat43", "b1 / ((1+exp(b2-b3*x))^(1/b4))"},
    {"BoxBOD", "b1*(1-exp(-b2*x))"},
};

// Digits agreeing with the certified values, worst parameter (11 for an exact match).
double digits(const std::vector<double>& estimate, const std::vector<double>& certified)
{
    if (estimate.size() != certified.size())
        return 0.0;
    double worst = 11.0;
    for (size_t i = 0; i < certified.size(); ++i) {
        const double error = std::fabs(estimate[i] - certified[i]) / std::fabs(certified[i]);
        const double lre = error > 0.0 ? -std::log10(error) : 11.0;
        worst = std::min(worst, std::isfinite(lre) ? std::max(lre, 0.0) : 0.0);
    }
    return worst;
}

// Amplitude and rate pairs b1, b2, b3, b4, ..., slowest rate first.
std::vector<double> slowestFirst(const std::vector<double>& parameters)
{
    std::vector<std::pair<double, double>> terms;
    for (size_t i = 0; i + 1 < parameters.size(); i += 2)
        terms.emplace_back(parameters[i + 1], parameters[i]);
    std::sort(terms.begin(), terms.end());
    std::vector<double> b;
    for (const auto& [rate, amplitude] : terms) {
        b.push_back(amplitude);
        b.push_back(rate);
    }
    return b;
}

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir folder(QStringLiteral(VESPOLAR_TESTDATA_DIR "/nist"));
    if (!folder.exists()) {
        std::printf("NIST reference fits: %s not found, skipped\n", qPrintable(folder.path()));
        return 0;
    }
    auto macro = std::make_unique<GraphMacro>();
    gMacro = macro.get();

    std::printf("NIST reference fits: digits agreeing (worst parameter), SSE / certified, evaluations, ms;\n"
                "then the simplex alone. Targets: >= 6 digits, time <= 3x the simplex alone.\n");
    std::printf("%-10s %-12s %6s %10s %6s %8s | %6s %10s %6s %8s | %5s  %s\n", "set", "fit", "digits",
                "SSE/cert", "evals", "ms", "digits", "SSE/cert", "evals", "ms", "time", "");
    int missed = 0;
    int rows = 0;
    for (const Model& model : kModels) {
        const QString path = folder.filePath(QString::fromLatin1(model.set) + QStringLiteral(".dat"));
        FitPoints points;
        QString error;
        const NistReference reference = readNistReference(path);
        if (!readFitPoints(path, points, error) || reference.certified.empty()) {
            std::printf("%-10s not read: %s\n", model.set, qPrintable(error));
            ++missed;
            continue;
        }
        std::vector<std::pair<QString, FitRequest>> fits;
        for (int start = 1; start <= 2; ++start) {
            FitRequest request;
            request.equation = QString::fromLatin1(model.equation);
            request.start = start == 1 ? reference.start1 : reference.start2;
            fits.emplace_back(QStringLiteral("general, %1").arg(start), request);
        }
        if (QByteArray(model.set).startsWith("Lanczos")) {
            FitRequest request;
            request.exponential = true;
            request.exponentials = 3;
            fits.emplace_back(QStringLiteral("exponential"), request);
        }
        const double n = double(points.x.size());
        for (auto& [name, request] : fits) {
            request.simplexOnly = false;
            const Run full = timed(points, request);
            request.simplexOnly = true;
            const Run alone = timed(points, request);
            // A sum of exponentials is the same in any order of its terms.
            const bool terms = QByteArray(model.set).startsWith("Lanczos");
            const auto lre = [&](const FitRunResult& r) {
                if (!terms)
                    return digits(r.parameters, reference.certified);
                std::vector<double> fitted;
                for (size_t i = 0; i + 1 < r.parameters.size(); i += 2) {
                    fitted.push_back(r.parameters[i]);
                    fitted.push_back(request.exponential ? 1.0 / r.parameters[i + 1] : r.parameters[i + 1]);
                }
                return digits(slowestFirst(fitted), slowestFirst(reference.certified));
            };
            const double d = full.result.ok ? lre(full.result) : 0.0;
            const double dAlone = alone.result.ok ? lre(alone.result) : 0.0;
            const double ratio = full.milliseconds / std::max(alone.milliseconds, 1e-9);
            const bool met = d >= 6.0 && ratio <= 3.0;
            missed += met ? 0 : 1;
            ++rows;
            std::printf("%-10s %-12s %6.1f %10.4g %6d %8.2f | %6.1f %10.4g %6d %8.2f | %4.1fx  %s%s\n", model.set,
                        qPrintable(name), d, full.result.criterion * n / reference.residualSumOfSquares,
                        full.result.evaluations, full.milliseconds, dAlone,
                        alone.result.criterion * n / reference.residualSumOfSquares, alone.result.evaluations,
                        alone.milliseconds, ratio, met ? "ok" : "MISSED",
                        full.result.converged ? "" : " (not converged)");
        }
    }
    std::printf("NIST reference fits: %d rows, %d missed\n", rows, missed);
    gMacro = nullptr;
    return 0;
}
