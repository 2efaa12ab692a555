/*
 * Feeds fixed points and rectangles to the WindowGeometry functions and compares the results with
 * pixel values worked out by hand, without showing a window. The slots ending in _data fill
 * tables, and Qt Test runs the slot of the matching name once for each row, which reads its row
 * with QFETCH. Positions flow from the stagger step into the on-screen correction, and the
 * expected values fix both the order of these steps and their rounding at the edges. QRect counts
 * its right and bottom edges as inside, so an area from (5, 5) to (1879, 1169) is 1875 wide and
 * 1165 high.
 */
#include "framework/WindowGeometry.h"

#include <QTest>

using namespace WindowGeometry;

// The placement arithmetic of the window manager: staggering, wrapping and
// keeping frames on screen.
class TestWindowGeometry : public QObject
{
    Q_OBJECT

private:
    // Places `count` windows of `size` as the window manager does, starting from
    // `start`, with frames `decoration` larger than their clients.
    static QList<QPoint> place(QPoint start, const QSize& size, const QRect& area, const QSize& decoration,
                               int count)
    {
        QList<QPoint> frames;
        QPoint next = start;
        for (int i = 0; i < count; ++i) {
            // The next step starts from the raw staggered position, not from the corrected frame
            // position, so a window that was pulled on screen does not shift the ones after it.
            next = nextStaggeredPosition(next, size, area);
            const Placement p = keepOnscreen(QRect(next, size + decoration), size, area);
            frames.append(p.framePosition);
        }
        return frames;
    }

private slots:
    void firstWindowsStepTwentyPixels_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<QPoint>>("expected");

        // Separate windows: the start is the screen's corner plus the margins,
        // that is the usable area's corner.
        const QRect screen(0, 0, 1920, 1200);
        const QRect usable = usableScreen(screen, 5, 5, 40, 30);
        QTest::newRow("separate windows")
            << usable.topLeft() << usable
            << QList<QPoint>{usable.topLeft() + QPoint(20, 20), usable.topLeft() + QPoint(40, 40),
                             usable.topLeft() + QPoint(60, 60)};
        const QRect shiftedScreen(100, 50, 2560, 1440);
        const QRect shiftedUsable = usableScreen(shiftedScreen, 5, 5, 40, 30);
        // The usable corner is (105, 55), the screen's corner plus 5 each way, so the first step
        // of 20 gives (125, 75).
        QTest::newRow("screen not at origin")
            << shiftedUsable.topLeft() << shiftedUsable
            << QList<QPoint>{QPoint(125, 75), QPoint(145, 95), QPoint(165, 115)};
        // Single main window: the start is (-8, -8) in the workspace.
        QTest::newRow("workspace") << QPoint(-8, -8) << usableWorkspace(QSize(1800, 1100))
                                   << QList<QPoint>{QPoint(12, 12), QPoint(32, 32), QPoint(52, 52)};
    }

    void firstWindowsStepTwentyPixels()
    {
        QFETCH(QPoint, start);
        QFETCH(QRect, area);
        QFETCH(QList<QPoint>, expected);
        QCOMPARE(place(start, QSize(460, 530), area, QSize(4, 24), 3), expected);
    }

    void usableAreasShrinkByMarginsAndInset()
    {
        // Right edge 1919 less 40 is 1879, and bottom edge 1199 less 30 is 1169; the last two
        // arguments come off the far edges.
        QCOMPARE(usableScreen(QRect(0, 0, 1920, 1200), 5, 5, 40, 30), QRect(QPoint(5, 5), QPoint(1879, 1169)));
        QCOMPARE(usableWorkspace(QSize(800, 600)), QRect(QPoint(4, 4), QPoint(795, 595)));
    }

    void staggerWrapsAtTheAreasWidthAndHeight_data()
    {
        QTest::addColumn<QPoint>("last");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("expected");

        const QSize size(460, 530);
        // The test uses the area's width and height, not its right and bottom.
        const QRect area(100, 100, 1000, 800);
        QTest::newRow("fits") << QPoint(500, 200) << area << QPoint(520, 220);
        // 520 + 20 + 460 is exactly 1000, and equality with the area's width still counts as
        // fitting.
        QTest::newRow("x plus width just fits") << QPoint(520, 200) << area << QPoint(540, 220);
        // One pixel more gives 1001 and wraps. The restart point is the area's corner less 8 in
        // both directions, here (92, 92).
        QTest::newRow("x plus width too wide") << QPoint(521, 200) << area << QPoint(92, 92);
        // 251 + 20 + 530 is 801, over the height of 800. Running out of height alone also resets
        // x.
        QTest::newRow("y plus height too tall") << QPoint(200, 251) << area << QPoint(92, 92);
        // Inside the area by its edges, but past its width: still wraps.
        QTest::newRow("compared with width, not right edge") << QPoint(600, 200) << area << QPoint(92, 92);
    }

    void staggerWrapsAtTheAreasWidthAndHeight()
    {
        QFETCH(QPoint, last);
        QFETCH(QRect, area);
        QFETCH(QPoint, expected);
        QCOMPARE(nextStaggeredPosition(last, QSize(460, 530), area), expected);
    }

    void wrappedWindowIsPulledInsideAndTheNextStepsFromTheRestart()
    {
        const QRect area(10, 20, 600, 700);
        const QSize size(460, 530);
        const QSize decoration(4, 24);

        // 200 + 20 + 460 is 680, wider than 600, so the position restarts at (10 - 8, 20 - 8).
        const QPoint wrapped = nextStaggeredPosition(QPoint(200, 200), size, area);
        QCOMPARE(wrapped, QPoint(2, 12));
        const Placement pulled = keepOnscreen(QRect(wrapped, size + decoration), size, area);
        QCOMPARE(pulled.framePosition, area.topLeft());
        QCOMPARE(pulled.clientSize, size);
        // Stepping from (2, 12) gives (22, 32); stepping from the pulled position (10, 20) would
        // give (30, 40).
        QCOMPARE(nextStaggeredPosition(wrapped, size, area), QPoint(22, 32));
    }

    void keepOnscreenCases_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("clientAfter");

        // U = (100, 50)..(1099, 849); decorations 6 wide and 26 high, so
        // R = 1105 and B = 875.
        const QSize client(400, 300);
        // The frame is 406 by 326. At x = 700 its right edge is 700 + 406 - 1 = 1105, which is R,
        // so 700 is the largest x left unchanged.
        const QSize frame = client + QSize(6, 26);
        QTest::newRow("inside") << QRect(QPoint(200, 100), frame) << client << QPoint(200, 100) << client;
        QTest::newRow("left of the area") << QRect(QPoint(40, 100), frame) << client << QPoint(100, 100) << client;
        QTest::newRow("above the area") << QRect(QPoint(200, -30), frame) << client << QPoint(200, 50) << client;
        QTest::newRow("right past R") << QRect(QPoint(900, 100), frame) << client << QPoint(700, 100) << client;
        QTest::newRow("right edge on R") << QRect(QPoint(700, 100), frame) << client << QPoint(700, 100) << client;
        QTest::newRow("below B") << QRect(QPoint(200, 700), frame) << client << QPoint(200, 550) << client;
        QTest::newRow("past both corners") << QRect(QPoint(1000, 800), frame) << client << QPoint(700, 550)
                                           << client;
        // Right edge lands on R, then the window is cut from the left.
        QTest::newRow("wider than the area") << QRect(QPoint(300, 100), QSize(1206, 326)) << QSize(1200, 300)
                                             << QPoint(100, 100) << QSize(1000, 300);
        // The bottom edge first moves up to B, which puts the top at 875 - 926 + 1 = -50. Moving
        // the top to 50 then cuts 100 pixels, and the client shrinks from 900 to 800.
        QTest::newRow("taller than the area") << QRect(QPoint(200, 100), QSize(406, 926)) << QSize(400, 900)
                                              << QPoint(200, 50) << QSize(400, 800);
    }

    void keepOnscreenCases()
    {
        QFETCH(QRect, frame);
        QFETCH(QSize, client);
        QFETCH(QPoint, position);
        QFETCH(QSize, clientAfter);

        const QRect area(QPoint(100, 50), QPoint(1099, 849));
        const Placement p = WindowGeometry::keepOnscreen(frame, client, area);
        QCOMPARE(p.framePosition, position);
        QCOMPARE(p.clientSize, clientAfter);
    }

    void modeSwitchPositionsKeepTheEighteenAndFourPixelRule()
    {
        const QRect usable(QPoint(5, 5), QPoint(1879, 1169));
        // x gains the area's left edge, 12 + 5; y gains its top edge and 18 more, 12 + 5 + 18 =
        // 35.
        QCOMPARE(screenPositionFromWorkspace(QPoint(12, 12), usable), QPoint(17, 35));
        // y loses the top edge less 4, so 25 - (5 - 4) = 24. The two conversions are not inverses:
        // going to the workspace and back leaves x unchanged but adds 22 to y.
        QCOMPARE(workspacePositionFromScreen(QPoint(25, 25), usable), QPoint(20, 24));
    }
};

// The guiless main creates only a QCoreApplication, which is enough for QRect and QPoint
// arithmetic and lets the tests run without a display.
QTEST_GUILESS_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
