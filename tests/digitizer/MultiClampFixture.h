#pragma once
// What the MultiClamp tests share: a transport kept in memory, a Commander that answers as a
// real one would, a socket Commander in the rendezvous folder, and a clock whose
// milliseconds advance at every reading.

#include "digitizer/MultiClampManager.h"
#include "framework/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <cstring>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Advances by `step` ms at each reading of the milliseconds.
class SteppingMillisecondClock : public Clock
{
public:
    mutable qint64 now = 5000000;
    qint64 step = 1;
    qint64 monotonicMilliseconds() const override
    {
        const qint64 reading = now;
        now += step;
        return reading;
    }
};

// Installs a stepping clock for the life of the object.
class ScopedSteppingClock
{
public:
    ScopedSteppingClock() { previous = Clock::install(&clock); }
    ~ScopedSteppingClock() { Clock::install(previous); }
    ScopedSteppingClock(const ScopedSteppingClock &) = delete;
    ScopedSteppingClock &operator=(const ScopedSteppingClock &) = delete;
    SteppingMillisecondClock clock;

private:
    Clock *previous = nullptr;
};

// A telegraph that identifies the channel of that identifier, 700A or 700B, with values
// derived from seed.
inline MCTelegraphData telegraphFor(qint32 signalID, double seed = 1.0)
{
    const MultiClampSignalID id = MultiClampManager::unpackMultiClampSignalIDs(signalID);
    MCTelegraphData t;
    if (id.is700A) {
        t.portNumber = quint16(id.port);
        t.portDeviceNumber = quint16(id.device);
        t.channelNumber = quint16(id.channel);
    } else {
        t.portNumber = 9;
        t.channelNumber = quint16(id.channel700B);
        const QByteArray serial = QByteArray::number(id.serial);
        std::memcpy(t.serialNumber.data(), serial.constData(), std::size_t(serial.size()));
    }
    t.operatingMode = quint16(seed);
    t.scaledOutputSignal = 3;
    t.alpha = 2.0 * seed;
    t.scaleFactor = 0.5;
    t.scaleFactorUnits = 4;
    t.lowPassCutoff = 10000.0 * seed;
    t.membraneCapacitance = 1e-11 * seed;
    t.externalCommandSensitivity = 0.02 * seed;
    t.rawOutputSignal = 6;
    t.rawScaleFactor = 0.1 * seed;
    t.rawScaleFactorUnits = 7;
    t.hardwareType = 1;
    t.secondaryAlpha = 5.0;
    t.secondaryLowPassCutoff = 3000.0 * seed;
    std::strcpy(t.applicationVersion.data(), "2.0.0.16");
    return t;
}

inline MCTelegraphMessage telegraphMessage(
    short number, qint32 signalID = 0, const MCTelegraphData &t = {})
{
    MCTelegraphMessage m;
    m.number = number;
    m.channelID = signalID;
    m.telegraph = t;
    return m;
}

// What a Commander answers: its identifiers to 5, the channel's telegraph to 1.
struct FakeCommander
{
    QList<qint32> ids; // the channels it serves, in order
    QList<qint32> silent; // channels whose telegraphs it never sends
    QList<MCTelegraphMessage> answer(const MCTelegraphMessage &m) const
    {
        QList<MCTelegraphMessage> replies;
        if (m.number == MultiClampManager::RequestIDs) {
            for (qsizetype i = 0; i < ids.size(); ++i)
                replies << telegraphMessage(i % 2 ? 13 : 12, ids.at(i));
        } else if (m.number == MultiClampManager::Connect && ids.contains(m.channelID)
            && !silent.contains(m.channelID)) {
            replies << telegraphMessage(
                10, m.channelID, telegraphFor(m.channelID, double(ids.indexOf(m.channelID) + 1)));
        }
        return replies;
    }
};

// Commanders in memory: sends are logged, and each Commander's answers are delivered later
// from the event loop, as a socket would.
class MemoryTelegraphTransport : public TelegraphTransport
{
public:
    struct Sent
    {
        QString address;
        MCTelegraphMessage message;
    };

    QList<QString> findCommanders() override { return commanders.keys(); }
    int send(const QString &address, const Telegraph::Bytes &bytes) override
    {
        const MCTelegraphMessage m = Telegraph::decode(bytes.data(), bytes.size());
        sent << Sent { address, m };
        if (const auto found = commanders.constFind(address); found != commanders.cend()) {
            for (const MCTelegraphMessage &reply : found->answer(m))
                post(reply);
        }
        return sendResult;
    }
    void post(const MCTelegraphMessage &m)
    {
        const Telegraph::Bytes bytes = Telegraph::encode(m);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this, bytes] { deliver(bytes.data(), bytes.size()); },
            Qt::QueuedConnection);
    }
    void deliverNow(const QByteArray &datagram) { deliver(datagram.constData(), datagram.size()); }
    // Numbers sent, with the identifier: "5:0", "1:131841", ...
    QStringList sentLog() const
    {
        QStringList log;
        for (const Sent &s : sent)
            log << QString::number(s.message.number) + QLatin1Char(':')
                    + QString::number(s.message.channelID);
        return log;
    }

    QMap<QString, FakeCommander> commanders; // by address, found in name order
    QList<Sent> sent;
    int sendResult = 0;
};

// A manager on a memory transport; the transport stays reachable.
struct MemoryManager
{
    MemoryManager()
    {
        auto owned = std::make_unique<MemoryTelegraphTransport>();
        transport = owned.get();
        manager = std::make_unique<MultiClampManagerLinux>(std::move(owned));
    }
    std::unique_ptr<MultiClampManagerLinux> manager;
    MemoryTelegraphTransport *transport = nullptr;
};

// A Commander on a socket in the rendezvous folder, answering from the event loop.
class SocketCommander
{
public:
    SocketCommander(const QString &path, FakeCommander answers)
        : path(path)
        , answers(std::move(answers))
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        if (name.size() >= qsizetype(sizeof addr.sun_path))
            return;
        std::memcpy(addr.sun_path, name.constData(), std::size_t(name.size()));
        fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
            close();
            return;
        }
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
            [this] { readAndAnswer(); });
    }
    ~SocketCommander()
    {
        close();
        ::unlink(QFile::encodeName(path).constData());
    }
    SocketCommander(const SocketCommander &) = delete;
    SocketCommander &operator=(const SocketCommander &) = delete;
    bool isOpen() const { return fd >= 0; }
    // Closes the socket but leaves its file, as a Commander that died does.
    void close()
    {
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    QList<MCTelegraphMessage> received;
    QList<qsizetype> receivedSizes;

private:
    void readAndAnswer()
    {
        for (;;) {
            char buffer[512] = {};
            sockaddr_un from {};
            socklen_t fromLength = sizeof from;
            const ssize_t got = ::recvfrom(
                fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
            if (got < 0)
                return;
            const MCTelegraphMessage m = Telegraph::decode(buffer, got);
            received << m;
            receivedSizes << qsizetype(got);
            for (const MCTelegraphMessage &reply : answers.answer(m)) {
                const Telegraph::Bytes bytes = Telegraph::encode(reply);
                ::sendto(fd, bytes.data(), bytes.size(), 0,
                    reinterpret_cast<const sockaddr *>(&from), fromLength);
            }
        }
    }

    QString path;
    FakeCommander answers;
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
};
