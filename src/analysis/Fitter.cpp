#include "analysis/Fitter.h"

#include "analysis/FitDialogs.h"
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
#include "graph-view/ViewDialogs.h"
#include "graph-view/ViewEnvironment.h"
#include "interpreter/TextBuffer.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>

#include <algorithm>

namespace {

template<typename T>
T* child(QObject* dialog, const char* name)
{
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

ColumnValues::ColumnValues(const Column* column)
{
    const Variable* array = column ? column->dataArray : nullptr;
    if (!array || !array->isNumericArray())
        return;
    count = int(array->size());
    if (const double* own = array->doubleData()) {
        values = own;
        return;
    }
    copy.resize(size_t(count));
    array->copyToArray(copy.data(), unsigned(count));
    values = copy.data();
}

QPoint placeFitLabel(QPoint anchor, QPoint shift, const QRect& plot, int textWidth)
{
    // Within the plot, counted from its top-left corner.
    int x = anchor.x() + shift.x() - plot.left();
    int y = anchor.y() + shift.y() - plot.top();
    y = std::min(std::max(y, 14), plot.height());
    x = std::min(std::max(x, 0), plot.width() - textWidth);
    return QPoint(plot.left() + x, plot.top() + y);
}

Fitter::Fitter(GraphView* graphView)
    : view(graphView)
{
    document = view ? view->document : nullptr;
    // The buffer edits the caller's string, so the connections are direct.
    if (gTextBuffer) {
        connect(this, &Fitter::writeString, gTextBuffer, &TextBuffer::addStringToBuffer, Qt::DirectConnection);
        connect(this, &Fitter::finishedAnalysis, gTextBuffer, &TextBuffer::flushBufferToEndOfText,
                Qt::DirectConnection);
        const QMetaObject* buffer = gTextBuffer->metaObject();
        if (buffer->indexOfSlot("writeFileNameToBuffer(QString&,QString&)") >= 0)
            connect(this, SIGNAL(writeFileName(QString&, QString&)), gTextBuffer,
                    SLOT(writeFileNameToBuffer(QString&, QString&)), Qt::DirectConnection);
        if (buffer->indexOfSlot("writeColumnHeaderToBuffer(QString&)") >= 0)
            connect(this, SIGNAL(writeColumnHeader(QString&)), gTextBuffer,
                    SLOT(writeColumnHeaderToBuffer(QString&)), Qt::DirectConnection);
    }
}

Fitter::~Fitter() = default;

bool Fitter::noPointsInRange(double min, double max)
{
    if (!currentTrace)
        return true;
    int first = 0;
    int last = 0;
    currentTrace->xAxisRangeToColumnIndex(min, max, first, last);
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

void Fitter::poseFittedFunctionDialog(const QString& title, bool& append, bool& limitRange)
{
    const ViewDialogs::Factory& factory = viewDialogs().fittedFunction;
    std::unique_ptr<QDialog> dialog(factory ? factory(view) : new FittedFunctionDialog);
    auto* dontSave = child<QRadioButton>(dialog.get(), "dontSave");
    auto* appendToGraph = child<QRadioButton>(dialog.get(), "appendToGraph");
    auto* limit = child<QCheckBox>(dialog.get(), "limitRange");
    if (appendToGraph)
        appendToGraph->setChecked(append);
    if (dontSave)
        dontSave->setChecked(!append);
    if (limit) {
        limit->setEnabled(append);
        limit->setChecked(limitRange);
    }
    if (auto* group = child<QGroupBox>(dialog.get(), "FittedFunctionGroup"))
        group->setTitle(title);

    OptionDialogPlacement placement;
    placement.locationX = &GraphPreferences::appendFittedDialogLocationX;
    placement.locationY = &GraphPreferences::appendFittedDialogLocationY;
    placement.afterPlacing = [](QDialog* shown) { shown->resize(100, 16); };
    if (runOptionDialog(dialog.get(), view, placement) != QDialog::Accepted)
        return;
    if (appendToGraph)
        append = appendToGraph->isChecked();
    if (limit)
        limitRange = limit->isChecked();
}

double Fitter::displayFactor(const SIUnits& units, double lo, double hi, SIUnits& shown)
{
    shown = units;
    double factor = 1.0;
    shown.convertToDisplayed(lo, hi, factor);
    return factor;
}

QString Fitter::windowCaption() const
{
    return view && view->graphWindow ? view->graphWindow->caption() : QString();
}

QString Fitter::formatted(double value)
{
    return QString::number(value, 'g', viewEnvironment().significantFigures());
}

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
    if (newX)
        document->appendXColumn(trace->xColumn);
    document->appendColumn(trace->yColumn);
    trace->traceNumber = int(document->traces.size()) + 1;
    document->traces.append(trace);
    if (view->frontGroupView && view->frontGroupView->group)
        view->frontGroupView->group->traces.append(trace);
}
