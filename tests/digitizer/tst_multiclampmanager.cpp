// The MultiClamp manager: the wire form of a message, the two identifier forms, the handling
// of incoming messages, the sends to Commanders, and the local-socket transport.

#include "MultiClampFixture.h"

#include "digitizer/LocalTelegraphTransport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Every field set; the bytes below were laid out from the field table, not by this program.
MCTelegraphMessage fullMessage()
{
    // Values differ wherever two fields could be confused, so a swapped pair would change the
    // bytes.
    MCTelegraphMessage m;
    m.number = 10;
    m.senderHigh = 0x01020304;
    m.senderLow = 0x05060708;
    MCTelegraphData &t = m.telegraph;
    t.portNumber = 1;
    t.portDeviceNumber = 3;
    t.channelNumber = 2;
    t.operatingMode = 4;
    t.scaledOutputSignal = 5;
    t.alpha = 2.5;
    t.scaleFactor = 0.0005;
    t.scaleFactorUnits = 6;
    t.lowPassCutoff = 10000.0;
    t.membraneCapacitance = 3.3e-11;
    t.externalCommandSensitivity = 0.02;
    t.rawOutputSignal = 7;
    t.rawScaleFactor = 0.1;
    t.rawScaleFactorUnits = 8;
    t.hardwareType = 1;
    t.secondaryAlpha = 5.0;
    t.secondaryLowPassCutoff = 3000.0;
    // Each text has 16 bytes including its terminator, so 15 characters is the most that may be
    // copied here.
    std::strcpy(t.applicationVersion.data(), "2.0.0.16");
    std::strcpy(t.firmwareVersion.data(), "1.0");
    std::strcpy(t.dspVersion.data(), "DSP7");
    std::strcpy(t.serialNumber.data(), "00291");
    m.channelID = 0x00020301;
    return m;
}

// 256 bytes, high byte first. The message has its own six-byte-aligned neighbours of zeros between
// some fields, and these must be sent as zeros too.
const QByteArray kFullMessageBytes
    = QByteArray::fromHex("000a010203040506070800000000000000010003000200040005000040040000"
                          "000000003f40624dd2f1a9fc0006000040c38800000000003dc224564d375962"
                          "3f947ae147ae147b000700003fb999999999999a000800014014000000000000"
                          "40a7700000000000322e302e302e31360000000000000000312e300000000000"
                          "0000000000000000445350370000000000000000000000003030323931000000"
                          "0000000000000000000000000000000000000000000000000000000000000000"
                          "0000000000000000000000000000000000000000000000000000000000000000"
                          "0000000000000000000000000000000000000000000000000000000000020301");

// Port in the lowest byte, device in the next, channel in the third.
constexpr qint32 k700A = 0x00020301; // port 1, device 3, channel 2
// Channel in the top four bits, serial number in the 28 below. 291 is 0x123, so the same value
// read as a 700A identifier would have port 35 and device 1.
constexpr qint32 k700B = (1 << 28) | 291; // serial 291, channel 1

QByteArray bytesOf(const MCTelegraphMessage &m)
{
    const Telegraph::Bytes b = Telegraph::encode(m);
    return QByteArray(b.data(), b.size());
}

// A manager with one Commander found and the two identifiers announced.
struct AnnouncedManager : MemoryManager
{
    AnnouncedManager()
    {
        transport->commanders.insert(QStringLiteral("MCTC-1"), FakeCommander {});
        manager->findMCCommanders();
        manager->getMCCommanderIDs();
        manager->handleMessage(telegraphMessage(12, k700A));
        manager->handleMessage(telegraphMessage(13, k700B));
        // The identifier request has set these flags. They and the log of sends are cleared, so
        // that what a test finds there comes from its own messages.
        manager->telegraphChanged.fill(false);
        transport->sent.clear();
    }
};

bool isSocketFile(const QString &path)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a symbolic link to a socket does not count as one.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

// The tests of messages and channels keep their traffic in memory, through the recording transport
// of MemoryManager, or use a manager by itself. Those on folders and sockets work with real local
// sockets in a temporary folder.
class TestMultiClampManager : public QObject
{
    Q_OBJECT

private slots:
    void messageEncodesToItsWireBytesAndBack();
    void byteOrderTableCoversTheMessage();
    void peerTextsAreBoundedAndShortMessagesZeroFilled();
    void identifiers_data();
    void identifiers();
    void unknownChannelIndexesHaveNoName();
    void telegraphGoesToTheMatchingChannel_data();
    void telegraphGoesToTheMatchingChannel();
    void telegraphCopiesOnlyTheSettings();
    void reconnectRequestConnectsThatChannelAlone();
    void announcementsAddNewIdentifiersUpToEight();
    void unknownNumbersAndDatagramsOfAnyLengthChangeNothing();
    void sendsCarryNumberSenderAndIdentifier();
    void sendsToAChannelWithoutCommanderDoNothing_data();
    void sendsToAChannelWithoutCommanderDoNothing();
    void identifierRequestForgetsTheChannels();
    void socketFolderIsCreatedPrivateAndSocketRemoved();
    void socketFolderOpenToOthersIsRefused_data();
    void socketFolderOpenToOthersIsRefused();
    void commandersAreTheUsersSocketsByNameOrder();
    void socketsExchangeMessages();
};

void TestMultiClampManager::messageEncodesToItsWireBytesAndBack()
{
    QCOMPARE(kFullMessageBytes.size(), Telegraph::kMessageSize);
    // Compared as hex text, so that a failure shows the bytes readably.
    QCOMPARE(bytesOf(fullMessage()).toHex(), kFullMessageBytes.toHex());
    QCOMPARE(
        Telegraph::decode(kFullMessageBytes.constData(), kFullMessageBytes.size()), fullMessage());
}

void TestMultiClampManager::byteOrderTableCoversTheMessage()
{
    // The lengths in the table add up to the 256 bytes of a message, so the swap neither stops
    // early nor runs past the end.
    QCOMPARE(swapTableLength(Telegraph::byteOrderTable(), Telegraph::kByteOrderEntries),
        Telegraph::kMessageSize);
    // The table swaps exactly the fields the encoder writes: swapped in place, the wire bytes
    // hold each value in host order at its offset.
    QByteArray swapped = kFullMessageBytes;
    ByteSwapStructure(swapped.data(), Telegraph::byteOrderTable(), Telegraph::kByteOrderEntries);
    // Starts as the wire bytes; the texts and the gaps are not overwritten below and must
    // therefore come through the swap unchanged.
    QByteArray host = kFullMessageBytes;
    // Copied with memcpy because several offsets, such as 2 for a 32-bit value, are not aligned
    // for their type.
    const auto set16 = [&host](int at, quint16 v) { std::memcpy(host.data() + at, &v, 2); };
    const auto set32 = [&host](int at, quint32 v) { std::memcpy(host.data() + at, &v, 4); };
    const auto setDouble = [&host](int at, double v) { std::memcpy(host.data() + at, &v, 8); };
    const MCTelegraphMessage m = fullMessage();
    const MCTelegraphData &t = m.telegraph;
    // The first number of each line is the offset in the message. The telegraph begins at 12.
    set16(0, quint16(m.number));
    set32(2, m.senderHigh);
    set32(6, m.senderLow);
    for (int at : { 12, 14 })
        set16(at, 0);
    set16(16, t.portNumber);
    set16(18, t.portDeviceNumber);
    set16(20, t.channelNumber);
    set16(22, t.operatingMode);
    set16(24, t.scaledOutputSignal);
    setDouble(28, t.alpha);
    setDouble(36, t.scaleFactor);
    set16(44, t.scaleFactorUnits);
    setDouble(48, t.lowPassCutoff);
    setDouble(56, t.membraneCapacitance);
    setDouble(64, t.externalCommandSensitivity);
    set16(72, t.rawOutputSignal);
    setDouble(76, t.rawScaleFactor);
    set16(84, t.rawScaleFactorUnits);
    set16(86, t.hardwareType);
    setDouble(88, t.secondaryAlpha);
    setDouble(96, t.secondaryLowPassCutoff);
    set32(252, quint32(m.channelID));
    if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        QCOMPARE(kFullMessageBytes.toHex(), host.toHex()); // the wire is already host order
    else
        QCOMPARE(swapped.toHex(), host.toHex());
}

void TestMultiClampManager::peerTextsAreBoundedAndShortMessagesZeroFilled()
{
    QByteArray bytes = kFullMessageBytes;
    // The texts begin 92 bytes into the telegraph, at offset 104, and fill four times 16 bytes.
    bytes.replace(12 + 92, 64, QByteArray(64, 'x')); // no NUL in any of the four texts
    const MCTelegraphData t = Telegraph::decode(bytes.constData(), bytes.size()).telegraph;
    for (const auto *text :
        { &t.applicationVersion, &t.firmwareVersion, &t.dspVersion, &t.serialNumber })
        QCOMPARE(QByteArray(text->data()), QByteArray(15, 'x'));

    // Cut after the telegraph's first double: the rest reads as zero.
    const MCTelegraphMessage cut = Telegraph::decode(kFullMessageBytes.constData(), 36);
    QCOMPARE(cut.telegraph.alpha, 2.5);
    QCOMPARE(cut.telegraph.scaleFactor, 0.0);
    QCOMPARE(cut.channelID, 0);
    // Longer than a message: the first 256 bytes count.
    const QByteArray longer = kFullMessageBytes + QByteArray(300, '\xff');
    QCOMPARE(Telegraph::decode(longer.constData(), longer.size()), fullMessage());
    // With a length of 0 the pointer is not read, and an empty message results.
    QCOMPARE(Telegraph::decode(nullptr, 0), MCTelegraphMessage {});
}

void TestMultiClampManager::identifiers_data()
{
    QTest::addColumn<qint32>("id");
    QTest::addColumn<int>("serialOrFlag");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");

    // For a 700A the first number is -1 instead of a serial number; for a 700B port and device are
    // 0.
    QTest::newRow("700A") << k700A << -1 << 1 << 3 << 2
                          << "MultiClamp 700A Port:A Device:3 Channel:2" << 1;
    // The low byte of 291 is 35. Ports end at 8, so this cannot be a 700A.
    QTest::newRow("700B, port byte 35")
        << k700B << 291 << 0 << 0 << 1 << "MultiClamp 700B Serial#:291 Channel:1" << 2;
    // Port 8 is shown as H. Port 8, device 7 and channel 2 still count as a 700A.
    QTest::newRow("700A at its limits") << qint32(0x00020708) << -1 << 8 << 7 << 2
                                        << "MultiClamp 700A Port:H Device:7 Channel:2" << 1;
    // One device more and the same kind of value is read the other way: the low 28 bits, 0x20801,
    // become serial number 133121, and the empty top bits give channel 0.
    QTest::newRow("device 8 is 700B") << qint32(0x00020801) << 0x20801 << 0 << 0 << 0
                                      << "MultiClamp 700B Serial#:133121 Channel:0" << 2;
    QTest::newRow("700B channel 2, full serial")
        << qint32(0x2FFFFFFF) << 0x0FFFFFFF << 0 << 0 << 2
        << "MultiClamp 700B Serial#:268435455 Channel:2" << 2;
}

void TestMultiClampManager::identifiers()
{
    QFETCH(qint32, id);
    MultiClampManager manager;
    // A manager without any Commander accepts an announcement, which is all that is needed to fill
    // channel 0.
    manager.handleMessage(telegraphMessage(12, id));
    QCOMPARE(manager.channelCount, 1);
    // 99 is the result of none of the rows, so an output left unset would be noticed.
    int serialOrFlag = 99;
    int port = 99;
    int device = 99;
    int channel = 99;
    QVERIFY(manager.getMultiClampChannelID(0, serialOrFlag, port, device, channel));
    QTEST(serialOrFlag, "serialOrFlag");
    QTEST(port, "port");
    QTEST(device, "device");
    QTEST(channel, "channel");
    QTEST(manager.channelName(0), "name");
    QTEST(manager.channelType(0), "type");
}

void TestMultiClampManager::unknownChannelIndexesHaveNoName()
{
    MultiClampManager manager;
    manager.handleMessage(telegraphMessage(12, k700A));
    int a = 0, b = 0, c = 0, d = 0;
    // With one channel known, 1 is the first unused record, and 8 the first index past the eight
    // records.
    for (int index : { -1, 1, 8, 1000 }) {
        QVERIFY(!manager.getMultiClampChannelID(index, a, b, c, d));
        QCOMPARE(manager.channelName(index), QString());
        QCOMPARE(manager.channelType(index), 0);
    }
}

void TestMultiClampManager::telegraphGoesToTheMatchingChannel_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<int>("stored"); // channel index, or -1

    // The serial number 291 is present as well, but with channel 2 it forms no announced 700B
    // identifier, so only the 700A form can match.
    QTest::newRow("700A form") << 1 << 3 << 2 << QByteArray("291") << 0;
    // Port 35, device 1 and channel 1 form no announced 700A identifier. Serial number 291 with
    // channel 1 does give k700B, so the telegraph goes to index 1.
    QTest::newRow("only the 700B form") << 35 << 1 << 1 << QByteArray("291") << 1;
    // The text is read as a decimal number, so 000291 equals 291.
    QTest::newRow("700B with leading zeros") << 9 << 0 << 1 << QByteArray("000291") << 1;
    QTest::newRow("neither form") << 2 << 3 << 2 << QByteArray("292") << -1;
    // The whole text has to be digits; reading just the leading 291 would give the settings of
    // this amplifier to another one.
    QTest::newRow("serial with other characters") << 9 << 0 << 1 << QByteArray("291x") << -1;
    QTest::newRow("serial with a sign") << 9 << 0 << 1 << QByteArray("+291") << -1;
    QTest::newRow("empty serial") << 9 << 0 << 1 << QByteArray() << -1;
    // 2^28 + 291: the same low 28 bits, but too large for a serial number.
    QTest::newRow("serial above 28 bits") << 9 << 0 << 1 << QByteArray("268435747") << -1;
    // The serial number is known, but only its channel 1 was announced.
    QTest::newRow("unknown 700B channel") << 9 << 0 << 2 << QByteArray("291") << -1;
}

void TestMultiClampManager::telegraphGoesToTheMatchingChannel()
{
    QFETCH(int, port);
    QFETCH(int, device);
    QFETCH(int, channel);
    QFETCH(QByteArray, serial);
    QFETCH(int, stored);

    AnnouncedManager m;
    MCTelegraphData t = telegraphFor(k700A, 3.0);
    t.portNumber = quint16(port);
    t.portDeviceNumber = quint16(device);
    t.channelNumber = quint16(channel);
    // Cleared first, so that a serial number shorter than the previous one ends with a zero byte.
    t.serialNumber.fill(0);
    std::memcpy(t.serialNumber.data(), serial.constData(), std::size_t(serial.size()));
    // Takes the path of an incoming datagram, from raw bytes. The identifier of the message itself
    // is 0, so the channel can be found only from the fields of the telegraph.
    m.manager->receiveMessage(
        bytesOf(telegraphMessage(10, 0, t)).constData(), Telegraph::kMessageSize);

    for (int i = 0; i < MultiClampManager::kChannels; ++i) {
        QCOMPARE(m.manager->telegraphChanged[std::size_t(i)], i == stored);
        // telegraphFor(k700A, 3.0) has an alpha of 6.0, and the manager stores it unchanged; the
        // other records keep 0.
        QCOMPARE(m.manager->telegraphs[std::size_t(i)].alpha, i == stored ? 6.0 : 0.0);
    }
    QVERIFY(m.transport->sent.isEmpty());
}

void TestMultiClampManager::telegraphCopiesOnlyTheSettings()
{
    AnnouncedManager m;
    const MCTelegraphData t = telegraphFor(k700A, 2.0);
    m.manager->handleMessage(telegraphMessage(10, 0, t));
    MCTelegraphData expected = t;
    // The fields that identify the amplifier serve to find the record and stay 0 in it. The rest
    // is copied as received.
    expected.portNumber = 0;
    expected.portDeviceNumber = 0;
    expected.channelNumber = 0;
    QCOMPARE(m.manager->telegraphs[0], expected);
    QVERIFY(m.manager->telegraphArrived[0]);
    // One telegraph is not enough: channel 1 is announced too and has not reported yet.
    QVERIFY(!m.manager->telegraphsComplete());
}

void TestMultiClampManager::reconnectRequestConnectsThatChannelAlone()
{
    AnnouncedManager m;
    m.manager->handleMessage(telegraphMessage(11, k700B));
    // The log shows number and identifier of each message: a request 11 is answered with message 1
    // for the same identifier, and channel 0 is left alone.
    QCOMPARE(m.transport->sentLog(), QStringList { QStringLiteral("1:%1").arg(k700B) });
    m.transport->sent.clear();
    m.manager->handleMessage(telegraphMessage(11, 0x00010101)); // unknown
    QVERIFY(m.transport->sent.isEmpty());
}

void TestMultiClampManager::announcementsAddNewIdentifiersUpToEight()
{
    AnnouncedManager m;
    m.manager->handleMessage(telegraphMessage(12, k700A)); // a repeat
    m.manager->handleMessage(telegraphMessage(13, k700B));
    QCOMPARE(m.manager->channelCount, 2);
    // Both announcement numbers, 12 and 13, are used in turn and act alike. Two records are taken,
    // so 100 to 105 fill the remaining six and 106 to 109 are dropped.
    for (qint32 id = 100; id < 110; ++id)
        m.manager->handleMessage(telegraphMessage(id % 2 ? 12 : 13, id));
    QCOMPARE(m.manager->channelCount, 8);
    const std::array<qint32, 8> expected { k700A, k700B, 100, 101, 102, 103, 104, 105 };
    QCOMPARE(m.manager->signalIDs, expected);
}

void TestMultiClampManager::unknownNumbersAndDatagramsOfAnyLengthChangeNothing()
{
    AnnouncedManager m;
    const auto before = std::make_tuple(m.manager->channelCount, m.manager->telegraphs,
        m.manager->telegraphChanged, m.manager->signalIDs);
    const QByteArray telegraph = bytesOf(telegraphMessage(10, 0, telegraphFor(k700A)));
    QByteArray unknown = telegraph;
    // The number stands in the first two bytes, high byte first; the rest remains a valid
    // telegraph for channel 0.
    qToBigEndian<qint16>(99, unknown.data());
    m.manager->receiveMessage(unknown.constData(), unknown.size());
    // With 0 or 1 byte not even the number is complete. 2 bytes hold the number 10 alone, and 20
    // bytes end before the channel number, which then reads as 0.
    for (qsizetype size : { 0, 1, 2, 20 }) {
        // A cut telegraph reads zero-filled: its identifying fields match no channel.
        m.manager->receiveMessage(telegraph.constData(), size);
    }
    QCOMPARE(std::make_tuple(m.manager->channelCount, m.manager->telegraphs,
                 m.manager->telegraphChanged, m.manager->signalIDs),
        before);
    QVERIFY(m.transport->sent.isEmpty());
}

void TestMultiClampManager::sendsCarryNumberSenderAndIdentifier()
{
    AnnouncedManager m;
    m.transport->sendResult = ECONNREFUSED;
    // The arguments are the message number and the channel index. The error of the transport comes
    // back unchanged, so the caller can tell why a send failed.
    QCOMPARE(m.manager->prepareAndSendMessage(1, 1), ECONNREFUSED);
    QCOMPARE(m.transport->sent.size(), 1);
    const MemoryTelegraphTransport::Sent &s = m.transport->sent.first();
    QCOMPARE(s.address, QStringLiteral("MCTC-1"));
    QCOMPARE(s.message.number, qint16(1));
    QCOMPARE(s.message.senderHigh, 0u);
    // The process number identifies the sender; the high half is not used and stays 0.
    QCOMPARE(s.message.senderLow, quint32(::getpid()));
    QCOMPARE(s.message.channelID, k700B);
    QCOMPARE(s.message.telegraph, MCTelegraphData {});
}

void TestMultiClampManager::sendsToAChannelWithoutCommanderDoNothing_data()
{
    QTest::addColumn<int>("channel");
    QTest::newRow("negative") << -1;
    // A Commander serves two consecutive channels, so index 2 would belong to the second one.
    QTest::newRow("second Commander, never found") << 2;
    QTest::newRow("eighth channel") << 7;
    QTest::newRow("past the records") << 8;
}

void TestMultiClampManager::sendsToAChannelWithoutCommanderDoNothing()
{
    QFETCH(int, channel);
    AnnouncedManager m;
    for (qint32 id = 100; id < 106; ++id)
        m.manager->handleMessage(telegraphMessage(12, id)); // eight announced, one Commander
    // The identifier is known for index 2 and 7, but there is no address to send to: the result is
    // -1 and the transport is not called.
    QCOMPARE(m.manager->prepareAndSendMessage(1, channel), -1);
    QVERIFY(m.transport->sent.isEmpty());
    // Goes through all eight channels and skips the six without a Commander instead of stopping at
    // the first.
    m.manager->connectToMCCommanders();
    QCOMPARE(m.transport->sentLog(),
        (QStringList { QStringLiteral("1:%1").arg(k700A), QStringLiteral("1:%1").arg(k700B) }));
}

void TestMultiClampManager::identifierRequestForgetsTheChannels()
{
    AnnouncedManager m;
    m.transport->commanders.insert(QStringLiteral("AXMB-2"), FakeCommander {});
    // Fills record 0, so that its clearing below can be seen.
    m.manager->handleMessage(telegraphMessage(10, 0, telegraphFor(k700A)));
    m.manager->findMCCommanders();
    // Until identifiers arrive, the count is two channels for each Commander found. The request
    // then sets it to 0, and the announcements count it up again.
    QCOMPARE(m.manager->channelCount, 4);
    m.manager->getMCCommanderIDs();
    QCOMPARE(m.manager->channelCount, 0);
    QCOMPARE(m.manager->signalIDs, (std::array<qint32, 8> {}));
    QCOMPARE(m.manager->telegraphs[0], MCTelegraphData {});
    // Clearing a record changes it, so all flags are raised for whoever reads the settings.
    QVERIFY(std::all_of(m.manager->telegraphChanged.begin(), m.manager->telegraphChanged.end(),
        [](bool b) { return b; }));
    QCOMPARE(m.transport->sent.size(), 2);
    // One request per Commander, not per channel, in the order of the names, although AXMB-2 was
    // added last. It carries number 5 and no identifier.
    QCOMPARE(m.transport->sent.at(0).address, QStringLiteral("AXMB-2"));
    QCOMPARE(m.transport->sent.at(1).address, QStringLiteral("MCTC-1"));
    QCOMPARE(
        m.transport->sentLog(), (QStringList { QStringLiteral("5:0"), QStringLiteral("5:0") }));
}

void TestMultiClampManager::socketFolderIsCreatedPrivateAndSocketRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only named here; the transport has to create it.
    const QString folder = dir.filePath(QStringLiteral("vespolar-telegraph"));
    const QString own = folder + QStringLiteral("/Vespolar-") + QString::number(::getpid());
    {
        // The block ends the transport, whose destructor must remove the socket file.
        LocalTelegraphTransport transport(folder);
        QVERIFY(transport.isOpen());
        QCOMPARE(transport.ownAddress(), own);
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // No access for group or others, since whoever can enter the folder could send messages.
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        QVERIFY(isSocketFile(own));
    }
    QVERIFY(!QFile::exists(own));

    // The default folder lies in the runtime folder.
    QVERIFY(
        LocalTelegraphTransport::defaultFolder().endsWith(QStringLiteral("/vespolar-telegraph")));
}

void TestMultiClampManager::socketFolderOpenToOthersIsRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::newRow("0755") << 0755 << false;
    QTest::newRow("0770") << 0770 << false;
    // The mode alone would pass; the owner has to be checked as well.
    QTest::newRow("another user's") << 0700 << true;
}

void TestMultiClampManager::socketFolderOpenToOthersIsRefused()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("vespolar-telegraph"));
    const QByteArray path = QFile::encodeName(folder);
    QCOMPARE(::mkdir(path.constData(), 0700), 0);
    // The mode given to mkdir is narrowed by the umask, so chmod sets the exact one.
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    // Giving a folder away needs special rights, so this row is skipped for an ordinary user.
    // gid_t(-1) leaves the group as it is.
    if (otherOwner && ::chown(path.constData(), ::geteuid() + 1, gid_t(-1)) != 0)
        QSKIP("cannot give the folder to another user here");
    // A Commander that would be found and reached if the folder were accepted, so the empty
    // results below come from the refusal.
    SocketCommander commander(
        folder + QStringLiteral("/MCTC-test"), FakeCommander { { k700A, k700B }, {} });
    QVERIFY(commander.isOpen());

    LocalTelegraphTransport transport(folder);
    QVERIFY(!transport.isOpen());
    QVERIFY(transport.findCommanders().isEmpty());
    // A refused transport has no socket, and a send reports that as EBADF.
    QCOMPARE(transport.send(
                 folder + QStringLiteral("/MCTC-test"), Telegraph::encode(telegraphMessage(5))),
        EBADF);
    // Sockets are listed only with QDir::System. The transport has left no socket of its own in
    // the refused folder.
    QCOMPARE(QDir(folder).entryList(QDir::System | QDir::Files),
        QStringList { QStringLiteral("MCTC-test") });
}

void TestMultiClampManager::commandersAreTheUsersSocketsByNameOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("vespolar-telegraph"));
    LocalTelegraphTransport transport(folder);
    QVERIFY(transport.isOpen());
    std::vector<std::unique_ptr<SocketCommander>> sockets;
    // Created out of order on purpose of the sort. "Other" and the lower-case "mctc-d" have the
    // wrong beginning; MCTC-e fits but is fifth by name, and only four Commanders are taken,
    // enough for eight channels.
    for (const char *name : { "MCTC-b", "AXMB-z", "Other", "MCTC-a", "MCTC-c", "mctc-d", "MCTC-e" })
        sockets.push_back(std::make_unique<SocketCommander>(
            folder + QLatin1Char('/') + QLatin1String(name), FakeCommander {}));
    // The name fits, but a plain file is no socket and must be passed over.
    QFile plain(folder + QStringLiteral("/AXMB-file"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    QStringList names;
    for (const QString &path : transport.findCommanders())
        names << QFileInfo(path).fileName();
    QCOMPARE(names, (QStringList { "AXMB-z", "MCTC-a", "MCTC-b", "MCTC-c" }));
}

void TestMultiClampManager::socketsExchangeMessages()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("vespolar-telegraph"));
    auto owned = std::make_unique<LocalTelegraphTransport>(folder);
    // Kept for the direct send at the end; it stays valid because the manager now owns the
    // transport and lives until the end of the test.
    LocalTelegraphTransport *transport = owned.get();
    MultiClampManagerLinux manager(std::move(owned));
    SocketCommander commander(
        folder + QStringLiteral("/MCTC-test"), FakeCommander { { k700A, k700B }, {} });
    QVERIFY(commander.isOpen());

    manager.findMCCommanders();
    QCOMPARE(manager.channelCount, 2);
    manager.getMCCommanderIDs();
    // The request has set the count to 0. The answers come in through the event loop, which
    // QTRY_COMPARE keeps running until both channels are announced.
    QTRY_COMPARE(manager.channelCount, 2);
    QCOMPARE(manager.signalIDs[1], k700B);
    manager.connectToMCCommanders();
    QTRY_VERIFY(manager.telegraphsComplete());
    QCOMPARE(manager.telegraphs[1].alpha, 4.0);
    // One request for identifiers and one connection for each of the two channels, each a full
    // message of 256 bytes.
    QCOMPARE(commander.receivedSizes, (QList<qsizetype> { 256, 256, 256 }));
    QCOMPARE(commander.received.at(0).senderLow, quint32(::getpid()));

    // A Commander that died leaves its socket file: sends fail with their code.
    commander.close();
    // The file still exists but nobody listens on it, hence ECONNREFUSED; a name without a file
    // gives ENOENT.
    QCOMPARE(manager.prepareAndSendMessage(1, 0), ECONNREFUSED);
    QCOMPARE(transport->send(
                 folder + QStringLiteral("/MCTC-none"), Telegraph::encode(telegraphMessage(1))),
        ENOENT);
}

// Runs the tests with a QCoreApplication and no display; its event loop delivers the socket
// messages.
QTEST_GUILESS_MAIN(TestMultiClampManager)
#include "tst_multiclampmanager.moc"
