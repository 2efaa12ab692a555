// The geometry of axes as plain functions: tick candidates, the panel's axis layout, the
// decision about a group's own ticks, unit texts, scale-bar and event-marker places.

#include "graph-view/AxisGeometry.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// NaN makes every ordered comparison false, so a guard written as "interval <= 0" would let it
// through. The NaN rows below pin down the answer for that case.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Power and suffix are assigned after the parse, so the arguments win over whatever
// extractFromString() left in those fields.
SIUnits unitsOf(const QString& prefixAndUnit, short power, const QString& suffix = {})
{
    SIUnits units;
    units.extractFromString(prefixAndUnit);
    units.power = power;
    units.suffix = suffix;
    return units;
}

// The baseline panel for the layout tests, which differ in height and then change single fields.
// Fields not set here keep the defaults of AxisLayoutInput. The plot ends at column 60 + 320 = 380
// of 400.
AxisLayoutInput panelOf(int height)
{
    AxisLayoutInput in;
    in.width = 400;
    in.height = height;
    in.titlePoints = 12;
    in.labelPoints = 12;
    in.plotLeft = 60;
    in.plotWidth = 320;
    in.xAxisHeight = 30;
    return in;
}

} // namespace

// QTest::addColumn() and QFETCH carry values through the meta-type system, so both types must be
// declared, at global scope and before their first use in the class below.
Q_DECLARE_METATYPE(TickRequest)
Q_DECLARE_METATYPE(SIUnits)

class AxisGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot named x_data() first and then calls x() once for each row it added, so
    // the pair must keep matching names and column names. In the first row the value -4 lands at
    // -4 x 100 / 10 = -40 px.
    void linearCandidates_data()
    {
        QTest::addColumn<TickRequest>("request");
        QTest::addColumn<double>("firstValue");
        QTest::addColumn<int>("firstPosition");
        QTest::addColumn<QList<double>>("majors");   // the majors among the first 12 values

        // Y offset: k = round(0 / 1 - 4.00001) = -4; majors every 5.
        QTest::newRow("Y offset") << TickRequest{0, 10, 1, 5, 100, false, kYTickOffset} << -4.0 << -40
                                  << QList<double>{0, 5};
        // X offset: k = round(10 / 2 - 2.00001) = 3.
        QTest::newRow("X offset") << TickRequest{10, 30, 2, 10, 200, false, kXTickOffset} << 6.0 << -40
                                  << QList<double>{10, 20};
        // Majors by the 1e-4 test, so 0.1 steps that are not exact still count.
        QTest::newRow("decimal steps") << TickRequest{0, 1, 0.1, 0.5, 100, false, kYTickOffset} << -0.4 << -40
                                       << QList<double>{0, 0.5};
        // Far from zero: the indexes are beyond 32 bits.
        QTest::newRow("seconds since an epoch")
            << TickRequest{1.7e9, 1.7e9 + 0.01, 0.001, 0.005, 100, false, kXTickOffset} << 1.7e9 - 0.002 << -20
            << QList<double>{1.7e9, 1.7e9 + 0.005};
    }

    // Candidates start before the visible range and run to a fixed count, so whoever uses them has
    // to clip by position. The test checks the start, the rising order, which values are major,
    // and one position further in.
    void linearCandidates()
    {
        QFETCH(TickRequest, request);
        QFETCH(double, firstValue);
        QFETCH(int, firstPosition);
        QFETCH(QList<double>, majors);

        const QList<TickCandidate> ticks = tickCandidates(request);
        // The full count comes back however few values the range holds: the first row spans only 0
        // to 10.
        QCOMPARE(ticks.size(), kMaximumTickCandidates);
        QVERIFY(qFuzzyCompare(ticks.first().value, firstValue));
        QCOMPARE(ticks.first().position, firstPosition);
        QList<double> found;
        for (int i = 0; i < 12; ++i) {
            // At i = 0 the index is held at 0 and the value is compared with itself, which is
            // false; the "i == 0" part lets that pass.
            QVERIFY(ticks.at(i).value > ticks.at(std::max(i - 1, 0)).value || i == 0);
            if (ticks.at(i).major)
                found.append(ticks.at(i).value);
        }
        // A failed QCOMPARE returns from the slot, so the loop below cannot index past the end of
        // majors.
        QCOMPARE(found.size(), majors.size());
        // The tolerance is absolute because one expected major is 0, where a relative comparison
        // is useless. It must also stay above the spacing of doubles near 1.7e9, about 2.4e-7.
        for (int i = 0; i < found.size(); ++i)
            QVERIFY2(std::fabs(found.at(i) - majors.at(i)) < 1e-6, qPrintable(QString::number(found.at(i), 'g', 17)));
        // Positions follow round((v - S) n / (D - S)).
        const TickCandidate& t = ticks.at(7);
        // In the first row index 7 is the value -4 + 7 = 3, at 3 x 100 / 10 = 30 px. floor(x +
        // 0.5) rounds halves upward on both sides of zero, unlike a plain cast, which cuts towards
        // zero.
        QCOMPARE(t.position, int(std::floor((t.value - request.start) * request.pixels
                                            / (request.end - request.start) + 0.5)));
    }

    // Rows that stop after the pixel count leave the log flag and the offset at their defaults.
    void unusableRequestsGiveNothing_data()
    {
        QTest::addColumn<TickRequest>("request");
        QTest::newRow("zero interval") << TickRequest{0, 10, 0, 5, 100};
        QTest::newRow("negative interval") << TickRequest{0, 10, -1, 5, 100};
        QTest::newRow("NaN interval") << TickRequest{0, 10, kNaN, 5, 100};
        QTest::newRow("infinite interval") << TickRequest{0, 10, kInf, 5, 100};
        QTest::newRow("empty range") << TickRequest{3, 3, 1, 5, 100};
        QTest::newRow("reversed range") << TickRequest{10, 0, 1, 5, 100};
        QTest::newRow("NaN range") << TickRequest{kNaN, 10, 1, 5, 100};
        // The zero intervals are not what rules out the two log rows: logarithmicDecades() passes
        // zeros as well and gets a full list. The start is the reason, since zero and negative
        // numbers have no logarithm.
        QTest::newRow("log from zero") << TickRequest{0, 100, 0, 0, 100, true};
        QTest::newRow("log from below zero") << TickRequest{-1, 100, 0, 0, 100, true};
    }

    void unusableRequestsGiveNothing()
    {
        QFETCH(TickRequest, request);
        QVERIFY(tickCandidates(request).isEmpty());
    }

    // The range 2 to 2000 is three decades over 300 px, so 100 px each. With nine values per
    // decade, index 0 is 0.1, index 9 is 1, index 18 is 10 and index 19 is 20. Only m = 1 is
    // major.
    void logarithmicDecades()
    {
        // From 10^round(log10 2 - 1.00001) = 0.1; m = 1 .. 9 in each decade.
        const QList<TickCandidate> ticks = tickCandidates({2, 2000, 0, 0, 300, true});
        QCOMPARE(ticks.size(), kMaximumTickCandidates);
        QCOMPARE(ticks.at(0).value, 0.1);
        QVERIFY(ticks.at(0).major);
        QVERIFY(!ticks.at(1).major);
        QVERIFY(qFuzzyCompare(ticks.at(9).value, 1.0));
        QVERIFY(ticks.at(9).major);
        // 20 lies one decade of 100 pixels above 2.
        QCOMPARE(ticks.at(19).value, 20.0);
        QCOMPARE(ticks.at(19).position, 100);
    }

    // The limits differ by one case: a quotient of exactly 100 is already too many for the axis
    // but still allowed for the grid. Zero and NaN intervals count as too many for both, so
    // neither is drawn from them.
    void tooManyTicksForAxisAndGrid_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("interval");
        QTest::addColumn<bool>("axis");
        QTest::addColumn<bool>("grid");
        QTest::newRow("99 intervals") << 99.0 << 1.0 << false << false;
        QTest::newRow("exactly 100") << 100.0 << 1.0 << true << false;
        QTest::newRow("101") << 101.0 << 1.0 << true << true;
        QTest::newRow("zero interval") << 10.0 << 0.0 << true << true;
        QTest::newRow("NaN interval") << 10.0 << kNaN << true << true;
    }

    void tooManyTicksForAxisAndGrid()
    {
        QFETCH(double, span);
        QFETCH(double, interval);
        QFETCH(bool, axis);
        QFETCH(bool, grid);
        QCOMPARE(tooManyTicks(span, interval, false), axis);
        // The third argument selects the grid's limit instead of the axis's.
        QCOMPARE(tooManyTicks(span, interval, true), grid);
    }

    // Manual ticks survive only when the minor interval is large against the span: 100 / 10 = 10
    // drops them, 100 / 95 = 1.05 keeps them. Both intervals must also be usable.
    void manualTicks_data()
    {
        QTest::addColumn<bool>("autoTicks");
        QTest::addColumn<double>("minor");
        QTest::addColumn<double>("major");
        QTest::addColumn<double>("span");
        QTest::addColumn<bool>("kept");
        QTest::newRow("automatic ticks") << true << 95.0 << 190.0 << 100.0 << false;
        QTest::newRow("10 over 100") << false << 10.0 << 50.0 << 100.0 << false;
        QTest::newRow("95 over 100") << false << 95.0 << 190.0 << 100.0 << true;
        QTest::newRow("zero minor") << false << 0.0 << 190.0 << 100.0 << false;
        QTest::newRow("zero major") << false << 95.0 << 0.0 << 100.0 << false;
        // A NaN span keeps the ticks, while the NaN minor interval in the next row drops them.
        // Rewriting the comparison in its negated form would swap the result here.
        QTest::newRow("NaN quotient") << false << 95.0 << 190.0 << kNaN << true;
        QTest::newRow("NaN interval") << false << kNaN << 190.0 << 100.0 << false;
    }

    void manualTicks()
    {
        QFETCH(bool, autoTicks);
        QFETCH(double, minor);
        QFETCH(double, major);
        QFETCH(double, span);
        QFETCH(bool, kept);
        QCOMPARE(keepManualTicks(autoTicks, minor, major, span), kept);
    }

    // Powers 0 and 1 produce no power text. Any suffix follows the power, and the brackets appear
    // only when there are both a title and units.
    void unitTexts_data()
    {
        QTest::addColumn<SIUnits>("units");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("wholeTitle");
        QTest::addColumn<QString>("power");
        QTest::addColumn<QString>("label");   // of the value 5

        QTest::newRow("plain") << unitsOf("mV", 1) << "Vm" << "Vm (mV)" << "" << "5 mV";
        QTest::newRow("power 0") << unitsOf("mV", 0) << "Vm" << "Vm (mV)" << "" << "5 mV";
        QTest::newRow("power 2") << unitsOf("m", 2) << "Area" << "Area (m2)" << "2" << "5 m2";
        QTest::newRow("power -1 with suffix") << unitsOf("s", -1, "/cell") << "Rate" << "Rate (s-1/cell)" << "-1"
                                              << "5 s-1/cell";
        QTest::newRow("power 2, no title") << unitsOf("m", 2) << "" << "m2" << "2" << "5 m2";
        QTest::newRow("no units") << SIUnits() << "Count" << "Count" << "" << "5";
    }

    void unitTexts()
    {
        QFETCH(SIUnits, units);
        QFETCH(QString, title);
        QFETCH(QString, wholeTitle);
        QFETCH(QString, power);
        QFETCH(QString, label);

        const UnitText t = titleWithUnits(title, units);
        QCOMPARE(t.whole(), wholeTitle);
        QCOMPARE(t.power, power);
        // The text splits into pieces only when there is a power to raise; whole() gives the same
        // text on one line, which is what the rows compare.
        QCOMPARE(t.threePieces(), !power.isEmpty());
        // Without a title the units stand alone, as in "m2", so there is no bracket to look for.
        if (t.threePieces() && !title.isEmpty())
            QVERIFY(t.tail.endsWith(QLatin1Char(')')));   // the ")" after the raised power
        QCOMPARE(valueWithUnits(QStringLiteral("5"), units).whole(), label);
    }

    void axisLayout()
    {
        // A 40-px panel with a 30-px strip carrying the X axis keeps a 5-px plot.
        AxisLayoutInput tiny = panelOf(40);
        tiny.titleWidth = 40;
        AxisLayout small = layOutAxes(tiny);
        QCOMPARE(small.plot.height(), 5);
        QCOMPARE(small.labelPoints, 6);
        QCOMPARE(small.titlePoints, 6);   // a title too wide for 10 px shrinks to 6
        QCOMPARE(small.yAxis.height(), 4);

        // With no X axis the strip below the plot is 10 px high, not the 30 px of xAxisHeight.
        AxisLayoutInput in = panelOf(300);
        in.hasXAxis = false;
        in.titleWidth = 10;
        const AxisLayout layout = layOutAxes(in);
        // Top = round(0.6 x 12) = 7; plot top row 7 + 8; bottom 7 + 3.
        QCOMPARE(layout.yAxis, QRect(1, 15, 60, 300 - 10 - 15 - 5));
        // The plot starts one row above the Y axis and ends on the same row. Here the axis covers
        // rows 15 to 284 and the plot 14 to 284, hence the one extra pixel of height.
        QCOMPARE(layout.plot, QRect(61, 14, 320, layout.yAxis.height() + 1));
        // QRect::bottom() is the last row inside the rectangle, so the next strip starts at bottom
        // + 1: rows 285 to 294 here.
        QCOMPARE(layout.xAxis.top(), layout.yAxis.bottom() + 1);
        QCOMPARE(layout.xAxis.bottom(), 300 - 6);
    }

    // All three margins come from 12-point text: 7.2 gives 7, 15.6 gives 16 and 19.2 gives 19. A
    // turned title needs room only for half a label; a title above needs its own height, and more
    // for a raised power.
    void axisLayoutTopMargin_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("power");
        QTest::addColumn<int>("top");
        QTest::newRow("turned title: 0.6 x label") << true << false << 7;
        QTest::newRow("title above: 1.3 x title") << false << false << 16;
        QTest::newRow("title above with a power: 1.6 x title") << false << true << 19;
    }

    void axisLayoutTopMargin()
    {
        QFETCH(bool, vertical);
        QFETCH(bool, power);
        QFETCH(int, top);
        AxisLayoutInput in = panelOf(400);
        // Automatic adjustment could change the 12 points on which the expected margins rest.
        in.autoAdjust = false;
        in.verticalTitles = vertical;
        in.unitsWithPower = power;
        QCOMPARE(layOutAxes(in).yAxis.top(), top + 8);
    }

    void fontsShrinkNeverBelowSixAndFreezeForOutput()
    {
        AxisLayoutInput in = panelOf(90);   // avail 30: k = 5
        in.verticalTitles = false;
        AxisLayout layout = layOutAxes(in);
        QCOMPARE(layout.titlePoints, 6);
        QCOMPARE(layout.labelPoints, 6);

        in.height = 110;                     // avail 50: k = (50 - 10) / 4 - 2 = 8
        layout = layOutAxes(in);
        QCOMPARE(layout.titlePoints, 8);
        QCOMPARE(layout.labelPoints, 8);

        // For output the kept sizes are returned as they are, although the unchanged height of 110
        // would still give 8.
        in.drawingForOutput = true;
        in.keptTitlePoints = 11;
        in.keptLabelPoints = 10;
        layout = layOutAxes(in);
        QCOMPARE(layout.titlePoints, 11);
        QCOMPARE(layout.labelPoints, 10);
    }

    // One input is changed step by step, so each block inherits the fields set before it and the
    // order of the blocks matters. The plot covers columns 60 to 359 and rows 10 to 209, as
    // QRect's right and bottom are inclusive.
    void scaleBars()
    {
        ScaleBarInput in;
        in.plot = QRect(60, 10, 300, 200);
        in.xShown = in.yShown = true;
        in.xLength = 40;
        in.yLength = 30;
        in.thickness = 1;
        in.fontPixels = 12;
        in.yLabelWidth = 25;
        in.xLabelWidth = 20;
        in.yRect = QRect(100, 50, 8, 30);
        in.xRect = QRect(0, 0, 40, 8);

        // Free: each from its own rectangle, kept in the plot; a 1-px bar gets an 8-px grip.
        ScaleBarPlacement placed = placeScaleBars(in);
        QCOMPARE(placed.yRect, QRect(100, 50, 8, 30));
        // The X bar's own rectangle starts at (0, 0), outside the plot, and is moved to the plot's
        // corner.
        QCOMPARE(placed.xRect, QRect(60, 10, 40, 8));
        QCOMPARE(placed.yLabel, QPoint(100 + 1 + 4, 50 + (30 + 12) / 2));
        QCOMPARE(placed.xLabel, QPoint(60 + (40 - 20) / 2, 10 + 1 + 12));

        // Far outside: pulled back with room for the label.
        in.yRect.moveTo(5000, 5000);
        in.xRect.moveTo(-5000, 5000);
        placed = placeScaleBars(in);
        // In numbers, the Y bar goes to (359 - 1 - 25, 209 - 30) = (333, 179): bar thickness and
        // label width are reserved on the right. The X bar below reserves a line of text and lands
        // on row 209 - 1 - 12 = 196.
        QCOMPARE(placed.yRect.topLeft(), QPoint(in.plot.right() - 1 - 25, in.plot.bottom() - 30));
        QCOMPARE(placed.xRect.topLeft(), QPoint(in.plot.left(), in.plot.bottom() - 1 - 12));

        // Locked: the X bar hangs on the Y bar's foot, ending at its column.
        in.locked = true;
        // in.xRect still holds its place far outside, which no longer matters: while locked and
        // not dragging X, the Y bar leads. The X bar runs from 200 + 4 - 40 = 164 to 203, the last
        // column of the Y bar.
        in.thickness = 4;
        in.yRect = QRect(200, 60, 8, 30);
        placed = placeScaleBars(in);
        QCOMPARE(placed.yRect.topLeft(), QPoint(200, 60));
        QCOMPARE(placed.xRect.topLeft(), QPoint(200 + 4 - 40, 60 + 30 - 4));
        QCOMPARE(placed.xRect.right(), placed.yRect.left() + 4 - 1);

        // Locked from a corner or pushed out below: the whole L and the X label stay in the plot.
        for (const QPoint corner : {QPoint(0, 0), QPoint(5000, 5000)}) {
            // The X bar reaches 36 px left of the Y bar, so from the top left corner the Y bar
            // cannot go further left than column 96. On the right its label limits it to 359 - 4 -
            // 25 = 330.
            in.yRect = QRect(corner, QSize(8, 30));
            placed = placeScaleBars(in);
            QVERIFY2(placed.xRect.left() >= in.plot.left(), qPrintable(QString::number(placed.xRect.left())));
            QVERIFY(placed.yRect.left() + 4 + 25 <= in.plot.right());
            QVERIFY(placed.xLabel.x() >= in.plot.left());
            QVERIFY(placed.xLabel.y() <= in.plot.bottom());
            QCOMPARE(placed.xRect.right(), placed.yRect.left() + 4 - 1);
        }
        // The input still holds the last corner of the loop, (5000, 5000), so the label's baseline
        // rests exactly on the plot's last row.
        QCOMPARE(placeScaleBars(in).xLabel.y(), in.plot.bottom());

        // Dragging the X bar: the Y bar follows it.
        in.draggingX = true;
        // The roles are now reversed and in.yRect, still far outside, is ignored. The X bar ends
        // at column 120 + 40 - 1 = 159, so the Y bar's left is 156 and its top 124.
        in.xRect = QRect(120, 150, 40, 8);
        placed = placeScaleBars(in);
        QCOMPARE(placed.xRect.topLeft(), QPoint(120, 150));
        QCOMPARE(placed.yRect.topLeft(), QPoint(159 - 4 + 1, 150 + 4 - 30));

        // A bar that is not shown keeps its rectangle.
        in.yShown = false;
        // The hidden bar comes back at (5000, 5000), not pulled into the plot, even though locking
        // and dragging are still on.
        placed = placeScaleBars(in);
        QCOMPARE(placed.yRect, in.yRect);
    }

    // Positions are sample numbers: 10 x 0.5 = 5 on the X axis, which column() turns into pixel
    // 10. Sample 5 gives 2.5, before xMin = 4, and is skipped; samples 10, 20 and 30 remain.
    void eventMarkers()
    {
        EventMarkerInput in;
        in.positions = {10, -3, 20, 30, 2000000000, 5};
        in.notes = {QStringLiteral("first"), QStringLiteral("x"), QStringLiteral("third")};
        in.sampleInterval = 0.5;
        in.xMin = 4;
        in.xMax = 100;
        in.lineTop = 30;
        in.fontPixels = 12;   // q = 3
        in.cascade = true;
        in.column = [](double x) { return int(x * 2); };

        const QList<EventMark> marks = placeEventMarkers(in);
        QCOMPARE(marks.size(), 3);   // negative, huge and before the range skipped
        QCOMPARE(marks.at(0).text, QStringLiteral("1"));
        QCOMPARE(marks.at(0).number, QPoint(10 - 3, 27));
        QCOMPARE(marks.at(0).note, QPoint(10 - 3 + 12, 27));
        // Numbers and notes go by the place in the original list, not among the marks shown.
        // Sample 20 is the third entry, so it is "3" with the third note, although the second was
        // skipped.
        QCOMPARE(marks.at(1).text, QStringLiteral("3"));
        QCOMPARE(marks.at(1).noteText, QStringLiteral("third"));
        // The cascade also counts skipped events: the third entry sits two lines of 12 + 3 px
        // lower, at 27 + 30 = 57.
        QCOMPARE(marks.at(1).note.y() - marks.at(0).note.y(), 2 * (12 + 3));
        // The notes list is shorter than the positions: an empty note.
        QCOMPARE(marks.at(2).noteText, QString());

        in.cascade = false;
        QCOMPARE(placeEventMarkers(in).at(1).note.y(), 27);
    }

    // stepRange() changes both ends in place, so they are reset between the calls. Narrowing takes
    // a quarter of the span off each end and widening adds half of it, so the span halves or
    // doubles around the same centre.
    void rangeSteps()
    {
        double min = 0;
        double max = 100;
        stepRange(min, max, false);
        QCOMPARE(min, 25.0);
        QCOMPARE(max, 75.0);
        min = 0;
        max = 100;
        stepRange(min, max, true);
        QCOMPARE(min, -50.0);
        QCOMPARE(max, 150.0);
    }
};

// No application object is created, which suffices for plain values and rectangles; a test that
// needs fonts or widgets would need another main macro. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(AxisGeometryTest)
#include "tst_axisgeometry.moc"
