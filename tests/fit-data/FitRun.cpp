/*
 * Loads points from text, fits them with the exponential or the general fitter, and rates the
 * outcome or writes it as JSON. A fit builds a small document with one trace and a view on it,
 * because the fitters work through the view and leave their estimates on the trace, where they are
 * picked up. The general fit also takes its settings from the shared graph preferences. NIST files
 * are read twice, once for the points and once for the start and certified values, which the
 * estimates can then be compared with.
 */
#include "FitRun.h"

#include "analysis/ExponentialFitter.h"
#include "analysis/GeneralFitter.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("FitData", text);
}

bool readLines(const QString& path, QStringList& lines, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = tr("The file \"%1\" could not be opened.").arg(path);
        return false;
    }
    // At most 64 MiB are taken and the rest is left unread. Without text mode a carriage return
    // can stay at the end of a line, so later steps trim it or allow for trailing white space.
    const QByteArray bytes = file.read(64 * 1024 * 1024);
    lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    return true;
}

const QRegularExpression& blanks()
{
    static const QRegularExpression expression(QStringLiteral("[\\s,;]+"));
    return expression;
}

// The line of a NIST file after which its data follow.
bool isNistDataHeading(const QString& line)
{
    static const QRegularExpression heading(QStringLiteral("^\\s*Data:\\s+y\\s+x\\s*$"));
    return heading.match(line).hasMatch();
}

// A text as a JSON string.
QString json(const QString& text)
{
    // QJsonDocument writes arrays and objects, not bare strings, so the text goes into an array of
    // one element and the brackets are cut off: ["a"] becomes "a". Quotes and control characters
    // are escaped on the way.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A number with 17 significant digits; null when not finite.
QString json(double value)
{
    // JSON has no infinity or NaN; 17 digits are enough to read the same double back.
    return std::isfinite(value) ? QString::number(value, 'g', 17) : QStringLiteral("null");
}

// A new double array holding the values.
Variable* doubleArray(const std::vector<double>& values, unsigned n)
{
    // The caller takes over the array. The vector must hold at least n numbers, since n are copied
    // whatever its size.
    auto* array = new Variable(VariableType(VariableType::DoubleArray), n);
    array->copyFromArray(values.data(), n);
    return array;
}

// What every fitter of a run shares: the simplex-only switch and units as they are.
void prepare(Fitter& fitter, bool& simplexOnly, bool requested, Trace* trace)
{
    simplexOnly = requested;
    fitter.xDisplayFactor = 1.0;
    fitter.yDisplayFactor = 1.0;
    fitter.currentTrace = trace;
}

// What every fitter of a run reports the same way.
template<typename F>
void takeOutcome(FitRunResult& result, const F& fitter)
{
    result.evaluations = fitter.evaluations;
    result.simplexEvaluations = fitter.simplexEvaluations;
    result.simplexMilliseconds = fitter.simplexMilliseconds;
    result.converged = fitter.converged;
    result.reason = fitter.notConvergedReason;
}

} // namespace

bool readFitPoints(const QString& path, FitPoints& points, QString& error)
{
    QStringList lines;
    if (!readLines(path, lines, error))
        return false;
    // Earlier points are dropped only once the file was read; a bad line later on leaves the pairs
    // read before it.
    points = FitPoints();
    int from = 0;
    bool yFirst = false;
    // Without the heading, everything from the first line on is taken as x, y; with it, the text
    // above is skipped and the columns come as y, x.
    for (int i = 0; i < lines.size(); ++i) {
        if (isNistDataHeading(lines.at(i))) {
            from = i + 1;
            yFirst = true;
            break;
        }
    }
    for (int i = from; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(blanks(), Qt::SkipEmptyParts);
        bool okA = false;
        bool okB = false;
        // A missing field comes back as an empty string, which fails to convert, so a line with
        // one number is refused rather than read out of range. A comma separates fields: 1,5 2
        // makes three and is refused.
        const double a = fields.value(0).toDouble(&okA);
        const double b = fields.value(1).toDouble(&okB);
        if (fields.size() != 2 || !okA || !okB || !std::isfinite(a) || !std::isfinite(b)) {
            error = tr("Line %1 of \"%2\" is not a pair of numbers.").arg(i + 1).arg(path);
            return false;
        }
        points.x.push_back(yFirst ? b : a);
        points.y.push_back(yFirst ? a : b);
    }
    if (points.x.size() < 2) {
        error = tr("\"%1\" holds fewer than two points.").arg(path);
        return false;
    }
    return true;
}

NistReference readNistReference(const QString& path)
{
    NistReference reference;
    QStringList lines;
    QString error;
    if (!readLines(path, lines, error))
        return reference;
    // Three numbers are kept, first start, second start and certified value; a fourth must follow
    // but is not stored. Parameters keep the order of their lines, as the digits after b are not
    // looked at.
    static const QRegularExpression parameter(QStringLiteral("^\\s*b\\d+\\s*=\\s*(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+\\S+\\s*$"));
    static const QRegularExpression residual(QStringLiteral("^\\s*Residual Sum of Squares:\\s+(\\S+)"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = parameter.match(line);
        if (match.hasMatch()) {
            reference.start1.push_back(match.captured(1).toDouble());
            reference.start2.push_back(match.captured(2).toDouble());
            reference.certified.push_back(match.captured(3).toDouble());
        }
        const QRegularExpressionMatch sum = residual.match(line);
        if (sum.hasMatch())
            reference.residualSumOfSquares = sum.captured(1).toDouble();
    }
    return reference;
}

QString nistEquation(const QString& set)
{
    // The names must match exactly, case included; another name gives an empty equation.
    static const QHash<QString, QString> models{
        {QStringLiteral("Misra1a"), QStringLiteral("b1*(1-exp(-b2*x))")},
        {QStringLiteral("Chwirut1"), QStringLiteral("exp(-b1*x)/(b2+b3*x)")},
        {QStringLiteral("Lanczos1"), QStringLiteral("b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)")},
        {QStringLiteral("Lanczos2"), QStringLiteral("b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)")},
        {QStringLiteral("Lanczos3"), QStringLiteral("b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)")},
        {QStringLiteral("Gauss1"),
         QStringLiteral("b1*exp(-b2*x) + b3*exp(-(x-b4)*(x-b4)/(b5*b5)) + b6*exp(-(x-b7)*(x-b7)/(b8*b8))")},
        {QStringLiteral("DanWood"), QStringLiteral("b1*x^b2")},
        {QStringLiteral("Thurber"), QStringLiteral("(b1 + b2*x + b3*x*x + b4*x*x*x) / (1 + b5*x + b6*x*x + b7*x*x*x)")},
        {QStringLiteral("Eckerle4"), QStringLiteral("(b1/b2)*exp(-0.5*(x-b3)*(x-b3)/(b2*b2))")},
        {QStringLiteral("MGH09"), QStringLiteral("b1*(x*x+x*b2) / (x*x+x*b3+b4)")},
        {QStringLiteral("Rat43"), QStringLiteral("b1 / ((1+exp(b2-b3*x))^(1/b4))")},
        {QStringLiteral("BoxBOD"), QStringLiteral("b1*(1-exp(-b2*x))")},
    };
    return models.value(set);
}

double nistDigits(const std::vector<double>& estimate, const std::vector<double>& certified)
{
    if (estimate.size() != certified.size() || certified.empty())
        return 0.0;
    // The result is the worst parameter's count of correct digits, -log10 of its relative error,
    // kept between 0 and 11. An estimate of 101 for a certified 100 has error 0.01 and gives 2,
    // even if the others are exact. An exact match counts as 11.
    double worst = 11.0;
    for (size_t i = 0; i < certified.size(); ++i) {
        const double error = std::fabs(estimate[i] - certified[i]) / std::fabs(certified[i]);
        const double lre = error > 0.0 ? -std::log10(error) : 11.0;
        worst = std::min(worst, std::isfinite(lre) ? std::clamp(lre, 0.0, 11.0) : 0.0);
    }
    return worst;
}

namespace {

// Amplitude and rate pairs, slowest rate first.
std::vector<double> slowestFirst(const std::vector<double>& terms, bool timeConstants)
{
    // The terms of a sum of exponentials can come in any order, so both sides are sorted before
    // they are compared. Pairs sort by their first member, here the rate. Time constants 0.5 and 4
    // with amplitudes 2 and 3 become 3, 0.25, 2, 2. A last value without a partner, such as an
    // added constant, is dropped.
    std::vector<std::pair<double, double>> pairs;
    for (size_t i = 0; i + 1 < terms.size(); i += 2)
        pairs.emplace_back(timeConstants ? 1.0 / terms[i + 1] : terms[i + 1], terms[i]);
    std::sort(pairs.begin(), pairs.end());
    std::vector<double> sorted;
    for (const auto& [rate, amplitude] : pairs) {
        sorted.push_back(amplitude);
        sorted.push_back(rate);
    }
    return sorted;
}

} // namespace

double nistDigitsOfTerms(const std::vector<double>& estimate, const std::vector<double>& certified,
                         bool timeConstants)
{
    return nistDigits(slowestFirst(estimate, timeConstants), slowestFirst(certified, false));
}

FitRunResult runFit(const FitPoints& points, const FitRequest& request)
{
    FitRunResult result;
    const auto n = unsigned(std::min(points.x.size(), points.y.size()));
    if (n < 2) {
        result.error = tr("A fit needs at least two points.");
        return result;
    }
    // Declared before the view, which keeps a pointer to it, so it is destroyed later. Columns and
    // trace are made with new and handed to the document; nothing here deletes them.
    GraphDocument document(fourCharCode("vplx"));
    auto* xColumn = new XColumn(doubleArray(points.x, n));
    auto* yColumn = new Column(doubleArray(points.y, n));
    document.appendXColumn(xColumn);
    document.appendColumn(yColumn);
    auto* trace = new Trace(1, xColumn, yColumn);
    document.traces.append(trace);
    document.updateXSummary();
    const auto [lo, hi] = std::minmax_element(points.x.begin(), points.x.begin() + n);

    GraphView view;
    view.document = &document;
    // Building the document is not timed; loading the equation is.
    const auto started = std::chrono::steady_clock::now();
    if (request.exponential) {
        // A request outside the range is clamped, and the loop that collects the results uses the
        // clamped count.
        view.numberOfExponentials = std::clamp(request.exponentials, 1, ExponentialFitter::kMaxExponentials);
        view.exponentialFitMethod = request.squaredErrors ? 2 : 3;
        view.addedConstant = request.constant;
        view.exponentialRangeMin = *lo;
        view.exponentialRangeMax = *hi;
        ExponentialFitter fitter(&view);
        prepare(fitter, fitter.simplexOnly, request.simplexOnly, trace);
        if (!fitter.fitTrace()) {
            result.error = tr("The points could not be fitted.");
            return result;
        }
        // Amplitude and time constant alternate, with the constant last: the layout
        // nistDigitsOfTerms() takes when timeConstants is true.
        for (int i = 0; i < view.numberOfExponentials; ++i) {
            result.parameters.push_back(trace->expAmplitudes.value(i));
            result.parameters.push_back(trace->expTimeConstants.value(i));
        }
        if (request.constant)
            result.parameters.push_back(trace->expConstant);
        result.criterion = fitter.goodnessOfFit;
        takeOutcome(result, fitter);
    } else {
        // These preferences are shared and keep the request's values after the run, so general
        // fits must not overlap and each has to set every field again. They are filled before the
        // fitter is built, which is then asked about the equation.
        GraphPreferences& prefs = graphPreferences();
        prefs.generalFitEquation = request.equation;
        prefs.generalFitSSEMinimization = request.squaredErrors;
        prefs.generalFitPrecision = request.faster ? 1.0 : 0.0;
        prefs.generalFitParameters.clear();
        for (double value : request.start)
            prefs.generalFitParameters.append(value);
        view.generalFitRangeMin = *lo;
        view.generalFitRangeMax = *hi;
        GeneralFitter fitter(&view);
        prepare(fitter, fitter.simplexOnly, request.simplexOnly, trace);
        const QString refused = fitter.refusal();
        if (!refused.isEmpty()) {
            result.error = refused;
            return result;
        }
        // Giving no start values is allowed: the array is then brought to the right length below.
        // A wrong number is refused before that, as resizing would hide the mistake.
        if (!request.start.empty() && int(request.start.size()) != fitter.parameterCount) {
            result.error = tr("The equation has %1 parameters (%2); %3 start values were given.")
                               .arg(fitter.parameterCount)
                               .arg(fitter.parameterNames.join(QLatin1String(", ")))
                               .arg(request.start.size());
            return result;
        }
        GeneralFitter::resizeParameterArray(prefs.generalFitParameters, fitter.parameterCount);
        if (!fitter.loadEquation()) {
            result.error = fitter.errors().firstMessage();
            if (result.error.isEmpty())
                result.error = tr("The equation could not be evaluated.");
            return result;
        }
        fitter.performSimplexFit();
        // The outcome is read from the trace: it is new, so an empty parameter list means that
        // nothing was fitted.
        if (trace->generalFitParameters.isEmpty()) {
            result.error = fitter.errors().firstMessage();
            if (result.error.isEmpty())
                result.error = tr("The equation could not be evaluated.");
            return result;
        }
        for (int i = 0; i < fitter.parameterCount; ++i)
            result.parameters.push_back(trace->generalFitParameters.value(i));
        result.criterion = trace->generalFitValue;
        takeOutcome(result, fitter);
    }
    result.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // Set only here, so each early return leaves it as constructed and fills error instead.
    result.ok = true;
    return result;
}

QString fitResultJson(const FitRunResult& result)
{
    // The ok and error fields are not part of the object, and numbers that are not finite appear
    // as null.
    QStringList parameters;
    for (double value : result.parameters)
        parameters << json(value);
    return QStringLiteral("{\"parameters\": [") + parameters.join(QLatin1String(", "))
           + QStringLiteral("], \"criterion\": ") + json(result.criterion) + QStringLiteral(", \"evaluations\": ")
           + QString::number(result.evaluations) + QStringLiteral(", \"converged\": ")
           + (result.converged ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", \"reason\": ")
           + json(result.reason) + QStringLiteral(", \"milliseconds\": ") + json(result.milliseconds)
           + QLatin1Char('}');
}
