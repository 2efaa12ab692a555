/*
 * Tests the file-reading program from outside: each test prepares a file, runs the program on it
 * through readFile and checks the exit code and the JSON summary on standard output. Expected
 * values come from the fixtures' parameters or, for the sample recording, from a separate parse of
 * the file's text. Files must be closed before the run so that the child process sees all their
 * bytes. A readable file gives exit code 0 and result 0, an unrecognized one exit code 1 with a
 * message on standard error.
 */
#include "AbfFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "IgorFixtures.h"
#include "KaleidaGraphFixtures.h"
#include "Setup2Fixtures.h"
#include "support/TestData.h"

namespace {

struct Run {
    // Stays -1 if the program does not start or finish in time, so a comparison with 0 or 1 fails.
    int exitCode = -1;
    QJsonObject output;
    QByteArray errors;
};

// Arguments go to the program as a list without a shell, so paths with blanks need no quoting.
// Output that is not a JSON object gives an empty one, whose absent keys read as 0 or empty text.
Run readFile(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(READ_FILE_PROGRAM), arguments);
    Run run;
    // Waits at most 60 seconds; on a timeout the QProcess destructor ends the child.
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.output = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    run.errors = process.readAllStandardError();
    return run;
}

} // namespace

class TestReadFile : public QObject {
    Q_OBJECT
private slots:
    void summarisesTheSampleRecording()
    {
        const QString path = QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf/18702001-step.atf");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            SKIP_WITHOUT_TESTDATA("sample recordings are not present");
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The second line of an ATF file holds the number of header records and of columns. The
        // records follow from index 2, the column titles stand at 2 + records and the data start
        // at 3 + records.
        const QList<QByteArray> counts = lines[1].split('\t');
        const int records = counts[0].trimmed().toInt();
        const int columnCount = counts[1].trimmed().toInt();
        const QList<QByteArray> firstRow = lines[3 + records].trimmed().split('\t');
        int dataLines = 0;
        // Blank lines, such as the one after the final line break, are not data points.
        for (qsizetype i = 3 + records; i < lines.size(); ++i)
            dataLines += lines[i].trimmed().isEmpty() ? 0 : 1;

        const Run run = readFile({path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output["file"].toString(), path);
        QCOMPARE(run.output["kind"].toString(), QStringLiteral("ATF "));
        QCOMPARE(run.output["result"].toInt(), 0);
        QCOMPARE(run.output["traces"].toInt(), columnCount - 1);
        // A group per signal of the header's "Signals=" record, each with that signal's columns.
        QMap<QByteArray, int> columnsOfSignal;
        // Kept beside the map because QMap sorts by key, while groups are expected in the order
        // their signals first appear.
        QList<QByteArray> signalOrder;
        for (int i = 3; i < 2 + records; ++i) {
            const QList<QByteArray> fields = lines[i].trimmed().split('\t');
            if (fields.first() != "\"Signals=\"")
                continue;
            // The record names a signal once per data column, so the number of repeats is the
            // number of traces in that signal's group.
            for (const QByteArray& name : fields.mid(1)) {
                if (!signalOrder.contains(name))
                    signalOrder << name;
                ++columnsOfSignal[name];
            }
        }
        QCOMPARE(run.output["groups"].toInt(), int(signalOrder.size()));
        const QJsonArray groups = run.output["groupList"].toArray();
        QCOMPARE(groups.size(), signalOrder.size());
        for (qsizetype g = 0; g < groups.size(); ++g) {
            // Group numbers count from 1.
            QCOMPARE(groups[g].toObject()["group"].toInt(), int(g) + 1);
            QCOMPARE(groups[g].toObject()["traces"].toInt(), columnsOfSignal[signalOrder[g]]);
        }
        // The first column's step, in seconds.
        const double step = lines[4 + records].split('\t')[0].toDouble() - firstRow[0].toDouble();
        // The tolerance is relative to the step, as subtracting two times read from decimal text
        // leaves a small rounding error.
        QVERIFY(qAbs(run.output["sampleInterval"].toDouble() - step) < 1e-9 * step);
        const QJsonArray columns = run.output["columns"].toArray();
        QCOMPARE(columns.size(), columnCount);
        const QJsonObject time = columns[0].toObject();
        QCOMPARE(time["title"].toString(), QStringLiteral("Time"));
        QCOMPARE(time["units"].toString(), QStringLiteral("s"));
        QCOMPARE(time["points"].toInt(), dataLines);
        QCOMPARE(time["first"].toArray().size(), 3);
        QCOMPARE(time["first"].toArray()[0].toDouble(), firstRow[0].toDouble());
        QCOMPARE(time["last"].toArray().size(), 3);
        QVERIFY(run.errors.isEmpty());
    }

    void readsTheBinaryTableFormats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("lastTitle");
        const QByteArray wave = igor::record(igor::rampWave(5, false));
        // The file holds a single wave, yet two columns are expected: an X column comes first and
        // the wave second.
        QTest::newRow("Igor wave") << "ramp.ibw" << wave << QStringList{} << "BWAV" << "ramp";
        QTest::newRow("Igor experiment") << "ramp.pxp" << igor::packed(3, wave, false) << QStringList{} << "IGsU"
                                         << "ramp";
        QTest::newRow("KaleidaGraph") << "table.qda" << kaleida::file(12, {{0, {1, 2}, {}, "x"}, {2, {3, 4}, {}, "y"}})
                                      << QStringList{} << "QDAT" << "y";
        // This name has no extension to tell the format, so the kind is passed explicitly.
        QTest::newRow("Setup2") << "recording" << setup2::file(1, 1000, 10, {"Vm"}) << QStringList{"--kind", "RBIN"}
                                << "RBIN" << "Vm";
    }

    void readsTheBinaryTableFormats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        // The path goes last, after any options of the row.
        const Run run = readFile(arguments << file.fileName());
        QCOMPARE(run.exitCode, 0);
        QTEST(run.output["kind"].toString(), "kind");
        QCOMPARE(run.output["result"].toInt(), 0);
        const QJsonArray columns = run.output["columns"].toArray();
        QCOMPARE(columns.size(), 2);
        QTEST(columns[1].toObject()["title"].toString(), "lastTitle");
    }

    void readsAbfRecordings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("warnings");
        abf2::Builder b;
        b.episodes = 3;
        b.channels = {abffix::channel(0, 0), abffix::channel(1, 1, "Vm", "mV")};
        QTest::newRow("ABF 1.x") << abffix::abf1(b) << QStringList{};
        QTest::newRow("ABF 2") << b.build() << QStringList{};
        // Two channels of 16-bit samples, 100 points a sweep: cut 50 points into sweep 3.
        QTest::newRow("ABF 2 cut inside its last sweep")
            << b.build().left(int(b.dataOffset()) + 250 * 4)
            << QStringList{"recording.abf: the file ends 0.005 s into sweep 3 of 3 sweeps of 0.01 s; the rest is "
                           "missing"};
    }

    void readsAbfRecordings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, warnings);
        QTemporaryDir dir;
        const QString path = dir.filePath("recording.abf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        const Run run = readFile({path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output["kind"].toString(), QStringLiteral("ABF "));
        QCOMPARE(run.output["result"].toInt(), 0);
        // Three sweeps of two channels give 2 groups, 6 traces and, with the time column, 7
        // columns. The cut recording must report the same numbers, its loss showing only in the
        // warning.
        QCOMPARE(run.output["groups"].toInt(), 2);
        QCOMPARE(run.output["traces"].toInt(), 6);
        QCOMPARE(run.output["columns"].toArray().size(), 7);
        QVERIFY(qAbs(run.output["sampleInterval"].toDouble() - 1e-4) < 1e-12);
        // Checked separately because an absent key would also turn into an empty list and match
        // the rows without warnings.
        QVERIFY(run.output["warnings"].isArray());
        QCOMPARE(run.output["warnings"].toVariant().toStringList(), warnings);
    }

    void unknownKindFailsWithItsMessage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.pict");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\t2\n");
        file.close();

        const Run run = readFile({path});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.output["result"].toInt(), 10);
        QCOMPARE(run.output["columns"].toArray().size(), 0);
        // True only for an explicit JSON null; an absent key would be undefined and fail here.
        QVERIFY(run.output["sampleInterval"].isNull());
        QVERIFY(run.errors.contains("This file is not in a recognized format."));

        // The same file is readable once the kind is given: --kind overrides the extension, and
        // the tab separates two columns.
        const Run asText = readFile({"--kind", "vplt", path});
        QCOMPARE(asText.exitCode, 0);
        QCOMPARE(asText.output["kind"].toString(), QStringLiteral("vplt"));
        QCOMPARE(asText.output["columns"].toArray().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestReadFile)
#include "tst_readfile.moc"
