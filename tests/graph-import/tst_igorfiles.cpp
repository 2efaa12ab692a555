/*
 * Checks the reading and writing of Igor binary waves and Igor packed experiments. The first tests
 * work on single headers in byte buffers. Later ones build whole files from igor::Wave fixtures,
 * read them into a GraphDocumentImport and look at its columns, X columns, traces, notes and
 * warnings. The writing tests go the other way: a small document is written to a temporary folder
 * and read back with the same readers. Preferences, the clock and the warning handler are global,
 * so cleanup or the helper that set them puts them back.
 */
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/SeriesArray.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/Clock.h"
#include "framework/FourCharCode.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/IgorRecords.h"
#include "graph-import/ImportPreferences.h"
#include "IgorFixtures.h"
#include "ImportTestHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using igor::Wave;
using importtest::array;
using importtest::column;
using importtest::titles;
using importtest::valuesOf;

// Gives one unchanging time, so the date in a written wave header can be compared with an exact
// number: 86400 seconds for the day plus 100.
class FixedClock : public Clock {
public:
    QDateTime localDateTime() const override { return QDateTime(QDate(1904, 1, 2), QTime(0, 1, 40)); }
};

// Calls the wave reader directly and returns its own result, without the dispatch and warnings
// that readShowing goes through.
int readWave(GraphDocumentImport& document, const QByteArray& bytes)
{
    return importtest::readBytes(document, bytes, &GraphDocumentImport::readIgorBinaryWave);
}

int readExperiment(GraphDocumentImport& document, const QByteArray& bytes)
{
    return importtest::readBytes(document, bytes, &GraphDocumentImport::readIgorExperiment);
}

// X 0, 0.5, 1 as a series, then "Vm (mV)" and the given columns.
void fillSeries(GraphDocument& document, const QList<Column*>& more = {})
{
    // The X column goes in first and gets position 0, "Vm (mV)" gets 1 and the columns in more
    // follow from 2. The four-digit numbers in exported names are these positions.
    auto* x = new XColumn(0.0, 0.5, 3);
    x->setTitleAndUnits("Time (s)");
    document.appendXColumn(x);
    document.appendColumn(column("Vm (mV)", array(VariableType::DoubleArray, {-70, -65.5, 20})));
    for (Column* c : more)
        document.appendColumn(c);
    // Called after the last append, so that numbering, traces and groups take in the extra columns
    // too.
    document.indexColumns();
    document.createDefaultTraces();
    document.createDefaultGroups();
}

// Shared by recordWarning, which has no other place to write to, and readShowing, which clears it
// and copies it out.
QStringList gWarnings;

void recordWarning(const QString&, const QString& text)
{
    gWarnings << text;
}

// Reads the bytes through the document's dispatch; warnings receives what it shows.
int readShowing(GraphDocumentImport& document, const QByteArray& bytes, QStringList& warnings)
{
    gWarnings.clear();
    GraphDocument::setWarningHandler(recordWarning);
    const int result = importtest::readBytes(document, bytes);
    // Removed before returning, so that a warning raised outside this call is not collected.
    GraphDocument::setWarningHandler(nullptr);
    warnings = gWarnings;
    return result;
}

QByteArray writtenExperiment(GraphDocumentImport& document)
{
    // The folder is deleted with dir at the end of the function, which is why the file is returned
    // as bytes. An empty array means that saving or opening failed.
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pxp");
    if (document.save(path) != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestIgorFiles : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Values are compared as stored.
        dataPreferences().autoSI = false;
    }
    // Runs after each test or table row, even one ended by a failed check. The installed clock is
    // a local object of its test, so the global pointer to it has to be cleared.
    void cleanup()
    {
        dataPreferences() = DataPreferences();
        importPreferences() = ImportPreferences();
        Clock::install(nullptr);
    }

    void recordFieldsAreReadAtTheirOffsets_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("big-endian") << true;
        QTest::newRow("little-endian") << false;
    }

    void recordFieldsAreReadAtTheirOffsets()
    {
        QFETCH(bool, bigEndian);
        QByteArray bytes(400, '\0');
        igor::put<qint16>(bytes, 0, 3, bigEndian);
        // The four bytes differ, so reading them in the wrong order gives 0x04030201. The field
        // starts at 2, which is no multiple of 4, so a struct with ordinary padding laid over the
        // bytes would miss it.
        igor::put<qint32>(bytes, 2, 0x01020304, bigEndian);
        // One reader serves all the blocks below, so it has to see each refill of bytes; a copy
        // taken here would go on showing the first contents.
        const Igor::FieldReader in{bytes, bigEndian};
        const Igor::BinHeader1 bin = Igor::readBinHeader1(in, 0);
        QCOMPARE(bin.version, 3);
        QCOMPARE(bin.wfmSize, 0x01020304);

        // Cleared before each header, or values of the last one would show through in fields at
        // other offsets.
        bytes.fill('\0');
        igor::put<qint16>(bytes, 0, 5, bigEndian);
        // A negative number shows that a 16-bit field is widened with its sign.
        igor::put<qint16>(bytes, 2, -7, bigEndian);
        igor::put<qint32>(bytes, 4, 1000, bigEndian);
        igor::put<qint32>(bytes, 8, 11, bigEndian);
        igor::put<qint32>(bytes, 12, 12, bigEndian);
        const Igor::BinHeader5 bin5 = Igor::readBinHeader5(in, 0);
        QCOMPARE(bin5.version, 5);
        QCOMPARE(bin5.checksum, -7);
        QCOMPARE(bin5.wfmSize, 1000);
        QCOMPARE(bin5.formulaSize, 11);
        QCOMPARE(bin5.noteSize, 12);

        bytes.fill('\0');
        // This header starts at 16, which tells offsets counted from the given base from offsets
        // counted from the start of the buffer.
        igor::put<qint16>(bytes, 16 + 0, 0x42, bigEndian);
        // The text is copied without a terminator; the zero bytes already in the buffer end it.
        std::memcpy(bytes.data() + 16 + 6, "name2", 5);
        std::memcpy(bytes.data() + 16 + 34, "mV", 2);
        igor::put<qint32>(bytes, 16 + 42, 77, bigEndian);
        igor::put<double>(bytes, 16 + 48, 0.25, bigEndian);
        igor::put<double>(bytes, 16 + 56, -3.0, bigEndian);
        const Igor::WaveHeader2 wave2 = Igor::readWaveHeader2(in, 16);
        QCOMPARE(wave2.type, 0x42);
        QCOMPARE(wave2.bname, QStringLiteral("name2"));
        QCOMPARE(wave2.dataUnits, QStringLiteral("mV"));
        QCOMPARE(wave2.npnts, 77);
        QCOMPARE(wave2.hsA, 0.25);
        QCOMPARE(wave2.hsB, -3.0);

        bytes.fill('\0');
        // Both dates are above 2147483647, so a signed read would make them negative.
        igor::put<quint32>(bytes, 4, 3000000000u, bigEndian);
        igor::put<quint32>(bytes, 8, 3000000001u, bigEndian);
        igor::put<qint32>(bytes, 12, 9, bigEndian);
        igor::put<qint16>(bytes, 16, 4, bigEndian);
        igor::put<qint16>(bytes, 26, 1, bigEndian);
        // The text is exactly 31 characters long, so stopping one character early or running on
        // past the zero byte gives another name.
        std::memcpy(bytes.data() + 28, "a name of thirty-one characters", 31);
        // The three arrays start at 68, 84 and 116 and every element differs, so the last ones
        // prove the stride: nDim[3] lies at 68 + 12 = 80 and reads 13, sfA[3] lies at 84 + 24 =
        // 108 and reads 3.5.
        for (int d = 0; d < 4; ++d) {
            igor::put<qint32>(bytes, 68 + 4 * d, 10 + d, bigEndian);
            igor::put<double>(bytes, 84 + 8 * d, 0.5 + d, bigEndian);
            igor::put<double>(bytes, 116 + 8 * d, -1.0 - d, bigEndian);
        }
        std::memcpy(bytes.data() + 148, "pA", 2);
        const Igor::WaveHeader5 wave5 = Igor::readWaveHeader5(in, 0);
        QCOMPARE(wave5.creationDate, 3000000000u);
        QCOMPARE(wave5.modDate, 3000000001u);
        QCOMPARE(wave5.npnts, 9);
        QCOMPARE(wave5.type, 4);
        QCOMPARE(wave5.whVersion, 1);
        QCOMPARE(wave5.bname, QStringLiteral("a name of thirty-one characters"));
        QCOMPARE(wave5.nDim[3], 13);
        QCOMPARE(wave5.sfA[0], 0.5);
        QCOMPARE(wave5.sfA[3], 3.5);
        QCOMPARE(wave5.sfB[0], -1.0);
        QCOMPARE(wave5.dataUnits, QStringLiteral("pA"));

        bytes.fill('\0');
        // The type has to be read as unsigned; as a signed number 0x8003 would be -32765 and fail
        // the comparison.
        igor::put<quint16>(bytes, 0, 0x8003, bigEndian);
        igor::put<qint16>(bytes, 2, -1, bigEndian);
        igor::put<qint32>(bytes, 4, 123456, bigEndian);
        const Igor::PackedFileRecordHeader record = Igor::readPackedFileRecordHeader(in, 0);
        QCOMPARE(record.recordType, 0x8003);
        QCOMPARE(record.version, -1);
        QCOMPARE(record.numDataBytes, 123456);
    }

    // encode writes little-endian bytes, so the readers here get false for bigEndian. Fields left
    // unset check the defaults: whVersion 1, sfA[1] 1.0 and, in the other header, version 5.
    void writtenHeadersReadBack()
    {
        Igor::WaveHeader5 wave;
        wave.creationDate = 11;
        wave.modDate = 12;
        wave.npnts = 3;
        wave.type = Igor::kInt32;
        wave.bname = QStringLiteral("x");
        wave.nDim[0] = 3;
        wave.sfA[0] = 0.1;
        wave.sfB[0] = 2.0;
        const QByteArray bytes = Igor::encode(wave);
        // This is 4 bytes more than the wave header takes up in a written file, where it starts at
        // 64 and the values start at 384.
        QCOMPARE(bytes.size(), 324);
        const Igor::WaveHeader5 back = Igor::readWaveHeader5(Igor::FieldReader{bytes, false}, 0);
        QCOMPARE(back.creationDate, 11u);
        QCOMPARE(back.modDate, 12u);
        QCOMPARE(back.npnts, 3);
        QCOMPARE(back.type, Igor::kInt32);
        QCOMPARE(back.whVersion, 1);
        QCOMPARE(back.bname, QStringLiteral("x"));
        QCOMPARE(back.nDim[0], 3);
        QCOMPARE(back.sfA[0], 0.1);
        QCOMPARE(back.sfA[1], 1.0);
        QCOMPARE(back.sfB[0], 2.0);

        Igor::BinHeader5 bin;
        bin.checksum = -2;
        bin.wfmSize = 332;
        const Igor::BinHeader5 binBack = Igor::readBinHeader5(Igor::FieldReader{Igor::encode(bin), false}, 0);
        QCOMPARE(binBack.version, 5);
        QCOMPARE(binBack.checksum, -2);
        QCOMPARE(binBack.wfmSize, 332);
    }

    void readsAWaveOfEveryVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("version 2, big-endian") << 2 << true;
        QTest::newRow("version 5, little-endian") << 5 << false;
        QTest::newRow("version 1, little-endian") << 1 << false;
        QTest::newRow("version 3, big-endian") << 3 << true;
        QTest::newRow("version 5, big-endian") << 5 << true;
    }

    void readsAWaveOfEveryVersion()
    {
        QFETCH(int, version);
        QFETCH(bool, bigEndian);
        GraphDocumentImport document(fourCharCode("BWAV"));
        QCOMPARE(readWave(document, igor::record(igor::rampWave(version, bigEndian))), 0);
        // The flag follows the byte order of the file alone: true for little-endian, whatever the
        // version.
        QCOMPARE(document.igorSwapBytes, !bigEndian);
        // One wave gives two columns: an X column made from its start and step, and the values
        // themselves.
        QCOMPARE(document.columns.size(), 2);
        XColumn* x = document.xColumns.value(0);
        // The X column is one object listed in both columns and xColumns.
        QCOMPARE(x, document.columns[0]);
        QCOMPARE(x->getTitle(), QStringLiteral("Time"));
        QCOMPARE(x->getUnits().convertToString(false), QStringLiteral("s"));
        QCOMPARE(x->dataArray->size(), 100u);
        QCOMPARE(x->dataArray->at(0), 0.0);
        QCOMPARE(x->deltaX(), 0.001);
        const Column* y = document.columns[1];
        QCOMPARE(y->getTitle(), QStringLiteral("ramp"));
        QCOMPARE(y->getUnits().convertToString(false), QStringLiteral("pA"));
        QCOMPARE(y->dataArray->type.code, VariableType::FloatArray);
        QCOMPARE(y->dataArray->size(), 100u);
        QCOMPARE(y->dataArray->at(99), 99.0);
        QCOMPARE(document.longestColumnLength, 100);
        QCOMPARE(document.traces.size(), 1);
        QCOMPARE(document.traces[0]->yColumn, y);
    }

    // A step of 0 is no usable X scaling. The preferred interval then serves both as the step and
    // as the first X, so X begins at 0.02 and the start of 5 in the file is ignored.
    void waveWithoutStepOrUnits()
    {
        dataPreferences().yOnlySampleInterval = 0.02;
        Wave w = igor::rampWave(2, true);
        w.step = 0.0;
        w.start = 5.0;
        w.units.clear();
        GraphDocumentImport document(fourCharCode("BWAV"));
        QCOMPARE(readWave(document, igor::record(w)), 0);
        QCOMPARE(document.columns[0]->dataArray->at(0), 0.02);
        QCOMPARE(document.xColumns[0]->deltaX(), 0.02);
        QVERIFY(document.columns[1]->getUnits().unit.isEmpty());
        QCOMPARE(document.columns[1]->fullTitle(), QStringLiteral("ramp"));
    }

    // Unsigned numbers need a wider array than signed ones of the same size: 40000 is beyond the
    // 32767 of a short and goes into an IntArray, and 3000000000 is beyond the 2147483647 of an
    // int and goes into a DoubleArray.
    void unsignedIntegersKeepTheirValues_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::newRow("unsigned 16-bit") << (Igor::kInt16 | Igor::kUnsigned)
                                         << igor::values<quint16>({40000, 1}, true) << int(VariableType::IntArray)
                                         << 40000.0;
        QTest::newRow("unsigned 32-bit") << (Igor::kInt32 | Igor::kUnsigned)
                                         << igor::values<quint32>({3000000000u, 1}, true)
                                         << int(VariableType::DoubleArray) << 3000000000.0;
        // This value has the same 16 bits as 40000, since 40000 - 65536 = -25536, so only the
        // unsigned flag in the type tells the two rows apart.
        QTest::newRow("signed 16-bit") << int(Igor::kInt16) << igor::values<qint16>({-25536, 1}, true)
                                       << int(VariableType::ShortArray) << -25536.0;
        QTest::newRow("signed 32-bit") << int(Igor::kInt32) << igor::values<qint32>({-5, 1}, true)
                                       << int(VariableType::IntArray) << -5.0;
        QTest::newRow("float64") << int(Igor::kFloat64) << igor::values<double>({1e300, 1}, true)
                                 << int(VariableType::DoubleArray) << 1e300;
        // The parts of a complex point are stored side by side. Element 1 is therefore the
        // imaginary part 1 of the first point, not the real part 0 of the second.
        QTest::newRow("complex float32: real and imaginary parts")
            << (Igor::kFloat32 | Igor::kComplex) << igor::values<float>({2.5f, 1, 0, 0}, true)
            << int(VariableType::FloatArray) << 2.5;
    }

    void unsignedIntegersKeepTheirValues()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, data);
        Wave w;
        w.type = type;
        w.npnts = 2;
        w.data = data;
        GraphDocumentImport document(fourCharCode("BWAV"));
        QCOMPARE(readWave(document, igor::record(w)), 0);
        const Variable* values = document.columns[1]->dataArray;
        QTEST(int(values->type.code), "kind");
        QTEST(values->at(0), "value");
        QCOMPARE(values->at(1), 1.0);
    }

    // cause: why a proper wave record gives no column; empty when the file is no wave.
    void unreadableWavesGiveNoColumn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("debugLines");
        QTest::addColumn<QString>("cause");
        // The version alone rules this file out as a wave, so the cause is empty and the general
        // message is expected.
        Wave version4 = igor::rampWave(2, true);
        version4.version = 4;
        QTest::newRow("version 4") << igor::record(version4)
                                   << QStringList{"This does not appear to be a valid Igor binary wave. "
                                                  "The version field = 4."}
                                   << QString();
        // A wrong header sum likewise makes the file an unrecognized one, not a wave that cannot
        // be read.
        Wave badSum = igor::rampWave(5, false);
        badSum.goodChecksum = false;
        QTest::newRow("bad checksum") << igor::record(badSum)
                                      << QStringList{"Error in checksum - should be 0, is 1.",
                                                     "This does not appear to be a valid Igor binary wave."}
                                      << QString();
        Wave text = igor::rampWave(2, true);
        text.type = 0;
        QTest::newRow("text") << igor::record(text) << QStringList{"Vespolar doesn't support text wave data."}
                              << "its wave 'ramp' holds text, not numbers";
        Wave int8 = igor::rampWave(2, true);
        int8.type = Igor::kInt8;
        QTest::newRow("int8") << igor::record(int8)
                              << QStringList{"Vespolar doesn't support 8-bit integer wave data."}
                              << "its wave 'ramp' holds 8-bit integers, which Vespolar does not read";
        Wave unknown = igor::rampWave(2, true);
        unknown.type = 0x80;
        QTest::newRow("unknown type") << igor::record(unknown) << QStringList{"Invalid wave type ( 0x80 )."}
                                      << "its wave 'ramp' has a number type (0x80) that Vespolar does not read";
        // 396 is one 4-byte value less than the 400 bytes that 100 points need.
        Wave announcedShort = igor::rampWave(2, true);
        announcedShort.announced = 396;
        QTest::newRow("values shorter than announced")
            << igor::record(announcedShort) << QStringList{"Igor wave data are shorter than the 100 points announced."}
            << "its wave 'ramp' ends before its 100 points";
        // The headers take 384 bytes, so 40 bytes of values are left, which is 10 points out of
        // 100.
        Wave cut = igor::rampWave(5, true);
        QTest::newRow("file ends inside the values")
            << igor::record(cut).left(384 + 40) << QStringList{"Igor wave data are shorter than the 100 points announced."}
            << "its wave 'ramp' ends before its 100 points";
        // 2147483647 points of 4 bytes are about 8.6e9 bytes. That product does not fit into 32
        // bits, where it could wrap round to a size that seems to fit the file.
        Wave huge = igor::rampWave(5, true);
        huge.npnts = 0x7FFFFFFF;
        huge.announced = 0x7FFFFFFF;
        QTest::newRow("npnts beyond the file")
            << igor::record(huge) << QStringList{"Igor wave data are shorter than the 2147483647 points announced."}
            << "its wave 'ramp' ends before its 2147483647 points";
        Wave negative = igor::rampWave(2, true);
        negative.npnts = -3;
        QTest::newRow("negative npnts") << igor::record(negative)
                                        << QStringList{"Igor wave with a negative point count: -3"}
                                        << "its wave 'ramp' gives a negative number of points";
        // No debug line is expected here; the cause shows up in the warning alone.
        Wave zero = igor::rampWave(5, false);
        zero.npnts = 0;
        zero.data.clear();
        QTest::newRow("zero points") << igor::record(zero) << QStringList{} << "its wave 'ramp' has no points";
        const QString dependent = "its wave 'ramp' is a dependent wave, whose values Igor computes from a formula "
                                  "that Vespolar does not evaluate";
        // A dependent wave comes with a formula and no values, so it looks too short as well. The
        // debug line says just that, while the warning has to name the formula as the cause.
        // Version 3 is built big-endian and version 5 little-endian.
        for (const int version : {3, 5}) {
            Wave formula = igor::rampWave(version, version == 3);
            formula.formulaSize = 12;
            formula.data.clear();
            QTest::addRow("dependent, version %d", version)
                << igor::record(formula) << QStringList{"Igor wave data are shorter than the 100 points announced."}
                << dependent;
        }
        // 60 bytes cover the 16 in front of the wave header but end before its scaling fields,
        // which begin at 16 + 48 = 64.
        QTest::newRow("headers cut short")
            << igor::record(igor::rampWave(2, true)).left(60)
            << QStringList{"This does not appear to be a valid Igor binary wave. The record has 60 bytes."} << QString();
        // Too short even for the 2-byte version field.
        QTest::newRow("one byte") << QByteArray(1, '\0')
                                  << QStringList{"This does not appear to be a valid Igor binary wave. "
                                                 "The file has 1 bytes."}
                                  << QString();
    }

    // The warning names the file, and for a wave it recognised says what it cannot read.
    void unreadableWavesGiveNoColumn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, debugLines);
        QFETCH(QString, cause);
        // ignoreMessage also demands the message: a line that never arrives fails the test, so
        // these are checks and not mere silencing.
        for (const QString& line : std::as_const(debugLines))
            QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
        GraphDocumentImport document(fourCharCode("BWAV"));
        QStringList warnings;
        const int result = readShowing(document, bytes, warnings);
        // The result is 10 for a file that is no wave at all and -1 for a recognized wave whose
        // values cannot be read.
        QCOMPARE(result, cause.isEmpty() ? 10 : -1);
        QVERIFY(document.columns.isEmpty());
        QVERIFY(document.traces.isEmpty());
        QCOMPARE(warnings.size(), 1);
        if (cause.isEmpty()) {
            QVERIFY2(warnings[0].startsWith("The file 'data' could not be read.\n\nThis file is not in a recognized"),
                     qPrintable(warnings[0]));
        } else {
            QCOMPARE(warnings[0], "The file 'data' could not be read: " + cause
                                      + ".\n\nThe file is an Igor binary wave, but Vespolar cannot read its wave.");
        }
    }

    void experimentOfUnreadableWavesSaysWhy()
    {
        Wave zero = igor::rampWave(5, false);
        zero.npnts = 0;
        zero.data.clear();
        Wave text = igor::rampWave(2, true);
        text.name = "label";
        text.type = 0;
        // The wave without points produces no debug line, so the text wave's line is the only one
        // announced.
        QTest::ignoreMessage(QtDebugMsg, "Vespolar doesn't support text wave data.");
        const QByteArray onlyUnreadable
            = igor::packed(Igor::kWaveRecord, igor::record(zero)) + igor::packed(Igor::kWaveRecord, igor::record(text));
        GraphDocumentImport document(fourCharCode("IGsU"));
        QStringList warnings;
        QCOMPARE(readShowing(document, onlyUnreadable, warnings), -1);
        // The causes stand in file order, separated by semicolons, in a single warning for the
        // whole file.
        QCOMPARE(warnings, QStringList{"The file 'data' could not be read: its wave 'ramp' has no points; its wave "
                                       "'label' holds text, not numbers.\n\nThe file is an Igor packed experiment, "
                                       "but Vespolar cannot read its waves."});

        // Beside a wave that reads, the one that cannot is listed among the import's warnings.
        GraphDocumentImport some(fourCharCode("IGsU"));
        QCOMPARE(readShowing(some,
                             igor::packed(Igor::kWaveRecord, igor::record(igor::rampWave(2, true)))
                                 + igor::packed(Igor::kWaveRecord, igor::record(zero)),
                             warnings),
                 0);
        // One readable wave is enough for result 0, and then no warning is shown to the user.
        QCOMPARE(warnings, QStringList());
        QCOMPARE(some.columns.size(), 2);
        QCOMPARE(some.importWarnings, QStringList{"data: its wave 'ramp' has no points"});
    }

    // Waves that agree in start and step share an X column, and one that differs gets its own in
    // front of it. w0 to w2 share the scaling of the ramp while slow starts at 1 with a step of
    // 0.01, hence six columns for four waves.
    void experimentMakesXColumnsAsTheStepsNeed()
    {
        QByteArray file;
        for (int i = 0; i < 3; ++i) {
            Wave w = igor::rampWave(2, true);
            w.name = "w" + QByteArray::number(i);
            file += igor::packed(Igor::kWaveRecord, igor::record(w));
        }
        Wave other = igor::rampWave(5, false); // a record may have its own byte order
        other.name = "slow";
        other.step = 0.01;
        other.start = 1.0;
        // The set top bit takes the record out of use. If it were read, a column named ramp would
        // stand between w2 and slow.
        file += igor::packed(0x8003, igor::record(igor::rampWave(2, true))); // superseded
        file += igor::packed(Igor::kWaveRecord, igor::record(other));

        GraphDocumentImport document(fourCharCode("IGsU"));
        QCOMPARE(readExperiment(document, file), 0);
        QCOMPARE(titles(document),
                 (QStringList{"Time (s)*", "w0 (pA)", "w1 (pA)", "w2 (pA)", "Time (s)*", "slow (pA)"}));
        QCOMPARE(document.xColumns.size(), 2);
        QCOMPARE(document.xColumns[1]->dataArray->at(0), 1.0);
        QCOMPARE(document.xColumns[1]->deltaX(), 0.01);
        QCOMPARE(document.traces.size(), 4);
        // traces[2] draws w2, the last wave on the first X column, and traces[3] draws slow on the
        // second.
        QCOMPARE(document.traces[2]->xColumn, document.xColumns[0]);
        QCOMPARE(document.traces[3]->xColumn, document.xColumns[1]);
    }

    // Waves without a step say nothing about X, so the preference decides: either the first wave
    // becomes X and one Y column is left, or a new X column is put in front of both.
    void wavesWithoutStepTakeTheXPreference_data()
    {
        QTest::addColumn<bool>("yVersusX");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("first wave as X") << true << QStringList{"a*", "b"};
        QTest::newRow("inserted X column") << false << QStringList{"Time (s)*", "a", "b"};
    }

    void wavesWithoutStepTakeTheXPreference()
    {
        QFETCH(bool, yVersusX);
        importPreferences().yVersusX = yVersusX;
        QByteArray file;
        for (const char* name : {"a", "b"}) {
            Wave w = igor::rampWave(2, true);
            w.name = name;
            w.units.clear();
            w.step = 0.0;
            file += igor::packed(Igor::kWaveRecord, igor::record(w));
        }
        GraphDocumentImport document(fourCharCode("IGsU"));
        QCOMPARE(readExperiment(document, file), 0);
        QTEST(titles(document), "titles");
        // Both rows end with one X column of 100 values, be it wave a itself or a column made to
        // the length of the waves.
        QCOMPARE(document.xColumns.size(), 1);
        QCOMPARE(document.xColumns[0]->dataArray->size(), 100u);
    }

    void notesComeFromTheStringVariables_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("version 1") << 1 << true;
        QTest::newRow("version 2, little-endian") << 2 << false;
    }

    void notesComeFromTheStringVariables()
    {
        QFETCH(int, version);
        QFETCH(bool, bigEndian);
        Wave w = igor::rampWave(2, true);
        // In the second row a big-endian wave sits inside little-endian record headers, so the two
        // byte orders have to be found separately.
        const QByteArray file = igor::packed(Igor::kVariablesRecord, igor::variables(version, {"a", "", "b\xb5"}, bigEndian), bigEndian)
            + igor::packed(Igor::kWaveRecord, igor::record(w), bigEndian);
        GraphDocumentImport document(fourCharCode("IGsU"));
        QCOMPARE(readExperiment(document, file), 0);
        // Each string that is not empty is followed by a carriage return, so three strings give
        // two lines. The byte b5 comes out as the micro sign.
        QCOMPARE(document.notes, QStringLiteral("a\rb\u00b5\r"));
        QCOMPARE(document.columns.size(), 2);
    }

    // Reading stops at the first damaged spot and keeps the waves before it. In these rows the
    // result is 0 when at least one wave was read and 5 when there was none.
    void damagedExperimentsKeepTheWavesBefore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("waves");
        QTest::addColumn<QString>("debugLine");
        QByteArray three;
        for (int i = 0; i < 3; ++i)
            three += igor::packed(Igor::kWaveRecord, igor::record(igor::rampWave(2, true)));
        // The three records are equal, so the second starts at recordSize and the third at twice
        // that. A record header takes 8 bytes, which is why the announced size is recordSize - 8.
        const qsizetype recordSize = three.size() / 3;
        QTest::newRow("cut inside the third wave") << three.left(2 * recordSize + 200) << 0 << 2
            << QString("The Igor record at %1 announces %2 bytes beyond the file.").arg(2 * recordSize).arg(recordSize - 8);
        QTest::newRow("cut inside the third record header")
            << three.left(2 * recordSize + 5) << 0 << 2
            << QString("The Igor record header at %1 is cut short.").arg(2 * recordSize);
        QByteArray negative = three;
        // The size field lies at 4 in the record header. With the 8 header bytes a size of -8 adds
        // up to 0, so a loop that merely added the two would read the same record for ever.
        igor::put<qint32>(negative, recordSize + 4, -8, true);
        QTest::newRow("negative record size")
            << negative << 0 << 1 << QString("The Igor record at %1 announces -8 bytes beyond the file.").arg(recordSize);
        // The two waves behind the variables record are whole but are not read, since an unknown
        // layout ends the reading.
        QByteArray badVariables = three.left(recordSize)
            + igor::packed(Igor::kVariablesRecord, igor::variables(3, {"a"})) + three.mid(recordSize);
        QTest::newRow("unknown variables version") << badVariables << 0 << 1 << "Unknown VarHeader version: 3";
        QByteArray longString = igor::variables(2, {"abc"});
        // The text abc fills the last 3 bytes and its 4-byte length stands before it, hence size -
        // 7. From 0x7FFFFFF0 it is only 15 to the largest 32-bit int, so position plus length
        // could wrap to a negative number and pass a check against the record's end.
        igor::put<qint32>(longString, longString.size() - 7, 0x7FFFFFF0, true);
        QTest::newRow("string length past its record")
            << igor::packed(Igor::kVariablesRecord, longString) + three << 5 << 0
            << "The Igor variables record runs past its end.";
        // Nothing is damaged here, but an experiment without a wave is still refused, and no debug
        // line is expected.
        QTest::newRow("only a variables record")
            << igor::packed(Igor::kVariablesRecord, igor::variables(2, {"a"})) << 5 << 0 << QString();
        QTest::newRow("one byte") << QByteArray(1, '\1') << 5 << 0 << "The Igor packed experiment has 1 bytes.";
    }

    void damagedExperimentsKeepTheWavesBefore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, waves);
        QFETCH(QString, debugLine);
        if (!debugLine.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, qPrintable(debugLine));
        GraphDocumentImport document(fourCharCode("IGsU"));
        QTEST(readExperiment(document, bytes), "result");
        // The waves share one X column, so there is one column more than waves. Without a wave
        // there is no X column either.
        QCOMPARE(int(document.columns.size()), waves == 0 ? 0 : waves + 1);
        QCOMPARE(int(document.traces.size()), waves);
    }

    // A name is the title, or wave if that is empty, then a hyphen, the position in at least four
    // digits and the units. The whole is cut to 31 characters, so in the last row the number and
    // units are lost altogether.
    void waveNamesCarryNumberAndUnits_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty title") << "" << 2 << " (mV)" << "wave-0002 (mV)";
        QTest::newRow("two digits") << "Vm" << 12 << "" << "Vm-0012";
        QTest::newRow("five digits") << "Vm" << 12345 << "" << "Vm-12345";
        QTest::newRow("40 characters cut to 31") << QString(40, 'a') << 7 << " (pA)" << QString(31, 'a');
    }

    void waveNamesCarryNumberAndUnits()
    {
        QFETCH(QString, title);
        QFETCH(int, position);
        QFETCH(QString, units);
        QTEST(Igor::waveName(title, position, units), "name");
    }

    void writtenWaveChecksumsAndReadsBack()
    {
        FixedClock clock;
        // Has to be in place before the write, because the time goes into the header then. The
        // check below finds it at 4 in the wave header, which itself starts at 64.
        Clock::install(&clock);
        GraphDocumentImport document(fourCharCode("BWAV"));
        fillSeries(document, {column("", array(VariableType::ShortArray, {1, -2, 3}))});
        QTemporaryDir dir;
        QStringList failed;
        // The return value counts the files written, the one for the X column included.
        QCOMPARE(document.writeIgorBinaryWaveSeries(dir.path(), &failed), 3);
        QVERIFY(failed.isEmpty());
        QStringList files = QDir(dir.path()).entryList(QDir::Files);
        files.sort();
        QCOMPARE(files, (QStringList{"Time-0000.ibw", "Vm-0001.ibw", "wave-0002.ibw"}));

        QFile file(dir.filePath("Vm-0001.ibw"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.size(), 384 + 3 * 8);
        quint32 sum = 0;
        // 192 words of 2 bytes cover exactly the 384 header bytes. The checksum field is set so
        // that they add up to 0 modulo 65536. The sum is at most 192 * 65535, far below the limit
        // of quint32, so it cannot wrap on its own.
        for (int i = 0; i < 192; ++i)
            sum += qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
        QCOMPARE(sum % 65536, 0u);
        // One day and 100 seconds after the start of 1904.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 64 + 4), 86500u);

        // readAll has left the position at the end of the file, and the wave has to be read from
        // its start.
        QVERIFY(file.seek(0));
        GraphDocumentImport back(fourCharCode("BWAV"));
        QCOMPARE(back.readIgorBinaryWave(file), 0);
        QCOMPARE(back.columns.size(), 2);
        // The number added on export has become part of the title, while the units come back
        // separately.
        QCOMPARE(back.columns[1]->getTitle(), QStringLiteral("Vm-0001"));
        QCOMPARE(back.columns[1]->getUnits().convertToString(false), QStringLiteral("mV"));
        QCOMPARE(valuesOf(back.columns[1]), (QList<double>{-70, -65.5, 20}));
        QCOMPARE(back.columns[0]->dataArray->at(0), 0.0);
        QCOMPARE(back.xColumns[0]->deltaX(), 0.5);

        QFile shorts(dir.filePath("wave-0002.ibw"));
        QVERIFY(shorts.open(QIODevice::ReadOnly));
        GraphDocumentImport shortBack(fourCharCode("BWAV"));
        QCOMPARE(shortBack.readIgorBinaryWave(shorts), 0);
        // The array type survives the round trip: shorts do not come back as doubles.
        QCOMPARE(shortBack.columns[1]->dataArray->type.code, VariableType::ShortArray);
        QCOMPARE(valuesOf(shortBack.columns[1]), (QList<double>{1, -2, 3}));
    }

    // Titles become file names, so slashes and dots in them could lead out of the folder. A slash
    // turns into an underscore and the leading dots are dropped: ../x gives _x and a/b gives a_b.
    // If nothing is left, as with an empty title or .., the name is wave.
    void seriesStaysInsideItsFolder()
    {
        GraphDocumentImport document(fourCharCode("BWAV"));
        fillSeries(document, {column("../x", array(VariableType::FloatArray, {1, 2, 3})),
                              column("a/b", array(VariableType::FloatArray, {1, 2, 3})),
                              column("", array(VariableType::FloatArray, {1, 2, 3})),
                              column("..", array(VariableType::FloatArray, {1, 2, 3})),
                              column("flags", array(VariableType::BoolArray, {1, 0, 1}))});
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("target"));
        const QString target = dir.filePath("target");
        // The Boolean column costs a debug line and gives no file, so 6 of the 7 columns are
        // written.
        QTest::ignoreMessage(QtDebugMsg, "Igor export of this array type is not supported");
        QCOMPARE(document.writeIgorBinaryWaveSeries(target), 6);
        // A file that had escaped by way of .. would turn up here, in the parent of target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
        // Hidden files are listed as well, so a name that kept a leading dot would not go
        // unnoticed.
        QStringList files = QDir(target).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QCOMPARE(files,
                 (QStringList{"Time-0000.ibw", "Vm-0001.ibw", "_x-0002.ibw", "a_b-0003.ibw", "wave-0004.ibw",
                              "wave-0005.ibw"}));
    }

    void seriesInTheCurrentFolderAndFailures()
    {
        QTemporaryDir dir;
        const QString saved = QDir::currentPath();
        // Without a folder argument the series goes to the current folder, which is a setting of
        // the whole process.
        QVERIFY(QDir::setCurrent(dir.path()));
        GraphDocumentImport document(fourCharCode("BWAV"));
        fillSeries(document);
        const int written = document.writeIgorBinaryWaveSeries();
        // Restored before the first check of the result, because a failing QCOMPARE returns from
        // the function at once.
        QDir::setCurrent(saved);
        QCOMPARE(written, 2);
        QVERIFY(QFile::exists(dir.filePath("Vm-0001.ibw")));

        QStringList failed;
        // A missing folder is not created: nothing is written, and every file name is reported as
        // failed.
        QCOMPARE(document.writeIgorBinaryWaveSeries(dir.filePath("missing/folder"), &failed), 0);
        QCOMPARE(failed, (QStringList{"Time-0000.ibw", "Vm-0001.ibw"}));
    }

    // An X that falls from 3 to 1 is stored as its first value with a step of -1. Taking the
    // minimum as the start would give 1 and attach the values to the wrong X.
    void fallingXExportsItsFirstValue()
    {
        GraphDocumentImport document(fourCharCode("BWAV"));
        auto* x = new XColumn(array(VariableType::DoubleArray, {3.0, 2.0, 1.0}));
        x->setTitleAndUnits("Time (s)");
        document.appendXColumn(x);
        document.appendColumn(column("Vm", array(VariableType::DoubleArray, {1, 2, 3})));
        document.indexColumns();
        document.createDefaultTraces();
        QTemporaryDir dir;
        QCOMPARE(document.writeIgorBinaryWaveSeries(dir.path()), 2);
        QFile file(dir.filePath("Vm-0001.ibw"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        GraphDocumentImport back(fourCharCode("BWAV"));
        QCOMPARE(back.readIgorBinaryWave(file), 0);
        QCOMPARE(back.columns[0]->dataArray->at(0), 3.0);
        QCOMPARE(back.xColumns[0]->deltaX(), -1.0);
    }

    void writtenExperimentReadsBack()
    {
        GraphDocumentImport document(fourCharCode("IGsU"));
        // Count has position 2, flags 3 and Im 4. flags is left out of the file but keeps its
        // number, so the names read back jump from 0002 to 0004.
        fillSeries(document, {column("Count", array(VariableType::IntArray, {7, 8, 9})),
                              column("flags", array(VariableType::BoolArray, {1, 0, 1})),
                              column("Im (pA)", array(VariableType::FloatArray, {0.5, 1.5, 2.5}))});
        document.notes = QStringLiteral("protocol 7\rgain 10 \u00b5V");
        QTest::ignoreMessage(QtDebugMsg, "Igor export of this array type is not supported");
        const QByteArray bytes = writtenExperiment(document);
        QVERIFY(!bytes.isEmpty());
        // Searching the raw bytes would also find a header that was written without its values.
        QCOMPARE(bytes.count("flags"), 0);

        GraphDocumentImport back(fourCharCode("IGsU"));
        QCOMPARE(readExperiment(back, bytes), 0);
        // The notes gain a final carriage return, because the reader ends each string with one.
        QCOMPARE(back.notes, QStringLiteral("protocol 7\rgain 10 \u00b5V\r"));
        // The evenly spaced X travels as the waves' X scaling and comes back as X alone.
        QCOMPARE(titles(back), (QStringList{"Time (s)*", "Vm-0001 (mV)", "Count-0002", "Im-0004 (pA)"}));
        QCOMPARE(back.xColumns.size(), 1);
        QCOMPARE(valuesOf(back.columns[0]), (QList<double>{0, 0.5, 1}));
        QCOMPARE(valuesOf(back.columns[1]), (QList<double>{-70, -65.5, 20}));
        QCOMPARE(valuesOf(back.columns[2]), (QList<double>{7, 8, 9}));
        QCOMPARE(valuesOf(back.columns[3]), (QList<double>{0.5, 1.5, 2.5}));
        QCOMPARE(back.traces.size(), 3);
        for (const Trace* trace : std::as_const(back.traces))
            QCOMPARE(trace->xColumn, back.xColumns[0]);
    }

    void unevenXIsWrittenAsAWave()
    {
        // Needed for reading back: with this preference the first wave, here the Dose wave,
        // becomes X and not a plain column.
        importPreferences().yVersusX = true;
        GraphDocumentImport document(fourCharCode("IGsU"));
        // The gaps are 1 and 3, so no start and step can describe this X and it has to be stored
        // with its values.
        auto* x = new XColumn(array(VariableType::DoubleArray, {0, 1, 4}));
        x->setTitleAndUnits("Dose (mM)");
        document.appendXColumn(x);
        document.appendColumn(column("Vm (mV)", array(VariableType::DoubleArray, {-70, -65.5, 20})));
        document.indexColumns();
        document.createDefaultTraces();
        document.createDefaultGroups();

        GraphDocumentImport back(fourCharCode("IGsU"));
        QCOMPARE(readExperiment(back, writtenExperiment(document)), 0);
        QCOMPARE(back.xColumns.size(), 1);
        // The numbered name proves that X came from a wave in the file and was not made up from a
        // scaling.
        QCOMPARE(back.xColumns[0]->getTitle(), QString("Dose-0000"));
        QCOMPARE(valuesOf(back.xColumns[0]), (QList<double>{0, 1, 4}));
        QCOMPARE(back.traces.size(), 1);
    }

    void failedExperimentWriteIsReported()
    {
        GraphDocumentImport document(fourCharCode("IGsU"));
        fillSeries(document);
        QTemporaryDir dir;
        // Failure is a positive result, as against the 0 that writtenExperiment takes for a good
        // save.
        QVERIFY(document.save(dir.filePath("missing/out.pxp")) > 0);
        QFile readOnly(dir.filePath("ro.pxp"));
        // Opened for writing just to create the file. Opened again for reading only, it is a
        // device that is open but refuses every write, a different failure from the missing folder
        // above.
        QVERIFY(readOnly.open(QIODevice::WriteOnly));
        readOnly.close();
        QVERIFY(readOnly.open(QIODevice::ReadOnly));
        QVERIFY(document.writeIgorExperiment(readOnly) > 0);
    }
};

QTEST_GUILESS_MAIN(TestIgorFiles)
#include "tst_igorfiles.moc"
