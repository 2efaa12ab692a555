/*
 * Reads and writes the basic fields of the graph file on a QDataStream. Failures stay in the
 * stream's status, so callers can test it after a run of fields. The checked readers also return
 * false, and they assign their output only after everything was read.
 */
#include "data/GraphFileStreams.h"

#include "data/SIUnits.h"

#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <bit>

qint64 bytesLeft(QDataStream &stream)
{
    QIODevice *device = stream.device();
    return device ? device->bytesAvailable() : 0;
}

void writeDouble(QDataStream &stream, double value) { stream << std::bit_cast<quint64>(value); }

double readDouble(QDataStream &stream)
{
    quint64 bits = 0;
    stream >> bits;
    return std::bit_cast<double>(bits);
}

void writeColor(QDataStream &stream, const QColor &color)
{
    // The mask drops the colour's own alpha before 0xFF is put in: pure red is written as
    // 0xFFFF0000.
    stream << quint32(0xFF000000u | (color.rgb() & 0x00FFFFFFu));
}

QColor readColor(QDataStream &stream)
{
    quint32 argb = 0;
    stream >> argb;
    return QColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF));
}

bool readCheckedString(QDataStream &stream, QString &text)
{
    quint32 bytes = 0;
    stream >> bytes;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (bytes == 0xFFFFFFFFu) {
        text = QString();
        return true;
    }
    // Tested before resize, so a corrupt count such as 0x7FFFFFFE in a small file does not ask for
    // about 2 GB.
    if (bytes % 2 != 0 || qint64(bytes) > bytesLeft(stream)) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    // Our own reader keeps "" apart from the null string and allocates only what is there.
    QString result = QStringLiteral("");
    if (bytes > 0) {
        // Two bytes make one QChar: a count of 6 gives 3 characters.
        result.resize(qsizetype(bytes / 2));
        if (stream.readRawData(reinterpret_cast<char *>(result.data()), bytes) != qint64(bytes)) {
            stream.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        // readRawData does no byte-order conversion, unlike the stream's operators, so each code
        // unit is converted here.
        for (QChar &c : result)
            c = QChar(qFromBigEndian(c.unicode()));
    }
    text = result;
    return true;
}

bool readCheckedUnits(QDataStream &stream, SIUnits &units)
{
    SIUnits read;
    qint16 prefix = 0;
    qint16 power = 1;
    stream >> prefix;
    if (!readCheckedString(stream, read.unit))
        return false;
    stream >> power;
    if (!readCheckedString(stream, read.suffix))
        return false;
    if (stream.status() != QDataStream::Ok)
        return false;
    read.prefix = prefix;
    read.power = power;
    units = read;
    return true;
}
