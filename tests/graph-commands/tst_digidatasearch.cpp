// The Digidata step of "SearchForDigitizers" and "InitializeDigitizer", on the fake device
// and on a machine without SCSI generic devices.

#include "GraphProgramFixture.h"

#include "../digitizer/DigitizerFixture.h"
#include "digitizer/digidata1320/DD1320_Digitizer.h"
#include "digitizer/digidata1320/SgIoTransport.h"
#include "graph-commands/DigidataKindStep.h"
#include "support/FakeDigidata.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Runs one graph program that searches for digitizers, initialises the first and searches again,
// with a different DigidataKindStep installed for each case. The macro is shared by all the runs,
// so init() and cleanup() both drop the current digitizer and the kind devices, and init() also
// removes the program's globals. Results are read back through those globals, and the fake device
// records how often it was opened and which firmware it received. The step has to be installed
// before the program runs, because the search goes through it.
class DigidataSearchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noDevicesListsNothing();
    void secondSearchListsTheCurrentDeviceAgain();
    void missingFirmwareFallsBack();

private:
    GraphMacro &macro() { return GraphProgramRunner::macro(); }
    void removeGlobals()
    {
        // Removing from the top down keeps the index valid while the count shrinks.
        for (qint32 i = macro().globalCount - 1; i >= 0; --i)
            macro().RemoveFromStack(i, true);
    }
    InstalledClock clock;
    QTemporaryDir folder;
};

namespace {

// The second search writes to variables of its own, so both results can be compared after one run.
// The configuration is read between the searches: k is 1320 once the fake is initialised and 0
// when no Digidata was.
const QString kSearchAndInitialise = QStringLiteral(
    "int found, again; string names[20], more[20]; int k; double m, f, a, d, p, amax, dmax;\n"
    "SearchForDigitizers(found, names); InitializeDigitizer(0);\n"
    "DigitizerConfiguration(k, m, f, a, d, p, amax, dmax);\n"
    "SearchForDigitizers(again, more);\n");

} // namespace

void DigidataSearchTest::initTestCase()
{
    // The Digidata step is registered second; the other kinds find nothing without their libraries.
    QVERIFY(
        dynamic_cast<DigidataKindStep *>(macro().kindSteps[DigitizerKindStep::DigidataSlot].get()));
    QVERIFY(macro().kindSteps[DigitizerKindStep::HEKASlot]);
    QVERIFY(macro().kindSteps[DigitizerKindStep::NISlot]);
    QVERIFY(DigidataKindStep::defaultFirmwarePath().endsWith(QStringLiteral("/resources/ram.bin")));
    QFile firmware(folder.filePath(QStringLiteral("ram.bin")));
    // The length is what counts later: these 1000 bytes reach the fake as the single chunk { 0,
    // 1000 }.
    QVERIFY(firmware.open(QIODevice::WriteOnly) && firmware.resize(1000));
}

void DigidataSearchTest::init()
{
    clock.start()->step = 10000;
    removeGlobals();
    macro().deleteDigitizer();
    macro().kindDevices = {};
    macro().deviceCount = 0;
}

void DigidataSearchTest::cleanup()
{
    macro().deleteDigitizer();
    macro().kindDevices = {};
    clock.stop();
}

void DigidataSearchTest::noDevicesListsNothing()
{
    // The folder "sys" is never created, so the transport has no device entries to go through.
    macro().setDigitizerKindStep(std::make_unique<DigidataKindStep>(
        std::make_shared<SgIoTransport>(folder.filePath(QStringLiteral("sys")))));
    GraphProgramRunner runner;
    runner.run(kSearchAndInitialise);
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("found"), 0.0);
    QCOMPARE(runner.global("again"), 0.0);
    QCOMPARE(runner.global("k"), 0.0);
}

void DigidataSearchTest::secondSearchListsTheCurrentDeviceAgain()
{
    auto fake = std::make_shared<FakeDigidata>();
    macro().setDigitizerKindStep(
        std::make_unique<DigidataKindStep>(fake, folder.filePath(QStringLiteral("ram.bin"))));
    GraphProgramRunner runner;
    runner.run(kSearchAndInitialise);
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("found"), 1.0);
    QCOMPARE(
        runner.globalVariable("names")->stringAt(0), QStringLiteral("Digidata 132x : target 3"));
    // Initialised with the firmware file the step handed over.
    QCOMPARE(runner.global("k"), 1320.0);
    QCOMPARE(fake->firmwareChunks, (std::vector<std::pair<int, int>> { { 0, 1000 } }));
    // The current device keeps the device open; the new search's object shares it.
    QCOMPARE(runner.global("again"), 1.0);
    QCOMPARE(
        runner.globalVariable("more")->stringAt(0), QStringLiteral("Digidata 132x : target 3"));
    // Two searches and one initialisation open the fake just once.
    QCOMPARE(fake->opens, 1);
    QVERIFY(macro().kindDevices[DigitizerKindStep::DigidataSlot] != macro().digitizer);
    QVERIFY(dynamic_cast<DD1320_Digitizer *>(macro().digitizer.get()));

    // The current digitizer and the list from the last search are separate objects that share the
    // device, so both must go before it closes.
    macro().deleteDigitizer();
    macro().kindDevices = {};
    QVERIFY(!fake->isOpen);
}

void DigidataSearchTest::missingFirmwareFallsBack()
{
    auto fake = std::make_shared<FakeDigidata>();
    // The folder "missing" does not exist, so the firmware cannot be read. The search needs no
    // firmware and still lists the device; only the initialisation ends with another kind of
    // digitizer, and k stays 0.
    macro().setDigitizerKindStep(std::make_unique<DigidataKindStep>(
        fake, folder.filePath(QStringLiteral("missing/ram.bin"))));
    GraphProgramRunner runner;
    runner.run(kSearchAndInitialise);
    QCOMPARE(runner.global("found"), 1.0);
    QCOMPARE(runner.global("k"), 0.0);
    QVERIFY(!dynamic_cast<DD1320_Digitizer *>(macro().digitizer.get()));
    QVERIFY(fake->firmwareChunks.empty());
}

int main(int argc, char **argv)
{
    // Declared first and so destroyed last, after the test object with its clock and folder.
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    DigidataSearchTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_digidatasearch.moc"
