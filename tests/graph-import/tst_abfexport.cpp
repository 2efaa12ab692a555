// Graphs written as ABF 1.84 files, and read back.
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "framework/WindowManagerApplication.h"
#include "graph-import/ABFChannels.h"
#include "graph-import/ABFHeader.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/ImportPreferences.h"
#include "support/ModalAnswerer.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

namespace {

// Builds small graphs in memory, saves them through GraphDocumentImport with the ABF type code,
// and checks the written file. Most tests run fill, then save, then readBack, and compare header
// fields and raw samples; roundTrip also sends the file through the importer. Warnings raised on
// the way land in gAlerts by way of recordAlert, which init installs and cleanup takes out again.
// The import and data preferences are global, so tests change them freely and rely on cleanup to
// put the defaults back.
QStringList gAlerts;

void recordAlert(const QString &caption, const QString &text)
{
    gAlerts << caption + QLatin1Char('|') + text;
}

// The group number becomes the ABF channel number, so 0 to 15 can be exported and 16 is the first
// that cannot. Each trace of the group becomes one episode.
struct GroupSpec {
    int number = 0;
    int traces = 1;
    int points = 10;
    QString title = QStringLiteral("Im");
    QString units = QStringLiteral("pA");
};

using Value = std::function<double(int group, int trace, int point)>;

// One series X column of the longest length and one Y column per trace, traces in their groups.
void fill(GraphDocument &document, const QList<GroupSpec> &specs, double step, const Value &value)
{
    // All traces share one X column, which must reach as far as the longest group.
    int longest = 0;
    for (const GroupSpec &g : specs)
        longest = std::max(longest, g.points);
    SIUnits seconds;
    seconds.unit = QStringLiteral("s");
    auto *x = new XColumn(step, step, longest);
    x->setUnits(seconds);
    document.appendXColumn(x);
    // One entry per Y column, in the order the columns are appended. The loop over the traces
    // below uses it by index, so it needs default traces that follow the same order, one per Y
    // column.
    QList<int> numbers;
    for (const GroupSpec &g : specs) {
        for (int t = 0; t < g.traces; ++t) {
            auto *data = new Variable(VariableType(VariableType::DoubleArray), unsigned(g.points));
            for (int i = 0; i < g.points; ++i)
                data->set(unsigned(i), value(g.number, t, i));
            SIUnits units;
            units.extractFromString(g.units);
            document.appendColumn(new Column(g.title, units, data));
            numbers << g.number;
        }
    }
    document.longestColumnLength = longest;
    document.indexColumns();
    document.createDefaultTraces();
    for (qsizetype t = 0; t < document.traces.size(); ++t)
        document.traces[t]->groupNumber = numbers[t];
    // Groups are made from the trace group numbers, so this has to come after the loop that
    // assigns them.
    document.createGroupsFromTraceGroupNumbers();
}

// Gives each group, trace and point its own value, so that a sample in the wrong slot shows: group
// 3, trace 1, point 7 is 31.007. This holds for fewer than 10 traces and up to 1000 points.
double pattern(int group, int trace, int point)
{
    return group * 10.0 + trace + point * 0.001;
}

// The header as the reader decodes it, beside the bytes of the whole file. The bytes include the
// header, which is why countAt and floatAt skip ABF1_HEADERSIZE.
struct Written {
    ABFFileHeader1 header;
    QByteArray bytes;
};

Written readBack(const QString &path)
{
    Written w;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return w;
    ABFH1_PrepareFullRecord(&w.header);
    int error = 0;
    ABFH1_ParamReader(file, &w.header, &error);
    // The header reader has moved the file position; without the seek, readAll would miss the
    // start and shift every sample offset.
    file.seek(0);
    w.bytes = file.readAll();
    return w;
}

// The sample index runs over the interleaved data of all channels and episodes, not over one
// channel. There is no bounds check, so the file must be known to hold that sample.
qint16 countAt(const Written &w, qint64 sample)
{
    return qFromLittleEndian<qint16>(w.bytes.constData() + ABF1_HEADERSIZE + 2 * sample);
}

// Same indexing as countAt, for files written with 4-byte float samples.
float floatAt(const Written &w, qint64 sample)
{
    return qFromLittleEndian<float>(w.bytes.constData() + ABF1_HEADERSIZE + 4 * sample);
}

// Stops at a zero byte or at the full width, since a text that fills its field has no terminator.
QString field(const char *text, int width)
{
    return QString::fromLatin1(text, qsizetype(qstrnlen(text, size_t(width))));
}

} // namespace

class TestAbfExport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        gAlerts.clear();
        GraphDocument::setWarningHandler(recordAlert);
        // Float samples are the starting point for each test, which floatAt depends on; the
        // integer tests switch this off themselves.
        importPreferences().exportABFInFloatFormat = true;
    }
    // Qt Test runs this after a failed test too, so a comparison that returns early cannot leak
    // its preferences or the handler into the next test.
    void cleanup()
    {
        GraphDocument::setWarningHandler(nullptr);
        importPreferences() = ImportPreferences();
        dataPreferences() = DataPreferences();
    }

    // Groups 1 and 3 are channels; group 16 is not exported; group 3 has fewer traces.
    void channelsAndEpisodes()
    {
        // The samples are compared with pattern unscaled, so the pA and mV values have to stay as
        // fill wrote them.
        dataPreferences().autoSI = false;
        QTemporaryDir dir;
        const QString path = dir.filePath("out.abf");
        GraphDocumentImport document(fourCharCode("ABF "));
        fill(document,
             {{1, 5, 1000, "Membrane current", "pA"}, {3, 3, 1000, "Vm", "mV"}, {16, 5, 1000, "other", "pA"}},
             0.0001, pattern);
        // 140 characters, to run past the 128 that the header field holds.
        document.comment = QString(140, QLatin1Char('c'));
        QCOMPARE(document.save(path), 0);
        const Written w = readBack(path);
        const ABFFileHeader1 &h = w.header;
        QCOMPARE(plainInt(h.adcChannelCount), 2);
        // The sequence lists the group numbers of the exported channels in order, and -1 marks the
        // unused places after them.
        QCOMPARE(plainInt(h.samplingSequence[0]), 1);
        QCOMPARE(plainInt(h.samplingSequence[1]), 3);
        QCOMPARE(plainInt(h.samplingSequence[2]), -1);
        // 1000 points for each of 2 channels, interleaved, make 2000 samples per episode.
        QCOMPARE(plainInt(h.samplesPerEpisode), 2000);
        // Group 1 has 5 traces and group 3 only 3; the larger count decides the number of
        // episodes.
        QCOMPARE(plainInt(h.actualEpisodes), 5);
        QCOMPARE(plainInt(h.episodesPerRun), 5);
        QCOMPARE(plainInt(h.operationMode), 5);
        QCOMPARE(plainInt(h.dataFormat), 1);
        // The interval is in microseconds between successive samples of any channel: 0.0001 s per
        // point is 100, shared by 2 channels gives 50.
        QCOMPARE(double(h.firstSampleInterval), 50.0);
        // Header texts are padded with blanks.
        QCOMPARE(field(h.adcChannelName[1], 10), QStringLiteral("Membrane c"));
        // Names and units sit at the group number, here elements 1 and 3, not at the channel's
        // place in the sequence. The raw bytes are compared so that the padding counts too.
        QCOMPARE(QByteArray(h.adcChannelName[3], 10), QByteArray("Vm        "));
        QCOMPARE(QByteArray(h.adcUnits[1], 8), QByteArray("pA      "));
        QCOMPARE(QByteArray(h.adcUnits[3], 8), QByteArray("mV      "));
        QCOMPARE(field(h.fileComment, 128), QString(128, QLatin1Char('c')));
        // The size leaves no room for anything after the samples: 5 episodes of 2000 floats are
        // 40000 bytes.
        QCOMPARE(w.bytes.size(), ABF1_HEADERSIZE + 5 * 2000 * 4);
        // Episode 2, point 7: group 1 trace 1 at 7 x 2 + 0, group 3 at 7 x 2 + 1.
        QCOMPARE(floatAt(w, 2000 + 14), float(pattern(1, 1, 7)));
        QCOMPARE(floatAt(w, 2000 + 15), float(pattern(3, 1, 7)));
        // Episode 4 has no trace of group 3.
        QCOMPARE(floatAt(w, 3 * 2000 + 14), float(pattern(1, 3, 7)));
        // The missing trace is written as zeros, because leaving it out would shift the
        // interleaving of the other channel.
        QCOMPARE(floatAt(w, 3 * 2000 + 15), 0.0f);
    }

    void integerCountsOfAmperes()
    {
        importPreferences().exportABFInFloatFormat = false;
        QTemporaryDir dir;
        const QString path = dir.filePath("out.abf");
        GraphDocumentImport document(fourCharCode("ABF "));
        fill(document, {{0, 1, 4, "I", "A"}}, 0.001,
             [](int, int, int i) { return QList<double>{2e-9, -1e-9, 0.0, 1e-9}[i]; });
        QCOMPARE(document.save(path), 0);
        const Written w = readBack(path);
        QCOMPARE(QByteArray(w.header.fileComment, 128), QByteArray(128, ' '));
        // Data in A are stored as nA, so the sample 2e-9 is 2 in the file's units.
        QCOMPARE(QByteArray(w.header.adcUnits[0], 8), QByteArray("nA      "));
        QCOMPARE(plainInt(w.header.dataFormat), 0);
        // The largest magnitude of the channel, 2 nA, is scaled to 32000 counts, which makes 1 nA
        // 16000 counts.
        QCOMPARE(countAt(w, 0), qint16(32000));
        QCOMPARE(countAt(w, 1), qint16(-16000));
        QCOMPARE(countAt(w, 3), qint16(16000));
    }

    // Data already in nA (absolute units off) are not multiplied again.
    void prefixedUnitsKeepTheirValues()
    {
        dataPreferences().autoSI = false;
        QTemporaryDir dir;
        const QString path = dir.filePath("out.abf");
        GraphDocumentImport document(fourCharCode("ABF "));
        fill(document, {{0, 1, 3, "I", "nA"}}, 0.001, [](int, int, int i) { return 5.0 + i; });
        QCOMPARE(document.save(path), 0);
        const Written w = readBack(path);
        QCOMPARE(QByteArray(w.header.adcUnits[0], 8), QByteArray("nA      "));
        // The value in the file equals the value in the column; the factor for A to nA would have
        // made it 5e9.
        QCOMPARE(floatAt(w, 0), 5.0f);
        QCOMPARE(floatAt(w, 2), 7.0f);
    }

    void noChannelGroupWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.abf");
        GraphDocumentImport document(fourCharCode("ABF "));
        fill(document, {{16, 2, 10}}, 0.001, pattern);
        // The refusal comes before the file is created, so nothing is left behind at the path.
        QCOMPARE(document.save(path), -1);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(gAlerts, QStringList{QStringLiteral("Warning|This graph has no groups numbered 0 to 15, \nso it "
                                                     "cannot be exported as an ABF file.")});
    }

    void irregularX_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("cancel") << "Cancel" << -1;
        QTest::newRow("continue") << "Continue" << 0;
    }

    void irregularX()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.abf");
        GraphDocumentImport document(fourCharCode("ABF "));
        fill(document, {{0, 1, 4}}, 0.001, pattern);
        auto *x = new XColumn(new Variable(VariableType(VariableType::DoubleArray), 4));
        // The values 0, 1, 4, 9 have gaps of 1, 3 and 5, so no single interval fits them.
        for (unsigned i = 0; i < 4; ++i)
            x->dataArray->set(i, double(i * i));
        x->dataWasModified();
        // The X column that fill made stands first in both lists, and it must leave both before it
        // is deleted.
        document.columns.removeFirst();
        delete document.xColumns.takeFirst();
        document.columns.prepend(x);
        document.xColumns.prepend(x);
        document.indexColumns();
        // The traces keep their own pointer to the X column, which still leads to the deleted one
        // until it is replaced here.
        for (Trace *t : document.traces)
            t->xColumn = x;

        QString text;
        ModalAnswerer answerer;
        // The answer is arranged before save, because save does not return until the message box
        // has been closed. The callback notes the box's text before the button is clicked.
        answerer.clickButton(button, [&text](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                text = box->windowTitle() + QLatin1Char('|') + box->text();
        });
        QCOMPARE(document.save(path), result);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(text, QStringLiteral("Warning|This file does not have regularly spaced x-axis data, \nas "
                                      "required for ABF export. If you continue, a default \nsample interval of "
                                      "100 µs ( 10 kHz ) will be used."));
        QCOMPARE(QFile::exists(path), result == 0);
        // With a single channel the default of 100 µs stands in the header undivided.
        if (result == 0)
            QCOMPARE(double(readBack(path).header.firstSampleInterval), 100.0);
    }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("asFloat");
        QTest::newRow("float") << true;
        QTest::newRow("integer") << false;
    }

    // Export then import: the same values (integers within one count), A and V as nA and mV.
    void roundTrip()
    {
        QFETCH(bool, asFloat);
        importPreferences().exportABFInFloatFormat = asFloat;
        dataPreferences().autoSI = false;
        QTemporaryDir dir;
        const QString path = dir.filePath("out.abf");
        GraphDocumentImport document(fourCharCode("ABF "));
        // Group 0 holds sines of up to 3e-10 A, group 2 ramps from -0.02 V to 0.0399 V, so both
        // signs and very different sizes are covered.
        const Value value = [](int g, int t, int i) {
            return g == 0 ? (t + 1) * 1e-10 * std::sin(i * 0.1) : (t - 1) * 0.02 + i * 1e-4;
        };
        fill(document, {{0, 3, 200, "Im", "A"}, {2, 3, 200, "Vm", "V"}}, 0.0002, value);
        QCOMPARE(document.save(path), 0);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        GraphDocumentImport back(fourCharCode("ABF "));
        QCOMPARE(back.readData(file), 0);
        // One X column and 3 traces in each of 2 groups.
        QCOMPARE(back.columns.size(), 7);
        QCOMPARE(back.groups.keys(), (QList<int>{0, 2}));
        // The second point lies at twice the step of 0.0002, as the series starts at one step and
        // not at zero.
        QVERIFY(qFuzzyCompare(back.xColumns.first()->dataArray->at(1), 0.0004));
        for (int g : {0, 2}) {
            const Group *group = back.groups.value(g);
            const double unitFactor = g == 0 ? 1e9 : 1e3;
            QCOMPARE(group->traces.first()->yColumn->getUnits().prefix, short(g == 0 ? 'n' : 'm'));
            // The maximum runs over all traces of the group, since the episodes of a channel share
            // one scale factor.
            double largest = 0.0;
            for (int t = 0; t < 3; ++t)
                for (int i = 0; i < 200; ++i)
                    largest = std::max(largest, std::fabs(value(g, t, i)) * unitFactor);
            // The size of one integer count in nA or mV. For group 2 the largest value is 39.9 mV,
            // so a count is about 0.00125 mV.
            const double count = largest / 32000.0;
            for (int t = 0; t < 3; ++t) {
                const Variable *y = group->traces[t]->yColumn->dataArray;
                QCOMPARE(y->size(), 200u);
                for (int i = 0; i < 200; i += 37) {
                    const double expected = value(g, t, i) * unitFactor;
                    // Floats may differ by one part in a million, or by 1e-6 when the value is
                    // below 1. Integers may be off by one count, with a little slack for rounding.
                    const double tolerance = asFloat ? 1e-6 * std::max(1.0, std::fabs(expected)) : count * 1.0001;
                    QVERIFY2(std::fabs(y->at(unsigned(i)) - expected) <= tolerance,
                             qPrintable(QStringLiteral("group %1 trace %2 point %3: %4 vs %5")
                                            .arg(g).arg(t).arg(i).arg(y->at(unsigned(i))).arg(expected)));
                }
            }
        }
    }

private:
    // Taking the field by value gives QCOMPARE, which binds references, an aligned copy. Header
    // fields can lie at unaligned offsets.
    template <typename T>
    static int plainInt(T value)
    {
        return int(value);
    }
};

int main(int argc, char **argv)
{
    WindowManagerApplication app(QStringLiteral("Vespolar"), argc, argv);
    // Closing the last window ends a Qt application by default, and the message box of irregularX
    // can be that window.
    app.setQuitOnLastWindowClosed(false);
    app.createWindowManager();
    TestAbfExport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_abfexport.moc"
