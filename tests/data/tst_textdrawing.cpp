/*
 * Paints symbols on a small grey image and reads the pixels back to check drawSymbol, then checks
 * the string width functions against QFontMetrics. The pixel tests draw around (40, 40) on a fresh
 * canvas and compare either the bounding box of the changed pixels or two chosen pixels. Where a
 * function has a partner ending in _data, that partner fills a table and the test runs once per
 * row, so column names and types must agree between the two.
 */
#include "data/TextDrawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

const QColor kBackground(200, 200, 200);

// Bounding box of every pixel that differs from the background.
QRect drawnBox(const QImage& image)
{
    // A default QRect is null, and uniting it with another rectangle yields that rectangle. The
    // first changed pixel therefore sets the box, and an untouched image returns a null box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != kBackground)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QImage canvas()
{
    QImage image(80, 80, QImage::Format_ARGB32);
    image.fill(kBackground);
    return image;
}

} // namespace

class TestTextDrawing : public QObject {
    Q_OBJECT
private slots:
    void symbolBoxGrowsWithSizeAndScale_data();
    void symbolBoxGrowsWithSizeAndScale();
    void symbolsAreFilledOrOpen_data();
    void symbolsAreFilledOrOpen();
    void painterPenAndBrushAreKept();
    void stringWidthMatchesFontMetrics_data();
    void stringWidthMatchesFontMetrics();
};

void TestTextDrawing::symbolBoxGrowsWithSizeAndScale_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("side");

    // The side is twice the half-width plus the centre pixel: size 3 gives 2 * 3 + 1 = 7. Size 0
    // still gives 3, so the half-width stays at least 1, and 3 * 2.5 = 7.5 goes up to 8, giving
    // 17.
    for (int code = 3; code <= 12; ++code) {
        QTest::addRow("code %d size 3", code) << code << 3 << 1.0 << 7;
        QTest::addRow("code %d size 0", code) << code << 0 << 1.0 << 3;
        QTest::addRow("code %d scale 2.5", code) << code << 3 << 2.5 << 17;
    }
    // The sizes 5 and 10 do not show in these sides. The point stays one pixel at scale 3, while
    // the dot's half-width is 1 at scale 0.3 and 2 at scale 2.
    QTest::newRow("point") << 1 << 5 << 3.0 << 1;
    QTest::newRow("dot at scale 0.3") << 2 << 10 << 0.3 << 3;
    QTest::newRow("dot at scale 2") << 2 << 10 << 2.0 << 5;
    // Side 0 marks codes that must leave the image untouched.
    QTest::newRow("code 0") << 0 << 3 << 1.0 << 0;
    QTest::newRow("code 13") << 13 << 3 << 1.0 << 0;
    QTest::newRow("negative code") << -1 << 3 << 1.0 << 0;
}

void TestTextDrawing::symbolBoxGrowsWithSizeAndScale()
{
    QFETCH(int, code);
    QFETCH(int, size);
    QFETCH(double, scale);
    QFETCH(int, side);
    QImage image = canvas();
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        drawSymbol(&painter, code, size, QColor(Qt::red), scale, 40, 40);
    }
    const QRect box = drawnBox(image);
    if (side == 0) {
        QVERIFY(box.isNull());
        return;
    }
    QCOMPARE(box.width(), side);
    QCOMPARE(box.height(), side);
    QCOMPARE(box.center(), QPoint(40, 40));
}

void TestTextDrawing::symbolsAreFilledOrOpen_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QColor>("centre");
    QTest::addColumn<QPoint>("outline");
    // Size 6 at scale 1 spans 34 to 46 on both axes, so the outline points lie on the outer edge:
    // top middle, side middle or corner, depending on the shape.
    const QPoint top(40, 34);
    QTest::newRow("circle") << 3 << QColor(Qt::red) << top;
    QTest::newRow("square") << 4 << QColor(Qt::red) << QPoint(34, 34);
    QTest::newRow("diamond") << 5 << QColor(Qt::red) << top;
    QTest::newRow("triangle") << 6 << QColor(Qt::red) << top;
    QTest::newRow("open circle") << 7 << QColor(Qt::white) << top;
    QTest::newRow("open square") << 8 << QColor(Qt::white) << QPoint(46, 46);
    QTest::newRow("open diamond") << 9 << QColor(Qt::white) << QPoint(34, 40);
    QTest::newRow("open triangle") << 10 << QColor(Qt::white) << QPoint(46, 46);
    QTest::newRow("plus") << 11 << QColor(Qt::black) << top;
    QTest::newRow("cross") << 12 << QColor(Qt::black) << QPoint(34, 46);
}

void TestTextDrawing::symbolsAreFilledOrOpen()
{
    QFETCH(int, code);
    QFETCH(QPoint, outline);
    QImage image = canvas();
    {
        QPainter painter(&image);
        drawSymbol(&painter, code, 6, QColor(Qt::red), 1.0, 40, 40);
    }
    // QTEST fetches the expected colour from its column, which is why no QFETCH names it.
    QTEST(image.pixelColor(40, 40), "centre");
    // The outline is black whatever the colour.
    QCOMPARE(image.pixelColor(outline), QColor(Qt::black));
}

void TestTextDrawing::painterPenAndBrushAreKept()
{
    QImage image = canvas();
    QPainter painter(&image);
    const QPen pen(QColor(Qt::green), 3, Qt::DashLine);
    const QBrush brush(QColor(Qt::blue), Qt::CrossPattern);
    painter.setPen(pen);
    painter.setBrush(brush);
    // Codes 0 and 13 draw nothing but must leave the painter's state alone as well.
    for (int code = 0; code <= 13; ++code) {
        drawSymbol(&painter, code, 4, QColor(Qt::red), 1.5, 20, 20);
        QCOMPARE(painter.pen(), pen);
        QCOMPARE(painter.brush(), brush);
    }
    drawSymbol(nullptr, 4, 4, QColor(Qt::red), 1.0, 20, 20);
}

void TestTextDrawing::stringWidthMatchesFontMetrics_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("word") << "Current (pA)";
    QTest::newRow("tabs") << "a\tbb\tccc";
    QTest::newRow("empty") << "";
}

void TestTextDrawing::stringWidthMatchesFontMetrics()
{
    QFETCH(QString, text);
    QImage image = canvas();
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPointSize(13);
    painter.setFont(font);
    // Passing the image gives the metrics the same resolution as the painter working on it.
    const QFontMetrics metrics(painter.font(), &image);
    QCOMPARE(stringWidth(&painter, text), metrics.boundingRect(QRect(), 0, text).width());
    QCOMPARE(stringWidth_ExpandedTabs(&painter, text),
             metrics.boundingRect(QRect(), Qt::TextExpandTabs, text).width());
    QCOMPARE(stringWidth(nullptr, text), 0);
}

QTEST_MAIN(TestTextDrawing)
#include "tst_textdrawing.moc"
