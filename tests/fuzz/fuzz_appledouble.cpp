// libFuzzer target: AppleDouble sidecars and resource forks.
#include "framework/AppleDouble.h"
#include "framework/ResourceMap.h"

#include <QBuffer>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// Looks up each listed resource by type and id, then again by name if it has one. Results are
// discarded; the lookups themselves are the test.
void walk(const ResourceMap& map)
{
    for (quint32 type : map.types()) {
        for (qint16 id : map.ids(type)) {
            (void)map.data(type, id);
            const QString name = map.name(type, id);
            if (!name.isEmpty())
                (void)map.dataNamed(type, name);
        }
        (void)map.count(type);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Wraps the input without copying it, so these bytes are valid only during this call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    QBuffer sidecar;
    sidecar.setData(bytes);
    if (sidecar.open(QIODevice::ReadOnly)) {
        const AppleDoubleInfo info = AppleDouble::read(sidecar);
        walk(ResourceMap::fromBytes(info.resourceFork));
    }
    // The same bytes as a raw resource fork.
    walk(ResourceMap::fromBytes(bytes));
    // Reached for malformed input too, since both walks simply cover whatever types the map lists.
    return 0;
}
