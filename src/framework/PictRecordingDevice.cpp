#include "framework/PictRecordingDevice.h"

#include "framework/MacRoman.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Opcodes of the picture; keep in step with the opcode reader of the tests.
enum : quint16 {
    opClipRgn = 0x0001,
    opTxFont = 0x0003,
    opTxFace = 0x0004,
    opPnSize = 0x0007,
    opTxSize = 0x000D,
    opVersion = 0x0011,
    opRGBFgCol = 0x001A,
    opRGBBkCol = 0x001B,
    opLine = 0x0020,
    opLineFrom = 0x0021,
    opShortLine = 0x0022,
    opShortLineFrom = 0x0023,
    opLongText = 0x0028,
    opFontName = 0x002C,
    opFrameRect = 0x0030,
    opPaintRect = 0x0031,
    opFrameOval = 0x0050,
    opPaintOval = 0x0051,
    opFramePoly = 0x0070,
    opPaintPoly = 0x0071,
    opDirectBitsRect = 0x009A,
    opShortComment = 0x00A0,
    opEndPicture = 0x00FF,
    opHeader = 0x0C00,
};

constexpr int kMaxPolygonPoints = 8189; // the polygon's 16-bit size field: 10 + 4 bytes a point
constexpr int kMaxStripWidth = 4095;    // rowBytes at most 0x3FFE at 32 bits a pixel
constexpr int kMaxStripHeight = 32767;

// The width of the next strip of an image with `rest` columns left. Readers disagree on whether a
// packed row's length takes two bytes past 250 bytes of pixels or of components, so no strip is 63
// to 83 pixels wide (4 x width > 250 >= 3 x width).
int stripWidth(int rest)
{
    const auto ambiguous = [](int w) { return w >= 63 && w <= 83; };
    int w = std::min(kMaxStripWidth, rest);
    if (rest - w == 1 || ambiguous(rest - w))
        w -= 100;
    if (ambiguous(w))
        w = 40;
    return w;
}
constexpr int kMaxTextBytes = 255;

// A point in picture coordinates.
struct PicPoint
{
    qint16 h = 0; // horizontal
    qint16 v = 0; // vertical
    bool operator==(const PicPoint&) const = default;
};

// A rectangle in picture coordinates, right and bottom exclusive as QuickDraw has them.
struct PicRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const PicRect&) const = default;
    bool isEmpty() const { return right <= left || bottom <= top; }
};

// Coordinates past the 16-bit range would wrap to the other side of the picture.
qint16 clamped(double c)
{
    if (std::isnan(c))
        return 0;
    return qint16(std::floor(std::clamp(c, -32768.0, 32767.0) + 0.5));
}

qint16 clamped(int c)
{
    return qint16(std::clamp(c, -32768, 32767));
}

bool fitsSignedByte(int d)
{
    return d >= -128 && d <= 127;
}

// Big-endian output with word alignment.
class PictWriter
{
public:
    std::vector<char> bytes; // the opcodes written so far

    char* grow(size_t n)
    {
        const size_t at = bytes.size();
        bytes.resize(at + n);
        return bytes.data() + at;
    }
    static char* put16(char* p, int value)
    {
        p[0] = char((value >> 8) & 0xFF);
        p[1] = char(value & 0xFF);
        return p + 2;
    }
    static char* putPoint(char* p, PicPoint point) { return put16(put16(p, point.v), point.h); }
    void put8(int value) { bytes.push_back(char(value & 0xFF)); }
    void put16(int value) { put16(grow(2), value); }
    void put32(qint64 value)
    {
        put16(int((value >> 16) & 0xFFFF));
        put16(int(value & 0xFFFF));
    }
    void putPoint(PicPoint point) { putPoint(grow(4), point); }
    void putRect(const PicRect& r)
    {
        put16(clamped(r.top));
        put16(clamped(r.left));
        put16(clamped(r.bottom));
        put16(clamped(r.right));
    }
    void putBytes(const char* data, size_t n) { bytes.insert(bytes.end(), data, data + n); }
    void padToWord()
    {
        if (bytes.size() % 2)
            bytes.push_back(0);
    }
};

// PackBits: a count byte n then n + 1 literal bytes, or 1 - n copies of the next byte.
void packBits(const unsigned char* source, int n, std::vector<char>& out)
{
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && source[i + run] == source[i])
            ++run;
        if (run >= 3) {
            out.push_back(char(1 - run));
            out.push_back(char(source[i]));
            i += run;
            continue;
        }
        const int start = i;
        while (i < n && i - start < 128) {
            if (i + 2 < n && source[i] == source[i + 1] && source[i] == source[i + 2])
                break;
            ++i;
        }
        out.push_back(char(i - start - 1));
        out.insert(out.end(), source + start, source + i);
    }
}

// The classic font numbers; every other family is named in the picture.
int classicFontId(const QString& family)
{
    static const QHash<QString, int> ids{{QStringLiteral("geneva"), 3},
                                         {QStringLiteral("monaco"), 4},
                                         {QStringLiteral("times"), 20},
                                         {QStringLiteral("helvetica"), 21},
                                         {QStringLiteral("courier"), 22},
                                         {QStringLiteral("symbol"), 23}};
    return ids.value(family.toLower(), 0);
}

int faceOf(const QFont& font)
{
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0);
}

double fontPixelSize(const QFont& font)
{
    // At 72 dpi a point is a pixel.
    return font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF();
}

QColor fillColourOf(const QBrush& brush)
{
    if (const QGradient* gradient = brush.gradient(); gradient && !gradient->stops().isEmpty())
        return gradient->stops().constFirst().second;
    return brush.color();
}

bool isNaN(QPointF p)
{
    return std::isnan(p.x()) || std::isnan(p.y());
}

// The part of a polygon between two rows, or two columns when `columns` is set
// (Sutherland-Hodgman against both edges).
std::vector<QPointF> clippedBetween(const std::vector<QPointF>& polygon, bool columns, double low,
                                    double high)
{
    const auto along = [columns](QPointF p) { return columns ? p.x() : p.y(); };
    const auto clipEdge = [&](const std::vector<QPointF>& in, double edge, bool keepAbove) {
        std::vector<QPointF> out;
        out.reserve(in.size() + 8);
        const auto inside = [&](QPointF p) { return keepAbove ? along(p) >= edge : along(p) <= edge; };
        for (size_t i = 0; i < in.size(); ++i) {
            const QPointF a = in[i];
            const QPointF b = in[(i + 1) % in.size()];
            const bool aIn = inside(a);
            if (aIn)
                out.push_back(a);
            if (aIn != inside(b)) {
                const double t = (edge - along(a)) / (along(b) - along(a));
                const double across = columns ? a.y() + t * (b.y() - a.y()) : a.x() + t * (b.x() - a.x());
                out.push_back(columns ? QPointF(edge, across) : QPointF(across, edge));
            }
        }
        return out;
    };
    if (polygon.size() < 3)
        return {};
    return clipEdge(clipEdge(polygon, low, true), high, false);
}

} // namespace

// The encoder: tracks the painter's state and writes only the changes the drawing needs.
class PictPaintEngine : public QPaintEngine
{
public:
    PictPaintEngine(QRect frame, double dpi, const QPaintDevice* device)
        : QPaintEngine(AllFeatures)
        , frame(frame)
        , dpi(std::isfinite(dpi) && dpi > 0 ? std::min(dpi, 32767.0) : 72.0)
        , device(device)
        , clip(pictureRect(frame))
        , writtenClip(clip)
    {
    }

    bool begin(QPaintDevice*) override
    {
        // A new painter starts from the defaults without telling the engine.
        transform = QTransform();
        pen = QPen();
        brush = QBrush();
        clipEnabled = false;
        clip = pictureRect(frame);
        textPixels = 0;
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& state) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawRects(const QRect* rects, int count) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawEllipse(const QRectF& r) override;
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;

    void comment(qint16 kind);
    void moveTo(int x, int y);
    void setTextSize(int pixels) { textPixels = std::max(pixels, 0); }
    void drawString(const QByteArray& latin1);
    QByteArray picture() const;

private:
    // Device coordinates to picture coordinates.
    PicPoint toPicture(QPointF d) const
    {
        return {clamped(d.x() + frame.left()), clamped(d.y() + frame.top())};
    }
    static PicRect pictureRect(QRect r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
    PicRect toPicture(const QRectF& device) const;
    bool plainTransform() const
    {
        return transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0;
    }
    double transformScale() const
    {
        return std::sqrt(std::abs(transform.determinant()));
    }
    int penWidth() const;
    bool stroking() const { return pen.style() != Qt::NoPen && pen.color().alpha() > 0; }
    bool filling() const
    {
        return brush.style() != Qt::NoBrush && fillColourOf(brush).alpha() > 0;
    }

    // Brings the picture's clip and background to the painter's before a drawing.
    void syncClipAndBackground();
    void writeColour(quint16 op, const QColor& colour, QRgb& written);
    void setColour(const QColor& colour);
    void setPenSize(int size);
    void setBackground(const QColor& colour);
    void prepareStroke();
    void prepareFill();
    void writeLine(PicPoint from, PicPoint to);
    void writeLineFrom(PicPoint from, PicPoint to);
    void writeRect(quint16 op, const PicRect& r);
    void writePolygon(quint16 op, const std::vector<PicPoint>& points);
    void writeBand(const std::vector<QPointF>& polygon, bool columns, double low, double high);
    void writeImageStrip(const QImage& image, QRect strip, const PicRect& destination);
    double writeText(QPointF at, const QByteArray& macRoman, const QFont& font, int size,
                     const QColor& colour);

    // Outlines and fills of points the painter's transform, or the one given, maps to the device.
    void strokeRun(const QPointF* points, int count, bool close);
    void writeRun(const QPointF* points, int count, bool close, const QTransform& t);
    void framePolygon(const QPointF* points, int count);
    void fillPolygon(const QPointF* points, int count, const QTransform& t, const QColor& colour);
    void fillPath(const QPainterPath& devicePath, const QColor& colour);
    void strokePath(const QPainterPath& devicePath);
    void frameOrFillRect(const QRectF& logical, quint16 frameOp, quint16 paintOp, bool oval);

    const QRect frame;           // the picture's rectangle at full resolution
    const double dpi;            // its resolution
    const QPaintDevice* device;  // the device whose font metrics text advances by
    PictWriter out;              // the drawing opcodes after the header and first clip

    QTransform transform;        // the painter's transform to device coordinates
    QPen pen;                    // the painter's pen
    QBrush brush;                // the painter's brush
    bool clipEnabled = false;    // the painter clips
    PicRect clipRect;            // the painter's clip while enabled, in picture coordinates
    PicRect clip;                // the clip the drawing should have

    PicRect writtenClip;                 // the clip region the picture holds
    QRgb writtenColour = qRgb(0, 0, 0);  // the picture's foreground colour
    QRgb writtenBackground = qRgb(255, 255, 255); // its background colour
    int writtenPenSize = 1;              // its pen size
    int writtenFont = 0;                 // its font number
    int writtenFace = 0;                 // its text face
    int writtenSize = 0;                 // its text size
    QHash<QString, int> namedFonts;      // font numbers given to named families
    int nextFontId = 1024;               // the number the next named family gets

    QPointF penLocation;   // where drawString draws, in device coordinates
    int textPixels = 0;    // the size drawString uses; 0 for the painter font's
};

void PictPaintEngine::updateState(const QPaintEngineState& state)
{
    const DirtyFlags flags = state.state();
    if (flags & DirtyTransform)
        transform = state.transform();
    if (flags & DirtyPen)
        pen = state.pen();
    if (flags & DirtyBrush)
        brush = state.brush();
    const bool wasClipping = clipEnabled;
    if (flags & DirtyClipEnabled)
        clipEnabled = state.isClipEnabled();
    if (flags & (DirtyClipPath | DirtyClipRegion)) {
        QRectF bounds;
        if (flags & DirtyClipPath)
            bounds = transform.map(state.clipPath()).boundingRect();
        else
            bounds = transform.mapRect(QRectF(state.clipRegion().boundingRect()));
        const PicRect r = toPicture(bounds);
        switch (state.clipOperation()) {
        case Qt::NoClip:
            clipEnabled = false;
            break;
        case Qt::ReplaceClip:
            clipEnabled = true;
            clipRect = r;
            break;
        case Qt::IntersectClip:
            if (wasClipping)
                clipRect = {std::max(clipRect.left, r.left), std::max(clipRect.top, r.top),
                            std::min(clipRect.right, r.right), std::min(clipRect.bottom, r.bottom)};
            else
                clipRect = r;
            clipEnabled = true;
            break;
        }
    }
    const PicRect whole = pictureRect(frame);
    clip = whole;
    if (clipEnabled) {
        clip = {std::max(whole.left, clipRect.left), std::max(whole.top, clipRect.top),
                std::min(whole.right, clipRect.right), std::min(whole.bottom, clipRect.bottom)};
        if (clip.isEmpty())
            clip = {};
    }
}

PicRect PictPaintEngine::toPicture(const QRectF& device) const
{
    const QRectF r = device.normalized();
    return {clamped(r.left() + frame.left()), clamped(r.top() + frame.top()),
            clamped(r.right() + frame.left()), clamped(r.bottom() + frame.top())};
}

int PictPaintEngine::penWidth() const
{
    double width = pen.widthF();
    if (!pen.isCosmetic())
        width *= transformScale();
    if (!std::isfinite(width))
        return 1;
    return std::clamp(int(std::lround(std::min(width, 32767.0))), 1, 32767);
}

void PictPaintEngine::syncClipAndBackground()
{
    // The painter does not pass its background on to the engine.
    if (isActive() && painter())
        setBackground(painter()->background().color());
    if (clip == writtenClip)
        return;
    out.put16(opClipRgn);
    out.put16(10);
    out.putRect(clip);
    writtenClip = clip;
}

void PictPaintEngine::writeColour(quint16 op, const QColor& colour, QRgb& written)
{
    const QRgb rgb = colour.rgb() | 0xFF000000u;
    if (rgb == written)
        return;
    out.put16(op);
    out.put16(qRed(rgb) * 257);
    out.put16(qGreen(rgb) * 257);
    out.put16(qBlue(rgb) * 257);
    written = rgb;
}

void PictPaintEngine::setColour(const QColor& colour)
{
    writeColour(opRGBFgCol, colour, writtenColour);
}

void PictPaintEngine::setBackground(const QColor& colour)
{
    writeColour(opRGBBkCol, colour, writtenBackground);
}

void PictPaintEngine::setPenSize(int size)
{
    if (size == writtenPenSize)
        return;
    out.put16(opPnSize);
    out.putPoint({qint16(size), qint16(size)});
    writtenPenSize = size;
}

void PictPaintEngine::prepareStroke()
{
    syncClipAndBackground();
    setColour(pen.color());
    setPenSize(penWidth());
}

void PictPaintEngine::prepareFill()
{
    syncClipAndBackground();
    setColour(fillColourOf(brush));
}

void PictPaintEngine::writeLine(PicPoint from, PicPoint to)
{
    const int dh = to.h - from.h;
    const int dv = to.v - from.v;
    if (fitsSignedByte(dh) && fitsSignedByte(dv)) {
        char* p = PictWriter::putPoint(PictWriter::put16(out.grow(8), opShortLine), from);
        p[0] = char(dh);
        p[1] = char(dv);
    } else {
        PictWriter::putPoint(PictWriter::putPoint(PictWriter::put16(out.grow(10), opLine), from), to);
    }
}

void PictPaintEngine::writeLineFrom(PicPoint from, PicPoint to)
{
    const int dh = to.h - from.h;
    const int dv = to.v - from.v;
    if (fitsSignedByte(dh) && fitsSignedByte(dv)) {
        char* p = PictWriter::put16(out.grow(4), opShortLineFrom);
        p[0] = char(dh);
        p[1] = char(dv);
    } else {
        PictWriter::putPoint(PictWriter::put16(out.grow(6), opLineFrom), to);
    }
}

void PictPaintEngine::writeRect(quint16 op, const PicRect& r)
{
    out.put16(op);
    out.putRect(r);
}

void PictPaintEngine::writePolygon(quint16 op, const std::vector<PicPoint>& points)
{
    PicRect box{32767, 32767, -32768, -32768};
    for (const PicPoint& p : points) {
        box.left = std::min<int>(box.left, p.h);
        box.right = std::max<int>(box.right, p.h);
        box.top = std::min<int>(box.top, p.v);
        box.bottom = std::max<int>(box.bottom, p.v);
    }
    out.put16(op);
    out.put16(int(10 + 4 * points.size()));
    out.putRect(box);
    char* p = out.grow(4 * points.size());
    for (const PicPoint& point : points)
        p = PictWriter::putPoint(p, point);
}

void PictPaintEngine::drawLines(const QLineF* lines, int count)
{
    if (!stroking() || count <= 0)
        return;
    prepareStroke();
    // QuickDraw's pen hangs below and right of the line; centre it as the painter does.
    const double shift = -double(writtenPenSize / 2);
    out.bytes.reserve(out.bytes.size() + 10 * size_t(count));
    for (int i = 0; i < count; ++i) {
        const QPointF a = transform.map(lines[i].p1());
        const QPointF b = transform.map(lines[i].p2());
        if (isNaN(a) || isNaN(b))
            continue;
        writeLine(toPicture(a + QPointF(shift, shift)), toPicture(b + QPointF(shift, shift)));
    }
}

void PictPaintEngine::strokeRun(const QPointF* points, int count, bool close)
{
    if (count < 2)
        return;
    prepareStroke();
    writeRun(points, count, close, transform);
}

void PictPaintEngine::writeRun(const QPointF* points, int count, bool close, const QTransform& t)
{
    if (count < 2)
        return;
    // QuickDraw's pen hangs below and right of the line; centre it as the painter does.
    const double shift = -double(writtenPenSize / 2);
    out.bytes.reserve(out.bytes.size() + 4 * size_t(count) + 8);
    bool havePrevious = false;
    bool inRun = false;
    PicPoint previous;
    const int total = close ? count + 1 : count;
    for (int i = 0; i < total; ++i) {
        const QPointF d = t.map(points[i % count]);
        if (isNaN(d)) {
            havePrevious = inRun = false;
            continue;
        }
        const PicPoint point = toPicture(d + QPointF(shift, shift));
        if (havePrevious) {
            if (inRun)
                writeLineFrom(previous, point);
            else
                writeLine(previous, point);
            inRun = true;
        }
        previous = point;
        havePrevious = true;
    }
}

void PictPaintEngine::framePolygon(const QPointF* points, int count)
{
    if (count < 2)
        return;
    for (int i = 0; i < count; ++i)
        if (isNaN(transform.map(points[i])))
            return;
    prepareStroke();
    const double shift = -double(writtenPenSize / 2);
    std::vector<PicPoint> picture;
    picture.reserve(size_t(count) + 1);
    for (int i = 0; i < count; ++i)
        picture.push_back(toPicture(transform.map(points[i]) + QPointF(shift, shift)));
    // A framed polygon is not closed by QuickDraw.
    if (picture.front() != picture.back())
        picture.push_back(picture.front());
    if (picture.size() <= size_t(kMaxPolygonPoints))
        writePolygon(opFramePoly, picture);
    else
        strokeRun(points, count, true);
}

void PictPaintEngine::fillPolygon(const QPointF* points, int count, const QTransform& t,
                                  const QColor& colour)
{
    if (count < 3)
        return;
    std::vector<QPointF> device;
    device.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QPointF d = t.map(points[i]);
        if (isNaN(d))
            return;
        const PicPoint p = toPicture(d);
        device.emplace_back(p.h, p.v);
    }
    syncClipAndBackground();
    setColour(colour);
    if (device.size() <= size_t(kMaxPolygonPoints)) {
        std::vector<PicPoint> picture;
        picture.reserve(device.size());
        for (const QPointF& p : device)
            picture.push_back({qint16(p.x()), qint16(p.y())});
        writePolygon(opPaintPoly, picture);
        return;
    }
    // Past the size field: horizontal bands, each a polygon within the limit.
    writeBand(device, false, -32768, 32767);
}

void PictPaintEngine::writeBand(const std::vector<QPointF>& polygon, bool columns, double low,
                                double high)
{
    const std::vector<QPointF> band = clippedBetween(polygon, columns, low, high);
    std::vector<PicPoint> picture;
    picture.reserve(band.size());
    PicRect box{32767, 32767, -32768, -32768};
    for (const QPointF& p : band) {
        const PicPoint point{clamped(p.x()), clamped(p.y())};
        if (picture.empty() || !(picture.back() == point))
            picture.push_back(point);
        box = {std::min<int>(box.left, point.h), std::min<int>(box.top, point.v),
               std::max<int>(box.right, point.h), std::max<int>(box.bottom, point.v)};
    }
    while (picture.size() > 1 && picture.front() == picture.back())
        picture.pop_back();
    if (picture.size() < 3)
        return;
    if (picture.size() <= size_t(kMaxPolygonPoints)) {
        writePolygon(opPaintPoly, picture);
        return;
    }
    // Halve the band across its rows while it has more than one, then across its columns.
    if (box.bottom - box.top > 1) {
        const double middle = std::floor((box.top + box.bottom) / 2.0);
        writeBand(band, false, box.top, middle);
        writeBand(band, false, middle, box.bottom);
    } else if (box.right - box.left > 1) {
        const double middle = std::floor((box.left + box.right) / 2.0);
        writeBand(band, true, box.left, middle);
        writeBand(band, true, middle, box.right);
    } else {
        writeRect(opPaintRect, {box.left, box.top, box.right + 1, box.bottom + 1});
    }
}

void PictPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    if (!points || count <= 0)
        return;
    if (mode == PolylineMode) {
        if (stroking())
            strokeRun(points, count, false);
        return;
    }
    if (filling()) {
        if (mode == WindingMode) {
            QPainterPath path;
            path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
            path.setFillRule(Qt::WindingFill);
            fillPath(transform.map(path), fillColourOf(brush));
        } else {
            fillPolygon(points, count, transform, fillColourOf(brush));
        }
    }
    if (stroking())
        framePolygon(points, count);
}

void PictPaintEngine::drawPolygon(const QPoint* points, int count, PolygonDrawMode mode)
{
    if (!points || count <= 0)
        return;
    std::vector<QPointF> converted(points, points + count);
    drawPolygon(converted.data(), count, mode);
}

void PictPaintEngine::fillPath(const QPainterPath& devicePath, const QColor& colour)
{
    const QPainterPath path
        = devicePath.fillRule() == Qt::WindingFill ? devicePath.simplified() : devicePath;
    for (const QPolygonF& polygon : path.toFillPolygons())
        fillPolygon(polygon.constData(), int(polygon.size()), QTransform(), colour);
}

void PictPaintEngine::strokePath(const QPainterPath& devicePath)
{
    for (const QPolygonF& polygon : devicePath.toSubpathPolygons()) {
        prepareStroke();
        writeRun(polygon.constData(), int(polygon.size()), false, QTransform());
    }
}

void PictPaintEngine::drawPath(const QPainterPath& path)
{
    if (path.isEmpty())
        return;
    const QPainterPath device = transform.map(path);
    if (filling())
        fillPath(device, fillColourOf(brush));
    if (stroking())
        strokePath(device);
}

void PictPaintEngine::frameOrFillRect(const QRectF& logical, quint16 frameOp, quint16 paintOp,
                                      bool oval)
{
    const QRectF r = logical.normalized();
    if (std::isnan(r.left()) || std::isnan(r.top()) || std::isnan(r.width())
        || std::isnan(r.height()) || (r.width() <= 0 && r.height() <= 0))
        return;
    if (!plainTransform()) {
        QPainterPath path;
        if (oval)
            path.addEllipse(r);
        else
            path.addRect(r);
        drawPath(path);
        return;
    }
    const PicRect box = toPicture(transform.mapRect(r));
    if (filling() && !box.isEmpty()) {
        prepareFill();
        writeRect(paintOp, box);
    }
    if (stroking()) {
        prepareStroke();
        // QuickDraw frames inside the rectangle; the painter's pen straddles its edge.
        const int w = writtenPenSize;
        const PicRect framed{box.left - w / 2, box.top - w / 2, box.right + (w - w / 2),
                             box.bottom + (w - w / 2)};
        writeRect(frameOp, {clamped(framed.left), clamped(framed.top), clamped(framed.right),
                            clamped(framed.bottom)});
    }
}

void PictPaintEngine::drawRects(const QRectF* rects, int count)
{
    for (int i = 0; i < count; ++i)
        frameOrFillRect(rects[i], opFrameRect, opPaintRect, false);
}

void PictPaintEngine::drawRects(const QRect* rects, int count)
{
    for (int i = 0; i < count; ++i)
        frameOrFillRect(QRectF(rects[i]), opFrameRect, opPaintRect, false);
}

void PictPaintEngine::drawEllipse(const QRectF& r)
{
    frameOrFillRect(r, opFrameOval, opPaintOval, true);
}

void PictPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr)
{
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
}

void PictPaintEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                                Qt::ImageConversionFlags)
{
    if (image.isNull())
        return;
    const QRect sourceRect = sr.toAlignedRect().intersected(image.rect());
    if (sourceRect.isEmpty())
        return;
    const QRectF target = transform.mapRect(r.normalized());
    if (std::isnan(target.left()) || std::isnan(target.top()) || std::isnan(target.width())
        || std::isnan(target.height()))
        return;
    const PicRect destination = toPicture(target);
    if (destination.isEmpty())
        return;
    // A page snapshot can be hundreds of megabytes: the pixels are copied only to convert them.
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    syncClipAndBackground();
    // Copied pixels are tinted by any foreground other than black or background other than white.
    setColour(Qt::black);
    setBackground(Qt::white);
    const int w = sourceRect.width();
    const int h = sourceRect.height();
    const double dw = destination.right - destination.left;
    const double dh = destination.bottom - destination.top;
    for (int y = 0; y < h; y += kMaxStripHeight) {
        const int th = std::min(kMaxStripHeight, h - y);
        for (int x = 0; x < w;) {
            const int tw = stripWidth(w - x);
            const PicRect part{destination.left + int(std::lround(dw * x / w)),
                               destination.top + int(std::lround(dh * y / h)),
                               destination.left + int(std::lround(dw * (x + tw) / w)),
                               destination.top + int(std::lround(dh * (y + th) / h))};
            const QRect strip(sourceRect.left() + x, sourceRect.top() + y, tw, th);
            // A row of one pixel is too short to pack; two copies of it fill the same place.
            if (tw == 1) {
                const QImage doubled = source.copy(strip).scaled(2, th);
                writeImageStrip(doubled, doubled.rect(), part);
            } else {
                writeImageStrip(source, strip, part);
            }
            x += tw;
        }
    }
}

void PictPaintEngine::writeImageStrip(const QImage& image, QRect strip, const PicRect& destination)
{
    const int w = strip.width();
    const int h = strip.height();
    const int rowBytes = 4 * w;
    const PicRect bounds{0, 0, w, h};
    out.put16(opDirectBitsRect);
    out.put32(0x000000FF); // base address, unused for direct pixels
    out.put16(0x8000 | rowBytes);
    out.putRect(bounds);
    out.put16(0);                // pmVersion
    out.put16(4);                // packType: PackBits by component
    out.put32(0);                // packSize
    out.put32(qint64(72) << 16); // hRes
    out.put32(qint64(72) << 16); // vRes
    out.put16(16);               // pixelType: direct RGB
    out.put16(32);               // pixelSize
    out.put16(3);                // cmpCount
    out.put16(8);                // cmpSize
    out.put32(0);                // planeBytes
    out.put32(0);                // pmTable
    out.put32(0);                // pmReserved
    out.putRect(bounds);         // srcRect
    out.putRect(destination);    // dstRect
    out.put16(0);                // srcCopy
    std::vector<unsigned char> components(size_t(3) * w);
    std::vector<char> row;
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(strip.top() + y))
            + strip.left();
        for (int x = 0; x < w; ++x) {
            components[x] = uchar(qRed(line[x]));
            components[w + x] = uchar(qGreen(line[x]));
            components[2 * w + x] = uchar(qBlue(line[x]));
        }
        row.clear();
        packBits(components.data(), 3 * w, row);
        if (rowBytes > 250)
            out.put16(int(row.size()));
        else
            out.put8(int(row.size()));
        out.putBytes(row.data(), row.size());
    }
    out.padToWord();
}

double PictPaintEngine::writeText(QPointF at, const QByteArray& macRoman, const QFont& textFont,
                                  int size, const QColor& colour)
{
    if (macRoman.isEmpty() || isNaN(at))
        return 0;
    syncClipAndBackground();
    setColour(colour);
    const QString family = textFont.family();
    int id = classicFontId(family);
    if (id == 0) {
        auto found = namedFonts.constFind(family);
        if (found == namedFonts.constEnd()) {
            id = std::min(nextFontId++, 32767);
            namedFonts.insert(family, id);
            const QByteArray name = encodeMacRoman(family).left(255);
            out.put16(opFontName);
            out.put16(int(3 + name.size()));
            out.put16(id);
            out.put8(int(name.size()));
            out.putBytes(name.constData(), size_t(name.size()));
            out.padToWord();
        } else {
            id = found.value();
        }
    }
    if (id != writtenFont) {
        out.put16(opTxFont);
        out.put16(id);
        writtenFont = id;
    }
    const int face = faceOf(textFont);
    if (face != writtenFace) {
        out.put16(opTxFace);
        out.put8(face);
        out.padToWord();
        writtenFace = face;
    }
    size = std::clamp(size, 1, 32767);
    if (size != writtenSize) {
        out.put16(opTxSize);
        out.put16(size);
        writtenSize = size;
    }
    QFont metricsFont = textFont;
    metricsFont.setPixelSize(size);
    const QFontMetricsF metrics(metricsFont, device);
    double x = at.x();
    for (qsizetype start = 0; start < macRoman.size(); start += kMaxTextBytes) {
        const QByteArray chunk = macRoman.mid(start, kMaxTextBytes);
        out.put16(opLongText);
        out.putPoint(toPicture(QPointF(x, at.y())));
        out.put8(int(chunk.size()));
        out.putBytes(chunk.constData(), size_t(chunk.size()));
        out.padToWord();
        x += metrics.horizontalAdvance(decodeMacRoman(chunk));
    }
    return x - at.x();
}

void PictPaintEngine::drawTextItem(const QPointF& p, const QTextItem& textItem)
{
    const QString text = textItem.text();
    if (text.isEmpty())
        return;
    // The painter draws the underline of its own text as a line, so the face leaves it out.
    QFont itemFont = textItem.font();
    itemFont.setUnderline(false);
    if (!plainTransform()) {
        // Turned text has no opcode: its outlines, filled in the pen's colour.
        QPainterPath path;
        path.addText(p, itemFont, text);
        fillPath(transform.map(path), pen.color());
        return;
    }
    const int size = int(std::lround(std::clamp(fontPixelSize(itemFont) * transform.m22(), 1.0, 32767.0)));
    writeText(transform.map(p), encodeMacRoman(text), itemFont, size, pen.color());
}

void PictPaintEngine::comment(qint16 kind)
{
    out.put16(opShortComment);
    out.put16(kind);
}

void PictPaintEngine::moveTo(int x, int y)
{
    const QPainter* p = isActive() ? painter() : nullptr;
    const QTransform t = p ? p->combinedTransform() : QTransform();
    penLocation = t.map(QPointF(x, y));
}

void PictPaintEngine::drawString(const QByteArray& latin1)
{
    // The painter's state may not have reached the engine yet, so it is read from the painter.
    const QPainter* p = isActive() ? painter() : nullptr;
    const QFont textFont = p ? p->font() : QFont();
    const QColor colour = p ? p->pen().color() : QColor(Qt::black);
    const int size = textPixels > 0 ? textPixels : int(std::lround(fontPixelSize(textFont)));
    penLocation.rx()
        += writeText(penLocation, encodeMacRoman(QString::fromLatin1(latin1)), textFont, size, colour);
}

QByteArray PictPaintEngine::picture() const
{
    PictWriter header;
    const auto at72 = [this](int edge) { return int(std::floor(edge * 72.0 / dpi + 0.5)); };
    const PicRect whole = pictureRect(frame);
    header.put16(0); // picSize, set below
    header.putRect({at72(whole.left), at72(whole.top), at72(whole.right), at72(whole.bottom)});
    header.put16(opVersion);
    header.put16(0x02FF);
    header.put16(opHeader);
    header.put16(0xFFFE); // version -2: an extended picture
    header.put16(0);
    const qint64 resolution = std::llround(dpi * 65536.0);
    header.put32(resolution);
    header.put32(resolution);
    header.putRect(whole);
    header.put32(0);
    header.put16(opClipRgn);
    header.put16(10);
    header.putRect(whole);

    QByteArray bytes;
    bytes.reserve(qsizetype(header.bytes.size() + out.bytes.size() + 2));
    bytes.append(header.bytes.data(), qsizetype(header.bytes.size()));
    bytes.append(out.bytes.data(), qsizetype(out.bytes.size()));
    bytes.append(char(opEndPicture >> 8));
    bytes.append(char(opEndPicture & 0xFF));
    const int size = int(bytes.size() & 0xFFFF);
    bytes[0] = char(size >> 8);
    bytes[1] = char(size & 0xFF);
    return bytes;
}

PictRecordingDevice::PictRecordingDevice(QRect frame, double dpi)
    : frameSize(frame.normalized().size())
    , engine(std::make_unique<PictPaintEngine>(frame.normalized(), dpi, this))
{
}

PictRecordingDevice::~PictRecordingDevice() = default;

QPaintEngine* PictRecordingDevice::paintEngine() const
{
    return engine.get();
}

void PictRecordingDevice::comment(qint16 kind)
{
    engine->comment(kind);
}

void PictRecordingDevice::moveTo(int x, int y)
{
    engine->moveTo(x, y);
}

void PictRecordingDevice::textSize(int pixels)
{
    engine->setTextSize(pixels);
}

void PictRecordingDevice::drawString(const QByteArray& latin1)
{
    engine->drawString(latin1);
}

QByteArray PictRecordingDevice::picture() const
{
    return engine->picture();
}

int PictRecordingDevice::metric(PaintDeviceMetric metric) const
{
    // 72 dpi, so that a font's point size is its size in frame units.
    constexpr int kDpi = 72;
    switch (metric) {
    case PdmWidth:
        return frameSize.width();
    case PdmHeight:
        return frameSize.height();
    case PdmWidthMM:
        return int(std::lround(frameSize.width() * 25.4 / kDpi));
    case PdmHeightMM:
        return int(std::lround(frameSize.height() * 25.4 / kDpi));
    case PdmNumColors:
        return std::numeric_limits<int>::max();
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return kDpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}
