// ABF 1.x and ABF 2 recordings read through the import dispatch.
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/Group.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-import/ABF2Reader.h"
#include "graph-import/ABFHeader.h"
#include "graph-import/GraphDocumentImport.h"
#include "AbfFixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <limits>
#include <tuple>

// Checks what the import makes of ABF 1.x and ABF 2 recordings that are built in memory, damaged
// on purpose or cut short. A builder describes a recording, fileOf turns it into bytes of either
// version, and open writes them to a temporary folder and reads them back as a document. The tests
// compare columns, groups, tags, notes and warnings with values worked out again from the same
// builder. Alerts go into one shared list, which is emptied before each test. Two tests drive the
// ABF 2 reader directly. Builders travel in test data columns, which need the metatype declared
// here.
Q_DECLARE_METATYPE(abf2::Builder)

namespace {

// Shared by all tests, because the warning handler is a plain function with no object to store
// into. Tests compare the whole list, so a second alert fails them just as a wrong text does.
QStringList gAlerts;

void recordAlert(const QString &caption, const QString &text)
{
    // Caption and text are joined as "Warning|The file ...", so one string comparison checks both.
    gAlerts << caption + QLatin1Char('|') + text;
}

// The ABF read error, naming the file and, when the reader could tell, the cause.
QString abfAlert(const QString &cause = QString())
{
    // Without a cause the sentence ends after "read"; with one, a colon and the cause come before
    // the full stop.
    const QString first = cause.isEmpty() ? QStringLiteral("The file 'recording.abf' could not be read.")
                                          : QStringLiteral("The file 'recording.abf' could not be read: %1.").arg(cause);
    return "Warning|" + first + "\n\nError while reading an ABF format file. \nThe file may be damaged or incomplete.";
}

// A synch array appended to a recording of the builder: one entry per episode or event, its
// start in synch time units and its length in samples of all channels.
QByteArray withSynchArray(QByteArray bytes, bool v2, qint16 mode, float unit,
                          const QList<std::pair<qint32, qint32>> &entries)
{
    // Sections are addressed by block number, so the array must start on a multiple of 512 bytes.
    // A size of 1000 gets 24 bytes of padding and becomes 1024, which is block 2; a size that is
    // already a multiple gets none, thanks to the outer remainder.
    bytes.append(QByteArray((512 - bytes.size() % 512) % 512, '\0'));
    // Taken after the padding and before the entries are appended, so that it names the block of
    // the first entry.
    const quint32 block = quint32(bytes.size() / 512);
    // Each entry takes 8 bytes, two little-endian 32-bit numbers, whatever the byte order of the
    // machine running the test.
    for (const auto &[start, length] : entries) {
        char entry[8];
        qToLittleEndian<qint32>(start, entry);
        qToLittleEndian<qint32>(length, entry + 4);
        bytes.append(entry, 8);
    }
    if (v2) {
        // The section table starts at byte 76 with 16 bytes per section, the first four being the
        // block number. Times 512 that gives the byte offset of the protocol section, where the
        // mode and the synch time unit are overwritten.
        const int protocol = qFromLittleEndian<qint32>(bytes.constData() + 76 + 16 * ABF2_ProtocolSection) * 512;
        qToLittleEndian<qint16>(mode, bytes.data() + protocol);
        qToLittleEndian<float>(unit, bytes.data() + protocol + 14);
        // The pointer is taken after the last append, since growing the array could move its
        // storage. The table entry gets the block at +0, the entry size of 8 bytes at +4 and the
        // 64-bit count at +8.
        char *section = bytes.data() + 76 + 16 * ABF2_SynchArraySection;
        qToLittleEndian<quint32>(block, section);
        qToLittleEndian<quint32>(8, section + 4);
        qToLittleEndian<qint64>(entries.size(), section + 8);
    } else {
        // In ABF 1.x the same facts sit at fixed header offsets: mode at 8, block at 92, number of
        // entries at 96 and time unit at 130.
        qToLittleEndian<qint16>(mode, bytes.data() + 8);
        qToLittleEndian<qint32>(qint32(block), bytes.data() + 92);
        qToLittleEndian<qint32>(qint32(entries.size()), bytes.data() + 96);
        qToLittleEndian<float>(unit, bytes.data() + 130);
    }
    return bytes;
}

// The file written to a temporary folder and read through the dispatch.
struct Opened {
    // Removes its folder when destroyed. As the first member it is destroyed last, so the folder
    // outlives the document.
    QTemporaryDir dir;
    // Stays null when the bytes could not be written or reopened, so tests check result before
    // they use it.
    std::unique_ptr<GraphDocumentImport> document;
    // Matches no result the tests expect, so a recording that never reached the reader fails the
    // first comparison.
    int result = -99;
};

// Writes the bytes, reopens them for reading and hands them to readData. A failure on the way
// returns early with no document and the result still -99. The QFile ends with this function,
// while the document lives on in the returned object.
std::unique_ptr<Opened> open(const QByteArray &bytes)
{
    auto opened = std::make_unique<Opened>();
    QFile file(opened->dir.filePath("recording.abf"));
    // Comparing the byte count catches a partial write. Empty input passes, as 0 bytes written
    // equals a size of 0, and so still reaches the reader.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return opened;
    // Closing flushes the buffered bytes and lets the same QFile be opened again in read mode.
    file.close();
    if (!file.open(QIODevice::ReadOnly))
        return opened;
    opened->document = std::make_unique<GraphDocumentImport>(fourCharCode("ABF "));
    opened->result = opened->document->readData(file);
    return opened;
}

QByteArray fileOf(const abf2::Builder &b, bool version2)
{
    return version2 ? b.build() : abffix::abf1(b);
}

// Group number and trace count of every group, in ascending order.
QString groupSummary(const GraphDocument &document)
{
    QStringList parts;
    // The key is the logical channel number: "0:3 2:3" means three traces in group 0 and three in
    // group 2.
    for (auto it = document.groups.constBegin(); it != document.groups.constEnd(); ++it)
        parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value()->traces.size());
    return parts.join(QLatin1Char(' '));
}

// A stored sample of the builder in user units.
double userValue(const abf2::Builder &b, int channel, int episode, int point)
{
    // The episode counts from 0 here, as do the channel, which is an index into the builder's
    // list, and the point.
    const double raw = b.sampleAt(channel, episode, point);
    // Float recordings store the value itself in single precision, so it is rounded through float
    // and neither scale nor offset applies.
    if (b.isFloat)
        return double(float(raw));
    const abf2::Channel &c = b.channels[channel];
    // The factor is computed in float before the multiplication in double. With a range of 10,
    // scale factor 0.5, gain 1 and resolution 32768 it is 10 / 0.5 / 32768, so a raw 16384 gives
    // 10, and an offset of 2 makes it 12.
    const float factor = b.adcRange / (c.scaleFactor * c.gain) / float(b.adcResolution);
    return raw * double(factor) + double(c.offset);
}

// Ten sweeps of 50 points on one channel, which should give 11 columns: the time and one per
// sweep.
abf2::Builder oneChannelTenEpisodes()
{
    abf2::Builder b;
    b.episodes = 10;
    b.points = 50;
    b.channels = {abffix::channel(0, 0)};
    return b;
}

// The kept inputs of the two ABF fuzz targets, by folder and name.
QList<std::tuple<QString, QString, QByteArray>> fuzzSeeds()
{
    // Joins float samples, two channels with different units, two episodes and a tag in one seed,
    // which is used for both versions.
    abf2::Builder floatTags;
    floatTags.isFloat = true;
    floatTags.points = 40;
    floatTags.episodes = 2;
    floatTags.channels = {abffix::channel(0, 0), abffix::channel(2, 1, "Vm", "mV")};
    floatTags.tags = {{6, "on"}};
    abf2::Builder gapFree;
    gapFree.mode = 3;
    gapFree.points = 64;
    const QString all = QStringLiteral("fuzz_abf");
    // The order is folder, name, bytes. The sections seed leaves out its first 512 bytes, the
    // block that holds the section table, so it is not a whole recording.
    return {
        {all, "abf2-episodic", oneChannelTenEpisodes().build()},
        {all, "abf2-float-tags", floatTags.build()},
        {all, "abf2-gap-free", gapFree.build()},
        {all, "abf1-episodic", abffix::abf1(oneChannelTenEpisodes())},
        {all, "abf1-float-tags", abffix::abf1(floatTags)},
        {QStringLiteral("fuzz_abfsections"), "two-channels", abf2::sectionsFuzzRecording().build().mid(512)},
    };
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestAbfImport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before every row, so alerts of an earlier row cannot reach the comparisons of the
        // next one.
        gAlerts.clear();
        GraphDocument::setWarningHandler(recordAlert);
        // Keeps values in the units of the recording, prefix included, which is what userValue
        // gives. Only absoluteUnits turns the option on.
        dataPreferences().autoSI = false;
    }
    void cleanup()
    {
        // Qt calls cleanup even after a failed comparison has left the test early, so the handler
        // and the preferences are reset in any case.
        GraphDocument::setWarningHandler(nullptr);
        dataPreferences() = DataPreferences();
    }

    void readsRecordings_data()
    {
        // The expected number of columns is 1 + channels x episodes, for instance 1 + 2 x 3 = 7
        // for the two logical channels.
        QTest::addColumn<abf2::Builder>("builder");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<int>("points");

        const abf2::Builder one = oneChannelTenEpisodes();
        abf2::Builder twoLogical;
        twoLogical.episodes = 3;
        // The first argument is the ADC number and the second the logical channel. Here the first
        // channel belongs to group 2 and the second to group 0, so column order and group order
        // differ.
        twoLogical.channels = {abffix::channel(0, 2, "Vm", "mV"), abffix::channel(1, 0, "Im", "pA")};
        abf2::Builder gapFree;
        gapFree.mode = 3;
        gapFree.points = 700;
        gapFree.channels = {abffix::channel(0, 0), abffix::channel(1, 1)};
        abf2::Builder adc03 = twoLogical;
        adc03.episodes = 1;
        adc03.channels = {abffix::channel(0, 0, "first", "pA"), abffix::channel(3, 3, "fourth", "mV")};
        // A scale factor and an offset of its own for the second channel show up if the scaling of
        // the first were used for both.
        adc03.channels[1].scaleFactor = 0.5f;
        adc03.channels[1].offset = 2.0f;
        abf2::Builder floats = twoLogical;
        floats.isFloat = true;
        // Channel, episode and point each shift the value, so a mixed-up index shows: channel 1,
        // episode 2, point 10 gives 0.25 - 3 + 0.01 = -2.74.
        floats.sample = [](int c, int e, int i) { return c * 0.25 - e * 1.5 + i * 1e-3; };
        // Three channels, and five float ones, past the fixed channel counts of the splitting.
        abf2::Builder three;
        three.episodes = 2;
        three.channels = {abffix::channel(0, 0), abffix::channel(1, 1), abffix::channel(2, 2)};
        // Copied from the float builder, so it keeps the float format and the sample function and
        // only replaces channels and episodes.
        abf2::Builder fiveFloats = floats;
        fiveFloats.episodes = 1;
        fiveFloats.channels.clear();
        for (int c = 0; c < 5; ++c)
            fiveFloats.channels.append(abffix::channel(c, c));

        // Every builder is read in both versions. The row name must begin with "ABF1" or "ABF2",
        // because the test takes the version from it.
        for (const bool v2 : {false, true}) {
            const char *version = v2 ? "ABF2: " : "ABF1: ";
            QTest::newRow(qPrintable(version + QStringLiteral("1 channel, 10 episodes")))
                << one << 11 << "0:10" << 50;
            QTest::newRow(qPrintable(version + QStringLiteral("logical channels 2 and 0")))
                << twoLogical << 7 << "0:3 2:3" << 100;
            QTest::newRow(qPrintable(version + QStringLiteral("gap-free"))) << gapFree << 3 << "0:1 1:1" << 700;
            QTest::newRow(qPrintable(version + QStringLiteral("ADC numbers 0 and 3")))
                << adc03 << 3 << "0:1 3:1" << 100;
            QTest::newRow(qPrintable(version + QStringLiteral("float samples"))) << floats << 7 << "0:3 2:3" << 100;
            QTest::newRow(qPrintable(version + QStringLiteral("3 channels")))
                << three << 7 << "0:2 1:2 2:2" << 100;
            QTest::newRow(qPrintable(version + QStringLiteral("5 float channels")))
                << fiveFloats << 6 << "0:1 1:1 2:1 3:1 4:1" << 100;
        }
    }

    // Columns, groups, titles, and the first and last value of every column.
    void readsRecordings()
    {
        QFETCH(abf2::Builder, builder);
        // The version comes from the row's name and not from a data column; a name without the
        // "ABF2" prefix is read as ABF 1.x.
        const bool v2 = QString::fromLatin1(QTest::currentDataTag()).startsWith("ABF2");
        const auto opened = open(fileOf(builder, v2));
        QCOMPARE(opened->result, 0);
        const GraphDocumentImport &d = *opened->document;
        QTEST(int(d.columns.size()), "columns");
        QTEST(groupSummary(d), "groups");
        QTEST(d.longestColumnLength, "points");
        QVERIFY(gAlerts.isEmpty());
        QVERIFY(d.importWarnings.isEmpty());
        QCOMPARE(d.comment.trimmed(), builder.comment);

        const int n = int(builder.channels.size());
        // Column 0 is the time, the others are shared equally by the channels: (7 - 1) / 2 gives 3
        // episodes.
        const int episodes = (d.columns.size() - 1) / n;
        for (int c = 0; c < n; ++c) {
            // Groups are found by logical number, whereas the columns below follow the builder's
            // channel order.
            const Group *group = d.groups.value(builder.channels[c].logical);
            QVERIFY(group);
            for (int e = 0; e < episodes; ++e) {
                // All episodes of one channel lie together. With three episodes, channel 1 and
                // episode 2 give column 1 + 3 + 2 = 6.
                const Column *column = d.columns[1 + c * episodes + e];
                QCOMPARE(group->traces[e]->yColumn, column);
                QCOMPARE(column->getTitle(), builder.channels[c].name);
                // Prefix 'p' and unit "A" are joined to "pA" again. A unit without prefix would
                // put a null character in front and not match, so the builders of this test need
                // prefixed units.
                QCOMPARE(QString(QChar(column->getUnits().prefix)) + column->getUnits().unit,
                         builder.channels[c].units);
                const int last = int(column->dataArray->size()) - 1;
                QCOMPARE(last + 1, d.longestColumnLength);
                QCOMPARE(column->dataArray->type.code,
                         builder.isFloat ? VariableType::FloatArray : VariableType::ScaledShortArray);
                // Both sides are narrowed to float, so the comparison is made in single precision
                // for scaled and float columns alike.
                QCOMPARE(float(column->dataArray->at(0)), float(userValue(builder, c, e, 0)));
                QCOMPARE(float(column->dataArray->at(unsigned(last))), float(userValue(builder, c, e, last)));
            }
        }
        // The time column starts at one interval.
        const XColumn *x = d.xColumns.first();
        QCOMPARE(x->getTitle(), QStringLiteral("Time"));
        QCOMPARE(x->getUnits().unit, QStringLiteral("s"));
        QCOMPARE(x->dataArray->type.code, VariableType::SeriesArray);
        // The builder's interval is in microseconds and the column in seconds. The second value
        // pins the step as well as the start.
        QCOMPARE(x->dataArray->at(0), builder.sequenceInterval * 1e-6);
        QCOMPARE(x->dataArray->at(1), 2 * builder.sequenceInterval * 1e-6);
    }

    void clockChangeMakesTheTimeColumnStepChange()
    {
        abf2::Builder b;
        b.points = 100;
        ABFFileHeader1 h;
        // The header comes back in h, so two of its fields can be changed and the struct laid over
        // the start of the bytes.
        QByteArray bytes = abffix::abf1(b, &h);
        h.secondSampleInterval = 200.0f;
        h.clockChange = 50;
        // Replaces exactly as many bytes as it inserts, so the data behind the header stay where
        // they are.
        bytes.replace(0, int(sizeof h), QByteArray(reinterpret_cast<const char *>(&h), sizeof h));
        const auto opened = open(bytes);
        QCOMPARE(opened->result, 0);
        const Variable *x = opened->document->xColumns.first()->dataArray;
        // Two different steps do not fit a series with one constant step, so the times are stored
        // one by one.
        QCOMPARE(x->type.code, VariableType::DoubleArray);
        QCOMPARE(x->size(), 100u);
        // The first 50 points are 100 µs apart, up to 5 ms; from point 50 on the step is 200 µs,
        // giving 5.2 ms there and 5 + 10 = 15 ms at the last point.
        QVERIFY(qFuzzyCompare(x->at(49), 50 * 100e-6));
        QVERIFY(qFuzzyCompare(x->at(50), 50 * 100e-6 + 200e-6));
        QVERIFY(qFuzzyCompare(x->at(99), 50 * 100e-6 + 50 * 200e-6));
    }

    void namesAndUnits_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // "Membrane10" fills a field of ten characters to the last, which leaves no room for a
        // terminator; the last character must survive.
        QTest::newRow("ABF1: ten characters kept") << false << "Membrane10" << "Membrane10";
        QTest::newRow("ABF2: ten characters kept") << true << "Membrane10" << "Membrane10";
        QTest::newRow("ABF1: blanks trimmed") << false << "  Vm   " << "Vm";
        QTest::newRow("ABF2: blanks trimmed") << true << "  Vm   " << "Vm";
    }

    void namesAndUnits()
    {
        QFETCH(bool, v2);
        QFETCH(QString, name);
        abf2::Builder b;
        b.channels = {abffix::channel(0, 0, name, "pA")};
        const auto opened = open(fileOf(b, v2));
        QCOMPARE(opened->result, 0);
        const Column *y = opened->document->columns[1];
        QTEST(y->getTitle(), "title");
        QCOMPARE(y->getUnits().prefix, short('p'));
        QCOMPARE(y->getUnits().unit, QStringLiteral("A"));
    }

    void stringLookups_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::newRow("index 0 is empty") << qint64(0) << "Im" << 0;
        QTest::newRow("beyond the strings is empty") << qint64(1000) << "Im" << 0;
        // A name one character too long refuses the whole recording instead of being shortened.
        QTest::newRow("11 characters for a 10-character field") << qint64(-1) << "Elevenchars" << 7;
    }

    void stringLookups()
    {
        QFETCH(qint64, index);
        QFETCH(QString, name);
        QFETCH(int, result);
        abf2::Builder b;
        b.channels = {abffix::channel(0, 0, name)};
        b.channels[0].nameIndex = index;
        // ignoreMessage also fails the test when the message does not come. Only the row with
        // index 1000 expects it; index 0 is a valid way to say "no name" and stays silent.
        if (index > 0)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Bad index passed to SimpleStringCache \\(\\d+\\)$"));
        const auto opened = open(b.build());
        QCOMPARE(opened->result, result);
        if (result == 0) {
            QCOMPARE(opened->document->columns[1]->getTitle(), QString());
        } else {
            // A refused recording leaves nothing behind, not even the time column.
            QCOMPARE(opened->document->columns.size(), 0);
            QCOMPARE(gAlerts, QStringList{abfAlert("its ABF 2 header is damaged")});
        }
    }

    void tags_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("kept");
        // 2 channels of 100 points: tags are kept below 10.
        for (const bool v2 : {false, true}) {
            const QString version = v2 ? "ABF2: " : "ABF1: ";
            QTest::newRow(qPrintable(version + "none")) << v2 << 0 << false;
            QTest::newRow(qPrintable(version + "three")) << v2 << 3 << true;
            QTest::newRow(qPrintable(version + "points / 10")) << v2 << 10 << false;
        }
    }

    void tags()
    {
        QFETCH(bool, v2);
        QFETCH(int, count);
        QFETCH(bool, kept);
        abf2::Builder b;
        b.channels = {abffix::channel(0, 0), abffix::channel(1, 1)};
        // Tag times count samples of all channels, so with two channels they are halved: tag 2 is
        // set at 42 and must be found at point 21.
        for (int t = 0; t < count; ++t)
            b.tags.append({qint32(20 * t + 2), QStringLiteral("tag %1").arg(t)});
        const auto opened = open(fileOf(b, v2));
        QCOMPARE(opened->result, 0);
        const GraphDocumentImport &d = *opened->document;
        QCOMPARE(d.tagPositions.size(), kept ? count : 0);
        // Positions and comments are parallel lists and must have the same length, also when all
        // tags are dropped.
        QCOMPARE(d.tagComments.size(), d.tagPositions.size());
        for (int t = 0; t < d.tagPositions.size(); ++t) {
            QCOMPARE(d.tagPositions[t], qint32(10 * t + 1));
            QCOMPARE(d.tagComments[t], QStringLiteral("tag %1").arg(t));
        }
    }

    void tagsBeyondTheFileAreDropped()
    {
        abf2::Builder b;
        b.tags = {{4, "a"}};
        QByteArray bytes = b.build();
        const auto section = 76 + 16 * ABF2_TagSection;
        // Moves the tag section past the end: 5000 bytes give block 10, which is byte 5120. Only
        // the tags are lost, and the recording still opens with result 0.
        qToLittleEndian<quint32>(quint32(bytes.size() / 512 + 1), bytes.data() + section);
        const auto opened = open(bytes);
        QCOMPARE(opened->result, 0);
        QVERIFY(opened->document->tagPositions.isEmpty());
    }

    void truncatedFile_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("isFloat");
        QTest::newRow("ABF1") << false << 2 << false;
        QTest::newRow("ABF2") << true << 2 << false;
        QTest::newRow("ABF1, 1 channel") << false << 1 << false;
        QTest::newRow("ABF2, 1 float channel") << true << 1 << true;
    }

    // Cut inside episode 2 of 4, within a sample: episode 1 whole, episode 2 shortened to
    // its whole samples, the rest absent.
    void truncatedFile()
    {
        QFETCH(bool, v2);
        QFETCH(int, channels);
        QFETCH(bool, isFloat);
        abf2::Builder b;
        b.episodes = 4;
        b.isFloat = isFloat;
        b.channels = {abffix::channel(0, 0), abffix::channel(1, 1)};
        b.channels.resize(channels);
        const QByteArray whole = fileOf(b, v2);
        // The ABF 1.x fixture starts its data at block 12, byte 6144, while the ABF 2 builder
        // works out its own offset.
        const qint64 dataStart = v2 ? b.dataOffset() : 12 * 512;
        // A frame is one sample of each channel: 4 bytes for two 16-bit channels or for one float
        // channel.
        const int frameBytes = channels * (isFloat ? 4 : 2);
        // Keeps the 100 frames of episode 1, 37 of episode 2 and all but one byte of the next.
        // With two channels those 3 bytes hold a whole sample of the first channel, which is
        // dropped too, so that all channels stay equally long.
        const auto opened = open(whole.left(dataStart + (100 + 37) * frameBytes + frameBytes - 1));
        QCOMPARE(opened->result, 0);
        const GraphDocumentImport &d = *opened->document;
        QCOMPARE(groupSummary(d), channels == 2 ? QStringLiteral("0:2 1:2") : QStringLiteral("0:2"));
        for (int c = 0; c < channels; ++c) {
            const Variable *second = d.groups.value(c)->traces[1]->yColumn->dataArray;
            QCOMPARE(second->size(), 37u);
            QCOMPARE(second->at(36), userValue(b, c, 1, 36));
        }
        // At 100 µs a point, 37 points are 0.0037 s and a full sweep of 100 points is 0.01 s.
        QCOMPARE(d.importWarnings, QStringList{"recording.abf: the file ends 0.0037 s into sweep 2 of 4 sweeps of "
                                               "0.01 s; the rest is missing"});
        QVERIFY(gAlerts.isEmpty());
    }

    void truncationWarnings_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("episodes");
        QTest::addColumn<int>("framesKept");
        QTest::addColumn<int>("traces");
        QTest::addColumn<QString>("warning");
        // One channel is used, so a frame is one point: 40 points of 100 µs are 0.004 s.
        QTest::newRow("ABF2 gap-free") << true << 3 << 1 << 40 << 1 << "the file ends after 0.004 s of 0.01 s";
        QTest::newRow("ABF1 gap-free") << false << 3 << 1 << 40 << 1 << "the file ends after 0.004 s of 0.01 s";
        QTest::newRow("ABF1 inside sweep 1") << false << 5 << 3 << 25 << 1
                                             << "the file ends after 0.0025 s of 3 sweeps of 0.01 s";
        // A cut exactly between sweeps reads "after sweep 2", with two whole traces and no
        // shortened third one.
        QTest::newRow("ABF2 after sweep 2") << true << 5 << 3 << 200 << 2
                                            << "the file ends after sweep 2 of 3 sweeps of 0.01 s";
        QTest::newRow("ABF1 whole") << false << 5 << 3 << 300 << 3 << QString();
        // Mode 1 without a synch array gives no event lengths, so all 300 points become one trace,
        // and no warning is raised.
        QTest::newRow("ABF2 events without a synch array, read as one") << true << 1 << 3 << 300 << 1 << QString();
    }

    // What the file lacks is said once, naming the file; the sweeps it holds are kept.
    void truncationWarnings()
    {
        QFETCH(bool, v2);
        QFETCH(int, mode);
        QFETCH(int, episodes);
        QFETCH(int, framesKept);
        QFETCH(int, traces);
        QFETCH(QString, warning);
        abf2::Builder b;
        b.mode = qint16(mode);
        b.episodes = episodes;
        const qint64 dataStart = v2 ? b.dataOffset() : 12 * 512;
        // The default sample is 16 bits wide, hence 2 bytes per frame. left cuts off whatever
        // follows the kept frames.
        const auto opened = open(fileOf(b, v2).left(dataStart + framesKept * 2));
        QCOMPARE(opened->result, 0);
        QCOMPARE(int(opened->document->traces.size()), traces);
        const QStringList expected =
            warning.isEmpty() ? QStringList() : QStringList{"recording.abf: " + warning + "; the rest is missing"};
        QCOMPARE(opened->document->importWarnings, expected);
    }

    void eventDrivenRecordings_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<float>("unit");
        QTest::addColumn<QString>("notes");
        // Starts 1000, 3000 and 9000: samples of the multiplexed stream (50 µs) or 10 µs units.
        QTest::newRow("ABF2, starts in samples") << true << 0.0f
                                                 << "Event 1 starts at 0.05 s\nEvent 2 starts at 0.15 s\n"
                                                    "Event 3 starts at 0.45 s";
        QTest::newRow("ABF1, starts in samples") << false << 0.0f
                                                 << "Event 1 starts at 0.05 s\nEvent 2 starts at 0.15 s\n"
                                                    "Event 3 starts at 0.45 s";
        QTest::newRow("ABF2, starts in 10 µs") << true << 10.0f
                                              << "Event 1 starts at 0.01 s\nEvent 2 starts at 0.03 s\n"
                                                 "Event 3 starts at 0.09 s";
    }

    // Each event is an episode of its own length, read from where the one before ended; the
    // start times go to the notes.
    void eventDrivenRecordings()
    {
        QFETCH(bool, v2);
        QFETCH(float, unit);
        QFETCH(QString, notes);
        abf2::Builder b;
        b.points = 50;
        b.episodes = 2;
        b.channels = {abffix::channel(0, 0), abffix::channel(1, 1)};
        // The lengths add up to 100 frames, the builder's 2 x 50 points, so the events divide the
        // same data in a different way.
        const int frames[] = {30, 50, 20};
        // Entry lengths count the samples of both channels, hence twice the frames.
        const auto opened = open(
            withSynchArray(fileOf(b, v2), v2, 1, unit, {{1000, 2 * frames[0]}, {3000, 2 * frames[1]}, {9000, 2 * frames[2]}}));
        QCOMPARE(opened->result, 0);
        const GraphDocumentImport &d = *opened->document;
        QCOMPARE(groupSummary(d), QStringLiteral("0:3 1:3"));
        // The longest event sets the length, and the single time column has to cover it.
        QCOMPARE(d.longestColumnLength, 50);
        QCOMPARE(d.xColumns.first()->dataArray->size(), 50u);
        QCOMPARE(d.notes, notes);
        QVERIFY(d.importWarnings.isEmpty());
        for (int c = 0; c < 2; ++c) {
            // Frames used up by earlier events. Divided by 50 they give the builder's episode and
            // point: the second event runs from frame 30 to 79, that is from episode 0, point 30
            // to episode 1, point 29.
            int before = 0;
            for (int e = 0; e < 3; ++e) {
                const Variable *y = d.groups.value(c)->traces[e]->yColumn->dataArray;
                QCOMPARE(int(y->size()), frames[e]);
                const int last = before + frames[e] - 1;
                QCOMPARE(y->at(0), userValue(b, c, before / 50, before % 50));
                QCOMPARE(y->at(unsigned(frames[e] - 1)), userValue(b, c, last / 50, last % 50));
                before += frames[e];
            }
        }
    }

    void tagsInSynchTimeUnits_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint32>("time");
        QTest::addColumn<qint32>("point");
        // Two channels at 50 µs a sample, synch time in 12.5 µs units; sweeps of 100 points
        // start at 0, 0.5 and 1 s.
        QTest::newRow("gap-free") << 3 << qint32(400) << qint32(50);
        QTest::newRow("inside sweep 1") << 5 << qint32(400) << qint32(50);
        // 41000 units are 0.5125 s. Sweep 2 ended at 0.51 s, so the tag goes to its last point,
        // 99.
        QTest::newRow("just after sweep 2") << 5 << qint32(41000) << qint32(99);
        // 79000 units are 0.9875 s, in the pause but close to sweep 3 at 1 s, so the tag goes to
        // point 0 of that sweep.
        QTest::newRow("just before sweep 3") << 5 << qint32(79000) << qint32(0);
    }

    // An ABF 1.x tag marks the point at which it was set.
    void tagsInSynchTimeUnits()
    {
        QFETCH(int, mode);
        QFETCH(qint32, time);
        QFETCH(qint32, point);
        abf2::Builder b;
        b.mode = qint16(mode);
        b.episodes = mode == 3 ? 1 : 3;
        b.channels = {abffix::channel(0, 0), abffix::channel(1, 1)};
        b.tags = {{time, "set"}};
        QList<std::pair<qint32, qint32>> sweeps;
        // Sweep lengths are 100 points x 2 channels, and a start of 40000 units is 0.5 s. Gap-free
        // recordings get an empty array, but their time unit is still written.
        if (mode != 3)
            sweeps = {{0, 200}, {40000, 200}, {80000, 200}};
        const auto opened = open(withSynchArray(abffix::abf1(b), false, qint16(mode), 12.5f, sweeps));
        QCOMPARE(opened->result, 0);
        QCOMPARE(opened->document->tagPositions, QList<qint32>{point});
        QCOMPARE(opened->document->tagComments, QStringList{"set"});
    }

    void episodeTwoStartsAfterEpisodeOne()
    {
        abf2::Builder b;
        b.isFloat = true;
        b.points = 1000;
        b.episodes = 3;
        b.channels = {abffix::channel(0, 0), abffix::channel(1, 1)};
        QTemporaryDir dir;
        const QString path = dir.filePath("two.abf");
        QVERIFY(b.writeTo(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        ABFFileHeader header;
        // Works on the reader itself instead of the dispatch, because the raw position of an
        // episode is what counts here. Read fills the header and has to come before
        // readRawChannel.
        ABF2ProtocolReader reader(file, &header);
        QVERIFY(reader.Read(0));
        std::vector<float> out(1000);
        unsigned got = 0;
        // The reader counts episodes from 1, so episode 2 here is episode 1 for sampleAt further
        // down. The channel counts from 0 in both.
        QVERIFY(reader.readRawChannel(1, 2, out.data(), 1000, got));
        QCOMPARE(got, 1000u);
        // Sample 0 of channel 1 in episode 2 lies at data block x 512 + 8000 + 4.
        QByteArray bytes = b.build();
        // Compared with the bytes themselves, so the offset is checked without sampleAt: 1000
        // points x 2 channels x 4 bytes are 8000, plus 4 for the sample of channel 0.
        QCOMPARE(out[0], qFromLittleEndian<float>(bytes.constData() + b.dataOffset() + 8000 + 4));
        QCOMPARE(out[999], float(b.sampleAt(1, 1, 999)));
    }

    void emptySectionsAreSkipped()
    {
        abf2::Builder b;
        b.withEpochs = false;
        b.withUserList = false;
        const auto opened = open(b.build());
        QCOMPARE(opened->result, 0);
        // The default builder gives one trace, so two columns mean that the time and the data were
        // both read without epochs and user list.
        QCOMPARE(opened->document->columns.size(), 2);
    }

    void crc()
    {
        abf2::Builder b;
        b.withCRC = true;
        QTemporaryDir dir;
        const QString path = dir.filePath("crc.abf");
        QVERIFY(b.writeTo(path));
        {
            // The inner block closes the file before it is opened again for writing.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ABFFileHeader header;
            ABF2ProtocolReader reader(file, &header);
            QVERIFY(reader.Read(0));
            // The checksum depends on the builder's bytes, so the pattern accepts any hexadecimal
            // digits and only fixes the verdict.
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^File CRC Validation OK: [0-9A-F]+\n$"));
            QVERIFY(reader.ValidateCRC());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Changes one byte inside the first 512-byte block. Read must still succeed afterwards, so
        // that the checksum alone reports the change.
        QVERIFY(file.seek(400));
        QVERIFY(file.write("x", 1) == 1);
        // QFile buffers writes, so the byte is pushed out before the reader goes over the same
        // file.
        QVERIFY(file.flush());
        ABFFileHeader header;
        ABF2ProtocolReader reader(file, &header);
        QVERIFY(reader.Read(0));
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("^File CRC Validation Failed: Expected [0-9A-F]+, Calculated [0-9A-F]+\n$"));
        QVERIFY(!reader.ValidateCRC());
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("debug");
        QTest::addColumn<QString>("cause");

        abf2::Builder compressed;
        compressed.compressed = true;
        abf2::Builder noChannels;
        noChannels.channels.clear();
        abf2::Builder adc16;
        // ADC numbers run from 0 to 15, so 16 is the first one that names no channel.
        adc16.channels = {abffix::channel(16, 0)};
        const QString damaged = QStringLiteral("its ABF 2 header is damaged");
        const QString noChannel = QStringLiteral("entry 1 of its sampling sequence names no channel");
        QTest::newRow("ABF2: compressed") << compressed.build() << QString() << "its data are compressed";
        QTest::newRow("ABF2: no channel") << noChannels.build() << QString() << "its header gives 0 channels";
        // The pattern stops after "in " because a source location follows, which differs between
        // builds.
        QTest::newRow("ABF2: ADC 16") << adc16.build() << "^ASSERT: \"ADCInfo.nADCNum < ABF_ADCCOUNT\" in "
                                      << noChannel;
        QTest::newRow("ABF1: no channel") << abffix::abf1(noChannels) << QString() << "its header gives 0 channels";
        QTest::newRow("ABF1: sequence entry 16") << abffix::abf1(adc16) << QString() << noChannel;
        abf2::Builder logical16;
        logical16.channels = {abffix::channel(0, 16)};
        QTest::newRow("ABF1: logical channel 16") << abffix::abf1(logical16) << QString() << noChannel;
        QTest::newRow("ABF2: logical channel 16") << logical16.build() << QString() << noChannel;
        abf2::Builder ok;
        const int dataOffset = int(ok.dataOffset());
        // Cutting at the data offset leaves no sample at all, so end and start are the same
        // number. Both %1 are filled by the one arg call.
        QTest::newRow("ABF2: data beyond the file")
            << ok.build().left(dataOffset) << QString()
            << QStringLiteral("it ends at byte %1, before its data at byte %1").arg(dataOffset);
        QTest::newRow("ABF1: data beyond the file") << abffix::abf1(ok).left(6144) << QString()
                                                    << "it ends at byte 6144, before its data at byte 6144";
        QTest::newRow("ABF2: file-info block only") << ok.build().left(512) << QString() << damaged;
        QTest::newRow("ABF1: cut inside the header") << abffix::abf1(ok).left(1000) << QString()
                                                     << "it ends inside its header, at byte 1000";
        QTest::newRow("not ABF at all") << QByteArray(8000, 'x') << QString() << "it is not an ABF recording";
        QTest::newRow("empty") << QByteArray() << QString() << "it is empty";
        QByteArray strings = ok.build();
        // The table entry leads to the strings section, where a 32-bit value is set to the largest
        // signed number, far beyond the bytes that exist.
        const int block = qFromLittleEndian<qint32>(strings.constData() + 76 + 16 * ABF2_StringsSection);
        qToLittleEndian<quint32>(0x7fffffff, strings.data() + block * 512 + 16);
        QTest::newRow("ABF2: strings longer than the file") << strings << QString() << damaged;
        QByteArray huge = ok.build();
        // The sample count is the 64-bit field at +8 of the table entry. 3000000000 does not fit a
        // signed 32-bit number, and the debug line gives both figures in millions: 3000 and 2147.
        qToLittleEndian<qint64>(3000000000LL, huge.data() + 76 + 16 * ABF2_DataSection + 8);
        QTest::newRow("ABF2: more than 2147483647 samples")
            << huge << "^File contains 3000 megasamples which exceeds current limit \\(2147\\)\\.$"
            << "its data section holds more samples than can be read";
    }

    // Each gives 7 and its message once, naming the file and the cause, and leaves no column.
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, debug);
        QFETCH(QString, cause);
        // Rows with an empty pattern expect no particular debug line; for the others its absence
        // fails the test.
        if (!debug.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(debug));
        const auto opened = open(bytes);
        QCOMPARE(opened->result, 7);
        QCOMPARE(opened->document->columns.size(), 0);
        QCOMPARE(opened->document->traces.size(), 0);
        // Comparing with a list of one entry also proves that the alert was raised just once.
        QCOMPARE(gAlerts, QStringList{abfAlert(cause)});
    }

    // Column storage that cannot be had gives 2009 and the out-of-memory message, with the
    // ABF 2 reader's debug line, and leaves no column.
    void storageFailure_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::newRow("ABF1") << false;
        QTest::newRow("ABF2") << true;
    }

    void storageFailure()
    {
        QFETCH(bool, v2);
        const abf2::Builder b = oneChannelTenEpisodes();
        const QByteArray bytes = fileOf(b, v2);
        // A static limit this low makes the column storage fail at once, without using up the
        // memory of the machine.
        GraphDocumentImport::abfColumnStorageLimit = 99;
        if (v2)
            QTest::ignoreMessage(QtDebugMsg, "ABF2Error 2009");
        const auto opened = open(bytes);
        // Put back before the first comparison. A failed QCOMPARE leaves the function, and the
        // limit, which cleanup does not touch, would then spoil every later test.
        GraphDocumentImport::abfColumnStorageLimit = std::numeric_limits<qint64>::max();
        QCOMPARE(opened->result, 2009);
        QCOMPARE(opened->document->columns.size(), 0);
        QCOMPARE(gAlerts, QStringList{"Error|The file 'recording.abf' could not be read.\n\n"
                                      "Not enough memory to complete command."});
    }

    void stimulusProtocolAvailable_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<int>("activeDAC");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("available");
        for (const bool v2 : {false, true}) {
            const QString version = v2 ? "ABF2: " : "ABF1: ";
            QTest::newRow(qPrintable(version + "DAC 0, epochs")) << v2 << 0 << 1 << true;
            QTest::newRow(qPrintable(version + "DAC 1, epochs")) << v2 << 1 << 1 << true;
            // Only source 1, the epochs, makes the protocol available; with none (0) or a DAC file
            // (2) it is not.
            QTest::newRow(qPrintable(version + "DAC 0, none")) << v2 << 0 << 0 << false;
            QTest::newRow(qPrintable(version + "DAC 0, DAC file")) << v2 << 0 << 2 << false;
            // This DAC has epochs too, so the row shows that the number alone rules it out.
            QTest::newRow(qPrintable(version + "DAC 2")) << v2 << 2 << 1 << false;
        }
    }

    void stimulusProtocolAvailable()
    {
        QFETCH(bool, v2);
        QFETCH(int, activeDAC);
        QFETCH(int, source);
        abf2::Builder b;
        b.activeDAC = qint16(activeDAC);
        // Three outputs with the same source, so that the active one exists in every row, DAC 2
        // included.
        b.dacs = {abf2::Dac{1, qint16(source)}, abf2::Dac{1, qint16(source)}, abf2::Dac{1, qint16(source)}};
        const auto opened = open(fileOf(b, v2));
        QCOMPARE(opened->result, 0);
        QTEST(opened->document->stimulusProtocolAvailable, "available");
    }

    void absoluteUnits_data()
    {
        QTest::addColumn<abf2::Builder>("builder");
        abf2::Builder scaled;
        abf2::Builder floatOne = scaled;
        floatOne.isFloat = true;
        abf2::Builder floatTwo = floatOne;
        floatTwo.episodes = 2;
        floatTwo.channels = {abffix::channel(0, 0, "Im", "pA"), abffix::channel(1, 1, "Vm", "mV")};
        abf2::Builder floatPlain = floatOne;
        floatPlain.channels = {abffix::channel(0, 0, "Vm", "V")};
        abf2::Builder floatMixed = floatTwo;
        // One channel needs converting and the other does not, which shows whether each column
        // gets its own factor.
        floatMixed.channels[1] = abffix::channel(1, 1, "Vm", "V");
        for (const bool v2 : {false, true}) {
            const QString version = QLatin1String(v2 ? "ABF2: " : "ABF1: ");
            QTest::newRow(qPrintable(version + "scaled, 1 channel")) << scaled;
            QTest::newRow(qPrintable(version + "float, 1 channel")) << floatOne;
            QTest::newRow(qPrintable(version + "float, 2 channels")) << floatTwo;
            QTest::newRow(qPrintable(version + "float without prefix")) << floatPlain;
            QTest::newRow(qPrintable(version + "float, prefix and none")) << floatMixed;
        }
    }

    // With the absolute-units option the columns hold values without prefix, as one
    // conversion of the stored values gives. Scaled columns keep the raw samples and change
    // only their scale.
    void absoluteUnits()
    {
        QFETCH(abf2::Builder, builder);
        // Set after init has turned it off, and undone by cleanup.
        dataPreferences().autoSI = true;
        const bool v2 = QString::fromLatin1(QTest::currentDataTag()).startsWith("ABF2");
        const auto opened = open(fileOf(builder, v2));
        QCOMPARE(opened->result, 0);
        const GraphDocumentImport &d = *opened->document;
        const int n = int(builder.channels.size());
        QCOMPARE(int(d.columns.size()), 1 + n * builder.episodes);
        for (int c = 0; c < n; ++c) {
            SIUnits units;
            units.extractFromString(builder.channels[c].units);
            // Turns the parsed unit into its absolute form and returns the factor for the values:
            // 5 pA become 5e-12 A. For a unit without prefix the values stay as they are.
            const double factor = units.convertToAbsolute();
            for (int e = 0; e < builder.episodes; ++e) {
                const Column *y = d.columns[1 + c * builder.episodes + e];
                QCOMPARE(y->getUnits().prefix, short(0));
                QCOMPARE(y->getUnits().unit, units.unit);
                const Variable *data = y->dataArray;
                // First, fourth and last point; the columns must therefore have at least four
                // points.
                for (unsigned k : {0u, 3u, data->size() - 1}) {
                    const double stored = userValue(builder, c, e, int(k));
                    // Null for a float column, so the storage found decides which rule is checked.
                    if (const ScaledShortArray *scaled = data->scaledArray()) {
                        // The stored 16-bit numbers must equal the builder's raw samples; the
                        // conversion shows only in at(), which applies the scale.
                        QCOMPARE(scaled->data()[k], qint16(builder.sampleAt(c, e, int(k))));
                        QVERIFY(qFuzzyCompare(data->at(k), stored * factor));
                    } else {
                        // A float column holds the converted values, rounded to float once after
                        // the multiplication. Rounding at another step could change the last
                        // digits, and the double comparison is fine enough to notice.
                        QCOMPARE(data->at(k), double(float(stored * factor)));
                    }
                }
            }
        }
    }

    // Every seed opens; the kept files are the builders' output (VESPOLAR_WRITE_FUZZ_SEEDS=1
    // writes them).
    void fuzzSeedsAreTheBuilders()
    {
        // The variable only has to be set; its value is not looked at.
        const bool write = qEnvironmentVariableIsSet("VESPOLAR_WRITE_FUZZ_SEEDS");
        for (const auto &[folder, name, bytes] : fuzzSeeds()) {
            const QDir dir(QStringLiteral(VESPOLAR_SOURCE_DIR "/tests/fuzz/corpus/") + folder);
            QFile file(dir.filePath(name));
            // In write mode the seeds are replaced and nothing is compared. QFile does not create
            // folders, so both corpus folders must exist already.
            if (write) {
                QVERIFY(file.open(QIODevice::WriteOnly));
                QCOMPARE(file.write(bytes), bytes.size());
                continue;
            }
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            // A change to a builder's output fails here until the seeds are written again; the
            // message names the seed.
            QVERIFY2(file.readAll() == bytes, qPrintable(name));
            // The sections seed lacks its first block and is no recording by itself, so only the
            // seeds of the other target are opened.
            if (folder == QLatin1String("fuzz_abf"))
                QVERIFY2(open(bytes)->result == 0, qPrintable(name));
        }
    }
};

// Provides a main that runs the tests with a core application, so no display is needed.
QTEST_GUILESS_MAIN(TestAbfImport)
#include "tst_abfimport.moc"
