/*
 * Keeps a column's cached range in step with its values. Scaling and shifting adjust the cached
 * figures directly, while an in-place change marks them stale so that the next query rescans the
 * array. Setting units leads through convertToAbsoluteUnits to multiplyBy, so it can change the
 * stored values as well as the label.
 */
#include "data/Column.h"

#include "data/ValueRange.h"
#include "data/Variable.h"
#include "data/VariableElements.h"

#include <QtDebug>

#include <type_traits>
#include <utility>

Column::Column() = default;

Column::Column(Variable* data)
    : dataArray(data)
{
}

Column::Column(const QString& text, const SIUnits& columnUnits, Variable* data)
    : dataArray(data)
    , title(text)
    , units(columnUnits)
{
    // During construction the virtual multiplyBy resolves to Column's own version, even when a
    // derived object is being built.
    convertToAbsoluteUnits();
}

Column::Column(Column* source)
{
    if (!source) {
        qDebug("NULL Column passed to constructor");
        return;
    }
    dataArray = source->dataArray;
    index = source->index;
    title = source->title;
    units = source->units;
    xFlag = source->xFlag;
    rangeStale = source->rangeStale;
    minimum = source->minimum;
    maximum = source->maximum;
    minimumPositive = source->minimumPositive;
}

Column::~Column()
{
    if (dataArray) {
        dataArray->deleteArray();
        delete dataArray;
    }
}

void Column::dataWasModified()
{
    rangeStale = true;
}

void Column::multiplyBy(double f)
{
    if (f == 1.0 || !dataArray)
        return;
    dataArray->multiplyBy(f);
    minimum *= f;
    maximum *= f;
    // The marker for "no positive element" must stay exact; scaled, it would pass for a real
    // value.
    if (minimumPositive != variableElements::noPositiveElement)
        minimumPositive *= f;
    // A negative factor reverses the order: -2 ... 3 times -1 gives 2 ... -3, swapped to -3 ... 2.
    // The smallest positive value now stems from a former negative one, so 0 requests a new
    // search.
    if (f < 0.0) {
        std::swap(minimum, maximum);
        minimumPositive = 0.0;
    }
}

QString Column::fullTitle() const
{
    return title + units.convertToString(true);
}

void Column::setUnits(const SIUnits& newUnits)
{
    units = newUnits;
    convertToAbsoluteUnits();
}

void Column::setTitleAndUnits(const QString& text)
{
    QString rest = text;
    SIUnits cut;
    cut.cutFromTitleString(rest);
    title = rest;
    units = cut;
    convertToAbsoluteUnits();
}

void Column::updateTitle(const QString& text)
{
    if (title.isEmpty())
        title = text;
}

// An existing title is kept, but the units are replaced in either case.
void Column::updateTitleAndUnits(const QString& text, const SIUnits& newUnits)
{
    updateTitle(text);
    setUnits(newUnits);
}

void Column::convertToAbsoluteUnits()
{
    multiplyBy(units.convertToAbsolute());
}

void Column::setMinMax(double min, double max, double minPositive)
{
    if ((min == 0.0 && max == 0.0) || min == max) {
        rangeStale = true;
        return;
    }
    minimum = min;
    maximum = max;
    minimumPositive = minPositive;
    rangeStale = false;
}

bool Column::calculateMinMax()
{
    if (!dataArray || !dataArray->isNumericArray() || dataArray->size() == 0)
        return false;
    // Long recordings are read once rather than once for each figure.
    if (!variableElements::visitPlain(*dataArray, false, [this](const auto* data, quint32 n) {
            using T = std::remove_cv_t<std::remove_pointer_t<decltype(data)>>;
            if constexpr (!std::is_same_v<T, bool>) { // not visited: no flags asked for
                ValueRange<T> range;
                range.add(data, n);
                range.result(minimum, maximum, minimumPositive);
            }
        })) {
        // Arrays that visitPlain does not handle are measured through three separate queries.
        minimum = dataArray->minElement();
        maximum = dataArray->maxElement();
        minimumPositive = dataArray->minPositiveElement();
    }
    rangeStale = false;
    return true;
}

bool Column::getMinMax(double& min, double& max)
{
    if (rangeStale && !calculateMinMax())
        return false;
    min = minimum;
    max = maximum;
    return true;
}

bool Column::getMinPositive(double& value)
{
    if (rangeStale && !calculateMinMax())
        return false;
    // A range that is not stale can still hold 0 here, after plus() or a negative factor; this
    // figure alone is then searched for again.
    if (minimumPositive <= 0.0) {
        if (!dataArray || !dataArray->isNumericArray() || dataArray->size() == 0)
            return false;
        minimumPositive = dataArray->minPositiveElement();
    }
    value = minimumPositive;
    return true;
}

void Column::plus(double v)
{
    if (v == 0.0 || !dataArray)
        return;
    dataArray->plus(v);
    minimum += v;
    maximum += v;
    // Other values may have crossed zero: -1 and 4 plus 2 give 1 and 6, so the smallest positive
    // value is 1, not 4 + 2.
    minimumPositive = 0.0;
}
