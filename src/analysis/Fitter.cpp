/*
 * Carries a fit command from the shown traces to the log, the picture and the document.
 * fitShownEpisodes makes each eligible trace the currentTrace, hands it to the subclass's callback
 * with a painter on the front panel's pixmap, and remembers the successes in fittedTraces. After
 * the question about appending, appendAndFinish goes over the same group again and calls back for
 * the remembered traces only, then redraws and closes the log. The display factors are set by
 * beginLog or computeDisplayFactors and stay 1 until then.
 */
#include "analysis/Fitter.h"

#include "analysis/FitDialogs.h"
#include "analysis/LeastSquares.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/SIUnits.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"
#include "graph-view/ResultsLog.h"
#include "graph-view/ViewEnvironment.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>

namespace {

// Null when no child has both this name and this type, which is why callers test each result.
template<typename T>
T* child(QObject* dialog, const char* name)
{
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// A null or non-numeric column leaves size 0 and a null data pointer.
ColumnValues::ColumnValues(const Column* column)
{
    const Variable* array = column ? column->dataArray : nullptr;
    if (!array || !array->isNumericArray())
        return;
    count = int(array->size());
    // Borrowed, not copied: the column must outlive this object and keep its storage in place.
    if (const double* own = array->doubleData()) {
        values = own;
        return;
    }
    copy.resize(size_t(count));
    array->copyToArray(copy.data(), unsigned(count));
    values = copy.data();
}

// With a plot at (50, 20) sized 300 x 200, anchor (340, 25), shift (10, -10) and text 80 wide, the
// relative point (300, -5) becomes (220, 14), and the result is (270, 34).
QPoint placeFitLabel(QPoint anchor, QPoint shift, const QRect& plot, int textWidth)
{
    // Within the plot, counted from its top-left corner.
    int x = anchor.x() + shift.x() - plot.left();
    int y = anchor.y() + shift.y() - plot.top();
    y = std::min(std::max(y, 14), plot.height());
    // The right edge is applied last, so text wider than the plot begins left of it: width 60 and
    // text 80 give x = -20.
    x = std::min(std::max(x, 0), plot.width() - textWidth);
    return QPoint(plot.left() + x, plot.top() + y);
}

Fitter::Fitter(GraphView* graphView)
    : view(graphView)
{
    document = view ? view->document : nullptr;
    connectToResultsLog(this);
}

Fitter::~Fitter() = default;

bool Fitter::noPointsInRange(double min, double max)
{
    if (!currentTrace)
        return true;
    int first = 0;
    int last = 0;
    currentTrace->xAxisRangeToColumnIndex(min, max, first, last);
    // Both indices are inclusive: 3 ... 3 is one point and gives true, 3 ... 4 is two and gives
    // false.
    return last - first + 1 <= 1;
}

bool Fitter::getAppendRange(double& min, double& max)
{
    double storedMin = 0.0;
    double storedMax = 0.0;
    double minFraction = 0.0;
    double maxFraction = 1.0;
    return view->getRange(tr("Append Fitted Curve"), storedMin, storedMax, minFraction, maxFraction, min, max);
}

void Fitter::poseFittedFunctionDialog(const QString& title, bool& append, bool& limitRange, const QString& note)
{
    std::unique_ptr<QDialog> dialog(new FittedFunctionDialog);
    auto* dontSave = child<QRadioButton>(dialog.get(), "dontSave");
    auto* appendToGraph = child<QRadioButton>(dialog.get(), "appendToGraph");
    auto* limit = child<QCheckBox>(dialog.get(), "limitRange");
    if (appendToGraph)
        appendToGraph->setChecked(append);
    if (dontSave)
        dontSave->setChecked(!append);
    // setChecked above emits no clicked signal, so the dialog's own slots haven't run and the box
    // is enabled here.
    if (limit) {
        limit->setEnabled(append);
        limit->setChecked(limitRange);
    }
    if (auto* group = child<QGroupBox>(dialog.get(), "FittedFunctionGroup"))
        group->setTitle(title);
    // Only a box layout can take a widget at index 0, the top; with another layout the note is
    // left out.
    if (auto* layout = qobject_cast<QBoxLayout*>(dialog->layout()); layout && !note.isEmpty()) {
        auto* label = new QLabel(note, dialog.get());
        label->setObjectName(QStringLiteral("convergenceNote"));
        label->setWordWrap(true);
        layout->insertWidget(0, label);
    }

    // Shrunk before it is placed, so that keeping it on screen sees its own size.
    dialog->resize(100, 16);
    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::appendFittedDialogLocationX;
    placement.locationY = &GraphPreferences::appendFittedDialogLocationY;
    // On cancel the caller's append and limitRange keep their values.
    if (runOptionDialog(dialog.get(), view, placement) != QDialog::Accepted)
        return;
    if (appendToGraph)
        append = appendToGraph->isChecked();
    if (limit)
        limitRange = limit->isChecked();
}

void Fitter::writeNotConverged(const QString& reason)
{
    QString line = notConvergedLine(reason);
    emit writeString(0, 1, line);
    // Every failure is logged, but traces failing with the same line give the dialog just one.
    if (!notConvergedLines.contains(line))
        notConvergedLines << line;
}

void Fitter::beginLog(const QString& title, SIUnits& xShown, SIUnits& yShown)
{
    // Named copies, because the signal takes non-const references.
    QString caption = windowCaption();
    QString heading = title;
    emit writeFileName(caption, heading);
    computeDisplayFactors(xShown, yShown);
}

void Fitter::computeDisplayFactors(SIUnits& xShown, SIUnits& yShown)
{
    xShown = view->xAxisUnits;
    // Working copies, so the conversion can't alter the view's own range.
    double lo = view->xDisplayMin;
    double hi = view->xDisplayMax;
    xDisplayFactor = 1.0;
    xShown.convertToDisplayed(lo, hi, xDisplayFactor);
    const GroupView* panel = view->frontGroupView;
    yShown = panel && panel->group ? panel->group->units : SIUnits();
    lo = panel ? panel->yDisplayMin : 0.0;
    hi = panel ? panel->yDisplayMax : 1.0;
    yDisplayFactor = 1.0;
    yShown.convertToDisplayed(lo, hi, yDisplayFactor);
}

void Fitter::fitShownEpisodes(double min, double max, const std::function<bool(QPainter* painter)>& fitOne)
{
    const Group* group = view->frontGroupView ? view->frontGroupView->group : nullptr;
    QPainter* painter = beginPanelPainter();
    for (int i = 0; group && i < view->episodeCount; ++i) {
        // The episode number doubles as the index into the group's traces, so episodes past the
        // end of a shorter group are skipped.
        if (view->skipEpisodeAtIndex(i, false) || i >= group->traces.size())
            continue;
        currentTrace = group->traces.at(i);
        // noPointsInRange looks at currentTrace, hence the assignment first. A trace whose fit
        // fails stays out of fittedTraces and is never appended.
        if (!noPointsInRange(min, max) && fitOne(painter))
            fittedTraces.insert(currentTrace);
    }
    endPanelPainter();
}

void Fitter::appendAndFinish(bool append, bool limitRange, double min, double max,
                             const std::function<void(double min, double max)>& appendOne)
{
    // The view may be destroyed while the range dialog is open; the guard then reads null and
    // nothing more is touched.
    QPointer<GraphView> guard(view);
    const Group* group = view->frontGroupView ? view->frontGroupView->group : nullptr;
    if (append && group) {
        double from = 0.0;
        double to = 0.0;
        bool go = true;
        if (limitRange) {
            from = min;
            to = max;
            go = getAppendRange(from, to);
            if (!guard)
                return;
        }
        // Cancelling the range appends nothing, yet the redraw and the end of the log still
        // follow.
        if (go) {
            // A copy, since appendFittedTrace adds to the group's list: with three traces the loop
            // still ends after index 2.
            const QList<Trace*> traces = group->traces;
            for (int i = 0; i < traces.size(); ++i) {
                if (view->skipEpisodeAtIndex(i, false) || !fittedTraces.contains(traces.at(i)))
                    continue;
                currentTrace = traces.at(i);
                appendOne(from, to);
            }
            view->episodesPending = true;
            view->tracesPending = true;
            document->incrementChangeCount();
        }
    }
    view->fullRedraw();
    QString empty;
    emit writeString(0, 1, empty);
    emit finishedAnalysis();
}

QString Fitter::windowCaption() const
{
    return view && view->graphWindow ? view->graphWindow->caption() : QString();
}

QString Fitter::formatted(double value)
{
    // With 5 significant figures 1234.567 becomes 1234.6; with 4, 123456 becomes 1.235e+05.
    return QString::number(value, 'g', viewEnvironment().significantFigures());
}

// Pair with endPanelPainter: the panel gets a plain pointer to a painter owned here.
QPainter* Fitter::beginPanelPainter()
{
    GroupView* panel = view->frontGroupView;
    if (!panel)
        return nullptr;
    panel->checkPixmapSize();
    if (panel->pixmap.isNull())
        return nullptr;
    panelPainter = std::make_unique<QPainter>(&panel->pixmap);
    panel->painter = panelPainter.get();
    return panelPainter.get();
}

void Fitter::endPanelPainter()
{
    if (!panelPainter)
        return;
    // Painting has to end before the pixmap is shown, and the panel's pointer is cleared because
    // the painter is gone.
    panelPainter->end();
    panelPainter.reset();
    if (GroupView* panel = view->frontGroupView) {
        panel->painter = nullptr;
        view->flush(*panel);
    }
}

void Fitter::drawLabel(QPainter* painter, const QString& text, QPoint anchor, QPoint shift)
{
    GroupView* panel = view->frontGroupView;
    if (!painter || !panel)
        return;
    QFont font(QStringLiteral("Arial"), 12, QFont::Bold);
    painter->save();
    painter->setFont(font);
    // Measured after setFont, so that placeFitLabel clamps with the width really drawn.
    const int width = QFontMetrics(painter->font()).horizontalAdvance(text);
    const QPoint at = placeFitLabel(anchor, shift, panel->plotRect, width);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBackgroundMode(Qt::OpaqueMode);
    painter->setBackground(graphPreferences().graphPaperColor);
    painter->drawText(at, text);
    painter->restore();
}

void Fitter::nameFittedColumns(const Trace* fitted, XColumn* x, Column* y, const QString& prefix)
{
    if (x) {
        x->setTitle(fitted->xColumn->getTitle());
        x->setUnits(fitted->xColumn->getUnits());
    }
    y->setTitle(prefix + fitted->yColumn->getTitle());
    y->setUnits(fitted->yColumn->getUnits());
}

Trace* Fitter::makeFittedTrace(const Trace* fitted, XColumn* x, Column* y, const QColor& color)
{
    auto* trace = new Trace(0, x, y);
    trace->setFitAppearance(color);
    trace->groupNumber = fitted->groupNumber;
    return trace;
}

void Fitter::appendFittedTrace(Trace* trace, bool newX)
{
    // newX is false when the curve shares an X column already in the document, which would
    // otherwise be added twice.
    if (newX)
        document->appendXColumn(trace->xColumn);
    document->appendColumn(trace->yColumn);
    // Counted before the append: with 6 traces present the new one is number 7.
    trace->traceNumber = int(document->traces.size()) + 1;
    document->traces.append(trace);
    if (view->frontGroupView && view->frontGroupView->group)
        view->frontGroupView->group->traces.append(trace);
}
