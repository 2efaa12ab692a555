// The sample ABF recordings: what each file's header states, read by hand, is what the import gives.
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-import/GraphDocumentImport.h"
#include "support/TestData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

class TestAbfSamples : public QObject {
    Q_OBJECT
private slots:
    void init() { dataPreferences().autoSI = false; }
    void cleanup() { dataPreferences() = DataPreferences(); }

    // Facts of each recording as its header states them, read by hand from a hex dump at the
    // offsets of the ABF 1.x header and of the ABF2 file-info, protocol, ADC and strings
    // sections: channel names and units, the interval per channel, the sweeps and their
    // points, and the first samples scaled by ADC range / (instrument scale x telegraph gain)
    // / ADC resolution (+ instrument offset). Every range is 10 V, every resolution 32768.
    // values: per channel, sweep 1's first two samples and the last sweep's first.
    void samples_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("sweeps");
        QTest::addColumn<int>("longest");
        QTest::addColumn<QList<int>>("lengths"); // of the first and the last sweep
        QTest::addColumn<QList<QList<double>>>("values");

        // ABF 1.83, episodic: 2 channels (offset 120), 25 us x 2 (122), 6 sweeps (16) of
        // 120000 samples (138); data at block 16. Scale 0.0005 (922), telegraph gains 20 and 1
        // (4576): 0.030517578125 and 0.6103515625 per count. Raw -4466, -4424, -3657; 19047,
        // 19045, 19055.
        QTest::newRow("05210017_vc_abf1")
            << "05210017_vc_abf1.abf" << QStringList{"Voltage 0", "Current 1"} << QStringList{"pA", "pA"} << 5e-5
            << 6 << 60000 << QList<int>{60000, 60000}
            << QList<QList<double>>{{-136.29150390625, -135.009765625, -111.602783203125},
                                    {11625.3662109375, 11624.1455078125, 11630.2490234375}};
        // ABF 1.84, episodic: 2 channels, 25 us x 2, 187 sweeps of 3306 samples; data at block
        // 12. Channel 0: scale 0.0005, telegraph gain 5: 0.1220703125. Channel 1: scale
        // 0.049955253, no telegraph, offset 0.006103515625 (986): 0.0061089829 per count.
        // Raw 7, 8, 239; -8183, -8183, -8183.
        QTest::newRow("multichannelAbf1WithTags")
            << "multichannelAbf1WithTags.abf" << QStringList{"IN 0", "AO #0"} << QStringList{"pA", "mV"} << 5e-5
            << 187 << 1653 << QList<int>{1653, 1653}
            << QList<QList<double>>{{0.8544921875, 0.9765625, 29.1748046875},
                                    {-49.983703163, -49.983703163, -49.983703163}};
        // ABF2, episodic: 2 ADC entries, 100 us (protocol 2), 13 sweeps (file info 12) of
        // 80000 samples (protocol 22); data at block 12. Scale 0.0005, telegraph gain 5:
        // 0.1220703125. Raw -212, -222, -155; -258, -273, -233.
        QTest::newRow("14o16001_vc_pair_step")
            << "14o16001_vc_pair_step.abf" << QStringList{"IN 0", "IN 1"} << QStringList{"pA", "pA"} << 1e-4 << 13
            << 40000 << QList<int>{40000, 40000}
            << QList<QList<double>>{{-25.87890625, -27.099609375, -18.9208984375},
                                    {-31.494140625, -33.3251953125, -28.4423828125}};
        // ABF2, episodic: 1 channel, 50 us, 2 sweeps of 20000 samples; data at block 13.
        // Scale 0.01, telegraph gain 1: 0.030517578125. Raw -1573, -1575, -1277.
        QTest::newRow("17o05027_ic_ramp")
            << "17o05027_ic_ramp.abf" << QStringList{"IN 0"} << QStringList{"mV"} << 5e-5 << 2 << 20000
            << QList<int>{20000, 20000} << QList<QList<double>>{{-48.004150390625, -48.065185546875, -38.970947265625}};
        // ABF2, episodic: 1 channel, 100 us, 10 sweeps of 2000 samples; data at block 38.
        // Scale 1, no telegraph: 0.00030517578125. Raw -11962, -13008, -10960.
        QTest::newRow("2018_12_09_pCLAMP11_0001")
            << "2018_12_09_pCLAMP11_0001.abf" << QStringList{"IN 0"} << QStringList{"A"} << 1e-4 << 10 << 2000
            << QList<int>{2000, 2000} << QList<QList<double>>{{-3.6505126953125, -3.9697265625, -3.3447265625}};
        // ABF2, events (protocol mode 1): 1 channel, 100 us; the synch array (block 362) gives
        // 3 events of 3540, 70040 and 16040 samples, one after another from block 11. Scale
        // 0.001, no telegraph: 0.30517578125. Raw 3, 1; the third event's first: 2.
        QTest::newRow("2020_06_16_0000")
            << "2020_06_16_0000.abf" << QStringList{"IN 0"} << QStringList{"pA"} << 1e-4 << 3 << 70040
            << QList<int>{3540, 16040} << QList<QList<double>>{{0.91552734375, 0.30517578125, 0.6103515625}};
        // ABF2, episodic: 2 channels, 50 us, 7 sweeps of 42000 samples; data at block 38.
        // Channel 0: scale 0.001, telegraph gain 1: 0.30517578125. Channel 1: scale 0.02, no
        // telegraph: 0.0152587890625. Raw -3, -4, -71; -89, -91, -72.
        QTest::newRow("DM1_0000")
            << "DM1_0000.abf" << QStringList{"IN 0", "P_in"} << QStringList{"pA", "mmHg"} << 5e-5 << 7 << 21000
            << QList<int>{21000, 21000}
            << QList<QList<double>>{{-0.91552734375, -1.220703125, -21.66748046875},
                                    {-1.3580322265625, -1.3885498046875, -1.0986328125}};
    }

    void samples()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, units);
        QFETCH(double, interval);
        QFETCH(int, sweeps);
        QFETCH(int, longest);
        QFETCH(QList<int>, lengths);
        QFETCH(QList<QList<double>>, values);
        QFile file(QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf/") + name);
        if (!file.open(QIODevice::ReadOnly))
            SKIP_WITHOUT_TESTDATA("sample recordings are not present");

        GraphDocumentImport document(fourCharCode("ABF "));
        QCOMPARE(document.readData(file), 0);
        const int n = int(titles.size());
        QCOMPARE(int(document.columns.size()), 1 + n * sweeps);
        QCOMPARE(document.longestColumnLength, longest);
        QVERIFY(document.importWarnings.isEmpty());
        QVERIFY(qFuzzyCompare(document.xColumns.first()->deltaX(), interval));
        const auto near = [](double got, double expected) {
            return std::fabs(got - expected) <= 1e-6 * std::max(1.0, std::fabs(expected));
        };
        for (int i = 0; i < n; ++i) {
            // Every physical-to-logical map here is the identity: channel i is group i.
            const Group *group = document.groups.value(i);
            QVERIFY(group);
            QCOMPARE(int(group->traces.size()), sweeps);
            for (int e : {0, sweeps - 1}) {
                const Column *y = document.columns[1 + i * sweeps + e];
                QCOMPARE(group->traces[e]->yColumn, y);
                QCOMPARE(y->getTitle(), titles[i]);
                QCOMPARE(y->getUnits().convertToString(false), units[i]);
                QCOMPARE(int(y->dataArray->size()), lengths[e == 0 ? 0 : 1]);
            }
            const Variable *first = document.columns[1 + i * sweeps]->dataArray;
            const Variable *last = document.columns[i * sweeps + sweeps]->dataArray;
            const QList<double> got{first->at(0), first->at(1), last->at(0)};
            for (int k = 0; k < 3; ++k)
                QVERIFY2(near(got[k], values[i][k]), qPrintable(QStringLiteral("channel %1, value %2: %3 for %4")
                                                                     .arg(i).arg(k).arg(got[k], 0, 'g', 17)
                                                                     .arg(values[i][k], 0, 'g', 17)));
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
            SKIP_WITHOUT_TESTDATA("sample recordings are not present");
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
            SKIP_WITHOUT_TESTDATA("sample recordings are not present");
        GraphDocumentImport document(fourCharCode("ABF "));
        QCOMPARE(document.readData(file), 0);
        QTEST(document.notes, "notes");
        QTEST(document.tagPositions, "tags");
    }
};

QTEST_GUILESS_MAIN(TestAbfSamples)
#include "tst_abfsamples.moc"
