#include "graph-window/GraphTabText.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"

#include <algorithm>

namespace GraphTabText {

namespace {

constexpr int kMissingCellWidth = 21;
constexpr int kMaxDigits = 17;

unsigned lengthOf(const Column* column)
{
    return column && column->dataArray ? column->dataArray->size() : 0;
}

} // namespace

int usableDigits(int digits)
{
    return std::clamp(digits, 0, kMaxDigits);
}

QString format(const GraphDocument* document, bool includeTitles, int digits)
{
    QString text;
    if (!document)
        return text;
    const QList<Column*>& columns = document->columns;
    const qsizetype count = columns.size();
    if (count == 0)
        return text;
    const int precision = usableDigits(digits);
    unsigned rows = 0;
    for (const Column* column : columns)
        rows = std::max(rows, lengthOf(column));

    // A cell is at most sign, one digit, point, digits and a four-character exponent.
    const qsizetype cellWidth = std::max(kMissingCellWidth, precision + 8) + 1;
    text.reserve(qsizetype(rows) * count * cellWidth + (includeTitles ? count * 32 : 0));
    const QString missing(kMissingCellWidth, QLatin1Char(' '));

    if (includeTitles) {
        for (qsizetype c = 0; c < count; ++c) {
            if (columns.at(c))
                text += columns.at(c)->fullTitle();
            text += c + 1 < count ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    }
    for (unsigned row = 0; row < rows; ++row) {
        for (qsizetype c = 0; c < count; ++c) {
            const Column* column = columns.at(c);
            if (row < lengthOf(column))
                text += QString::number(column->dataArray->at(row), 'e', precision);
            else
                text += missing;
            text += c + 1 < count ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    }
    return text;
}

} // namespace GraphTabText
