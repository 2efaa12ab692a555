// libFuzzer target: the legacy view state of a legacy graph, applied to a view bound to a
// fixed document of two groups. The input is a flags byte (bit 0: the first trace spans no
// X range; bit 1: the trace styles are not yet reset), the 1256-byte view-state record
// (zero-padded), then the resources 'VSRT' 1001, 'VSRT' 1002, 'VpTg' 0 and 'VpPB' 1, each a
// big-endian uint16 length and its bytes, put in a resource fork built in memory.
#include "data/GraphDocument.h"
#include "framework/ResourceMap.h"
#include "graph-view/GraphView.h"
#include "ViewStateFuzzing.h"
#include "support/AppleDoubleBuilder.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    viewstatefuzz::startApplication("fuzz_legacyviewstate");
    if (size < 1)
        return 0;

    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const quint8 flags = data[0];
    GraphDocument document(fourCharCode("VpLr"));
    viewstatefuzz::fillDocument(document, flags & 1);
    const QByteArray record = input.mid(1, GraphDocument::kLegacyViewStateSize);
    std::memcpy(document.legacyViewState, record.constData(), size_t(record.size()));

    const struct {
        const char* type;
        qint16 id;
    } kinds[] = {{"VSRT", 1001}, {"VSRT", 1002}, {"VpTg", 0}, {"VpPB", 1}};
    QList<SidecarResource> resources;
    qsizetype at = 1 + GraphDocument::kLegacyViewStateSize;
    for (const auto& kind : kinds) {
        if (at + 2 > input.size())
            break;
        const qsizetype length = qFromBigEndian<quint16>(input.constData() + at);
        at += 2;
        const quint32 type = qFromBigEndian<quint32>(kind.type);
        resources.append({type, kind.id, {}, input.mid(at, length)});
        at += length;
    }

    GraphView view(nullptr);
    view.resize(400, 300);
    view.initializeGraphView(nullptr, &document);
    view.createGroupViewsFromGroupList();
    view.traceStylesInitialized = !(flags & 2);
    view.readLegacyViewState(ResourceMap::fromBytes(buildResourceFork(resources)));
    return 0;
}
