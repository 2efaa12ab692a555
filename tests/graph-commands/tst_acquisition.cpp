// Acquisition programs on the simulated device: device search and initialisation with test
// kinds, the bindings, sweeps and continuous runs, the checks that keep the device inside the
// program's arrays, and the abort key during the wait for a start time.

#include "GraphProgramFixture.h"

#include "../digitizer/DigitizerFixture.h"
#include "data/ScaledShortArray.h"
#include "framework/MainWindow.h"
#include "framework/Settings.h"
#include "framework/WindowManager.h"
#include "framework/LogFile.h"
#include "graph-commands/HEKAKindStep.h"
#include "graph-commands/NIKindStep.h"
#include "support/CurrentFolderGuard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include <csignal>

namespace {

// Two tests compare against this text: one passes a local array where the bindings need a global,
// the other passes plain numbers.
const QString kGlobalArrayNeeded = QStringLiteral(
    "Array variable expected: a global array is needed here, declared outside every program, procedure and function");

// The globals of a protocol.
const QString kGlobals = QStringLiteral(
    "int found; string names[20]; double rate; double t; double n; int i;\n"
    "short data[0]; short stim[0]; short wave[100]; short zeros[1000]; short d[3];\n"
    "bool dacSel[4]; bool doutSel[16]; short levels[16]; arraylist dacWave[4]; arraylist doutWave[16];\n"
    "bool adcSel[16]; bool dinSel[16]; double scales[16]; double offsets[16];\n"
    "arraylist adcData[16]; arraylist dinData[16];\n");
// The order of these eleven names is fixed, because the reports number a binding by its place
// here, counted from 1. A report about acquisition global 1 means dacSel, 4 means dacWave and 6
// means adcSel.
const QString kBind = QStringLiteral(
    "InitializeAcquisitionGlobals(dacSel, doutSel, levels, dacWave, doutWave, adcSel, dinSel, scales, offsets,"
    " adcData, dinData);\n");

// A program of the protocol's globals and the further declarations, bound, then the body.
QString protocol(const QString &declarations, const QString &body = QString())
{
    // The common globals come first and the further declarations after them, so a name such as
    // dacSel has the same index in every program built here, whatever a test adds. The bindings
    // follow all declarations, and the body follows the bindings because the acquisition commands
    // in it use them.
    return kGlobals + declarations + QLatin1Char('\n') + kBind + body;
}

// ADC 0 and 1 with DAC 0, which steps by 10 mV from sample 20 to 69.
const QString kSetUp = QStringLiteral(
    "adcSel[0] = true; adcSel[1] = true; dacSel[0] = true;\n"
    "scales[0] = 0.625; offsets[0] = 0; scales[1] = 0.00625; offsets[1] = 1;\n"
    "rate = 10000; setSampleRateAndChannels(rate, -1);\n"
    "for (i = 20; i < 70; i++) wave[i] = 1600;\n"
    "dacWave[0] = wave;\n"
    "convertStimulus(100, stim);\n");

// A device whose initialisation gives a chosen result; counts the objects alive.
class FakeDevice : public Digitizer
{
public:
    // Both the constructor and the destructor touch the shared counter, so a test can tell from it
    // whether the last shared_ptr to a device has gone.
    explicit FakeDevice(int result)
        : result(result)
    {
        ++alive;
    }
    ~FakeDevice() override { --alive; }
    int initializeDigitizer(int deviceIndex) override
    {
        // The base class runs first and the kind is written after it, so the chosen kind stands
        // whatever the base stores there. The fields are filled even when the result reports a
        // failure.
        Digitizer::initializeDigitizer(deviceIndex);
        digitizerKind = kind;
        initialisedIndex = deviceIndex;
        return result;
    }
    // 0 counts as success. A test passes -1 and expects the program to end up with the simulated
    // device.
    int result = 0;
    int kind = 0;
    // Stays -1 until the device is initialised; afterwards it holds the index within its own kind,
    // not the row in the program's list.
    int initialisedIndex = -1;
    // One counter for all objects of the class. cleanup() requires it to be 0 again after every
    // test, which catches a device reference the macro still holds.
    static inline int alive = 0;
};

// A kind that finds `devices` devices named "<prefix> n" and makes a new device object at
// every search; it records what the progress panel showed meanwhile.
class FakeKind : public DigitizerKindStep
{
public:
    // With devices = 0 the kind is still searched but adds no entry, which the progress panel test
    // uses. The result is handed on to each device made in search().
    FakeKind(int kind, int devices, int result = 0, QString prefix = QStringLiteral("fake"))
        : code(kind)
        , devices(devices)
        , result(result)
        , prefix(std::move(prefix))
    {
    }
    int kind() const override { return code; }
    void search(std::shared_ptr<Digitizer> &device, int &count, DigitizerDescription *table) override
    {
        // The caller's reference is overwritten with a new object, so a device from an earlier
        // search lives on only while something else holds it.
        // secondSearchKeepsTheCurrentDigitizer() depends on this.
        auto made = std::make_shared<FakeDevice>(result);
        made->kind = code;
        device = made;
        // The entries are written from table[0] on without a bound of their own, so the table
        // given must hold at least `devices` entries. The tests ask for 10 at most.
        count = devices;
        for (int i = 0; i < devices; ++i) {
            table[i].setName((prefix + QLatin1Char(' ') + QString::number(i)).toLatin1());
            table[i].digitizerKind = code;
            // The index counts within this kind. With ten devices of another kind listed before
            // it, entry 13 of the program's list therefore carries deviceIndex 3.
            table[i].deviceIndex = i;
        }
        // The search runs while the panel is up, so its looks have to be recorded here; by the
        // time the program returns, the panel is gone. Other top-level windows are passed over by
        // object name.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *panel = qobject_cast<QProgressDialog *>(w);
            if (!panel || panel->objectName() != QLatin1String("digitizerProgress"))
                continue;
            // A QPointer turns null when its widget is deleted, so the test can later ask whether
            // the panel was destroyed without touching freed memory.
            panels << panel;
            const QLabel *label = panel->findChild<QLabel *>();
            // The order of these strings must match the expected list in
            // progressPanelDuringTheSearch(). The sixth is four digits for visible, modal, tool
            // window and frameless, so "1111" means all four hold. Qt::Tool is a combination of
            // bits shared with other window types, hence the comparison with the whole mask
            // instead of a test for nonzero.
            seen << QStringList {
                label ? label->text() : QString(),
                QString::number(panel->minimum()) + QLatin1Char('-') + QString::number(panel->maximum()),
                QString::number(panel->findChildren<QPushButton *>().size()),
                panel->palette().color(QPalette::Window).name(),
                panel->palette().color(QPalette::WindowText).name(),
                QString::number(panel->isVisible()) + QString::number(panel->isModal())
                    + QString::number((panel->windowFlags() & Qt::Tool) == Qt::Tool)
                    + QString::number(bool(panel->windowFlags() & Qt::FramelessWindowHint)),
                QString::number(panel->pos().x()) + QLatin1Char(',') + QString::number(panel->pos().y()),
                label ? QString::number(label->font().pointSize()) + label->font().family() : QString(),
            };
        }
    }
    // Counts the calls, so a test can check that the step was asked to prepare its device once for
    // one initialisation.
    void prepare(Digitizer &) override { ++prepared; }
    int code;
    int devices;
    int result;
    QString prefix;
    int prepared = 0;
    QList<QPointer<QProgressDialog>> panels;
    QList<QStringList> seen; // what each panel showed
};

// Posts Escape once the clock has run past `at`, so that it arrives during a wait.
class KeyPostingClock : public SteppingClock
{
public:
    // The base reading comes first, and `now` is compared after it. The key is posted, not sent,
    // so it is handled when the program next processes events and not inside this clock reading.
    // Qt takes ownership of the event, and `posted` limits it to one key.
    double secondsSinceBoot() const override
    {
        const double reading = SteppingClock::secondsSinceBoot();
        if (!posted && target && now >= at) {
            posted = true;
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier,
                                                               QStringLiteral("\x1b")));
        }
        return reading;
    }
    // In the unit of `now`, microseconds: the test divides `now` by 1e6 to get seconds.
    qint64 at = 0;
    // While this is null no key is posted.
    QObject *target = nullptr;
    // Mutable because the reading method is const but has to remember that the key has gone out.
    mutable bool posted = false;
};

// The kinds of the HEKA and NI slots' steps when the application had started.
int gHEKAStepAtStart = 0;
// Filled in main() before the tests run, since init() empties the slots. A value of 0 means that
// the slot had no step.
int gNIStepAtStart = 0;

// The log lines written since the previous call.
QStringList newLogLines()
{
    // The byte position up to which the log has been read. It outlives a test, so a test that
    // checks the log first calls this function once to skip what earlier tests wrote.
    static qint64 seen = 0;
    QFile file(LogFile(QString::fromLatin1(kVespolarProduct)).path());
    // A log that cannot be opened gives no lines and leaves the position where it was.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    // The position counts bytes, so the cut is made in the byte array before the text is decoded;
    // character positions would differ after any non-ASCII text.
    QStringList lines = QString::fromUtf8(all.mid(seen)).split(QLatin1Char('\n'));
    seen = all.size();
    // The newline that ends the last line leaves one empty piece behind it, which is dropped.
    // Empty lines of the log itself stay: "a\n\n" gives "a" and "", and no new text gives an empty
    // list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Qt Test runs the private slots in the order declared here, with init() before and cleanup()
// after each of them and for each data row. A slot named with _data supplies the rows of its
// namesake. The tests share one macro object with its globals, bindings and digitizer, so init()
// has to bring it back to a known state.
class AcquisitionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typicalProtocol_data();
    void typicalProtocol();
    void edgeCasesOfTheCommands();
    void convertDataScalesOnlyTheFirstChunk();
    void continuousRunTillTheEnd();
    void immediateReadsAndWrites();
    void triggeredSweepAliasesAndProtocolBindings();
    void validation_data();
    void validation();
    void staleBindingIsRefused();
    void argumentErrors_data();
    void argumentErrors();

    void searchWithoutKinds();
    void searchListsTheFirstTwenty();
    void failedInitialisationFallsBack();
    void secondSearchKeepsTheCurrentDigitizer();
    void configurationBeforeInitialisation();
    void progressPanelDuringTheSearch();
    void hekaStepUsesTheConfiguredLibrary();
    void niStepTestsTheLibraryDate();
    void continuousLoopOnTheLibraryDevices_data();
    void continuousLoopOnTheLibraryDevices();

    void keyStopsTheWaitForAContinuousStart();
    void escapeDuringTheWait_data();
    void escapeDuringTheWait();

    void endToEndOnTheSimulatedDevice();

private:
    GraphMacro &macro() { return GraphProgramRunner::macro(); }
    // Searches, initialises the entry and returns the kind the configuration reports.
    static double searchAndInitialise(GraphProgramRunner &runner, int entry)
    {
        // `found` starts at 9 so that a search that finds nothing must visibly write 0. The
        // globals declared here remain after the run, and several tests use k, found and names
        // again in later programs.
        runner.run(QStringLiteral("int found; string names[3]; int k; double m, f, a, d, p, amax, dmax;\n"
                                  "found = 9; SearchForDigitizers(found, names); InitializeDigitizer(%1);\n"
                                  "DigitizerConfiguration(k, m, f, a, d, p, amax, dmax);")
                       .arg(entry));
        // -1 stands for a program that stopped with an error; 0 is a proper answer, the kind of
        // the simulated device.
        return runner.errorText().isEmpty() ? runner.global("k") : -1.0;
    }
    void removeGlobals()
    {
        // Removal goes from the top of the stack down, so the indices still to be visited stay
        // valid. The index is signed so that the loop ends after 0 and does nothing for an empty
        // stack. The acquisition bindings are left alone, which the stale binding tests need.
        for (qint32 i = macro().globalCount - 1; i >= 0; --i)
            macro().RemoveFromStack(i, true);
    }
    // Started in init() and stopped in cleanup(). escapeDuringTheWait() stops it for a while to
    // install a clock of its own.
    InstalledClock clock;
};

void AcquisitionTest::init()
{
    // The clock is started before any program runs, and globals and the digitizer of the previous
    // test are dropped before the slots are emptied.
    clock.start();
    removeGlobals();
    macro().deleteDigitizer();
    // A step of kind 0 has no slot of its own and must be refused; 0 is what the simulated device
    // reports.
    QVERIFY(!macro().setDigitizerKindStep(std::make_unique<FakeKind>(0, 0)));
    // Emptying the slots also removes the steps the application installed at its start. Tests of
    // the real HEKA and NI steps put them in again.
    macro().kindSteps = {};
    macro().kindDevices = {};
    // Without this, InitializeDigitizer could still pick an entry of the list that an earlier
    // test's search filled.
    macro().deviceCount = 0;
}

void AcquisitionTest::cleanup()
{
    // Both the current digitizer and the kinds' device references have to go before the count at
    // the end, because either one keeps a fake device alive. This runs after a failed test too.
    macro().deleteDigitizer();
    macro().kindSteps = {};
    macro().kindDevices = {};
    clock.stop();
    QCOMPARE(FakeDevice::alive, 0);
}

void AcquisitionTest::typicalProtocol_data()
{
    // Both rows describe the same protocol and are held to the same results. The Pascal text
    // counts arrays from 1, so its adcSel[1] is ADC 0, and its loop from 21 to 70 sets the same
    // samples as the C loop from 20 to 69.
    QTest::addColumn<int>("flavour");
    QTest::addColumn<QString>("prelude");
    QTest::addColumn<QString>("program");
    QTest::newRow("C") << int(Flavour::C) << QString()
                       << protocol(QString(), QStringLiteral("SearchForDigitizers(found, names); InitializeDigitizer(0);\n")
                                                  + kSetUp
                                                  + QStringLiteral("adcData[0] = zeros; adcData[1] = zeros;\n"
                                                                   "t = -2; acquireSingleTrace(100, t, data, stim);\n"
                                                                   "convertData(100, data, 0, -1);\n"));
    // Array lists are declared in C only: the Pascal protocol binds lists a C text declared.
    QTest::newRow("Pascal") << int(Flavour::Pascal)
                            << QStringLiteral("arraylist dacWave[4]; arraylist doutWave[16]; arraylist adcData[16];"
                                              " arraylist dinData[16];")
                            << QStringLiteral(
                                   "var found, i: longint; names: stringarray; rate, t: real;\n"
                                   "data, stim: array[0] of integer; wave: array[100] of integer;\n"
                                   "zeros: array[1000] of integer;\n"
                                   "dacSel: array[4] of boolean; doutSel: array[16] of boolean;\n"
                                   "levels: array[16] of integer; adcSel: array[16] of boolean;\n"
                                   "dinSel: array[16] of boolean; scales, offsets: array[16] of double;\n"
                                   "SearchForDigitizers(found, names); InitializeDigitizer(0);\n"
                                   "InitializeAcquisitionGlobals(dacSel, doutSel, levels, dacWave, doutWave, adcSel,"
                                   " dinSel, scales, offsets, adcData, dinData);\n"
                                   "adcSel[1] := true; adcSel[2] := true; dacSel[1] := true;\n"
                                   "scales[1] := 0.625; scales[2] := 0.00625; offsets[2] := 1;\n"
                                   "rate := 10000; setSampleRateAndChannels(rate, -1);\n"
                                   "for i := 21 to 70 do wave[i] := 1600;\n"
                                   "dacWave[1] := wave;\n"
                                   "convertStimulus(100, stim);\n"
                                   "adcData[1] := zeros; adcData[2] := zeros;\n"
                                   "t := -2; acquireSingleTrace(100, t, data, stim);\n"
                                   "convertData(100, data, 0, -1);\n");
}

// Search, initialise, bind, set up and record one sweep of a 10 mV step, then split it into
// two channels whose scaled arrays read in pA and mV.
void AcquisitionTest::typicalProtocol()
{
    QFETCH(int, flavour);
    QFETCH(QString, prelude);
    QFETCH(QString, program);
    GraphProgramRunner runner;
    // For the C row the prelude is empty, and running an empty program must not report an error.
    // For Pascal it leaves the array lists on the global stack for the next run.
    runner.run(prelude);
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    runner.run(program, flavour);
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // No kind is installed, so nothing is found and InitializeDigitizer(0) selects the simulated
    // device.
    QCOMPARE(runner.global("found"), 0.0);
    QCOMPARE(runner.global("rate"), 10000.0); // two conversions of 50 µs per sequence
    // The stimulus holds the 100 samples and 256 more for each of the two slots of a sequence, 712
    // values in all. A validation row checks that 711 are refused.
    QCOMPARE(runner.globalVariable("stim")->size(), unsigned((100 + 256) * 2));
    // `data` was declared with no elements and has grown to 100 samples of two channels.
    QCOMPARE(runner.globalVariable("data")->size(), 200u);
    // The program passed -2 in and gets the start time of the sweep back in the same variable.
    QVERIFY(runner.global("t") > 0.0);
    const Variable *list = runner.globalVariable("adcData");
    QVERIFY(list);
    const Variable *current = list->arrayListElement(0);
    const Variable *voltage = list->arrayListElement(1);
    // The channel array keeps the 1000 elements of `zeros`; converting 100 samples does not shrink
    // it.
    QCOMPARE(current->size(), 1000u);
    // The command channel of the cell: 160 counts per mV, about 0 before the step and 1600 in it.
    QVERIFY(std::abs(voltage->at(10)) < 30.0);
    // 10 mV at 160 counts per mV are 1600 counts. The margin of 30 counts, about 0.19 mV, leaves
    // room for the noise of the simulated input.
    QVERIFY(std::abs(voltage->at(50) - 1600.0) < 30.0);
    QVERIFY(std::abs(voltage->at(90)) < 30.0);
}

void AcquisitionTest::edgeCasesOfTheCommands()
{
    GraphProgramRunner runner;
    // Nothing selected: the sequence length reads 1.
    runner.run(protocol(QString(), QStringLiteral("rate = 10000; setSampleRateAndChannels(rate, -1); n = SequenceLength();")));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // Not 0, so a program may divide by the sequence length even before it selects a channel.
    QCOMPARE(runner.global("n"), 1.0);

    // Three channels per sequence: the program's data array grows to n x 3.
    runner.run(protocol(QStringLiteral("short ten[10];"),
                        QStringLiteral("adcSel[0] = true; adcSel[3] = true; adcSel[5] = true; rate = 1000;\n"
                                       "setSampleRateAndChannels(rate, -1); n = SequenceLength();\n"
                                       "t = -2; acquireSingleTrace(100, t, ten, stim);")));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(runner.global("n"), 3.0);
    // `ten` was declared with 10 elements, and 100 samples of three channels need 300.
    QCOMPARE(runner.globalVariable("ten")->size(), 300u);

    // The simulated device's configuration.
    runner.run(QStringLiteral("double k, m, f, a, d, p, amax, dmax;\n"
                              "DigitizerConfiguration(k, m, f, a, d, p, amax, dmax);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // Same order as the names in the loop below; the index i walks along with them, so a change to
    // one list has to be made in the other.
    const std::vector<double> expected { 0, 0, 0, 16, 4, 1, 32767, 32767 };
    int i = 0;
    for (const char *name : { "k", "m", "f", "a", "d", "p", "amax", "dmax" })
        QCOMPARE(runner.global(name), expected[std::size_t(i++)]);

    // A local in place of a global.
    runner.run(QStringLiteral("void bind() { bool local[4]; InitializeAcquisitionGlobals(local, local, local, local,"
                              " local, local, local, local, local, local, local); }\nbind();"));
    // Only the beginning of the report is compared here, while argumentErrors() compares the whole
    // text for plain numbers.
    QVERIFY2(runner.errorText().startsWith(kGlobalArrayNeeded), qPrintable(runner.output));

    // The preamplifier question takes no arguments, or empty parentheses in C.
    runner.run(QStringLiteral("bool pre; pre = digitizerHasADCPreamplifier(); pre = digitizerHasADCPreamplifier();"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(runner.global("pre"), 0.0);
}

void AcquisitionTest::convertDataScalesOnlyTheFirstChunk()
{
    GraphProgramRunner runner;
    // One sweep is recorded once, and its `data` is then converted three times with different
    // offsets. The globals stay on the stack between the runs.
    runner.run(protocol(QString(), kSetUp
                                       + QStringLiteral("adcData[0] = zeros; adcData[1] = zeros;\n"
                                                        "t = -2; acquireSingleTrace(100, t, data, stim);\n")));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // Scaled channel arrays, as a plug-in would give them.
    Variable *list = const_cast<Variable *>(runner.globalVariable("adcData"));
    // The short arrays that came from `zeros` are released, and scaled arrays of 1000 elements
    // take their places in the list. Short arrays have no scale and offset to look at.
    for (unsigned c = 0; c < 2; ++c) {
        Variable *element = list->arrayListElement(c);
        element->deleteArray();
        *element = Variable(VariableType(VariableType::ScaledShortArray), 1000u);
    }
    // These pointers are used across the following runs. That works because the furthest chunk
    // ends at 500 + 100 = 600 and so fits into the 1000 elements.
    ScaledShortArray *current = list->arrayListElement(0)->scaledArray();
    ScaledShortArray *voltage = list->arrayListElement(1)->scaledArray();

    runner.run(QStringLiteral("convertData(100, data, 500, -1);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // An offset above 0 marks a later chunk: the counts are written, but scale and offset keep the
    // values 1 and 0 of a new array.
    QCOMPARE(current->scale, 1.0);
    QCOMPARE(voltage->offset, 0.0);
    // Sample 50 of the sweep, inside the step, lands at 500 + 50. data() gives the raw counts, so
    // the value is near 1600, and element 10 before the chunk is still 0.
    QVERIFY(std::abs(voltage->data()[550] - 1600) < 30);
    QCOMPARE(voltage->data()[10], short(0));

    runner.run(QStringLiteral("convertData(100, data, 0, -1);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // Offset 0 makes this the first chunk, so the entries of `scales` and `offsets` are carried
    // over to the arrays.
    QCOMPARE(current->scale, 0.625);
    QCOMPARE(voltage->scale, 0.00625);
    QCOMPARE(voltage->offset, 1.0);
    QVERIFY(std::abs(voltage->at(50) - 11.0) < 0.2); // 10 mV step read through the scale, plus offset 1

    // A negative offset writes from the start, as the first chunk.
    current->scale = 7.0;
    // The scale was changed to 7 beforehand, so reading 0.625 afterwards proves that this call set
    // it again.
    runner.run(QStringLiteral("convertData(100, data, -5, -1);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(current->scale, 0.625);
}

// A continuous loop of updates and conversions with a growing offset, until the run ends.
void AcquisitionTest::continuousRunTillTheEnd()
{
    GraphProgramRunner runner;
    // chunkData holds 64 values, that is 32 samples of two channels, so the 500 samples arrive in
    // at least 16 updates. The limit of 10000 updates ends the loop if -1 is never reported. The
    // update after the loop has an array of one element and must still leave n at -1.
    runner.run(protocol(QStringLiteral("short chunkData[64]; int total; int offset; int updates; short tiny[1];"
                                       " short one[1];"),
                        kSetUp
               + QStringLiteral("adcData[0] = zeros; adcData[1] = zeros;\n"
                                "t = -2; acquireContinuous(500, 100, t, stim);\n"
                                "offset = 0; n = 0; updates = 0;\n"
                                "while (n != -1 && updates < 10000) {\n"
                                "  updateContinuous(n, chunkData, stim); updates++;\n"
                                "  if (n > 0) { convertData(n, chunkData, offset, -1); offset = offset + n; }\n"
                                "}\n"
                                "total = offset;\n"
                                "updateContinuous(n, tiny, stim);\n")));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // `offset` grows by each delivered n, so the sum shows that no sample was lost or counted
    // twice.
    QCOMPARE(runner.global("total"), 500.0);
    QCOMPARE(runner.global("n"), -1.0);
    const Variable *voltage = runner.globalVariable("adcData")->arrayListElement(1);
    // The stimulus repeats every 100 samples: the step is on at 150 and 450, off at 180.
    QVERIFY(std::abs(voltage->at(150) - 1600.0) < 30.0);
    QVERIFY(std::abs(voltage->at(450) - 1600.0) < 30.0);
    QVERIFY(std::abs(voltage->at(180)) < 30.0);
    // The channel array has 1000 elements and the run 500 samples, so an element past the run's
    // end must still be 0.
    QCOMPARE(voltage->at(600), 0.0);

    // Data shorter than one sequence copies nothing.
    runner.run(QStringLiteral("t = -2; acquireContinuous(0, 100, t, stim); one[0] = 77;\n"
                              "updateContinuous(n, one, stim);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // An update with no room for a two-value sequence may report nothing delivered or the end of
    // the run; what counts is that the 77 in the array survives.
    QVERIFY(runner.global("n") == 0.0 || runner.global("n") == -1.0);
    QCOMPARE(runner.globalArray("one"), std::vector<double> { 77.0 });
}

void AcquisitionTest::immediateReadsAndWrites()
{
    GraphProgramRunner runner;
    // v, tv and one of the bits start with values other than 0, so the zeros checked below can
    // only come from the reads.
    runner.run(QStringLiteral(
        "double v; double tv; short bits[16]; short dac[4]; short lines[16]; int gains[16];\n"
        "v = 5; tv = 5; bits[3] = 9;\n"
        "readADCInput(0, v); readTelegraphChannel(1, tv); readTTLInputs(bits); writeDACOutput(0, 1.5);\n"
        "setOutputLevels(0, dac, lines); setADCGain(gains); stopContinuous();"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(runner.global("v"), 0.0);
    QCOMPARE(runner.global("tv"), 0.0);
    QCOMPARE(runner.globalArray("bits"), std::vector<double>(16, 0.0));
}

void AcquisitionTest::triggeredSweepAliasesAndProtocolBindings()
{
    GraphProgramRunner runner;
    runner.run(protocol(QStringLiteral("short trig[200];"),
                        QStringLiteral("SearchForDevices(found, names); InitializeDevice(0);\n") + kSetUp
                            + QStringLiteral("t = -2; acquireTriggeredTrace(100, t, 10, 1, 100, 1, trig);")));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QVERIFY(runner.global("t") > 0.0);
    // The simulated event starts at the trigger point with exactly 0.
    QCOMPARE(runner.globalVariable("trig")->at(20), 0.0);

    QString globals;
    QStringList names;
    // The call takes exactly 66 globals. They are generated as p0 to p65, so a name tells its
    // place in the bindings.
    for (int k = 0; k < 66; ++k) {
        globals += QStringLiteral("double p%1; ").arg(k);
        names << QStringLiteral("p%1").arg(k);
    }
    runner.run(globals + QStringLiteral("\nInitializeProtocolGlobals(") + names.join(QStringLiteral(", ")) + QLatin1Char(')'));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // A copy, not a reference: it is compared with the macro's bindings after the failing call
    // below.
    const auto bound = macro().protocolGlobals;
    // A binding stores an index into the global stack, and the name is looked up through it. The
    // first and the last entry together show that the list was neither shifted nor cut.
    QCOMPARE(macro().symbolName(macro().globalStack[std::size_t(bound[0].index)].nameId), QByteArray("p0"));
    QCOMPARE(macro().symbolName(macro().globalStack[std::size_t(bound[65].index)].nameId), QByteArray("p65"));

    // One global short: the bindings stay as they were.
    names.removeLast();
    // With 65 names the closing bracket comes where the comma before the last name should be,
    // hence the report.
    runner.run(QStringLiteral("InitializeProtocolGlobals(") + names.join(QStringLiteral(", ")) + QLatin1Char(')'));
    QCOMPARE(runner.errorText(), QStringLiteral("\", \" expected"));
    QCOMPARE(macro().protocolGlobals[65].index, bound[65].index);
}

// Each program stops with its message and leaves the arrays it names as they were.
void AcquisitionTest::validation_data()
{
    // `array` names a global the program filled before the faulty call, and `unchanged` gives its
    // values afterwards. An empty report means that the program has to run to its end.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QByteArray>("array");
    QTest::addColumn<std::vector<double>>("unchanged");
    const std::vector<double> seven(3, 7.0);
    // Marks written before the call under test. A command that checked its arguments only after it
    // began writing would disturb them.
    const QString sevens = QStringLiteral("d[0] = 7; d[1] = 7; d[2] = 7;\n");
    QTest::newRow("double array as data")
        << protocol(QStringLiteral("double dd[3];"),
                    kSetUp + QStringLiteral("dd[0] = 7; dd[1] = 7; dd[2] = 7; t = -2; acquireSingleTrace(100, t, dd, stim);"))
        << QStringLiteral("\"short\" array variable expected") << QByteArray("dd") << seven;
    // One less than the (100 + 256) x 2 = 712 values that the sweep needs.
    QTest::newRow("stimulus one element short")
        << protocol(QStringLiteral("short s[711];"), kSetUp + sevens + QStringLiteral("t = -2; acquireSingleTrace(100, t, d, s);"))
        << QStringLiteral("Array index out of range") << QByteArray("d") << seven;
    // The replacement shortens the declared list to one element, so the selected DAC 1 has no
    // waveform in it. The report names binding 4, which is dacWave.
    QTest::newRow("missing waveform for a selected DAC")
        << QString(protocol(QString(), sevens
                                           + QStringLiteral("dacSel[1] = true; rate = 1000; setSampleRateAndChannels(rate, -1);\n"
                                                            "dacWave[0] = wave; convertStimulus(10, d);")))
               .replace(QStringLiteral("dacWave[4]"), QStringLiteral("dacWave[1]"))
        << QStringLiteral("Acquisition global 4 is missing or of the wrong kind") << QByteArray("d") << seven;
    // `wave` has 100 elements, and 101 are asked for.
    QTest::newRow("waveform shorter than n")
        << protocol(QString(), sevens
                                   + QStringLiteral("dacSel[0] = true; rate = 1000; setSampleRateAndChannels(rate, -1);\n"
                                                    "dacWave[0] = wave; convertStimulus(101, d);"))
        << QStringLiteral("Array index out of range") << QByteArray("d") << seven;
    // Bound by an earlier run: the variable at the binding's index is a number now.
    QTest::newRow("selection replaced by a number")
        << QString(kGlobals).replace(QStringLiteral("bool dacSel[4]"), QStringLiteral("double dacSel"))
            + sevens + QStringLiteral("convertStimulus(10, d);")
        << QStringLiteral("Acquisition global 1 is missing or of the wrong kind") << QByteArray("d") << seven;
    // The waveform itself as the output: it grows under the stimulus built from it.
    QTest::newRow("waveform as its own output")
        << protocol(QString(), kSetUp + QStringLiteral("convertStimulus(100, dacWave[0]); d = dacWave[0]; print(d[100]);"))
        << QString() << QByteArray("d") << std::vector<double> { 0, 0, 0 };
    // All 16 digital lines are read from the array, so 15 elements are one short.
    QTest::newRow("15 digital levels")
        << QStringLiteral("short dac[4]; short lines[15]; lines[0] = 7; lines[1] = 7; lines[2] = 7;\n"
                          "setOutputLevels(0, dac, lines);")
        << QStringLiteral("Array index out of range") << QByteArray("lines")
        << std::vector<double> { 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("float gains")
        << QStringLiteral("float gains[16]; gains[0] = 7; setADCGain(gains);")
        << QStringLiteral("\"int\" array variable expected") << QByteArray("gains")
        << std::vector<double> { 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("n = 0")
        << protocol(QString(), kSetUp + sevens + QStringLiteral("t = -2; acquireSingleTrace(0, t, d, stim);"))
        << QStringLiteral("Positive number expected") << QByteArray("d") << seven;
    // With n = 1 the data need two values and `d` has three, so the length is in order and the
    // position is what fails: 5 lies beyond the two selected inputs.
    QTest::newRow("trigger position past the input slots")
        << protocol(QString(), kSetUp + sevens + QStringLiteral("t = -2; acquireTriggeredTrace(1, t, 0, 5, 100, 1, d);"))
        << QStringLiteral("Array index out of range") << QByteArray("d") << seven;
    // Two samples of two inputs are four values, one more than `d` holds.
    QTest::newRow("triggered data too short")
        << protocol(QString(), kSetUp + sevens + QStringLiteral("t = -2; acquireTriggeredTrace(2, t, 0, 1, 100, 1, d);"))
        << QStringLiteral("Array index out of range") << QByteArray("d") << seven;
    // The input of 400 values and the second channel's array of 100 elements are long enough, so
    // the first channel's array of three elements is what stops the conversion.
    QTest::newRow("channel array shorter than offset + n")
        << protocol(QStringLiteral("short in[400];"),
                    kSetUp + sevens + QStringLiteral("adcData[0] = d; adcData[1] = wave; convertData(100, in, 0, -1); d = adcData[0];"))
        << QStringLiteral("Array index out of range") << QByteArray("d") << seven;
    // The command fills 16 elements, and the array has three.
    QTest::newRow("TTL bits")
        << QStringLiteral("short bits[3]; bits[0] = 7; bits[1] = 7; bits[2] = 7; readTTLInputs(bits);")
        << QStringLiteral("Array index out of range") << QByteArray("bits") << seven;
}

void AcquisitionTest::validation()
{
    QFETCH(QString, program);
    QFETCH(QString, report);
    QFETCH(QByteArray, array);
    QFETCH(std::vector<double>, unchanged);
    GraphProgramRunner runner;
    // This first run is there to leave bindings in the macro. Removing the globals afterwards does
    // not clear them, so a row without its own binding call meets the ones from here.
    runner.run(protocol(QString()));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    removeGlobals();
    // The added print shows whether the program went on: 42 must appear when no report is expected
    // and must be missing otherwise.
    runner.run(program + QStringLiteral("\nprint(42);"));
    QCOMPARE(runner.errorText(), report);
    if (report.isEmpty()) {
        // A row that has to succeed ends here; its array is not compared.
        QVERIFY2(runner.output.contains(QLatin1String("42")), qPrintable(runner.output));
        return;
    }
    QVERIFY(!runner.output.contains(QLatin1String("42")));
    QCOMPARE(runner.globalArray(array), unchanged);
}

// A binding of an earlier run whose index now names another variable, or lies past the stack.
void AcquisitionTest::staleBindingIsRefused()
{
    GraphProgramRunner runner;
    // Binds the acquisition globals, whose indices the macro keeps when the globals are removed
    // right after.
    runner.run(protocol(QString()));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    removeGlobals();
    // Twelve booleans: the eleventh stands where the DAC selections were.
    QString others;
    for (int k = 0; k < 12; ++k)
        others += QStringLiteral("bool other%1[16]; ").arg(k);
    // The new variables are boolean arrays as the DAC selections were, so the element type alone
    // does not show that the binding is out of date.
    runner.run(others + QStringLiteral("short out[3]; convertStimulus(10, out);"));
    QCOMPARE(runner.errorText(), QStringLiteral("Acquisition global 1 is missing or of the wrong kind"));
    removeGlobals();
    // With a single global on the stack the bound indices lie past its end. This command reports
    // binding 6, adcSel, where convertStimulus reported binding 1, dacSel.
    runner.run(QStringLiteral("double r; r = 1000; setSampleRateAndChannels(r, -1);"));
    QCOMPARE(runner.errorText(), QStringLiteral("Acquisition global 6 is missing or of the wrong kind"));
}

void AcquisitionTest::argumentErrors_data()
{
    // The rows give plain C strings; Qt Test stores those as QString, which is what the columns
    // ask for.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("report");
    QTest::newRow("no bracket") << "short d[4]; readTTLInputs d;" << "\"[\" or \"(\" expected";
    QTest::newRow("no comma") << "double v; readADCInput(0 v);" << "\", \" expected";
    QTest::newRow("no closing bracket") << "short d[16]; readTTLInputs(d;" << "\"]\" or \")\" expected";
    QTest::newRow("number for a variable") << "readADCInput(0, 3);" << "Numeric variable expected";
    QTest::newRow("number for an array") << "readTTLInputs(3);" << "Numeric array variable expected";
    // All eleven arguments are numbers, and the run stops with the same text as for a local array.
    QTest::newRow("number for a binding")
        << "InitializeAcquisitionGlobals(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);" << kGlobalArrayNeeded;
}

void AcquisitionTest::argumentErrors()
{
    QFETCH(QString, program);
    QFETCH(QString, report);
    GraphProgramRunner runner;
    runner.run(program);
    QCOMPARE(runner.errorText(), report);
}

// ---- search and initialisation ----

void AcquisitionTest::searchWithoutKinds()
{
    GraphProgramRunner runner;
    // With no kind installed the program still gets a working device: the simulated one, kind 0.
    QCOMPARE(searchAndInitialise(runner, 0), 0.0);
    QCOMPARE(runner.global("found"), 0.0);
    const Variable *names = runner.globalVariable("names");
    QCOMPARE(names->type.code, qint32(VariableType::StringArray));
    // The list was declared with three strings. The search brings it to 20 elements whatever it
    // finds, and unused ones are empty.
    QCOMPARE(names->size(), 20u);
    for (unsigned i = 0; i < 20; ++i)
        QVERIFY(names->stringAt(i).isEmpty());
}

void AcquisitionTest::searchListsTheFirstTwenty()
{
    // The three kinds offer 25 devices, and the list takes 20: ten of the first kind, ten of the
    // second and none of the third. The kind code decides the slot, as the checks on the slots
    // below show.
    macro().setDigitizerKindStep(std::make_unique<FakeKind>(88, 10, 0, QStringLiteral("heka")));
    macro().setDigitizerKindStep(std::make_unique<FakeKind>(1320, 10, 0, QStringLiteral("digidata")));
    macro().setDigitizerKindStep(std::make_unique<FakeKind>(6251, 5, 0, QStringLiteral("ni")));
    GraphProgramRunner runner;
    const double kind = searchAndInitialise(runner, 13);
    QCOMPARE(runner.global("found"), 20.0);
    const Variable *names = runner.globalVariable("names");
    QCOMPARE(names->size(), 20u);
    QCOMPARE(names->stringAt(0), QStringLiteral("heka 0"));
    QCOMPARE(names->stringAt(19), QStringLiteral("digidata 9"));
    // Entry 13 is Digidata device 3, prepared and then initialised with its index.
    QCOMPARE(kind, 1320.0);
    // The cast gives null for the simulated device, so it also proves that the fake device was
    // selected.
    auto *device = dynamic_cast<FakeDevice *>(macro().digitizer.get());
    QVERIFY(device);
    QCOMPARE(device->initialisedIndex, 3);
    // The slot holds the FakeKind installed above, so the static cast is valid. One initialisation
    // must prepare the device once.
    QCOMPARE(static_cast<FakeKind *>(macro().kindSteps[DigitizerKindStep::DigidataSlot].get())->prepared, 1);
    // The kind's slot and the current digitizer share one object; there is no second device for
    // the same entry.
    QCOMPARE(macro().kindDevices[DigitizerKindStep::DigidataSlot], macro().digitizer);

    // An index outside the table selects the simulated device.
    runner.run(QStringLiteral("InitializeDigitizer(20); DigitizerConfiguration(k, m, f, a, d, p, amax, dmax);"));
    // The valid entries are 0 to 19, so 20 is the first one outside.
    QCOMPARE(runner.global("k"), 0.0);
    // Choosing the simulated device keeps the kind's own reference, so its entries can still be
    // selected without another search.
    QVERIFY(macro().kindDevices[DigitizerKindStep::DigidataSlot]);

    // deleteDigitizer clears the kind's reference with the current one.
    runner.run(QStringLiteral("InitializeDigitizer(0);"));
    QCOMPARE(macro().kindDevices[DigitizerKindStep::HEKASlot], macro().digitizer);
    macro().deleteDigitizer();
    QVERIFY(!macro().digitizer);
    QVERIFY(!macro().kindDevices[DigitizerKindStep::HEKASlot]);
}

void AcquisitionTest::failedInitialisationFallsBack()
{
    // Both devices of this kind fail their initialisation with -1.
    macro().setDigitizerKindStep(std::make_unique<FakeKind>(1320, 2, -1));
    GraphProgramRunner runner;
    QCOMPARE(searchAndInitialise(runner, 1), 0.0);
    // The failure does not change what the search reported to the program.
    QCOMPARE(runner.global("found"), 2.0);
    QVERIFY(!macro().kindDevices[DigitizerKindStep::DigidataSlot]);
    // The failed device must be dropped from the slot as well as from the current digitizer; a
    // reference left in either would keep the count at 1.
    QCOMPARE(FakeDevice::alive, 0);
    QVERIFY(!dynamic_cast<FakeDevice *>(macro().digitizer.get()));

    // The entry now refers to no device object: the simulated device again.
    runner.run(QStringLiteral("InitializeDigitizer(0); DigitizerConfiguration(k, m, f, a, d, p, amax, dmax);"));
    QCOMPARE(runner.global("k"), 0.0);
    QCOMPARE(FakeDevice::alive, 0);
}

void AcquisitionTest::secondSearchKeepsTheCurrentDigitizer()
{
    macro().setDigitizerKindStep(std::make_unique<FakeKind>(6251, 1));
    GraphProgramRunner runner;
    runner.run(QStringLiteral("int found; string names[0];\nSearchForDigitizers(found, names); InitializeDigitizer(0);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // The test holds a reference of its own, so the first device can be compared safely after the
    // macro has let go of it.
    std::shared_ptr<Digitizer> first = macro().digitizer;
    QCOMPARE(first->digitizerKind, 6251);
    runner.run(QStringLiteral("SearchForDigitizers(found, names);"));
    // A search alone does not change the device in use. The slot gets the new object, and both are
    // alive until the next InitializeDigitizer.
    QCOMPARE(macro().digitizer, first);
    QVERIFY(macro().kindDevices[DigitizerKindStep::NISlot] != first);
    QCOMPARE(FakeDevice::alive, 2);
    runner.run(QStringLiteral("InitializeDigitizer(0);"));
    // The program moves to the new object only when it initialises an entry again.
    QCOMPARE(macro().digitizer, macro().kindDevices[DigitizerKindStep::NISlot]);
    // A weak reference does not keep the device alive. Once the test gives up its own reference,
    // the device must be gone, which shows that the macro kept none.
    const std::weak_ptr<Digitizer> replaced = first;
    first.reset();
    QVERIFY(replaced.expired());
    QCOMPARE(FakeDevice::alive, 1);
}

void AcquisitionTest::configurationBeforeInitialisation()
{
    GraphProgramRunner runner;
    // init() deleted the digitizer, and this test needs that state.
    QVERIFY(!macro().digitizer);
    runner.run(QStringLiteral("int k; double m, f, a, d, p, amax, dmax;\n"
                              "k = 5; DigitizerConfiguration(k, m, f, a, d, p, amax, dmax);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // k was 5 before the call, so the 0 was written by it. Asking for the configuration is enough
    // to create the simulated device.
    QCOMPARE(runner.global("k"), 0.0);
    QCOMPARE(runner.global("a"), 16.0);
    QVERIFY(macro().digitizer);
}

void AcquisitionTest::progressPanelDuringTheSearch()
{
    auto heka = std::make_unique<FakeKind>(88, 0);
    auto ni = std::make_unique<FakeKind>(6251, 0);
    // The plain pointers are taken before the steps are moved into the macro, which then owns
    // them. They stay valid until cleanup() empties the slots.
    FakeKind *first = heka.get();
    FakeKind *last = ni.get();
    macro().setDigitizerKindStep(std::move(heka));
    macro().setDigitizerKindStep(std::move(ni));
    GraphProgramRunner runner;
    runner.run(QStringLiteral("int found; string names[0]; SearchForDigitizers(found, names);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // Each kind ran once and saw exactly one panel, so the panel stays up from the first kind to
    // the last.
    QCOMPARE(first->panels.size(), 1);
    QCOMPARE(last->panels.size(), 1);
    // The panel is placed relative to the main window's frame, so the expected position is
    // computed from where that frame is now.
    const QPoint at = WindowManager::frameOf(gMainWindow)->pos() + QPoint(360, 190);
    const QStringList expected { QStringLiteral("Scanning for digitizers"), QStringLiteral("0-5"), QStringLiteral("0"),
                                 QColor(QStringLiteral("darkblue")).name(), QStringLiteral("#ffffff"),
                                 QStringLiteral("1111"), QString::number(at.x()) + QLatin1Char(',') + QString::number(at.y()),
                                 QStringLiteral("16Skia") };
    // value(0) gives an empty list if nothing was recorded, so the test fails with a comparison
    // and does not read past the end.
    QCOMPARE(first->seen.value(0), expected);
    QCOMPARE(last->seen.value(0), expected);
    QVERIFY(first->panels.first().isNull()); // gone afterwards
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != QLatin1String("digitizerProgress"));
}

void AcquisitionTest::hekaStepUsesTheConfiguredLibrary()
{
    // The application itself must have installed the step at its start; the slot was emptied
    // since, so the test puts one in again.
    QCOMPARE(gHEKAStepAtStart, 88);
    macro().setDigitizerKindStep(makeHEKAKindStep());
    // Writes the library path to the settings, where the step finds it. The test clears it at its
    // end, so that later tests start without a library.
    const auto configure = [](const QString &path) {
        Settings settings(QString::fromLatin1(kVespolarDomain), QString::fromLatin1(kVespolarProduct));
        settings.write(QStringLiteral("/HEKALibraryPath"), path);
    };

    // Without a configured library the kind finds nothing.
    GraphProgramRunner runner;
    QCOMPARE(searchAndInitialise(runner, 0), 0.0);
    QCOMPARE(runner.global("found"), 0.0);
    QVERIFY(!macro().kindDevices[DigitizerKindStep::HEKASlot]);

    configure(QStringLiteral(VESPOLAR_FAKE_LIH));
    // Entry 1 is the second device the library reports. Its kind and, further below, its model
    // both read 88.
    QCOMPARE(searchAndInitialise(runner, 1), 88.0);
    QCOMPARE(runner.global("found"), 2.0);
    const Variable *names = runner.globalVariable("names");
    QCOMPARE(names->stringAt(0), QStringLiteral("Instrutech ITC-18 : USB interface"));
    QCOMPARE(names->stringAt(1), QStringLiteral("HEKA LIH 8+8 : Serial # FAKE-8808"));
    QCOMPARE(macro().digitizer, macro().kindDevices[DigitizerKindStep::HEKASlot]);
    QCOMPARE(macro().digitizer->digitizerModel, 88);

    // A library lacking a function is not installed: the search lists nothing of the kind.
    configure(QStringLiteral(VESPOLAR_FAKE_LIH_WITHOUT_HALT));
    runner.run(QStringLiteral("SearchForDigitizers(found, names);"));
    // The second search replaces the count of 2 from the first.
    QCOMPARE(runner.global("found"), 0.0);
    configure(QString());
}

void AcquisitionTest::niStepTestsTheLibraryDate()
{
    QCOMPARE(gNIStepAtStart, 6251);
    macro().setDigitizerKindStep(makeNIKindStep());
    QTemporaryDir folder;
    const QString library = folder.filePath(QStringLiteral("nidaqmxbase"));
    // A copy in a temporary folder, because the test changes the file's modification date.
    QVERIFY(QFile::copy(QStringLiteral(VESPOLAR_FAKE_DAQMX), library));
    const auto configure = [](const QString &path) {
        Settings settings(QString::fromLatin1(kVespolarDomain), QString::fromLatin1(kVespolarProduct));
        settings.write(QStringLiteral("/NIDAQmxBaseLibraryPath"), path);
    };
    // QFile sets a file time only on an open file. The checks inside leave just this function when
    // they fail, not the test.
    const auto dated = [&](const QString &path, QDate day) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(day, QTime(0, 0)), QFileDevice::FileModificationTime));
    };
    // These two dates appear as text in the log. The first case uses the earliest date itself and
    // is refused, so that limit is exclusive.
    const QDateTime earliest(QDate(2008, 5, 1), QTime(0, 0));
    const QDateTime latest(QDate(2012, 12, 1), QTime(0, 0));
    GraphProgramRunner runner;

    // No configured file: the first line only.
    newLogLines();
    QCOMPARE(searchAndInitialise(runner, 0), 0.0);
    QCOMPARE(runner.global("found"), 0.0);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(newLogLines(), (QStringList { "Looking for nidaqmxbase.framework", "" }));

    // Dated exactly at the earliest date: the dates are logged, nothing is searched, and the
    // quit signal handlers are installed again.
    configure(library);
    dated(library, QDate(2008, 5, 1));
    // The signal is set to be ignored first, so a handler found after the search must have been
    // installed by it.
    std::signal(SIGTERM, SIG_IGN);
    QCOMPARE(searchAndInitialise(runner, 0), 0.0);
    QCOMPARE(runner.global("found"), 0.0);
    // std::signal returns the previous handler, which is how it can be read. Reading replaces it,
    // so it is put back two lines below.
    const auto handler = std::signal(SIGTERM, SIG_IGN);
    QVERIFY(handler != SIG_IGN && handler != SIG_DFL);
    std::signal(SIGTERM, handler);
    QVERIFY(!macro().kindDevices[DigitizerKindStep::NISlot]);
    // Each label is followed by its value on a line of its own. Element 5 is the file's date, the
    // one entry that the next case has to replace.
    const QStringList head { "Looking for nidaqmxbase.framework", "", "nidaqmxbase.framework", "exists",
                             "fileModified", earliest.toString(Qt::TextDate), "earliestDate",
                             earliest.toString(Qt::TextDate), "latestDate", latest.toString(Qt::TextDate) };
    QCOMPARE(newLogLines(), head);

    // Within the years: Dev1 and Dev3 of the stand-in library.
    dated(library, QDate(2010, 6, 1));
    QCOMPARE(searchAndInitialise(runner, 1), 6251.0);
    QCOMPARE(runner.global("found"), 2.0);
    const Variable *names = runner.globalVariable("names");
    QCOMPARE(names->stringAt(0), QStringLiteral("National Instruments : Serial # 12345"));
    QCOMPARE(names->stringAt(1), QStringLiteral("National Instruments : Serial # 777"));
    // The row in the table and the index of the device differ: Dev1 and Dev3 count from 0 as 0 and
    // 2, but stand in rows 0 and 1.
    QCOMPARE(macro().deviceTable[0].deviceIndex, 0);
    QCOMPARE(macro().deviceTable[1].deviceIndex, 2);
    QCOMPARE(macro().deviceTable[1].digitizerKind, 6251);
    QCOMPARE(macro().digitizer, macro().kindDevices[DigitizerKindStep::NISlot]);
    QStringList expected = head;
    expected[5] = QDateTime(QDate(2010, 6, 1), QTime(0, 0)).toString(Qt::TextDate);
    expected << "searchForNIDigitizers" << "about to call DAQmxBaseCreateTask" << "searchForNIDigitizers"
             << "DAQmxBaseCreateTask error = 0" << "DAQmxBaseGetDevSerialNum"
             << "National Instruments : Serial # 12345" << "DAQmxBaseGetDevSerialNum"
             << "National Instruments : Serial # 777";
    // Only the beginning is compared, because initialising the device may add further lines.
    QCOMPARE(newLogLines().mid(0, expected.size()), expected);

    // A library lacking a function is not installed, and the log says why.
    const QString lacking = folder.filePath(QStringLiteral("lacking"));
    QVERIFY(QFile::copy(QStringLiteral(VESPOLAR_FAKE_DAQMX_WITHOUT_START), lacking));
    // The date lies within the allowed years, so the missing function is what keeps this library
    // from being used.
    dated(lacking, QDate(2010, 6, 1));
    configure(lacking);
    runner.run(QStringLiteral("SearchForDigitizers(found, names);"));
    QCOMPARE(runner.global("found"), 0.0);
    QVERIFY(newLogLines().last().contains(QLatin1String("DAQmxBaseStartTask")));
    configure(QString());
}

// Devices whose input buffer is not one whole sequence per sample: the loop converts what each
// update delivered, chunk after chunk, into the channel array.
void AcquisitionTest::continuousLoopOnTheLibraryDevices_data()
{
    QTest::addColumn<bool>("heka");
    QTest::addColumn<QString>("channels");
    // The number of samples that the first update with data must deliver into an array of 64
    // values.
    QTest::addColumn<int>("chunk");
    // Sequences of four slots, three samples per slot: 64 values hold 21 samples.
    QTest::newRow("HEKA, three inputs and one output")
        << true << QStringLiteral("adcSel[0] = true; adcSel[1] = true; adcSel[2] = true; dacSel[0] = true;") << 21;
    // Sequences of two slots, one input value per sample: 64 values hold 32 sequences.
    QTest::newRow("NI, one input and two outputs")
        << false << QStringLiteral("adcSel[0] = true; dacSel[0] = true; dacSel[1] = true;") << 32;
}

void AcquisitionTest::continuousLoopOnTheLibraryDevices()
{
    QFETCH(bool, heka);
    QFETCH(QString, channels);
    QFETCH(int, chunk);
    QTemporaryDir folder;
    QString library = QStringLiteral(VESPOLAR_FAKE_LIH);
    // The HEKA step is given the library where it stands; the NI step needs a dated copy.
    if (!heka) {
        // The NI step takes a library dated within its years only.
        library = folder.filePath(QStringLiteral("nidaqmxbase"));
        QVERIFY(QFile::copy(QStringLiteral(VESPOLAR_FAKE_DAQMX), library));
        QFile file(library);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2010, 6, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    const QString key = heka ? QStringLiteral("/HEKALibraryPath") : QStringLiteral("/NIDAQmxBaseLibraryPath");
    const auto configure = [&key](const QString &path) {
        Settings settings(QString::fromLatin1(kVespolarDomain), QString::fromLatin1(kVespolarProduct));
        settings.write(key, path);
    };
    macro().setDigitizerKindStep(heka ? makeHEKAKindStep() : makeNIKindStep());
    configure(library);
    GraphProgramRunner runner;
    const double kind = searchAndInitialise(runner, heka ? 1 : 0);
    // The path is cleared as soon as the device is initialised and before the next check, so a
    // failing check does not leave it in the settings.
    configure(QString());
    QCOMPARE(kind, heka ? 88.0 : 6251.0);
    // The search program declared d as a number, and the protocol declares it as an array. The
    // stack is emptied so that the protocol starts from its usual indices; the digitizer stays
    // selected.
    removeGlobals();

    // `first` keeps the n of the first update that delivered something. The limit of 1000 updates
    // ends the loop if the run never reports -1. Waveforms and channel arrays are set for more
    // channels than a row may select.
    runner.run(protocol(QStringLiteral("short chunkData[64]; int offset; int first;"),
                        channels
                            + QStringLiteral("rate = 10000; setSampleRateAndChannels(rate, -1);\n"
                                             "for (i = 20; i < 70; i++) wave[i] = 1600;\n"
                                             "dacWave[0] = wave; dacWave[1] = wave; convertStimulus(100, stim);\n"
                                             "adcData[0] = zeros; adcData[1] = zeros; adcData[2] = zeros;\n"
                                             "t = -2; acquireContinuous(300, 100, t, stim);\n"
                                             "offset = 0; n = 0; first = 0; i = 0;\n"
                                             "while (n != -1 && i < 1000) {\n"
                                             "  updateContinuous(n, chunkData, stim); i++;\n"
                                             "  if (n > 0) { if (first == 0) first = n;\n"
                                             "    convertData(n, chunkData, offset, -1); offset = offset + n; }\n"
                                             "}\n")));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(runner.global("first"), double(chunk));
    // The chunks do not divide 300 evenly in either row, so the last one must be cut to what
    // remains: 300 = 14 x 21 + 6 and 9 x 32 + 12.
    QCOMPARE(runner.global("offset"), 300.0);
    // ADC 0 reads DAC 0 back: the step of the stimulus, which repeats every 100 samples.
    const Variable *looped = runner.globalVariable("adcData")->arrayListElement(0);
    // Positions are taken modulo 100 and compared with the step at 20 to 69: 150 is sample 50, 180
    // is 80, and 269 is 69, the last one in the step. The values are compared exactly, since these
    // libraries add no noise.
    for (const auto &[at, expected] : { std::pair { 10, 0.0 }, { 50, 1600.0 }, { 150, 1600.0 }, { 180, 0.0 },
                                        { 269, 1600.0 }, { 299, 0.0 } })
        QCOMPARE(looped->at(unsigned(at)), expected);
}

// ---- keys ----

// A key recorded before a start time a second ahead: nothing starts and the time reads -2.
void AcquisitionTest::keyStopsTheWaitForAContinuousStart()
{
    TestKeys keys;
    keys.key = 'a';
    // The digitizer keeps a pointer to the local key source, so it is deleted at the end of the
    // test, before `keys` goes out of scope.
    macro().currentDigitizer().setKeySource(&keys);
    GraphProgramRunner runner;
    // The start is put into the program in fixed notation with six decimals, so the microseconds
    // survive.
    const double start = Clock::current().secondsSinceBoot() + 1.0;
    runner.run(QStringLiteral("double t; short s[0]; t = %1; acquireContinuous(0, 100, t, s);").arg(start, 0, 'f', 6));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(runner.global("t"), -2.0);
    // Without this check the test could pass on a run that never looked at the keys.
    QVERIFY(keys.reads > 0);
    macro().deleteDigitizer();
}

void AcquisitionTest::escapeDuringTheWait_data()
{
    QTest::addColumn<bool>("ignore");
    QTest::newRow("abort key") << false;
    QTest::newRow("ignored") << true;
}

void AcquisitionTest::escapeDuringTheWait()
{
    QFETCH(bool, ignore);
    // The usual clock has to be off before another one is installed in its place.
    clock.stop();
    KeyPostingClock keyClock;
    keyClock.step = 1000;
    // The key comes 0.2 s after now and the start is due 2 s after now, so Escape arrives well
    // inside the wait.
    keyClock.at = keyClock.now + 200000;
    keyClock.target = gMainWindow;
    Clock *previous = Clock::install(&keyClock);
    const double start = double(keyClock.now) / 1e6 + 2.0;
    GraphProgramRunner runner;
    // `after` tells the two rows apart. The abort key stops the program in the acquisition line
    // and leaves it at 0; with Escape ignored the next statement sets it to 1.
    runner.run(QStringLiteral("double t; int after; short d[0]; short s[0]; after = 0; IgnoreEscapeKey(%1);\n"
                              "t = %2; acquireSingleTrace(10, t, d, s);\nafter = 1;\nIgnoreEscapeKey(false);")
                   .arg(ignore ? QStringLiteral("true") : QStringLiteral("false"))
                   .arg(start, 0, 'f', 6));
    // The old clock comes back before any check can leave the function, because keyClock is a
    // local object.
    Clock::install(previous);
    // An aborted program does not reach its own IgnoreEscapeKey(false). The flag belongs to the
    // application and would carry over into later tests.
    static_cast<VesCalcApplication *>(QCoreApplication::instance())->ignoreEscapeKey = false;
    QVERIFY(keyClock.posted);
    // Holds in both rows: the key ends the wait and no sweep starts, whether or not the program
    // goes on.
    QCOMPARE(runner.global("t"), -2.0);
    QCOMPARE(runner.global("after"), ignore ? 1.0 : 0.0);
    // Started again so that cleanup() finds the clock running as after other tests.
    clock.start();
}

// ---- end to end ----

namespace {

// The trace's Y values at the points.
std::vector<double> traceValues(const Trace *trace, std::initializer_list<unsigned> points)
{
    std::vector<double> values;
    // A missing trace, column or array gives NaN for each point. Comparisons with NaN are false,
    // so the caller's checks fail instead of reading through a null pointer.
    const Variable *y = trace && trace->yColumn ? trace->yColumn->dataArray : nullptr;
    for (unsigned i : points)
        values.push_back(y ? y->at(i) : qQNaN());
    return values;
}

} // namespace

// The fixture protocol as a new user runs it: three sweeps of a 10 mV step into a graph window,
// saved into the current folder and opened again.
void AcquisitionTest::endToEndOnTheSimulatedDevice()
{
    QFile file(QStringLiteral(VESPOLAR_SOURCE_DIR "/tests/graph-commands/programs/step-protocol.vptx"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString program = QString::fromLatin1(file.readAll());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CurrentFolderGuard guard;
    // The program's window is saved without a path being given here, so the current folder decides
    // where the file goes.
    QDir::setCurrent(folder.path());

    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(new GraphDocumentAnalyzer(fourCharCode("vplx")), QStringLiteral("steps"));
    window->resize(760, 530);
    runner.run(program);
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // Three sweeps with a current and a command trace each.
    QCOMPARE(window->document->traces.size(), 6);
    QVERIFY(window->saveAs(false));
    // Copied now, because the window is closed before the file is opened again.
    const QString path = window->fullPath;
    // The temporary folder may be reached through a symbolic link, so its canonical path is
    // compared.
    QVERIFY(QFileInfo(path).absolutePath() == QFileInfo(folder.path()).canonicalFilePath());
    runner.closeWindows();

    auto *app = static_cast<VespolarApplication *>(QCoreApplication::instance());
    QVERIFY(app->openGraphFile(path));
    // The window just opened is expected in front; the cast gives null if anything else is there.
    auto *opened = qobject_cast<GraphWindow *>(gWindowManager->getFrontWindow());
    QVERIFY(opened);
    runner.windows << opened;
    QCOMPARE(opened->document->traces.size(), 6);
    // value() gives null for a missing group, which the check below reports.
    const Group *currents = opened->document->groups.value(2);
    const Group *commands = opened->document->groups.value(3);
    QVERIFY(currents && commands);
    QCOMPARE(currents->traces.size(), 3);
    QCOMPARE(commands->traces.size(), 3);
    for (int sweep = 0; sweep < 3; ++sweep) {
        // The command in mV: 0 before and after the step, 10 during it.
        const std::vector<double> command = traceValues(commands->traces.at(sweep), { 50, 200, 350 });
        QVERIFY2(std::abs(command[0]) < 0.5 && std::abs(command[1] - 10.0) < 0.5 && std::abs(command[2]) < 0.5,
                 qPrintable(QString::number(command[1])));
        // The current in pA: the capacitive surge at the step's start, far above the noise.
        const std::vector<double> current = traceValues(currents->traces.at(sweep), { 50, 100, 101 });
        QVERIFY(std::abs(current[0]) < 40.0);
        // The peak may fall on either of the two points at the start of the step, so the larger
        // one is tested.
        QVERIFY(std::max(current[1], current[2]) > 200.0);
    }

    opened->resize(760, 530);
    runner.macro().updateGraphView(GraphProgramRunner::viewOf(opened));
    // Pending paint events are handled first, so the picture shows the window at its new size.
    QCoreApplication::processEvents();
    // The picture is kept beside the test program, outside the temporary folder, so it is still
    // there after the run.
    const QString pictures = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(pictures);
    QVERIFY(opened->grab().save(pictures + QStringLiteral("/acquired-steps.png")));
}

int main(int argc, char **argv)
{
    // The application object has to exist before its start routine and before any test, since they
    // use the global macro and the windows.
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    // Read before the tests run, because the first init() empties the slots. An empty slot leaves
    // the value at 0, and the test of that step then fails.
    if (const DigitizerKindStep *step = gGraphMacro->kindSteps[DigitizerKindStep::HEKASlot].get())
        gHEKAStepAtStart = step->kind();
    if (const DigitizerKindStep *step = gGraphMacro->kindSteps[DigitizerKindStep::NISlot].get())
        gNIStepAtStart = step->kind();
    AcquisitionTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_acquisition.moc"
