/*
 * Builds resource forks and AppleDouble sidecars in memory as big-endian bytes. The append helpers
 * grow a byte array field by field, so the order of the calls is the layout of the result.
 * buildAppleDouble puts a header and a Finder entry before the fork from buildResourceFork, and
 * writeAppleDouble saves those bytes at the sidecar path.
 */
#include "support/AppleDoubleBuilder.h"

#include "framework/AppleDouble.h"

#include <QFile>
#include <QString>
#include <QtEndian>

namespace {

void put16(QByteArray& bytes, quint16 value)
{
    char raw[2];
    qToBigEndian(value, raw);
    bytes.append(raw, 2);
}

void put32(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    bytes.append(raw, 4);
}

void set32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToBigEndian(value, bytes.data() + at);
}

} // namespace

QByteArray buildResourceFork(const QList<SidecarResource>& resources)
{
    constexpr quint32 dataOffset = 256;

    QList<quint32> types;
    for (const SidecarResource& resource : resources) {
        if (!types.contains(resource.type))
            types.append(resource.type);
    }

    QByteArray data;
    QByteArray names;
    QList<quint32> dataStarts;
    QList<int> nameOffsets;
    for (const SidecarResource& resource : resources) {
        dataStarts.append(quint32(data.size()));
        // Each block carries its length first, and dataStarts points at that length: blocks of 3
        // and 5 bytes start at 0 and 7.
        put32(data, quint32(resource.data.size()));
        data.append(resource.data);
        if (resource.name.isEmpty()) {
            // Stored later as 0xFFFF, the mark for a resource without a name.
            nameOffsets.append(-1);
        } else {
            nameOffsets.append(int(names.size()));
            // The length takes one byte, so a name may have at most 255 bytes.
            names.append(char(resource.name.size()));
            names.append(resource.name);
        }
    }

    // Map: header copy, handle, file reference, attributes, list offsets.
    constexpr int typeListOffset = 28;
    // Counted from the type list, not from the map: 2 types give 2 + 16 = 18, and with 3 resources
    // the names start at 28 + 18 + 36 = 82.
    const int referencesStart = 2 + 8 * int(types.size());
    const int nameListOffset = typeListOffset + referencesStart + 12 * int(resources.size());

    QByteArray map(22, '\0');
    put16(map, 0);
    put16(map, typeListOffset);
    put16(map, quint16(nameListOffset));
    // Counts are stored less one, so an empty list gives 0xFFFF.
    put16(map, quint16(types.size() - 1));
    int referenceOffset = referencesStart;
    for (quint32 type : types) {
        int count = 0;
        for (const SidecarResource& resource : resources)
            count += resource.type == type ? 1 : 0;
        put32(map, type);
        put16(map, quint16(count - 1));
        put16(map, quint16(referenceOffset));
        referenceOffset += 12 * count;
    }
    // References must follow in the type order used above, or the offsets just written would point
    // at another type's entries.
    for (quint32 type : types) {
        for (qsizetype i = 0; i < resources.size(); ++i) {
            if (resources[i].type != type)
                continue;
            put16(map, quint16(resources[i].id));
            put16(map, quint16(nameOffsets[i]));
            const quint32 start = dataStarts[i];
            map.append(char(0));  // attributes
            // The data offset has three bytes, which limits starts to below 16 MiB.
            map.append(char(start >> 16)).append(char(start >> 8)).append(char(start));
            put32(map, 0);
        }
    }
    map.append(names);

    QByteArray fork(int(dataOffset), '\0');
    set32(fork, 0, dataOffset);
    set32(fork, 4, dataOffset + quint32(data.size()));
    set32(fork, 8, quint32(data.size()));
    set32(fork, 12, quint32(map.size()));
    // The map repeats the fork header, which is known only once both sizes are; 16 bytes replace
    // 16, so the map size stays valid.
    map.replace(0, 16, fork.left(16));
    fork.append(data);
    fork.append(map);
    return fork;
}

QByteArray buildAppleDouble(quint32 fileType, quint32 creator, const QList<SidecarResource>& resources,
                            quint32 version, int finderInfoLength)
{
    const QByteArray fork = resources.isEmpty() ? QByteArray() : buildResourceFork(resources);
    // 26 header bytes and two 12-byte entries put the Finder info at 50, and the fork at 82 for
    // the default length of 32.
    const quint32 finderOffset = 26 + 2 * 12;
    const quint32 forkOffset = finderOffset + quint32(finderInfoLength);

    QByteArray sidecar;
    put32(sidecar, 0x00051607);
    put32(sidecar, version);
    sidecar.append(QByteArray(16, '\0'));
    put16(sidecar, 2);
    put32(sidecar, 9);
    put32(sidecar, finderOffset);
    put32(sidecar, quint32(finderInfoLength));
    put32(sidecar, 2);
    put32(sidecar, forkOffset);
    put32(sidecar, quint32(fork.size()));

    QByteArray finder;
    put32(finder, fileType);
    put32(finder, creator);
    // Pads with zeros, but a length below 8 would cut into type and creator.
    finder.resize(finderInfoLength, '\0');
    sidecar.append(finder);
    sidecar.append(fork);
    return sidecar;
}

bool writeAppleDouble(const QString& filePath, quint32 fileType, quint32 creator,
                      const QList<SidecarResource>& resources, quint32 version)
{
    QFile file(AppleDouble::sidecarPath(filePath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = buildAppleDouble(fileType, creator, resources, version);
    // QFile buffers writes, so some errors show only in flush.
    return file.write(bytes) == bytes.size() && file.flush();
}
