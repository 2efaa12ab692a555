/*
 * Records QPainter drawings as PICT data and checks the result at the level of opcodes. Each
 * drawing goes through a PictRecordingDevice, the painter is ended, and pict::read() turns the
 * bytes back into a list of operations that the tests search by code. One test pins the header
 * bytes, one reads a broad fixture back, and a table of drawings with their checks covers limits
 * and odd input. The last test draws the same fixture into an image and compares it with what an
 * external converter makes of the picture.
 */
#include "framework/PictRecordingDevice.h"

#include "PictOpcodeReader.h"

#include <QtTest>

#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter&, PictRecorder&)>;
using Check = std::function<void(const pict::Picture&)>;

// The codes in stream order, for checks on an exact sequence or on an opcode being absent.
QList<quint16> codesOf(const pict::Picture& picture)
{
    QList<quint16> codes;
    for (const pict::Op& op : picture.ops)
        codes.append(op.code);
    return codes;
}

// Keeps stream order, so index 0 is the operation drawn first. The list is empty when the code
// does not occur, so callers check its size or contents before relying on an index.
QList<pict::Op> opsOf(const pict::Picture& picture, quint16 code)
{
    QList<pict::Op> found;
    for (const pict::Op& op : picture.ops)
        if (op.code == code)
            found.append(op);
    return found;
}

// Records a drawing and reads the picture back; a picture the reader refuses fails the test.
pict::Picture record(const Drawing& draw, QRect frame = QRect(0, 0, 600, 400), double dpi = 72)
{
    // The default frame at 72 dpi maps painter units one to one, so checks can use the coordinates
    // that were drawn.
    PictRecordingDevice device(frame, dpi);
    QPainter painter(&device);
    draw(painter, PictRecorder::of(&painter));
    // The painter must be ended before the bytes are taken, so that the recording is complete.
    painter.end();
    return pict::read(device.picture());
}

// Red advances by 37 per column and green by 91 per row, modulo 256, so neighbouring pixels differ
// and a strip that is shifted or cut at the wrong place fails the comparison. Pixel (1, 0) is 37,
// 0, 200 and pixel (4, 0) is 148, 0, 10.
QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 91) & 0xFF, x % 7 < 4 ? 200 : 10));
    return image;
}

// The three channels differ in both colours, so swapped channels would show.
constexpr QRgb kRed = 0xFFD02010;
constexpr QRgb kBlue = 0xFF1030C0;
// Shared by the drawing and by the sample points of the converter test, which must look at the
// same place.
const QPoint kImageAt(300, 200);

// The fixture drawn on any device; on a device that records no pictures the recorder's text is
// drawn by the painter instead.
void drawFixture(QPainter& painter, PictRecorder& recorder)
{
    // Also gives every pixel a defined value when the target is a QImage, which starts
    // uninitialised.
    painter.fillRect(QRect(0, 0, 400, 300), Qt::white);
    recorder.comment(PictRecorder::kBeginPicture);
    painter.setPen(QPen(QColor(kRed), 1));
    painter.drawLine(10, 10, 200, 10);

    recorder.beginDrawingGroup();
    painter.setPen(QPen(QColor(kBlue), 2));
    QPolygonF wave;
    // Neighbouring points are 0.38 apart in x, less than a unit, so many share a column after
    // rounding; the recording must still keep every one of them.
    for (int i = 0; i < 1000; ++i)
        wave.append(QPointF(10 + i * 0.38, 60 + 30 * std::sin(i / 40.0)));
    painter.drawPolyline(wave);
    recorder.endDrawingGroup();

    recorder.beginDrawingGroup();
    painter.setPen(QPen(Qt::darkGreen, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(20, 110, 60, 40);
    painter.fillRect(QRect(100, 110, 60, 40), QColor(240, 200, 0));
    painter.drawEllipse(QRect(180, 110, 60, 40));
    painter.setBrush(QColor(kRed));
    painter.drawPolygon(QPolygon({QPoint(260, 150), QPoint(290, 110), QPoint(320, 150)}));
    recorder.endDrawingGroup();

    // Bracketed by save and restore, so the offset does not reach the later drawing, whose
    // coordinates are checked as written.
    painter.save();
    painter.translate(50, 100);
    painter.setPen(QPen(QColor(kRed), 1));
    painter.drawLine(0, 80, 20, 80);
    painter.restore();

    painter.setPen(Qt::black);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(14);
    arial.setBold(true);
    painter.setFont(arial);
    painter.drawText(20, 230, QStringLiteral("Arial bold"));
    QFont helvetica(QStringLiteral("Helvetica"));
    helvetica.setPointSize(12);
    painter.setFont(helvetica);
    painter.drawText(20, 260, QStringLiteral("Helvetica"));

    painter.save();
    painter.setClipRect(QRect(200, 180, 80, 40));
    // Larger than the clip on all four sides, so the clip decides what is seen.
    painter.fillRect(QRect(180, 170, 200, 100), QColor(kBlue));
    painter.restore();

    painter.drawImage(kImageAt, patternImage(50, 20));

    painter.setPen(QColor(kBlue));
    // The literal is split so that C is not taken into the hex escape. The byte is the degree sign
    // in Latin-1 and has to come out as 0xA1 in the picture.
    const QByteArray celsius("21 \xB0" "C");
    // Compared by address: none() is the one shared recorder handed out for painters on other
    // devices.
    if (&recorder == &PictRecorder::none()) {
        painter.drawText(20, 290, QString::fromLatin1(celsius));
    } else {
        recorder.moveTo(20, 290);
        recorder.textSize(12);
        recorder.drawString(celsius);
    }
    recorder.comment(PictRecorder::kEndPicture);
}

// Picture colours have 16 bits per channel. Writing each 8-bit value twice spreads it over the
// full range: 0xD0 becomes 0xD0D0, and 0xFF becomes 0xFFFF.
QByteArray rgbData(QRgb rgb)
{
    QByteArray data;
    for (int c : {qRed(rgb), qGreen(rgb), qBlue(rgb)}) {
        data.append(char(c));
        data.append(char(c));
    }
    return data;
}

// Files are put beside the test program and stay there after the run, where they can be opened by
// hand.
QString buildTreeFile(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// A picture file that any PICT reader takes: 8 x 2 pixels, the left half red and the right half
// blue, one PackBitsRect, as netpbm's ppmtopict writes it.
QByteArray knownGoodPict()
{
    // A PICT file has 512 bytes in front of the picture itself.
    return QByteArray(512, '\0')
        + QByteArray::fromHex("009a0000000000020008001102ff0c00ffffffff000000000000000000080000"
                              "00020000000000000001000a0000000000020008009880080000000000020008"
                              "0000000000000000004800000048000000000008000100080000000000000000"
                              "000000000000000000000001000000000000ffff0001ffff0000000000000000"
                              "000200080000000000020008000004fd01fd0004fd01fd0000ff");
}

// The picture file converted to PNG by the converter and read back; null when it could not.
QImage convertedPict(const QString& convert, const QByteArray& fileBytes, const QString& stem)
{
    const QString pictPath = buildTreeFile(stem + QStringLiteral(".pict"));
    const QString converted = buildTreeFile(stem + QStringLiteral("-converted.png"));
    QFile file(pictPath);
    // A short write counts as a failure too, since the converter would otherwise be judged on a
    // cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(fileBytes) != fileBytes.size())
        return {};
    // Closed, and so flushed, before the other process opens it.
    file.close();
    // Without this, a PNG left by an earlier run would pass for the output of a conversion that
    // failed.
    QFile::remove(converted);
    QProcess process;
    process.start(convert, {pictPath, converted});
    // False when the program could not be started as well as after a minute without an end. The
    // exit code is not looked at: a missing or unreadable PNG gives a null image anyway.
    if (!process.waitForFinished(60000))
        return {};
    return QImage(converted);
}

} // namespace

// Lets the function types be stored as columns of a test table.
Q_DECLARE_METATYPE(Drawing)
Q_DECLARE_METATYPE(Check)

class TestPictRecording : public QObject
{
    Q_OBJECT

private slots:
    void goldenHeaderAndFileBytes();
    void painterFindsTheDevice();
    void fixtureReadsBack();
    void boundaryCases_data();
    void boundaryCases();
    void fixtureMatchesItsPngInAnotherReader();
};

void TestPictRecording::goldenHeaderAndFileBytes()
{
    PictRecordingDevice device(QRect(0, 0, 600, 400), 300);
    QCOMPARE(device.width(), 600);
    QCOMPARE(device.height(), 400);
    // Stays 72 although the device records at 300 dpi, so a font of 12 points is 12 painter units
    // high.
    QCOMPARE(device.logicalDpiY(), 72);
    QPainter painter(&device);
    painter.end();
    // The first two bytes are left out of the golden comparison below, as they hold the size,
    // which is checked on its own.
    const QByteArray bytes = device.picture();

    // picFrame at 72 dpi: 400 x 72 / 300 = 96, 600 x 72 / 300 = 144.
    QCOMPARE(bytes.mid(2).toHex(' '), QByteArray::fromHex("0000 0000 0060 0090"
                                                          "0011 02FF"
                                                          "0C00 FFFE 0000 012C0000 012C0000"
                                                          "0000 0000 0190 0258"
                                                          "00000000"
                                                          "0001 000A 0000 0000 0190 0258"
                                                          "00FF")
                                          .toHex(' '));
    // The size field has 16 bits and keeps the low part of the length: 70000 bytes would be stored
    // as 4464.
    QCOMPARE(pict::u16(bytes, 0), int(bytes.size() % 65536));
    QCOMPARE(device.fileBytes(), QByteArray(512, '\0') + bytes);

    // A resolution that is no resolution records at 72 dpi.
    for (double dpi : {0.0, -300.0, qQNaN(), qInf()}) {
        PictRecordingDevice odd(QRect(0, 0, 600, 400), dpi);
        const QByteArray picture = odd.picture();
        QVERIFY(pict::read(picture).error.isEmpty());
        // At 72 dpi the frame equals the pixel size: 0x190 is 400 and 0x258 is 600.
        QCOMPARE(picture.mid(2, 8), QByteArray::fromHex("0000 0000 0190 0258"));
        // The two resolutions as 16.16 fixed-point numbers, 72 in the upper half. They start at
        // byte 20, after the size, the frame, the version and the start of the header.
        QCOMPARE(picture.mid(20, 8), QByteArray::fromHex("00480000 00480000"));
    }
}

void TestPictRecording::painterFindsTheDevice()
{
    PictRecordingDevice device(QRect(0, 0, 100, 100), 300);
    QPainter painter(&device);
    // The cast matters for comparing addresses, as the recorder base may lie at an offset inside
    // the device.
    QCOMPARE(&PictRecorder::of(&painter), static_cast<PictRecorder*>(&device));
    painter.drawLine(0, 0, 50, 50);
    painter.end();
    const pict::Picture picture = pict::read(device.picture());
    QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));
    QCOMPARE(pict::segments(picture).size(), 1);
}

void TestPictRecording::fixtureReadsBack()
{
    PictRecordingDevice device(QRect(0, 0, 400, 300), 72);
    QPainter painter(&device);
    drawFixture(painter, PictRecorder::of(&painter));
    painter.end();
    const QByteArray bytes = device.picture();
    // Opcodes of this version start on even bytes, so the whole picture has an even length.
    QCOMPARE(bytes.size() % 2, 0);
    QCOMPARE(pict::u16(bytes, 0), int(bytes.size() % 65536));
    const pict::Picture picture = pict::read(bytes);
    QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));

    QList<int> comments;
    for (const pict::Op& op : opsOf(picture, 0x00A0))
        comments.append(pict::s16(op.data, 0));
    // 130 and 131 enclose the picture, and each 140 and 141 pair is one drawing group. The groups
    // follow each other and are not nested.
    QCOMPARE(comments, QList<int>({130, 140, 141, 140, 141, 131}));

    QList<QByteArray> colours;
    for (const pict::Op& op : opsOf(picture, 0x001A))
        colours.append(op.data);
    // Looks for the colours without fixing how often or in what order they are set.
    QVERIFY(colours.contains(rgbData(kRed)));
    QVERIFY(colours.contains(rgbData(kBlue)));
    QVERIFY(colours.contains(rgbData(qRgb(240, 200, 0))));

    // The 1000-point polyline: one line, then one line-from per point, inside the first group.
    const QList<pict::Segment> lines = pict::segments(picture);
    qsizetype froms = 0;
    for (const pict::Segment& s : lines)
        froms += (s.code == 0x0021 || s.code == 0x0023) ? 1 : 0;
    // 1000 points make 999 segments. The first gives both ends and the other 998 go on from the
    // pen, so a point dropped for rounding onto its neighbour would lower the count.
    QCOMPARE(froms, 998);
    // This one is the outline of the triangle, whose three points fit a polygon; the long wave
    // must not add a second.
    QCOMPARE(opsOf(picture, 0x0070).size(), 1);

    const QList<quint16> codes = codesOf(picture);
    // Plain rectangles and the ellipse must use the shape opcodes and not be broken up into lines
    // or polygons.
    QVERIFY(codes.contains(0x0030));
    QVERIFY(codes.contains(0x0031));
    QVERIFY(codes.contains(0x0050));
    QCOMPARE(opsOf(picture, 0x0071).size(), 1);
    QCOMPARE(pict::polygonPoints(opsOf(picture, 0x0071).first()),
             QList<QPoint>({QPoint(260, 150), QPoint(290, 110), QPoint(320, 150)}));
    QList<QRect> filled;
    for (const pict::Op& op : opsOf(picture, 0x0031))
        filled.append(pict::rectAt(op.data, 0));
    // The white background is a filled rectangle as well, so the list is searched and not compared
    // as a whole.
    QVERIFY(filled.contains(QRect(100, 110, 60, 40)));

    // The line drawn under translate(50, 100).
    bool translated = false;
    // The offset is already added in the recorded points: (0, 80) becomes (50, 180) and (20, 80)
    // becomes (70, 180).
    for (const pict::Segment& s : lines)
        translated |= s.from == QPoint(50, 180) && s.to == QPoint(70, 180);
    QVERIFY(translated);

    // Text: Arial is named and numbered from 1024 and drawn bold; Helvetica has its classic number.
    const QList<pict::Op> names = opsOf(picture, 0x002C);
    // One name for two fonts: Helvetica is referred to by number alone.
    QCOMPARE(names.size(), 1);
    QCOMPARE(pict::u16(names[0].data, 2), 1024);
    QCOMPARE(names[0].data.mid(5), QByteArray("Arial"));
    QList<int> fonts;
    for (const pict::Op& op : opsOf(picture, 0x0003))
        fonts.append(pict::s16(op.data, 0));
    // Three texts but two font changes, as the recorder's own text goes on in Helvetica and the
    // font is not written again.
    QCOMPARE(fonts, QList<int>({1024, 21}));
    QCOMPARE(quint8(opsOf(picture, 0x0004).first().data[0]), quint8(1));
    QList<QByteArray> texts;
    QList<QPoint> textPoints;
    for (const pict::Op& op : opsOf(picture, 0x0028)) {
        // The data holds the point in four bytes, then a count byte, then the characters from byte
        // 5.
        texts.append(op.data.mid(5));
        textPoints.append(pict::pointAt(op.data, 0));
    }
    // The Latin-1 byte 0xB0 given to drawString has become 0xA1, the degree sign in Mac Roman.
    QCOMPARE(texts, QList<QByteArray>({"Arial bold", "Helvetica", "21 \xA1" "C"}));
    QCOMPARE(textPoints, QList<QPoint>({QPoint(20, 230), QPoint(20, 260), QPoint(20, 290)}));

    bool clipped = false;
    // The rectangle follows a two-byte size, hence offset 2. Several clips are recorded, and one
    // of them must be this one.
    for (const pict::Op& op : opsOf(picture, 0x0001))
        clipped |= pict::rectAt(op.data, 2) == QRect(200, 180, 80, 40);
    QVERIFY(clipped);

    const QList<pict::Op> images = opsOf(picture, 0x009A);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images[0].destination, QRect(kImageAt, QSize(50, 20)));
    QCOMPARE(images[0].image, patternImage(50, 20));
}

// Each row pairs a drawing with the check of its picture. boundaryCases() records the first and
// hands the result to the second, so a new case needs no more than a row here.
void TestPictRecording::boundaryCases_data()
{
    QTest::addColumn<Drawing>("draw");
    QTest::addColumn<Check>("check");

    QTest::newRow("coordinates past 16 bits are clamped")
        << Drawing([](QPainter& p, PictRecorder&) {
               // Coordinates are signed 16-bit numbers. Wrapping would turn 40000 into -25536 and
               // send the line the wrong way, so the end is held at the limits 32767 and -32768.
               p.drawLine(QPointF(10, 10), QPointF(40000, -40000));
           })
        << Check([](const pict::Picture& picture) {
               const QList<pict::Segment> lines = pict::segments(picture);
               QCOMPARE(lines.size(), 1);
               QCOMPARE(lines[0].to, QPoint(32767, -32768));
           });

    QTest::newRow("300-character text gives two text opcodes")
        << Drawing([](QPainter& p, PictRecorder&) {
               p.setFont(QFont(QStringLiteral("Helvetica"), 10));
               // The count of a text opcode is one byte, so 300 characters are split into 255 and
               // 45.
               p.drawText(10, 50, QString(300, QLatin1Char('w')));
           })
        << Check([](const pict::Picture& picture) {
               const QList<pict::Op> texts = opsOf(picture, 0x0028);
               QCOMPARE(texts.size(), 2);
               QCOMPARE(quint8(texts[0].data[4]), quint8(255));
               QCOMPARE(quint8(texts[1].data[4]), quint8(45));
               QCOMPARE(pict::pointAt(texts[0].data, 0), QPoint(10, 50));
               QCOMPARE(pict::pointAt(texts[1].data, 0).y(), 50);
               // The second part must start where the first one ends. The bound is loose, more
               // than one unit per character, because the real width depends on the installed
               // font.
               QVERIFY(pict::pointAt(texts[1].data, 0).x() > 10 + 255);
           });

    QTest::newRow("20000-point polyline is one run of line opcodes")
        << Drawing([](QPainter& p, PictRecorder&) {
               QPolygonF line;
               // The zigzag jumps 300 units at each step, so no two neighbouring points can be
               // merged. The last index, 19999, is odd, which puts the end at x 599.97 and y 350,
               // rounded to (600, 350).
               for (int i = 0; i < 20000; ++i)
                   line.append(QPointF(i * 0.03, 200 + (i % 2 ? 150 : -150)));
               p.drawPolyline(line);
           })
        << Check([](const pict::Picture& picture) {
               const QList<pict::Segment> lines = pict::segments(picture);
               QCOMPARE(lines.size(), 19999);
               QCOMPARE(lines.first().code, quint16(0x0020));
               for (qsizetype i = 1; i < lines.size(); ++i) {
                   // Consecutive indexes prove that nothing was recorded in between. The short
                   // forms start at the pen, so an operation that moved it would displace the rest
                   // of the line.
                   QCOMPARE(lines[i].index, lines[0].index + i);
                   QVERIFY(lines[i].code == 0x0021 || lines[i].code == 0x0023);
               }
               QCOMPARE(lines.last().to, QPoint(600, 350));
               QVERIFY(!codesOf(picture).contains(0x0070));
           });

    QTest::newRow("10000-point outline closes back on its start")
        << Drawing([](QPainter& p, PictRecorder&) {
               QPolygonF ring;
               for (int i = 0; i < 10000; ++i)
                   ring.append(QPointF(300 + 150 * std::cos(i * 2 * M_PI / 10000),
                                       200 + 150 * std::sin(i * 2 * M_PI / 10000)));
               p.drawPolygon(ring);
           })
        << Check([](const pict::Picture& picture) {
               QVERIFY(!codesOf(picture).contains(0x0070));
               const QList<pict::Segment> lines = pict::segments(picture);
               // As many segments as points, since the last one leads back to the start. The
               // circle is only about 942 units round, so most of these segments have no length
               // after rounding and are still written.
               QCOMPARE(lines.size(), 10000);
               QCOMPARE(lines.last().to, lines.first().from);
           });

    QTest::newRow("filled 20000-point polygon is written as bands")
        << Drawing([](QPainter& p, PictRecorder&) {
               QPolygonF star;
               for (int i = 0; i < 20000; ++i) {
                   const double r = i % 2 ? 190 : 60;
                   // The radius alternates between 190 and 60, giving 10000 thin spikes. Around
                   // the centre (300, 200) they reach from 110 to 490 across and from 10 to 390
                   // down, the box checked below.
                   star.append(QPointF(300 + r * std::cos(i * 2 * M_PI / 20000),
                                       200 + r * std::sin(i * 2 * M_PI / 20000)));
               }
               // Without a pen the outline adds no lines, and what remains is the fill.
               p.setPen(Qt::NoPen);
               p.setBrush(Qt::black);
               p.drawPolygon(star);
           })
        << Check([](const pict::Picture& picture) {
               const QList<pict::Op> bands = opsOf(picture, 0x0071);
               QVERIFY(bands.size() > 2);
               const QRect box(QPoint(110, 10), QPoint(490, 390));
               QList<QPair<int, int>> rows;
               for (const pict::Op& band : bands) {
                   QVERIFY(pict::u16(band.data, 0) <= 32767);
                   const QList<QPoint> points = pict::polygonPoints(band);
                   // The size field covers itself, 8 bytes of bounds and 4 bytes per point. 8189
                   // points take 10 + 32756 = 32766 bytes, and one more would pass 32767.
                   QVERIFY(points.size() >= 3 && points.size() <= 8189);
                   int top = points[0].y(), bottom = top;
                   for (const QPoint& point : points) {
                       QVERIFY2(box.contains(point), qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
                       top = std::min(top, point.y());
                       bottom = std::max(bottom, point.y());
                   }
                   rows.append({top, bottom});
               }
               // Sorted by top row, so the test does not depend on the order in which the bands
               // were written.
               std::sort(rows.begin(), rows.end());
               QCOMPARE(rows.first().first, box.top());
               QCOMPARE(rows.last().second, box.bottom());
               // Each band must begin at or above the last row of the one before it; a later start
               // would leave a gap in the fill.
               for (qsizetype i = 1; i < rows.size(); ++i)
                   QVERIFY2(rows[i].first <= rows[i - 1].second, qPrintable(QStringLiteral("%1-%2 then %3-%4").arg(rows[i - 1].first).arg(rows[i - 1].second).arg(rows[i].first).arg(rows[i].second)));
           });

    // The strips are 4095 and 905 wide. The second starts at -100 + 4095 = 3995, so an image that
    // begins left of the frame keeps its pixels in place.
    QTest::newRow("5000-pixel-wide image is two strips")
        << Drawing([](QPainter& p, PictRecorder&) { p.drawImage(QPoint(-100, 20), patternImage(5000, 3)); })
        << Check([](const pict::Picture& picture) {
               const QList<pict::Op> strips = opsOf(picture, 0x009A);
               QCOMPARE(strips.size(), 2);
               QCOMPARE(strips[0].image.width(), 4095);
               QCOMPARE(strips[0].destination, QRect(-100, 20, 4095, 3));
               QCOMPARE(strips[1].destination, QRect(3995, 20, 905, 3));
               const QImage source = patternImage(5000, 3);
               QCOMPARE(strips[0].image, source.copy(0, 0, 4095, 3));
               QCOMPARE(strips[1].image, source.copy(4095, 0, 905, 3));
           });

    // The 70 columns are cut into 40 and 30. Source and target move on together: the second strip
    // is read from 20 + 40 = 60 and placed at 10 + 40 = 50.
    QTest::newRow("part of an image, at widths readers read two ways, is split")
        << Drawing([](QPainter& p, PictRecorder&) {
               p.drawImage(QRect(10, 20, 70, 4), patternImage(100, 10), QRect(20, 3, 70, 4));
           })
        << Check([](const pict::Picture& picture) {
               const QList<pict::Op> strips = opsOf(picture, 0x009A);
               QCOMPARE(strips.size(), 2);
               QCOMPARE(strips[0].destination, QRect(10, 20, 40, 4));
               QCOMPARE(strips[1].destination, QRect(50, 20, 30, 4));
               const QImage source = patternImage(100, 10);
               QCOMPARE(strips[0].image, source.copy(20, 3, 40, 4));
               QCOMPARE(strips[1].image, source.copy(60, 3, 30, 4));
           });

    QTest::newRow("one-pixel-wide image is packed twice as wide")
        << Drawing([](QPainter& p, PictRecorder&) { p.drawImage(QPoint(10, 20), patternImage(1, 5)); })
        << Check([](const pict::Picture& picture) {
               const QList<pict::Op> strips = opsOf(picture, 0x009A);
               QCOMPARE(strips.size(), 1);
               QCOMPARE(strips[0].destination, QRect(10, 20, 1, 5));
               // The packed data holds the column twice, while the destination stays one unit
               // wide, so the image keeps its size when drawn.
               QCOMPARE(strips[0].image, patternImage(1, 5).scaled(2, 5));
           });

    // Copying pixels is tinted by the current colours, so black and white must be set before the
    // image. Otherwise the red pen and blue background set here would colour it.
    QTest::newRow("background colour, and pixels copied untinted")
        << Drawing([](QPainter& p, PictRecorder&) {
               p.setBackground(QColor(kBlue));
               p.setPen(QColor(kRed));
               p.drawLine(0, 0, 5, 5);
               p.drawImage(QPoint(0, 0), patternImage(4, 4));
           })
        << Check([](const pict::Picture& picture) {
               // The full sequence is compared, as order is the point: the clip, both colours
               // before the line, then both reset before the pixels.
               QCOMPARE(codesOf(picture),
                        QList<quint16>({0x0001, 0x001B, 0x001A, 0x0022, 0x001A, 0x001B, 0x009A}));
               QCOMPARE(picture.ops[1].data, rgbData(kBlue));
               QCOMPARE(picture.ops[4].data, rgbData(qRgb(0, 0, 0)));
               QCOMPARE(picture.ops[5].data, rgbData(qRgb(255, 255, 255)));
           });

    QTest::newRow("text faces, the painter underlining its own text")
        << Drawing([](QPainter& p, PictRecorder& recorder) {
               QFont times(QStringLiteral("Times"), 10);
               times.setItalic(true);
               times.setUnderline(true);
               p.setFont(times);
               p.drawText(10, 20, QStringLiteral("a"));
               recorder.moveTo(10, 40);
               recorder.drawString("b");
           })
        << Check([](const pict::Picture& picture) {
               // Both texts share one font change, since only the face differs between them.
               QCOMPARE(opsOf(picture, 0x0003).size(), 1);
               QCOMPARE(pict::s16(opsOf(picture, 0x0003)[0].data, 0), 20);
               QList<int> faces;
               for (const pict::Op& op : opsOf(picture, 0x0004))
                   faces.append(quint8(op.data[0]));
               // 2 is italic and 6 is italic plus 4 for underline. The painter draws the line
               // under its own text, so recording that bit too would underline it twice; the
               // recorder's text has no such help and carries the bit.
               QCOMPARE(faces, QList<int>({2, 6}));
               QCOMPARE(opsOf(picture, 0x0028).size(), 2);
               // The painter's underline may arrive as a line or as a filled rectangle, and either
               // will do.
               QVERIFY(!pict::segments(picture).isEmpty() || !opsOf(picture, 0x0031).isEmpty());
           });

    // A text opcode carries a point but no angle, so turned text is kept as filled shapes of its
    // letters.
    QTest::newRow("rotated text is outlines, not text")
        << Drawing([](QPainter& p, PictRecorder&) {
               p.translate(100, 300);
               p.rotate(-90);
               p.drawText(0, 0, QStringLiteral("Current (pA)"));
           })
        << Check([](const pict::Picture& picture) {
               QVERIFY(!opsOf(picture, 0x0071).isEmpty());
               QVERIFY(!codesOf(picture).contains(0x0028));
           });

    // The pattern is dropped and the line is kept whole; splitting it into dashes would give many
    // segments here.
    QTest::newRow("dashed pen draws solid lines")
        << Drawing([](QPainter& p, PictRecorder&) {
               p.setPen(QPen(Qt::black, 1, Qt::DashLine));
               p.drawLine(0, 100, 500, 100);
           })
        << Check([](const pict::Picture& picture) {
               const QList<pict::Segment> lines = pict::segments(picture);
               QCOMPARE(lines.size(), 1);
               QCOMPARE(lines[0].from, QPoint(0, 100));
               QCOMPARE(lines[0].to, QPoint(500, 100));
           });

    QTest::newRow("NaN and empty geometry draw nothing")
        << Drawing([](QPainter& p, PictRecorder&) {
               // With a brush set, a shape let through by mistake would show up as a fill as well
               // as an outline.
               p.setBrush(Qt::red);
               p.drawLine(QPointF(0, 0), QPointF(qQNaN(), 5));
               p.drawRect(QRectF(qQNaN(), 0, 10, 10));
               p.drawEllipse(QRectF(5, 5, 0, 0));
               p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(qQNaN(), 1), QPointF(3, 3)}));
               p.drawImage(QPoint(0, 0), QImage());
               p.drawImage(QRectF(0, 0, 0, 0), patternImage(4, 4));
               // A clip that is no rectangle must not add a second clip opcode to the one at the
               // start.
               p.setClipRect(QRectF(qQNaN(), 0, 5, 5));
           })
        << Check([](const pict::Picture& picture) { QCOMPARE(codesOf(picture), QList<quint16>{0x0001}); });

    // The header and the end are not part of the operation list, so an untouched recording shows
    // just the clip.
    QTest::newRow("empty recording is header, clip and end")
        << Drawing([](QPainter&, PictRecorder&) {})
        << Check([](const pict::Picture& picture) { QCOMPARE(codesOf(picture), QList<quint16>{0x0001}); });
}

void TestPictRecording::boundaryCases()
{
    QFETCH(Drawing, draw);
    QFETCH(Check, check);
    const pict::Picture picture = record(draw);
    // Checked first, because after a read error the operations may be incomplete and the row's own
    // check would mislead.
    QVERIFY2(picture.error.isEmpty(), qPrintable(picture.error));
    QCOMPARE(picture.header.mid(0, 8), QByteArray::fromHex("0000 0000 0190 0258"));
    // A failed comparison in there returns from the function object alone. The test is marked as
    // failed by then, and nothing follows that would rely on it.
    check(picture);
}

void TestPictRecording::fixtureMatchesItsPngInAnotherReader()
{
    PictRecordingDevice device(QRect(0, 0, 400, 300), 72);
    QPainter painter(&device);
    drawFixture(painter, PictRecorder::of(&painter));
    painter.end();
    QImage png(400, 300, QImage::Format_RGB32);
    QPainter imagePainter(&png);
    // For a painter on an image of() gives the none() recorder, so the fixture draws its last text
    // with the painter.
    drawFixture(imagePainter, PictRecorder::of(&imagePainter));
    imagePainter.end();

    // Written before any skip, so the reference image is there for viewing even without a
    // converter.
    QVERIFY(png.save(buildTreeFile(QStringLiteral("pict-fixture.png"))));

    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        QSKIP("ImageMagick's convert is not installed; the fixture files are in the build tree");
    // Only a converter that cannot read a known-good picture is passed over; one that can must
    // read ours.
    const QImage known = convertedPict(convert, knownGoodPict(), QStringLiteral("pict-known-good"));
    if (known.isNull())
        QSKIP("convert cannot read PICT (no PICT support in this build)");
    QCOMPARE(known.size(), QSize(8, 2));
    // The samples lie near opposite ends and in different rows, so a mirrored or half-read picture
    // would not pass as known good.
    QCOMPARE(known.pixelColor(0, 1), QColor(Qt::red));
    QCOMPARE(known.pixelColor(7, 0), QColor(Qt::blue));
    QImage other = convertedPict(convert, device.fileBytes(), QStringLiteral("pict-fixture"));
    QVERIFY2(!other.isNull(), "convert reads PICT but not the recorded picture");
    // The size is compared first, so the sample points below lie inside both images.
    QCOMPARE(other.size(), png.size());
    other = other.convertToFormat(QImage::Format_RGB32);
    // ImageMagick renders only the pixel opcodes of a picture, so the samples lie in the image.
    for (const QPoint& offset : {QPoint(0, 0), QPoint(10, 5), QPoint(33, 12), QPoint(49, 19)}) {
        // The offsets include the first and the last pixel of the 50 x 20 image, so an error of
        // position or size shows at the corners.
        const QPoint at = kImageAt + offset;
        const QColor expected = png.pixelColor(at);
        const QColor seen = other.pixelColor(at);
        // A difference of up to 7 per channel is accepted as conversion loss; neighbouring columns
        // differ by at least 37 in red, so a shift by one column is still caught.
        QVERIFY2(std::abs(expected.red() - seen.red()) < 8 && std::abs(expected.green() - seen.green()) < 8
                     && std::abs(expected.blue() - seen.blue()) < 8,
                 qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
    }
}

QTEST_MAIN(TestPictRecording)
#include "tst_pictrecording.moc"
