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
#include <tuple>

Q_DECLARE_METATYPE(abf2::Builder)

namespace {

QStringList gAlerts;

void recordAlert(const QString &caption, const QString &text)
{
    gAlerts << caption + QLatin1Char('|') + text;
}

const QString kABFAlert = QStringLiteral(
    "Warning|Error while reading an ABF format file. \nThe file may be damaged or incomplete.");

// The file written to a temporary folder and read through the dispatch.
struct Opened {
    QTemporaryDir dir;
    std::unique_ptr<GraphDocumentImport> document;
    int result = -99;
};

std::unique_ptr<Opened> open(const QByteArray &bytes)
{
    auto opened = std::make_unique<Opened>();
    QFile file(opened->dir.filePath("recording.abf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return opened;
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
    for (auto it = document.groups.constBegin(); it != document.groups.constEnd(); ++it)
        parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value()->traces.size());
    return parts.join(QLatin1Char(' '));
}

// A stored sample of the builder in user units.
double userValue(const abf2::Builder &b, int channel, int episode, int point)
{
    const double raw = b.sampleAt(channel, episode, point);
    if (b.isFloat)
        return double(float(raw));
    const abf2::Channel &c = b.channels[channel];
    const float factor = b.adcRange / (c.scaleFactor * c.gain) / float(b.adcResolution);
    return raw * double(factor) + double(c.offset);
}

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

class TestAbfImport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        gAlerts.clear();
        GraphDocument::setWarningHandler(recordAlert);
        dataPreferences().autoSI = false;
    }
    void cleanup()
    {
        GraphDocument::setWarningHandler(nullptr);
        dataPreferences() = DataPreferences();
    }

    void readsRecordings_data()
    {
        QTest::addColumn<abf2::Builder>("builder");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<int>("points");

        const abf2::Builder one = oneChannelTenEpisodes();
        abf2::Builder twoLogical;
        twoLogical.episodes = 3;
        twoLogical.channels = {abffix::channel(0, 2, "Vm", "mV"), abffix::channel(1, 0, "Im", "pA")};
        abf2::Builder gapFree;
        gapFree.mode = 3;
        gapFree.points = 700;
        gapFree.channels = {abffix::channel(0, 0), abffix::channel(1, 1)};
        abf2::Builder adc03 = twoLogical;
        adc03.episodes = 1;
        adc03.channels = {abffix::channel(0, 0, "first", "pA"), abffix::channel(3, 3, "fourth", "mV")};
        adc03.channels[1].scaleFactor = 0.5f;
        adc03.channels[1].offset = 2.0f;
        abf2::Builder floats = twoLogical;
        floats.isFloat = true;
        floats.sample = [](int c, int e, int i) { return c * 0.25 - e * 1.5 + i * 1e-3; };
        // Three channels, and five float ones, past the fixed channel counts of the splitting.
        abf2::Builder three;
        three.episodes = 2;
        three.channels = {abffix::channel(0, 0), abffix::channel(1, 1), abffix::channel(2, 2)};
        abf2::Builder fiveFloats = floats;
        fiveFloats.episodes = 1;
        fiveFloats.channels.clear();
        for (int c = 0; c < 5; ++c)
            fiveFloats.channels.append(abffix::channel(c, c));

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
        const bool v2 = QString::fromLatin1(QTest::currentDataTag()).startsWith("ABF2");
        const auto opened = open(fileOf(builder, v2));
        QCOMPARE(opened->result, 0);
        const GraphDocumentImport &d = *opened->document;
        QTEST(int(d.columns.size()), "columns");
        QTEST(groupSummary(d), "groups");
        QTEST(d.longestColumnLength, "points");
        QVERIFY(gAlerts.isEmpty());
        QCOMPARE(d.comment.trimmed(), builder.comment);

        const int n = int(builder.channels.size());
        const int episodes = (d.columns.size() - 1) / n;
        for (int c = 0; c < n; ++c) {
            const Group *group = d.groups.value(builder.channels[c].logical);
            QVERIFY(group);
            for (int e = 0; e < episodes; ++e) {
                const Column *column = d.columns[1 + c * episodes + e];
                QCOMPARE(group->traces[e]->yColumn, column);
                QCOMPARE(column->getTitle(), builder.channels[c].name);
                QCOMPARE(QString(QChar(column->getUnits().prefix)) + column->getUnits().unit,
                         builder.channels[c].units);
                const int last = int(column->dataArray->size()) - 1;
                QCOMPARE(last + 1, d.longestColumnLength);
                QCOMPARE(column->dataArray->type.code,
                         builder.isFloat ? VariableType::FloatArray : VariableType::ScaledShortArray);
                QCOMPARE(float(column->dataArray->at(0)), float(userValue(builder, c, e, 0)));
                QCOMPARE(float(column->dataArray->at(unsigned(last))), float(userValue(builder, c, e, last)));
            }
        }
        // The time column starts at one interval.
        const XColumn *x = d.xColumns.first();
        QCOMPARE(x->getTitle(), QStringLiteral("Time"));
        QCOMPARE(x->getUnits().unit, QStringLiteral("s"));
        QCOMPARE(x->dataArray->type.code, VariableType::SeriesArray);
        QCOMPARE(x->dataArray->at(0), builder.sequenceInterval * 1e-6);
        QCOMPARE(x->dataArray->at(1), 2 * builder.sequenceInterval * 1e-6);
    }

    void clockChangeMakesTheTimeColumnStepChange()
    {
        abf2::Builder b;
        b.points = 100;
        ABFFileHeader1 h;
        QByteArray bytes = abffix::abf1(b, &h);
        h.secondSampleInterval = 200.0f;
        h.clockChange = 50;
        bytes.replace(0, int(sizeof h), QByteArray(reinterpret_cast<const char *>(&h), sizeof h));
        const auto opened = open(bytes);
        QCOMPARE(opened->result, 0);
        const Variable *x = opened->document->xColumns.first()->dataArray;
        QCOMPARE(x->type.code, VariableType::DoubleArray);
        QCOMPARE(x->size(), 100u);
        QVERIFY(qFuzzyCompare(x->at(49), 50 * 100e-6));
        QVERIFY(qFuzzyCompare(x->at(50), 50 * 100e-6 + 200e-6));
        QVERIFY(qFuzzyCompare(x->at(99), 50 * 100e-6 + 50 * 200e-6));
    }

    void namesAndUnits_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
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
        if (index > 0)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Bad index passed to SimpleStringCache \\(\\d+\\)$"));
        const auto opened = open(b.build());
        QCOMPARE(opened->result, result);
        if (result == 0) {
            QCOMPARE(opened->document->columns[1]->getTitle(), QString());
        } else {
            QCOMPARE(opened->document->columns.size(), 0);
            QCOMPARE(gAlerts, QStringList{kABFAlert});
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
        for (int t = 0; t < count; ++t)
            b.tags.append({qint32(20 * t + 2), QStringLiteral("tag %1").arg(t)});
        const auto opened = open(fileOf(b, v2));
        QCOMPARE(opened->result, 0);
        const GraphDocumentImport &d = *opened->document;
        QCOMPARE(d.tagPositions.size(), kept ? count : 0);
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
        const qint64 dataStart = v2 ? b.dataOffset() : 12 * 512;
        const int frameBytes = channels * (isFloat ? 4 : 2);
        const auto opened = open(whole.left(dataStart + (100 + 37) * frameBytes + frameBytes - 1));
        QCOMPARE(opened->result, 0);
        const GraphDocumentImport &d = *opened->document;
        QCOMPARE(groupSummary(d), channels == 2 ? QStringLiteral("0:2 1:2") : QStringLiteral("0:2"));
        for (int c = 0; c < channels; ++c) {
            const Variable *second = d.groups.value(c)->traces[1]->yColumn->dataArray;
            QCOMPARE(second->size(), 37u);
            QCOMPARE(second->at(36), userValue(b, c, 1, 36));
        }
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
        ABF2ProtocolReader reader(file, &header);
        QVERIFY(reader.Read(0));
        std::vector<float> out(1000);
        unsigned got = 0;
        QVERIFY(reader.readRawChannel(1, 2, out.data(), 1000, got));
        QCOMPARE(got, 1000u);
        // Sample 0 of channel 1 in episode 2 lies at data block x 512 + 8000 + 4.
        QByteArray bytes = b.build();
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
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ABFFileHeader header;
            ABF2ProtocolReader reader(file, &header);
            QVERIFY(reader.Read(0));
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^File CRC Validation OK: [0-9A-F]+\n$"));
            QVERIFY(reader.ValidateCRC());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(400));
        QVERIFY(file.write("x", 1) == 1);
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

        abf2::Builder compressed;
        compressed.compressed = true;
        abf2::Builder noChannels;
        noChannels.channels.clear();
        abf2::Builder adc16;
        adc16.channels = {abffix::channel(16, 0)};
        QTest::newRow("ABF2: compressed") << compressed.build() << QString();
        QTest::newRow("ABF2: no channel") << noChannels.build() << QString();
        QTest::newRow("ABF2: ADC 16") << adc16.build() << "^ASSERT: \"ADCInfo.nADCNum < ABF_ADCCOUNT\" in ";
        QTest::newRow("ABF1: no channel") << abffix::abf1(noChannels) << QString();
        QTest::newRow("ABF1: sequence entry 16") << abffix::abf1(adc16) << QString();
        abf2::Builder logical16;
        logical16.channels = {abffix::channel(0, 16)};
        QTest::newRow("ABF1: logical channel 16") << abffix::abf1(logical16) << QString();
        QTest::newRow("ABF2: logical channel 16") << logical16.build() << QString();
        abf2::Builder ok;
        QTest::newRow("ABF2: data beyond the file") << ok.build().left(int(ok.dataOffset())) << QString();
        QTest::newRow("ABF1: data beyond the file") << abffix::abf1(ok).left(6144) << QString();
        QTest::newRow("ABF2: file-info block only") << ok.build().left(512) << QString();
        QTest::newRow("not ABF at all") << QByteArray(8000, 'x') << QString();
        QByteArray strings = ok.build();
        const int block = qFromLittleEndian<qint32>(strings.constData() + 76 + 16 * ABF2_StringsSection);
        qToLittleEndian<quint32>(0x7fffffff, strings.data() + block * 512 + 16);
        QTest::newRow("ABF2: strings longer than the file") << strings << QString();
        QByteArray huge = ok.build();
        qToLittleEndian<qint64>(3000000000LL, huge.data() + 76 + 16 * ABF2_DataSection + 8);
        QTest::newRow("ABF2: more than 2147483647 samples")
            << huge << "^File contains 3000 megasamples which exceeds current limit \\(2147\\)\\.$";
    }

    // Each gives 7 and its message once, and leaves no column.
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, debug);
        if (!debug.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(debug));
        const auto opened = open(bytes);
        QCOMPARE(opened->result, 7);
        QCOMPARE(opened->document->columns.size(), 0);
        QCOMPARE(opened->document->traces.size(), 0);
        QCOMPARE(gAlerts, QStringList{kABFAlert});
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
            QTest::newRow(qPrintable(version + "DAC 0, none")) << v2 << 0 << 0 << false;
            QTest::newRow(qPrintable(version + "DAC 0, DAC file")) << v2 << 0 << 2 << false;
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
            const double factor = units.convertToAbsolute();
            for (int e = 0; e < builder.episodes; ++e) {
                const Column *y = d.columns[1 + c * builder.episodes + e];
                QCOMPARE(y->getUnits().prefix, short(0));
                QCOMPARE(y->getUnits().unit, units.unit);
                const Variable *data = y->dataArray;
                for (unsigned k : {0u, 3u, data->size() - 1}) {
                    const double stored = userValue(builder, c, e, int(k));
                    if (const ScaledShortArray *scaled = data->scaledArray()) {
                        QCOMPARE(scaled->data()[k], qint16(builder.sampleAt(c, e, int(k))));
                        QVERIFY(qFuzzyCompare(data->at(k), stored * factor));
                    } else {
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
        const bool write = qEnvironmentVariableIsSet("VESPOLAR_WRITE_FUZZ_SEEDS");
        for (const auto &[folder, name, bytes] : fuzzSeeds()) {
            const QDir dir(QStringLiteral(VESPOLAR_SOURCE_DIR "/tests/fuzz/corpus/") + folder);
            QFile file(dir.filePath(name));
            if (write) {
                QVERIFY(file.open(QIODevice::WriteOnly));
                QCOMPARE(file.write(bytes), bytes.size());
                continue;
            }
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            QVERIFY2(file.readAll() == bytes, qPrintable(name));
            if (folder == QLatin1String("fuzz_abf"))
                QVERIFY2(open(bytes)->result == 0, qPrintable(name));
        }
    }
};

QTEST_GUILESS_MAIN(TestAbfImport)
#include "tst_abfimport.moc"
