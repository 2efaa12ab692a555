/*
 * Keeps a table of up to eight amplifier channels, indexed alike in all its arrays, and fills it
 * from messages that arrive through a transport callback. The calls have an order: find the
 * Commanders, request identifiers, let the announcements append to the table, then connect, after
 * which telegraphs are matched to a row by identifier. channelCount changes meaning along the way,
 * from twice the Commanders found to the number of identifiers announced. The base class sends
 * nothing and the derived one overrides the outgoing steps, so the handling of incoming messages
 * works without a transport.
 */
#include "digitizer/MultiClampManager.h"

#include "digitizer/LocalTelegraphTransport.h"

#include <unistd.h>

MultiClampManager *gMultiClampManager = nullptr;

TelegraphTransport::~TelegraphTransport() = default;

namespace {

constexpr quint32 kSerialMask = 0x0FFFFFFF;

// The serial number text as a number: decimal digits up to the first NUL, within 28 bits;
// -1 for anything else.
qint64 serialNumberValue(const std::array<char, 16> &text)
{
    // The limit is tested after each digit, so value stays small however the text goes on.
    // "0831400" gives 831400 and "0" is a valid 0, while "12A" and an empty text give -1.
    qint64 value = 0;
    int digits = 0;
    for (char c : text) {
        if (c == '\0')
            break;
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        if (value > kSerialMask)
            return -1;
        ++digits;
    }
    return digits > 0 ? value : -1;
}

} // namespace

MultiClampManager::MultiClampManager() { clearChannels(); }

MultiClampManager::~MultiClampManager() = default;

void MultiClampManager::clearChannels()
{
    // telegraphChanged has no initialiser in the class, so the constructor depends on these fills.
    // channelCount is left alone; a caller that wants an empty table must zero it too.
    telegraphs.fill(MCTelegraphData {});
    telegraphChanged.fill(true);
    signalIDs.fill(0);
    telegraphArrived.fill(false);
}

void MultiClampManager::findMCCommanders() { }

void MultiClampManager::getMCCommanderIDs() { }

int MultiClampManager::prepareAndSendMessage(short message, int channelIndex)
{
    Q_UNUSED(message);
    Q_UNUSED(channelIndex);
    return 0;
}

void MultiClampManager::connectToMCCommanders()
{
    // The call is virtual, so the derived class does the sending. A failure on one channel is
    // ignored and the rest are still tried.
    for (int i = 0; i < channelCount; ++i)
        prepareAndSendMessage(Connect, i);
}

void MultiClampManager::disconnectFromMCCommanders()
{
    for (int i = 0; i < channelCount; ++i)
        prepareAndSendMessage(Disconnect, i);
}

void MultiClampManager::reconnectRequest(long signalID)
{
    for (int i = 0; i < knownChannels(); ++i) {
        if (signalIDs[std::size_t(i)] == signalID) {
            prepareAndSendMessage(Connect, i);
            return;
        }
    }
}

MultiClampSignalID MultiClampManager::unpackMultiClampSignalIDs(qint32 signalID)
{
    // Unsigned, so the right shifts bring in zeros even when bit 31 is set.
    const auto bits = quint32(signalID);
    MultiClampSignalID id;
    id.port = int(bits & 0xFF);
    id.device = int((bits >> 8) & 0xFF);
    id.channel = int(bits >> 16);
    id.serial = int(bits & kSerialMask);
    id.channel700B = int(bits >> 28);
    // Both readings are filled in and this test picks one. 0x00020001 is port 1, device 0, channel
    // 2, a 700A. 0x100CAFA8 has 0x100C in its upper half, far above 2, so it is a 700B with
    // channel 1 and serial 831400.
    id.is700A = id.port <= 8 && id.device <= 7 && id.channel <= 2;
    return id;
}

bool MultiClampManager::getMultiClampChannelID(
    int channelIndex, int &serialOrFlag, int &port, int &device, int &channel) const
{
    if (!isKnownChannel(channelIndex))
        return false;
    const MultiClampSignalID id = unpackMultiClampSignalIDs(signalIDs[std::size_t(channelIndex)]);
    if (id.is700A) {
        // Cannot be mistaken for a serial number, which the mask keeps between 0 and 0x0FFFFFFF;
        // channelName() tells the two models apart by it.
        serialOrFlag = -1;
        port = id.port;
        device = id.device;
        channel = id.channel;
    } else {
        serialOrFlag = id.serial;
        port = 0;
        device = 0;
        channel = id.channel700B;
    }
    return true;
}

QString MultiClampManager::channelName(int channelIndex) const
{
    int serial = 0;
    int port = 0;
    int device = 0;
    int channel = 0;
    if (!getMultiClampChannelID(channelIndex, serial, port, device, channel))
        return {};
    if (serial == -1) {
        // Port 1 becomes A and port 3 becomes C.
        return QStringLiteral("MultiClamp 700A Port:%1 Device:%2 Channel:%3")
            .arg(QChar(char16_t(u'A' + port - 1)))
            .arg(device)
            .arg(channel);
    }
    return QStringLiteral("MultiClamp 700B Serial#:%1 Channel:%2").arg(serial).arg(channel);
}

int MultiClampManager::channelType(int channelIndex) const
{
    if (!isKnownChannel(channelIndex))
        return 0;
    return unpackMultiClampSignalIDs(signalIDs[std::size_t(channelIndex)]).is700A ? 1 : 2;
}

bool MultiClampManager::telegraphsComplete() const
{
    // With no known channels the loop does not run and the answer is true.
    for (int i = 0; i < knownChannels(); ++i) {
        if (!telegraphArrived[std::size_t(i)])
            return false;
    }
    return true;
}

void MultiClampManager::receiveMessage(const char *data, qsizetype size)
{
    handleMessage(Telegraph::decode(data, size));
}

void MultiClampManager::handleMessage(const MCTelegraphMessage &message)
{
    switch (message.number) {
    case TelegraphData: {
        const MCTelegraphData &t = message.telegraph;
        // Rebuilds the identifier in the layout unpackMultiClampSignalIDs() reads, so one
        // comparison covers all three numbers: port 3, device 0, channel 1 gives 0x00010003.
        const quint32 form700A = quint32(t.portNumber) | quint32(t.portDeviceNumber) << 8
            | quint32(t.channelNumber) << 16;
        const qint64 serial = serialNumberValue(t.serialNumber);
        int match = -1;
        for (int i = 0; i < knownChannels() && match < 0; ++i) {
            if (quint32(signalIDs[std::size_t(i)]) == form700A)
                match = i;
        }
        // Tried only when the 700A form matched no row and the text parsed as a number. Channel 2
        // with serial 831400 gives 0x200CAFA8.
        if (serial >= 0) {
            const quint32 form700B = quint32(t.channelNumber) << 28 | quint32(serial);
            for (int i = 0; i < knownChannels() && match < 0; ++i) {
                if (quint32(signalIDs[std::size_t(i)]) == form700B)
                    match = i;
            }
        }
        if (match < 0)
            return;
        // The identifying fields stay as they were.
        MCTelegraphData &record = telegraphs[std::size_t(match)];
        // Saved before the whole-record copy overwrites them and put back after it. The serial
        // number text is not among them and follows the telegraph.
        const quint16 port = record.portNumber;
        const quint16 device = record.portDeviceNumber;
        const quint16 channel = record.channelNumber;
        record = t;
        record.portNumber = port;
        record.portDeviceNumber = device;
        record.channelNumber = channel;
        telegraphChanged[std::size_t(match)] = true;
        telegraphArrived[std::size_t(match)] = true;
        break;
    }
    case ReconnectRequest:
        reconnectRequest(message.channelID);
        break;
    case AnnounceID:
    case AnnounceIDAlso: {
        // Announcements append in order of arrival. An identifier already held is dropped, so a
        // repeated answer takes no second row.
        const int known = knownChannels();
        if (known >= kChannels)
            return;
        for (int i = 0; i < known; ++i) {
            if (signalIDs[std::size_t(i)] == message.channelID)
                return;
        }
        signalIDs[std::size_t(known)] = message.channelID;
        channelCount = known + 1;
        break;
    }
    default:
        break;
    }
}

// ---- over a transport ----

MultiClampManagerLinux::MultiClampManagerLinux()
    : MultiClampManagerLinux(std::make_unique<LocalTelegraphTransport>())
{ }

MultiClampManagerLinux::MultiClampManagerLinux(std::unique_ptr<TelegraphTransport> transport)
    : telegraphTransport(std::move(transport))
    , ownProcess(quint32(::getpid()))
{
    telegraphTransport->setReceiver(
        [this](const char *data, qsizetype size) { receiveMessage(data, size); });
}

// The callback holds a plain this; with an empty receiver, deliver() does nothing while the
// transport is being destroyed.
MultiClampManagerLinux::~MultiClampManagerLinux() { telegraphTransport->setReceiver({}); }

void MultiClampManagerLinux::findMCCommanders()
{
    commanderAddresses = telegraphTransport->findCommanders();
    // Four Commanders with two channels each fill the eight rows exactly.
    if (commanderAddresses.size() > TelegraphTransport::kMaxCommanders)
        commanderAddresses.resize(TelegraphTransport::kMaxCommanders);
    channelCount = qint32(2 * commanderAddresses.size());
}

void MultiClampManagerLinux::getMCCommanderIDs()
{
    clearChannels();
    const int n = channelCount;
    // Zeroed before the requests go out, because announcements count up from here. Three
    // Commanders make n 6, and the requests use channels 0, 2 and 4, one for each Commander.
    channelCount = 0;
    for (int c = 0; c < n / 2; ++c)
        prepareAndSendMessage(RequestIDs, 2 * c);
}

int MultiClampManagerLinux::prepareAndSendMessage(short message, int channelIndex)
{
    // Announced channels may point past the Commanders found.
    if (channelIndex < 0 || channelIndex >= kChannels
        || channelIndex / 2 >= commanderAddresses.size())
        return -1;
    // The telegraph part keeps its zeros: outgoing messages carry only number, sender and
    // identifier.
    MCTelegraphMessage m;
    m.number = message;
    m.senderHigh = 0;
    m.senderLow = ownProcess;
    m.channelID = signalIDs[std::size_t(channelIndex)];
    return telegraphTransport->send(commanderAddresses.at(channelIndex / 2), Telegraph::encode(m));
}
