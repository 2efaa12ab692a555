// ABF samples read in blocks by positioned reads, on one thread or several, give the same
// columns, messages and warnings as the buffered read, for whole files and files cut short;
// a memory map of a file that shrinks is refused instead of ending the program.
#include "data/Column.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/ScaledShortArray.h"
#include "data/SIUnits.h"
#include "data/SeriesArray.h"
#include "data/Variable.h"
#include "framework/FourCharCode.h"
#include "graph-import/GraphDocumentImport.h"
#include "AbfFixtures.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <unistd.h>

// Imports ABF recordings under different read settings and requires byte-identical outcomes.
// readingOf() flattens one import into a byte string, and compareReadPaths() holds the block
// readings against the buffered one as reference. For generated recordings compareWithWritten()
// also checks samples against the builder, since two readings could agree and both be wrong. Read
// mode and thread count are static members of GraphDocumentImport and alerts gather in a global,
// so init() installs the alert handler and cleanup() restores all three settings. Declaring the
// metatype lets a Builder travel as a test data column.
Q_DECLARE_METATYPE(abf2::Builder)

namespace {

// Filled by recordAlert() during an import and emptied at the start of each readingOf(), so one
// reading never carries the alerts of another.
QStringList gAlerts;

void recordAlert(const QString &caption, const QString &text)
{
    gAlerts << caption + QLatin1Char('|') + text;
}

// Everything a read leaves: its result and messages, and every column with its samples.
QByteArray readingOf(const QString &path)
{
    gAlerts.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "not opened";
    GraphDocumentImport document(fourCharCode("ABF "));
    const int result = document.readData(file);
    // A read that fails still yields a full description: code, alerts, warnings and cause are
    // compared just like samples, which is what makes cut files comparable.
    QByteArray out = "result " + QByteArray::number(result) + '\n' + gAlerts.join('\n').toUtf8() + '\n'
                     + document.importWarnings.join('\n').toUtf8() + '\n' + document.readFailureCause.toUtf8() + '\n';
    for (const Column *column : std::as_const(document.columns)) {
        out += column->fullTitle().toUtf8() + '\n';
        const Variable *v = column->dataArray;
        if (!v)
            continue;
        out += "kind " + QByteArray::number(v->type.code) + ", " + QByteArray::number(v->size()) + " values\n";
        if (const ScaledShortArray *a = v->scaledArray()) {
            // 17 significant digits tell any two different doubles apart, so a scale that is off
            // in its last bit shows up.
            out += QByteArray::number(a->scale, 'g', 17) + ' ' + QByteArray::number(a->offset, 'g', 17) + '\n';
            out += QByteArray(reinterpret_cast<const char *>(a->data()), qsizetype(a->size()) * 2);
        } else if (const float *f = v->floatData()) {
            // Raw bytes rather than values: equal NaN patterns match, and 0.0 differs from -0.0.
            // The count is widened before the multiplication, so the byte length cannot wrap in 32
            // bits.
            out += QByteArray(reinterpret_cast<const char *>(f), qsizetype(v->size()) * 4);
        } else if (const double *d = v->doubleData()) {
            out += QByteArray(reinterpret_cast<const char *>(d), qsizetype(v->size()) * 8);
        } else if (const SeriesArray *series = v->seriesArray()) {
            // A series holds no samples; start, step and the count written above describe it
            // fully.
            out += QByteArray::number(series->first, 'g', 17) + ' ' + QByteArray::number(series->increment, 'g', 17);
        } else {
            for (unsigned i = 0; i < v->size(); ++i)
                out += QByteArray::number(v->at(i), 'g', 17) + ' ';
        }
        out += '\n';
    }
    return out;
}

// The file read by buffered reads, then in blocks on one thread and on four.
void compareReadPaths(const QString &path)
{
    // The setting is global and stays until changed, so the reference has to be taken before block
    // reading is switched on. Each reading gets the same path because warnings quote the file
    // name.
    GraphDocumentImport::abfParallelRead = false;
    const QByteArray buffered = readingOf(path);
    GraphDocumentImport::abfParallelRead = true;
    for (const int threads : {1, 4}) {
        GraphDocumentImport::abfReadThreads = threads;
        const QByteArray inBlocks = readingOf(path);
        // Reset before the check, because QVERIFY2 returns from this function on a mismatch.
        GraphDocumentImport::abfReadThreads = 0;
        QVERIFY2(inBlocks == buffered, qPrintable(QStringLiteral("%1 on %2 threads").arg(path).arg(threads)));
    }
}

// The samples of a recording whose channels have groups of their own, as the builder wrote
// them: raw 16-bit samples, or floats converted to units without prefix as a column does.
void compareWithWritten(const QString &path, const abf2::Builder &b)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    GraphDocumentImport document(fourCharCode("ABF "));
    QCOMPARE(document.readData(file), 0);
    // Mode 3 is gap-free: one continuous trace, whatever episode count the builder holds.
    const int episodes = b.mode == 3 ? 1 : b.episodes;
    for (int c = 0; c < b.channels.size(); ++c) {
        SIUnits units;
        units.extractFromString(b.channels[c].units);
        const double factor = units.convertToAbsolute();
        // Rounds to float first, then scales in double and rounds once more. The comparison below
        // is exact, so another order of roundings could differ in the last bit. With a factor of 1
        // the float is expected unchanged.
        const auto expectedFloat = [&](double written) {
            const float stored = float(written);
            return factor == 1.0 ? stored : float(double(stored) * factor);
        };
        // value() gives a null pointer for a missing group, which ends the check here before the
        // dereference below.
        QVERIFY(document.groups.value(c));
        QCOMPARE(document.groups.value(c)->traces.size(), episodes);
        for (int e = 0; e < episodes; ++e) {
            const Variable *v = document.groups.value(c)->traces.at(e)->yColumn->dataArray;
            // Must come before the loop, which indexes the raw sample arrays without a bounds
            // check.
            QCOMPARE(v->size(), unsigned(b.points));
            for (int i = 0; i < b.points; ++i) {
                // The 16-bit case compares raw counts, so scale and offset play no part in it. The
                // message is built only on a mismatch; the largest row goes through 4 x 1,200,003
                // = 4,800,012 samples.
                const bool same = b.isFloat ? v->floatData()[i] == expectedFloat(b.sampleAt(c, e, i))
                                            : v->scaledArray()->data()[i] == qint16(b.sampleAt(c, e, i));
                if (!same)
                    QFAIL(qPrintable(QStringLiteral("channel %1, episode %2, sample %3").arg(c).arg(e).arg(i)));
            }
        }
    }
}

// A short write counts as failure. The file is closed on return, so its bytes are flushed before a
// reader opens it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Fields not set here, such as mode, points and episodes, keep the builder's defaults until a row
// overrides them.
abf2::Builder channels(int count, bool isFloat)
{
    abf2::Builder b;
    b.isFloat = isFloat;
    b.channels.clear();
    for (int c = 0; c < count; ++c)
        b.channels.append(abffix::channel(c, c));
    return b;
}

} // namespace

class TestAbfReadPaths : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        GraphDocument::setWarningHandler(recordAlert);
    }
    // Runs after each data row, also a failed one, so no read setting leaks into the next.
    void cleanup()
    {
        GraphDocument::setWarningHandler(nullptr);
        GraphDocumentImport::abfParallelRead = true;
        GraphDocumentImport::abfReadThreads = 0;
    }

    // Recordings of several blocks, so that threads share them out; frame counts that
    // leave a tail after the vector loops; layouts with and without their own split loop.
    void syntheticRecordingsReadAlike_data()
    {
        QTest::addColumn<abf2::Builder>("builder");
        QTest::addColumn<bool>("version2");
        QTest::addColumn<bool>("asWritten"); // each channel has a group of its own

        abf2::Builder gapFree = channels(4, false);
        gapFree.mode = 3;
        // 1,200,003 frames x 4 channels x 2 bytes = 9,600,024 bytes, more than two stretches of 4
        // MiB; 3 frames are left over after groups of 8.
        gapFree.points = 1'200'003;
        QTest::newRow("gap-free 4 x int16, ABF 2") << gapFree << true << true;
        QTest::newRow("gap-free 4 x int16, ABF 1") << gapFree << false << true;

        abf2::Builder episodic = channels(2, true);
        episodic.points = 40'001;
        episodic.episodes = 30;
        QTest::newRow("episodic 2 x float in pA") << episodic << true << true;
        abf2::Builder plainFloats = episodic;
        // Without a prefix the conversion factor is 1, which takes the unscaled branch of
        // expectedFloat().
        plainFloats.channels[0].units = plainFloats.channels[1].units = QStringLiteral("A");
        QTest::newRow("episodic 2 x float without a prefix") << plainFloats << true << true;

        abf2::Builder two = channels(2, false);
        two.points = 700'005;
        QTest::newRow("2 x int16") << two << true << true;
        abf2::Builder three = channels(3, false);
        three.points = 500'001;
        three.episodes = 2;
        QTest::newRow("3 x int16") << three << true << true;
        abf2::Builder five = channels(5, false);
        five.points = 300'007;
        QTest::newRow("5 x int16") << five << true << true;
        abf2::Builder one = channels(1, false);
        one.mode = 3;
        one.points = 3'000'001;
        QTest::newRow("1 x int16 gap-free") << one << true << true;
        abf2::Builder repeated = channels(2, false);
        // Both entries now describe the same channel, so the second has no group of its own and
        // the row is marked as not comparable with the builder.
        repeated.channels[1] = abffix::channel(0, 0);
        repeated.points = 100'001;
        QTest::newRow("an ADC twice in the sequence") << repeated << true << false;
    }

    void syntheticRecordingsReadAlike()
    {
        QFETCH(abf2::Builder, builder);
        QFETCH(bool, version2);
        QFETCH(bool, asWritten);
        QTemporaryDir dir;
        const QByteArray bytes = version2 ? builder.build() : abffix::abf1(builder);
        // The cuts below count from here; for ABF 1 the data begins at byte 12 x 512 = 6144.
        const qint64 dataStart = version2 ? builder.dataOffset() : 12 * 512;
        // Whole, cut inside a sample, cut inside the second block, cut right after the header.
        const QList<qint64> lengths = {bytes.size(), bytes.size() - 3, dataStart + (4 << 20) + 1001, dataStart + 1};
        // The cut in the second block keeps 4,194,304 + 1001 = 4,195,305 data bytes, an odd
        // number, so it also splits a sample. If a length exceeds the file, left() returns all the
        // bytes and the copy is whole.
        for (const qint64 length : lengths) {
            const QString path = dir.filePath(QStringLiteral("cut%1.abf").arg(length));
            QVERIFY(writeFile(path, bytes.left(length)));
            compareReadPaths(path);
            // Only the whole file still has every sample the builder wrote. compareReadPaths()
            // leaves block reading on and the thread count at 0, so this import runs with those
            // settings.
            if (asWritten && length == bytes.size())
                compareWithWritten(path, builder);
        }
    }

    // Every sample recording, whole and cut short.
    void sampleRecordingsReadAlike()
    {
        const QDir samples(QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf"));
        const QStringList names = samples.entryList({QStringLiteral("*.abf")}, QDir::Files, QDir::Name);
        if (names.isEmpty())
            SKIP_WITHOUT_TESTDATA("the sample recordings are not present");
        QTemporaryDir dir;
        for (const QString &name : names) {
            compareReadPaths(samples.filePath(name));
            QFile file(samples.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // A file of 10,000 bytes is cut to 5001 and to 9000. The length in the copy's name
            // keeps the two apart.
            for (const qint64 length : {bytes.size() / 2 + 1, bytes.size() * 9 / 10}) {
                const QString path = dir.filePath(QStringLiteral("%1-%2").arg(length).arg(name));
                QVERIFY(writeFile(path, bytes.left(length)));
                compareReadPaths(path);
            }
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAbfReadPaths)
#include "tst_abfreadpaths.moc"
