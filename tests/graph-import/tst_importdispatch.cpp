/*
 * Checks how a document reads and writes through the reader or writer chosen by its four-character
 * kind, and which alerts the user would see. Data rows feed small byte images, some of them cut
 * short, into a temporary file and compare the result code, the column count and the full alert
 * list. Further tests map result codes to alert texts, save a small two-column document and read
 * it back, and check kinds that refuse to write. A warning handler puts alerts in one shared list,
 * so that list has to be emptied and the handler installed before each test row.
 */
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/ImportPreferences.h"
#include "ChartFixtures.h"
#include "IgorFixtures.h"
#include "KaleidaGraphFixtures.h"
#include "Setup2Fixtures.h"
#include "TlcTestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Shared by the handler and the tests. It has to live outside the test class because recordAlert
// is a free function that gets only the caption and the text.
QStringList gAlerts;

// Joins caption and text with a bar, so one string comparison covers both. An alert captioned
// Warning with text T is stored as "Warning|T".
void recordAlert(const QString& caption, const QString& text)
{
    gAlerts << caption + QLatin1Char('|') + text;
}

const QString kUnrecognised = QStringLiteral(
    "Warning|This file is not in a recognized format. \nThe file name may have an incorrect extension.");
const QString kNotText = QStringLiteral(
    "Warning|Text data that is to be graphed must be organized \nas columns of numbers separated by tabs or "
    "commas. \nColumn headers ( for example \"Time (ms)\" ) are optional.");

// Sizes the array from the list before filling it, so each index passed to set() lies within the
// allocated length. The caller receives a raw pointer and hands it to a column.
Variable* doubles(const QList<double>& values)
{
    auto* data = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        data->set(unsigned(i), values[i]);
    return data;
}

// Time (s) 0, 0.5 and Vm (V) -1, 2 with one trace.
void fill(GraphDocument& document)
{
    // The x column goes in first, which puts Vm (V) at index 1. The read-back checks in
    // writesByKind depend on that order.
    auto* x = new XColumn(doubles({0.0, 0.5}));
    x->setTitleAndUnits("Time (s)");
    document.appendXColumn(x);
    auto* y = new Column(doubles({-1.0, 2.0}));
    y->setTitleAndUnits("Vm (V)");
    document.appendColumn(y);
    document.createDefaultTraces();
    document.createDefaultGroups();
}

} // namespace

// Qt Test runs a slot whose name ends in _data first and then calls the slot of the same name
// without the suffix once per row. The two names must stay paired, or the rows are not used.
class TestImportDispatch : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row, not just once per test function, so alerts from one row cannot
    // show up in the next.
    void init()
    {
        gAlerts.clear();
        GraphDocument::setWarningHandler(recordAlert);
    }
    // Runs after a row even when a check has failed and returned early. Resetting the preferences
    // here undoes the dialog bypass that readsByKind switches on, so later tests start from the
    // defaults.
    void cleanup()
    {
        GraphDocument::setWarningHandler(nullptr);
        importPreferences() = ImportPreferences();
    }

    void readsByKind_data()
    {
        // The names and types declared here must match the QFETCH and QTEST uses in readsByKind; a
        // mismatch shows up only when the test runs, not at compile time.
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("alerts");

        QTest::newRow("unknown kind") << QByteArray("PICT") << QByteArray("1\t2\n") << 10 << 0
                                      << QStringList{kUnrecognised};
        // The four bytes are the same as in the row above, yet the expected code is 3 with no
        // alert instead of 10 with one. The kind decides the outcome, not the content alone.
        QTest::newRow("KaleidaGraph header that fails its test shows nothing")
            << QByteArray("QDAT") << QByteArray("1\t2\n") << 3 << 0 << QStringList{};
        QTest::newRow("damaged native file shows its own alert once")
            << QByteArray("vplx") << QByteArray("not a graph") << 10 << 0 << QStringList{kUnrecognised};
        // The second line, 0 and 2, announces no optional header records and two data columns,
        // which matches the titles A and B and the expected column count of 2.
        QTest::newRow("ATF") << QByteArray("ATF ") << QByteArray("ATF\t1.0\n0\t2\nA\tB\n1\t2\n") << 0 << 2
                             << QStringList{};
        QTest::newRow("own tab text") << QByteArray("vplt") << QByteArray("A\tB\n1\t2\n") << 0 << 2
                                      << QStringList{};
        QTest::newRow("legacy own tab text") << QByteArray("VpLT") << QByteArray("A\tB\n1\t2\n") << 0 << 2
                                             << QStringList{};
        QTest::newRow("other text") << QByteArray("txt ") << QByteArray("1,2\n3,4\n") << 0 << 2 << QStringList{};
        // Code -1 has no alert text of its own, as the cancelled row in alertsOfReadResults_data
        // shows, so this message cannot be derived from the result code.
        QTest::newRow("unreadable text warns once and opens nothing")
            << QByteArray("ATF ") << QByteArray("ATF\n") << -1 << 0 << QStringList{kNotText};
        const QByteArray chart = chart::twoChannelsTwoBlocks().dataFork();
        QTest::newRow("Chart: time and two channels") << QByteArray("CRec") << chart << 0 << 3 << QStringList{};
        // Keeps only the first 30 bytes of the image that the previous row reads in full. The
        // result is -1 as for unreadable text, but here the alert list must stay empty.
        QTest::newRow("damaged Chart file opens nothing and says nothing")
            << QByteArray("CRec") << chart.left(30) << -1 << 0 << QStringList{};
        const QByteArray tlc = encodeTlcFile(tlctest::header(1, 300), tlctest::channels(500, 2), true);
        QTest::newRow("Tecella: time and two channels") << QByteArray("TLC ") << tlc << 0 << 3 << QStringList{};
        QTest::newRow("damaged Tecella file warns once and adds nothing")
            << QByteArray("TLC ") << tlc.left(40) << 8 << 0
            << QStringList{QStringLiteral("Warning|Error while reading a Tecella format file. \nThe file may be "
                                          "damaged or incomplete.")};
        // One wave image serves three rows: whole, cut to 100 bytes, and packed inside an
        // experiment. Changing the fixture therefore affects all of them.
        const QByteArray wave = igor::record(igor::rampWave(2, true));
        QTest::newRow("Igor wave: time and the wave") << QByteArray("BWAV") << wave << 0 << 2 << QStringList{};
        QTest::newRow("Igor wave without values") << QByteArray("BWAV") << wave.left(100) << 10 << 0
                                                  << QStringList{kUnrecognised};
        QTest::newRow("Igor experiment") << QByteArray("IGsU") << igor::packed(3, wave) << 0 << 2 << QStringList{};
        QTest::newRow("Igor experiment without a wave")
            << QByteArray("IGsU") << igor::packed(1, igor::variables(2, {"a"})) << 5 << 0
            << QStringList{"Warning|Error while reading an Igor Packed format file. \nThe file may be damaged or "
                           "incomplete. "};
        // The same table is read whole for code 0 and cut to 600 bytes for code 11, so only the
        // missing tail separates the two rows.
        const QByteArray table = kaleida::file(12, {{0, {1, 2}, {}, "x"}, {2, {3, 4}, {}, "y"}});
        QTest::newRow("KaleidaGraph") << QByteArray("QDAT") << table << 0 << 2 << QStringList{};
        QTest::newRow("KaleidaGraph table cut short")
            << QByteArray("QDAT") << table.left(600) << 11 << 0
            << QStringList{"Warning|Reached the end of the file earlier than expected. \nThe file may be damaged "
                           "or incomplete."};
        QTest::newRow("Setup2") << QByteArray("RBIN") << setup2::file(2, 1000, 10) << 0 << 3 << QStringList{};
    }

    void readsByKind()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, bytes);
        importPreferences().fBypassTextImportDialog = true; // other text reads the saved options unasked
        QTemporaryDir dir;
        QFETCH(QStringList, alerts);
        QFile file(dir.filePath("data.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Closing and reopening flushes the bytes to disk and starts the reader at position 0 with
        // read access.
        QVERIFY(file.open(QIODevice::ReadOnly));

        GraphDocumentImport document(fourCharCodeFromString(QString::fromLatin1(kind)));
        QTEST(document.readData(file), "result");
        // QTEST looks up the expected value as the type of its first argument, so the cast has to
        // agree with the int column declared in the data function.
        QTEST(int(document.columns.size()), "columns");
        // A failed read names the file, extension included, before the format's message.
        for (QString& alert : alerts)
            alert.insert(alert.indexOf(QLatin1Char('|')) + 1, QStringLiteral("The file 'data.bin' could not be read.\n\n"));
        // Compares the whole list, so a missing, repeated or reordered alert fails. For a Warning
        // entry the bar is at index 7 and the file name sentence was inserted at 8, directly after
        // it. Rows that expect no alerts leave the loop with nothing to change.
        QCOMPARE(gAlerts, alerts);
    }

    void alertsOfReadResults_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("Setup2") << 4 << QStringList{"Warning|Error while reading a Setup2 format file. \nThe file "
                                                    "may be damaged or incomplete."};
        QTest::newRow("Igor packed, trailing blank")
            << 5 << QStringList{"Warning|Error while reading an Igor Packed format file. \nThe file may be damaged "
                                "or incomplete. "};
        QTest::newRow("ABF") << 7 << QStringList{"Warning|Error while reading an ABF format file. \nThe file may be "
                                                 "damaged or incomplete."};
        QTest::newRow("Tecella") << 8 << QStringList{"Warning|Error while reading a Tecella format file. \nThe file "
                                                     "may be damaged or incomplete."};
        QTest::newRow("memory, from the base table")
            << 6 << QStringList{"Error|Not enough memory to complete command."};
        // Codes 6 and 2009 are different numbers that must lead to the same memory message.
        QTest::newRow("ABF column storage") << 2009 << QStringList{"Error|Not enough memory to complete command."};
        QTest::newRow("unknown format") << 10 << QStringList{kUnrecognised};
        QTest::newRow("cancelled shows nothing") << -1 << QStringList{};
    }

    void alertsOfReadResults()
    {
        QFETCH(int, code);
        GraphDocumentImport document(fourCharCode("ABF "));
        // Calls the alert step directly without reading a file, so the expected texts carry no
        // file name sentence, unlike those in readsByKind.
        document.AlertDialog(short(code));
        QTEST(gAlerts, "alerts");
    }

    void writesByKind_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("legacy own tab text is saved natively") << QByteArray("VpLT") << QByteArray("vplx");
        QTest::newRow("native") << QByteArray("vplx") << QByteArray("vplx");
        // Values are written with 14 decimals in exponent form, so the second row of the sample
        // document, 0.5 and 2, becomes 5.00000000000000e-01 and 2.00000000000000e+00.
        QTest::newRow("own tab text")
            << QByteArray("vplt")
            << QByteArray("Time (s)\tVm (V)\n0.00000000000000e+00\t-1.00000000000000e+00\n"
                          "5.00000000000000e-01\t2.00000000000000e+00\n");
        // Only the beginning of the output is fixed. The text stops right after
        // "SignalsExported=", so whatever follows is left to the read-back check.
        QTest::newRow("ATF") << QByteArray("ATF ")
                             << QByteArray("ATF\t1.0\r\n5\t2\r\n\"AcquisitionMode=Gap Free\"\r\n\"Comment=\"\r\n"
                                           "\"Notes=\"\r\n\"SignalsExported=");
        QTest::newRow("KaleidaGraph") << QByteArray("QDAT") << QByteArray::fromHex("000c0002000e03020005");
    }

    void writesByKind()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, start);
        QTemporaryDir dir;
        const QString path = dir.filePath("out");
        GraphDocumentImport document(fourCharCodeFromString(QString::fromLatin1(kind)));
        fill(document);
        // Must succeed before the file is opened below; a nonzero code ends the row here.
        QCOMPARE(document.save(path), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().startsWith(start), kind.constData());

        // Whatever was written reads back through the kind it is saved as.
        const quint32 readKind = document.isVespolarType() ? fourCharCode("vplx") : document.typeCode;
        // The readAll() above left the position at the end, so without this rewind the reader
        // would find no bytes.
        QVERIFY(file.seek(0));
        GraphDocumentImport back(readKind);
        QCOMPARE(back.readData(file), 0);
        QCOMPARE(back.columns.size(), 2);
        QCOMPARE(back.columns[1]->fullTitle(), QStringLiteral("Vm (V)"));
        QCOMPARE(back.columns[1]->dataArray->at(1), 2.0);
        QVERIFY(gAlerts.isEmpty());
    }

    void kindWithoutWriterWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.ibw");
        GraphDocumentImport document(fourCharCode("BWAV"));
        fill(document);
        // Has to come before save(), and the text must match the emitted message exactly, spelling
        // included. The test also fails if the message never appears.
        QTest::ignoreMessage(QtDebugMsg, "Unknow file type in writeData()");
        QVERIFY(document.save(path) > 0);
        QVERIFY(!QFile::exists(path));
        // Confirms that the temporary directory was really created; otherwise the empty listing
        // checked next would prove nothing. That listing also catches leftovers under other names,
        // not just out.ibw.
        QVERIFY(dir.isValid());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void tecellaIsNotWrittenAndSaysWhy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.tlc");
        GraphDocumentImport document(fourCharCode("TLC "));
        fill(document);
        // The refusal is reported as -1 along with its own alert, whereas a kind without a writer
        // gives a positive code.
        QCOMPARE(document.save(path), -1);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(gAlerts, QStringList{QStringLiteral(
                              "Warning|Tecella TLC files cannot be written. \nChoose another export format.")});
    }

    void importedEventsAreTheTags()
    {
        GraphDocumentImport document(fourCharCode("ABF "));
        QVERIFY(document.importedEventPositions().isEmpty());
        document.tagPositions = {10, 250};
        document.tagComments = {"drug on", "wash"};
        // Reading through a reference to the base class checks that code knowing only
        // GraphDocument gets the tags, with positions and notes in the same order: 10 goes with
        // "drug on" and 250 with "wash".
        const GraphDocument& base = document;
        QCOMPARE(base.importedEventPositions(), (QList<qint32>{10, 250}));
        QCOMPARE(base.importedEventNotes(), (QList<QString>{"drug on", "wash"}));
    }
};

// Starts a core application without a GUI, so the tests need no display; alerts reach recordAlert
// rather than a window.
QTEST_GUILESS_MAIN(TestImportDispatch)
#include "tst_importdispatch.moc"
