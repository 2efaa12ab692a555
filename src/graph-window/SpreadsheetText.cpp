/*
 * Turns spreadsheet cells into tab text. format() writes the headers, gathers each column's data,
 * length and scale once, and then walks the cells row by row, asking the caller's predicate about
 * each. Columns, scales and wholeColumns are matched by index.
 */
#include "graph-window/SpreadsheetText.h"

#include "data/Column.h"
#include "data/SIUnits.h"
#include "data/Variable.h"
#include "graph-window/GraphTabText.h"

#include <cmath>

namespace SpreadsheetText {

QString header(Column* column)
{
    if (!column)
        return QString();
    double lo = 0.0;
    double hi = 0.0;
    column->getMinMax(lo, hi);
    // The conversion changes a local copy of the units. The factor stays unused here; format()
    // multiplies by the caller's scales.
    SIUnits units = column->getUnits();
    double factor = 1.0;
    units.convertToDisplayed(lo, hi, factor);
    return column->getTitle() + units.convertToString(true);
}

double usableScale(double scale)
{
    // A factor of 1 leaves the stored value as it is, where 0 would turn each cell into 0.
    return scale != 0.0 && std::isfinite(scale) ? scale : 1.0;
}

QString format(const QList<Column*>& columns, const QList<double>& scales, int rows, const CellSelected& selected,
               const QList<bool>& wholeColumns, bool includeTitles, int digits)
{
    const int figures = GraphTabText::usableDigits(digits);
    const int count = int(columns.size());
    QString text;

    if (includeTitles) {
        bool any = false;
        for (int c = 0; c < count; ++c) {
            if (!wholeColumns.value(c, false))
                continue;
            if (any)
                text += QLatin1Char('\t');
            text += header(columns.at(c));
            any = true;
        }
        if (any)
            text += QLatin1Char('\n');
    }

    QList<const Variable*> data(count, nullptr);
    QList<int> lengths(count, 0);
    QList<double> factors(count, 1.0);
    for (int c = 0; c < count; ++c) {
        const Column* column = columns.at(c);
        if (column && column->dataArray) {
            data[c] = column->dataArray;
            lengths[c] = int(column->dataArray->size());
        }
        // A scales list that is too short, or empty, also gives 1.
        factors[c] = usableScale(scales.value(c, 1.0));
    }

    for (int r = 0; r < rows; ++r) {
        bool any = false;
        for (int c = 0; c < count; ++c) {
            if (!selected(r, c))
                continue;
            if (any)
                text += QLatin1Char('\t');
            // Set before the data is checked, so a selected cell past its column's end still takes
            // a place: 5, no value and 7 give 5, tab, tab, 7.
            any = true;
            if (data[c] && r < lengths[c])
                text += QString::number(data[c]->at(unsigned(r)) * factors[c], 'g', figures);
        }
        if (any)
            text += QLatin1Char('\n');
    }
    return text;
}

} // namespace SpreadsheetText
