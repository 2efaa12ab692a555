/*
 * Converts, reverses, cleans and summarises text held in plain strings. Most functions cut the
 * text into lines, change the list and join it again; as linesWithEnds() leaves each newline on
 * its line, joining with nothing in between restores the layout. textToTable() instead walks the
 * text by offsets with readLine(), and reverseLists() builds on it. For statistics,
 * columnStatistics() runs once per column and statisticsReport() lays the results out side by
 * side.
 */
#include "graph-window/TextTools.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace TextTools {

namespace {

// The text cut into lines, each with its "\n" (a last one may have none).
QStringList linesWithEnds(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines << text.mid(start, next - start);
        start = next;
    }
    return lines;
}

QString withoutEnd(const QString& line)
{
    return line.endsWith(QLatin1Char('\n')) ? line.chopped(1) : line;
}

void appendLineEnd(QString& text)
{
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
}

} // namespace

bool isBlank(const QString& line)
{
    return line.trimmed().isEmpty();
}

QString readLine(const QString& text, int start, int& count)
{
    if (start < 0 || start >= text.size()) {
        count = -1;
        return QString();
    }
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = text.size();
    // Counting the newline makes start + count the start of the next line. In ab, newline, cd,
    // start 0 gives ab with count 3, start 3 gives cd with count 3, and 6 lies outside, giving -1.
    count = int(end - start) + 1;
    return text.mid(start, end - start);
}

// The first pass notes where each list starts and how long the longest is; the second builds the
// rows, moving one offset per list. The list a, b, then a blank line and the list x give the rows
// "a, tab, x" and "b, tab, nothing".
void textToTable(QString& text)
{
    // Comes before the limit check, so the text gains its final newline even when there are too
    // many lists to convert.
    appendLineEnd(text);

    QList<int> offsets;  // where each list's next line starts
    int rows = 0;        // the longest list's length
    int position = 0;
    int count = 0;
    while (position < text.size()) {
        QString line = readLine(text, position, count);
        if (isBlank(line)) {
            position += count;
            continue;
        }
        if (offsets.size() == kMaxLists)
            return;
        offsets << position;
        int length = 0;
        while (count > 0 && !isBlank(line)) {
            ++length;
            position += count;
            line = readLine(text, position, count);
        }
        rows = std::max(rows, length);
    }

    QString table;
    for (int row = 0; row < rows; ++row) {
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            const QString line = readLine(text, offsets[i], count);
            table += line;
            table += i + 1 < offsets.size() ? QLatin1Char('\t') : QLatin1Char('\n');
            // Once a list has ended, its offset stays on the blank line; moving on would pull in
            // lines of the next list.
            if (!isBlank(line))
                offsets[i] += count;
        }
    }
    text = table;
}

QString transposeTable(QString text)
{
    QStringList lines = linesWithEnds(text);
    // A line holding only tabs counts as blank too and is dropped here.
    while (!lines.isEmpty() && isBlank(lines.first()))
        lines.removeFirst();
    QList<QStringList> rows;
    qsizetype columns = 1;
    for (const QString& line : lines) {
        rows << withoutEnd(line).split(QLatin1Char('\t'));
        columns = std::max(columns, rows.last().size());
    }
    // A text of blank lines alone becomes one empty field, so the result is a single newline.
    if (rows.isEmpty())
        rows << QStringList{QString()};

    QString result;
    for (qsizetype j = 0; j < columns; ++j) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // value() gives an empty string past a short row's end. The rows "a, tab, b" and "c"
            // become "a, tab, c" and "b, tab, nothing".
            result += rows[i].value(j);
            if (i + 1 < rows.size())
                result += QLatin1Char('\t');
        }
        result += QLatin1Char('\n');
    }
    return result;
}

QString reverseLists(QString text)
{
    // Also makes sure the last line has its newline; it comes first after the reversal and would
    // otherwise run into the next line.
    textToTable(text);
    QStringList lines = linesWithEnds(text);
    std::reverse(lines.begin(), lines.end());
    return lines.join(QString());
}

QString cleanUp(const QString& text, const CleanUpOptions& options)
{
    static const QRegularExpression plainTextKeeps(QStringLiteral("[0-9\\t\\(\\)]"));
    static const QRegularExpression digitOrSpace(QStringLiteral("[ 0-9 ]"));
    static const QRegularExpression tabOrParenthesis(QStringLiteral("[\\t\\(\\)]"));
    static const QRegularExpression notNumeric(QStringLiteral("[^0-9eE\\.\\+\\-\\t]"));

    QStringList lines = linesWithEnds(text);
    const auto pass = [&lines](bool on, auto deletes) {
        if (!on)
            return;
        // The newline has to be off before the test, because notNumeric would match it and make
        // purely numeric lines look mixed.
        lines.removeIf([&deletes](const QString& line) { return deletes(withoutEnd(line)); });
    };
    pass(options.blankLines, [](const QString& line) { return isBlank(line); });
    pass(options.plainTextLines, [&options](const QString& line) {
        if (line.contains(plainTextKeeps))
            return false;
        // With blankLines off, blank lines survive this pass as well, although they have no digit,
        // tab or parenthesis.
        return options.blankLines || !isBlank(line);
    });
    pass(options.columnTitles, [](const QString& line) {
        // "Time, tab, Volts" is deleted, but "Time (ms)" stays because of its space.
        return !line.contains(digitOrSpace) && line.contains(tabOrParenthesis);
    });
    pass(options.mixedNumericText, [](const QString& line) {
        // "12 mV" is deleted; "1.5e3" has only numeric characters and "Volts" has no digit or
        // space, so both stay.
        return line.contains(digitOrSpace) && line.contains(notNumeric);
    });
    return lines.join(QString());
}

ColumnStatistics columnStatistics(const double* values, qint64 count)
{
    ColumnStatistics result;
    result.count = count;
    double mean = 0.0;
    double squares = 0.0;  // sum of squared deviations from the running mean
    for (qint64 i = 0; i < count; ++i) {
        const double delta = values[i] - mean;
        mean += delta / double(i + 1);
        // Uses the old mean in delta and the new one in the second factor. For 2 and 4 the mean
        // goes 2, 3 and the sum 0, 2, so the standard error is sqrt(2 / (2 * 1)) = 1.
        squares += delta * (values[i] - mean);
    }
    result.mean = mean;
    if (count > 1)
        result.standardError = std::sqrt(std::max(0.0, squares / (double(count) * double(count - 1))));
    return result;
}

QString statisticsReport(const QStringList& titles, const QList<ColumnStatistics>& columns,
                         int significantFigures)
{
    // Cells follow the order of columns, so titles must come in that same order.
    const auto row = [&columns](auto field, const char* label) {
        QStringList cells;
        for (const ColumnStatistics& column : columns)
            cells << field(column);
        return cells.join(QLatin1Char('\t')) + QLatin1Char('\t') + QLatin1String(label) + QLatin1Char('\n');
    };
    const auto number = [significantFigures](double x) { return QString::number(x, 'g', significantFigures); };
    QString report = QStringLiteral("\n\n") + titles.join(QLatin1Char('\t')) + QLatin1Char('\n');
    report += row([&number](const ColumnStatistics& c) { return number(c.mean); }, "Mean");
    report += row([&number](const ColumnStatistics& c) { return number(c.standardError); },
                  "Standard Error (SEM)");
    report += row([](const ColumnStatistics& c) { return QString::number(c.count); }, "Count");
    return report;
}

} // namespace TextTools
