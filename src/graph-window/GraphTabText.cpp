/*
 * Turns a document's columns into one tab-delimited string in two steps: it first measures the
 * columns to find the row count and reserve space, then writes titles and cells row by row. No
 * document or no columns gives an empty text. A null column, or one without data, counts as length
 * 0 and still fills its place with blank cells, so the columns stay aligned.
 */
#include "graph-window/GraphTabText.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"

#include <algorithm>
#include <vector>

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
    // Each column's length, and its values directly when they are doubles.
    std::vector<unsigned> lengths(size_t(count), 0);
    // An entry left null makes the cell loop read through the slower at() instead.
    std::vector<const double*> doubles(size_t(count), nullptr);
    unsigned rows = 0;
    for (qsizetype c = 0; c < count; ++c) {
        lengths[size_t(c)] = lengthOf(columns.at(c));
        if (lengths[size_t(c)] > 0)
            doubles[size_t(c)] = columns.at(c)->dataArray->doubleData();
        rows = std::max(rows, lengths[size_t(c)]);
    }

    // A cell is at most sign, one digit, point, digits and a four-character exponent.
    const qsizetype cellWidth = std::max(kMissingCellWidth, precision + 8) + 1;
    // With 6 digits the blank cell decides, 21 + 1 = 22 characters; with 17 digits the number
    // does, 25 + 1 = 26. Titles are merely estimated at 32 characters, and the string grows if
    // they are longer.
    text.reserve(qsizetype(rows) * count * cellWidth + (includeTitles ? count * 32 : 0));
    const QString missing(kMissingCellWidth, QLatin1Char(' '));

    if (includeTitles) {
        for (qsizetype c = 0; c < count; ++c) {
            if (columns.at(c))
                text += columns.at(c)->fullTitle();
            // The last column ends its line with a newline instead of a tab, so the text ends with
            // one too.
            text += c + 1 < count ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    }
    for (unsigned row = 0; row < rows; ++row) {
        for (qsizetype c = 0; c < count; ++c) {
            const size_t k = size_t(c);
            // This test also guards the pointers below: a null column or data array has length 0
            // and cannot get past it.
            if (row < lengths[k]) {
                const double v = doubles[k] ? doubles[k][row] : columns.at(c)->dataArray->at(row);
                text += QString::number(v, 'e', precision);
            } else {
                text += missing;
            }
            text += c + 1 < count ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    }
    return text;
}

} // namespace GraphTabText
