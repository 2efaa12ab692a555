// The text work of the Selected Text menu, without a window.

#include "graph-window/TextTools.h"

#include <QtTest>

using namespace TextTools;

// Runs the text functions on literal strings and compares whole results, so tabs, line ends and
// empty cells matter as much as the numbers. A test with a data function runs once for each row
// that function adds. The text tests cover reading a line, turning lists into a table,
// transposing, reversing and cleaning up; the numeric ones go from arrays to statistics and from
// there to a report. No test leaves state behind for another.
class TextToolsTest : public QObject
{
    Q_OBJECT

private slots:
    // The count includes the line end: "cde" at 3 gives 4, so the next line starts at 7. A last
    // line without a line end still counts one extra. An empty line gives 1 and the end of the
    // text -1, which tells the two empty results apart.
    void readLineGivesTheLineAndItsLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("count");
        QTest::newRow("before the text") << "ab\ncd" << -1 << "" << -1;
        QTest::newRow("at the end") << "ab\ncd" << 5 << "" << -1;
        QTest::newRow("middle line") << "ab\ncde\nf" << 3 << "cde" << 4;
        QTest::newRow("last line without end") << "ab\ncd" << 3 << "cd" << 3;
        QTest::newRow("empty line") << "ab\n\ncd" << 3 << "" << 1;
    }
    void readLineGivesTheLineAndItsLength()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        int count = 0;
        QTEST(readLine(text, start, count), "line");
        QTEST(count, "count");
    }

    // Lists are separated by blank lines and end up side by side, one column each. A shorter list
    // still gets its tab, so the rows keep equal width.
    void listsBecomeATable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("table");
        QTest::newRow("second list shorter") << "1\n2\n3\n\n4\n5\n" << "1\t4\n2\t5\n3\t\n";
        QTest::newRow("first list shorter") << "1\n2\n\n4\n5\n6\n" << "1\t4\n2\t5\n\t6\n";
        // The short first list has no third value, and its cell holds the three spaces of the
        // separating line.
        QTest::newRow("blank line of spaces") << "1\n2\n   \n4\n5\n6" << "1\t4\n2\t5\n   \t6\n";
        QTest::newRow("leading and repeated blanks") << "\n\n1\n\n\n2\n" << "1\t2\n";
        QTest::newRow("one list") << "1\n2" << "1\n2\n";
        QTest::newRow("no lists") << "  \n" << "";
    }
    void listsBecomeATable()
    {
        QFETCH(QString, text);
        textToTable(text);
        QTEST(text, "table");
    }

    void moreThanTheMostListsStayAsTheyAre()
    {
        QString text;
        // The loop includes kMaxLists itself, which makes one list more than the limit, each a
        // single number.
        for (int i = 0; i <= kMaxLists; ++i)
            text += QString::number(i) + QStringLiteral("\n\n");
        text.chop(2);
        const QString before = text;
        textToTable(text);
        // Past the limit the text is not converted, but it still gains a final line end.
        QCOMPARE(text, before + QLatin1Char('\n'));

        // At the limit the lists still convert.
        QString limit = before.section(QLatin1Char('\n'), 0, 2 * kMaxLists - 2);
        // Numbers sit in the even fields with blanks between, so the last field kept is list
        // kMaxLists. With a limit of 3, fields 0 to 4 are "0", "", "1", "", "2", and one row of
        // three cells has two tabs.
        textToTable(limit);
        QCOMPARE(limit.count(QLatin1Char('\t')), kMaxLists - 1);
    }

    // The widest row sets the number of result rows: four cells in "d e f g" give four rows, and
    // the shorter rows add empty cells. Blank lines at the top are dropped, while one between rows
    // becomes an empty column.
    void transposeFillsMissingFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("transposed");
        QTest::newRow("ragged rows") << "a\tb\tc\nd\te\tf\tg\nh\ti" << "a\td\th\nb\te\ti\nc\tf\t\n\tg\t\n";
        QTest::newRow("leading blank lines") << "\n  \n1\t2\n3\t4\n" << "1\t3\n2\t4\n";
        QTest::newRow("inner blank row") << "1\t2\n\n3\n" << "1\t\t3\n2\t\t\n";
    }
    void transposeFillsMissingFields()
    {
        QFETCH(QString, text);
        QTEST(transposeTable(text), "transposed");
    }

    void reverseReversesTheTableRows()
    {
        // The lists become a table first and the rows are reversed after that, so the padded row
        // "3" with its empty cell comes out on top.
        QCOMPARE(reverseLists(QStringLiteral("1\n2\n3\n\n4\n5\n")), QStringLiteral("3\t\n2\t5\n1\t4\n"));
        QCOMPARE(reverseLists(QStringLiteral("a\tb\nc\td")), QStringLiteral("c\td\na\tb\n"));
    }

    void cleanUpRunsTheChosenPasses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("passes");  // bits: blank, plain text, titles, mixed
        QTest::addColumn<QString>("cleaned");
        const QString sample = QStringLiteral("Notes here\n\n  \nTime\tCurrent\n1\t2\n1.5 2.5\nI (pA)\n");
        QTest::newRow("blank lines") << sample << 1
                                     << "Notes here\nTime\tCurrent\n1\t2\n1.5 2.5\nI (pA)\n";
        QTest::newRow("plain-text lines keep blanks") << sample << 2
                                                      << "\n  \nTime\tCurrent\n1\t2\n1.5 2.5\nI (pA)\n";
        QTest::newRow("column titles") << sample << 4 << "Notes here\n\n  \n1\t2\n1.5 2.5\nI (pA)\n";
        // Here the lines holding a space go, even "1.5 2.5" and the line of two spaces, while the
        // truly empty line stays.
        QTest::newRow("mixed lines") << sample << 8 << "\nTime\tCurrent\n1\t2\n";
        QTest::newRow("plain text and blanks") << sample << 3 << "Time\tCurrent\n1\t2\n1.5 2.5\nI (pA)\n";
        // The kept last line had no line end, and none is added.
        QTest::newRow("a digit keeps a line") << "words and spaces\nwords and 2 spaces" << 2
                                              << "words and 2 spaces";
        QTest::newRow("title, data and empty line") << "Time (s)\tCurrent (pA)\n0.1\t-2.5e-3\n\n" << 15
                                                    << "0.1\t-2.5e-3\n";
        QTest::newRow("nothing chosen") << sample << 0 << sample;
    }
    void cleanUpRunsTheChosenPasses()
    {
        QFETCH(QString, text);
        QFETCH(int, passes);
        CleanUpOptions options;
        // Each bit switches one pass, so 3 runs the blank and plain-text passes together and 15
        // runs all four.
        options.blankLines = passes & 1;
        options.plainTextLines = passes & 2;
        options.columnTitles = passes & 4;
        options.mixedNumericText = passes & 8;
        QTEST(cleanUp(text, options), "cleaned");
    }

    void statisticsAreExact_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("mean");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("count");
        QTest::newRow("single value") << QList<double>{4.5} << "4.5" << "0" << qint64(1);
        QTest::newRow("no values") << QList<double>{} << "0" << "0" << qint64(0);
        // The error must print as exactly "0"; the 'g' format would show even a tiny rounding
        // remainder.
        QTest::newRow("equal values") << QList<double>{0.1, 0.1, 0.1} << "0.1" << "0" << qint64(3);
        // The squares are near 1e18, where doubles are too coarse to hold units, so the error of 1
        // / sqrt(3) comes out only if the small differences survive.
        QTest::newRow("large values") << QList<double>{1000000001, 1000000002, 1000000003} << "1e+09"
                                      << "0.57735" << qint64(3);
        // Squared deviations add up to 5; 5 / 3 has the root 1.29099, and dividing by sqrt(4)
        // gives 0.645497.
        QTest::newRow("plain") << QList<double>{1, 2, 3, 4} << "2.5" << "0.645497" << qint64(4);
    }
    void statisticsAreExact()
    {
        QFETCH(QList<double>, values);
        const ColumnStatistics statistics = columnStatistics(values.constData(), values.size());
        QTEST(QString::number(statistics.mean, 'g', 6), "mean");
        QTEST(QString::number(statistics.standardError, 'g', 6), "error");
        QTEST(statistics.count, "count");
    }

    void reportLayout()
    {
        const double a[] = {1, 2, 3};
        const double b[] = {10};
        const QString report =
            statisticsReport({"A", "B"}, {columnStatistics(a, 3), columnStatistics(b, 1)}, 6);
        // Labels come last in their rows, and a column with one value reports an error of 0.
        QCOMPARE(report, QStringLiteral("\n\nA\tB\n2\t10\tMean\n0.57735\t0\tStandard Error (SEM)\n3\t1\tCount\n"));
    }
};

QTEST_GUILESS_MAIN(TextToolsTest)
#include "tst_texttools.moc"
