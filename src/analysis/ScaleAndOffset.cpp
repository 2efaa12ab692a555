// Scale and offset of the X data of every trace or the Y data of the front group, with the
// axis following the data or keeping its numbers.

#include "analysis/InPlaceTransforms.h"
#include "analysis/TransformDialogs.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/NumberFields.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupView.h"
#include "graph-view/OptionDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSet>

#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <memory>
#include <utility>

namespace {

// What the dialog asked for, in displayed units.
struct ScaleAndOffset {
    double factor = 1.0;
    double offset = 0.0;
    bool adjust = true;
};

// Poses the dialog over the view; false on Cancel or when a field does not read as a number.
bool askScaleAndOffset(GraphView& view, const QString& units, bool yData, ScaleAndOffset& answer)
{
    auto dialog = std::make_unique<ScaleAndOffsetDialog>(&view);
    dialog->setAxis(yData, units);
    QPointer<GraphView> guard(&view);
    const int result = runOptionDialog(dialog.get(), &view, OptionDialogPlacement());
    if (!guard || result != QDialog::Accepted)
        return false;
    auto* scale = dialog->findChild<QLineEdit*>(QStringLiteral("scaleLineEdit"));
    auto* offset = dialog->findChild<QLineEdit*>(QStringLiteral("offsetLineEdit"));
    if (!scale || !offset)
        return false;
    bool scaleRead = false;
    bool offsetRead = false;
    answer.factor = NumberFields::readNumber(scale->text().trimmed(), &scaleRead);
    answer.offset = NumberFields::readNumber(offset->text().trimmed(), &offsetRead);
    if (!scaleRead || !offsetRead)
        return false;
    auto* divide = dialog->findChild<QRadioButton*>(QStringLiteral("divideBy"));
    if (divide && divide->isChecked())
        answer.factor = answer.factor == 0.0 ? 1.0 : 1.0 / answer.factor;
    auto* adjust = dialog->findChild<QCheckBox*>(QStringLiteral("adjustAxis"));
    answer.adjust = !adjust || adjust->isChecked();
    return true;
}

bool hasData(const Column* column)
{
    return column && column->dataArray && column->dataArray->size() > 0;
}

// The displayed range after the change: the data's new place with adjust, else the old
// numbers.
void newRange(double& min, double& max, const ScaleAndOffset& answer, double offset, bool logAxis,
              double minPositive)
{
    min = answer.factor * min + offset;
    max = answer.factor * max + offset;
    if (answer.factor < 0.0)
        std::swap(min, max);
    if (logAxis && min <= 0.0)
        min = minPositive;
}

} // namespace

// A double array is changed in one pass that also finds the new range; other kinds go
// through the column's own operations, which keep series and scaled arrays exact.
void scaleAndShiftColumn(Column& column, double factor, double offset)
{
    if (!column.dataArray)
        return;
    Variable& data = *column.dataArray;
    double* values = data.doubleData();
    if (!values) {
        column.multiplyBy(factor);
        column.plus(offset);
        return;
    }
    const unsigned n = data.size();
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    unsigned i = 0;
#ifdef __SSE2__
    // Two values at a time; minpd(v, lo) is v < lo ? v : lo, as below, so a NaN is skipped.
    const __m128d f = _mm_set1_pd(factor);
    const __m128d o = _mm_set1_pd(offset);
    __m128d lo2 = _mm_set1_pd(lo);
    __m128d hi2 = _mm_set1_pd(hi);
    __m128d lo3 = lo2;
    __m128d hi3 = hi2;
    for (; i + 4 <= n; i += 4) {
        const __m128d a = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(values + i), f), o);
        const __m128d b = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(values + i + 2), f), o);
        _mm_storeu_pd(values + i, a);
        _mm_storeu_pd(values + i + 2, b);
        lo2 = _mm_min_pd(a, lo2);
        hi2 = _mm_max_pd(a, hi2);
        lo3 = _mm_min_pd(b, lo3);
        hi3 = _mm_max_pd(b, hi3);
    }
    double lanes[8];
    _mm_storeu_pd(lanes, lo2);
    _mm_storeu_pd(lanes + 2, lo3);
    _mm_storeu_pd(lanes + 4, hi2);
    _mm_storeu_pd(lanes + 6, hi3);
    for (int k = 0; k < 4; ++k) {
        lo = lanes[k] < lo ? lanes[k] : lo;
        hi = lanes[4 + k] > hi ? lanes[4 + k] : hi;
    }
#endif
    for (; i < n; ++i) {
        const double v = values[i] * factor + offset;
        values[i] = v;
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    column.dataWasModified();
    if (lo <= hi)
        column.setMinMax(lo, hi, 0.0);
}

void GraphView::scaleAndOffsetX()
{
    ScaleAndOffset answer;
    if (!askScaleAndOffset(*this, xDisplayUnits.convertToString(false), false, answer) || !document)
        return;
    const double offset = answer.offset / (xDisplayScale != 0.0 ? xDisplayScale : 1.0);
    for (XColumn* column : std::as_const(document->xColumns)) {
        if (!hasData(column))
            continue;
        column->multiplyBy(answer.factor);
        column->plus(offset);
    }

    double min = xDisplayMin;
    double max = xDisplayMax;
    const bool wasAuto = autoScaleX;
    autoScaleX = true;
    autoScaleGraphXAxis();
    autoScaleX = wasAuto;
    if (answer.adjust)
        newRange(min, max, answer, offset, xLogAxis, xDataMinPositive);
    xDisplayMin = min;
    xDisplayMax = max;
    xAxisDisplayRangeChanged();
    fullRedraw();
    document->incrementChangeCount();
}

bool GraphView::scaleAndOffsetY()
{
    if (!hasFrontGroup())
        return false;
    GroupView* panel = frontGroupView;
    ScaleAndOffset answer;
    if (!askScaleAndOffset(*this, panel->yDisplayUnits.convertToString(false), true, answer))
        return true;
    panel = frontGroupView;
    if (!panel)
        return true;
    const double offset = answer.offset / (panel->yDisplayScale != 0.0 ? panel->yDisplayScale : 1.0);
    // A column that several traces share is changed once.
    QSet<Column*> done;
    if (panel->group) {
        for (Trace* trace : std::as_const(panel->group->traces)) {
            if (!trace || !hasData(trace->yColumn) || done.contains(trace->yColumn))
                continue;
            done.insert(trace->yColumn);
            scaleAndShiftColumn(*trace->yColumn, answer.factor, offset);
        }
    }

    double min = panel->yDisplayMin;
    double max = panel->yDisplayMax;
    const bool wasAuto = autoScaleY;
    autoScaleY = true;
    autoScaleGroupYAxis(panel);
    autoScaleY = wasAuto;
    if (answer.adjust)
        newRange(min, max, answer, offset, yLogAxis, panel->yDataMinPositive);
    panel->yDisplayMin = min;
    panel->yDisplayMax = max;
    panel->yAxisDisplayRangeChanged();
    fullRedraw();
    if (document)
        document->incrementChangeCount();
    return true;
}
