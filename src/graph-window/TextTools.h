#pragma once

// The text work behind the Selected Text menu: lists (one value per line, lists separated by
// blank lines) and tab tables, converted, transposed, reversed, cleaned and summarised. No
// widget here; lines are separated by "\n" and a line is blank when trimming leaves nothing.

#include <QList>
#include <QString>
#include <QStringList>

namespace TextTools {

// Most lists that Convert Lists to Table takes; with more the text stays as it is.
constexpr int kMaxLists = 2000;

bool isBlank(const QString& line);

// The line starting at start, without its "\n"; count is its length + 1, also for a last line
// without "\n". Start outside the text gives "" and count -1.
QString readLine(const QString& text, int start, int& count);

// Lists side by side as tab-separated rows; a list that has run out gives the blank line
// ending it. The text always ends with "\n" afterwards.
void textToTable(QString& text);

// Rows become columns; missing fields are empty. Leading blank lines are dropped.
QString transposeTable(QString text);

// The lists as a table, with its rows in reverse order.
QString reverseLists(QString text);

struct CleanUpOptions
{
    bool blankLines = true;         // delete blank lines
    bool plainTextLines = false;    // delete lines with no digit, tab or parenthesis
    bool columnTitles = false;      // delete lines with a tab or parenthesis but no digit or space
    bool mixedNumericText = false;  // delete lines mixing digits or spaces with other text
};

// The chosen passes, in the order of the options, each over the previous one's result.
QString cleanUp(const QString& text, const CleanUpOptions& options);

struct ColumnStatistics
{
    double mean = 0.0;           // 0 for no values
    double standardError = 0.0;  // of the mean; 0 for fewer than two values
    qint64 count = 0;
};

// Running mean and sum of squared deviations, so equal or large values lose no precision.
ColumnStatistics columnStatistics(const double* values, qint64 count);

// "\n\n", the titles, then the means, standard errors and counts, one row each, tab separated
// and labelled at the row end.
QString statisticsReport(const QStringList& titles, const QList<ColumnStatistics>& columns,
                         int significantFigures);

} // namespace TextTools
