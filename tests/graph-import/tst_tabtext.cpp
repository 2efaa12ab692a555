/*
 * Checks reading and writing of delimited text: ATF, the program's own tab text ("vplt") and other
 * text that may go through the import dialog. Most tests write a small file into a temporary
 * directory, read it with readAs and compare columns, traces, groups or alerts; the round trips
 * save a document first and read it back. Preferences, warning handler and asker are process-wide,
 * so a test sets them before the read or save they influence and cleanup restores them. The last
 * test derives its expectations from a sample recording's own text and is skipped when that file
 * is absent.
 */
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/GraphDocument.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/ImportPreferences.h"
#include "graph-import/TextImportOptions.h"
#include "TextFileFixtures.h"
#include "support/FileSizeLimit.h"
#include "support/TestData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace textfixtures;

namespace {

QStringList gAlerts;

void recordAlert(const QString& caption, const QString& text)
{
    gAlerts << caption + QLatin1Char('|') + text;
}

// Builds the data of a test column; the callers hand the result straight to a Column or XColumn
// constructor.
Variable* doubles(const QList<double>& values)
{
    auto* data = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        data->set(unsigned(i), values[i]);
    return data;
}

// Returns the column it was given, so that creating, titling and appending fit in one expression.
// The result is a plain Column pointer even for an XColumn, which is why atfRoundTrip casts it
// back.
Column* titled(Column* column, const QString& title)
{
    column->setTitleAndUnits(title);
    return column;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so the comparison in the calling test fails
    // instead of this helper reporting an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Trace numbers of each group in group order: "1,3|2,4".
QString groupSummary(const GraphDocument& document)
{
    QStringList groups;
    for (const Group* group : document.groups) {
        QStringList traces;
        for (const Trace* trace : group->traces)
            traces << QString::number(trace->traceNumber);
        groups << traces.join(QLatin1Char(','));
    }
    return groups.join(QLatin1Char('|'));
}

// Stands in for the text import dialog: edits the options or cancels.
class FakeAsker : public TextImportAsker {
public:
    // False plays the user pressing Cancel.
    bool accept = true;
    // Counts the calls, so that a test can also prove that no question was asked.
    int asked = 0;
    int delimiterType = 0; // 0: keep
    bool ask(TextImportOptions& options) override
    {
        ++asked;
        // A chosen delimiter goes together with switching automatic detection off;
        // askerEditsAndStoresOptions expects both to arrive in the preferences.
        if (delimiterType) {
            options.automatic = false;
            options.delimiterType = delimiterType;
        }
        return accept;
    }
};

} // namespace

class TestTabText : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        gAlerts.clear();
        GraphDocument::setWarningHandler(recordAlert);
    }
    void cleanup()
    {
        GraphDocument::setWarningHandler(nullptr);
        // The asker is a local object of the test function and is gone by now, so the pointer to
        // it must not stay installed for the next test.
        setTextImportAsker(nullptr);
        importPreferences() = ImportPreferences();
        dataPreferences() = DataPreferences();
    }

    // Each row gives the comment and notes to save, the exact header bytes expected in the file,
    // and the texts expected after reading back. The number opening the header's second line
    // counts the records that follow, so it grows with the lines of notes: two lines give 6, three
    // give 7, and empty notes still write one record and give 5.
    void atfRoundTrip_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("commentBack");
        QTest::addColumn<QString>("notesBack");
        QTest::newRow("two lines of notes")
            << "my comment" << "first line\nsecond line"
            << QByteArray("ATF\t1.0\r\n6\t2\r\n\"AcquisitionMode=Gap Free\"\r\n\"Comment=my comment\"\r\n"
                          "\"Notes=first line\"\r\n\"Notes=second line\"\r\n\"SignalsExported=I\"\r\n"
                          "\"Signals=\"\t\"I\"\r\n")
            << "my comment" << "first line\nsecond line";
        // Text that would break a quoted one-line record is changed on writing: a line break in
        // the comment and a tab in the notes become blanks, and double quotes become single ones.
        // CR LF and a lone CR each end one line of notes, so three records result. The texts read
        // back therefore differ from those saved.
        QTest::newRow("line breaks in comment and CR notes, quotes and tabs")
            << "two\n\"lines\"" << "a\r\nb\rc\td"
            << QByteArray("ATF\t1.0\r\n7\t2\r\n\"AcquisitionMode=Gap Free\"\r\n\"Comment=two 'lines'\"\r\n"
                          "\"Notes=a\"\r\n\"Notes=b\"\r\n\"Notes=c d\"\r\n\"SignalsExported=I\"\r\n"
                          "\"Signals=\"\t\"I\"\r\n")
            << "two 'lines'" << "a\nb\nc d";
        QTest::newRow("no notes")
            << "" << ""
            << QByteArray("ATF\t1.0\r\n5\t2\r\n\"AcquisitionMode=Gap Free\"\r\n\"Comment=\"\r\n\"Notes=\"\r\n"
                          "\"SignalsExported=I\"\r\n\"Signals=\"\t\"I\"\r\n")
            << "" << "";
    }

    void atfRoundTrip()
    {
        QFETCH(QString, comment);
        QFETCH(QString, notes);
        // With conversion on, the microampere column would come back in amperes, and neither its
        // title nor its values would match.
        dataPreferences().autoSI = false;
        const QList<double> time{0.0, 1.0 / 3.0, 0.5};
        // The values have a fraction that rounds, a small negative number and more digits than the
        // file keeps, so the round trip covers sign, exponent and rounding.
        const QList<double> current{1.5, -2.25e-7, 123456.78901234567};
        GraphDocumentImport document(fourCharCode("ATF "));
        document.comment = comment;
        document.notes = notes;
        document.appendXColumn(static_cast<XColumn*>(titled(new XColumn(doubles(time)), "Time (s)")));
        // The literal is split because a hex escape takes every hex digit that follows, and the A
        // would become part of it. The string here is UTF-8 with two bytes for the micro sign; the
        // file is expected to hold the single Latin-1 byte b5.
        document.appendColumn(titled(new Column(doubles(current)), QString::fromUtf8("I (\xc2\xb5" "A)")));
        QTemporaryDir dir;
        const QString path = dir.filePath("out.atf");
        QCOMPARE(document.save(path), 0);

        QFETCH(QByteArray, header);
        const QByteArray bytes = bytesOf(path);
        QVERIFY2(bytes.startsWith(header + "\"Time (s)\"\t\"I (\xb5" "A)\"\r\n"), bytes.left(300).constData());
        // Numbers are written with 15 significant digits, so 123456.78901234567 is rounded to
        // 1.23456789012346e+05.
        QVERIFY(bytes.contains("5.00000000000000e-01\t1.23456789012346e+05\r\n"));
        QVERIFY(bytes.endsWith("\r\n"));

        GraphDocumentImport back(fourCharCode("ATF "));
        QCOMPARE(readAs(back, path), 0);
        QTEST(back.comment, "commentBack");
        QTEST(back.notes, "notesBack");
        QCOMPARE(back.columns.size(), 2);
        QCOMPARE(back.columns[1]->fullTitle(), QString::fromUtf8("I (\xc2\xb5" "A)"));
        QVERIFY(back.columns[0]->isAnXAxisColumn());
        for (int c = 0; c < 2; ++c) {
            const QList<double> expected = c == 0 ? time : current;
            const QList<double> read = valuesOf(back.columns[c]);
            QCOMPARE(read.size(), expected.size());
            // Rounding to 14 decimals of the mantissa changes a value by at most 5e-15 of itself,
            // which the limit of 1e-14 admits. QCOMPARE would let far larger errors pass. For the
            // time 0 the limit is 0 as well, so that value must come back exactly.
            for (qsizetype i = 0; i < read.size(); ++i)
                QVERIFY2(qAbs(read[i] - expected[i]) <= 1e-14 * qAbs(expected[i]), qPrintable(QString::number(i)));
        }
        QCOMPARE(back.traces.size(), 1);
        QVERIFY(gAlerts.isEmpty());
    }

    // The file has as many rows as the longest column. A blank cell keeps its place in the row
    // when written, and on reading it must not lengthen the shorter column with made-up values.
    void shorterColumnsWriteBlankCells()
    {
        GraphDocumentImport document(fourCharCode("vplt"));
        document.appendColumn(titled(new Column(doubles({1, 2, 3})), "a"));
        document.appendColumn(titled(new Column(doubles({1, 2, 3, 4, 5})), "b"));
        QTemporaryDir dir;
        const QString path = dir.filePath("out.vplt");
        QCOMPARE(document.save(path), 0);
        const QList<QByteArray> lines = bytesOf(path).split('\n');
        QCOMPARE(lines.size(), 7); // titles, five rows, and the empty rest after the last line end
        QCOMPARE(lines[4], QByteArray(21, ' ') + "\t4.00000000000000e+00");
        QCOMPARE(lines[5], QByteArray(21, ' ') + "\t5.00000000000000e+00");
        QCOMPARE(document.longestColumnLength, 5);

        GraphDocumentImport back(fourCharCode("vplt"));
        QCOMPARE(readAs(back, path), 0);
        QCOMPARE(valuesOf(back.columns[0]), (QList<double>{1, 2, 3}));
        QCOMPARE(valuesOf(back.columns[1]), (QList<double>{1, 2, 3, 4, 5}));
    }

    void ownTextWithoutTitlesReadsEveryRow()
    {
        // The preference stays off for the read too. The first line is then data, and taking it
        // for titles would lose the 1 and the 4.
        importPreferences().writeTitles = false;
        GraphDocumentImport document(fourCharCode("vplt"));
        document.appendColumn(titled(new Column(doubles({1, 2, 3})), "a"));
        document.appendColumn(titled(new Column(doubles({4, 5, 6})), "b"));
        QTemporaryDir dir;
        const QString path = dir.filePath("out.vplt");
        QCOMPARE(document.save(path), 0);
        QVERIFY(bytesOf(path).startsWith("1.00000000000000e+00\t"));

        GraphDocumentImport back(fourCharCode("vplt"));
        QCOMPARE(readAs(back, path), 0);
        QCOMPARE(back.columns.size(), 2);
        QCOMPARE(valuesOf(back.columns[0]), (QList<double>{1, 2, 3}));
        QCOMPARE(valuesOf(back.columns[1]), (QList<double>{4, 5, 6}));
    }

    void ownTextTitleLineOfBlanksStaysTitles()
    {
        QTemporaryDir dir;
        GraphDocumentImport back(fourCharCode("vplt"));
        // The first line is a lone tab, that is two empty titles. It must be used up as the title
        // line, neither skipped nor read as a row, so each column holds just one value.
        QCOMPARE(readAs(back, writeText(dir, "\t\n1\t2\n")), 0);
        QCOMPARE(valuesOf(back.columns[0]), (QList<double>{1}));
        QCOMPARE(valuesOf(back.columns[1]), (QList<double>{2}));
    }

    // The interval is set to 0.25 for both rows, so the first also shows that the program's own
    // text ignores it. The other kind starts at one interval, not at 0.
    void oneColumnGetsRegularX_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<double>>("x");
        QTest::newRow("own text counts from 1") << "vplt" << QList<double>{1, 2, 3};
        QTest::newRow("other text steps by the sample interval") << "TEXT" << QList<double>{0.25, 0.5, 0.75};
    }

    void oneColumnGetsRegularX()
    {
        QFETCH(QString, kind);
        // Without this the "TEXT" row would go through the import dialog, and no asker is
        // installed here.
        importPreferences().fBypassTextImportDialog = true;
        dataPreferences().yOnlySampleInterval = 0.25;
        QTemporaryDir dir;
        GraphDocumentImport document(fourCharCodeFromString(kind));
        QCOMPARE(readAs(document, writeText(dir, "Vm\n7\n8\n9\n")), 0);
        // The file has a single column; the X column is generated and put in front of it, which
        // makes the file's column the second.
        QCOMPARE(document.columns.size(), 2);
        QVERIFY(document.columns[0]->isAnXAxisColumn());
        QCOMPARE(document.columns[0]->index, 0);
        QTEST(valuesOf(document.columns[0]), "x");
        QCOMPARE(valuesOf(document.columns[1]), (QList<double>{7, 8, 9}));
        QCOMPARE(document.traces.size(), 1);
        QCOMPARE(document.groups.size(), 1);
    }

    // The preference counts columns from 1. With three columns, 2 picks "b", while 0 and 4 lie
    // outside 1 to 3 and fall back to "a".
    void xColumnNumberChoosesTheX_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("xTitle");
        QTest::newRow("0 takes the first") << 0 << "a";
        QTest::newRow("beyond the columns takes the first") << 4 << "a";
        QTest::newRow("in range") << 2 << "b";
    }

    void xColumnNumberChoosesTheX()
    {
        QFETCH(int, number);
        dataPreferences().defaultXColumnNumber = number;
        QTemporaryDir dir;
        GraphDocumentImport document(fourCharCode("vplt"));
        QCOMPARE(readAs(document, writeText(dir, "a\tb\tc\n1\t2\t3\n")), 0);
        QCOMPARE(document.xColumns.size(), 1);
        QTEST(document.xColumns.first()->getTitle(), "xTitle");
        // The two columns not chosen as X give one trace each, also when the X column is not the
        // first.
        QCOMPARE(document.traces.size(), 2);
    }

    void askerCancelLeavesEmptyTabText()
    {
        FakeAsker asker;
        asker.accept = false;
        setTextImportAsker(&asker);
        QTemporaryDir dir;
        GraphDocumentImport document(fourCharCode("TEXT"));
        // A cancelled import returns -1 like refused bytes do, but it raises no alert. The
        // document has already taken the type of the program's own text although nothing was read.
        QCOMPARE(readAs(document, writeText(dir, "1,2\n")), -1);
        QCOMPARE(asker.asked, 1);
        QCOMPARE(document.typeCode, fourCharCode("vplt"));
        QVERIFY(document.columns.isEmpty());
        QVERIFY(gAlerts.isEmpty());
    }

    void askerEditsAndStoresOptions()
    {
        FakeAsker asker;
        // Type 3 splits this file at its semicolons.
        asker.delimiterType = 3;
        setTextImportAsker(&asker);
        QTemporaryDir dir;
        GraphDocumentImport document(fourCharCode("txt "));
        QCOMPARE(readAs(document, writeText(dir, "x;y\n1;2\n3;4\n")), 0);
        QCOMPARE(document.columns.size(), 2);
        QCOMPARE(valuesOf(document.columns[1]), (QList<double>{2, 4}));
        // The options the asker returns are kept as the new preferences, so the next import starts
        // from them.
        QCOMPARE(importPreferences().delimiterType, 3);
        QVERIFY(!importPreferences().autoText);
    }

    void bypassReadsWithoutAsking()
    {
        FakeAsker asker;
        setTextImportAsker(&asker);
        importPreferences().fBypassTextImportDialog = true;
        QTemporaryDir dir;
        GraphDocumentImport document(fourCharCode("TEXT"));
        QCOMPARE(readAs(document, writeText(dir, "1,2\n3,4\n")), 0);
        // The asker would have accepted, so the columns alone could not show that it was left out;
        // the count does.
        QCOMPARE(asker.asked, 0);
        QCOMPARE(document.columns.size(), 2);
        QCOMPARE(document.typeCode, fourCharCode("vplt"));
    }

    // The expected strings are in the form of groupSummary, so "1,3|2,4" means two groups, the
    // first with traces 1 and 3. Trace numbers count the Y columns from 1.
    void groupsBySignalOrUnits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("groups");

        // The second line announces 2 records and 5 columns: the acquisition mode, the "Signals="
        // record each row below adds, then time and four Y columns.
        const QByteArray atf = "ATF\t1.0\n2\t5\n\"AcquisitionMode=Episodic Stimulation\"\n";
        const QByteArray rows = "0\t1\t2\t3\t4\n1\t5\t6\t7\t8\n";
        // "IN 1" comes first in the record, so it forms the first group although "IN 0" sorts
        // before it.
        QTest::newRow("ATF signals, in order of first appearance")
            << "ATF " << atf + "\"Signals=\"\t\"IN 1\"\t\"IN 0\"\t\"IN 1\"\t\"IN 0\"\n"
                   "\"Time (s)\"\t\"Trace #1 (pA)\"\t\"Trace #1 (pA)\"\t\"Trace #2 (pA)\"\t\"Trace #2 (pA)\"\n" + rows
            << "1,3|2,4";
        QTest::newRow("ATF with one signal stays one group whatever the units")
            << "ATF " << atf + "\"Signals=\"\t\"IN 0\"\t\"IN 0\"\t\"IN 0\"\t\"IN 0\"\n"
                   "Time (s)\tA (pA)\tB (mV)\tC (pA)\tD (mV)\n" + rows
            << "1,2,3,4";
        // Two signal names cannot be assigned to four Y columns, so the record is ignored for
        // grouping and pA and mV decide.
        QTest::newRow("ATF signals not one per column: by units")
            << "ATF " << atf + "\"Signals=\"\t\"IN 0\"\t\"IN 1\"\n"
                   "Time (s)\tA (pA)\tB (mV)\tC (pA)\tD (mV)\n" + rows
            << "1,3|2,4";
        // Unit conversion is on here, so both pA and nA end up as amperes. Grouping must look at
        // the units before conversion, or all four traces would share one group.
        QTest::newRow("ATF without signals: by units as written")
            << "ATF " << QByteArray("ATF\t1.0\n0\t5\nTime (s)\tA (pA)\tB (nA)\tC (pA)\tD (nA)\n") + rows
            << "1,3|2,4";
        QTest::newRow("own tab text by units")
            << "vplt" << QByteArray("Time (s)\tVm (mV)\tI (pA)\tVm (mV)\n0\t1\t2\t3\n") << "1,3|2";
        QTest::newRow("other delimited text by units")
            << "TEXT" << QByteArray("Time (ms),I (pA),Vm (mV)\n0,1,2\n1,3,4\n") << "1|2";
        QTest::newRow("one unit: one group")
            << "TEXT" << QByteArray("Time (ms),I (pA),I (pA)\n0,1,2\n1,3,4\n") << "1,2";
        // Numbers in brackets are not units; taking them as such would put each sweep into a group
        // of its own.
        QTest::newRow("numbered titles carry no units")
            << "vplt" << QByteArray("Time\tSweep (1)\tSweep (2)\tSweep (3)\n0\t1\t2\t3\n") << "1,2,3";
        QTest::newRow("no titles") << "TEXT" << QByteArray("0,1,2\n1,3,4\n") << "1,2";
    }

    void groupsBySignalOrUnits()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, text);
        importPreferences().fBypassTextImportDialog = true;
        importPreferences().autoText = true;
        QTemporaryDir dir;
        GraphDocumentImport document(fourCharCodeFromString(kind));
        QCOMPARE(readAs(document, writeText(dir, text)), 0);
        QTEST(groupSummary(document), "groups");
        for (const Group* group : std::as_const(document.groups)) {
            for (const Trace* trace : group->traces) {
                // Membership is recorded twice, in the group's list and in the trace's own number,
                // and the two must agree.
                QCOMPARE(trace->groupNumber, group->groupNumber);
                QVERIFY(!trace->hidden);
            }
        }
        QVERIFY(gAlerts.isEmpty());
    }

    // Each row gives the units in the title, the base units expected after conversion and the
    // factor applied to the value. The rows marked "stays" begin with a letter that is also a
    // prefix, as in mmHg, dB or Pa, but are units as a whole and must not be split.
    void unitsOfTitles_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("baseUnits");
        QTest::addColumn<double>("factor");

        QTest::newRow("mV") << "mV" << "V" << 1e-3;
        QTest::newRow("pA") << "pA" << "A" << 1e-12;
        QTest::newRow("kHz") << "kHz" << "Hz" << 1e3;
        QTest::newRow("mmHg stays") << "mmHg" << "mmHg" << 1.0;
        QTest::newRow("dB stays") << "dB" << "dB" << 1.0;
        QTest::newRow("Pa stays") << "Pa" << "Pa" << 1.0;
        QTest::newRow("kPa") << "kPa" << "Pa" << 1e3;
        QTest::newRow("ppm stays") << "ppm" << "ppm" << 1.0;
        QTest::newRow("mM") << "mM" << "M" << 1e-3;
        QTest::newRow("megohm") << "MOhm" << "Ohm" << 1e6;
        // Only the prefix of the numerator is removed: mV/ms becomes V/ms, and the ms stays.
        QTest::newRow("quotient") << "mV/ms" << "V/ms" << 1e-3;
        QTest::newRow("msec") << "msec" << "s" << 1e-3;
        // The prefix is raised to the power along with the unit: (1e-6)^2 = 1e-12.
        QTest::newRow("power") << "um^2" << "m^2" << 1e-12;
    }

    // The value 8 under "Signal (units)", read in base units; read without conversion and
    // written again, the title is the same text.
    void unitsOfTitles()
    {
        QFETCH(QString, units);
        const QByteArray title = QStringLiteral("Signal (%1)").arg(units).toLatin1();
        QTemporaryDir dir;
        const QString path = writeText(dir, "Time (s)\t" + title + "\n0\t8\n1\t8\n");

        GraphDocumentImport converted(fourCharCode("vplt"));
        QCOMPARE(readAs(converted, path), 0);
        QCOMPARE(converted.columns.size(), 2);
        QTEST(converted.columns[1]->getUnits().convertToString(false), "baseUnits");
        QFETCH(double, factor);
        // The margin is relative because the factors run from 1e-12 to 1e6; for mV the expected
        // value is 0.008.
        QVERIFY(qAbs(converted.columns[1]->dataArray->at(0) - 8 * factor) <= 1e-12 * 8 * factor);

        // Must come after the first read, which needs conversion on. From here the value stays 8
        // and the title has to survive reading and saving unchanged.
        dataPreferences().autoSI = false;
        GraphDocumentImport asWritten(fourCharCode("vplt"));
        QCOMPARE(readAs(asWritten, path), 0);
        QCOMPARE(asWritten.columns[1]->dataArray->at(0), 8.0);
        const QString out = dir.filePath("out.vplt");
        QCOMPARE(asWritten.save(out), 0);
        const QByteArray titleLine = bytesOf(out).split('\n').first();
        QCOMPARE(titleLine, "Time (s)\t" + title);
    }

    // A save that fails midway must report a positive code and leave the file already at that path
    // as it was.
    void failedWriteKeepsPreviousFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.vplt");
        {
            // The inner block closes the file, so its bytes are on disk before save works on the
            // same path.
            QFile previous(path);
            QVERIFY(previous.open(QIODevice::WriteOnly));
            previous.write("previous\n");
        }
        QList<double> many;
        // Each row takes at least 21 bytes, so 20000 rows need about 420000, far beyond the limit
        // of 65536 set below.
        for (int i = 0; i < 20000; ++i)
            many << i;
        GraphDocumentImport document(fourCharCode("vplt"));
        document.appendColumn(titled(new Column(doubles(many)), "a"));

        // The file-size limit cuts the write short.
        int result = 0;
        {
            // The block ends the limit right after the save, before the file is read back.
            FileSizeLimit limit(64 * 1024);
            QVERIFY(limit.active());
            result = document.save(path);
        }

        QVERIFY(result > 0);
        QCOMPARE(bytesOf(path), QByteArray("previous\n"));
    }

    // Bytes that are not text are refused, the warning naming the file and the byte; a read
    // that succeeds with a warning names the file too.
    void warningsNameTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("firstLine");
        QByteArray noise;
        // 73 is odd, so the 256 steps produce each byte value once. The sequence starts 41, 114,
        // 187, 4; the 187 is accepted, and the fourth byte, 0x04, is the first one refused.
        // Positions in the warning count from 1.
        for (int i = 0; i < 256; ++i)
            noise += char((i * 73 + 41) & 0xFF);
        QTest::newRow("random bytes") << noise << -1 << "The file 'data.atf' could not be read: byte 4 (0x04) is not text.";
        // The explicit length is needed because a plain string would end at the NUL. The title
        // line takes 16 bytes and "1", tab, "2" take 3, so the NUL is byte 20.
        QTest::newRow("NUL inside text") << QByteArray("Time (s)\tI (pA)\n1\t2\0\n", 21) << -1
                                         << "The file 'data.atf' could not be read: byte 20 (0x00) is not text.";
        QTest::newRow("non-numeric field") << QByteArray("Time (s)\tI (pA)\n1\tx\n2\t3\n") << 0
                                           << "While reading the file 'data.atf':";
    }

    void warningsNameTheFile()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.atf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out buffered bytes, so the import sees the whole file.
        file.close();
        GraphDocumentImport document(fourCharCode("ATF "));
        QTEST(readAs(document, path), "result");
        QCOMPARE(gAlerts.size(), 1);
        // The alert is "caption|text": the first section drops the caption, the second keeps the
        // text up to its first line break.
        QTEST(gAlerts[0].section(QLatin1Char('|'), 1).section(QLatin1Char('\n'), 0, 0), "firstLine");
    }

    void readsTheSampleRecording()
    {
        const QString path = QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf/18702001-step.atf");
        if (!QFile::exists(path))
            SKIP_WITHOUT_TESTDATA("sample recordings are not present");
        const QList<QByteArray> lines = bytesOf(path).split('\n');
        const QList<QByteArray> counts = lines[1].split('\t');
        const int records = counts[0].trimmed().toInt();
        const int columnCount = counts[1].trimmed().toInt();
        const QList<QByteArray> titles = lines[2 + records].trimmed().split('\t');
        int dataLines = 0;
        // Blank lines, such as the rest after the last line end, are not rows.
        for (qsizetype i = 3 + records; i < lines.size(); ++i)
            dataLines += lines[i].trimmed().isEmpty() ? 0 : 1;
        const QList<QByteArray> firstRow = lines[3 + records].trimmed().split('\t');
        // The "Comment=" record gives the comment; the other records are the notes.
        QString comment;
        QStringList notes;
        for (int i = 2; i < 2 + records; ++i) {
            const QString record = QString::fromLatin1(lines[i].trimmed());
            // The key with its opening quote is 9 characters long; what follows, less the closing
            // quote, is the comment. Other records go into the notes whole, quotes included.
            if (record.startsWith(QLatin1String("\"Comment=")))
                comment = record.mid(9).chopped(1);
            else
                notes << record;
        }

        GraphDocumentImport document(fourCharCode("ATF "));
        QCOMPARE(readAs(document, path), 0);
        QVERIFY(gAlerts.isEmpty());
        QCOMPARE(document.comment, comment);
        QCOMPARE(document.notes, notes.join('\n'));
        QCOMPARE(document.columns.size(), columnCount);
        QCOMPARE(titles.size(), columnCount);
        for (int c = 0; c < columnCount; ++c) {
            // "Name (prefix unit)" with its quotes; the column holds base units.
            QByteArray title = titles[c];
            QVERIFY(title.startsWith('"') && title.endsWith('"'));
            title = title.mid(1, title.size() - 2);
            // The last opening bracket starts the units, so brackets inside a name stay with the
            // name.
            const qsizetype open = title.lastIndexOf(" (");
            const QByteArray name = title.left(open);
            QByteArray units = title.mid(open + 2);
            units.chop(1);
            // Units of two characters lose their first one, and p is the only prefix given a
            // factor: "pA" becomes A with 1e-12, and "s" stays with 1. A recording with other
            // prefixes needs its own factors here.
            const double factor = units.size() == 2 && units[0] == 'p' ? 1e-12 : 1.0;
            const QByteArray base = units.size() == 2 ? units.mid(1) : units;

            const Column* column = document.columns[c];
            QCOMPARE(column->getTitle(), QString::fromLatin1(name));
            QCOMPARE(column->getUnits().convertToString(false), QString::fromLatin1(base));
            QCOMPARE(int(column->dataArray->size()), dataLines);
            const double expected = firstRow[c].toDouble() * factor;
            QVERIFY2(qAbs(column->dataArray->at(0) - expected) <= 1e-12 * qAbs(expected), name.constData());
        }
        QCOMPARE(document.traces.size(), columnCount - 1);

        // One group per signal that the "Signals=" record names for the Y columns, in order
        // of first appearance; the signal's columns are its episodes.
        QStringList signalOfColumn;
        // The record is found among the notes because only the comment was taken out above. Its
        // first field is the key, and the rest name the signals; they keep their quotes, which
        // does no harm as they are only compared with each other.
        for (const QString& record : notes) {
            if (record.startsWith(QLatin1String("\"Signals=\"")))
                signalOfColumn = record.split(QLatin1Char('\t')).mid(1);
        }
        QCOMPARE(signalOfColumn.size(), columnCount - 1);
        QStringList signalNames;
        for (const QString& name : signalOfColumn) {
            if (!signalNames.contains(name))
                signalNames << name;
        }
        QCOMPARE(document.groups.size(), signalNames.size());
        for (qsizetype g = 0; g < signalNames.size(); ++g) {
            // Groups are looked up by number, counted from 1.
            const Group* group = document.groups.value(int(g) + 1);
            QVERIFY(group);
            QList<const Column*> expected;
            for (qsizetype c = 0; c < signalOfColumn.size(); ++c) {
                // Signal c belongs to column c + 1, since column 0 is the X column and has no
                // signal.
                if (signalOfColumn[c] == signalNames[g])
                    expected << document.columns[c + 1];
            }
            QCOMPARE(group->traces.size(), expected.size());
            for (qsizetype e = 0; e < expected.size(); ++e)
                QCOMPARE(group->traces[e]->yColumn, expected[e]);
        }
    }
};

QTEST_GUILESS_MAIN(TestTabText)
#include "tst_tabtext.moc"
