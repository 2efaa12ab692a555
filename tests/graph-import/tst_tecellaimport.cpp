/*
 * Checks the import of Tecella TLC recordings at two levels: the tlcr_ functions, which work on
 * numbered handles, and readTecella, which turns a file into columns and traces. Files are encoded
 * or hand-built by the tlctest helpers and written into one temporary directory shared by the
 * tests. The handle test has to run first because it expects exact handle numbers. Damaged files
 * must give a read error and no columns, and writing the format must be refused with a warning.
 */
#include "TlcTestFiles.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-import/tlc/TecellaImport.h"
#include "graph-import/tlc/TlcHandles.h"

#include <QtEndian>
#include <QtTest>

namespace {

// Reads path into a fresh document; the result code.
int import(GraphDocument& document, const QString& path)
{
    QFile file(path);
    // The result is not checked here: for an absent path readTecella gets a file that is not open
    // and has to return the error itself, as unreadableFileGivesReadError expects.
    file.open(QIODevice::ReadOnly);
    return readTecella(document, file);
}

} // namespace

class TestTecellaImport : public QObject {
    Q_OBJECT
private slots:
    // Every file the tests write goes into this directory, so nothing else is worth running
    // without it.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void handlesStepPastOpenOnes(); // first: it needs the handle table fresh
    void unknownHandleLeavesOutputs();
    void handBuiltFileImports();
    void rateGivesTimeColumn();
    void channelsBecomeColumnsAndTraces();
    void channelTitles_data();
    void channelTitles();
    void unreadableFileGivesReadError_data();
    void unreadableFileGivesReadError();
    void exportWritesNothing();

private:
    QString tlcFile(const QString& name, const tlc_file_header& header, const tlctest::Channels& data)
    {
        return tlctest::write(m_dir, name, encodeTlcFile(header, data, true));
    }

    // Lives as long as the test object and removes its files at the end. A name used again, like
    // "label.tlc" for each data row, replaces the earlier file.
    QTemporaryDir m_dir;
};

void TestTecellaImport::handlesStepPastOpenOnes()
{
    // The file does not exist, yet opening returns 0 and hands out a number, so a successful open
    // says nothing about the file.
    const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("missing.tlc")));
    int first = 0;
    int second = 0;
    int third = 0;
    QCOMPARE(tlcr_open(&first, path.constData()), 0);
    QCOMPARE(tlcr_open(&second, path.constData()), 0);
    QCOMPARE(tlcr_close(first), 0);
    QCOMPARE(tlcr_open(&third, path.constData()), 0);
    // Closing handle 1 while 2 is open does not make 1 the next number; the third open gets 3. The
    // numbers hold only if no earlier test has opened a handle.
    QCOMPARE(QList<int>({first, second, third}), QList<int>({1, 2, 3}));
    tlcr_close(second);
    tlcr_close(third);
}

// Outputs are filled with marker values first, so a write by a failing call would show. Handles
// that are too high, negative and zero are all refused with -1.
void TestTecellaImport::unknownHandleLeavesOutputs()
{
    tlcr_info info;
    info.channels = 77;
    QCOMPARE(tlcr_get_info(999, &info), -1);
    QCOMPARE(info.channels, quint16(77));
    char label[4] = {'x', 'x', 'x', 'x'};
    QCOMPARE(tlcr_get_channel_label(999, 0, label, sizeof label), -1);
    QCOMPARE(label[0], 'x');
    double value = 5.0;
    QCOMPARE(tlcr_get_channel_scale(-3, 0, &value), -1);
    QCOMPARE(tlcr_read_d(0, 0, 0, 1, &value), -1);
    QCOMPARE(value, 5.0);
    // Closing is the exception: an unknown handle gives 0, not an error.
    QCOMPARE(tlcr_close(999), 0);
}

// Labels of up to two letters get their unit from the scale: above 1e-6 volts, else amperes.
void TestTecellaImport::handBuiltFileImports()
{
    GraphDocument document(fourCharCode("TLC "));
    QCOMPARE(import(document, tlctest::write(m_dir, QStringLiteral("hand.tlc"), tlctest::handBuiltVersion0())), 0);
    XColumn* time = document.xColumns.value(0);
    QVERIFY(time);
    // The first sample lies one interval after zero, so the first time equals the step.
    QCOMPARE(time->dataArray->at(0), 1e-4);
    QCOMPARE(time->deltaX(), 1e-4);
    QCOMPARE(document.longestColumnLength, 5);
    QCOMPARE(document.columns.size(), 3);
    const QList<QString> titles {QStringLiteral("I"), QStringLiteral("Vm")};
    const QList<QString> units {QStringLiteral("A"), QStringLiteral("V")};
    const QList<double> scales {1e-12, 1e-3};
    const QList<QList<short>> counts {{100, 103, 101, -300, -310}, {-2, -2, 5, 7, 7}};
    for (int c = 0; c < 2; ++c) {
        const Column* column = document.columns.at(1 + c);
        QCOMPARE(column->getTitle(), titles[c]);
        QCOMPARE(column->getUnits().unit, units[c]);
        QCOMPARE(int(column->dataArray->size()), 5);
        // The column holds the count times its channel's scale: -300 at 1e-12 reads as -3e-10
        // amperes.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(column->dataArray->at(unsigned(i)), counts[c][i] * scales[c]);
    }
}

void TestTecellaImport::rateGivesTimeColumn()
{
    tlc_file_header header = tlctest::header(1, 64);
    // The flag decides how the next field is read: with 1 it is a rate, so 20000 per second gives
    // steps of 1 / 20000 = 50e-6 s; with 0, further down, it is the interval itself.
    header.rateFlag = 1;
    header.intervalOrRate = 20000.0;
    GraphDocument document(fourCharCode("TLC "));
    QCOMPARE(import(document, tlcFile(QStringLiteral("rate.tlc"), header, tlctest::channels(100, 1))), 0);
    XColumn* time = document.xColumns.value(0);
    QVERIFY(time);
    QCOMPARE(time->getTitle(), QStringLiteral("Time"));
    QCOMPARE(time->getUnits().unit, QStringLiteral("s"));
    QCOMPARE(time->dataArray->at(0), 50e-6);
    QCOMPARE(time->dataArray->at(1), 100e-6);
    QCOMPARE(time->deltaX(), 50e-6);

    header.rateFlag = 0;
    header.intervalOrRate = 1e-3;
    QString path = tlcFile(QStringLiteral("interval.tlc"), header, tlctest::channels(10, 1));
    // Read through a handle because the flags telling rate from interval are in tlcr_info, not in
    // the document. The rate is filled in even when the file gives the interval: 1 / 1e-3 = 1000.
    int handle = 0;
    tlcr_open(&handle, QFile::encodeName(path).constData());
    tlcr_info info;
    QCOMPARE(tlcr_get_info(handle, &info), 0);
    tlcr_close(handle);
    QVERIFY(info.intervalGiven && !info.rateGiven);
    QCOMPARE(info.sampleRate, 1000.0);
}

void TestTecellaImport::channelsBecomeColumnsAndTraces()
{
    // The second argument is the number of samples in a frame, so 1000 samples make three full
    // frames and a last one of 100.
    tlc_file_header header = tlctest::header(0, 300);
    tlctest::label(header, {"Imembrane", "Vcmd"}, {2e-12, 1e-3});
    const tlctest::Channels data = tlctest::channels(1000, 2);
    GraphDocument document(fourCharCode("TLC "));
    QCOMPARE(import(document, tlcFile(QStringLiteral("two.tlc"), header, data)), 0);

    QCOMPARE(document.columns.size(), 3);
    QCOMPARE(document.longestColumnLength, 1000);
    QCOMPARE(document.traces.size(), 2);
    for (int c = 0; c < 2; ++c) {
        const Column* column = document.columns[c + 1];
        QCOMPARE(column->index, c + 1);
        QCOMPARE(column->dataArray->size(), 1000u);
        // The first sample, one inside the first frame, and the last, which lies in the short
        // fourth frame since 999 / 300 is 3 and a remainder.
        for (unsigned i : {0u, 37u, 999u})
            QCOMPARE(column->dataArray->at(i), data[size_t(c)][i] * header.scales[size_t(c)]);
        QCOMPARE(document.traces[c]->yColumn, document.columns[c + 1]);
        QCOMPARE(document.traces[c]->xColumn, document.columns[0]);
    }
}

// For short labels the scale decides the unit: 1e-12 is not above 1e-6 and gives amperes, 1e-3
// gives volts. From three letters on, no unit is added.
void TestTecellaImport::channelTitles_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("units");
    QTest::newRow("I in amperes") << QByteArray("I") << 1e-12 << "I" << "A";
    QTest::newRow("V in volts") << QByteArray("V") << 1e-3 << "V" << "V";
    QTest::newRow("two letters get a unit") << QByteArray("Im") << 1e-12 << "Im" << "A";
    QTest::newRow("three letters get none") << QByteArray("Cmd") << 1e-3 << "Cmd" << "";
    // A scale in the label's own units: the column holds base units.
    QTest::newRow("own units kept") << QByteArray("Iout (pA)") << 0.5 << "Iout" << "A";
    QTest::newRow("Latin-1 label") << QByteArray("\xb5V") << 1e-3 << QString::fromLatin1("\xb5V") << "V";
    // A label of 80 bytes comes back as its first 63, and a scale of 1 adds no unit because the
    // label is long.
    QTest::newRow("cut at 63 bytes") << QByteArray(80, 'x') << 1.0 << QString(63, QLatin1Char('x')) << "";
}

void TestTecellaImport::channelTitles()
{
    QFETCH(QByteArray, label);
    QFETCH(double, scale);
    QFETCH(QString, title);
    QFETCH(QString, units);
    tlc_file_header header = tlctest::header(1, 100);
    tlctest::label(header, {label.toStdString()}, {scale});
    GraphDocument document(fourCharCode("TLC "));
    QCOMPARE(import(document, tlcFile(QStringLiteral("label.tlc"), header, tlctest::channels(10, 1))), 0);
    const Column* column = document.columns.value(1);
    QVERIFY(column);
    QCOMPARE(column->getTitle(), title);
    QCOMPARE(column->getUnits().convertToString(false), units);
    // Here the scale 0.5 counts in pA, so a sample is multiplied by 0.5 and by 1e-12 to reach
    // amperes.
    if (label.contains("(pA)"))
        QCOMPARE(column->dataArray->at(1), tlctest::channels(10, 1)[0][1] * 0.5e-12);
}

void TestTecellaImport::unreadableFileGivesReadError_data()
{
    // An intact file of two channels with 250 samples in frames of 100; the last two rows damage
    // copies of it.
    const QByteArray sound = encodeTlcFile(tlctest::header(0, 100), tlctest::channels(250, 2), true);
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a TLC file") << QByteArray("TLCavX plain text, not a recording");
    QByteArray noChannels = encodeTlcFile(tlctest::header(0, 100), {}, true);
    QTest::newRow("no channel") << noChannels;
    // Two channels are present, but both are empty.
    QByteArray noSamples = encodeTlcFile(tlctest::header(0, 100), tlctest::Channels(2), true);
    QTest::newRow("no sample") << noSamples;
    QByteArray damagedFrame = sound;
    // The 8 bytes at 31 give the position of the index, and the 8 bytes at 12 into the index give
    // the position of the second frame. The replacement below swaps 5 bytes for 5, so the
    // positions in the index stay valid and only the frame's content is wrong.
    const qsizetype frame1 = qsizetype(qFromLittleEndian<quint64>(
        sound.constData() + qFromLittleEndian<quint64>(sound.constData() + 31) + 12));
    // First sample 0, method 0, width 1, an 8-bit count of 255: more than the frame's 100.
    damagedFrame.replace(frame1 + 8, 5, QByteArray::fromHex("0000007fc0"));
    QTest::newRow("a frame that does not decode") << damagedFrame;
    QByteArray truncated = sound;
    truncated.truncate(sound.size() - 40); // the index survives only partly
    QTest::newRow("index cut short") << truncated;
}

void TestTecellaImport::unreadableFileGivesReadError()
{
    QFETCH(QByteArray, bytes);
    GraphDocument document(fourCharCode("TLC "));
    QCOMPARE(import(document, tlctest::write(m_dir, QStringLiteral("bad.tlc"), bytes)), kTecellaReadError);
    // The second frame is bad while the first is intact, so this also shows that no partly read
    // columns are left behind.
    QVERIFY(document.columns.isEmpty());

    GraphDocument missing(fourCharCode("TLC "));
    QCOMPARE(import(missing, m_dir.filePath(QStringLiteral("absent.tlc"))), kTecellaReadError);
}

void TestTecellaImport::exportWritesNothing()
{
    GraphDocument document(fourCharCode("TLC "));
    QFile file(m_dir.filePath(QStringLiteral("export.tlc")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QStringList shown;
    // The warning goes to the function passed in, so the test collects it locally and needs no
    // document-wide handler.
    QCOMPARE(writeTecella(file, [&](const QString& caption, const QString& text) { shown << caption << text; }), -1);
    file.close();
    QCOMPARE(shown, QStringList({QStringLiteral("Warning"),
                                 QStringLiteral("Tecella TLC files cannot be written. \nChoose another export format.")}));
    // Opening for writing created the file; the refusal must leave it empty.
    QCOMPARE(file.size(), 0);
}

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after it
// for the test to link.
QTEST_GUILESS_MAIN(TestTecellaImport)
#include "tst_tecellaimport.moc"
