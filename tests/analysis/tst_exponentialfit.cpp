// The exponential fit: the NIST Lanczos sets by every method, ranges far from x = 0, the
// log's layout, the options, the criterion's edge values, skipped traces, the label's
// anchor, the line of a fit that did not converge, and a picture of the whole command.

#include "FitFixture.h"
#include "MeasurementFixture.h"

#include "analysis/ExponentialFitter.h"
#include "data/Variable.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "standin/GraphViewTestMain.h"
#include "support/LiveDialogAnswerer.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

#include <algorithm>
#include <memory>

namespace {

// Works on its own by-value copy, so the list passed in stays as it was.
QList<double> shifted(QList<double> values, double by)
{
    for (double& value : values)
        value += by;
    return values;
}

// One trace fitted by the fitter itself, without dialogs, with the header and the row
// written to the log.
struct OneFit {
    // Declared before the fitter, so it exists when the constructor writes the header and is
    // destroyed after the fitter.
    LogBuffer log;
    std::unique_ptr<ExponentialFitter> fitter;
    // The constructor asserts nothing. A test checks this flag before it reads components() or
    // row().
    bool fitted = false;

    // Does by hand what the command does for one trace: settings on the view, header, fit, row.
    // The argument episode indexes the traces of the front group and must be in range.
    OneFit(GraphView& view, int n, int method, bool constant, bool include, double from, double to,
           int episode = 0)
    {
        view.document->updateXSummary();
        view.numberOfExponentials = n;
        view.exponentialFitMethod = method;
        view.addedConstant = constant;
        view.includeExponentialGoodnessOfFit = include;
        view.exponentialRangeMin = from;
        view.exponentialRangeMax = to;
        // The fitter is given nothing but the view, so the range, method and counts are in place
        // before it is built.
        fitter = std::make_unique<ExponentialFitter>(&view);
        fitter->writeHeader();
        fitter->currentTrace = view.frontGroupView->group->traces.at(episode);
        fitted = fitter->fitTrace();
        // A trace that could not be fitted gets no row, and row() then returns a single empty
        // field, since splitting an empty string gives one part.
        if (fitted)
            fitter->resultsToGraphAndLog(nullptr);
    }

    Trace* trace() const { return fitter->currentTrace; }
    QStringList row() const { return log.rows().value(0).split(QLatin1Char('\t')); }
    // The stored components by rising time constant: (time constant, amplitude at x = 0).
    QList<QPair<double, double>> components() const
    {
        // Takes the stored lists at their full length. After a fit with fewer exponentials on the
        // same trace they still hold entries of the earlier fit, see
        // fewerExponentialsKeepStoredEntries.
        QList<QPair<double, double>> parts;
        for (int i = 0; i < fitter->currentTrace->expTimeConstants.size(); ++i)
            parts << qMakePair(trace()->expTimeConstants[i], trace()->expAmplitudes[i]);
        // Pairs compare by time constant first and by amplitude only on a tie, so the tests do not
        // depend on the order in which the fitter stored the components.
        std::sort(parts.begin(), parts.end());
        return parts;
    }
};

// Copies the values out, so they remain usable after the column has been deleted.
QList<double> valuesOf(const Column* column)
{
    QList<double> values;
    for (unsigned i = 0; i < column->dataArray->size(); ++i)
        values << column->dataArray->at(i);
    return values;
}

// Two decays on irregular X from 200: amplitudes 2 and 1 at x = 200, time constants 1 and 0.3.
void irregularDecay(QList<double>& x, QList<double>& y)
{
    // The offsets run 0, 0.15, 0.30, 0.36, 0.51 and so on up to 4.68: steps of 0.15, 0.15 and 0.06
    // in turn, rising throughout but not regular. Both lists are appended to, so they must come in
    // empty.
    for (int j = 0; j < 40; ++j) {
        const double t = 0.12 * j + 0.03 * (j % 3);
        x << 200 + t;
        y << 2 * std::exp(-t / 1.0) + std::exp(-t / 0.3);
    }
}

} // namespace

// Tests of the numbers go through OneFit. Tests of the dialogs and of the log after a whole
// command call the view or performExponentialFit, with the answers queued beforehand because the
// dialogs open during the call.
class ExponentialFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ViewMeasurementHooks::install(); }
    // Runs before each test function and each data row. Accepting or cancelling the options dialog
    // writes to the preferences, which would otherwise carry over into the next row.
    void init() { graphPreferences() = GraphPreferences(); }

    // Methods are numbered 1 Chebyshev, 2 squared errors, 3 chi squared, 4 likelihood. A tolerance
    // of 0 for the sum of squares leaves it unchecked.
    void lanczos_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("method");
        QTest::addColumn<double>("shift");
        QTest::addColumn<double>("amplitudeTolerance"); // relative; 0 leaves amplitudes unchecked
        QTest::addColumn<double>("tauTolerance");       // relative
        QTest::addColumn<double>("sseTolerance");       // relative; negative: 24 x SSE below its size

        // The certified sum of squares of this set is practically zero, so a relative comparison
        // would only measure rounding. The negative entry asks for a sum below 1e-20 instead.
        QTest::newRow("Lanczos1, squared errors") << 1 << 2 << 0.0 << 1e-5 << 1e-5 << -1e-20;
        QTest::newRow("Lanczos2, squared errors") << 2 << 2 << 0.0 << 1e-5 << 1e-5 << 1e-6;
        QTest::newRow("Lanczos3, squared errors") << 3 << 2 << 0.0 << 1e-6 << 1e-6 << 1e-6;
        // These three methods do not log a sum of squares: Chebyshev logs no goodness of fit, the
        // other two log their own criterion. Hence the 0 in the last column.
        QTest::newRow("Lanczos1, Chebyshev") << 1 << 1 << 0.0 << 1e-4 << 1e-4 << 0.0;
        QTest::newRow("Lanczos1, chi squared") << 1 << 3 << 0.0 << 1e-4 << 1e-4 << 0.0;
        QTest::newRow("Lanczos1, likelihood") << 1 << 4 << 0.0 << 1e-4 << 1e-4 << 0.0;
        // Amplitudes still reported at x = 0 and time constants unchanged.
        QTest::newRow("Lanczos1 + 5, squared errors") << 1 << 2 << 5.0 << 1e-5 << 1e-5 << -1e-20;
        QTest::newRow("Lanczos2 + 5, squared errors") << 2 << 2 << 5.0 << 1e-5 << 1e-5 << 1e-6;
    }

    void lanczos()
    {
        QFETCH(int, set);
        QFETCH(int, method);
        QFETCH(double, shift);
        QFETCH(double, amplitudeTolerance);
        QFETCH(double, tauTolerance);
        QFETCH(double, sseTolerance);

        const LanczosSet& data = set == 1 ? lanczos1 : set == 2 ? lanczos2 : lanczos3;
        // The sum of squares is read back from the text of the row, so comparing it to 1e-6 needs
        // a row written with enough figures.
        FiguresEnvironment figures(15);
        MeasuredGraph graph(shifted(lanczosX(), shift), {{data.y}});
        // The upper end lies past the last x of the set, so all 24 points take part, which the
        // factor 24 below relies on.
        OneFit fit(*graph.view, 3, method, false, true, shift, shift + 1.2);
        QVERIFY(fit.fitted);
        const auto parts = fit.components();
        QCOMPARE(parts.size(), 3);
        // Certified components by rising time constant: b5, b6; b3, b4; b1, b2.
        for (int k = 0; k < 3; ++k) {
            // For k = 0 this reads b[5] and b[4], for k = 2 it reads b[1] and b[0]. The rates of
            // about 5, 3 and 1 thus become time constants of about 0.2, 0.33 and 1, the rising
            // order of components().
            const double rate = data.b[5 - 2 * k];
            // Moving the data right by shift turns b exp(-rate x) into b exp(rate shift) exp(-rate
            // x). With rate 5 and shift 5 the amplitude at x = 0 grows by exp(25), about 7.2e10.
            const double amplitude = data.b[4 - 2 * k] * std::exp(rate * shift);
            QVERIFY2(relativeError(parts[k].first, 1.0 / rate) < tauTolerance,
                     qPrintable(QStringLiteral("tau %1: %2").arg(k).arg(parts[k].first, 0, 'g', 15)));
            if (amplitudeTolerance > 0)
                QVERIFY2(relativeError(parts[k].second, amplitude) < amplitudeTolerance,
                         qPrintable(QStringLiteral("amplitude %1: %2").arg(k).arg(parts[k].second, 0, 'g', 15)));
        }
        const QStringList row = fit.row();
        // Three amplitudes and three time constants make six fields. The goodness of fit is the
        // seventh, and Chebyshev leaves it out even when it is asked for.
        QCOMPARE(row.size(), method == 1 ? 6 : 7);
        if (sseTolerance != 0.0) {
            // The row holds the sum of squares divided by the number of points, so 24 times the
            // last field is comparable with the certified sum.
            const double sse = 24 * row.last().toDouble();
            if (sseTolerance < 0)
                QVERIFY2(sse < -sseTolerance, qPrintable(row.last()));
            else
                QVERIFY2(relativeError(sse, data.residualSumOfSquares) < sseTolerance, qPrintable(row.last()));
        }
    }

    // Far from x = 0 an amplitude at x = 0 exceeds the double range: it is logged as "inf",
    // while the curve and the appended columns stay finite.
    void rangeFarFromZero()
    {
        FiguresEnvironment figures(15);
        MeasuredGraph near(lanczosX(), {{lanczos1.y}});
        MeasuredGraph far(shifted(lanczosX(), 200), {{lanczos1.y}});
        // The same data at its usual place serves as the reference. A shift along x must leave the
        // time constants and the shape of the curve unchanged.
        OneFit nearFit(*near.view, 3, 2, false, false, 0, 1.2);
        OneFit farFit(*far.view, 3, 2, false, false, 200, 201.2);
        QVERIFY(nearFit.fitted && farFit.fitted);
        for (int k = 0; k < 3; ++k)
            QVERIFY(relativeError(farFit.components()[k].first, nearFit.components()[k].first) < 1e-5);
        // The amplitudes grow by exp(200 rate). Rates 1 and 3 give exp(200) and exp(600), about
        // 4e260, which still fit a double; rate 5 gives exp(1000), which does not. Exactly one
        // field is therefore infinite.
        QCOMPARE(farFit.row().count(QStringLiteral("inf")), 1);

        // The caller owns the returned traces, but deleting a trace does not delete its columns
        // here, so these are deleted separately at the end.
        std::unique_ptr<Trace> nearCurve(nearFit.fitter->createExponentialFitTrace(0, 0));
        std::unique_ptr<Trace> farCurve(farFit.fitter->createExponentialFitTrace(0, 0));
        QVERIFY(nearCurve && farCurve);
        const QList<double> nearX = valuesOf(nearCurve->xColumn);
        const QList<double> farX = valuesOf(farCurve->xColumn);
        const QList<double> nearY = valuesOf(nearCurve->yColumn);
        const QList<double> farY = valuesOf(farCurve->yColumn);
        QCOMPARE(farY.size(), 24);
        for (int j = 0; j < 24; ++j) {
            // A curve computed from the amplitude at x = 0 would multiply inf by exp(-1000), which
            // underflows to 0, and give NaN. This check fails if the curve is ever built that way.
            QVERIFY(std::isfinite(farY[j]));
            QVERIFY(std::fabs(farX[j] - nearX[j] - 200) < 1e-9);
            QVERIFY2(relativeError(farY[j], nearY[j]) < 1e-5, qPrintable(QString::number(farY[j])));
        }
        for (const auto& curve : {nearCurve.get(), farCurve.get()}) {
            delete curve->xColumn;
            delete curve->yColumn;
        }
    }

    // Irregular X from 200: the guess starts from the level at the range's low end.
    void guessOnIrregularXFarFromZero()
    {
        QList<double> x;
        QList<double> y;
        irregularDecay(x, y);
        MeasuredGraph graph(x, {{y}});
        OneFit fit(*graph.view, 2, 2, false, true, 200, x.last());
        // Makes sure the data really counts as irregular; otherwise the test would pass without
        // trying the guess it is meant for.
        QVERIFY(!graph.document->xColumnsRegular);
        QVERIFY(fit.fitted);
        const auto parts = fit.components();
        QVERIFY2(relativeError(parts[0].first, 0.3) < 1e-3, qPrintable(QString::number(parts[0].first, 'g', 10)));
        QVERIFY2(relativeError(parts[1].first, 1.0) < 1e-3, qPrintable(QString::number(parts[1].first, 'g', 10)));
        // Compares the curve, not the amplitudes at x = 0. These scale with exp(200 / tau): for
        // tau = 0.3 the exponent is 667, so the 1e-3 allowed for tau could alone change the
        // amplitude by a factor of about 1.9.
        for (int j = 0; j < x.size(); ++j)
            QVERIFY(std::fabs(fit.fitter->fittedValue(x[j]) - y[j]) < 1e-3);
    }

    // Components are numbered in the titles only when there is more than one. Without a goodness
    // of fit the header ends in a tab; with one, its title follows that tab.
    void layout_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("constant");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("include");
        QTest::addColumn<QString>("header");

        QTest::newRow("one, Chebyshev, goodness asked") << 1 << false << 1 << true
                                                        << QStringLiteral("Amplitude (mV)\tTime Const. (ms)\t");
        QTest::newRow("two, constant, chi squared")
            << 2 << true << 3 << true
            << QStringLiteral("Amplitude #1 (mV)\tTime Const. #1 (ms)\tAmplitude #2 (mV)\tTime Const. #2 (ms)\t"
                              "Added Const. (mV)\tChi^2");
        QTest::newRow("one, constant, squared errors, not included")
            << 1 << true << 2 << false << QStringLiteral("Amplitude (mV)\tTime Const. (ms)\tAdded Const. (mV)\t");
        QTest::newRow("one, likelihood") << 1 << false << 4 << true
                                         << QStringLiteral("Amplitude (mV)\tTime Const. (ms)\tMLE");
    }

    void layout()
    {
        QFETCH(int, n);
        QFETCH(bool, constant);
        QFETCH(int, method);
        QFETCH(bool, include);
        QFETCH(QString, header);

        QList<double> x;
        QList<double> y;
        // Forty points up to 0.0195 s, in volts and seconds, while the expected titles are in mV
        // and ms. Decays of 3 ms and 0.5 ms plus a constant give the larger layout something to
        // fit.
        for (int j = 0; j < 40; ++j) {
            x << 0.0005 * j;
            y << 0.004 * std::exp(-x.last() / 0.003) + 0.002 * std::exp(-x.last() / 0.0005) + 0.001;
        }
        MeasuredGraph graph(x, {{y}}, QStringLiteral("s"), QStringLiteral("V"));
        // The caption has to be set before the fit, as it becomes part of the log's file name
        // checked below.
        graph.host->setCaption(QStringLiteral("Cell 3"));
        OneFit fit(*graph.view, n, method, constant, include, 0, x.last());
        QVERIFY(fit.fitted);
        QCOMPARE(fit.log.files, QStringList{QStringLiteral("Cell 3|Exponential Fit ")});
        QCOMPARE(fit.log.headers, QStringList{header});
        // Two constant exponentials with chi squared give 4 + 1 + 1 = 6 fields. One exponential by
        // Chebyshev gives 2, because method 1 adds no field for the goodness of fit.
        QCOMPARE(fit.row().size(), 2 * n + int(constant) + int(include && method > 1));
        for (const QString& value : fit.row()) {
            bool number = false;
            QVERIFY(std::isfinite(value.toDouble(&number)) && number);
        }
    }

    void methodFourKeepsTheDataSum()
    {
        // Data made of three exponentials is fitted with two and a constant, so the curve cannot
        // match it point by point. Equal sums then come from the method itself and not from a
        // perfect fit.
        MeasuredGraph graph(lanczosX(), {{lanczos3.y}});
        OneFit fit(*graph.view, 2, 4, true, false, 0.2, 0.9);
        QVERIFY(fit.fitted);
        double data = 0.0;
        double curve = 0.0;
        const QList<double> x = lanczosX();
        for (int j = 0; j < 24; ++j) {
            // Both ends are included, as in the fit's own range. One point more or less in either
            // sum would break the equality at 1e-12.
            if (x[j] >= 0.2 && x[j] <= 0.9) {
                data += lanczos3.y[j];
                curve += fit.fitter->fittedValue(x[j]);
            }
        }
        QVERIFY2(relativeError(curve, data) < 1e-12, qPrintable(QString::number(curve - data)));
    }

    void criterionWithoutUsableModel_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("chi squared of a zero curve") << 3;
        QTest::newRow("likelihood of a zero curve") << 4;
    }

    // A curve that is 0 everywhere scores worst, never as a perfect fit.
    void criterionWithoutUsableModel()
    {
        QFETCH(int, method);
        MeasuredGraph graph(lanczosX(), {{lanczos3.y}});
        // An ordinary fit comes first, so the criterion is called on a fitter that already has its
        // trace, range and method.
        OneFit fit(*graph.view, 1, method, false, false, 0, 1.2);
        QVERIFY(fit.fitted);
        // An amplitude of 0 makes the curve zero whatever the second parameter is.
        double zero[] = {0.0, 0.5};
        // Starts at a value other than 0, so the comparison below proves that the function wrote
        // it. An unusable curve is a matter of score, not an error: the minimizer just moves away
        // from infinity.
        int error = -1;
        QCOMPARE(fit.fitter->functionToMinimize(zero, &error), qInf());
        QCOMPARE(error, 0);
    }

    void labelAnchorsAtRangeStartPlusTau()
    {
        QList<double> x;
        QList<double> y;
        for (int j = 0; j < 60; ++j) {
            x << 0.0005 * j;
            y << 0.005 * std::exp(-x.last() / 0.002);
        }
        MeasuredGraph graph(x, {{y}}, QStringLiteral("s"), QStringLiteral("V"));
        // The range starts at 0.005 instead of 0, so an anchor placed at the time constant alone,
        // at 0.002, would be noticed.
        OneFit fit(*graph.view, 1, 2, false, false, 0.005, x.last());
        QVERIFY(fit.fitted);
        QVERIFY(relativeError(fit.trace()->expTimeConstants[0], 0.002) < 1e-6);
        // Start 0.005 plus time constant 0.002 gives x = 0.007. The curve there is 0.005
        // exp(-0.007 / 0.002) = 0.005 exp(-3.5), about 0.00015.
        const QPointF anchor = fit.fitter->labelAnchor(0);
        QVERIFY(std::fabs(anchor.x() - 0.007) < 1e-9);
        QVERIFY(relativeError(anchor.y(), 0.005 * std::exp(-3.5)) < 1e-6);
        // The trace stores seconds and the row shows milliseconds, so 0.002 is logged as 2.
        QVERIFY(std::fabs(fit.row().at(1).toDouble() - 2.0) < 1e-4);
    }

    // A second fit with fewer exponentials overwrites the first entries and does not shorten the
    // lists. Code reading a trace must go by the number of exponentials fitted, not by the list
    // size.
    void fewerExponentialsKeepStoredEntries()
    {
        MeasuredGraph graph(lanczosX(), {{lanczos1.y}});
        OneFit three(*graph.view, 3, 1, false, false, 0, 1.2);
        QVERIFY(three.fitted);
        // Both fits work on the same trace, so the value is copied before the second one runs.
        const double third = three.trace()->expTimeConstants[2];
        OneFit one(*graph.view, 1, 1, false, false, 0, 1.2);
        QVERIFY(one.fitted);
        QCOMPARE(one.trace()->expTimeConstants.size(), 3);
        QCOMPARE(one.trace()->expAmplitudes.size(), 3);
        QCOMPARE(one.trace()->expTimeConstants[2], third);
        QCOMPARE(one.row().size(), 2);
    }

    // Five points cannot carry two exponentials: the trace is skipped, nothing is NaN.
    void tooFewPointsSkipTheTrace()
    {
        LogBuffer log;
        MeasuredGraph graph({0, 1, 2, 3, 4}, {{{5, 3, 2, 1.5, 1.2}}});
        GraphView& view = *graph.view;
        // performExponentialFit() is called directly and asks for neither options nor range, so
        // the test sets them on the view.
        view.document->updateXSummary();
        view.numberOfExponentials = 2;
        view.exponentialFitMethod = 2;
        view.exponentialRangeMin = 0;
        view.exponentialRangeMax = 4;
        ModalAnswerer question;
        // Appending is chosen on purpose: if a curve had been made for the skipped trace, the
        // group would hold two traces at the end.
        question.clickButton(QStringLiteral("OK"), [](QWidget* dialog) {
            dialog->findChild<QRadioButton*>(QStringLiteral("appendToGraph"))->click();
        });
        ExponentialFitter fitter(&view);
        fitter.performExponentialFit();
        QVERIFY2(question.allAnswered(), qPrintable(question.failure()));
        // The one empty entry is the row that closes the command's output. The skipped trace adds
        // none of its own.
        QCOMPARE(log.rows(), QStringList{QString()});
        const Trace* trace = view.frontGroupView->group->traces.at(0);
        QVERIFY(trace->expAmplitudes.isEmpty());
        QCOMPARE(view.frontGroupView->group->traces.size(), 1);
    }

    // The number is limited to the range from 1 to kMaxExponentials. Text that is no number ends
    // up at 1, just as 0 does.
    void typedNumberOfExponentials_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("number");
        QTest::newRow("0") << QStringLiteral("0") << 1;
        QTest::newRow("not a number") << QStringLiteral("many") << 1;
        QTest::newRow("beyond the Chebyshev fit") << QStringLiteral("40") << ExponentialFitter::kMaxExponentials;
        QTest::newRow("5") << QStringLiteral("5") << 5;
    }

    void typedNumberOfExponentials()
    {
        QFETCH(QString, typed);
        QFETCH(int, number);
        MeasuredGraph graph(lanczosX(), {{lanczos1.y}});
        ModalAnswerer options;
        options.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            dialog->findChild<QRadioButton*>(QStringLiteral("moreExponentials"))->click();
            dialog->findChild<QLineEdit*>(QStringLiteral("numberOfExponentials"))->setText(typed);
        });
        QVERIFY(graph.view->getExponentialFitOptions());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        // View and preferences both hold the limited number, not the typed one, so the next dialog
        // does not start from 40.
        QCOMPARE(graph.view->numberOfExponentials, number);
        QCOMPARE(graphPreferences().numberOfExponentials, number);
    }

    // Irregular X never offers the Chebyshev fit; the options are written back after Cancel.
    void optionsOnIrregularX()
    {
        QList<double> x;
        QList<double> y;
        irregularDecay(x, y);
        MeasuredGraph graph(x, {{y}});
        graph.document->updateXSummary();
        GraphPreferences& prefs = graphPreferences();
        // The stored choice is Chebyshev, which this data cannot use. The dialog has to open with
        // the simplex and SSE instead, which is method 2, and still keep the two exponentials.
        prefs.exponentialFitMethod = 1;
        prefs.numberOfExponentials = 2;
        ModalAnswerer options;
        options.clickButton(QStringLiteral("Cancel"), [](QWidget* dialog) {
            // A failing check in here leaves only the lambda, not the test function. QtTest still
            // records the failure.
            QCOMPARE(dialog->objectName(), QStringLiteral("ExponentialOptionsDialog"));
            QVERIFY(!dialog->findChild<QRadioButton*>(QStringLiteral("chebyshev"))->isEnabled());
            QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("simplex"))->isChecked());
            QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("SSE"))->isChecked());
            QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("twoExponentials"))->isChecked());
            QCOMPARE(dialog->findChild<QCheckBox*>(QStringLiteral("includeInResults"))->text(),
                     QStringLiteral("Include SSE in results"));
        });
        // Cancel makes the call return false, yet the method has changed from 1 to 2 in the view
        // and in the preferences.
        QVERIFY(!graph.view->getExponentialFitOptions());
        QVERIFY2(options.allAnswered(), qPrintable(options.failure()));
        QCOMPARE(graph.view->exponentialFitMethod, 2);
        QCOMPARE(prefs.exponentialFitMethod, 2);
        // The flag must be cleared on the Cancel path too, or the application would go on
        // believing that a dialog is open.
        QVERIFY(!wmApp()->dialogShowing);
    }

    void convergenceLine_data()
    {
        QTest::addColumn<int>("exponentials");
        QTest::addColumn<QString>("line"); // after the row; empty: none
        QTest::newRow("one exponential") << 1 << QString();
        // The data hold one: the second is free along its time constant.
        QTest::newRow("two exponentials") << 2
                                          << QStringLiteral("The fit did not converge (the criterion does not "
                                                            "change along a direction of the parameters)");
    }

    // The whole command on 3 exp(-x / 2) + 1 with a constant: a fit that did not converge
    // has the line after its row and in the fitted-function dialog.
    void convergenceLine()
    {
        QFETCH(int, exponentials);
        QFETCH(QString, line);
        QList<double> x;
        QList<double> y;
        for (int j = 0; j < 40; ++j) {
            x << 0.25 * j;
            y << 3 * std::exp(-x.last() / 2) + 1;
        }
        MeasuredGraph graph(x, {{y}});
        graph.view->document->updateXSummary();
        graph.view->numberOfExponentials = exponentials;
        graph.view->exponentialFitMethod = 2;
        graph.view->addedConstant = true;
        graph.view->exponentialRangeMin = 0;
        graph.view->exponentialRangeMax = 10;
        LogBuffer log;
        ModalAnswerer dialogs;
        QString note;
        // The note stays empty when the dialog has no such label, so one comparison with the
        // expected line covers both data rows.
        dialogs.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("convergenceNote")))
                note = label->text();
        });
        ExponentialFitter fitter(graph.view);
        fitter.performExponentialFit();
        QVERIFY2(dialogs.allAnswered(), qPrintable(dialogs.failure()));
        QStringList rows = log.rows();
        // The row with the values and the closing row make two; the line about convergence goes
        // between them as a third.
        QCOMPARE(rows.size(), line.isEmpty() ? 2 : 3);
        // A fit that did not converge still logs its values: 3 fields for one exponential with the
        // constant, 5 for two.
        QCOMPARE(rows.at(0).split(QLatin1Char('\t')).size(), 2 * exponentials + 1);
        if (!line.isEmpty())
            QCOMPARE(rows.at(1), line);
        QCOMPARE(note, line);
        QCOMPARE(fitter.converged, line.isEmpty());
    }

    // The whole command on three episodes; the picture shows the curves, their time-constant
    // labels and the fitted-function dialog.
    void commandWithPicture()
    {
        QList<double> x;
        QList<QList<double>> episodes(3);
        // Decays of 2, 4 and 6 ms with an amplitude of 4 mV over 20 ms. The sine of 0.2 mV
        // roughens them like noise but is the same on every run.
        for (int j = 0; j < 200; ++j) {
            x << 0.0001 * j;
            for (int e = 0; e < 3; ++e)
                episodes[e] << 0.004 * std::exp(-x.last() / (0.002 * (e + 1))) + 0.0002 * std::sin(j * 1.7 + e);
        }
        LogBuffer log;
        MeasuredGraph graph(x, {episodes}, QStringLiteral("s"), QStringLiteral("V"));
        graph.host->setCaption(QStringLiteral("Three decays"));
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots"));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // Two dialogs are answered in this order: the options, then the fitted function. The range
        // dialog in between has its own answerer below.
        ModalAnswerer dialogs;
        dialogs.clickButton(QStringLiteral("OK"));
        bool saved = false;
        dialogs.clickButton(QStringLiteral("OK"), [&](QWidget* dialog) {
            // The picture is taken while the dialog is still open. The window's grab does not
            // contain the dialog, so its image is drawn into the lower right corner with a margin
            // of 10 pixels.
            QImage picture = graph.host->grab().toImage();
            QPainter painter(&picture);
            const QImage box = dialog->grab().toImage();
            painter.drawImage(picture.width() - box.width() - 10, picture.height() - box.height() - 10, box);
            // The painter must let go of the image before it is saved.
            painter.end();
            saved = picture.save(folder.filePath(QStringLiteral("exponential-fit.png")));
            dialog->findChild<QRadioButton*>(QStringLiteral("appendToGraph"))->click();
        });
        // The range is typed in the displayed unit, milliseconds. The 2 has to arrive in the view
        // as 0.002 s.
        LiveDialogAnswerer range;
        range.answer(QStringLiteral("rangeDialog"),
                     {{QStringLiteral("fromLineEdit"), QStringLiteral("2")},
                      {QStringLiteral("toLineEdit"), QStringLiteral("18")}},
                     QStringLiteral("ok"));
        graph.view->fitExponential();
        QVERIFY2(dialogs.allAnswered(), qPrintable(dialogs.failure()));
        QVERIFY2(range.allAnswered(), qPrintable(range.failure()));
        QVERIFY(saved);
        // One row for each of the three episodes and the closing row. The header is written once
        // for all of them.
        QCOMPARE(log.rows().size(), 4);
        QCOMPARE(log.headers, QStringList{QStringLiteral("Amplitude (mV)\tTime Const. (ms)\t")});
        QVERIFY(std::fabs(graph.view->exponentialRangeMin - 0.002) < 1e-12);
        const Group* group = graph.panel(0)->group;
        // The three curves are appended behind the three data traces in the same order, so the
        // curve of episode e is at 3 + e.
        QCOMPARE(group->traces.size(), 6);
        for (int e = 0; e < 3; ++e) {
            // The tolerance is 5 percent because the added sine shifts the fitted time constants a
            // little.
            QVERIFY(relativeError(group->traces.at(e)->expTimeConstants[0], 0.002 * (e + 1)) < 0.05);
            const Trace* curve = group->traces.at(3 + e);
            QCOMPARE(curve->yColumn->getTitle(), QStringLiteral("Exponential Fit Current"));
            // The curve covers all 200 points of the data, not just those between 2 and 18 ms that
            // were fitted.
            QCOMPARE(valuesOf(curve->yColumn).size(), 200);
        }
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(ExponentialFitTest)
#include "tst_exponentialfit.moc"
#include "moc_FitFixture.cpp"
