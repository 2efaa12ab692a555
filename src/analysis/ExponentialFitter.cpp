// The exponential fit, its options and its commands.

#include "analysis/ExponentialFitter.h"

#include "analysis/FitDialogs.h"
#include "analysis/LeastSquares.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/WindowManagerApplication.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"
#include "numerics/ChebyshevFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace {

// The score criterion gives to parameters it cannot judge, so that any finite score beats them.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Looks a widget up by type and object name. A form without it gives null, so callers test the
// result before use.
template<typename T>
T* child(QObject* dialog, const char* name)
{
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// Keeps the count within the fixed arrays of criterion. A count of 0, which is also what toInt
// gives for text that is no number, becomes 1.
int clampedExponentials(int n)
{
    return std::clamp(n, 1, ExponentialFitter::kMaxExponentials);
}

} // namespace

// The order matters: the dialogs write the settings into the view, and the fitter copies them from
// there when it is built. Without a front group, or when either step returns false, nothing is
// fitted.
void GraphView::fitExponential()
{
    if (!hasFrontGroup() || !getExponentialFitOptions() || !getExponentialFitRange())
        return;
    ExponentialFitter fitter(this);
    fitter.performExponentialFit();
}

// Settles the graph's fit settings from the preferences and the dialog, then copies them back to
// the preferences. Returns false if the dialog is cancelled or the view is gone.
bool GraphView::getExponentialFitOptions()
{
    GraphPreferences& prefs = graphPreferences();
    const bool regular = !document || document->xColumnsRegular;
    // A count of 0 marks a graph without settings of its own. The clamp below makes it at least 1,
    // so later calls keep the graph's values.
    if (numberOfExponentials == 0) {
        exponentialFitMethod = prefs.exponentialFitMethod;
        numberOfExponentials = prefs.numberOfExponentials;
        addedConstant = prefs.addedConstant;
        exponentialRangeMin = prefs.exponentialRangeMin;
        exponentialRangeMax = prefs.exponentialRangeMax;
        includeExponentialGoodnessOfFit = prefs.includeExponentialGoodnessOfFit;
    }
    numberOfExponentials = clampedExponentials(numberOfExponentials);
    // The Chebyshev fit needs regular X, also for the graph's own choice, whose X may have
    // changed since; an unknown code is taken as squared errors.
    if ((exponentialFitMethod == 1 && !regular) || exponentialFitMethod < 1 || exponentialFitMethod > 4)
        exponentialFitMethod = 2;
    // The dialog is skipped only for a command from the toolbar. This comes after the checks
    // above, so the settings used are already in range.
    if (prefs.bypassExponentialDialog && graphWindow && graphWindow->fromToolbar())
        return true;

    std::unique_ptr<QDialog> dialog(new ExponentialOptionsDialog(this));
    QDialog* d = dialog.get();
    const int n = numberOfExponentials;
    const char* numberRadio = n == 1 ? "oneExponential"
                              : n == 2 ? "twoExponentials"
                              : n == 3 ? "threeExponentials"
                                       : "moreExponentials";
    if (auto* radio = child<QRadioButton>(d, numberRadio))
        radio->setChecked(true);
    auto* number = child<QLineEdit>(d, "numberOfExponentials");
    if (number) {
        number->setText(QString::number(n));
        number->setEnabled(n > 3);
        if (n > 3)
            number->setFocus();
    }
    if (auto* box = child<QCheckBox>(d, "addedConstant"))
        box->setChecked(addedConstant);
    if (auto* box = child<QCheckBox>(d, "includeInResults"))
        box->setChecked(includeExponentialGoodnessOfFit);
    const bool chebyshev = exponentialFitMethod == 1;
    if (auto* radio = child<QRadioButton>(d, chebyshev ? "chebyshev" : "simplex"))
        radio->setChecked(true);
    // Methods 2, 3 and 4 index both tables from 0: method 3 gives k = 1, "chiSquared" and
    // "ChiSqClicked". The check on the method above keeps k within 0 to 2.
    if (!chebyshev) {
        static const char* const criteria[] = {"SSE", "chiSquared", "likelihoodEstimator"};
        static const char* const relabel[] = {"SSEClicked", "ChiSqClicked", "LEClicked"};
        const int k = exponentialFitMethod - 2;
        if (auto* radio = child<QRadioButton>(d, criteria[k]))
            radio->setChecked(true);
        // setChecked does not emit clicked, so the matching slot has to be called by name.
        QMetaObject::invokeMethod(d, relabel[k]);
    }
    if (auto* radio = child<QRadioButton>(d, "chebyshev"))
        radio->setEnabled(regular);
    // The choice of criterion belongs to the simplex search; the Chebyshev fit takes none.
    if (auto* group = child<QGroupBox>(d, "goodnessOfFitGroup"); group && chebyshev) {
        group->setEnabled(false);
        group->hide();
    }
    if (auto* box = child<QCheckBox>(d, "bypass"))
        box->setChecked(prefs.bypassExponentialDialog);

    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::exponentialDialogLocationX;
    placement.locationY = &GraphPreferences::exponentialDialogLocationY;
    placement.afterPlacing = [](QDialog* shown) { shown->adjustSize(); };
    // The view can be destroyed while the dialog runs its event loop. The QPointer then turns
    // null, and the method returns before touching a member.
    QPointer<GraphView> view(this);
    const bool accepted = runOptionDialog(d, this, placement) == QDialog::Accepted;
    if (!view)
        return false;
    if (accepted) {
        // A widget the form lacks counts as unchecked.
        auto checked = [&](const char* name) {
            auto* button = d->findChild<QAbstractButton*>(QString::fromLatin1(name));
            return button && button->isChecked();
        };
        if (checked("oneExponential"))
            numberOfExponentials = 1;
        else if (checked("twoExponentials"))
            numberOfExponentials = 2;
        else if (checked("threeExponentials"))
            numberOfExponentials = 3;
        else if (number)
            numberOfExponentials = clampedExponentials(number->text().trimmed().toInt());
        addedConstant = checked("addedConstant");
        includeExponentialGoodnessOfFit = checked("includeInResults");
        // Chebyshev is taken only with regular X. Otherwise the criteria decide, and squared
        // errors is the fallback when neither of the other two is checked.
        if (checked("chebyshev") && regular)
            exponentialFitMethod = 1;
        else
            exponentialFitMethod = checked("chiSquared") ? 3 : checked("likelihoodEstimator") ? 4 : 2;
        // Tested for presence first, because checked would report a missing box as false and clear
        // the preference.
        if (child<QCheckBox>(d, "bypass"))
            prefs.bypassExponentialDialog = checked("bypass");
    }
    // Reached after a cancel too; the members then still hold the values from before the dialog.
    prefs.numberOfExponentials = numberOfExponentials;
    prefs.addedConstant = addedConstant;
    prefs.exponentialFitMethod = exponentialFitMethod;
    prefs.includeExponentialGoodnessOfFit = includeExponentialGoodnessOfFit;
    return accepted;
}

bool GraphView::getExponentialFitRange()
{
    GraphPreferences& prefs = graphPreferences();
    return getRange(tr("Exponential Fit"), prefs.exponentialRangeMin, prefs.exponentialRangeMax,
                    prefs.exponentialRangeMinFraction, prefs.exponentialRangeMaxFraction, exponentialRangeMin,
                    exponentialRangeMax);
}

// Copies the settings so that one run uses the same set for every trace. The count and method are
// limited again here, since the fitter indexes by them: a method of 9 becomes 4.
ExponentialFitter::ExponentialFitter(GraphView* graphView)
    : Fitter(graphView)
{
    exponentials = clampedExponentials(view->numberOfExponentials);
    method = std::clamp(view->exponentialFitMethod, 1, 4);
    // The Chebyshev fit counts in samples of regular X.
    if (method == 1 && document && !document->xColumnsRegular)
        method = 2;
    constant = view->addedConstant;
    rangeMin = view->exponentialRangeMin;
    rangeMax = view->exponentialRangeMax;
}

// Fits, draws and logs each shown trace, then offers to append the curves. The fits are kept per
// trace in between, because appending comes after all fitting is done.
void ExponentialFitter::performExponentialFit()
{
    QPointer<GraphView> guard(view);
    writeHeader();
    fitShownEpisodes(rangeMin, rangeMax, [this](QPainter* painter) {
        // Drawing and logging need the stored results, so fitTrace must succeed first.
        if (!fitTrace())
            return false;
        drawExponentialFit();
        resultsToGraphAndLog(painter);
        // The Chebyshev fit reports no convergence, so only the simplex methods can add a line
        // here.
        if (method > 1 && !converged && !notConvergedReason.isEmpty())
            writeNotConverged(notConvergedReason);
        return true;
    });
    GraphPreferences& prefs = graphPreferences();
    poseFittedFunctionDialog(tr("Exponential Fit"), prefs.appendExponentialFit, prefs.limitAppendRangeExponentialFit,
                             notConvergedLines.join(QLatin1Char('\n')));
    // The dialog and the event processing below can both outlive the view, so the guard is tested
    // after each.
    if (!guard)
        return;
    view->fullRedraw();
    if (WindowManagerApplication* app = wmApp())
        app->processUpdateEvents(1000);
    if (guard)
        appendAndFinish(prefs.appendExponentialFit, prefs.limitAppendRangeExponentialFit, rangeMin, rangeMax,
                        [this](double min, double max) {
                            // fit still holds the last fitted trace, so the one belonging to this
                            // trace is fetched before its curve is built. A trace that was never
                            // stored yields a default Fit.
                            fit = fits.value(currentTrace);
                            appendExponentialFit(min, max);
                        });
}

// The columns must keep the order in which resultsToGraphAndLog writes its row: amplitude and time
// constant for each component, then the constant, then the criterion. Two exponentials with a
// constant and SSE give six columns.
void ExponentialFitter::writeHeader()
{
    SIUnits xShown;
    SIUnits yShown;
    beginLog(tr("Exponential Fit "), xShown, yShown);
    xUnitsText = xShown.convertToString(true);
    yUnitsText = yShown.convertToString(true);

    QString header;
    for (int i = 1; i <= exponentials; ++i) {
        const QString number = exponentials > 1 ? QStringLiteral(" #") + QString::number(i) : QString();
        header += tr("Amplitude") + number + yUnitsText + QLatin1Char('\t');
        header += tr("Time Const.") + number + xUnitsText + QLatin1Char('\t');
    }
    if (constant)
        header += tr("Added Const.") + yUnitsText + QLatin1Char('\t');
    if (view->includeExponentialGoodnessOfFit && method > 1)
        header += method == 2 ? tr("SSE") : method == 3 ? tr("Chi^2") : tr("MLE");
    emit writeColumnHeader(header);
    // The graph labels use this other form of the unit text, so it replaces the header's form once
    // the header is written.
    xUnitsText = xShown.convertToString(false);
}

// Fits the current trace in three steps: collect the points, find parameters, store them. With
// methods 2 to 4 the guess is the start of the simplex search. A false return leaves the trace's
// stored results as they were.
bool ExponentialFitter::fitTrace()
{
    if (!currentTrace || !currentTrace->xColumn || !currentTrace->yColumn)
        return false;
    // Clears the previous trace's parameters, which may not be carried into this fit.
    fit = Fit();
    collectPoints();
    if (method == 1) {
        if (!performChebyshevFit())
            return false;
    } else {
        if (!guessExponentialParameters())
            return false;
        performSimplexFit();
    }
    storeResults();
    fits.insert(currentTrace, fit);
    return true;
}

// Gathers the points the criterion is judged by, with both range ends included. The shorter column
// sets the length, and an X that is NaN fails the comparisons and is left out.
void ExponentialFitter::collectPoints()
{
    const ColumnValues x(currentTrace->xColumn);
    const ColumnValues y(currentTrace->yColumn);
    const int n = std::min(x.size(), y.size());
    pointsX.clear();
    pointsY.clear();
    for (int i = 0; i < n; ++i) {
        if (rangeMin <= x[i] && x[i] <= rangeMax) {
            pointsX.push_back(x[i]);
            pointsY.push_back(y[i]);
        }
    }
}

// Fits the samples of the range directly, without a starting guess. It works in sample counts, so
// X must be regular for the results to be turned into time constants. It also supplies the simplex
// start for regular X.
bool ExponentialFitter::performChebyshevFit()
{
    int first = 0;
    int last = 0;
    currentTrace->xAxisRangeToColumnIndex(rangeMin, rangeMax, first, last);
    const int n = last - first + 1;
    if (n <= 1)
        return false;
    const int N = exponentials;
    std::vector<double> data;
    std::vector<int> flags;
    std::vector<double> coefficients;
    std::vector<double> result;
    double x0 = 0.0;
    try {
        const ColumnValues y(currentTrace->yColumn);
        const ColumnValues x(currentTrace->xColumn);
        // The indexes come from the X axis, so they are checked against both columns before either
        // is read.
        if (last >= y.size() || last >= x.size())
            return false;
        // The end pointer is one past last: first = 10 and last = 109 copy 100 values, the n
        // passed below.
        data.assign(y.data() + first, y.data() + last + 1);
        x0 = x[first];
        // Three slots for the constant and three for each component. With N = 2 there are 9: the
        // constant at 0, time constants at 1 and 4, amplitudes at 2 and 5.
        flags.assign(size_t(3 * (N + 1)), 0);
        coefficients.assign(100, 0.0);
        result.assign(size_t(3 * (N + 1)), 0.0);
    } catch (const std::bad_alloc&) {
        const QString caption = tr("Error");
        const QString text = tr("Not enough memory to complete command. ");
        if (WindowManagerApplication* app = wmApp())
            app->warning(nullptr, caption, text);
        else
            qWarning("%s", qPrintable(text));
        return false;
    }
    // Set to 1 when no constant is wanted; its slot in result then starts at 0.0. The other flags
    // stay 0.
    flags[0] = constant ? 0 : 1;
    const int code = ChebyshevExponentialFit(data.data(), n, N, 0, std::min(n, 10), flags.data(),
                                             coefficients.data(), result.data());
    // Too few points (or none): the routine wrote nothing.
    if (code < 0)
        return false;
    // Time constants come back in samples: 50 samples at a spacing of 0.1 are 5 X units. The
    // amplitudes belong to x0, the X of the first sample.
    const double spacing = currentTrace->xColumn->deltaX();
    fit.x0 = x0;
    fit.constant = result[0];
    fit.amplitudes.resize(size_t(N));
    fit.timeConstants.resize(size_t(N));
    for (int i = 0; i < N; ++i) {
        fit.timeConstants[size_t(i)] = result[size_t(3 * i + 1)] * spacing;
        fit.amplitudes[size_t(i)] = result[size_t(3 * i + 2)];
    }
    return true;
}

// Finds the simplex start. Regular X, or no document, takes the Chebyshev result; if that fails,
// the trace is not fitted. Irregular X gets a rough start from the range and the data.
bool ExponentialFitter::guessExponentialParameters()
{
    if (!document || document->xColumnsRegular)
        return performChebyshevFit();
    const int N = exponentials;
    const double a = rangeMin;
    const double b = rangeMax;
    fit.x0 = a;
    fit.timeConstants.resize(size_t(N));
    fit.amplitudes.resize(size_t(N));
    // Spreads the time constants by factors of 3, ending at a third of the range: 0 to 90 with two
    // exponentials gives 10 and 30. Distinct starts keep the components from being interchangeable
    // copies.
    double tau = (b - a) / std::pow(3.0, N);
    // Written as a negation so that NaN is caught along with an empty range.
    if (!(tau > 0.0))
        tau = 1.0;
    for (int i = 0; i < N; ++i, tau *= 3.0)
        fit.timeConstants[size_t(i)] = tau;
    // The level at the range's low end, which is also x0.
    double level = 0.0;
    currentTrace->xAxisValueToYDataValue(a, level);
    // A level of 0 would make the amplitudes 0, and runSimplex derives its steps from the start
    // values, so those steps would be 0 as well.
    if (level == 0.0)
        level = 1.0;
    fit.constant = 0.0;
    if (constant) {
        // The constant starts as the mean of the last tenth of the range, where the decay should
        // be nearly over. For 0 to 100 that is X from 90 up; a mean of 2 under a level of 10
        // leaves 8 to the exponentials.
        const double from = b - (b - a) / 10.0;
        double sum = 0.0;
        int count = 0;
        for (size_t i = 0; i < pointsX.size(); ++i) {
            if (pointsX[i] >= from) {
                sum += pointsY[i];
                ++count;
            }
        }
        fit.constant = count > 0 ? sum / count : 0.0;
        level -= fit.constant;
    }
    // An equal share each, so that the curve starts at the level at x0: 8 over two exponentials is
    // 4 and 4.
    for (int i = 0; i < N; ++i)
        fit.amplitudes[size_t(i)] = level / N;
    return true;
}

// The residuals whose sum of squares is the criterion of methods 2 and 3 times its count:
// y - m, and (y - m) / sqrt(|m|) where |m| is above the floor (0 elsewhere).
class ExponentialFitter::Residuals : public LeastSquaresProblem
{
public:
    explicit Residuals(ExponentialFitter& fitter) : fitter(fitter) {}
    int residualCount() const override { return int(fitter.pointsX.size()); }

    // Fills one residual per point for the polishing step. The model must stay the same as in
    // criterion, or the polish would pull towards a different minimum than the simplex.
    Outcome residuals(const double* parameters, double* out) override
    {
        ++fitter.evaluations;
        const Fit trial = fitter.trialFit(parameters);
        const size_t N = trial.amplitudes.size();
        for (size_t i = 0; i < fitter.pointsX.size(); ++i) {
            double m = trial.constant;
            const double dx = fitter.pointsX[i] - trial.x0;
            for (size_t k = 0; k < N; ++k)
                m += trial.amplitudes[k] * std::exp(-dx / trial.timeConstants[k]);
            const double d = fitter.pointsY[i] - m;
            // Points under the floor are zeroed rather than dropped, because the number of
            // residuals is fixed by residualCount.
            if (fitter.method == 3)
                out[i] = std::fabs(m) > fitter.chiSquaredFloor ? d / std::sqrt(std::fabs(m)) : 0.0;
            else
                out[i] = d;
        }
        return Evaluated;
    }

private:
    ExponentialFitter& fitter;
};

// Runs one simplex search from point and leaves the result in point and value. The returned code
// is 0 on success. It serves the first search as well as the restarts of the polish.
int ExponentialFitter::runSimplex(std::vector<double>& point, double& value)
{
    const int P = int(point.size());
    std::vector<double> steps(static_cast<size_t>(P));
    // Each step is a share of its start value and keeps its sign: a start of 4.2 gives 2, one of
    // -4.2 gives -2.
    for (int k = 0; k < P; ++k)
        steps[size_t(k)] = point[size_t(k)] / 2.1;
    // point receives the result, so the search reads its start from a copy.
    std::vector<double> start = point;
    // The allowance grows with the number of parameters: two exponentials and a constant get
    // 15000.
    const int limit = 5000 * exponentials + (constant ? 5000 : 0);
    Simplex simplex(this, start.data(), steps.data(), point.data(), P, limit, 0.0);
    return simplex.minimize(&value);
}

// Refines the guess in fit by a simplex search and, unless simplexOnly is set, a polish. fit must
// already hold x0 and start values for each component.
void ExponentialFitter::performSimplexFit()
{
    const int N = exponentials;
    const int P = 2 * N + (constant ? 1 : 0);
    std::vector<double> result(static_cast<size_t>(P));
    // Packs the parameters in pairs, the constant last: for N = 2, amplitude, time constant,
    // amplitude, time constant, constant. trialFit unpacks the same order.
    for (int i = 0; i < N; ++i) {
        result[size_t(2 * i)] = fit.amplitudes[size_t(i)];
        result[size_t(2 * i + 1)] = fit.timeConstants[size_t(i)];
    }
    if (constant)
        result[size_t(P - 1)] = fit.constant;

    double yMin = 0.0;
    double yMax = 0.0;
    currentTrace->yColumn->getMinMax(yMin, yMax);
    // A millionth of the column's largest magnitude: values from -2 to 50 give 5e-5. It must be
    // set before the search, because method 3 skips model values at or below it to avoid dividing
    // by almost nothing.
    chiSquaredFloor = 1e-6 * std::max(std::fabs(yMin), std::fabs(yMax));

    evaluations = 0;
    converged = false;
    notConvergedReason.clear();
    // The search overwrites result, and the polish also needs the original start.
    const std::vector<double> firstStart = result;
    double best = 0.0;
    QElapsedTimer timer;
    timer.start();
    int code = runSimplex(result, best);
    // Noted before the polish, whose evaluations go on adding to the same counter.
    simplexEvaluations = evaluations;
    simplexMilliseconds = double(timer.nsecsElapsed()) / 1e6;
    if (code != 0) {
        QString line = code == -4   ? tr("Keystroke interrupted optimization")
                       : code == -2 ? tr("Maximum number of optimization steps exceeded")
                                    : QString();
        emit writeString(0, 1, line);
    }
    // Codes -2 and -4, the step limit and an interruption, still go on with the point reached.
    // After -3 or -5 the starting guess stays as the fit and is scored as it is.
    if (code != -3 && code != -5) {
        Residuals residuals(*this);
        const auto restart = [this](std::vector<double>& point, double& value) { return runSimplex(point, value); };
        // The likelihood is no sum of squares: the restarts alone.
        FitPolish polish(*this, restart, firstStart, method == 4 ? nullptr : &residuals);
        // Without the polish, the simplex code alone decides on convergence.
        if (simplexOnly) {
            converged = code == 0;
        } else {
            const FitPolishResult polished = polishFit(polish, result, best, code);
            converged = polished.converged;
            notConvergedReason = polished.reason;
        }

        for (int i = 0; i < N; ++i) {
            fit.amplitudes[size_t(i)] = result[size_t(2 * i)];
            fit.timeConstants[size_t(i)] = result[size_t(2 * i + 1)];
        }
        fit.constant = constant ? result[size_t(P - 1)] : 0.0;
        goodnessOfFit = best;
    } else {
        goodnessOfFit = criterion(fit);
    }

    // The likelihood leaves the scale free: give the curve the data's sum over the range.
    if (method == 4) {
        double sumY = 0.0;
        double sumF = 0.0;
        for (size_t i = 0; i < pointsX.size(); ++i) {
            sumY += pointsY[i];
            sumF += fittedValue(pointsX[i]);
        }
        // Data summing to 200 and a curve summing to 50 give a scale of 4. The criterion uses each
        // value's share of the total, so scaling the whole curve does not change it. A sum of 0 or
        // one that is not finite leaves the curve alone.
        if (sumF != 0.0 && std::isfinite(sumF)) {
            const double scale = sumY / sumF;
            for (double& amplitude : fit.amplitudes)
                amplitude *= scale;
            fit.constant *= scale;
        }
    }
}

// Unpacks a parameter array into a Fit. x0 is taken from the current fit and not searched, since
// moving it would only rescale the amplitudes; it must therefore be set before the search.
ExponentialFitter::Fit ExponentialFitter::trialFit(const double* parameters) const
{
    Fit trial;
    trial.x0 = fit.x0;
    const int N = exponentials;
    trial.amplitudes.assign(size_t(N), 0.0);
    trial.timeConstants.assign(size_t(N), 0.0);
    for (int i = 0; i < N; ++i) {
        trial.amplitudes[size_t(i)] = parameters[2 * i];
        trial.timeConstants[size_t(i)] = parameters[2 * i + 1];
    }
    trial.constant = constant ? parameters[2 * N] : 0.0;
    return trial;
}

// Called by the simplex for each trial point. No error is reported, because criterion ranks
// unusable parameters last by returning infinity.
double ExponentialFitter::functionToMinimize(double* parameters, int* error)
{
    *error = 0;
    ++evaluations;
    return criterion(trialFit(parameters));
}

// Scores a trial over the collected points, lower being better, as a mean per contributing point.
// Residuals of 1, 2 and 2 under method 2 give (1 + 4 + 4) / 3 = 3.
double ExponentialFitter::criterion(const Fit& trial) const
{
    const int N = int(trial.amplitudes.size());
    // Fixed arrays avoid an allocation in each of thousands of evaluations; the constructor's
    // clamp keeps N within them. Storing rates saves a division per point and component.
    double amplitude[ExponentialFitter::kMaxExponentials];
    double rate[ExponentialFitter::kMaxExponentials];
    for (int i = 0; i < N; ++i) {
        amplitude[i] = trial.amplitudes[size_t(i)];
        rate[i] = 1.0 / trial.timeConstants[size_t(i)];
    }
    const double x0 = trial.x0;
    const double B = trial.constant;
    const size_t count = pointsX.size();
    const double* xs = pointsX.data();
    const double* ys = pointsY.data();
    auto model = [&](double x) {
        double m = B;
        const double dx = x - x0;
        for (int i = 0; i < N; ++i)
            m += amplitude[i] * std::exp(-dx * rate[i]);
        return m;
    };

    double value = 0.0;
    size_t contributing = 0;
    switch (method) {
    case 3:
        for (size_t i = 0; i < count; ++i) {
            const double m = model(xs[i]);
            // A model value of 4 against a measured 6 adds 2 * 2 / 4 = 1. Skipped points are not
            // counted, so they do not lower the mean.
            if (std::fabs(m) > chiSquaredFloor) {
                const double d = ys[i] - m;
                value += d * d / std::fabs(m);
                ++contributing;
            }
        }
        break;
    case 4: {
        // Each term needs the model's share of the total, so the total takes a pass of its own. In
        // base 10, a share of 0.01 at a Y of 5 adds 10 to the negated sum.
        double total = 0.0;
        for (size_t i = 0; i < count; ++i)
            total += model(xs[i]);
        for (size_t i = 0; i < count; ++i)
            value += std::fabs(ys[i]) * std::log(std::fabs(model(xs[i]) / total));
        value = -value;
        contributing = count;
        if (contributing > 0)
            value /= std::log(10.0);
        break;
    }
    default:
        for (size_t i = 0; i < count; ++i) {
            const double d = ys[i] - model(xs[i]);
            value += d * d;
        }
        contributing = count;
        break;
    }
    // No point to judge by, or a value beyond the double range, ranks last.
    if (contributing == 0)
        return kInfinity;
    value /= double(contributing);
    // NaN is caught here too; left as it is, it would compare false with every score and could
    // upset the ranking.
    return std::isfinite(value) ? value : kInfinity;
}

// Evaluates the current fit at any X, inside the range or not. The curve, the labels and the
// likelihood scaling all read it, so fit must belong to the trace in hand.
double ExponentialFitter::fittedValue(double x) const
{
    double m = fit.constant;
    for (size_t i = 0; i < fit.amplitudes.size(); ++i)
        m += fit.amplitudes[i] * std::exp(-(x - fit.x0) / fit.timeConstants[i]);
    return m;
}

// Only grows the arrays, and storeResults then overwrites the first n entries. After a fit with
// three exponentials, one with two leaves the third entry in place, so readers must stop at the
// count.
void ExponentialFitter::resizeAmplitudeAndTimeConstantArrays(int n)
{
    Trace* trace = currentTrace;
    while (trace->expAmplitudes.size() < n)
        trace->expAmplitudes.append(1.0);
    while (trace->expTimeConstants.size() < n)
        trace->expTimeConstants.append(1.0);
}

void ExponentialFitter::storeResults()
{
    resizeAmplitudeAndTimeConstantArrays(exponentials);
    for (int i = 0; i < exponentials; ++i) {
        const double tau = fit.timeConstants[size_t(i)];
        currentTrace->expTimeConstants[i] = tau;
        // The trace stores amplitudes as at X = 0, while fit keeps them at x0. With x0 = 10, a
        // time constant of 5 and an amplitude of 2, the stored value is 2 * exp(2), about 14.8.
        currentTrace->expAmplitudes[i] = fit.amplitudes[size_t(i)] * std::exp(fit.x0 / tau);
    }
    currentTrace->expConstant = fit.constant;
}

// Builds a new trace with its own columns by sampling the fit at the source's X values within min
// to max. The caller takes over the trace and both columns. Returns null if fewer than two points
// lie in the range.
Trace* ExponentialFitter::createExponentialFitTrace(double min, double max)
{
    Trace* trace = currentTrace;
    XColumn* source = trace->xColumn;
    // Two zeros stand for the whole X column, whose limits then replace them.
    if (min == 0.0 && max == 0.0 && !source->getMinMax(min, max))
        return nullptr;
    const ColumnValues x(source);
    std::vector<double> xs;
    XColumn* xColumn = nullptr;
    if (source->regularX() && x.size() > 0) {
        int first = 0;
        int last = 0;
        trace->xAxisRangeToColumnIndex(min, max, first, last);
        const int count = last - first + 1;
        if (count <= 1)
            return nullptr;
        const double spacing = source->deltaX();
        // Start and spacing describe the same points as xs below: x[0] = 0, a spacing of 0.5 and
        // first = 4 start at 2. Both must change together, or the curve would be drawn beside its
        // values.
        xColumn = new XColumn(x[0] + first * spacing, spacing, count);
        xs.resize(size_t(count));
        for (int j = 0; j < count; ++j)
            xs[size_t(j)] = x[0] + (first + j) * spacing;
    } else {
        for (int i = 0; i < x.size(); ++i)
            if (min <= x[i] && x[i] <= max)
                xs.push_back(x[i]);
        if (xs.size() <= 1)
            return nullptr;
        auto* values = new Variable(VariableType(VariableType::DoubleArray), unsigned(xs.size()));
        values->copyFromArray(xs.data(), unsigned(xs.size()));
        xColumn = new XColumn(values);
    }
    auto* curve = new Variable(VariableType(VariableType::DoubleArray), unsigned(xs.size()));
    double* out = curve->doubleData();
    for (size_t j = 0; j < xs.size(); ++j)
        out[j] = fittedValue(xs[j]);
    auto* yColumn = new Column(curve);
    nameFittedColumns(trace, xColumn, yColumn, tr("Exponential Fit "));
    Trace* fitted = makeFittedTrace(trace, xColumn, yColumn, graphPreferences().exponentialFitColor);
    fitted->traceNumber = int(document->traces.size()) + 1;
    return fitted;
}

// Draws the curve across the displayed X range, which may reach beyond the fitted one, and then
// discards it.
void ExponentialFitter::drawExponentialFit()
{
    GroupView* panel = view->frontGroupView;
    std::unique_ptr<Trace> curve(createExponentialFitTrace(view->xDisplayMin, view->xDisplayMax));
    if (!curve)
        return;
    if (panel && panel->painter)
        panel->fastDrawTrace(curve.get());
    // The temporary columns are deleted by hand; the unique_ptr then releases the trace that
    // pointed to them.
    delete curve->xColumn;
    delete curve->yColumn;
}

// Unlike the drawn curve, this one is handed on and not deleted here. Too few points in the range
// append nothing.
void ExponentialFitter::appendExponentialFit(double min, double max)
{
    if (Trace* curve = createExponentialFitTrace(min, max))
        appendFittedTrace(curve, true);
}

// Places a label on the curve one time constant past the low end of the range: a start of 2 and a
// time constant of 5 give X = 7.
QPointF ExponentialFitter::labelAnchor(int i) const
{
    const double x = rangeMin + fit.timeConstants[size_t(i)];
    return QPointF(x, fittedValue(x));
}

// Reads the values from the trace, so storeResults must have run, while the labels are placed by
// fit. The row is logged even without a painter or panel; only the labels are then left out.
void ExponentialFitter::resultsToGraphAndLog(QPainter* painter)
{
    GroupView* panel = view->frontGroupView;
    QString row;
    for (int i = 0; i < exponentials; ++i) {
        const double tau = currentTrace->expTimeConstants[i];
        if (painter && panel) {
            const QPointF anchor = labelAnchor(i);
            int px = 0;
            int py = 0;
            panel->convertToScreenCoordinate(anchor.x(), anchor.y(), px, py);
            drawLabel(painter, formatted(tau * xDisplayFactor) + QLatin1Char(' ') + xUnitsText, QPoint(px, py),
                      QPoint(8, 22));
        }
        row += formatted(currentTrace->expAmplitudes[i] * yDisplayFactor) + QLatin1Char('\t')
               + formatted(tau * xDisplayFactor) + QLatin1Char('\t');
    }
    if (constant)
        row += formatted(currentTrace->expConstant * yDisplayFactor) + QLatin1Char('\t');
    // Squared errors carry the Y unit squared, so a display factor of 1000 applies as 1000000.
    // Chi-squared divides by the model value once and takes a single factor.
    if (view->includeExponentialGoodnessOfFit && method > 1)
        row += formatted(goodnessOfFit * (method == 2 ? yDisplayFactor * yDisplayFactor : yDisplayFactor));
    emit writeString(0, 1, row);
}
