#pragma once
// MultiClamp amplifier telegraphs: the manager finds the running MultiClamp Commanders, asks
// which amplifier channels they serve, subscribes to them and keeps each channel's latest
// telegraph. The records and the handling of incoming messages are independent of how
// messages travel; MultiClampManagerLinux sends them through a TelegraphTransport.

#include "digitizer/MultiClampTelegraph.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

// How messages reach the Commanders and come back from them.
class TelegraphTransport
{
public:
    using Receiver = std::function<void(const char *data, qsizetype size)>;
    static constexpr int kMaxCommanders = 4;

    virtual ~TelegraphTransport();
    // The addresses of the running Commanders, in order, at most kMaxCommanders.
    virtual QList<QString> findCommanders() = 0;
    // Sends one message; 0, or the failure's code.
    virtual int send(const QString &address, const Telegraph::Bytes &message) = 0;
    // Incoming messages go to the receiver on the GUI thread.
    void setReceiver(Receiver r) { receiver = std::move(r); }

protected:
    void deliver(const char *data, qsizetype size)
    {
        if (receiver)
            receiver(data, size);
    }

private:
    Receiver receiver;
};

// A channel identifier read both ways.
struct MultiClampSignalID
{
    int port = 0; // bits 0 to 7
    int device = 0; // bits 8 to 15
    int channel = 0; // bits 16 to 31
    int serial = 0; // bits 0 to 27
    int channel700B = 0; // bits 28 to 31
    bool is700A = false; // port <= 8, device <= 7 and channel <= 2
};

class MultiClampManager
{
public:
    static constexpr int kChannels = 8;
    // Message numbers.
    enum : short {
        Connect = 1,
        Disconnect = 2,
        RequestIDs = 5,
        TelegraphData = 10,
        ReconnectRequest = 11,
        AnnounceID = 12,
        AnnounceIDAlso = 13,
    };

    MultiClampManager();
    virtual ~MultiClampManager();
    MultiClampManager(const MultiClampManager &) = delete;
    MultiClampManager &operator=(const MultiClampManager &) = delete;

    // Sets channelCount to twice the number of Commanders found.
    virtual void findMCCommanders();
    // Forgets the channels and asks each Commander found for its identifiers.
    virtual void getMCCommanderIDs();
    // Sends the message for that channel to its Commander; 0, or the failure's code.
    virtual int prepareAndSendMessage(short message, int channelIndex);

    // Connect (1) to every known channel, and disconnect (2).
    void connectToMCCommanders();
    void disconnectFromMCCommanders();
    // Connects again to the channel of that identifier when it is known.
    void reconnectRequest(long signalID);
    static MultiClampSignalID unpackMultiClampSignalIDs(qint32 signalID);
    // False for an index outside the known channels. 700A: serialOrFlag = -1; 700B: the
    // serial number, with port and device 0.
    bool getMultiClampChannelID(
        int channelIndex, int &serialOrFlag, int &port, int &device, int &channel) const;
    // The channel's name for programs, and 1 for a 700A, 2 for a 700B; empty and 0 for an
    // index outside the known channels.
    QString channelName(int channelIndex) const;
    int channelType(int channelIndex) const;
    bool isKnownChannel(int channelIndex) const
    {
        return channelIndex >= 0 && channelIndex < knownChannels();
    }

    // An incoming message, any length: the first 256 bytes count, a shorter one is zero-filled.
    void receiveMessage(const char *data, qsizetype size);
    void handleMessage(const MCTelegraphMessage &message);

    // What the waits of the commands look for: telegraphs of every known channel since the
    // last clearArrivals().
    void clearArrivals() { telegraphArrived.fill(false); }
    bool telegraphsComplete() const;

    // ---- state, in this order ----
    qint32 channelCount = 0; // twice the Commanders after a search, then the identifiers announced
    std::array<MCTelegraphData, kChannels> telegraphs {}; // latest telegraph of each channel
    std::array<bool, kChannels> telegraphChanged; // set on arrival, cleared when a program reads it
    std::array<qint32, kChannels> signalIDs {}; // packed identifier of each known channel
    std::array<bool, kChannels> telegraphArrived {}; // arrival since clearArrivals()

protected:
    // channelCount within the records.
    int knownChannels() const { return qBound(0, int(channelCount), kChannels); }
    // Clears the records and identifiers and sets every changed flag.
    void clearChannels();
};

// The manager over a transport; by default the local sockets of LocalTelegraphTransport.
class MultiClampManagerLinux : public MultiClampManager
{
public:
    MultiClampManagerLinux();
    explicit MultiClampManagerLinux(std::unique_ptr<TelegraphTransport> transport);
    ~MultiClampManagerLinux() override;

    void findMCCommanders() override;
    void getMCCommanderIDs() override;
    // -1 for a channel whose Commander was never found.
    int prepareAndSendMessage(short message, int channelIndex) override;

    TelegraphTransport &transport() { return *telegraphTransport; }
    int commanderCount() const { return int(commanderAddresses.size()); }

private:
    std::unique_ptr<TelegraphTransport> telegraphTransport;
    QList<QString> commanderAddresses; // one per Commander found; channel i belongs to i / 2
    quint32 ownProcess = 0; // the process id, sent as the sender
};

// The one manager; none until an amplifier command needs it.
extern MultiClampManager *gMultiClampManager;
