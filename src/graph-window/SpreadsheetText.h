#pragma once

// The spreadsheet's Copy as tab text: the headers of wholly selected columns, then one line
// for each row with a selected cell, each value times its column's display scale.

#include <QList>
#include <QString>

#include <functional>

class Column;

namespace SpreadsheetText {

// Whether the cell at (row, column) is selected.
using CellSelected = std::function<bool(int row, int column)>;

// The column's title followed by its displayed units.
QString header(Column* column);

// A scale of 0, or one that is not finite, counts as 1.
double usableScale(double scale);

// rows is the table's row count; wholeColumns tells which table columns are selected whole.
// digits is used as the nearest of 0 and 17 when outside them.
QString format(const QList<Column*>& columns, const QList<double>& scales, int rows, const CellSelected& selected,
               const QList<bool>& wholeColumns, bool includeTitles, int digits);

} // namespace SpreadsheetText
