// libFuzzer target: datagrams of any length and content, as a peer on the telegraph socket
// could send them, fed to the MultiClamp manager after two Commanders announced three
// channels. Each datagram is one length byte (twice it gives 0 to 510 bytes) and that many
// bytes. A datagram may change at most one record, one flag or the identifier list.
#include "../digitizer/MultiClampFixture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Compared by their bytes: a peer's NaN equals itself here.
bool sameTelegraph(const MCTelegraphData &a, const MCTelegraphData &b)
{
    MCTelegraphMessage ma;
    MCTelegraphMessage mb;
    ma.telegraph = a;
    mb.telegraph = b;
    return Telegraph::encode(ma) == Telegraph::encode(mb);
}

int changes(const MultiClampManager &before, const MultiClampManager &after)
{
    int n
        = before.signalIDs != after.signalIDs || before.channelCount != after.channelCount ? 1 : 0;
    for (std::size_t i = 0; i < MultiClampManager::kChannels; ++i) {
        if (!sameTelegraph(before.telegraphs[i], after.telegraphs[i])
            || before.telegraphChanged[i] != after.telegraphChanged[i])
            ++n;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryManager m;
    m.transport->commanders.insert(QStringLiteral("AXMB-1"), FakeCommander {});
    m.transport->commanders.insert(QStringLiteral("MCTC-2"), FakeCommander {});
    MultiClampManagerLinux &manager = *m.manager;
    manager.findMCCommanders();
    manager.getMCCommanderIDs();
    for (qint32 id : { 0x00020301, (1 << 28) | 291, 0x00010101 })
        manager.handleMessage(telegraphMessage(12, id));
    manager.telegraphChanged.fill(false);

    MultiClampManager before;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(std::size_t(data[at]) * 2, size - at - 1);
        ++at;
        before.channelCount = manager.channelCount;
        before.telegraphs = manager.telegraphs;
        before.telegraphChanged = manager.telegraphChanged;
        before.signalIDs = manager.signalIDs;
        manager.receiveMessage(reinterpret_cast<const char *>(data + at), qsizetype(length));
        at += length;
        if (manager.channelCount < 3 || manager.channelCount > MultiClampManager::kChannels
            || changes(before, manager) > 1)
            std::abort();
    }
    // Sends never go past the two Commanders found.
    for (const MemoryTelegraphTransport::Sent &s : m.transport->sent) {
        if (!m.transport->commanders.contains(s.address))
            std::abort();
    }
    return 0;
}
