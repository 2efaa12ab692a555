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
    bool tagsInSamples = true; // tag times count samples, not synch-time units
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
    x.tagsInSamples = h.synchTimeUnit == 0.0f;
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

// The value of point k of episode e of sequence position i, from the raw bytes.
double valueAt(const QByteArray &bytes, const Expected &x, int i, int e, qint64 k)
{
    const int size = x.isFloat ? 4 : 2;
    const qint64 at = x.dataStart + ((e * x.episodeFrames + k) * x.n + x.position[i]) * size;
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
        QCOMPARE(document.longestColumnLength, int(x.points));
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
                QCOMPARE(qint64(y->dataArray->size()), x.points);
                QCOMPARE(y->dataArray->at(0), valueAt(bytes, x, i, e, 0));
                QCOMPARE(y->dataArray->at(unsigned(x.points - 1)), valueAt(bytes, x, i, e, x.points - 1));
            }
        }
        if (x.tagCount > 0 && x.tagCount < x.episodeFrames / 10) {
            QCOMPARE(qint64(document.tagPositions.size()), x.tagCount);
            // Times in synch-time units are kept as the file gives them.
            for (qint32 position : document.tagPositions)
                QVERIFY(!x.tagsInSamples || (position >= 0 && position < x.points * x.episodes));
        }
    }
};

QTEST_GUILESS_MAIN(TestAbfSamples)
#include "tst_abfsamples.moc"
