// The sample ABF recordings: what each file's own header states is what the import gives.
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-import/ABF2Reader.h"
#include "graph-import/ABFChannels.h"
#include "graph-import/ABFHeader.h"
#include "graph-import/GraphDocumentImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// What a header states, in the terms of the import.
struct Expected {
    int n = 0;
    int episodes = 0;
    qint64 points = 0;       // per column
    qint64 episodeFrames = 0; // frames between episode starts
    bool isFloat = false;
    qint64 dataStart = 0;
    double step = 0.0;       // s
    qint64 tagCount = 0;
    // Event-driven recordings: each event's first frame in the data and its frame count.
    QList<std::pair<qint64, qint64>> events;
    int physical[16] = {};
    int position[16] = {};
    int group[16] = {};
    QString title[16];
    QString units[16];
    float factor[16] = {};
    float shift[16] = {};
};

QString text(const char *field, int width)
{
    return QString::fromLatin1(field, qsizetype(qstrnlen(field, size_t(width)))).trimmed();
}

bool fromABF1(QFile &file, Expected &x)
{
    ABFFileHeader1 h;
    ABFH1_PrepareFullRecord(&h);
    int error = 0;
    if (!ABFH1_ParamReader(file, &h, &error))
        return false;
    x.n = h.adcChannelCount;
    const int mode = h.operationMode;
    x.points = ((mode == 1 || mode == 3) ? h.totalSampleCount : h.samplesPerEpisode) / x.n;
    x.episodeFrames = x.points;
    x.episodes = mode == 3 ? h.episodesPerRun : h.actualEpisodes;
    x.isFloat = h.dataFormat == 1;
    x.dataStart = qint64(h.dataSectionBlock) * 512 + (mode == 3 ? h.pointsIgnored * (x.isFloat ? 4 : 2) : 0);
    x.step = ABFH1_GetFirstSampleInterval(&h) * x.n * 1e-6;
    x.tagCount = h.tagCount;
    for (int i = 0; i < x.n; ++i) {
        const int p = h.samplingSequence[i];
        const int l = h.channelMap[p];
        unsigned offset = 0;
        ABFH1_GetChannelOffset(&h, p, &offset);
        x.physical[i] = p;
        x.position[i] = int(offset);
        x.group[i] = l;
        x.title[i] = text(h.adcChannelName[l], 10);
        x.units[i] = text(h.adcUnits[l], 8);
        ABFH1_GetADCtoUUFactors(&h, p, &x.factor[i], &x.shift[i]);
    }
    return true;
}

bool fromABF2(QFile &file, Expected &x)
{
    ABFFileHeader h;
    ABF2ProtocolReader reader(file, &h);
    if (!reader.Read(0))
        return false;
    x.n = h.adcChannelCount;
    const int mode = h.operationMode;
    x.points = ((mode == 1 || mode == 3) ? h.totalSampleCount : h.samplesPerEpisode) / x.n;
    x.episodeFrames = x.points;
    x.episodes = int(h.actualEpisodes);
    if (mode == 3) {
        x.points *= std::max(1, int(h.episodesPerRun));
        x.episodes = 1;
    }
    x.isFloat = h.dataFormat == 1;
    x.dataStart = qint64(h.dataSectionBlock) * 512;
    x.step = double(h.sequenceInterval) * 1e-6;
    x.tagCount = h.tagCount;
    if (mode == 1) {
        // The synch array: a start and a length in samples of all channels per event.
        file.seek(0);
        const QByteArray bytes = file.readAll();
        qint64 frame = 0;
        for (qint64 k = 0; k < h.synchArraySize; ++k) {
            const qint64 length = qFromLittleEndian<qint32>(bytes.constData() + h.synchArrayBlock * 512 + 8 * k + 4) / x.n;
            x.events.append({frame, length});
            frame += length;
        }
        x.episodes = int(x.events.size());
    }
    for (int i = 0; i < x.n; ++i) {
        const int p = h.samplingSequence[i];
        x.physical[i] = p;
        x.position[i] = i;
        x.group[i] = h.channelMap[p];
        x.title[i] = text(h.adcChannelName[p], 10);
        x.units[i] = text(h.adcUnits[p], 8);
        reader.getADCtoUUFactors(p, &x.factor[i], &x.shift[i]);
    }
    return true;
}

// The first frame and the frame count of episode e.
std::pair<qint64, qint64> episodeOf(const Expected &x, int e)
{
    return x.events.isEmpty() ? std::pair<qint64, qint64>(e * x.episodeFrames, x.points) : x.events[e];
}

// The value of point k of episode e of sequence position i, from the raw bytes.
double valueAt(const QByteArray &bytes, const Expected &x, int i, int e, qint64 k)
{
    const int size = x.isFloat ? 4 : 2;
    const qint64 at = x.dataStart + ((episodeOf(x, e).first + k) * x.n + x.position[i]) * size;
    if (x.isFloat)
        return qFromLittleEndian<float>(bytes.constData() + at);
    return qFromLittleEndian<qint16>(bytes.constData() + at) * double(x.factor[i]) + double(x.shift[i]);
}

} // namespace

class TestAbfSamples : public QObject {
    Q_OBJECT
private slots:
    void init() { dataPreferences().autoSI = false; }
    void cleanup() { dataPreferences() = DataPreferences(); }

    void samples_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf"));
        const QStringList names = dir.entryList({QStringLiteral("*.abf")}, QDir::Files, QDir::Name);
        if (names.isEmpty())
            QSKIP("sample recordings are not present");
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }

    void samples()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        Expected x;
        QVERIFY(bytes.startsWith("ABF2") ? fromABF2(file, x) : fromABF1(file, x));

        GraphDocumentImport document(fourCharCode("ABF "));
        QCOMPARE(document.readData(file), 0);
        QCOMPARE(int(document.columns.size()), 1 + x.n * x.episodes);
        qint64 longest = x.points;
        if (!x.events.isEmpty()) {
            longest = 0;
            for (const auto &event : x.events)
                longest = std::max(longest, event.second);
        }
        QCOMPARE(document.longestColumnLength, int(longest));
        QVERIFY(document.importWarnings.isEmpty());
        QVERIFY(qFuzzyCompare(document.xColumns.first()->deltaX(), x.step));
        for (int i = 0; i < x.n; ++i) {
            const Group *group = document.groups.value(x.group[i]);
            QVERIFY(group);
            QCOMPARE(int(group->traces.size()), x.episodes);
            for (int e : {0, x.episodes - 1}) {
                const Column *y = document.columns[1 + i * x.episodes + e];
                QCOMPARE(group->traces[e]->yColumn, y);
                QCOMPARE(y->getTitle(), x.title[i]);
                QCOMPARE(y->getUnits().convertToString(false), x.units[i]);
                const qint64 points = episodeOf(x, e).second;
                QCOMPARE(qint64(y->dataArray->size()), points);
                QCOMPARE(y->dataArray->at(0), valueAt(bytes, x, i, e, 0));
                QCOMPARE(y->dataArray->at(unsigned(points - 1)), valueAt(bytes, x, i, e, points - 1));
            }
        }
        if (x.tagCount > 0 && x.tagCount < x.episodeFrames / 10) {
            QCOMPARE(qint64(document.tagPositions.size()), x.tagCount);
            // Each tag marks a point of the time axis.
            for (qint32 position : document.tagPositions)
                QVERIFY(position >= 0 && position < document.longestColumnLength);
        }
    }

    void truncatedCopyKeepsItsWholeSweeps_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("sweeps");
        QTest::addColumn<QString>("warning");
        // 13 sweeps of 4 s, 2 channels of 16-bit samples from byte 6144.
        QTest::newRow("first 100000 bytes") << qint64(100000) << 1
                                            << "the file ends after 2.35 s of 13 sweeps of 4 s";
        QTest::newRow("two and a half sweeps") << qint64(6144 + 400000) << 3
                                               << "the file ends 2 s into sweep 3 of 13 sweeps of 4 s";
    }

    void truncatedCopyKeepsItsWholeSweeps()
    {
        QFETCH(qint64, length);
        QFETCH(int, sweeps);
        QFETCH(QString, warning);
        const QString name = QStringLiteral("14o16001_vc_pair_step.abf");
        QFile whole(QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf/") + name);
        if (!whole.open(QIODevice::ReadOnly))
            QSKIP("sample recordings are not present");
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(whole.read(length)), length);
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        GraphDocumentImport document(fourCharCode("ABF "));
        QCOMPARE(document.readData(file), 0);
        QCOMPARE(document.groups.size(), 2);
        for (const Group *group : std::as_const(document.groups))
            QCOMPARE(int(group->traces.size()), sweeps);
        QCOMPARE(document.importWarnings, QStringList{name + ": " + warning + "; the rest is missing"});
    }

    // Events of their own lengths (checked above) keep their start times in the notes; tags
    // timed in synch-time units land on the sweep nearest to when they were set.
    void startsAndTagsOnTheRecordingsTimeAxis_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QList<qint32>>("tags");
        QTest::newRow("events") << "2020_06_16_0000.abf"
                                << "Event 1 starts at 1.4479 s\nEvent 2 starts at 4.4979 s\nEvent 3 starts at 14.7479 s"
                                << QList<qint32>{};
        // Both tags fall between sweeps: 22 ms before sweep 88 and 0.78 s after sweep 148.
        QTest::newRow("tags") << "multichannelAbf1WithTags.abf" << QString() << QList<qint32>{0, 1652};
    }

    void startsAndTagsOnTheRecordingsTimeAxis()
    {
        QFETCH(QString, name);
        QFile file(QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf/") + name);
        if (!file.open(QIODevice::ReadOnly))
            QSKIP("sample recordings are not present");
        GraphDocumentImport document(fourCharCode("ABF "));
        QCOMPARE(document.readData(file), 0);
        QTEST(document.notes, "notes");
        QTEST(document.tagPositions, "tags");
    }
};

QTEST_GUILESS_MAIN(TestAbfSamples)
#include "tst_abfsamples.moc"
