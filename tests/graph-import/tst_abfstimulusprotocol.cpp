// The stimulus of an ABF 1.x recording as a document and in its own window, through window
// services that record what they are asked to do.

#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "graph-import/ABFChannels.h"
#include "graph-import/ABFStimulus.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/StimulusProtocolWindows.h"
#include "interpreter/Macro.h"
#include "interpreter/MacroTypes.h"

#include "ImportTestHelpers.h"
#include "StimulusFixtures.h"
#include "support/TestData.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using stimulusfix::epoch;

namespace {

// Window services that record each call, in order, with its texts.
class RecordingWindows : public StimulusProtocolWindows {
public:
    QStringList calls;
    std::unique_ptr<GraphDocumentImport> document; // the one handed to the window
    GraphDocumentImport *made = nullptr;
    std::vector<std::unique_ptr<QWidget>> windows;

    GraphDocumentImport *newGraphDocument() override
    {
        calls << "newGraphDocument";
        made = new GraphDocumentImport(fourCharCode("vplx"));
        made->setChangeCount(3); // a new window's document starts unchanged all the same
        return made;
    }
    QWidget *createGraphWindow(const QString &name) override
    {
        calls << "createGraphWindow " + name;
        windows.push_back(std::make_unique<QWidget>());
        return windows.back().get();
    }
    void setDocument(QWidget *, GraphDocumentImport *d) override
    {
        calls << QString("setDocument %1").arg(d == made ? "made" : "other");
        document.reset(d);
    }
    void initializeGraphWindow(QWidget *, const QFileInfo &info) override
    {
        calls << "initializeGraphWindow " + info.fileName();
    }
    void setupGroupPopup(QWidget *) override { calls << "setupGroupPopup"; }
    void createMenus(QWidget *) override { calls << "createMenus"; }
    void forceOnscreen(QWidget *) override { calls << "forceOnscreen"; }
    void show(QWidget *) override { calls << "show"; }
    void showStatusMessage(QWidget *, const QString &text, int milliseconds) override
    {
        calls << QString("status %1 %2").arg(text).arg(milliseconds);
    }
};

// Output 0 "Cmd 0" in mV and output 1 "Cmd 1" in pA, both epoch tables, digital outputs on;
// one channel of 2000 samples, 3 episodes.
ABFFileHeader1 twoOutputs()
{
    ABFFileHeader1 h = stimulusfix::header(1, 2000, 3);
    h.waveformEnable[1] = 1;
    h.waveformSource[1] = 1;
    std::memcpy(h.dacChannelName[0], "Cmd 0     ", 10);
    std::memcpy(h.dacUnits[0], "mV      ", 8);
    std::memcpy(h.dacChannelName[1], "  Cmd 1   ", 10);
    std::memcpy(h.dacUnits[1], "pA", 2);
    epoch(h, 0, 0, 1, -80.0f, 100, 10.0f);
    epoch(h, 1, 0, 1, 50.0f, 100);
    h.digitalEnable = 1;
    h.digitalValue[0] = 5; // bits 0 and 2
    return h;
}

QString unitsOf(const Column *column)
{
    const SIUnits &units = column->getUnits();
    return (units.prefix > 32 ? QString(QChar(units.prefix)) : QString()) + units.unit;
}

QString groupSummary(const GraphDocument &d)
{
    QStringList parts;
    for (auto it = d.groups.cbegin(); it != d.groups.cend(); ++it)
        parts << QString("%1:%2").arg(it.key()).arg(it.value()->traces.size());
    return parts.join(' ');
}

// 1 when the document was read, 0 when not, -100 when the file cannot be made.
int readProtocol(GraphDocumentImport &d, const QByteArray &bytes)
{
    return importtest::withReadableFile(bytes, [&d](QFile &file) { return d.readABFStimulusProtocol(file) ? 1 : 0; });
}

struct Written {
    QTemporaryDir dir;
    QString path;
};

std::unique_ptr<Written> writeFile(const QByteArray &bytes, const QString &name = QStringLiteral("cell 3.abf"))
{
    auto w = std::make_unique<Written>();
    w->path = w->dir.filePath(name);
    QFile file(w->path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return nullptr;
    return w;
}

} // namespace

class TestAbfStimulusProtocol : public QObject {
    Q_OBJECT
    RecordingWindows windows;

private slots:
    void init()
    {
        dataPreferences().autoSI = false;
        windows = {};
        StimulusProtocolWindows::install(&windows);
    }
    void cleanup()
    {
        StimulusProtocolWindows::install(nullptr);
        dataPreferences() = DataPreferences();
    }

    void documentOfTwoOutputsAndDigitalBits()
    {
        GraphDocumentImport d(fourCharCode("vplx"));
        QVERIFY(readProtocol(d, stimulusfix::file(twoOutputs())) == 1);
        // X, 3 episodes of each output, 4 bits of each of 3 episodes.
        QCOMPARE(d.columns.size(), 1 + 3 + 3 + 12);
        QCOMPARE(d.xColumns.size(), 1);
        QCOMPARE(d.longestColumnLength, 2000);
        QCOMPARE(groupSummary(d), QStringLiteral("0:3 1:3 100:3 101:3 102:3 103:3"));
        QCOMPARE(d.columns[1]->getTitle(), QStringLiteral("Cmd 0"));
        QCOMPARE(unitsOf(d.columns[1]), QStringLiteral("mV"));
        QCOMPARE(d.columns[4]->getTitle(), QStringLiteral("Cmd 1"));
        QCOMPARE(unitsOf(d.columns[4]), QStringLiteral("pA"));
        for (int c = 7; c < d.columns.size(); ++c) {
            QCOMPARE(d.columns[c]->getTitle(), QStringLiteral("Digital "));
            QCOMPARE(unitsOf(d.columns[c]), QStringLiteral("V"));
            QCOMPARE(d.columns[c]->dataArray->type.code, VariableType::ShortArray);
        }
        // Episode 3 of output 0 steps to -60 after 31 samples of holding; bits 0 and 2 are 5 V there.
        const QList<double> step = importtest::valuesOf(d.columns[3]);
        QCOMPARE(step.size(), 2000);
        QCOMPARE(step[30], -70.0);
        QCOMPARE(step[31], -60.0);
        QCOMPARE(importtest::valuesOf(d.columns[7])[31], 5.0);
        QCOMPARE(importtest::valuesOf(d.columns[8])[31], 0.0);
        QCOMPARE(importtest::valuesOf(d.columns[9])[31], 5.0);
        QCOMPARE(importtest::valuesOf(d.columns[9])[30], 0.0);
        // The traces of each output are in episode order within their group.
        QCOMPARE(d.getTraceFromGroupAndEpisode(0, 3)->yColumn, d.columns[3]);
        QCOMPARE(d.getTraceFromGroupAndEpisode(102, 2)->yColumn, d.columns[13]);
    }

    void onlyTheTimeColumnWithoutEpochTables_data()
    {
        QTest::addColumn<int>("source0");
        QTest::addColumn<int>("enable1");
        QTest::newRow("DAC file and disabled") << 2 << 0;
        QTest::newRow("no source and disabled") << 0 << 0;
    }
    void onlyTheTimeColumnWithoutEpochTables()
    {
        QFETCH(int, source0);
        QFETCH(int, enable1);
        ABFFileHeader1 h = twoOutputs();
        h.waveformSource[0] = qint16(source0);
        h.waveformEnable[1] = qint16(enable1);
        h.digitalEnable = 0;
        GraphDocumentImport d(fourCharCode("vplx"));
        QCOMPARE(readProtocol(d, stimulusfix::file(h)), 1);
        QCOMPARE(d.columns.size(), 1);
        QVERIFY(d.columns[0]->isAnXAxisColumn());
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("columns");
        ABFFileHeader1 past = twoOutputs();
        epoch(past, 0, 1, 1, 0.0f, 2000);
        QTest::newRow("epochs past the end keep their columns") << stimulusfix::file(past) << 19;
        QByteArray cut = stimulusfix::file(twoOutputs());
        cut.chop(2);
        QTest::newRow("header announces more than the file holds") << cut << 0;
        ABFFileHeader1 huge = twoOutputs();
        QByteArray hugeFile = stimulusfix::file(huge);
        ABFFileHeader1 *record = reinterpret_cast<ABFFileHeader1 *>(hugeFile.data());
        record->actualEpisodes = 2000000000;
        QTest::newRow("two billion episodes") << hugeFile << 0;
        QTest::newRow("not an ABF file") << QByteArray("hello") << 0;
        ABFFileHeader1 none = twoOutputs();
        none.adcChannelCount = 0;
        QTest::newRow("no channels") << stimulusfix::file(none) << 0;
    }
    void failures()
    {
        QFETCH(QByteArray, bytes);
        GraphDocumentImport d(fourCharCode("vplx"));
        QCOMPARE(readProtocol(d, bytes), 0);
        QTEST(int(d.columns.size()), "columns");
    }

    void extractionOpensANamedWindow()
    {
        auto file = writeFile(stimulusfix::file(twoOutputs()));
        QVERIFY(file);
        GraphDocumentImport::extractABFStimulusProtocol(file->path);
        const QString status = QStringLiteral("status Extracted stimulus waveform from document cell 3 Protocol 4000");
        QCOMPARE(windows.calls, (QStringList{"newGraphDocument", "createGraphWindow cell 3 Protocol",
                                             "setDocument made", "initializeGraphWindow cell 3 Protocol",
                                             "setupGroupPopup", "createMenus", "forceOnscreen", "show", status}));
        QVERIFY(windows.document);
        QCOMPARE(windows.document->changeCount(), 0);
        QCOMPARE(windows.document->columns.size(), 19);
    }

    void extractionNamesTheWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("window");
        QTest::newRow("last dot") << "a.b.abf" << "a.b Protocol";
        QTest::newRow("no dot") << "cell" << "cell Protocol";
    }
    void extractionNamesTheWindow()
    {
        QFETCH(QString, file);
        auto written = writeFile(stimulusfix::file(twoOutputs()), file);
        QVERIFY(written);
        GraphDocumentImport::extractABFStimulusProtocol(written->path);
        QVERIFY(windows.calls.size() > 1);
        QTEST(windows.calls[1].mid(QStringLiteral("createGraphWindow ").size()), "window");
    }

    void extractionFailuresMakeNoWindow()
    {
        GraphDocumentImport::extractABFStimulusProtocol(QStringLiteral("/no/such/folder/cell.abf"));
        QVERIFY(windows.calls.isEmpty());

        ABFFileHeader1 past = twoOutputs();
        epoch(past, 0, 1, 1, 0.0f, 2000);
        auto file = writeFile(stimulusfix::file(past));
        QVERIFY(file);
        GraphDocumentImport::extractABFStimulusProtocol(file->path);
        QCOMPARE(windows.calls, QStringList{"newGraphDocument"});
        QVERIFY(!windows.document);

        // Without window services nothing happens.
        StimulusProtocolWindows::install(nullptr);
        auto good = writeFile(stimulusfix::file(twoOutputs()));
        GraphDocumentImport::extractABFStimulusProtocol(good->path);
        QCOMPARE(windows.calls, QStringList{"newGraphDocument"});
    }

    // The stimulus of a real recording against values read from its header by hand, not by the
    // reader under test: python's struct.unpack_from('<...', bytes, offset) at these offsets gave
    // episodic mode 5 (int16 at 8), 6 episodes (int32 at 16), 2 ADC channels (int16 at 120) and
    // 120000 samples per episode (int32 at 138); output 0 alone plays the epoch table (int16[2]
    // at 2296 and 2300 hold 1 0 and 1 1), holding at -70 (float at 1394) between episodes (int16
    // at 2304 is 0); six step epochs (int16[10] at 2308), levels -70 -80 -70 -70 -70 -70 (float
    // at 2348) and durations 100 1000 20 10000 100 30000 (int32 at 2508), with no increments
    // (2428, 2588) and no user list (int16[4] at 3360); digital outputs on (int16 at 1436).
    void sampleRecordings()
    {
        QFile file(QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf/05210017_vc_abf1.abf"));
        if (!file.open(QIODevice::ReadOnly))
            SKIP_WITHOUT_TESTDATA("sample recordings are not present");
        GraphDocumentImport d(fourCharCode("vplx"));
        QVERIFY(d.readABFStimulusProtocol(file));
        // The X column, one column per episode, and four digital outputs per episode.
        QCOMPARE(int(d.columns.size()), 1 + 6 + 4 * 6);
        // Before the epochs, 1/64 of the episode at the holding level: 1875 samples, 937 frames
        // of the two channels.
        const int holding = 937;
        const int durations[] = {100, 1000, 20, 10000, 100, 30000};
        const float levels[] = {-70, -80, -70, -70, -70, -70};
        for (int episode = 1; episode <= 6; ++episode) {
            const QList<double> values = importtest::valuesOf(d.columns[episode]);
            QCOMPARE(int(values.size()), 60000);
            QCOMPARE(float(values[0]), -70.0f);
            QCOMPARE(float(values[holding - 1]), -70.0f);
            int start = holding;
            for (int k = 0; k < 6; ++k) {
                QCOMPARE(float(values[start]), levels[k]);
                QCOMPARE(float(values[start + durations[k] - 1]), levels[k]);
                start += durations[k];
            }
            // The -80 step has its exact edges.
            QCOMPARE(float(values[holding + 99]), -70.0f);
            QCOMPARE(float(values[holding + 100]), -80.0f);
            QCOMPARE(float(values[holding + 1099]), -80.0f);
            QCOMPARE(float(values[holding + 1100]), -70.0f);
            QCOMPARE(start, 42157);
            QCOMPARE(float(values.last()), -70.0f);
        }
    }

    // What the graph window's menu item does for its document.
    void menuItemByKind()
    {
        QStringList shown;
        const auto showStatus = [&shown](const QString &text, int ms) { shown << QString("%1 %2").arg(text).arg(ms); };
        extractDocumentStimulusProtocol(nullptr, QString(), QStringLiteral("w"), showStatus);
        QVERIFY(windows.calls.isEmpty());
        QVERIFY(shown.isEmpty());

        auto file = writeFile(stimulusfix::file(twoOutputs()));
        GraphDocumentImport abf(fourCharCode("ABF "));
        extractDocumentStimulusProtocol(&abf, file->path, QStringLiteral("cell 3.abf"), showStatus);
        QCOMPARE(windows.calls.value(1), QStringLiteral("createGraphWindow cell 3 Protocol"));
        QVERIFY(shown.isEmpty());

        // Another kind runs the plug-in procedure once, then the status text follows.
        windows.calls.clear();
        Macro macro;
        gMacro = &macro;
        macro.plugInsLoaded = true;
        macro.defaultFlavour = Flavour::C;
        QString output;
        connect(&macro, &Macro::writeString, [&output](short, short, QString &piece) { output += piece; });
        macro.Evaluate(QStringLiteral("void FileMenuExtractProtocol() { printf(\"extracting\"); }\n"));
        QVERIFY(output.isEmpty());
        GraphDocumentImport other(fourCharCode("vplx"));
        extractDocumentStimulusProtocol(&other, file->path, QStringLiteral("graph 1"), showStatus);
        gMacro = nullptr;
        QCOMPARE(output, QStringLiteral("extracting"));
        QCOMPARE(shown, QStringList{"Extracted stimulus waveform from document 'graph 1' 4000"});
        QVERIFY(windows.calls.isEmpty());
    }
};

QTEST_MAIN(TestAbfStimulusProtocol)
#include "tst_abfstimulusprotocol.moc"
