/*
 * Reads and writes the composite values of the view state: interval bars, lists, rectangles,
 * points and sizes. A list is a 32-bit count followed by its entries, and its count is checked
 * against the bytes left before memory is set aside. Readers work on a local and hand it over only
 * after a complete read, so on failure the caller's value stays and the stream keeps its failed
 * status. Writers do not check the status; that is left to their callers.
 */
#include "graph-view/ViewStateStreams.h"

#include "data/DataStream.h"
#include "data/GraphFileStreams.h"

#include <QDataStream>

namespace {

// This is the least a bar can take, 28 bytes, and it serves only to judge a count; a bar with a
// longer label takes more.
constexpr qint64 kIntervalBarMinimumBytes = 4 + 3 * 8; // a null label and three doubles

bool ok(QDataStream& stream)
{
    return stream.status() == QDataStream::Ok;
}

// The count of a list whose entries take at least entryBytes each; -1, with the stream
// failed, when the count is negative or the bytes left cannot hold it.
qint64 readCount(QDataStream& stream, qint64 entryBytes, bool unsignedCount)
{
    qint64 count = -1;
    if (unsignedCount) {
        quint32 n = 0;
        stream >> n;
        // An unsigned count such as 4294967295 stays positive in 64 bits instead of turning into
        // -1.
        count = n;
    } else {
        qint32 n = 0;
        stream >> n;
        count = n;
    }
    if (!ok(stream))
        return -1;
    // The product cannot overflow in 64 bits. Three bars need at least 84 bytes, so with 80 left
    // the count is refused here rather than after a large allocation. A count of 0 passes and
    // gives an empty list.
    if (count < 0 || count * entryBytes > bytesLeft(stream)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return -1;
    }
    return count;
}

bool readInts(QDataStream& stream, QList<qint32>& values)
{
    const qint64 count = readCount(stream, 4, false);
    if (count < 0)
        return false;
    QList<qint32> read(count);
    for (qint32& value : read)
        stream >> value;
    if (!ok(stream))
        return false;
    values = std::move(read);
    return true;
}

} // namespace

QDataStream& operator<<(QDataStream& stream, const IntervalBar& bar)
{
    stream << bar.label;
    writeDouble(stream, bar.start);
    writeDouble(stream, bar.end);
    writeDouble(stream, bar.verticalPosition);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, IntervalBar& bar)
{
    // A bar whose label was read but whose numbers are cut off never reaches the caller.
    IntervalBar read;
    if (!readCheckedString(stream, read.label))
        return stream;
    read.start = readDouble(stream);
    read.end = readDouble(stream);
    read.verticalPosition = readDouble(stream);
    if (ok(stream))
        bar = read;
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const QList<IntervalBar>& bars)
{
    stream << qint32(bars.size());
    for (const IntervalBar& bar : bars)
        stream << bar;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, QList<IntervalBar>& bars)
{
    readIntervalBars(stream, bars);
    return stream;
}

bool readIntervalBars(QDataStream& stream, QList<IntervalBar>& bars)
{
    const qint64 count = readCount(stream, kIntervalBarMinimumBytes, false);
    if (count < 0)
        return false;
    QList<IntervalBar> read;
    read.reserve(count);
    // The loop stops at the first failed bar. That bar is still appended as an empty one, but the
    // test below then drops the whole list.
    for (qint64 i = 0; i < count && ok(stream); ++i) {
        IntervalBar bar;
        stream >> bar;
        read.append(bar);
    }
    if (!ok(stream))
        return false;
    bars = std::move(read);
    return true;
}

void writeBoolArray(QDataStream& stream, const QList<bool>& values)
{
    stream << qint32(values.size());
    for (bool value : values)
        writeBool32(stream, value);
}

void writeIntArray(QDataStream& stream, const QList<qint32>& values)
{
    stream << qint32(values.size());
    for (qint32 value : values)
        stream << value;
}

void writeStringList(QDataStream& stream, const QStringList& values)
{
    // The count is unsigned here and signed in the other lists; readStringList asks readCount for
    // the same form.
    stream << quint32(values.size());
    for (const QString& value : values)
        stream << value;
}

void writeRectangle(QDataStream& stream, const QRect& rect)
{
    // QRect's right and bottom are the last points inside: left 10 with width 5 gives right 14.
    // The reader builds the rectangle from both corners, so the size comes back unchanged.
    stream << qint32(rect.left()) << qint32(rect.top()) << qint32(rect.right()) << qint32(rect.bottom());
}

void writePoint(QDataStream& stream, const QPoint& point)
{
    stream << qint32(point.x()) << qint32(point.y());
}

void writeSize(QDataStream& stream, const QSize& size)
{
    stream << qint32(size.width()) << qint32(size.height());
}

bool readBoolArray(QDataStream& stream, QList<bool>& values)
{
    QList<qint32> read;
    if (!readInts(stream, read))
        return false;
    QList<bool> flags(read.size());
    // Each flag takes a whole int32 in the stream, and any value but zero counts as true.
    for (qsizetype i = 0; i < read.size(); ++i)
        flags[i] = read.at(i) != 0;
    values = std::move(flags);
    return true;
}

bool readIntArray(QDataStream& stream, QList<qint32>& values)
{
    return readInts(stream, values);
}

bool readStringList(QDataStream& stream, QStringList& values)
{
    // Four bytes is the length field that even an empty string has, so the check is a lower limit;
    // readCheckedString then deals with each text.
    const qint64 count = readCount(stream, 4, true);
    if (count < 0)
        return false;
    QStringList read;
    read.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        QString text;
        if (!readCheckedString(stream, text))
            return false;
        read.append(text);
    }
    values = std::move(read);
    return true;
}

bool readRectangle(QDataStream& stream, QRect& rect)
{
    qint32 left = 0, top = 0, right = 0, bottom = 0;
    stream >> left >> top >> right >> bottom;
    // One test after the four reads is enough, because the status stays failed once a read has
    // failed.
    if (!ok(stream))
        return false;
    rect = QRect(QPoint(left, top), QPoint(right, bottom));
    return true;
}

bool readPoint(QDataStream& stream, QPoint& point)
{
    qint32 x = 0, y = 0;
    stream >> x >> y;
    if (!ok(stream))
        return false;
    point = QPoint(x, y);
    return true;
}

bool readSize(QDataStream& stream, QSize& size)
{
    qint32 width = 0, height = 0;
    stream >> width >> height;
    if (!ok(stream))
        return false;
    size = QSize(width, height);
    return true;
}
