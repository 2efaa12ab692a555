#pragma once

// A small independent reader of version-2 pictures for the tests: it walks the opcodes, knows the
// data length of each one the recorder may write, and refuses anything else.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

namespace pict {

struct Op
{
    quint16 code = 0;  // the opcode
    qsizetype at = 0;  // where it starts in the picture
    QByteArray data;   // its data without padding
    QImage image;      // the unpacked pixels of a DirectBitsRect
    QRect source;      // and its source and destination rectangles
    QRect destination;
};

struct Picture
{
    int picSize = 0;     // the size field
    QRect picFrame;      // the frame field
    QByteArray header;   // picFrame through the extended header's data
    QList<Op> ops;       // every opcode after the header, the end opcode excluded
    QString error;       // why the picture is not readable; empty when it is
};

inline int s16(const QByteArray& b, qsizetype at)
{
    return qint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

inline int u16(const QByteArray& b, qsizetype at)
{
    return (quint8(b[at]) << 8) | quint8(b[at + 1]);
}

inline QPoint pointAt(const QByteArray& b, qsizetype at)
{
    return QPoint(s16(b, at + 2), s16(b, at));
}

// A rectangle stored top, left, bottom, right, with QRect's right and bottom one less.
inline QRect rectAt(const QByteArray& b, qsizetype at)
{
    return QRect(QPoint(s16(b, at + 2), s16(b, at)), QPoint(s16(b, at + 6) - 1, s16(b, at + 4) - 1));
}

inline bool unpackBits(const QByteArray& in, qsizetype size, QByteArray& out)
{
    out.clear();
    qsizetype i = 0;
    while (i < in.size()) {
        const int n = qint8(in[i++]);
        if (n >= 0) {
            if (i + n + 1 > in.size())
                return false;
            out.append(in.mid(i, n + 1));
            i += n + 1;
        } else if (n != -128) {
            if (i >= in.size())
                return false;
            out.append(QByteArray(1 - n, in[i++]));
        }
    }
    return out.size() == size;
}

class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : b(bytes) {}

    Picture read()
    {
        Picture picture;
        if (b.size() < 42 || b.size() % 2)
            return fail(picture, "too short or odd length");
        picture.picSize = u16(b, 0);
        picture.picFrame = rectAt(b, 2);
        if (u16(b, 10) != 0x0011 || u16(b, 12) != 0x02FF || u16(b, 14) != 0x0C00)
            return fail(picture, "no version-2 header");
        picture.header = b.mid(2, 38);
        pos = 40;
        while (true) {
            if (pos % 2)
                return fail(picture, QStringLiteral("opcode at odd offset %1").arg(pos));
            if (pos + 2 > b.size())
                return fail(picture, "no end opcode");
            Op op;
            op.at = pos;
            op.code = quint16(u16(b, pos));
            pos += 2;
            if (op.code == 0x00FF) {
                if (pos != b.size())
                    return fail(picture, "bytes after the end opcode");
                return picture;
            }
            const qsizetype length = dataLength(op);
            if (length < 0 || pos + length > b.size())
                return fail(picture,
                            QStringLiteral("bad opcode %1 at %2").arg(op.code, 4, 16, QChar('0')).arg(op.at));
            op.data = b.mid(pos, length);
            pos += length;
            if (pos % 2) {
                if (pos >= b.size() || b[pos] != 0)
                    return fail(picture, QStringLiteral("missing pad after opcode at %1").arg(op.at));
                ++pos;
            }
            picture.ops.append(op);
        }
    }

private:
    Picture fail(Picture& picture, const QString& why)
    {
        picture.error = why;
        return picture;
    }

    bool has(qsizetype n) const { return pos + n <= b.size(); }

    qsizetype dataLength(Op& op)
    {
        switch (op.code) {
        case 0x0001: // ClipRgn
        case 0x0070: // framePoly
        case 0x0071: // paintPoly
            return has(2) ? u16(b, pos) : -1;
        case 0x0003: // TxFont
        case 0x000D: // TxSize
        case 0x0023: // ShortLineFrom
        case 0x00A0: // ShortComment
            return 2;
        case 0x0004: // TxFace
            return 1;
        case 0x0007: // PnSize
        case 0x0021: // LineFrom
            return 4;
        case 0x001A: // RGBFgCol
        case 0x001B: // RGBBkCol
        case 0x0022: // ShortLine
            return 6;
        case 0x0020: // Line
        case 0x0030: // frameRect
        case 0x0031: // paintRect
        case 0x0050: // frameOval
        case 0x0051: // paintOval
            return 8;
        case 0x0028: // LongText
            return has(5) ? 5 + quint8(b[pos + 4]) : -1;
        case 0x002C: // FontName
            return has(2) ? 2 + u16(b, pos) : -1;
        case 0x009A:
            return directBits(op);
        default:
            return -1;
        }
    }

    qsizetype directBits(Op& op)
    {
        constexpr int kFixed = 4 + 46 + 18;
        if (!has(kFixed))
            return -1;
        const qsizetype start = pos;
        const int rowBytes = u16(b, start + 4) & 0x3FFF;
        const QRect bounds = rectAt(b, start + 6);
        const int packType = u16(b, start + 16);
        const int pixelSize = u16(b, start + 32);
        const int cmpCount = u16(b, start + 34);
        if (pixelSize != 32 || cmpCount != 3 || rowBytes != 4 * bounds.width())
            return -1;
        op.source = rectAt(b, start + 50);
        op.destination = rectAt(b, start + 58);
        qsizetype at = start + kFixed;
        const int w = bounds.width();
        QImage image(bounds.size(), QImage::Format_RGB32);
        for (int y = 0; y < bounds.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            if (packType != 4 || rowBytes < 8)
                return -1;
            const int countBytes = rowBytes > 250 ? 2 : 1;
            if (at + countBytes > b.size())
                return -1;
            const int count = countBytes == 2 ? u16(b, at) : quint8(b[at]);
            at += countBytes;
            if (at + count > b.size())
                return -1;
            QByteArray row;
            if (!unpackBits(b.mid(at, count), 3 * w, row))
                return -1;
            at += count;
            for (int x = 0; x < w; ++x)
                line[x] = qRgb(quint8(row[x]), quint8(row[w + x]), quint8(row[2 * w + x]));
        }
        op.image = image;
        return at - start;
    }

    const QByteArray& b;
    qsizetype pos = 0;
};

inline Picture read(const QByteArray& bytes)
{
    return Reader(bytes).read();
}

// A drawn line in picture coordinates, with the opcode that drew it.
struct Segment
{
    QPoint from;
    QPoint to;
    quint16 code = 0;
    qsizetype index = 0; // its opcode's index in the picture's list
};

// The lines of the picture, following the pen through LineFrom and ShortLineFrom.
inline QList<Segment> segments(const Picture& picture)
{
    QList<Segment> lines;
    QPoint pen;
    for (qsizetype i = 0; i < picture.ops.size(); ++i) {
        const Op& op = picture.ops[i];
        QPoint from = pen;
        QPoint to;
        switch (op.code) {
        case 0x0020:
            from = pointAt(op.data, 0);
            to = pointAt(op.data, 4);
            break;
        case 0x0021:
            to = pointAt(op.data, 0);
            break;
        case 0x0022:
            from = pointAt(op.data, 0);
            to = from + QPoint(qint8(op.data[4]), qint8(op.data[5]));
            break;
        case 0x0023:
            to = from + QPoint(qint8(op.data[0]), qint8(op.data[1]));
            break;
        default:
            continue;
        }
        lines.append({from, to, op.code, i});
        pen = to;
    }
    return lines;
}

inline QList<QPoint> polygonPoints(const Op& op)
{
    QList<QPoint> points;
    for (qsizetype at = 10; at + 4 <= op.data.size(); at += 4)
        points.append(pointAt(op.data, at));
    return points;
}

} // namespace pict
