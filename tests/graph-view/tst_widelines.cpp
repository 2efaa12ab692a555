// Wide polylines drawn segment by segment give the pixels of QPainter::drawLines.

#include "graph-view/WideLines.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegion>
#include <QTest>

#include <vector>

namespace {

// A trace-like line: columns of extremes joined left to right, with spikes, repeated points
// and a few coordinates far outside the image; every step-th column, steps of more than one
// as when a trace has fewer samples than the plot has columns.
QPolygon traceLine(quint32 seed, int columns, int height, int step = 1)
{
    // The generator is seeded, so one seed always gives the same line and a failing seed can be
    // drawn again by itself.
    QRandomGenerator random(seed);
    QPolygon line;
    // Neighbouring columns are joined by a slanted segment from the second point of one to the
    // first point of the next. With 150 columns and a step of 6, x runs 0, 6, up to 144, which
    // makes 25 columns with joins six pixels wide.
    for (int x = 0; x < columns; x += step) {
        // One value in ten each: 0 puts both points of the column in one place, 1 sends the second
        // point 30000 up or down, and 2 repeats the second point, which adds a segment of no
        // length. The other seven give an ordinary column.
        const int kind = random.bounded(10);
        int a = random.bounded(height);
        int b = kind == 0 ? a : random.bounded(height);
        if (kind == 1)
            b = random.bounded(2) ? -30000 : 30000;
        line << QPoint(x, a) << QPoint(x, b);
        if (kind == 2)
            line << QPoint(x, b);
    }
    return line;
}

// Renders the line on a white image in one of two ways and returns the image. The painter is set
// up identically for both, so a differing pixel can only come from the way the segments are drawn.
QImage drawn(const QPolygon& line, int width, const QPointF& shift, const QRegion& clip, bool segmentsByHand,
             bool antialiased, QImage::Format format, QSize size = QSize(160, 120))
{
    QImage image(size, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    // The clip is set in logical coordinates, so the translation has to come first for the clip to
    // move with the line. A shift of (7, -3) turns the clip (10, 5, 100, 90) into the pixels 17 to
    // 116 across and 2 to 91 down.
    painter.translate(shift);
    // An empty region stands for no clipping at all in the test rows, so the painter's clip is
    // then left unset.
    if (!clip.isEmpty())
        painter.setClipRegion(clip);
    // The pen keeps Qt's default square caps: every segment reaches half a width past its ends,
    // two pixels for a width of 4. Both ways of drawing have to reproduce these ends.
    painter.setPen(QPen(QColor(200, 0, 30), width));
    if (segmentsByHand) {
        wideLines::drawAsSegments(painter, line);
    } else {
        // The reference is a list of separate lines, not a polyline, so each segment has its own
        // caps and no join style applies. Starting at the second point gives n - 1 segments for n
        // points, and none for an empty line or a single point.
        QList<QLine> segments;
        for (qsizetype i = 1; i < line.size(); ++i)
            segments.append(QLine(line.at(i - 1), line.at(i)));
        painter.drawLines(segments);
    }
    return image;
}

} // namespace

// Each test builds a line from a seed, draws it both ways with drawn() and asks for identical
// images; no tolerance is allowed. The tests differ in the shape of the line and in the painter
// state and image format.
class TestWideLines : public QObject
{
    Q_OBJECT

private slots:
    void sameAsDrawLines_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<QRegion>("clip");
        QTest::addColumn<bool>("antialiased");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("step");
        const QImage::Format rgb = QImage::Format_RGB32;
        // Widths 2 to 7 take in even and odd pens, whose edges fall differently about the
        // whole-pixel coordinates of the line.
        for (int width = 2; width <= 7; ++width)
            QTest::addRow("width %d", width) << width << QPointF() << QRegion() << false << rgb << 1;
        QTest::newRow("shifted and clipped, even") << 4 << QPointF(7, -3) << QRegion(10, 5, 100, 90) << false << rgb << 1;
        QTest::newRow("shifted and clipped, odd") << 5 << QPointF(-2, 11) << QRegion(0, 20, 150, 60) << false << rgb << 1;
        QTest::newRow("clipped to two rectangles")
            << 6 << QPointF(3, 2) << (QRegion(0, 0, 70, 50) | QRegion(60, 40, 90, 75)) << false << rgb << 1;
        QTest::newRow("half-pixel shift") << 4 << QPointF(0.5, 0.5) << QRegion() << false << rgb << 1;
        QTest::newRow("antialiased") << 4 << QPointF() << QRegion() << true << rgb << 1;
        QTest::newRow("one pixel") << 1 << QPointF() << QRegion() << false << rgb << 1;
        QTest::newRow("premultiplied alpha")
            << 4 << QPointF(1, 0) << QRegion(5, 5, 140, 100) << false << QImage::Format_ARGB32_Premultiplied << 1;
        QTest::newRow("alpha, not premultiplied") << 4 << QPointF(0, 2) << QRegion() << false << QImage::Format_ARGB32 << 1;
        QTest::newRow("fewer points than columns") << 4 << QPointF(2, 1) << QRegion(4, 4, 150, 110) << false << rgb << 6;
        QTest::newRow("16-bit pixels") << 4 << QPointF() << QRegion() << false << QImage::Format_RGB16 << 1;
    }
    void sameAsDrawLines()
    {
        QFETCH(int, width);
        QFETCH(QPointF, shift);
        QFETCH(QRegion, clip);
        QFETCH(bool, antialiased);
        QFETCH(QImage::Format, format);
        QFETCH(int, step);
        // The same line is used for both images. A mismatch ends the test for this row at once, so
        // the message names the first seed that fails and later seeds are not tried.
        for (quint32 seed = 1; seed <= 8; ++seed) {
            const QPolygon line = traceLine(seed, 150, 120, step);
            const QImage expected = drawn(line, width, shift, clip, false, antialiased, format);
            const QImage actual = drawn(line, width, shift, clip, true, antialiased, format);
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
    }

    // Columns whose extremes differ by a pixel or two: whether a join lies within the vertical
    // segments of the columns near it is decided at its first and last row.
    void joinsBetweenNearlyEqualColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("4") << 4;
        QTest::newRow("6") << 6;
    }
    void joinsBetweenNearlyEqualColumns()
    {
        QFETCH(int, width);
        for (quint32 seed = 1; seed <= 40; ++seed) {
            QRandomGenerator random(seed);
            QPolygon line;
            for (int x = 0; x < 150; ++x) {
                // Tops lie in rows 30 to 33 and bottoms in 87 to 90. The random direction decides
                // the join: a column ending at 88 followed by one starting at 90 has a join of two
                // rows near the bottom, while two columns drawn in the same direction have a join
                // across nearly the full height.
                const int top = 30 + random.bounded(4);
                const int bottom = 90 - random.bounded(4);
                if (random.bounded(2))
                    line << QPoint(x, top) << QPoint(x, bottom);
                else
                    line << QPoint(x, bottom) << QPoint(x, top);
            }
            const QImage expected = drawn(line, width, QPointF(), QRegion(), false, false, QImage::Format_RGB32);
            const QImage actual = drawn(line, width, QPointF(), QRegion(), true, false, QImage::Format_RGB32);
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
    }

    // Columns with several vertical segments each, overlapping, touching or apart: their pixels
    // are written once per row whichever covers them.
    void severalSegmentsInAColumn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("width");
        QTest::newRow("one thread") << QSize(160, 120) << 4;
        QTest::newRow("threads") << QSize(1500, 1000) << 6;
    }
    void severalSegmentsInAColumn()
    {
        QFETCH(QSize, size);
        QFETCH(int, width);
        for (quint32 seed = 1; seed <= 3; ++seed) {
            QRandomGenerator random(seed);
            // Short segments there and back: the way back crosses each column again, its
            // segment overlapping, touching or apart from the first, or one row apart.
            const int columns = size.width() - 10;
            // Holds the lower end of the last segment placed in each column, which the way back
            // reads to place its own segment relative to the first.
            std::vector<int> there(size_t(columns), 0);
            QPolygon line;
            for (int i = 0; i < 2 * columns; ++i) {
                const bool back = i >= columns;
                // On the way back x falls from the last column to 0: with 150 columns, i = 150
                // gives 149 and i = 299 gives 0. The turning column is therefore visited twice in
                // a row.
                const int x = back ? 2 * columns - 1 - i : i;
                int y = random.bounded(size.height() - 20);
                const int gaps[] = {-2, 0, 1, 2};
                // With square caps, two segments meet when their ends are one width apart: for a
                // width of 4 and a first end at 50, a start at 54 makes both reach 52. The gap
                // then overlaps them by two rows, lets them touch, or parts them by one or two.
                if (back && random.bounded(2))
                    y = there[size_t(x)] + width + gaps[random.bounded(4)];
                const int lengths[] = {0, 1, width, 5};
                const int length = lengths[random.bounded(4)];
                line << QPoint(x, y) << QPoint(x, y + length);
                there[size_t(x)] = y + length;
            }
            const QImage expected = drawn(line, width, QPointF(2, 1), QRegion(), false, false, QImage::Format_RGB32, size);
            const QImage actual = drawn(line, width, QPointF(2, 1), QRegion(), true, false, QImage::Format_RGB32, size);
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
    }

    // Lines long enough in all to be shared out among threads, each in its own strip of columns.
    void sameAsDrawLinesOnThreads_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRegion>("clip");
        QTest::addColumn<int>("step");
        QTest::newRow("even") << 4 << QRegion() << 1;
        QTest::newRow("odd, clipped") << 5 << QRegion(30, 20, 1400, 900) << 1;
        QTest::newRow("wide, clipped to two rectangles")
            << 12 << (QRegion(0, 0, 700, 600) | QRegion(500, 400, 900, 600)) << 1;
        QTest::newRow("fewer points than columns") << 4 << QRegion(10, 10, 1480, 980) << 9;
    }
    void sameAsDrawLinesOnThreads()
    {
        QFETCH(int, width);
        QFETCH(QRegion, clip);
        QFETCH(int, step);
        // Together with the shift of (3, 4), columns up to 1449 land at x = 1452, still inside the
        // image, while some spikes run far beyond its top and bottom. A step of 9 leaves 162
        // columns.
        const QSize size(1500, 1000);
        for (quint32 seed = 1; seed <= 2; ++seed) {
            const QPolygon line = traceLine(seed, 1450, 1000, step);
            const QImage expected = drawn(line, width, QPointF(3, 4), clip, false, false, QImage::Format_RGB32, size);
            const QImage actual = drawn(line, width, QPointF(3, 4), clip, true, false, QImage::Format_RGB32, size);
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestWideLines)
#include "tst_widelines.moc"
