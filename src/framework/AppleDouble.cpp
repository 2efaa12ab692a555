/*
 * Finds, parses and updates the AppleDouble sidecar that carries a file's Mac type, creator and
 * resource fork. Reading checks the fixed header, then the entry table, and follows table offsets
 * only once they are known to lie inside the file. Numbers are big-endian on disk and are
 * converted on the way in and out. Writing patches the type and creator in place when it finds a
 * usable Finder-info entry, and otherwise builds a minimal sidecar.
 */
#include "framework/AppleDouble.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace {

constexpr quint32 kMagic = 0x00051607;
constexpr quint32 kVersion1 = 0x00010000;
constexpr quint32 kVersion2 = 0x00020000;
constexpr qint64 kHeaderSize = 26;   // magic, version, 16 filler bytes, entry count
constexpr qint64 kEntrySize = 12;    // id, offset, length
constexpr quint32 kResourceForkId = 2;
constexpr quint32 kFinderInfoId = 9;

// A short read counts as failure, so after true the caller may index bytes up to length without
// further checks.
bool readExactly(QIODevice& device, qint64 offset, qint64 length, QByteArray& bytes)
{
    if (!device.seek(offset))
        return false;
    bytes = device.read(length);
    return bytes.size() == length;
}

// Does no bounds check: at + 4 must not exceed the array's size. The offset need not be aligned.
quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

} // namespace

namespace AppleDouble {

QString sidecarPath(const QString& filePath)
{
    const QFileInfo info(filePath);
    const QString name = info.fileName();
    // A path ending in a slash has no file name, and the empty result tells callers to stop.
    if (name.isEmpty())
        return QString();
    return info.absolutePath() + QLatin1String("/._") + name;
}

AppleDoubleInfo readForFile(const QString& filePath, bool withResourceFork)
{
    const QString path = sidecarPath(filePath);
    if (path.isEmpty())
        return {};
    QFile sidecar(path);
    if (!sidecar.open(QIODevice::ReadOnly))
        return {};
    return read(sidecar, withResourceFork);
}

AppleDoubleInfo read(QIODevice& sidecar, bool withResourceFork)
{
    AppleDoubleInfo info;
    // Parsing needs size() and seek(), which a sequential device cannot offer.
    if (sidecar.isSequential())
        return info;
    const qint64 size = sidecar.size();

    QByteArray header;
    if (size < kHeaderSize || !readExactly(sidecar, 0, kHeaderSize, header))
        return info;
    const quint32 version = bigEndian32(header, 4);
    if (bigEndian32(header, 0) != kMagic || (version != kVersion1 && version != kVersion2))
        return info;
    // The count sits after magic, version and filler (4 + 4 + 16 = 24). Being 16 bits wide, it
    // limits the table to 65535 * 12 bytes.
    const qint64 entryCount = qFromBigEndian<quint16>(header.constData() + 24);

    QByteArray table;
    if (kHeaderSize + entryCount * kEntrySize > size
        || !readExactly(sidecar, kHeaderSize, entryCount * kEntrySize, table))
        return info;

    // An offset of -1 means not found yet, so the first entry of each kind wins and later
    // duplicates are ignored.
    qint64 finderOffset = -1;
    qint64 forkOffset = -1, forkLength = 0;
    for (qint64 i = 0; i < entryCount; ++i) {
        const quint32 id = bigEndian32(table, i * kEntrySize);
        // Both 32-bit values are widened to 64 bits so that their sum below cannot wrap round and
        // pass the size check.
        const qint64 offset = bigEndian32(table, i * kEntrySize + 4);
        const qint64 length = bigEndian32(table, i * kEntrySize + 8);
        // One entry reaching past the end rejects the whole sidecar, even if its id is of no
        // interest here.
        if (offset + length > size)
            return info;
        if (id == kFinderInfoId && finderOffset < 0) {
            // macOS appends extended attributes after the Finder info; only
            // the type and creator at its start matter here.
            if (length < 8)
                return info;
            finderOffset = offset;
        } else if (id == kResourceForkId && forkOffset < 0) {
            forkOffset = offset;
            forkLength = length;
        }
    }

    // Filled separately from info, which stays blank, so a failed read further down returns no
    // half-filled result.
    AppleDoubleInfo result;
    if (finderOffset >= 0) {
        QByteArray finder;
        if (!readExactly(sidecar, finderOffset, 8, finder))
            return info;
        result.fileType = bigEndian32(finder, 0);
        result.creator = bigEndian32(finder, 4);
    }
    // A fork entry of length 0 counts as no fork. Without withResourceFork the flag is still set,
    // but the bytes are not read.
    if (forkOffset >= 0 && forkLength > 0) {
        result.hasResourceFork = true;
        if (withResourceFork && !readExactly(sidecar, forkOffset, forkLength, result.resourceFork))
            return info;
    }
    // Neither entry is required: a sidecar with an empty table is valid, with type and creator 0.
    result.valid = true;
    return result;
}

} // namespace AppleDouble

bool AppleDouble::writeTypeAndCreator(const QString& filePath, quint32 fileType, quint32 creator)
{
    const QString path = sidecarPath(filePath);
    if (path.isEmpty())
        return false;
    QFile sidecar(path);
    const bool exists = sidecar.exists();
    if (!exists && fileType == 0 && creator == 0)
        return true;
    uchar codes[8];
    qToBigEndian(fileType, codes);
    qToBigEndian(creator, codes + 4);

    if (exists && sidecar.open(QIODevice::ReadWrite)) {
        // An entry 9 of a well-formed sidecar: rewrite its first 8 bytes.
        QByteArray header;
        QByteArray table;
        if (readExactly(sidecar, 0, kHeaderSize, header) && bigEndian32(header, 0) == kMagic) {
            const qint64 entryCount = qFromBigEndian<quint16>(header.constData() + 24);
            if (readExactly(sidecar, kHeaderSize, entryCount * kEntrySize, table)) {
                for (qint64 i = 0; i < entryCount; ++i) {
                    const qint64 offset = bigEndian32(table, i * kEntrySize + 4);
                    const qint64 length = bigEndian32(table, i * kEntrySize + 8);
                    // Unlike read(), an unsuitable entry is passed over and the search goes on.
                    if (bigEndian32(table, i * kEntrySize) != kFinderInfoId || length < 8
                        || offset + length > sidecar.size())
                        continue;
                    // Exactly 8 bytes are overwritten, so the table's offsets and lengths stay
                    // correct.
                    return sidecar.seek(offset)
                        && sidecar.write(reinterpret_cast<const char*>(codes), 8) == 8 && sidecar.flush();
                }
            }
        }
        // No entry could be patched; the file must be closed because open() fails on a QFile that
        // is already open.
        sidecar.close();
    }

    // 26 + 12 + 32 = 70 bytes, with the Finder info at offset 38. The zero fill supplies the
    // header's filler and the 24 Finder-info bytes after the two codes.
    QByteArray fresh(kHeaderSize + kEntrySize + 32, '\0');
    uchar* bytes = reinterpret_cast<uchar*>(fresh.data());
    qToBigEndian(kMagic, bytes);
    qToBigEndian(kVersion2, bytes + 4);
    qToBigEndian(quint16(1), bytes + 24);
    qToBigEndian(kFinderInfoId, bytes + kHeaderSize);
    qToBigEndian(quint32(kHeaderSize + kEntrySize), bytes + kHeaderSize + 4);
    qToBigEndian(quint32(32), bytes + kHeaderSize + 8);
    std::memcpy(bytes + kHeaderSize + kEntrySize, codes, 8);
    if (!sidecar.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // flush() pushes buffered bytes out now, so a write error shows in the return value.
    return sidecar.write(fresh) == fresh.size() && sidecar.flush();
}
