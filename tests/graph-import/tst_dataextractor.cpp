/*
 * Checks how DataExtractor turns text into columns: line ends, delimiters, titles and header
 * lines, ATF and PAF headers, units, damaged input, cancelling and value ranges. Table rows pair a
 * text and its TextImportOptions with the expected result, comment, notes, columns and alerts, and
 * extractsColumns puts them through extractDataColumnsFromText. Alerts arrive through a handler
 * that init sets on GraphDocument and cleanup removes, and they gather in one global list. The
 * columns belong to the caller after extraction, so a test deletes them when its checks are done.
 */
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"
#include "graph-import/DataExtractor.h"
#include "graph-import/TextReadProgress.h"

#include <QTest>

#include <bit>

namespace {

// Global because recordAlert is a free function with no state of its own to write to.
QStringList gAlerts;

void recordAlert(const QString& caption, const QString& text)
{
    gAlerts << caption + QLatin1Char('|') + text;
}

const QString kNotText = QStringLiteral(
    "Warning|Text data that is to be graphed must be organized \nas columns of numbers separated by tabs or "
    "commas. \nColumn headers ( for example \"Time (ms)\" ) are optional.");
const QString kNonNumeric = QStringLiteral(
    "Warning|Non-numeric fields were present in the text data. \nThe corresponding data values have been set "
    "to zero.");

// With titlesWithUnits on, "Time (ms)" is split into a title and a unit, and the values are
// converted to the base unit.
TextImportOptions own()
{
    TextImportOptions o;
    o.titlesWithUnits = true;
    return o;
}

TextImportOptions automatic()
{
    TextImportOptions o;
    o.automatic = true;
    return o;
}

// The rows below pass delimiterType 1 for tabs, 2 for commas and 5 for blanks. With
// titlesWithUnits off, a title keeps its parentheses as plain text and the values are not scaled.
TextImportOptions manual(int delimiterType, bool readTitles, bool titlesWithUnits = true)
{
    TextImportOptions o;
    o.delimiterType = delimiterType;
    o.readTitles = readTitles;
    o.titlesWithUnits = titlesWithUnits;
    return o;
}

// "full title=v1,v2,..." per column.
QStringList describe(const QList<Column*>& columns)
{
    QStringList out;
    for (const Column* c : columns) {
        // Fifteen digits show values such as 0.001 without a rounding tail. A column with no title
        // gives a string that starts with the equals sign.
        QStringList values;
        for (unsigned i = 0; i < c->dataArray->size(); ++i)
            values << QString::number(c->dataArray->at(i), 'g', 15);
        out << c->fullTitle() + QLatin1Char('=') + values.join(QLatin1Char(','));
    }
    return out;
}

QByteArray repeated(const QByteArray& line, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += line;
    return out;
}

QStringList numbered(const QString& title, int n)
{
    QStringList values;
    for (int i = 1; i <= n; ++i)
        values << QString::number(i);
    return {title + QLatin1Char('=') + values.join(QLatin1Char(','))};
}

// Cancels once the report has reached a chosen count.
class CancellingRecorder : public GraphFileProgress {
public:
    // Static because the progress object is made by the factory and the test never holds it.
    static inline int cancelAt = 0;
    static inline int lastValue = -1;
    void setValue(int value) override { lastValue = value; }
    bool wasCanceled() const override { return lastValue >= cancelAt; }
    static std::unique_ptr<GraphFileProgress> make(const QString&, int)
    {
        return std::make_unique<CancellingRecorder>();
    }
};

} // namespace

// QTest stores table cells by meta type, so the options type has to be declared before addColumn
// and QFETCH use it.
Q_DECLARE_METATYPE(TextImportOptions)

class TestDataExtractor : public QObject {
    Q_OBJECT
private slots:
    // Runs before each table row too, so the alerts of one row cannot count against the next.
    void init()
    {
        gAlerts.clear();
        GraphDocument::setWarningHandler(recordAlert);
    }
    // Runs even when a failed check has ended the test early, so no handler or factory is left
    // behind.
    void cleanup()
    {
        GraphDocument::setWarningHandler(nullptr);
        setTextReadProgressFactory(nullptr);
    }

    void extractsColumns_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<TextImportOptions>("options");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("alerts");

        // The same marker is put into comment and notes before the call. A row that expects it
        // demands that the extractor leaves the string alone, which an empty string could not
        // show.
        const QString unset = QStringLiteral("<unset>");
        QByteArray twentyRows;
        QStringList time, vm;
        for (int i = 0; i < 20; ++i) {
            twentyRows += QByteArray::number(i) + '\t' + QByteArray::number(i * 10) + '\n';
            time << QString::number(i);
            vm << QString::number(i * 10);
        }

        // The last line before the numbers gives the titles. Of the lines above it, the first is
        // the comment and the rest are the notes.
        QTest::newRow("crlf line ends with header lines")
            << QByteArray("first header\r\nsecond header\r\nTime\tVm\r\n1\t2\r\n3\t4\r\n5\t6\r\n") << automatic() << 0
            << "first header" << "second header" << QStringList{"Time=1,3,5", "Vm=2,4,6"} << QStringList{};
        QTest::newRow("twelve lines of three numbers")
            << repeated("1\t2\t3\n", 12) << automatic() << 0 << unset << unset
            << QStringList{"=" + QStringList(12, "1").join(','), "=" + QStringList(12, "2").join(','),
                           "=" + QStringList(12, "3").join(',')}
            << QStringList{};
        QTest::newRow("two header lines then titles and twenty rows")
            << QByteArray("recorded today\nsecond note\nTime\tVm\n") + twentyRows << automatic() << 0
            << "recorded today" << "second note"
            << QStringList{"Time=" + time.join(','), "Vm=" + vm.join(',')} << QStringList{};
        QTest::newRow("single numbers") << QByteArray("1\n2\n3\n") << automatic() << 0 << unset << unset
                                        << QStringList{"=1,2,3"} << QStringList{};
        // The two blanks enclose an empty field, which becomes a column of its own with the value
        // 0.
        QTest::newRow("multiple spaces split at every blank")
            << QByteArray("1  2\n") << manual(5, false) << 0 << unset << unset
            << QStringList{"=1", "=0", "=2"} << QStringList{};
        QTest::newRow("letters in a numeric column warn once")
            << QByteArray("a\tb\n1\tx\n3\ty\n") << own() << 0 << unset << unset
            << QStringList{"a=1,3", "b=0,0"} << QStringList{kNonNumeric};
        // The second line counts 1 header record and 2 columns, so one line is taken as the
        // comment before the titles.
        QTest::newRow("minimal ATF")
            << QByteArray("ATF\t1.0\n1\t2\nthe comment\nA\tB\n1\t2\n3\t4\n5\t6\n") << own() << 0
            << "the comment" << unset << QStringList{"A=1,3,5", "B=2,4,6"} << QStringList{};
        QTest::newRow("quoted ATF comment loses its quotes")
            << QByteArray("ATF\t1.0\n2\t2\n\"AcquisitionMode=Episodic Stimulation\"\n\"Mode=1\"\nA\tB\n1\t2\n")
            << own() << 0 << "AcquisitionMode=Episodic Stimulation" << "\"Mode=1\""
            << QStringList{"A=1", "B=2"} << QStringList{};
        // A Comment= record wins over position; in the row above, without one, the first record is
        // the comment.
        QTest::newRow("ATF Comment= record is the comment, the others the notes")
            << QByteArray("ATF\t1.0\n2\t2\n\"AcquisitionMode=Episodic Stimulation\"\n\"Comment=seal 2 G\"\nA\tB\n1\t2\n")
            << own() << 0 << "seal 2 G" << "\"AcquisitionMode=Episodic Stimulation\""
            << QStringList{"A=1", "B=2"} << QStringList{};
        // Once there are Notes= records, they alone make up the notes, joined by line breaks
        // without prefix or quotes. The Signals= record is left out.
        QTest::newRow("ATF Notes= records are the notes")
            << QByteArray("ATF\t1.0\n4\t2\n\"Comment=c\"\n\"Notes=one\"\n\"Signals=\"\t\"IN 0\"\n\"Notes=two\"\n"
                          "A\tB\n1\t2\n")
            << own() << 0 << "c" << "one\ntwo" << QStringList{"A=1", "B=2"} << QStringList{};
        QTest::newRow("ATF comment of several quoted fields stays whole")
            << QByteArray("ATF\t1.0\n1\t2\n\"Signals=\"\t\"IN 0\"\nA\tB\n1\t2\n") << own() << 0
            << "\"Signals=\"\t\"IN 0\"" << unset << QStringList{"A=1", "B=2"} << QStringList{};
        QTest::newRow("no final line end") << QByteArray("a\tb\n1\t2\n3\t4") << own() << 0 << unset << unset
                                           << QStringList{"a=1,3", "b=2,4"} << QStringList{};
        QTest::newRow("empty text with the caller's options")
            << QByteArray() << own() << -1 << unset << unset << QStringList{} << QStringList{kNotText};
        // Unlike the caller's options above, automatic detection accepts empty text and gives one
        // untitled column holding a single 0.
        QTest::newRow("empty text found automatically")
            << QByteArray() << automatic() << 0 << unset << unset << QStringList{"=0"} << QStringList{};
        // The line with only 4 gets 0 for b and c, so 6 and 7 stay on the line of 5.
        QTest::newRow("short CSV row keeps its line")
            << QByteArray("a,b,c\n1,2,3\n4\n5,6,7\n") << manual(2, true) << 0 << unset << unset
            << QStringList{"a=1,4,5", "b=2,0,6", "c=3,0,7"} << QStringList{};
        QTest::newRow("quoted ATF titles")
            << QByteArray("ATF\t1.0\n0\t2\n\"Time (ms)\"\t\"Trace #1 (pA)\"\n1\t2\n") << own() << 0 << unset
            << unset << QStringList{"Time (s)=0.001", "Trace #1 (A)=2e-12"} << QStringList{};
        // The counts 1 and 2 announce one comment line and two columns. The units have a row of
        // their own and are joined to the titles before conversion, so 4 mV reads as 0.004 V.
        QTest::newRow("PAF with quoted titles and a units row")
            << QByteArray("PAF\n1\n2\na comment\n\"Time\"\t\"Vm\"\n\"ms\"\t\"mV\"\n1\t2\n3\t4\n") << own() << 0
            << "a comment" << unset << QStringList{"Time (s)=0.001,0.003", "Vm (V)=0.002,0.004"}
            << QStringList{};
        // A PAF header that does not hold two whole counts is ordinary text.
        QTest::newRow("PAF header of words")
            << QByteArray("PAF\nabc\n1\t2\n3\t4\n") << automatic() << 0 << "PAF" << "abc"
            << QStringList{"=1,3", "=2,4"} << QStringList{};
        QTest::newRow("PAF header with a negative count")
            << QByteArray("PAF\n-5\n2\n1\t2\n3\t4\n") << automatic() << 0 << "PAF" << "-5\n2"
            << QStringList{"=1,3", "=2,4"} << QStringList{};
        QTest::newRow("lone PAF line") << QByteArray("PAF\n") << automatic() << 0 << unset << unset
                                       << QStringList{"PAF=0"} << QStringList{};
        QTest::newRow("micro sign in UTF-8")
            << QByteArray("I (\xc2\xb5" "A)\n1\n") << manual(1, true, false) << 0 << unset << unset
            << QStringList{QString::fromUtf8("I (\xc2\xb5" "A)=1")} << QStringList{};
        // A lone byte b5 is not valid UTF-8, so the title has to be read as Latin-1 and come out
        // equal to the row above.
        QTest::newRow("micro sign in Latin-1")
            << QByteArray("I (\xb5" "A)\n1\n") << manual(1, true, false) << 0 << unset << unset
            << QStringList{QString::fromUtf8("I (\xc2\xb5" "A)=1")} << QStringList{};
        QTest::newRow("units are cut and converted")
            << QByteArray("I (\xb5" "A)\n2\n") << own() << 0 << unset << unset << QStringList{"I (A)=2e-06"}
            << QStringList{};

        {
            // Sparse columns that would need columns x rows zero cells.
            const QByteArray wide = QByteArray("1\t").repeated(5000) + "1\n";
            // There are 5001 columns and 5002 lines, which makes 25015002 cells if all are filled,
            // against 15002 values in the text. The second wide line is what forces the short
            // columns to full length.
            QTest::newRow("sparse columns beyond memory")
                << wide + repeated("1\n", 5000) + wide << manual(1, false) << -1 << unset << unset
                << QStringList{} << QStringList{"Error|Not enough memory to complete command."};
        }

        // Damaged text: the not-text warning, nothing made.
        const auto notText = [&](const char* name, const QByteArray& text, const TextImportOptions& options) {
            QTest::newRow(name) << text << options << -1 << unset << unset << QStringList{}
                                << QStringList{kNotText};
        };
        notText("lone ATF line", "ATF\n", own());
        notText("NUL bytes", QByteArray(16, '\0'), own());
        // 2147483647 is the largest 32-bit int, so adding even 1 to such a count would overflow.
        notText("ATF count near the 32-bit limit", "ATF\t1.0\n2147483647\t2147483647\nx\n1\n", own());
        notText("PAF count near the 32-bit limit", "PAF\n2147483646\n2147483647\nx\n1\n", own());
        // wideLineOverShortLinesHoldsOnlyItsValues starts with the same million tabs, but there
        // numbers follow and the text is read.
        notText("a line of a million delimiters", QByteArray(1000000, '\t'), automatic());
        // The first line then serves as titles, and -5 and 2 become the first row of values.
        QTest::newRow("negative ATF count falls back to the caller's options")
            << QByteArray("ATF\t1.0\n-5\t2\n1\t2\n") << own() << 0 << unset << unset
            << QStringList{"ATF=-5,1", "1.0=2,2"} << QStringList{};
        // No header record is skipped, and a column count of 0 still yields one column, so B and
        // its 2 are dropped.
        QTest::newRow("ATF counts that are not numbers read as 0")
            << QByteArray("ATF\t1.0\nx\ty\nA\tB\n1\t2\n") << own() << 0 << unset << unset
            << QStringList{"A=1"} << QStringList{};
    }

    void extractsColumns()
    {
        QFETCH(QByteArray, text);
        QFETCH(TextImportOptions, options);

        QList<Column*> columns;
        // A length that no extraction can produce; it must still be there after a failed call.
        int length = -7;
        QString comment = QStringLiteral("<unset>");
        QString notes = QStringLiteral("<unset>");
        DataExtractor extractor;
        const int result = extractor.extractDataColumnsFromText(text, options, 200, 10, columns, length,
                                                                comment, notes);
        QTEST(result, "result");
        QTEST(comment, "comment");
        QTEST(notes, "notes");
        QTEST(describe(columns), "columns");
        QTEST(gAlerts, "alerts");
        // A failed call leaves no columns, so longest stays -7 and the last check shows that
        // length kept its old value.
        int longest = result == 0 ? 0 : -7;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            QCOMPARE(columns[i]->index, int(i));
            longest = std::max(longest, int(columns[i]->dataArray->size()));
        }
        QCOMPARE(length, longest);
        qDeleteAll(columns);
    }

    // The range a column is read with is the one measuring its values gives, units applied.
    void columnsKnowTheirRange_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("units scale the range")
            << QByteArray("A (ms)\tB (pA)\n3\t-2\n-1.5\t4\n0\t1e-300\n");
        QTest::newRow("no positive value") << QByteArray("A (ms)\tB\n-1\t-3\n-2\t-4\n");
        // Scaling from ms to s turns the smallest subnormal double into 0, so the smallest
        // positive value has to be the 0.001 of the next row. A minimum merely scaled afterwards
        // would be 0.
        QTest::newRow("the smallest positive lost to the units")
            << QByteArray("A (ms)\n4.9e-324\n1\n");
        // The two zeros compare equal, so the order of comparisons decides which one is kept; the
        // bit comparison in the test notices a difference.
        QTest::newRow("zeros of both signs") << QByteArray("A (mV)\tB\n-0\t0\n0\t-0\n");
        // Every ordering comparison with NaN is false, so a range seeded with the first value
        // could stay NaN.
        QTest::newRow("NaN first") << QByteArray("A (ms)\nnan\n1\n2\n");
        QTest::newRow("one value and equal values") << QByteArray("A (ms)\tB\n5\t7\n\t7\n");
        QTest::newRow("empty cells") << QByteArray("A (ms)\tB (nA)\t C\n1\t\t\n2\t\t-1\n\t5\n");
    }
    void columnsKnowTheirRange()
    {
        QFETCH(QByteArray, text);
        QList<Column *> columns;
        int length = 0;
        QString comment, notes;
        DataExtractor extractor;
        QCOMPARE(extractor.extractDataColumnsFromText(
                     text, own(), 200, 10, columns, length, comment, notes),
            0);
        // The == operator would take -0 for 0 and reject NaN against NaN; comparing bit patterns
        // avoids both.
        const auto bits = [](double x) { return std::bit_cast<quint64>(x); };
        for (Column *column : std::as_const(columns)) {
            double read[3] = {};
            double measured[3] = {};
            // The range left by the extraction has to be fetched before calculateMinMax measures
            // the values anew.
            QVERIFY(column->getMinMax(read[0], read[1]) && column->getMinPositive(read[2]));
            QVERIFY(column->calculateMinMax());
            QVERIFY(
                column->getMinMax(measured[0], measured[1]) && column->getMinPositive(measured[2]));
            for (int i = 0; i < 3; ++i)
                QVERIFY2(bits(read[i]) == bits(measured[i]),
                    qPrintable(QStringLiteral("%1 %2: %3, measured %4")
                                   .arg(column->getTitle())
                                   .arg(i)
                                   .arg(read[i])
                                   .arg(measured[i])));
        }
        qDeleteAll(columns);
    }

    // The million tabs make n + 1 columns but no row of values, as the first column ends up with
    // just the n values of the short lines. Filling all columns to that length would take about
    // 10^12 cells, so a column without values holds a single 0.
    void wideLineOverShortLinesHoldsOnlyItsValues()
    {
        const int n = 1000000;
        QByteArray text(n, '\t');
        text += '\n';
        text += repeated("1\n", n);
        QList<Column*> columns;
        int length = 0;
        QString comment, notes;
        DataExtractor extractor;
        QCOMPARE(extractor.extractDataColumnsFromText(text, own(), 200, 10, columns, length, comment, notes), 0);
        QCOMPARE(columns.size(), n + 1);
        QCOMPARE(length, n);
        QCOMPARE(columns.first()->dataArray->size(), unsigned(n));
        QCOMPARE(columns.last()->dataArray->size(), 1u);
        QCOMPARE(columns.last()->dataArray->at(0), 0.0);
        qDeleteAll(columns);
    }

    void cancelKeepsRowsReadSoFar()
    {
        // Both are static and outlive a test, so they are set before the factory can make a
        // recorder.
        CancellingRecorder::cancelAt = 3000;
        CancellingRecorder::lastValue = -1;
        setTextReadProgressFactory(CancellingRecorder::make);
        QByteArray text("A (ms)\tB\n");
        text += repeated("1\t2\n", 5000);
        QList<Column*> columns;
        int length = 0;
        QString comment, notes;
        DataExtractor extractor;
        QCOMPARE(extractor.extractDataColumnsFromText(text, own(), 200, 10, columns, length, comment, notes), 0);
        // Polled every 1000 values: the cancel pressed at 3000 is seen after value 4000.
        QCOMPARE(CancellingRecorder::lastValue, 3000);
        QCOMPARE(describe({columns[0]}).first().section('=', 0, 0), QStringLiteral("A (s)"));
        // 4000 values fill 2000 rows of two, and one more value reaches the first column before
        // reading stops. Cancelling still counts as success, with result 0 and no alert.
        QCOMPARE(columns[0]->dataArray->size(), 2001u);
        QCOMPARE(columns[1]->dataArray->size(), 2000u);
        QCOMPARE(length, 2001);
        QVERIFY(gAlerts.isEmpty());
        qDeleteAll(columns);
    }

    void readsLinesAndFields()
    {
        // The explicit length keeps the NUL byte and what follows it, where a plain C string would
        // end.
        const QByteArray text("a\tb\nc\0d\ne", 9);
        qsizetype position = 0;
        QCOMPARE(DataExtractor::readWord(text, position, '\n', '\t'), QByteArray("a"));
        QCOMPARE(DataExtractor::readWord(text, position, '\n', '\t'), QByteArray("b"));
        // The line is cut at its NUL, yet the position moves on past d to the next line; otherwise
        // d would come out as a line of its own.
        QCOMPARE(DataExtractor::readLine(text, position, '\n'), QByteArray("c"));
        QCOMPARE(DataExtractor::readLine(text, position, '\n'), QByteArray("e"));
        QCOMPARE(position, text.size());
        // Reading the last line leaves the position at the end of the text, which is still valid.
        // Only a further read sets it to -1, where it stays, and this tells an empty field from
        // the end of the text.
        QCOMPARE(DataExtractor::readLine(text, position, '\n'), QByteArray());
        QCOMPARE(position, qsizetype(-1));
        QCOMPARE(DataExtractor::readWord(text, position, '\n', '\t'), QByteArray());
        QCOMPARE(position, qsizetype(-1));
    }
};

QTEST_GUILESS_MAIN(TestDataExtractor)
#include "tst_dataextractor.moc"
