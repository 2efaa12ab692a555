// Cross-correlation: normalised auto- and cross-correlations of chosen pairs of traces over
// every lag, in a new window.

#include "analysis/CrossCorrelateDialog.h"
#include "analysis/NewGraphSupport.h"
#include "analysis/ResultWindows.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/OptionDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

using namespace newgraphs;

namespace {

// The check states of one of the dialog's lists, by trace index.
QList<bool> checkedTraces(QDialog* dialog, int list)
{
    QList<bool> states;
    // The frames are found by object name, traceFrame_1 or traceFrame_2. If no frame matches, the
    // list stays empty, and the caller's value(i) then reads false for each index, as if nothing
    // were checked.
    if (auto* frame = dialog->findChild<QFrame*>(QStringLiteral("traceFrame_%1").arg(list)))
        for (QCheckBox* box : frame->findChildren<QCheckBox*>())
            states.append(box->isChecked());
    return states;
}

// The values of a trace's Y column as doubles; none without data.
std::vector<double> yValues(const Trace* trace)
{
    const Variable* data = trace && trace->yColumn ? trace->yColumn->dataArray : nullptr;
    std::vector<double> values(data ? data->size() : 0u);
    // An empty vector has no buffer to fill, and data may be null here, so the copy is made only
    // when there are values.
    if (!values.empty())
        data->copyToArray(values.data(), unsigned(values.size()));
    return values;
}

// Mean and sum of squared deviations about it, in two passes.
void meanAndSquares(const std::vector<double>& values, double& mean, double& squares)
{
    // The values 1, 2, 3 give mean 2 and squares 1 + 0 + 1 = 2. Empty input leaves both at 0,
    // which later makes the norm 0 and the correlation flat.
    mean = 0.0;
    squares = 0.0;
    if (values.empty())
        return;
    for (double v : values)
        mean += v;
    mean /= double(values.size());
    for (double v : values)
        squares += (v - mean) * (v - mean);
}

} // namespace

// Runs the dialog, builds a result document with one shared lag column, adds a trace for each
// checked pair through crossCorrelateTraces, and opens the document in a window.
void GraphView::crossCorrelate()
{
    if (!document)
        return;
    auto dialog = std::make_unique<CrossCorrelateDialog>();
    dialog->initializeScroller();
    dialog->initialize(this);
    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::crossCorrelateDialogLocationX;
    placement.locationY = &GraphPreferences::crossCorrelateDialogLocationY;
    placement.origin = OptionDialogPlacement::Origin::View;
    // The dialog runs its own event loop, in which this view can be destroyed. The guard is
    // therefore tested before the document member is read again.
    QPointer<GraphView> view(this);
    if (runOptionDialog(dialog.get(), this, placement) != QDialog::Accepted || !view || !document)
        return;
    // The states must be copied before dialog.reset(), which destroys the check boxes.
    const QList<bool> firsts = checkedTraces(dialog.get(), 1);
    const QList<bool> seconds = checkedTraces(dialog.get(), 2);
    dialog.reset();

    QString caption = graphWindow ? graphWindow->caption() : QString();
    QString title = QStringLiteral("Calculate cross-correlation or auto-correlation  ");
    emit writeFileName(caption, title);

    // The unique_ptr owns the result until release() hands it to openResult, so each early return
    // in between deletes the half-built document.
    std::unique_ptr<GraphDocument> result(resultWindows() ? resultWindows()->newDocument() : nullptr);
    if (!result)
        return;
    result->comment = document->comment;
    result->notes = document->notes;
    const long long n = document->longestColumnLength;
    const double dt = document->sampleInterval;
    // Lags run from -n to n samples. With n = 1000 and dt = 0.1 the series starts at -100 and has
    // 2001 points, the last at +100; point n is lag 0. The count must match the 2n + 1 values
    // crossCorrelateTraces produces.
    XColumn* lags = seriesXColumn(xAxisTitle, xAxisUnits, -double(n) * dt, dt, 2 * n + 1);
    if (!lags) {
        memoryError();
        return;
    }
    // The lag column has to be in place before the loop, because crossCorrelateTraces returns
    // without a trace when the result has no X column.
    result->appendXColumn(lags);

    const qsizetype traceCount = document->traces.size();
    // Each checked state adds 0 or 1, so 3 first and 2 second traces make 6 steps of progress.
    int k1 = 0;
    int k2 = 0;
    for (qsizetype i = 0; i < traceCount; ++i) {
        k1 += firsts.value(i);
        k2 += seconds.value(i);
    }
    QProgressDialog progress(translated("Calculating cross correlations"), translated("Cancel"), 0, k1 * k2);
    progress.setObjectName(QStringLiteral("progress"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(1000);
    progress.setValue(0);

    QPointer<GraphDocument> source(document);
    int done = 0;
    bool cancelled = false;
    // Pairs are ordered: with traces 1 and 2 checked in both lists, 1:1, 1:2, 2:1 and 2:2 are all
    // computed.
    for (qsizetype a = 0; a < traceCount && !cancelled; ++a) {
        for (qsizetype b = 0; b < traceCount && !cancelled; ++b) {
            if (!firsts.value(a) || !seconds.value(b))
                continue;
            crossCorrelateTraces(document->traces.at(a), document->traces.at(b), result.get());
            progress.setValue(++done);
            // Until the progress shows itself it lets no events through.
            if (!progress.isVisible())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // The progress processes events: the graph may have gone.
            if (!view || !source)
                return;
            // Cancelling ends both loops but keeps the finished pairs; the result still opens with
            // them.
            cancelled = progress.wasCanceled();
        }
    }
    // Grouping reads the group numbers the new traces were given, so it comes after the last trace
    // is added.
    result->createGroupsFromTraceGroupNumbers();
    openResult(*this, result.release(), "Cross-Correlation", [](GraphView& shown) {
        shown.axesDisplayed = true;
        shown.groupAxisTitlesDisplayed = true;
        shown.verticalYTitles = true;
        shown.xScaleBarsDisplayed = false;
        shown.yScaleBarsDisplayed = false;
    });
}

// Adds one trace holding, for each lag, the sum over k of first[k] times second[k + lag], both as
// deviations from their means, divided by the norm. A peak at a positive lag means the second
// trace follows the first.
void GraphView::crossCorrelateTraces(Trace* first, Trace* second, GraphDocument* result)
{
    if (!first || !second || !result || !document || result->xColumns.isEmpty())
        return;
    const long long n = document->longestColumnLength;
    try {
        std::vector<double> a = yValues(first);
        std::vector<double> b = yValues(second);
        double ma = 0.0;
        double ssa = 0.0;
        double mb = 0.0;
        double ssb = 0.0;
        meanAndSquares(a, ma, ssa);
        meanAndSquares(b, mb, ssb);
        // Dividing by this norm makes a trace that fills all n samples correlate with itself to 1
        // at lag 0. For 1, 2, 3 the deviations are -1, 0, 1, the sum is 2 and the norm is sqrt(2 *
        // 2) = 2.
        const double norm = std::sqrt(ssa * ssb);

        // Deviations, extended by the negated means: a over 0 ... N-1, b over -N ... 2N.
        std::vector<double> correlation(size_t(2 * n + 1), 0.0);
        // A constant or empty trace gives norm 0 and would divide by zero; it keeps the column of
        // zeros instead, as does a norm that is not finite.
        if (norm > 0.0 && std::isfinite(norm)) {
            std::vector<double> da(static_cast<size_t>(n));
            for (long long k = 0; k < n; ++k)
                da[size_t(k)] = k < (long long)a.size() ? a[size_t(k)] - ma : -ma;
            std::vector<double> db(size_t(3 * n + 1));
            for (long long m = -n; m <= 2 * n; ++m)
                db[size_t(m + n)] = m >= 0 && m < (long long)b.size() ? b[size_t(m)] - mb : -mb;
            for (long long lag = -n; lag <= n; ++lag) {
                // Points at the deviation for m = lag, so shifted[k] is m = lag + k. The offset is
                // 0 at lag -n and 2n at lag n, where the last read is index 3n - 1, inside the 3n
                // + 1 elements. The work grows with the square of n: 1000 samples cost about two
                // million products per pair.
                const double* shifted = db.data() + (lag + n);
                double sum = 0.0;
                for (long long k = 0; k < n; ++k)
                    sum += da[size_t(k)] * shifted[k];
                correlation[size_t(lag + n)] = sum / norm;
            }
        }

        const QString title = translated(first->traceNumber == second->traceNumber ? "Auto-Correlation"
                                                                                      : "Cross-Correlation") +
                              QStringLiteral("  %1 : %2").arg(first->traceNumber).arg(second->traceNumber);
        Column* column = valueColumn(title, SIUnits(), correlation.data(), 2 * n + 1);
        // A null column is turned into the same exception as a failed vector, so both end in the
        // one memory message below.
        if (!column)
            throw std::bad_alloc();
        result->appendColumn(column);
        Trace* made = appendTrace(*result, result->xColumns.first(), column, first->groupNumber);
        made->lineThickness = first->lineThickness;
        made->showLine = true;
        made->showSymbols = false;
        made->showHistogram = false;
        // Each component is halved before adding, so the mix cannot pass 255: two full components
        // give 127 + 127 = 254.
        made->color = QColor(first->color.red() / 2 + second->color.red() / 2,
                             first->color.green() / 2 + second->color.green() / 2,
                             first->color.blue() / 2 + second->color.blue() / 2);
    } catch (const std::bad_alloc&) {
        // The error stays with this pair; the caller's loop goes on to the next one.
        memoryError();
    }
}
