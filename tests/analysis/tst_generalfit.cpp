// The general equation fit: the equation's parameters and refusals, the generated
// procedure, fits in displayed units and of the NIST Misra1a set, NIST reference sets that
// the simplex alone leaves far from the minimum, the minimum a plain solver reaches from the
// same start, the chi squared minimum, X used as stored,
// the line of a fit that did not converge, the criterion, the start steps, the interpreter
// left as it was, failing equations, the abort key, the guess dialog's test curve,
// appending, and a picture of the command.

#include "FitFixture.h"
#include "FitRun.h"
#include "MeasurementFixture.h"

#include "analysis/GeneralFitter.h"
#include "data/Variable.h"
#include "framework/WindowManagerApplication.h"
#include "graph-commands/GraphMacro.h"
#include "graph-view/GraphPreferences.h"
#include "interpreter/BusyState.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"
#include "support/ModalAnswerer.h"
#include "support/TestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>

#include <gsl/gsl_blas.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// These texts are compared with the message box character for character, so a change of wording or
// of line breaks in the fitter has to be made here too.
const QString kSingleExpression =
    QStringLiteral("The equation must be a single expression: it may not contain ';', '{', '}' or line breaks.");
const QString kNoX = QStringLiteral("The equation did not contain an 'x' symbol.\n\nIt must be expressed as a function of 'x'.");
const QString kNoParameters = QStringLiteral("The equation did not contain any free parameters - nothing to fit.");

// Sets the global preferences from which the fitter takes the equation, start values, criterion
// and tolerance; call it before parseEquation(). A start list shorter than the equation needs is
// filled up with 1 there, as {7} becoming {7, 1, 1} shows further down. squaredErrors false
// selects chi squared; a precision of 0.0 is the best fit and 1.0 the faster one.
void useEquation(const QString& equation, const QList<double>& start = {}, bool squaredErrors = true,
                 double precision = 0.0)
{
    GraphPreferences& prefs = graphPreferences();
    prefs.generalFitEquation = equation;
    prefs.generalFitParameters = start;
    prefs.generalFitSSEMinimization = squaredErrors;
    prefs.generalFitPrecision = precision;
}

// A fitter with what it writes to the log, as written.
struct Fit {
    // Declared ahead of the fitter, so it exists before the fitter is built and outlives it.
    LogBuffer log;
    std::unique_ptr<GeneralFitter> fitter;
    QStringList written;

    Fit(GraphView& view, double from, double to)
    {
        // The X summary and the range are brought up to date before the fitter is built on the
        // view. The range is in base units, seconds for a time axis, even where the equation works
        // in ms.
        view.document->updateXSummary();
        view.generalFitRangeMin = from;
        view.generalFitRangeMax = to;
        fitter = std::make_unique<GeneralFitter>(&view);
        // The lambda keeps the address of this Fit, so the object has to stay where it was
        // constructed.
        QObject::connect(fitter.get(), &Fitter::writeString,
                         [this](short, short, QString& text) { written << text; });
        fitter->currentTrace = view.frontGroupView->group->traces.at(0);
    }

    // parseEquation, the header, one trace's fit and its row.
    bool fitFirst()
    {
        // The order matters: parsing supplies the parameter names that the header lists, and the
        // row needs the fitted values. A fit that failed shows as an empty generalFitParameters on
        // the trace; without that check resultsToLog() would run with no values to write.
        if (!fitter->parseEquation())
            return false;
        fitter->writeHeader();
        fitter->performSimplexFit();
        if (fitter->currentTrace->generalFitParameters.isEmpty())
            return false;
        fitter->resultsToLog();
        return true;
    }
    Trace* trace() const { return fitter->currentTrace; }
};

// Records the points the simplex asks for.
class RecordingFitter : public GeneralFitter
{
public:
    using GeneralFitter::GeneralFitter;
    // Copies the point before the base class evaluates it, since the caller may reuse the array
    // for the next one. Result and error pass through unchanged, so the run is the same as with a
    // plain GeneralFitter.
    double functionToMinimize(double* parameters, int* error) override
    {
        asked << QList<double>(parameters, parameters + parameterCount);
        return GeneralFitter::functionToMinimize(parameters, error);
    }
    QList<QList<double>> asked;
};

// Says "abort" once the predicate holds.
class AbortingBusyState : public BusyState
{
public:
    explicit AbortingBusyState(std::function<bool()> when) : when(std::move(when)) {}
    // The interpreter polls this while it runs, and true asks it to stop. The predicate is
    // evaluated at each poll, so it may count the polls, as abortKey() does.
    bool spinCursor() override { return when(); }

private:
    std::function<bool()> when;
};

// One test's interpreter output.
QString runProgram(Macro& macro, const QString& text)
{
    QString output;
    const auto connection = QObject::connect(&macro, &Macro::writeString,
                                             [&](short before, short after, QString& piece) {
                                                 // before and after count the line breaks around a
                                                 // piece; a negative count adds none.
                                                 output += QString(qMax<int>(before, 0), QLatin1Char('\n'))
                                                           + piece
                                                           + QString(qMax<int>(after, 0), QLatin1Char('\n'));
                                             });
    macro.Evaluate(text);
    // The lambda refers to the local output, so the connection must end before this function
    // returns; the macro lives on through the other tests.
    QObject::disconnect(connection);
    return output;
}

QList<double> valuesOf(const Column* column)
{
    QList<double> values;
    for (unsigned i = 0; i < column->dataArray->size(); ++i)
        values << column->dataArray->at(i);
    return values;
}

// A decay of 3 mV with a time constant of 2 ms over 1 mV, sampled every 0.2 ms for 20 ms,
// in base units; the episode's amplitude is scaled by its number.
MeasuredGraph* decayGraph(int episodes)
{
    // Each episode has 101 points and the same 1 mV offset: the first starts at 3 + 1 = 4 mV and
    // the second at 6 + 1 = 7 mV, and at 2 ms the first has fallen to 3 / e + 1 = 2.10 mV. The
    // caller owns the graph returned.
    QList<double> x;
    QList<QList<double>> ys(episodes);
    for (int j = 0; j <= 100; ++j) {
        x << 0.0002 * j;
        for (int e = 0; e < episodes; ++e)
            ys[e] << 0.003 * (e + 1) * std::exp(-x.last() / 0.002) + 0.001;
    }
    return new MeasuredGraph(x, {ys}, QStringLiteral("s"), QStringLiteral("V"));
}

// Deterministic noise: sums of four uniform numbers of a 64-bit LCG, less 2, times amplitude.
std::vector<double> noise(int count, quint64 seed, double amplitude)
{
    std::vector<double> values;
    quint64 state = seed;
    for (int i = 0; i < count; ++i) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) {
            // The multiplication wraps modulo 2^64, which unsigned arithmetic defines, so a seed
            // gives the same sequence on each platform.
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // Shifting by 11 leaves the upper 53 bits, as many as a double holds exactly; divided
            // by 2^53 they lie from 0 up to but not including 1. Four of them less 2 have mean 0
            // and stay within 2 amplitudes, with a standard deviation of sqrt(4 / 12) = 0.58
            // amplitudes.
            sum += double(state >> 11) / double(1ULL << 53);
        }
        values.push_back(amplitude * (sum - 2.0));
    }
    return values;
}

// The models of the plain-solver comparison, in the order of their equations' parameters.
using Model = double (*)(const double* p, double x);

// The indices follow the first appearance of the names in c + a1*cos(2*pi*x/P1) +
// b1*sin(2*pi*x/P1) and so on: c, a1, P1, b1, a2, P2, b2. The periods are therefore p[2] and p[5],
// and b1 comes after P1. pi and x are no parameters and take no index.
double twoSinusoids(const double* p, double x)
{
    const double w1 = 2 * M_PI * x / p[2];
    const double w2 = 2 * M_PI * x / p[5];
    return p[0] + p[1] * std::cos(w1) + p[3] * std::sin(w1) + p[4] * std::cos(w2) + p[6] * std::sin(w2);
}

// In the order c, a1, r1, a2, r2. A trial step to a negative rate makes exp() grow with x, and it
// can overflow to infinity; plainResiduals() handles that case.
double twoExponentials(const double* p, double x)
{
    return p[0] + p[1] * std::exp(-p[2] * x) + p[3] * std::exp(-p[4] * x);
}

double decay(const double* p, double x)
{
    return p[0] * std::exp(-x / p[1]) + p[2];
}

// The model column of plainSolverMinimum_data() indexes this array, so the order here must agree
// with the equations given there for 0, 1 and 2.
const Model kModels[] = {twoSinusoids, twoExponentials, decay};

struct PlainProblem {
    Model model;
    const FitPoints* points;
};

// GSL calls this for each trial point, with data pointing to a PlainProblem whose points are
// borrowed and must outlive the solver. The parameters are read straight from p->data, which
// requires a vector of stride 1.
int plainResiduals(const gsl_vector* p, void* data, gsl_vector* f)
{
    const auto* problem = static_cast<const PlainProblem*>(data);
    for (size_t i = 0; i < f->size; ++i) {
        const double r = problem->points->y[i] - problem->model(p->data, problem->points->x[i]);
        // Squares of 1e100 still add up to a finite sum, 1e202 for 100 points, which the solver
        // can compare with the last one. An infinity or NaN would spread into its matrices.
        gsl_vector_set(f, i, std::isfinite(r) ? r : 1e100); // a step there is rejected
    }
    return GSL_SUCCESS;
}

// The minimum a plain Levenberg-Marquardt solver (no acceleration, no restarts) reaches from
// start, and its sum of squares.
std::vector<double> plainMinimum(Model model, const FitPoints& points, std::vector<double> start, double& sum)
{
    PlainProblem problem{model, &points};
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.trs = gsl_multifit_nlinear_trs_lm;
    parameters.scale = gsl_multifit_nlinear_scale_more;
    const size_t n = points.x.size();
    const size_t p = start.size();
    gsl_multifit_nlinear_workspace* workspace = gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, n, p);
    // The first null pointer means no analytic Jacobian, so GSL takes finite differences; the
    // second means no second derivative, which geodesic acceleration would need.
    gsl_multifit_nlinear_fdf fdf{plainResiduals, nullptr, nullptr, n, p, &problem, 0, 0, 0};
    // The view shares the memory of start, which is this function's own copy, so the caller's
    // start values stay as they were for the fit that is compared later.
    gsl_vector_view x = gsl_vector_view_array(start.data(), p);
    gsl_multifit_nlinear_init(&x.vector, &fdf, workspace);
    int info = 0;
    // Up to 2000 iterations, with tolerances on step and gradient far tighter than the 1e-9 by
    // which the fit's sum may later exceed this one.
    gsl_multifit_nlinear_driver(2000, 1e-14, 1e-14, 0.0, nullptr, nullptr, &info, workspace);
    const gsl_vector* at = gsl_multifit_nlinear_position(workspace);
    // at points into the workspace, so the values are copied out before it is freed. The sum of
    // squares, the residual vector times itself, has to be taken before that too.
    std::vector<double> minimum(at->data, at->data + p);
    gsl_blas_ddot(gsl_multifit_nlinear_residual(workspace), gsl_multifit_nlinear_residual(workspace), &sum);
    gsl_multifit_nlinear_free(workspace);
    return minimum;
}

// Counts exact matches, so pixels blended with the background by antialiasing are left out and the
// count is a lower bound of what was drawn.
int pixelsOfColour(const QPixmap& pixmap, const QColor& colour)
{
    const QImage image = pixmap.toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

} // namespace

class GeneralFitTest : public QObject
{
    Q_OBJECT

private:
    GraphMacro* macro = nullptr;

private slots:
    void initTestCase()
    {
        ViewMeasurementHooks::install();
        macro = new GraphMacro;
        // One interpreter serves the whole run, so what a test leaves in it is there for the next.
        // The fitters are not handed an interpreter when they are built; this global is where they
        // find it.
        gMacro = macro;
    }
    void cleanupTestCase()
    {
        // Cleared first, so the global does not point to a deleted interpreter.
        gMacro = nullptr;
        delete macro;
    }
    // Parsing, fitting and the dialogs write to these preferences; without the reset a row would
    // begin with the equation and parameters of the one before.
    void init() { graphPreferences() = GraphPreferences(); }

    void parameters_data()
    {
        QTest::addColumn<QString>("equation");
        QTest::addColumn<QStringList>("names");   // empty: refused
        QTest::addColumn<QString>("message");    // of the refusal

        // Names come out in order of first appearance and once each. Built-in functions and
        // constants such as exp and pi are not parameters, nor is x.
        QTest::newRow("decay") << QStringLiteral("a * exp( -x / b ) + c") << QStringList{"a", "b", "c"} << QString();
        QTest::newRow("line through zero") << QStringLiteral("slope * x") << QStringList{"slope"} << QString();
        QTest::newRow("Hill") << QStringLiteral("Amplitude * ( 1 - 1/( 1 + (x/Kd)^N ) )")
                              << QStringList{"Amplitude", "Kd", "N"} << QString();
        QTest::newRow("repeated name") << QStringLiteral("a * x + a * x * x + b") << QStringList{"a", "b"}
                                       << QString();
        QTest::newRow("built-in constant") << QStringLiteral("pi * x * k") << QStringList{"k"} << QString();
        QTest::newRow("numbers and built-ins only") << QStringLiteral("2.5 * exp(x)") << QStringList() << kNoParameters;
        QTest::newRow("no x") << QStringLiteral("a * t") << QStringList() << kNoX;
        // An empty equation has neither an x nor a parameter; the check for x comes first and
        // decides the message.
        QTest::newRow("empty") << QString() << QStringList() << kNoX;
        QTest::newRow("second statement") << QStringLiteral("a * x; b") << QStringList() << kSingleExpression;
        QTest::newRow("two lines") << QStringLiteral("a * x\n+ b") << QStringList() << kSingleExpression;
        // Put into the generated procedure, this text would close its body and open a second
        // procedure p, so the braces have to be refused by parseEquation().
        QTest::newRow("braces") << QStringLiteral("a * x } void p() { b") << QStringList() << kSingleExpression;
    }

    void parameters()
    {
        QFETCH(QString, equation);
        QFETCH(QStringList, names);
        QFETCH(QString, message);

        std::unique_ptr<MeasuredGraph> graph(decayGraph(1));
        useEquation(equation, {5.0});
        Fit fit(*graph->view, 0, 0.02);
        ModalAnswerer warning;
        QString shown;
        // An answer is queued for the refused rows alone. An accepted equation poses no box here,
        // so allAnswered() holds with an empty queue.
        if (!message.isEmpty())
            warning.clickButton(QStringLiteral("OK"), [&](QWidget* box) {
                shown = box->windowTitle() + QLatin1Char('|') + qobject_cast<QMessageBox*>(box)->text();
            });
        QCOMPARE(fit.fitter->parseEquation(), message.isEmpty());
        QVERIFY2(warning.allAnswered(), qPrintable(warning.failure()));
        if (message.isEmpty()) {
            QCOMPARE(fit.fitter->parameterNames, names);
            // parseEquation() extends the list to one value per name and keeps those present: {5}
            // grows to three values for the decay and stays as it is for slope * x. A refusal
            // leaves the list untouched.
            QCOMPARE(graphPreferences().generalFitParameters.size(), qMax(qsizetype(1), names.size()));
            QCOMPARE(graphPreferences().generalFitParameters.first(), 5.0);
            QVERIFY(fit.fitter->errors().count() == 0);
        } else {
            QCOMPARE(shown, QStringLiteral("Error|") + message);
            QCOMPARE(graphPreferences().generalFitParameters, QList<double>{5.0});
        }
    }

    void generatedTextAndStartValuesThatOnlyGrow()
    {
        // The procedure has no return value: it hands its result back through y, the last
        // argument, after the parameters and x. The fitter's calls have to match this order.
        QCOMPARE(GeneralFitter::programText({"a", "b", "c"}, QStringLiteral("a * exp( -x / b ) + c")),
                 QStringLiteral("LocalLanguage C\n\nvoid generalFunctionToFit(a,b,c, x, y )\n{\n\ty = a * exp( -x / b ) + c\n}"));
        std::unique_ptr<MeasuredGraph> graph(decayGraph(1));
        useEquation(QStringLiteral("a * exp( -x / b ) + c"), {7.0});
        Fit three(*graph->view, 0, 0.02);
        QVERIFY(three.fitter->parseEquation());
        QCOMPARE(graphPreferences().generalFitParameters, (QList<double>{7.0, 1.0, 1.0}));
        graphPreferences().generalFitEquation = QStringLiteral("slope * x");
        // The list is longer than this one name needs. The surplus values stay, so going back to
        // the three-parameter equation finds them again.
        Fit one(*graph->view, 0, 0.02);
        QVERIFY(one.fitter->parseEquation());
        QCOMPARE(graphPreferences().generalFitParameters, (QList<double>{7.0, 1.0, 1.0}));
    }

    // X in s shown in ms: the equation, the stored parameters and the row are in ms.
    void decayInDisplayedUnits()
    {
        QList<double> x;
        QList<double> y;
        for (int j = 0; j <= 100; ++j) {
            // Stored X runs from 0 to 0.02 s and is shown as 0 to 20 ms, so the time constant of
            // 0.002 s must be found as 2. The start value 1 for b is in ms as well, while the
            // range given to Fit is in seconds. Y has no unit, so a and c stay 3 and 1.
            x << 0.0002 * j;
            y << 3 * std::exp(-x.last() / 0.002) + 1;
        }
        MeasuredGraph graph(x, {{y}}, QStringLiteral("s"));
        useEquation(QStringLiteral("a * exp( -x / b ) + c"), {2, 1, 0.5});
        Fit fit(*graph.view, 0, 0.02);
        QVERIFY(fit.fitFirst());
        QCOMPARE(fit.fitter->xDisplayFactor, 1000.0);
        const QList<double>& p = fit.trace()->generalFitParameters;
        const double expected[] = {3, 2, 1};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(relativeError(p[i], expected[i]) < 1e-6, qPrintable(QString::number(p[i], 'g', 12)));
        // The row as the log keeps it, without its trailing tab.
        QCOMPARE(fit.written, QStringList{QStringLiteral("3\t2\t1")});
        QCOMPARE(fit.log.headers, QStringList{QStringLiteral("a\tb\tc\t")});
        QCOMPARE(fit.log.files.size(), 1);
        QVERIFY(fit.log.files.first().endsWith(QStringLiteral("|General fit with function : a * exp( -x / b ) + c")));
    }

    void misra1a_data()
    {
        QTest::addColumn<QList<double>>("start");
        QTest::newRow("first start") << Misra1a::start1;
        QTest::newRow("second start") << Misra1a::start2;
    }

    void misra1a()
    {
        QFETCH(QList<double>, start);
        MeasuredGraph graph(Misra1a::x, {{Misra1a::y}});
        useEquation(QStringLiteral("b1 * (1 - exp(-b2 * x))"), start);
        Fit fit(*graph.view, 0, 1000);
        QVERIFY(fit.fitFirst());
        const QList<double>& p = fit.trace()->generalFitParameters;
        QVERIFY2(relativeError(p[0], Misra1a::b1) < 1e-6, qPrintable(QString::number(p[0], 'g', 12)));
        QVERIFY2(relativeError(p[1], Misra1a::b2) < 1e-6, qPrintable(QString::number(p[1], 'g', 12)));
        // The fitted value is a mean over the points; times the 14 points of the set it gives the
        // sum of squares that NIST certifies.
        const double sse = 14 * fit.trace()->generalFitValue;
        QVERIFY2(relativeError(sse, Misra1a::residualSumOfSquares) < 1e-6, qPrintable(QString::number(sse, 'g', 12)));
    }

    // Sets on which the simplex alone stops near its start or off the minimum.
    void nistReference_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("faster");
        QTest::addColumn<double>("digits"); // at least, worst parameter

        // The digits asked for differ from row to row, since the sets fix their parameters more or
        // less sharply. The faster fit, which may stop early, is held to 4.
        QTest::newRow("Eckerle4, start 1") << QStringLiteral("Eckerle4") << 1 << false << 9.0;
        QTest::newRow("Rat43, start 1") << QStringLiteral("Rat43") << 1 << false << 6.5;
        QTest::newRow("BoxBOD, start 1") << QStringLiteral("BoxBOD") << 1 << false << 7.0;
        QTest::newRow("Lanczos1, start 1") << QStringLiteral("Lanczos1") << 1 << false << 9.0;
        QTest::newRow("Lanczos3, start 2") << QStringLiteral("Lanczos3") << 2 << false << 6.0;
        QTest::newRow("DanWood, start 1") << QStringLiteral("DanWood") << 1 << false << 8.5;
        QTest::newRow("Misra1a, start 1, faster fit") << QStringLiteral("Misra1a") << 1 << true << 4.0;
    }

    void nistReference()
    {
        QFETCH(QString, set);
        QFETCH(int, start);
        QFETCH(bool, faster);
        QFETCH(double, digits);
        const QString path = QStringLiteral(VESPOLAR_TESTDATA_DIR "/nist/") + set + QStringLiteral(".dat");
        // The reference files are test data that may not be installed; the row is then skipped
        // rather than failed.
        if (!QFileInfo::exists(path))
            SKIP_WITHOUT_TESTDATA("no NIST reference files");
        FitPoints points;
        QString error;
        QVERIFY2(readFitPoints(path, points, error), qPrintable(error));
        const NistReference reference = readNistReference(path);
        FitRequest request;
        request.equation = nistEquation(set);
        request.start = start == 1 ? reference.start1 : reference.start2;
        request.faster = faster;
        const FitRunResult result = runFit(points, request);
        QVERIFY2(result.ok, qPrintable(result.error));
        // The Lanczos models are sums of exponential terms that can change places without changing
        // the curve, so a fit may return them in another order than the certified list. Their
        // parameters are therefore compared by terms instead of by index.
        const double reached = set.startsWith(QLatin1String("Lanczos"))
                                   ? nistDigitsOfTerms(result.parameters, reference.certified, false)
                                   : nistDigits(result.parameters, reference.certified);
        QVERIFY2(reached >= digits, qPrintable(fitResultJson(result)));
        QVERIFY2(result.converged, qPrintable(result.reason));
        // The criterion is a mean over the points, so it is multiplied by their number. With a
        // certified sum near 0 the relative margin below vanishes, and the absolute 1e-20 takes
        // over.
        const double sse = result.criterion * double(points.x.size());
        // Within rounding of the certified sum (some sets fit exactly).
        QVERIFY2(sse <= reference.residualSumOfSquares * (faster ? 1.001 : 1.000001) + 1e-20,
                 qPrintable(fitResultJson(result)));
    }

    // Models with more than one minimum, from starts near the one a plain Levenberg-Marquardt
    // solver reaches: the fit reaches it too, though the simplex leaves its basin or trial
    // steps overflow the exponentials.
    void plainSolverMinimum_data()
    {
        QTest::addColumn<int>("model"); // in kModels
        QTest::addColumn<QString>("equation");
        QTest::addColumn<std::vector<double>>("truth");
        QTest::addColumn<std::vector<double>>("start");
        QTest::addColumn<double>("first"); // x
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("noise");
        QTest::addColumn<quint64>("seed");

        // The true amplitudes are about 1.1 and 0.6 under noise of up to 6, so the sum of squares
        // can have several dips along the periods. The starts of 45 and 26 are about 2 and 4 % off
        // the true 44 and 27.
        QTest::newRow("two sinusoids, periods started within 5 %")
            << 0 << QStringLiteral("c + a1*cos(2*pi*x/P1) + b1*sin(2*pi*x/P1) + a2*cos(2*pi*x/P2) + b2*sin(2*pi*x/P2)")
            << std::vector<double>{10, 1, 44, -0.5, 0.5, 27, 0.3} << std::vector<double>{11, 0.5, 45, -1, -0.5, 26, 1}
            << 1.0 << 1.0 << 100 << 3.0 << quint64(12345);
        // x runs from 0 to 320. With a rate of 0.0001 the first term falls to exp(-0.032) = 0.97
        // over that span, so at the start it is nearly interchangeable with the constant c.
        QTest::newRow("two exponentials, a rate started near zero")
            << 1 << QStringLiteral("c + a1*exp(-r1*x) + a2*exp(-r2*x)")
            << std::vector<double>{0.45, 2.2, 0.012, -1.8, 0.019} << std::vector<double>{0.5, 1.5, 0.0001, -1, 0.02}
            << 0.0 << 10.0 << 33 << 0.003 << quint64(777);
        // With a = 0 the time constant changes nothing at the start.
        QTest::newRow("a decay, flat along its time constant at the start")
            << 2 << QStringLiteral("a * exp(-x / b) + c") << std::vector<double>{3, 2, 1} << std::vector<double>{0, 5, 0}
            << 0.0 << 0.25 << 40 << 0.01 << quint64(99);
    }

    void plainSolverMinimum()
    {
        QFETCH(int, model);
        QFETCH(QString, equation);
        QFETCH(std::vector<double>, truth);
        QFETCH(std::vector<double>, start);
        QFETCH(double, first);
        QFETCH(double, step);
        QFETCH(int, points);
        QFETCH(double, noise);
        QFETCH(quint64, seed);
        const Model f = kModels[model];
        FitPoints data;
        // The row's noise value, a local double, hides the function of the same name, hence the ::
        // in front of the call.
        const std::vector<double> offsets = ::noise(points, seed, noise);
        for (int i = 0; i < points; ++i) {
            data.x.push_back(first + step * i);
            data.y.push_back(f(truth.data(), data.x.back()) + offsets[size_t(i)]);
        }
        double sum = 0.0;
        // truth serves to make the data and is not compared with: the noise shifts the minimum
        // away from it, so the plain solver's result from the same start is the reference.
        const std::vector<double> reference = plainMinimum(f, data, start, sum);

        FitRequest request;
        request.equation = equation;
        request.start = start;
        const FitRunResult result = runFit(data, request);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY2(result.converged, qPrintable(result.reason));
        // A sum smaller than the plain solver's would pass here; the comparison of parameters
        // below then makes sure that it belongs to the same minimum and not to another.
        QVERIFY2(result.criterion * points <= sum * (1 + 1e-9), qPrintable(fitResultJson(result)));
        // The same minimum (whose small amplitudes are known to fewer digits than its sum).
        QVERIFY2(nistDigits(result.parameters, reference) >= 3, qPrintable(fitResultJson(result)));
    }

    // Chi squared weighs each point by 1/|y| and leaves out y = 0: for a straight line its
    // minimum solves the weighted normal equations.
    void chiSquaredMinimum()
    {
        const QList<double> x{1, 2, 3, 4, 5, 6, 7, 8};
        const QList<double> y{2.9, 5.2, 0, 9.1, 10.8, 13.3, 14.9, 17.2};
        double sw = 0, swx = 0, swxx = 0, swy = 0, swxy = 0;
        for (int i = 0; i < x.size(); ++i) {
            // A point with y = 0 would get an infinite weight. Of the others, 2.9 weighs 0.345 and
            // 17.2 weighs 0.058.
            if (y[i] == 0)
                continue;
            const double w = 1.0 / std::fabs(y[i]);
            sw += w;
            swx += w * x[i];
            swxx += w * x[i] * x[i];
            swy += w * y[i];
            swxy += w * x[i] * y[i];
        }
        // Setting the derivatives to zero gives swxx * a + swx * b = swxy and swx * a + sw * b =
        // swy, solved here by Cramer's rule. The determinant is above 0, since the weights are
        // positive and the seven points kept have different x.
        const double determinant = swxx * sw - swx * swx;
        const double slope = (swxy * sw - swx * swy) / determinant;
        const double intercept = (swxx * swy - swx * swxy) / determinant;

        MeasuredGraph graph(x, {{y}});
        useEquation(QStringLiteral("a * x + b"), {1, 1}, false);
        Fit fit(*graph.view, 0, 10);
        QVERIFY(fit.fitFirst());
        const QList<double>& p = fit.trace()->generalFitParameters;
        QVERIFY2(relativeError(p[0], slope) < 1e-10, qPrintable(QString::number(p[0], 'g', 17)));
        QVERIFY2(relativeError(p[1], intercept) < 1e-10, qPrintable(QString::number(p[1], 'g', 17)));
        QVERIFY(fit.fitter->converged);
    }

    // X within 5 % of regular is used as stored, not replaced by a computed grid.
    void nearlyRegularXAsStored()
    {
        QList<double> x{0, 1, 2.04, 3, 4, 5, 6, 7, 8, 9};
        QList<double> y;
        // Y is taken from the stored X, so it is 4.08 at x = 2.04. A grid with 2 in its place
        // would give the slope 570.16 / 285 = 2.00056 and fail the bound of 1e-12.
        for (double v : x)
            y << 2 * v;
        MeasuredGraph graph(x, {{y}});
        // Confirms that the column counts as regular despite the point that is 4 % off; otherwise
        // the test would not reach the case it is about.
        QVERIFY(graph.view->document->traces.at(0)->xColumn->regularX());
        useEquation(QStringLiteral("a * x"), {1});
        Fit fit(*graph.view, 0, 9);
        QVERIFY(fit.fitFirst());
        QVERIFY2(relativeError(fit.trace()->generalFitParameters.at(0), 2.0) < 1e-12,
                 qPrintable(QString::number(fit.trace()->generalFitParameters.at(0), 'g', 17)));
    }

    // NIST BoxBOD from its first start: the simplex stops on a plateau where the curve is
    // flat at once. The best fit leaves it; the faster test alone would stop on it, and
    // says so.
    void plateau_data()
    {
        QTest::addColumn<double>("precision");
        QTest::addColumn<bool>("converged");
        // On the plateau b2 is so large that the exponential is practically 0 at each x. What
        // remains is the constant b1, at best the mean of the data, 1035 / 6 = 172.5, and a change
        // of b2 no longer changes the sum.
        QTest::newRow("best fit") << 0.0 << true;
        QTest::newRow("faster fit") << 1.0 << false;
    }

    void plateau()
    {
        QFETCH(double, precision);
        QFETCH(bool, converged);
        MeasuredGraph graph({1, 2, 3, 5, 7, 10}, {{{109, 149, 149, 191, 213, 224}}});
        useEquation(QStringLiteral("b1 * (1 - exp(-b2 * x))"), {1, 1}, true, precision);
        Fit fit(*graph.view, 0, 10);
        QVERIFY(fit.fitFirst());
        QCOMPARE(fit.fitter->converged, converged);
        // The reason is empty exactly when the fit converged, so the flag and the text have to be
        // set together.
        QCOMPARE(fit.fitter->notConvergedReason.isEmpty(), converged);
        const QList<double>& p = fit.trace()->generalFitParameters;
        // A fit that stopped early has no defined end point, so the values are compared for the
        // best fit alone.
        if (converged) {
            QVERIFY2(relativeError(p[0], 2.1380940889E+02) < 1e-8, qPrintable(QString::number(p[0], 'g', 17)));
            QVERIFY2(relativeError(p[1], 5.4723748542E-01) < 1e-8, qPrintable(QString::number(p[1], 'g', 17)));
        }
    }

    void notConverged_data()
    {
        QTest::addColumn<QString>("equation");
        QTest::addColumn<QString>("line"); // after the row; empty: none

        const QString flat = QStringLiteral(
            "The fit did not converge (the criterion does not change along a direction of the parameters)");
        QTest::newRow("converged") << QStringLiteral("a * x + b") << QString();
        // The data fix the product a * b, about 2, and not its factors: 1 and 2 give the same line
        // as 2 and 1.
        QTest::newRow("a product of parameters") << QStringLiteral("a * b * x") << flat;
        QTest::newRow("an unused parameter") << QStringLiteral("a * x + 0 * b") << flat;
        QTest::newRow("a time constant running off") << QStringLiteral("a * exp(-x / b)") << flat;
    }

    // The whole command: the line follows the episode's row, and the fitted-function dialog
    // shows it; the fit is stored and drawn all the same.
    void notConverged()
    {
        QFETCH(QString, equation);
        QFETCH(QString, line);
        MeasuredGraph graph({0, 1, 2, 3, 4, 5}, {{{0.1, 2.1, 3.9, 6.2, 8.0, 9.9}}});
        useEquation(equation, {1, 1});
        graphPreferences().generalFitColor = QColor(Qt::red);
        Fit fit(*graph.view, 0, 5);
        ModalAnswerer dialogs(60000);
        QString note;
        // The first OK closes the guess dialog and the second the dialog with the fitted function.
        // They are queued in the order in which performGeneralFit() poses them.
        dialogs.clickButton(QStringLiteral("OK"));
        dialogs.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            // If the dialog has no such label, note stays empty, which is what the converged row
            // expects.
            if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("convergenceNote")))
                note = label->text();
        });
        fit.fitter->performGeneralFit();
        QVERIFY2(dialogs.allAnswered(), qPrintable(dialogs.failure()));
        QCOMPARE(fit.fitter->converged, line.isEmpty());
        // The row and the empty line that ends the log, with the convergence line between them
        // when there is one. A tab stands between neighbouring values, so the row has one tab
        // fewer than parameters.
        QCOMPARE(fit.written.size(), line.isEmpty() ? 2 : 3);
        QCOMPARE(fit.written.at(0).count(QLatin1Char('\t')), fit.fitter->parameterCount - 1);
        if (!line.isEmpty())
            QCOMPARE(fit.written.at(1), line);
        QVERIFY(fit.written.last().isEmpty());
        QCOMPARE(note, line);
        QCOMPARE(fit.trace()->generalFitParameters.size(), fit.fitter->parameterCount);
    }

    // The tolerance 1.0 may end the run early, but never on a vertex of the start simplex.
    void fasterFitMoves()
    {
        MeasuredGraph graph(Misra1a::x, {{Misra1a::y}});
        useEquation(QStringLiteral("b1 * (1 - exp(-b2 * x))"), Misra1a::start1, true, 1.0);
        Fit fit(*graph.view, 0, 1000);
        QVERIFY(fit.fitFirst());
        const QList<double>& p = fit.trace()->generalFitParameters;
        const double s0 = Misra1a::start1[0];
        const double s1 = Misra1a::start1[1];
        // The start simplex for two parameters has three vertices: the start, and the start with
        // one value at a time raised by 1 / 2.1 of itself. A result equal to one of them would
        // mean that the run ended without finding a better point.
        const QList<QList<double>> vertices{{s0, s1}, {s0 + s0 / 2.1, s1}, {s0, s1 + s1 / 2.1}};
        for (const QList<double>& vertex : vertices)
            QVERIFY(p != vertex);
    }

    void criterion_data()
    {
        QTest::addColumn<bool>("squaredErrors");
        QTest::addColumn<double>("value");
        // Data 0, 2, 0, 5 against 1, 2, 3, 4.
        QTest::newRow("squared errors count every point") << true << (1.0 + 0.0 + 9.0 + 1.0) / 4;
        // For squared errors the residuals -1, 0, -3 and 1 give 11 / 4 = 2.75. For chi squared the
        // two points with y = 0 drop out of the sum and of the divisor: (0 / 2 + 1 / 5) / 2 = 0.1.
        QTest::newRow("chi squared skips zero data") << false << (0.0 + 1.0 / 5) / 2;
    }

    void criterion()
    {
        QFETCH(bool, squaredErrors);
        QFETCH(double, value);
        MeasuredGraph graph({1, 2, 3, 4}, {{{0, 2, 0, 5}}});
        useEquation(QStringLiteral("a * x"), {1}, squaredErrors);
        Fit fit(*graph.view, 1, 4);
        QVERIFY(fit.fitter->parseEquation());
        // functionToMinimize() is called here without a fit around it, so the X and Y arrays it
        // works on have to be filled first, for x from 1 to 4.
        fit.fitter->createXAndYArrays(1, 4, true);
        double a = 1.0;
        // Starts at a value other than 0, so the check for 0 shows that the call has set it.
        int error = -1;
        QCOMPARE(fit.fitter->functionToMinimize(&a, &error), value);
        QCOMPARE(error, 0);
    }

    void startSteps()
    {
        std::unique_ptr<MeasuredGraph> graph(decayGraph(1));
        graph->view->document->updateXSummary();
        graph->view->generalFitRangeMin = 0;
        graph->view->generalFitRangeMax = 0.02;
        useEquation(QStringLiteral("a * x + b"), {3, 0});
        // A Fit creates a plain GeneralFitter, so this one gets its summary, range and trace by
        // hand.
        RecordingFitter fitter(graph->view);
        fitter.currentTrace = graph->view->frontGroupView->group->traces.at(0);
        QVERIFY(fitter.parseEquation());
        fitter.performSimplexFit();
        QVERIFY(fitter.asked.size() > 3);
        // The first calls are the start and then one step for each parameter: 3 grows by 3 / 2.1
        // to 4.43. For a start of 0 that rule would give a step of 0 and leave the simplex flat
        // along b, so it takes 0.5 instead.
        QCOMPARE(fitter.asked.mid(0, 3), (QList<QList<double>>{{3, 0}, {3 + 3 / 2.1, 0}, {3, 0.5}}));
        // The parameter that started at 0 moved.
        QVERIFY(fitter.currentTrace->generalFitParameters.at(1) != 0.0);
    }

    // Programs run the same before and after fits, failed ones included, and the stacks
    // and the run count are as before each fit.
    void interpreterIntact()
    {
        const QString program = QStringLiteral("double k = 3;\nprintf(k * 2, \" \", sqrt(16));\n");
        const QString before = runProgram(*macro, program);
        QVERIFY(!before.isEmpty());
        std::unique_ptr<MeasuredGraph> graph(decayGraph(1));
        // The second equation passes parseEquation() and fails later, at the unknown function, so
        // the clean-up after an interpreter error is covered as well as that after a good fit.
        for (const QString& equation : {QStringLiteral("a * exp( -x / b ) + c"), QStringLiteral("a * undefinedFunction(x)")}) {
            useEquation(equation, {2, 1, 0.5});
            // The state is read before the fitter exists and compared while it still does, so a
            // stack unwound too little or too far shows before the destructor could cover it.
            const qint32 locals = macro->localCount;
            const qint32 globals = macro->globalCount;
            const qint32 runs = macro->runNesting;
            const qint32 frame = macro->frameBase;
            Program* const running = macro->runningProgram;
            const bool inProcedure = macro->inProcedure;
            const quint16 code = macro->currentCode;
            {
                Fit fit(*graph->view, 0, 0.02);
                QVERIFY(fit.fitter->parseEquation());
                fit.fitter->performSimplexFit();
                QCOMPARE(macro->localCount, locals);
                QCOMPARE(macro->globalCount, globals);
                QCOMPARE(macro->runNesting, runs);
                QCOMPARE(macro->frameBase, frame);
                QVERIFY(macro->runningProgram == running);
                QCOMPARE(macro->inProcedure, inProcedure);
                QCOMPARE(macro->currentCode, code);
            }
            // The inner braces have ended the Fit by now. Errors must be reported again, or a
            // mistake in the next program would go unnoticed.
            QVERIFY(!macro->errorsSuppressed);
            QCOMPARE(runProgram(*macro, program), before);
        }
    }

    void failures_data()
    {
        QTest::addColumn<QString>("equation");
        QTest::addColumn<QList<double>>("start");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<bool>("guessed"); // the guess dialog was posed
        QTest::addColumn<int>("rows"); // written before the empty line that ends the log

        // Its row, then the line of a fit that did not converge: only a / b is determined.
        QTest::newRow("division by a start of 0") << QStringLiteral("a * x / b") << QList<double>{1, 0} << false
                                                  << true << 2;
        // An unknown function comes to light after the guess dialog, and so does the incomplete
        // expression. The malformed number in the last row is found before it, so that row poses
        // no guess dialog and writes nothing.
        QTest::newRow("unknown function") << QStringLiteral("a * undefinedFunction(x)") << QList<double>{1} << true
                                          << true << 0;
        QTest::newRow("incomplete expression") << QStringLiteral("a * x +") << QList<double>{1} << true << true << 0;
        QTest::newRow("lexical error after a good fit") << QStringLiteral("a * x + 1.5.2") << QList<double>{1}
                                                        << true << false << 0;
    }

    void failures()
    {
        QFETCH(QString, equation);
        QFETCH(QList<double>, start);
        QFETCH(bool, warned);
        QFETCH(bool, guessed);
        QFETCH(int, rows);

        std::unique_ptr<MeasuredGraph> graph(decayGraph(1));
        // A fit that loads a procedure of its own first.
        useEquation(QStringLiteral("a * x"), {1});
        {
            // The generated procedure has the same name for each equation. With a working one
            // loaded by this fit, an equation that fails to load must not be fitted by the old
            // procedure without notice.
            Fit good(*graph->view, 0, 0.02);
            QVERIFY(good.fitFirst());
        }
        useEquation(equation, start);
        Fit fit(*graph->view, 0, 0.02);
        ModalAnswerer dialogs(60000);
        QStringList posed;
        // Message boxes are noted as title|text and other dialogs by object name, so the checks
        // below can tell which were posed and in what order.
        const auto record = [&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            posed << (box ? box->windowTitle() + QLatin1Char('|') + box->text() : dialog->objectName());
        };
        // The answers are queued in the order of the command: guess dialog, warning, result. The
        // checks after the run take the entries of posed from the front in the same order.
        if (guessed)
            dialogs.clickButton(QStringLiteral("OK"), record);
        if (warned)
            dialogs.clickButton(QStringLiteral("OK"), record);
        if (rows > 0)
            dialogs.clickButton(QStringLiteral("OK"), record);
        fit.fitter->performGeneralFit();
        QVERIFY2(dialogs.allAnswered(), qPrintable(dialogs.failure() + posed.join(QLatin1Char(','))));
        if (guessed)
            QCOMPARE(posed.takeFirst(), QStringLiteral("GuessDialog"));
        if (warned) {
            const QString warning = posed.takeFirst();
            // The prefix with its bar is 6 characters long, so a longer string means that the box
            // has a text.
            QVERIFY2(warning.startsWith(QStringLiteral("Error|")) && warning.size() > 6, qPrintable(warning));
            QVERIFY(!warning.contains(QStringLiteral("could not be evaluated")));
        }
        if (rows > 0)
            QCOMPARE(posed.takeFirst(), QStringLiteral("FittedFunctionDialog"));
        QVERIFY(posed.isEmpty());
        // The rows, then the empty line that ends the log; nothing when the equation did not load.
        if (guessed) {
            QVERIFY2(fit.written.size() == rows + 1, qPrintable(fit.written.join(QLatin1Char('|'))));
            QVERIFY(fit.written.last().isEmpty());
        } else {
            QVERIFY(fit.written.isEmpty());
        }
    }

    // The abort key during the second episode's fit: its row after the note, no later rows.
    void abortKey()
    {
        std::unique_ptr<MeasuredGraph> graph(decayGraph(3));
        useEquation(QStringLiteral("a * exp( -x / b ) + c"), {2, 1, 0.5});
        graph->view->document->updateXSummary();
        graph->view->generalFitRangeMin = 0;
        graph->view->generalFitRangeMax = 0.02;
        GeneralFitter fitter(graph->view);
        QStringList written;
        connect(&fitter, &Fitter::writeString, [&](short, short, QString& text) { written << text; });
        int pollsInSecond = 0;
        // The count starts once the first episode's row is written, and the 30th poll after that
        // aborts the second fit. The note then makes written longer, so the predicate turns false
        // again and the rest of the command, the result dialog included, runs on.
        AbortingBusyState busy([&] { return written.size() == 1 && ++pollsInSecond >= 30; });
        macro->setBusyState(&busy);
        ModalAnswerer dialogs(60000);
        dialogs.clickButton(QStringLiteral("OK")).clickButton(QStringLiteral("OK"));
        fitter.performGeneralFit();
        // busy is a local object, so the interpreter must let go of it before the function ends.
        // This comes ahead of the checks because a failing QVERIFY returns at once.
        macro->setBusyState(nullptr);
        QVERIFY2(dialogs.allAnswered(), qPrintable(dialogs.failure()));
        // The row of the first episode, the note, the row of the second and the empty line that
        // ends the log.
        QCOMPARE(written.size(), 4);
        QCOMPARE(written.at(1), QStringLiteral("Keystroke interrupted optimization"));
        QCOMPARE(written.at(2).count(QLatin1Char('\t')), 3);
        QVERIFY(written.at(3).isEmpty());
        const QList<Trace*>& traces = graph->view->frontGroupView->group->traces;
        // The interrupted episode keeps the values it had reached, whereas the third was not
        // fitted and has none.
        QCOMPARE(traces.at(1)->generalFitParameters.size(), 3);
        QVERIFY(traces.at(2)->generalFitParameters.isEmpty());
        QCOMPARE(macro->localCount, 0);
    }

    // Opening stores the values as shown; every edit draws the test curve of the first episode.
    void guessDialog()
    {
        std::unique_ptr<MeasuredGraph> graph(decayGraph(1));
        useEquation(QStringLiteral("a * exp( -x / b ) + c"), {1.23456789, 2, 1});
        graphPreferences().generalFitColor = QColor(0, 0, 255);
        Fit fit(*graph->view, 0, 0.02);
        QVERIFY(fit.fitter->parseEquation());
        GroupView* panel = graph->view->frontGroupView;
        int before = -1;
        int after = -1;
        QImage first;
        bool moved = false;
        ModalAnswerer guess;
        // The callback works on the open dialog. Setting a field's text redraws the curve at once,
        // so the pixels can be counted straight after it. Should the callback not run, the -1 and
        // false set above make the checks fail.
        guess.pressEscape([&](QWidget* dialog) {
            QCOMPARE(graphPreferences().generalFitParameters.at(0), 1.2346);
            QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("variableValue_0"))->text(), QStringLiteral("1.2346"));
            before = pixelsOfColour(panel->pixmap, Qt::blue);
            dialog->findChild<QLineEdit*>(QStringLiteral("variableValue_0"))->setText(QStringLiteral("3"));
            after = pixelsOfColour(panel->pixmap, Qt::blue);
            first = panel->pixmap.toImage();
            dialog->findChild<QLineEdit*>(QStringLiteral("variableValue_1"))->setText(QStringLiteral("nonsense"));
            // The text counts as b = 0, which changes the curve. Comparing whole images shows the
            // change even where the number of blue pixels stays the same.
            moved = panel->pixmap.toImage() != first;
        });
        fit.fitter->guessGeneralParameters();
        QVERIFY2(guess.allAnswered(), qPrintable(guess.failure()));
        // Opening draws the first test curve.
        QVERIFY(before > 20);
        QVERIFY(after > 20);
        QVERIFY(moved);
        // Closing keeps what the fields last wrote; a field that does not parse gives 0.
        QCOMPARE(graphPreferences().generalFitParameters, (QList<double>{3, 0, 1}));
    }

    // The library entry of the stored name is offered; OK stores the chosen entry, the
    // criterion and the precision. The range dialog follows, titled for the general fit.
    void optionsAndRange()
    {
        std::unique_ptr<MeasuredGraph> graph(decayGraph(1));
        GraphPreferences& prefs = graphPreferences();
        // The three lists are parallel: index 1 holds the name, equation and description of Decay,
        // and the stored name selects it.
        prefs.generalFitEquationNameList = {QStringLiteral("Line"), QStringLiteral("Decay")};
        prefs.generalFitEquationList = {QStringLiteral("slope * x"), QStringLiteral("a * exp( -x / b ) + c")};
        prefs.generalFitEquationDescriptionList = {QString(), QStringLiteral("One exponential")};
        prefs.generalFitEquationName = QStringLiteral("Decay");
        prefs.generalFitSSEMinimization = false;
        prefs.generalFitPrecision = 0.0;
        ModalAnswerer options;
        options.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("GeneralOptionsDialog"));
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("equation"))->text(),
                     QStringLiteral("a * exp( -x / b ) + c"));
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("description"))->text(), QStringLiteral("One exponential"));
            QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("chiSquared"))->isChecked());
            QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("bestFit"))->isChecked());
            auto* list = dialog->findChild<QComboBox*>(QStringLiteral("equationList"));
            list->setCurrentIndex(0);
            // Setting the index from code does not emit activated() as a user's choice does;
            // calling the slot by name makes the dialog take up entry 0 in either case.
            QMetaObject::invokeMethod(dialog, "equationChanged", Q_ARG(int, 0));
            // Line has an empty description, so its frame is hidden. isVisibleTo() asks whether it
            // would show within the dialog, whether or not the dialog itself is on screen.
            QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("descriptionFrame"))->isVisibleTo(dialog));
            dialog->findChild<QRadioButton*>(QStringLiteral("SSE"))->click();
            dialog->findChild<QRadioButton*>(QStringLiteral("fasterFit"))->click();
        });
        QVERIFY(graph->view->getGeneralFitEquation());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QCOMPARE(prefs.generalFitEquationName, QStringLiteral("Line"));
        QCOMPARE(prefs.generalFitEquation, QStringLiteral("slope * x"));
        // The test began with chi squared and a precision of 0.0, so both stored values differ
        // from their start and show that OK has written them.
        QVERIFY(prefs.generalFitSSEMinimization);
        QCOMPARE(prefs.generalFitPrecision, 1.0);

        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"),
                     {{QStringLiteral("fromLineEdit"), QStringLiteral("2")},
                      {QStringLiteral("toLineEdit"), QStringLiteral("18")}},
                     QStringLiteral("ok"));
        QVERIFY(graph->view->getGeneralFitRange());
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        // The dialog takes the range in the displayed ms and the view stores seconds, so 2 becomes
        // 0.002.
        QVERIFY(std::fabs(graph->view->generalFitRangeMin - 0.002) < 1e-12);
        QVERIFY(std::fabs(graph->view->generalFitRangeMax - 0.018) < 1e-12);
    }

    void appending_data()
    {
        QTest::addColumn<bool>("limit");
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("first");
        QTest::newRow("whole X column, with pictures") << false << 101 << 0.0;
        // At 0.2 ms between samples, 5 ms is point 25 and 15 ms is point 75; both ends count,
        // which makes 51 points.
        QTest::newRow("limited to 5 ... 15 ms") << true << 51 << 0.005;
    }

    // The whole command; the appended curves are in base units (s and V).
    void appending()
    {
        QFETCH(bool, limit);
        QFETCH(int, points);
        QFETCH(double, first);

        std::unique_ptr<MeasuredGraph> graph(decayGraph(2));
        graph->host->setCaption(QStringLiteral("Two decays"));
        graphPreferences().generalFitEquation = QStringLiteral("a * exp( -x / b ) + c");
        graphPreferences().generalFitParameters = {2, 1, 0.5};
        graphPreferences().generalFitPrecision = 0.0;
        graphPreferences().generalFitColor = QColor(Qt::red);
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // Draws the dialog over the lower right corner of the graph. The painter has to end before
        // the image is saved. The result is true when the file was written, and saved adds these
        // up.
        const auto picture = [&](QWidget* dialog, const QString& name) {
            QImage image = graph->host->grab().toImage();
            QPainter painter(&image);
            const QImage box = dialog->grab().toImage();
            painter.drawImage(image.width() - box.width() - 10, image.height() - box.height() - 10, box);
            painter.end();
            return image.save(folder.filePath(name));
        };
        LogBuffer log;
        ModalAnswerer dialogs(60000);
        int saved = 0;
        dialogs.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("variableValue_0"))->setText(QStringLiteral("2.5"));
            if (!limit)
                saved += picture(dialog, QStringLiteral("general-fit-guess.png"));
        });
        dialogs.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            if (!limit)
                saved += picture(dialog, QStringLiteral("general-fit-result.png"));
            // Appending and the limit are set before OK is clicked. The range dialog follows from
            // the limit, so an answer to it is queued in the limited row alone, and before the
            // command starts.
            dialog->findChild<QRadioButton*>(QStringLiteral("appendToGraph"))->click();
            dialog->findChild<QCheckBox*>(QStringLiteral("limitRange"))->setChecked(limit);
        });
        LiveDialogAnswerer ranges(120000);
        if (limit)
            ranges.answer(QStringLiteral("rangeDialog"),
                          {{QStringLiteral("fromLineEdit"), QStringLiteral("5")},
                           {QStringLiteral("toLineEdit"), QStringLiteral("15")}},
                          QStringLiteral("ok"));
        graph->view->document->updateXSummary();
        graph->view->generalFitRangeMin = 0;
        graph->view->generalFitRangeMax = 0.02;
        GeneralFitter fitter(graph->view);
        fitter.performGeneralFit();
        QVERIFY2(dialogs.allAnswered(), qPrintable(dialogs.failure()));
        QVERIFY2(ranges.allAnswered(), qPrintable(ranges.failure()));
        QCOMPARE(saved, limit ? 0 : 2);
        QCOMPARE(log.rows().size(), 3);
        const Group* group = graph->panel(0)->group;
        // Two data traces and one appended curve for each; the curve of episode e stands at index
        // 2 + e.
        QCOMPARE(group->traces.size(), 4);
        for (int e = 0; e < 2; ++e) {
            const Trace* curve = group->traces.at(2 + e);
            QCOMPARE(curve->yColumn->getTitle(), QStringLiteral("General fit Current"));
            const QList<double> x = valuesOf(curve->xColumn);
            const QList<double> y = valuesOf(curve->yColumn);
            QCOMPARE(y.size(), points);
            QVERIFY(std::fabs(x.first() - first) < 1e-12);
            for (int j = 0; j < points; ++j) {
                // The fit works in displayed units, so its curve has to be converted back: the
                // second one starts at 0.006 + 0.001 = 0.007 V, as in decayGraph().
                const double expected = 0.003 * (e + 1) * std::exp(-x[j] / 0.002) + 0.001;
                QVERIFY2(relativeError(y[j], expected) < 1e-6, qPrintable(QString::number(y[j], 'g', 12)));
            }
        }
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(GeneralFitTest)
#include "tst_generalfit.moc"
#include "moc_FitFixture.cpp"
