// The amplifier commands: connecting to MultiClamp Commanders, naming their channels and
// reading their telegraphs, with a Commander in memory and one on a local socket.

#include "GraphProgramFixture.h"

#include "../digitizer/MultiClampFixture.h"
#include "digitizer/LocalTelegraphTransport.h"

#include <QDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Runs programs that call the amplifier commands and checks their results, the messages sent and
// the state of the global manager. Most tests put in a manager whose memory transport plays a
// Commander and logs what it is sent; the last one talks to a Commander over a real local socket.
// A connect fills the manager's identifiers and telegraphs, which the later commands read by
// channel index. The manager, the macro's globals and the clock are shared between tests, so init
// and cleanup have to leave none of them behind.
constexpr qint32 k700A = 0x00020301; // port 1, device 3, channel 2
// The channel sits from bit 28 upwards and the serial number below it: 268435456 + 291 =
// 268435747.
constexpr qint32 k700B = (1 << 28) | 291; // serial 291, channel 1

// Globals outlive a run, so a test declares them once and its later programs go on using them. The
// twelve values start as double, although GetMCTelegraphs turns those that hold codes into
// integers.
const QString kDeclarations = QStringLiteral("int n, t; string s; double v1, v2, v3, v4, v5, v6, "
                                             "v7, v8, v9, v10, v11, v12; bool c0, c1, c2, c3;\n");
// Has to stay below kDeclarations, because constants of one file are initialised in the order in
// which they are defined.
const QString kConnect = kDeclarations + QStringLiteral("n = connectToMCCommanders();\n");

// Builds an entry in the form of the transport's log, message number before identifier, such as
// "5:0".
QString sent(int number, qint32 id)
{
    return QString::number(number) + QLatin1Char(':') + QString::number(id);
}

} // namespace

class MultiClampCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectFindsIdentifiersThenSubscribes();
    void secondConnectDisconnectsFirst();
    void withoutCommanderConnectGivesZeroAndSendsNothing();
    void channelNamesAndTypes();
    void telegraphValues_data();
    void telegraphValues();
    void readingATelegraphClearsOnlyItsFlag();
    void checkConnectedSubscribesAgain();
    void errors_data();
    void errors();
    void everyNameHasItsHandler_data();
    void everyNameHasItsHandler();
    void connectOverSockets();

private:
    static CountingGraphMacro &macro() { return GraphProgramRunner::macro(); }
    // Installs a manager on a memory transport with one Commander serving the two channels.
    MemoryTelegraphTransport &installCommander(QList<qint32> silent = {})
    {
        // The reference is taken before the pointer moves into the manager. It stays valid only
        // while that manager lives, so a test must not use it after deleting the manager.
        auto owned = std::make_unique<MemoryTelegraphTransport>();
        MemoryTelegraphTransport &transport = *owned;
        // Identifiers listed as silent still turn up when channels are searched for, but no
        // telegraph comes for them.
        transport.commanders.insert(
            QStringLiteral("MCTC-1"), FakeCommander { { k700A, k700B }, silent });
        // The global pointer is simply overwritten, so no manager may exist at this point. Cleanup
        // sees to that between tests; call this at most once in a test.
        gMultiClampManager = new MultiClampManagerLinux(std::move(owned));
        return transport;
    }
    void removeGlobals()
    {
        // Goes from the top of the stack down, so removing one entry doesn't move those still to
        // be removed. The index is signed, which lets the loop end below 0 and do nothing when
        // there are no globals.
        for (qint32 i = macro().globalCount - 1; i >= 0; --i)
            macro().RemoveFromStack(i, true);
    }
    // Held by pointer so that init can make a new clock for each test and the socket test can drop
    // it early.
    std::unique_ptr<ScopedSteppingClock> clock;
};

void MultiClampCommandsTest::init()
{
    clock = std::make_unique<ScopedSteppingClock>();
    // With no globals left over, a value read after a run comes from this test's own programs.
    removeGlobals();
}

void MultiClampCommandsTest::cleanup()
{
    // The manager goes first, while the test's clock is still in place. The pointer must be null
    // afterwards, since everyNameHasItsHandler depends on starting without a manager.
    macro().deleteMultiClampManager();
    QVERIFY(!gMultiClampManager);
    removeGlobals();
    clock.reset();
}

void MultiClampCommandsTest::connectFindsIdentifiersThenSubscribes()
{
    MemoryTelegraphTransport &transport = installCommander();
    GraphProgramRunner runner;
    // Time on the test's clock, not real time, so the limit checked below doesn't depend on the
    // speed of the machine.
    const qint64 start = clock->clock.now;
    runner.run(kConnect + QStringLiteral("MCTelegraphsChanged(c0, c1, c2, c3);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(runner.global("n"), 2.0);
    // One search with identifier 0 goes out first, and then one subscription for each identifier
    // that answered, in the Commander's order.
    QCOMPARE(transport.sentLog(), (QStringList { sent(5, 0), sent(1, k700A), sent(1, k700B) }));
    QCOMPARE(gMultiClampManager->signalIDs[1], k700B);
    QVERIFY(gMultiClampManager->telegraphsComplete());
    // The waits ended once the answers were in, far short of their 6.5 s.
    QVERIFY2(
        clock->clock.now - start < 1000, qPrintable(QString::number(clock->clock.now - start)));
    // All four flags are set after a connect, even those of channels 2 and 3, which have no
    // amplifier here.
    for (const char *flag : { "c0", "c1", "c2", "c3" })
        QCOMPARE(runner.global(flag), 1.0);
}

void MultiClampCommandsTest::secondConnectDisconnectsFirst()
{
    MemoryTelegraphTransport &transport = installCommander();
    GraphProgramRunner runner;
    runner.run(kConnect);
    // Empties the log, so that the list below holds only what the second connect sends.
    transport.sent.clear();
    runner.run(QStringLiteral("n = connectToMCCommanders();"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(runner.global("n"), 2.0);
    // Both old subscriptions are ended before the new search begins; after that the sequence is
    // the same as for a first connect.
    QCOMPARE(transport.sentLog(),
        (QStringList {
            sent(2, k700A), sent(2, k700B), sent(5, 0), sent(1, k700A), sent(1, k700B) }));
}

void MultiClampCommandsTest::withoutCommanderConnectGivesZeroAndSendsNothing()
{
    MemoryTelegraphTransport &transport = installCommander();
    // The manager already owns the transport, so the Commander is taken away through the
    // reference.
    transport.commanders.clear();
    GraphProgramRunner runner;
    // With no channels found, index 0 is already out of range, and GetMCType stops the program
    // with the error checked below.
    runner.run(kConnect + QStringLiteral("t = GetMCType(0);"));
    QCOMPARE(runner.global("n"), 0.0);
    // Not even the search message goes out when there is no Commander to receive it.
    QVERIFY(transport.sent.isEmpty());
    QCOMPARE(runner.errorText(), QStringLiteral("Parameter Error"));
}

void MultiClampCommandsTest::channelNamesAndTypes()
{
    installCommander();
    GraphProgramRunner runner;
    runner.run(QStringLiteral("string a, b; int ta, tb;\n") + kConnect
        + QStringLiteral("a = getMultiClampChannelID(0); b = getMultiClampChannelID(1);\n"
                         "ta = GetMCType(0); tb = GetMCType(1);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    const Variable *a = runner.globalVariable("a");
    const Variable *b = runner.globalVariable("b");
    QVERIFY(a && a->value.string && b && b->value.string);
    // The identifier 0x00020301 is split into its parts for the name: port 1 is written as A, then
    // follow device 3 and channel 2.
    QCOMPARE(*a->value.string, QStringLiteral("MultiClamp 700A Port:A Device:3 Channel:2"));
    QCOMPARE(*b->value.string, QStringLiteral("MultiClamp 700B Serial#:291 Channel:1"));
    // The type is 1 for a 700A and 2 for a 700B.
    QCOMPARE(runner.global("ta"), 1.0);
    QCOMPARE(runner.global("tb"), 2.0);
}

void MultiClampCommandsTest::telegraphValues_data()
{
    QTest::addColumn<int>("hardwareType");
    QTest::addColumn<double>("rawGain"); // item 8
    // With hardware type 1 the raw output has a gain of its own, 0.1 * 5.0 = 0.5; with type 0 the
    // 0.1 stands alone.
    QTest::newRow("raw output with its own gain") << 1 << 0.1 * 5.0;
    QTest::newRow("raw output without gain") << 0 << 0.1;
}

void MultiClampCommandsTest::telegraphValues()
{
    QFETCH(int, hardwareType);
    installCommander();
    GraphProgramRunner runner;
    runner.run(kConnect);
    // Changed in the manager after the connect, so both rows use the same Commander and differ
    // only in this field.
    gMultiClampManager->telegraphs[0].hardwareType = quint16(hardwareType);
    runner.run(
        QStringLiteral("GetMCTelegraphs(0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // Channel 0's telegraph, from seed 1 (see telegraphFor).
    const QList<double> expected { 1, 0.02, 3, 4, 2.0 * 0.5, 6, 7, 0, 10000.0, 1e-11, 3000.0,
        double(hardwareType) };
    QFETCH(double, rawGain);
    for (int i = 0; i < 12; ++i) {
        const QByteArray name = "v" + QByteArray::number(i + 1);
        // The eighth entry of the list is just a place holder, because that value depends on the
        // row and comes from rawGain.
        QCOMPARE(runner.global(name), i == 7 ? rawGain : expected.at(i));
    }
    // The codes arrive as integers.
    for (const char *name : { "v1", "v3", "v4", "v6", "v7", "v12" })
        QCOMPARE(runner.globalVariable(name)->type.code, VariableType::Int);
}

void MultiClampCommandsTest::readingATelegraphClearsOnlyItsFlag()
{
    installCommander({ k700A });
    clock->clock.step = 250; // the silent channel makes every wait run out
    GraphProgramRunner runner;
    runner.run(kConnect
        + QStringLiteral("GetMCTelegraphs(0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12);\n"
                         "MCTelegraphsChanged(c0, c1, c2, c3);"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // The silent channel still counts, since its identifier was found even though its telegraph
    // never came.
    QCOMPARE(runner.global("n"), 2.0);
    // Reading channel 0 clears its own flag; the other three keep the state the connect gave them.
    QCOMPARE(runner.global("c0"), 0.0);
    QCOMPARE(runner.global("c1"), 1.0);
    QCOMPARE(runner.global("c2"), 1.0);
    // The flags stay set after MCTelegraphsChanged.
    QVERIFY(gMultiClampManager->telegraphChanged[1]);

    // A telegraph arriving for channel 1 after it was read sets its flag again.
    runner.run(
        QStringLiteral("GetMCTelegraphs(1, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12);\n"
                       "MCTelegraphsChanged(c0, c1, c2, c3);"));
    QCOMPARE(runner.global("c1"), 0.0);
    // Subscribing again makes the Commander send channel 1's telegraph once more, which sets the
    // flag that the read had cleared.
    runner.run(QStringLiteral("CheckMCCommanderConnected(); MCTelegraphsChanged(c0, c1, c2, c3);"));
    QCOMPARE(runner.global("c0"), 0.0); // its Commander keeps channel 0 silent
    QCOMPARE(runner.global("c1"), 1.0);
    // Still the value from the read of channel 1, 4.0 * 0.5 = 2. Neither the check nor the flags
    // command writes to it.
    QCOMPARE(runner.global("v5"), 4.0 * 0.5);
}

void MultiClampCommandsTest::checkConnectedSubscribesAgain()
{
    MemoryTelegraphTransport &transport = installCommander();
    GraphProgramRunner runner;
    runner.run(kConnect);
    transport.sent.clear();
    runner.run(QStringLiteral("CheckMCCommanderConnected();"));
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    // The known identifiers are subscribed to directly, with no new search and no disconnect
    // before it.
    QCOMPARE(transport.sentLog(), (QStringList { sent(1, k700A), sent(1, k700B) }));
}

void MultiClampCommandsTest::errors_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("error");
    // The program line as reported, with << and >> around the place where the run stopped. Rows
    // that leave it empty skip this comparison.
    QTest::addColumn<QString>("line");

    const QString twelve = QStringLiteral("v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12");
    // Four channels have a telegraph and a flag, so 4 is the first index past the end.
    QTest::newRow("telegraph of channel 4")
        << QStringLiteral("GetMCTelegraphs(4, %1);").arg(twelve) << "Parameter Error"
        << QStringLiteral("GetMCTelegraphs(4, %1<<)>>; n = 99;").arg(twelve);
    QTest::newRow("telegraph of channel -1")
        << QStringLiteral("GetMCTelegraphs(-1, %1);").arg(twelve) << "Parameter Error" << QString();
    QTest::newRow("type of channel 5") << "t = GetMCType(5);"
                                       << "Parameter Error"
                                       << "t = GetMCType(5<<)>>; n = 99;";
    // GetMCType accepts only channels that were found. Two were, so index 2 is refused here
    // although it lies below four.
    QTest::newRow("type of the third channel") << "t = GetMCType(2);"
                                               << "Parameter Error" << QString();
    QTest::newRow("name of channel -1") << "s = getMultiClampChannelID(-1);"
                                        << "Parameter Error" << QString();
    // The command writes into its arguments, so a plain number can't stand in the place of a
    // variable.
    QTest::newRow("value for a variable")
        << QStringLiteral("GetMCTelegraphs(0, 3, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12);")
        << "Numeric variable expected" << QString();
    QTest::newRow("string for a flag") << "MCTelegraphsChanged(c0, s, c2, c3);"
                                       << "Numeric variable expected" << QString();
    // After v11 the command still needs a twelfth variable, so it reports the missing comma and
    // not a wrong count.
    QTest::newRow("eleven variables")
        << "GetMCTelegraphs(0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11);"
        << "\", \" expected" << QString();
    QTest::newRow("no bracket") << "t = GetMCType 0;"
                                << "\"[\" or \"(\" expected" << QString();
}

void MultiClampCommandsTest::errors()
{
    QFETCH(QString, statement);
    QFETCH(QString, error);
    QFETCH(QString, line);
    installCommander();
    GraphProgramRunner runner;
    runner.run(kConnect);
    QCOMPARE(runner.global("n"), 2.0);
    // A copy of the whole array, so the comparison at the end shows that a refused command left
    // every telegraph as it was.
    const std::array<MCTelegraphData, 8> before = gMultiClampManager->telegraphs;
    // The assignment after the statement shows whether the run went on: n would be 99 instead of
    // 2.
    runner.run(statement + QStringLiteral(" n = 99;"));
    QCOMPARE(runner.errorText(), error);
    if (!line.isEmpty())
        QCOMPARE(runner.errorLine(), line);
    QCOMPARE(runner.global("n"), 2.0); // the run stopped
    QCOMPARE(gMultiClampManager->telegraphs, before);
}

void MultiClampCommandsTest::everyNameHasItsHandler_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("connectToMCCommanders") << "n = connectToMCCommanders();";
    QTest::newRow("CheckMCCommanderConnected") << "CheckMCCommanderConnected();";
    QTest::newRow("getMultiClampChannelID") << "s = getMultiClampChannelID(0);";
    QTest::newRow("GetMCType") << "t = GetMCType(0);";
    QTest::newRow("GetMCTelegraphs")
        << "GetMCTelegraphs(0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12);";
    QTest::newRow("MCTelegraphsChanged") << "MCTelegraphsChanged(c0, c1, c2, c3);";
}

void MultiClampCommandsTest::everyNameHasItsHandler()
{
    // No manager yet: the command makes one on the program's own sockets, with no Commander.
    QFETCH(QString, statement);
    GraphProgramRunner runner;
    // Only the declarations go in front, not the connect, so the statement of the row is the one
    // that has to make the manager.
    runner.run(kDeclarations + statement);
    QVERIFY(!runner.output.contains(QStringLiteral("is not available yet")));
    QVERIFY(gMultiClampManager);
    const QString error = runner.errorText();
    // Commands that name channel 0 may end in a Parameter Error, because no Commander is there to
    // provide the channel.
    QVERIFY2(
        error.isEmpty() || error == QStringLiteral("Parameter Error"), qPrintable(runner.output));
}

void MultiClampCommandsTest::connectOverSockets()
{
    clock.reset(); // the system clock: answers travel through the kernel
    const QString folder = LocalTelegraphTransport::defaultFolder();
    // The folder for the sockets has to come from the test's own environment, so this is checked
    // before anything is created.
    QVERIFY2(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), "run through tests/run-test");
    QVERIFY(QDir().mkpath(folder));
    // The mode mkpath gives a new folder depends on the umask, so it is set outright to access for
    // the owner only.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    // Has to be listening before the program connects, and stays alive until the manager has been
    // deleted below.
    SocketCommander commander(
        folder + QStringLiteral("/MCTC-test"), FakeCommander { { k700A, k700B }, {} });
    QVERIFY(commander.isOpen());

    GraphProgramRunner runner;
    runner.run(kConnect);
    QVERIFY2(runner.errorText().isEmpty(), qPrintable(runner.output));
    QCOMPARE(runner.global("n"), 2.0);
    QVERIFY(gMultiClampManager->telegraphsComplete());
    QCOMPARE(gMultiClampManager->telegraphs[1].alpha, 4.0);
    // The same three messages as over the memory transport: one search and two subscriptions.
    QCOMPARE(commander.received.size(), 3);

    // The program's socket goes with the manager.
    const QString own = folder + QStringLiteral("/Vespolar-") + QString::number(::getpid());
    // The socket's name ends in the process number. It must exist first, or its absence after the
    // delete would prove nothing.
    QVERIFY(QFile::exists(own));
    // Cleanup calls this once more, so it also has to cope with there being no manager.
    macro().deleteMultiClampManager();
    QVERIFY(!QFile::exists(own));
}

// Sets up the application before the test object, because the commands run inside it; QTEST_MAIN
// would create a plain Qt application instead.
int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    MultiClampCommandsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_multiclampcommands.moc"
