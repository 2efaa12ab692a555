/*
 * Parses a resource fork once into a flat list of offsets, then answers lookups by scanning that
 * list and copying bytes out of the kept fork. Parsing checks the header, the type list, each
 * type's reference list and each name and data range in turn. The lookups read at the stored
 * offsets without checking again, so they depend on a resource being added to the list only after
 * its ranges have passed.
 */
#include "framework/ResourceMap.h"

#include "framework/AppleDouble.h"
#include "framework/MacRoman.h"

#include <QSet>
#include <QString>
#include <QtEndian>

namespace {

constexpr qint64 kForkHeaderSize = 16;
constexpr qint64 kMapHeaderSize = 28;  // 16 + 4 + 2 reserved, attributes, two list offsets
constexpr qint64 kTypeItemSize = 8;
constexpr qint64 kReferenceSize = 12;
constexpr quint16 kNoName = 0xFFFF;

// Bounds-checked big-endian reads from the fork.
struct Reader
{
    const QByteArray& bytes;

    // The range must be checked before a read; fromBytes compares each offset with the end of its
    // area first.
    quint8 u8(qint64 at) const { return quint8(bytes[at]); }
    quint16 u16(qint64 at) const { return qFromBigEndian<quint16>(bytes.constData() + at); }
    quint32 u24(qint64 at) const { return (quint32(u8(at)) << 16) | (quint32(u8(at + 1)) << 8) | u8(at + 2); }
    quint32 u32(qint64 at) const { return qFromBigEndian<quint32>(bytes.constData() + at); }
};

} // namespace

ResourceMap ResourceMap::fromBytes(const QByteArray& fork)
{
    const qint64 size = fork.size();
    if (size < kForkHeaderSize)
        return {};
    const Reader in{fork};

    // Offsets and lengths are widened to 64 bits, so adding two large 32-bit values cannot wrap
    // round and slip past the range checks.
    const qint64 dataOffset = in.u32(0);
    const qint64 mapOffset = in.u32(4);
    const qint64 dataLength = in.u32(8);
    const qint64 mapLength = in.u32(12);
    if (dataOffset + dataLength > size || mapOffset + mapLength > size || mapLength < kMapHeaderSize)
        return {};
    const qint64 mapEnd = mapOffset + mapLength;

    const qint64 typeList = mapOffset + in.u16(mapOffset + 24);
    const qint64 nameList = mapOffset + in.u16(mapOffset + 26);
    if (typeList + 2 > mapEnd || nameList > mapEnd)
        return {};

    const qint64 typeCount = (in.u16(typeList) + 1) & 0xFFFF;  // 0xFFFF: no types
    if (typeList + 2 + typeCount * kTypeItemSize > mapEnd)
        return {};

    // Reference lists of a sound map do not overlap, so the map's size bounds
    // their total; this keeps overlapping lists from multiplying the work.
    const qint64 referenceLimit = mapLength / kReferenceSize;
    qint64 referenceTotal = 0;
    QSet<quint32> seenTypes;

    ResourceMap map;
    for (qint64 t = 0; t < typeCount; ++t) {
        const qint64 item = typeList + 2 + t * kTypeItemSize;
        const quint32 type = in.u32(item);
        // Stored as one less than the count, like the type count, but without the wrap to zero: 0
        // means 1 reference and 0xFFFF means 65536.
        const qint64 referenceCount = qint64(in.u16(item + 4)) + 1;
        const qint64 references = typeList + in.u16(item + 6);
        referenceTotal += referenceCount;
        // In a 100-byte map the limit is 100 / 12 = 8, so two types with five references each are
        // refused at the second, even if each list fits the map.
        if (references + referenceCount * kReferenceSize > mapEnd || referenceTotal > referenceLimit)
            return {};
        // A type listed twice is recorded once, while the references of both entries are kept. It
        // is recorded before its data is checked, so types() can name a type whose count() is 0.
        if (!seenTypes.contains(type)) {
            seenTypes.insert(type);
            map.m_types.append(type);
        }

        for (qint64 r = 0; r < referenceCount; ++r) {
            const qint64 reference = references + r * kReferenceSize;
            Resource resource;
            resource.type = type;
            // Ids are signed: the stored 0xFFFF reads as -1.
            resource.id = qint16(in.u16(reference));
            const quint16 nameOffset = in.u16(reference + 2);
            if (nameOffset != kNoName) {
                const qint64 nameStart = nameList + nameOffset;
                // The length byte must itself lie inside the map before it is read to check the
                // rest of the name. Unlike bad data, a bad name rejects the whole fork.
                if (nameStart + 1 > mapEnd || nameStart + 1 + in.u8(nameStart) > mapEnd)
                    return {};
                resource.nameStart = nameStart;
            }
            // A resource whose data lies outside the data area is missing;
            // the others stay readable.
            const qint64 dataStart = in.u24(reference + 5);
            if (dataStart + 4 > dataLength)
                continue;
            // The data starts with its own four-byte length. With a data area of 100 bytes and a
            // start of 90, a length of up to 6 is accepted.
            const qint64 length = in.u32(dataOffset + dataStart);
            if (dataStart + 4 + length > dataLength)
                continue;
            resource.dataStart = dataOffset + dataStart + 4;
            resource.dataLength = length;
            map.m_resources.append(resource);
        }
    }
    // Set only after the whole map has passed, so every early return yields an absent map. The
    // stored offsets count from the start of this fork.
    map.m_fork = fork;
    map.m_present = true;
    return map;
}

ResourceMap ResourceMap::forFile(const QString& filePath)
{
    const AppleDoubleInfo sidecar = AppleDouble::readForFile(filePath);
    if (!sidecar.hasResourceFork)
        return {};
    return fromBytes(sidecar.resourceFork);
}

int ResourceMap::count(quint32 type) const
{
    int n = 0;
    for (const Resource& resource : m_resources)
        n += resource.type == type ? 1 : 0;
    return n;
}

QList<qint16> ResourceMap::ids(quint32 type) const
{
    QList<qint16> result;
    for (const Resource& resource : m_resources) {
        if (resource.type == type)
            result.append(resource.id);
    }
    return result;
}

bool ResourceMap::contains(quint32 type, qint16 id) const
{
    return find(type, id) != nullptr;
}

QByteArray ResourceMap::data(quint32 type, qint16 id) const
{
    const Resource* resource = find(type, id);
    if (!resource)
        return QByteArray();
    return QByteArray(m_fork.constData() + resource->dataStart, resource->dataLength);
}

QByteArray ResourceMap::rawName(quint32 type, qint16 id) const
{
    const Resource* resource = find(type, id);
    return resource ? nameBytes(*resource) : QByteArray();
}

QString ResourceMap::name(quint32 type, qint16 id) const
{
    return decodeMacRoman(rawName(type, id));
}

// Compares decoded text, case-sensitively, and returns the first match in map order. The nameStart
// test keeps unnamed resources from matching an empty name.
std::optional<qint16> ResourceMap::idForName(quint32 type, const QString& name) const
{
    for (const Resource& resource : m_resources) {
        if (resource.type == type && resource.nameStart >= 0 && decodeMacRoman(nameBytes(resource)) == name)
            return resource.id;
    }
    return std::nullopt;
}

QByteArray ResourceMap::dataNamed(quint32 type, const QString& name) const
{
    const std::optional<qint16> id = idForName(type, name);
    return id ? data(type, *id) : QByteArray();
}

// The first match wins when type and id repeat. The pointer leads into m_resources and is valid
// only while that list is unchanged.
const ResourceMap::Resource* ResourceMap::find(quint32 type, qint16 id) const
{
    for (const Resource& resource : m_resources) {
        if (resource.type == type && resource.id == id)
            return &resource;
    }
    return nullptr;
}

QByteArray ResourceMap::nameBytes(const Resource& resource) const
{
    if (resource.nameStart < 0)
        return QByteArray();
    // The cast keeps lengths above 127 positive where char is signed: 0xC8 is 200, not -56.
    const qint64 length = quint8(m_fork[resource.nameStart]);
    return QByteArray(m_fork.constData() + resource.nameStart + 1, length);
}
