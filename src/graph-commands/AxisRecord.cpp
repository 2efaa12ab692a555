/*
 * Turns an axis's range, title and units into a byte string and back, with padding so that the
 * bytes fill whole doubles. Encoder and decoder must keep the same stream version, byte order and
 * field order, or existing records stop decoding.
 */
#include "graph-commands/AxisRecord.h"

#include "data/GraphFileStreams.h"

#include <QBuffer>
#include <QDataStream>

QByteArray encodeAxisRecord(const AxisRecord &record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_3_3);
    stream.setByteOrder(QDataStream::BigEndian);
    writeDouble(stream, record.minimum);
    writeDouble(stream, record.maximum);
    stream << record.title;
    stream << record.units;
    return bytes;
}

QByteArray padAxisRecord(const QByteArray &bytes)
{
    // At least one zero byte is added: 40 bytes give 6 doubles (48 bytes), and 47 bytes also give
    // 6.
    const qsizetype doubles = bytes.size() / 8 + 1;
    QByteArray padded(doubles * 8, '\0');
    std::copy(bytes.cbegin(), bytes.cend(), padded.begin());
    return padded;
}

bool decodeAxisRecord(const QByteArray &bytes, AxisRecord &record)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_3_3);
    stream.setByteOrder(QDataStream::BigEndian);
    AxisRecord read;
    if (bytesLeft(stream) < 16)
        return false;
    read.minimum = readDouble(stream);
    read.maximum = readDouble(stream);
    if (stream.status() != QDataStream::Ok)
        return false;
    if (!readCheckedString(stream, read.title) || stream.status() != QDataStream::Ok)
        return false;
    if (!readCheckedUnits(stream, read.units) || stream.status() != QDataStream::Ok)
        return false;
    // Bytes after the units are not looked at, so a padded record decodes like a bare one.
    record = read;
    return true;
}
