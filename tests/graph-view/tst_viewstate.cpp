// The view-state block of the graph file: its bytes, the round trip through the document's
// save and open, the older layouts, damaged blocks, group states, the legacy view state of a
// sidecar, the conversion of locked and recorded files to copies, and the window geometry.

#include "data/Column.h"
#include "data/DataStream.h"
#include "data/GraphDocument.h"
#include "data/GraphFileStreams.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "graph-view/FontCodec.h"
#include "graph-view/GraphView.h"
#include "graph-view/GroupTagButton.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewSettings.h"

#include "standin/GraphViewTestMain.h"
#include "standin/StandInGraphHost.h"
#include "standin/SyntheticGraph.h"
#include "support/AppleDoubleBuilder.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <memory>

namespace {

// ---- A writer of blocks from the item table on its own, every item a distinct marker. ----

struct ItemForm {
    // checkMembers hands this name to findViewSetting, so it must match an entry of the settings
    // table. An empty name is skipped there, and such an item is tested through its effect, if it
    // has one.
    const char* name; // member of the view; "" for the items without one
    char form;        // R rect, I int32, A bool array, D float64, P point, S size, F font, B bool,
                      // T string, U units, N int array, L string list, V interval-bar list
};

// Index n is item n.
const ItemForm kItems[] = {
    {"", 0},
    {"legendRect", 'R'}, {"notesRect", 'R'}, {"viewStateTag", 'I'}, {"episodesDisplayed", 'A'},
    {"episodesSelected", 'A'}, {"episodesMasked", 'A'}, {"", 'D'}, {"traceCount", 'I'}, {"groupCount", 'I'},
    {"viewStateSpare", 'I'}, {"windowPosition", 'P'}, {"windowSize", 'S'}, {"spareWindowPosition", 'P'},
    {"spareWindowSize", 'S'}, {"xAxisHeight", 'I'}, {"plotLeft", 'I'}, {"plotRightMargin", 'I'},
    {"plotWidth", 'I'}, {"axisTitleFont", 'F'}, {"axisLabelFont", 'F'}, {"notesFont", 'F'},
    {"graphTitleFont", 'F'}, {"autoAdjustAxisTitleFont", 'B'}, {"autoScaleX", 'B'}, {"autoScaleY", 'B'},
    {"xDataMin", 'D'}, {"xDataMax", 'D'}, {"xDisplayMin", 'D'}, {"xDisplayMax", 'D'}, {"xDataMinPositive", 'D'},
    {"xAutoTicks", 'B'}, {"xMinorTickInterval", 'D'}, {"xMajorTickInterval", 'D'}, {"xAxisTitle", 'T'},
    {"xAxisUnits", 'U'}, {"groupAxisTitlesDisplayed", 'B'}, {"verticalYTitles", 'B'}, {"axesDisplayed", 'B'},
    {"allXAxesDisplayed", 'B'}, {"xScaleBarsDisplayed", 'B'}, {"yScaleBarsDisplayed", 'B'},
    {"xBarLockedToY", 'B'}, {"axisLineThickness", 'D'}, {"scaleBarThickness", 'D'}, {"gridLineThickness", 'D'},
    {"majorXTickLength", 'I'}, {"minorXTickLength", 'I'}, {"majorYTickLength", 'I'}, {"minorYTickLength", 'I'},
    {"xTicksInside", 'B'}, {"xTicksOutside", 'B'}, {"yTicksInside", 'B'}, {"yTicksOutside", 'B'},
    {"traceStylesInitialized", 'B'}, {"zeroCenteredBins", 'B'}, {"eventsDisplayed", 'B'},
    {"eventNotesDisplayed", 'B'}, {"eventNotesCascade", 'B'}, {"eventCount", 'I'}, {"eventPositions", 'N'},
    {"eventNotes", 'L'}, {"fileNameDisplayed", 'B'}, {"notesDisplayed", 'B'}, {"", 'I'}, {"", 'I'},
    {"legendDisplayed", 'B'}, {"", 'I'}, {"", 'I'}, {"intervalBars", 'V'}, {"spareFlagA", 'B'},
    {"baselineAllGroups", 'B'}, {"baselineType", 'I'}, {"baselineMin", 'D'}, {"baselineMax", 'D'},
    {"baseline2ndMin", 'D'}, {"baseline2ndMax", 'D'}, {"fixedXWidth", 'B'}, {"xWidth", 'D'},
    {"rasterAutoAdjust", 'B'}, {"rasterForceScaleBar", 'B'}, {"axesCrossAtZero", 'B'}, {"xLogAxis", 'B'},
    {"yLogAxis", 'B'}, {"filterCutoffFrequency", 'D'}, {"", 'B'}, {"", 'D'}, {"", 'B'}, {"", 'D'},
    {"peakDirection", 'I'}, {"peakType", 'I'}, {"percentageThreshold", 'B'}, {"peakThreshold", 'D'},
    {"maxValleyPercent", 'D'}, {"peakAmplitude", 'B'}, {"peakAverage", 'B'}, {"peakAverageFrom", 'D'},
    {"peakAverageTo", 'D'}, {"peakLocation", 'B'}, {"peakRise", 'B'}, {"riseFrom", 'D'}, {"riseTo", 'D'},
    {"peakWidth", 'B'}, {"widthAt", 'D'}, {"peakDecay", 'B'}, {"decayFrom", 'D'}, {"decayTo", 'D'},
    {"peakBaseline", 'B'}, {"peakOnset", 'B'}, {"onsetAt", 'D'}, {"peakMultiEpisodeStartNewTable", 'B'},
    {"peakMultiEpisodeAddEpisodeColumn", 'B'}, {"peakRestrictRange", 'B'}, {"peakRangeMin", 'D'},
    {"peakRangeMax", 'D'}, {"peakMeasureAllGroups", 'B'}, {"exponentialFitMethod", 'I'},
    {"numberOfExponentials", 'I'}, {"addedConstant", 'B'}, {"exponentialRangeMin", 'D'},
    {"exponentialRangeMax", 'D'}, {"includeExponentialGoodnessOfFit", 'B'}, {"mouseMeasureType", 'I'},
    {"measureAvAmplitude", 'B'}, {"measureArea", 'B'}, {"countPoints", 'B'}, {"measureStdDeviation", 'B'},
    {"measureStandardError", 'B'}, {"measureVariance", 'B'}, {"spareFlagB", 'B'}, {"measureXY", 'I'},
    {"measureAllGroups", 'B'}, {"measure", 'D'}, {"measureMin", 'D'}, {"measureMax", 'D'}, {"adjustAxes", 'B'},
    {"normalizeType", 'I'}, {"normalizeRangeMin", 'D'}, {"normalizeRangeMax", 'D'},
    {"normalizePeakDirection", 'I'}, {"filterAllGroups", 'B'}, {"linearRangeMin", 'D'},
    {"linearRangeMax", 'D'}, {"frontEpisode", 'I'}, {"spareFlagC", 'B'}, {"generalFitRangeMin", 'D'},
    {"generalFitRangeMax", 'D'}, {"powerSpectrumPointsPerSegment", 'I'}, {"powerSpectrumRangeMin", 'D'},
    {"powerSpectrumRangeMax", 'D'}, {"powerSpectrumAllGroups", 'B'}, {"binWidth", 'D'},
    {"simpleHistogram", 'B'}, {"histogramRangeMin", 'D'}, {"histogramRangeMax", 'D'},
    {"histogramAllGroups", 'B'}, {"includeHistogramErrorBars", 'B'}, {"includeHistogramConfidenceIntervals", 'B'},
    {"includeResampledHistogram", 'B'}, {"numberOfTimesToResample", 'I'}, {"spareValueA", 'D'},
    {"spareValueB", 'D'}, {"intervalBarsDisplayed", 'B'}, {"titleBelowIntervalBar", 'B'}, {"spareInt", 'I'},
    {"measureMinimumLevel", 'B'}, {"measureMaximumLevel", 'B'}, {"horizontalMajorGridDisplayed", 'B'},
    {"horizontalMinorGridDisplayed", 'B'}, {"verticalMajorGridDisplayed", 'B'},
    {"verticalMinorGridDisplayed", 'B'}};
// Entry 0 is a placeholder that makes the index equal to the item number. The assertion guards the
// count alone: an entry moved or swapped still shifts the meaning of the bare numbers used in
// Fixture::block, kRefreshedItems and the skip sets.
static_assert(std::size(kItems) == 171);

constexpr int kEpisodes = 3; // the largest group of the fixture document

// Markers by item number.
bool boolMarker(int n) { return n % 2 == 1; }
// The number is part of the value, so xAxisHeight, item 15, is written as 1015. A reader that is
// one integer off finds 1014 or 1016 and fails the comparison.
qint32 intMarker(int n) { return 1000 + n; }
// A quarter is exact in binary, so these values can be compared with == after passing through the
// file.
double doubleMarker(int n) { return n + 0.25; }
// Three entries, as many as kEpisodes. The last one depends on the item number: item 4 gives
// {true, false, true} and item 5 gives {true, false, false}.
QList<bool> arrayMarker(int n) { return {true, false, n % 2 == 0}; }
// Both corners belong to a QRect built from two points. Item 1 runs from (1, 2) to (31, 41) and is
// therefore 31 wide and 40 high; the block stores the corners, not the size.
QRect rectMarker(int n) { return QRect(QPoint(n, n + 1), QPoint(n + 30, n + 40)); }
QString fontFamily(int n) { return QStringLiteral("Font%1").arg(n); }

// Bytes of a block, with the stream offset after every item.
struct Fixture {
    // Must be declared before the stream, because members are constructed in order of declaration
    // and the stream opens on this array.
    QByteArray bytes;
    QDataStream s{&bytes, QIODevice::WriteOnly};
    QList<int> written;                          // item numbers, in order
    QList<qint64> ends;                          // offset after each written item
    std::function<bool(int, QDataStream&)> own; // writes an item itself when it returns true
    double version = 11.0;

    // Reader and writer have to agree on the stream version, as it governs how Qt types are
    // encoded. Bound::read sets the same one.
    Fixture() { s.setVersion(QDataStream::Qt_3_3); }

    void i32(qint32 v) { s << v; }
    void b(bool v) { writeBool32(s, v); }
    void d(double v) { writeDouble(s, v); }

    // The size is given in tenths of a point, so 99 stands for 9.9 points. 50 is the weight on the
    // old scale that fontWeightFromLegacy turns into 400.
    void fontRecord(const QString& family, int tenths)
    {
        s << family << qint16(tenths) << qint16(-1) << quint8(5) << quint8(1) << quint8(0) << quint8(50)
          << quint8(0);
    }

    // Appends once to both lists, so entry k of written and entry k of ends describe the same
    // item. Loose values that block writes between items get no entry; their bytes fall before the
    // end of the item that follows them.
    void item(int n)
    {
        if (!(own && own(n, s)))
            marker(n);
        written.append(n);
        ends.append(bytes.size());
    }
    // Both ends are included, and a range whose start lies beyond its end writes nothing.
    void items(int from, int to)
    {
        for (int n = from; n <= to; ++n)
            item(n);
    }

    void marker(int n)
    {
        // These items have no member to compare with, so they get fixed values in place of
        // numbered markers. 64, 65 and 67 together describe the scale-bar font: 14 points, bold
        // and italic, as olderLayouts expects it from version 10 on.
        switch (n) {
        case 7: d(version); return;
        case 64: i32(14); return;  // scale-bar point size
        case 65: i32(75); return;  // bold
        case 67: i32(1); return;   // italic
        case 68: i32(0); return;
        }
        switch (kItems[n].form) {
        case 'R': {
            const QRect r = rectMarker(n);
            s << qint32(r.left()) << qint32(r.top()) << qint32(r.right()) << qint32(r.bottom());
            return;
        }
        case 'I': i32(intMarker(n)); return;
        case 'A': {
            const QList<bool> a = arrayMarker(n);
            // The number of entries goes first and each entry follows as a 32-bit value.
            // impossibleCounts puts its bad numbers in the place of this count.
            i32(qint32(a.size()));
            for (bool v : a)
                b(v);
            return;
        }
        case 'D': d(doubleMarker(n)); return;
        case 'P': s << qint32(n) << qint32(n + 1); return;
        case 'S': s << qint32(200 + n) << qint32(150 + n); return;
        case 'F': fontRecord(fontFamily(n), 90 + n); return;
        case 'B': b(boolMarker(n)); return;
        case 'T': s << QStringLiteral("title%1").arg(n); return;
        // Prefix, unit, power and suffix, in that order. The prefix is 0 here; afterReading
        // supplies its own version of item 35 to test a unit that has one.
        case 'U': s << qint16(0) << QStringLiteral("u%1").arg(n) << qint16(1) << QString(); return;
        case 'N': i32(2); i32(n); i32(n + 1); return;
        case 'L': s << quint32(1) << QStringLiteral("note%1").arg(n); return;
        case 'V': i32(1); s << QStringLiteral("bar%1").arg(n); d(n); d(n + 1); d(0.5); return;
        }
        QFAIL("unknown item form");
    }

    // The block's items as the document and view-state versions lay them out.
    void block(int document, double v, qint32 crossing = 2511)
    {
        // Must be set before the items are written, because item 7 takes its value from here. For
        // documents 3 to 5 that is its sole use, as their layout does not depend on it.
        version = v;
        // Nothing is written, so written stays empty and checkMembers expects the members it
        // compares to equal those of the reference view.
        if (document <= 2)
            return;
        if (document <= 5) {
            items(1, 2);
            // Bare integers here and below occupy places this layout has but the item table does
            // not. They are missing from written, so nothing is compared with them, yet the reader
            // must step over them to stay aligned.
            i32(0), i32(0);
            items(3, 19);
            i32(0);
            items(24, 40);
            // Item 41, the flag for the Y scale bars, has no place in this layout. olderLayouts
            // checks that the view takes the X flag of item 40 in its stead.
            items(42, 53);
            // An integer stands where later layouts have the flag axesCrossAtZero. olderLayouts
            // expects 2511 to turn the flag on, and 2512 or 0 to leave it off.
            i32(crossing);
            items(54, 63);
            i32(-1), i32(-2); // legacy legend position
            item(66);
            i32(-3), i32(-4); // legacy notes position
            items(69, 74);
            items(77, 80);
            items(82, 92);
            b(true);
            items(93, 95);
            i32(0), i32(0);
            items(98, 103);
            items(116, 118);
            d(-1.0);
            items(119, 120);
            item(122);
            i32(0);
            items(123, 135);
            b(true);
            items(139, 140);
            // The order is that of the bytes, not of the item numbers: 107 to 109 come after 140,
            // and 153 and 154 after 164. Sorting these lines would describe a different layout.
            items(107, 109);
            items(141, 143);
            i32(0), i32(0);
            items(144, 147);
            item(151);
            item(152);
            items(160, 161);
            i32(0);
            items(162, 164);
            items(153, 154);
            items(165, 166);
            // The four grid flags, items 167 to 170, begin with document version 4; a version 3
            // block ends before them.
            if (document >= 4)
                items(167, 170);
            return;
        }
        items(1, 7);
        // A version above 11 is laid out as 11, while item 7 still carries the number given. With
        // 12.0 the view must read the layout of 11 and yet report viewStateVersion 12.
        const double r = std::min(v, 11.0);
        if (r >= 5) {
            items(8, 19);
            if (r >= 7) {
                items(20, 21);
                // Version 9 has one more font record between items 21 and 22. It belongs to no
                // item, and a reader that missed it would take it for the graph title font.
                if (r == 9)
                    fontRecord(QStringLiteral("Fifth"), 99);
                items(22, 23);
            } else {
                // Versions 5 and 6 have a single integer in the place where version 7 and later
                // keep the fonts, items 20 to 23.
                i32(0);
            }
            // The later layouts differ by what each version adds: 6 brings items 75, 76, 115 and
            // 136 to 138, 8 brings 156 to 159, and 11 brings 104 to 106. A version 11 block
            // therefore holds all 170 items in numerical order.
            items(24, 74);
            if (r >= 6)
                items(75, 76);
            items(77, 103);
            if (r >= 11)
                items(104, 106);
            items(107, 114);
            if (r >= 6)
                item(115);
            items(116, 135);
            if (r >= 6)
                items(136, 138);
            items(139, 155);
            if (r >= 8)
                items(156, 159);
            items(160, 170);
            return;
        }
        // Below version 5 the layout resembles that of the older documents. Version 4 differs from
        // 3 in storing item 41 itself and in having a flag for axesCrossAtZero where version 3
        // uses the crossing integer.
        const bool four = r == 4;
        items(8, 19);
        i32(0);
        items(24, 40);
        if (four)
            item(41);
        items(42, 53);
        if (!four)
            i32(crossing);
        items(54, 63);
        i32(-1), i32(-2);
        item(66);
        i32(-3), i32(-4);
        item(69);
        items(70, 74);
        items(77, 80);
        // Written loose and not as item 81, whose marker is false as well as not being true by
        // chance: olderLayouts checks for true on its own when the version is 4.
        if (four)
            b(true); // axesCrossAtZero
        items(82, 103);
        items(107, 111);
        items(116, 118);
        d(-1.0);
        items(119, 120);
        item(122);
        i32(0);
        items(123, 129);
        items(130, 135);
        items(139, 143);
        item(144);
        items(145, 146);
        item(147);
        item(151);
        item(152);
        items(160, 161);
        if (!four)
            i32(0);
        items(162, 164);
        items(153, 154);
        items(165, 170);
    }

    // One group state in the layout of the document version; marker m shows which it was.
    void groupState(int document, int state, bool hidden, int m)
    {
        // The state number opens the record from document version 6 on. A hidden flag follows it
        // only when the state is not 1, so the other layouts say nothing about visibility here.
        if (document >= 6)
            i32(state);
        if (document >= 6 && state != 1)
            b(hidden);
        const QRect r = rectMarker(m);
        // First the X scale bar, then the Y scale bar, whose left edge lies one further right so
        // that the two can be told apart.
        for (int k = 0; k < 2; ++k)
            s << qint32(r.left() + k) << qint32(r.top()) << qint32(r.right()) << qint32(r.bottom());
        // Position and height. Eighths are exact in binary, so group 2's 0.25 can be compared
        // directly.
        d(0.125 * m);
        d(0.5);
        // Up to version 4 the record ends with position and height. The raster is not in it, and
        // groupStates expects the panel to keep 0.1.
        if (document <= 4)
            return;
        for (double v : {-1.0 * m, 2.0 * m, 0.5, -1.0 * m, 2.0 * m})
            d(v);
        b(false);
        d(0.5);
        d(1.0);
        // One more integer sits before the raster in document 5 and in state 1. State 2 has
        // dropped it, so reading it there would shift the raster and everything after.
        if (document == 5 || state == 1)
            i32(77);
        d(0.01 * m);
        b(false);
    }
};

// ---- Comparing members with markers and with a reference view. ----

bool matches(int n, bool v) { return v == boolMarker(n); }
// The visitor in checkMembers chooses among these overloads by the type of the member. Each
// rebuilds the value that Fixture::marker wrote for the item, so a change to a marker has to be
// made in both places.
bool matches(int n, int v) { return v == intMarker(n); }
bool matches(int n, double v) { return v == doubleMarker(n); }
// Compares the family alone, which carries the item number. Size, weight and style are covered by
// fontCodec.
bool matches(int n, const QFont& v) { return v.family() == fontFamily(n); }
bool matches(int n, const QString& v) { return v == QStringLiteral("title%1").arg(n); }
bool matches(int n, const SIUnits& v) { return v.unit == QStringLiteral("u%1").arg(n); }
bool matches(int n, QPoint v) { return v == QPoint(n, n + 1); }
bool matches(int n, QSize v) { return v == QSize(200 + n, 150 + n); }
bool matches(int n, const GraphRect& v) { return v == rectMarker(n); }
bool matches(int n, const QList<bool>& v) { return v == arrayMarker(n); }
bool matches(int n, const QList<qint32>& v) { return v == QList<qint32>{n, n + 1}; }
bool matches(int n, const QStringList& v) { return v == QStringList{QStringLiteral("note%1").arg(n)}; }
bool matches(int n, const QList<IntervalBar>& v)
{
    return v == QList<IntervalBar>{IntervalBar{QStringLiteral("bar%1").arg(n), double(n), n + 1.0, 0.5}};
}

// Collects the attributes that must survive the file into one string. Two fonts can then be
// compared by these attributes alone, and a failed QCOMPARE prints both strings so that the
// differing part can be seen.
QString fontKey(const QFont& f)
{
    return QStringLiteral("%1 %2 %3 %4 %5%6%7%8%9 %10 %11")
        .arg(f.family())
        .arg(f.pointSizeF())
        .arg(f.pixelSize())
        .arg(f.weight())
        .arg(f.italic())
        .arg(f.underline())
        .arg(f.strikeOut())
        .arg(f.fixedPitch())
        .arg(f.overline())
        .arg(int(f.styleHint()))
        .arg(int(f.styleStrategy()));
}

template <class T>
bool same(const T& a, const T& b) { return a == b; }
bool same(const QFont& a, const QFont& b) { return fontKey(a) == fontKey(b); }
bool same(const SIUnits& a, const SIUnits& b)
{
    return a.prefix == b.prefix && a.unit == b.unit && a.power == b.power && a.suffix == b.suffix;
}

// Items whose members the steps after reading set again: the X auto-scaling and data
// range, the X ticks, and the document's X summary.
const QSet<int> kRefreshedItems{7, 24, 26, 27, 30, 32, 33, 64, 65, 67, 68, 85, 86, 87, 88};

// Every member item read equals its marker; every other one equals the reference.
void checkMembers(const GraphView& view, const GraphView& reference, const QList<int>& read,
                  const QSet<int>& skip = {})
{
    const QSet<int> readSet(read.begin(), read.end());
    for (int n = 1; n <= 170; ++n) {
        // Passes over items without a member, those set again after reading, and those the caller
        // checks itself or cannot compare with a view that has read nothing.
        if (!*kItems[n].name || kRefreshedItems.contains(n) || skip.contains(n))
            continue;
        const ViewSetting* setting = findViewSetting(kItems[n].name);
        QVERIFY2(setting, kItems[n].name);
        const bool wasRead = readSet.contains(n);
        const bool ok = std::visit(
            [&](const auto& f) {
                // Both outcomes are tested: an item in the list must hold its marker, and an item
                // not in it must still hold what the reference has. A reader that runs on past the
                // end of a damaged block is caught by the second.
                return wasRead ? matches(n, view.*f.member) : same(view.*f.member, reference.*f.member);
            },
            setting->field);
        QVERIFY2(ok, qPrintable(QStringLiteral("item %1 %2 (%3)")
                                    .arg(n)
                                    .arg(QString::fromLatin1(kItems[n].name), wasRead ? "read" : "kept")));
    }
}

// A bound view over a document of two groups (three and two traces) of that format version.
struct Bound {
    // The document is declared before the host, so it is destroyed after the host and outlives the
    // host's use of it. The view pointer is taken from the host and has to come after it.
    GraphDocument document{fourCharCode("vplx")};
    StandInGraphHost host;
    GraphView* view = host.view;

    explicit Bound(int version = 6, QList<int> groups = {kEpisodes, 2})
    {
        fillSyntheticGraph(document, groups);
        // The document's version selects the layout in which the block and the group states are
        // read, so it is set before any reading. The panels are created before that too, since
        // group states are applied to existing panels.
        document.fileVersion = version;
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
    }

    // Feeds the bytes straight to the view, without a file around them. This lets the tests cut
    // the block short or alter a single item.
    void read(const QByteArray& bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        stream.setVersion(QDataStream::Qt_3_3);
        view->read(stream);
    }
};

// A graph opened as the graph window opens one: the document, the bound view, the panels,
// then the view state.
template <class Host = StandInGraphHost>
struct OpenedIn {
    GraphDocument document{fourCharCode("vplx")};
    Host host;
    GraphView* view = host.view;

    explicit OpenedIn(const QString& path, QSize size = QSize(640, 480))
    {
        host.resize(size);
        QFile file(path);
        // QVERIFY in a constructor returns from the constructor only. After a failure the object
        // exists without panels or view state, and the calling test runs on with the failure
        // recorded.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(document.readData(file), 0);
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
        // The view state is read from the same open file after the panels exist, and is left out
        // for a document with fewer than two columns or whose states were not read.
        if (document.columns.size() > 1 && document.statesRead)
            view->readViewState(file);
    }
};

// A window whose frame adds decorations to the client, as a real window manager's does.
class FramedHost : public StandInGraphHost
{
public:
    // Decorations of 12 by 34 make the frame and the client differ. A client of 500 by 400 reports
    // a frame of 512 by 434, and resizing to that frame gives 500 by 400 back. Code that saved one
    // and restored the other would change the window's size on each opening.
    static constexpr QSize kMargins{12, 34};
    QSize hostFrameSize() const override { return size() + kMargins; }
    void resizeHostFrame(const QSize& frame) override
    {
        calls.append(QStringLiteral("resizeHostFrame"));
        resize(frame - kMargins);
    }
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Drawing can itself fill in view state such as the episode arrays. roundTrip therefore paints
// each graph before saving it, so that both files are written from views in the same condition.
void paint(StandInGraphHost& host)
{
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.view->repaint();
    QCoreApplication::processEvents();
}

// The window with its view into the build tree's screenshots folder, for looking at.
void saveWindowPicture(StandInGraphHost& host, const QString& name)
{
    QImage picture = host.grab().toImage();
    {
        QPainter painter(&picture);
        painter.drawImage(host.view->mapTo(&host, QPoint(0, 0)), host.view->composedPicture());
    }
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QVERIFY(picture.save(folder + QLatin1Char('/') + name));
}

// Takes tenths of a point, the unit of the font record, so 105 gives 10.5 points, a size that
// would not survive being rounded to whole points.
QFont specialFont(int tenths)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(tenths / 10.0);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

// Sets every member of the record to a value other than its default that reading keeps,
// but for the axes and their scales, left readable for the picture (the marker fixtures
// cover their items).
void changeEverySetting(GraphView& view)
{
    // The loop leaves these names alone. Some get matching values further down, such as a list
    // together with its count; others are computed from the document or the window, and an
    // arbitrary number would not last.
    static const QSet<QByteArray> own{"axesDisplayed", "xLogAxis", "yLogAxis", "xDisplayMin", "xDisplayMax","viewStateVersion", "traceCount", "groupCount", "xDataMin", "xDataMax",
        "xDataMinPositive", "xAutoTicks", "xMajorTickInterval", "xMinorTickInterval", "xAxisUnits", "plotWidth",
        "xAxisHeight", "autoScaleX", "episodesDisplayed", "episodesSelected", "episodesMasked",
        "spreadsheetLocation", "windowPosition", "windowSize", "axisTitleFont", "axisLabelFont", "notesFont",
        "scaleBarFont", "graphTitleFont", "eventPositions", "eventNotes", "eventCount", "intervalBars",
        "legendRect", "notesRect", "fileNameDisplayed", "frontEpisode"};
    for (const ViewSetting& setting : viewSettings()) {
        if (own.contains(setting.name))
            continue;
        std::visit(
            [&](const auto& f) {
                auto& m = view.*f.member;
                using T = std::decay_t<decltype(m)>;
                // There is no branch for fonts, rectangles, lists or units: a member of such a
                // type keeps its value without any message. A new setting of one of these types
                // needs its own assignment below the loop to be tested with a changed value.
                if constexpr (std::is_same_v<T, bool>)
                    m = !m;
                else if constexpr (std::is_same_v<T, int>)
                    m += 3;
                else if constexpr (std::is_same_v<T, double>)
                    m += 0.375;
                else if constexpr (std::is_same_v<T, QString>)
                    m += QStringLiteral(" (x)");
                else if constexpr (std::is_same_v<T, QPoint> || std::is_same_v<T, QSize>)
                    m = T(7, 9);
            },
            setting.field);
    }
    view.axisTitleFont = specialFont(105);
    view.axisLabelFont = specialFont(120);
    view.axisLabelFont.setBold(false);
    view.notesFont = specialFont(105);
    view.graphTitleFont = specialFont(140);
    // The block holds just the size, weight and italic flag of this font, and reading applies them
    // to the axis label font. It is therefore made from that font, after that one is final, and
    // altered in these three attributes alone; a different family would be lost in the round trip.
    view.scaleBarFont = view.axisLabelFont;
    view.scaleBarFont.setPointSize(15);
    view.scaleBarFont.setWeight(QFont::Bold);
    view.scaleBarFont.setItalic(true);
    view.xDisplayMin = 0.05;
    view.xDisplayMax = 0.75;
    view.legendRect.move(120, 44);
    view.notesRect.move(300, 51);
    // The three arrays have one entry per episode, so their length must equal this count. A
    // different length would be adjusted when the file is read and the two views would no longer
    // match.
    view.episodeCount = kEpisodes;
    view.episodesDisplayed = {true, false, true};
    view.episodesSelected = {false, true, true};
    view.episodesMasked = {false, false, true};
    view.frontEpisode = 2;
    view.eventPositions = {3, 5, 7};
    // Kept equal to the number of event positions, because the count is stored as an item of its
    // own.
    view.eventCount = 3;
    view.eventNotes = {QStringLiteral("drug")};
    // The label has letters outside ASCII, so the round trip also shows that text is not narrowed
    // on its way through the file.
    view.intervalBars = {IntervalBar{QStringLiteral("Δt über"), 0.1, 0.4, 0.3}};
    view.fileNameDisplayed = true;
}

// ---- Legacy files. ----

struct LegacyRecord {
    // The order in the record is top before left and height before width, the reverse of the x, y
    // and width, height order of Qt.
    qint32 top = 0, left = 0, height = 0, width = 0;
    qint32 first = 0, last = 0;
    QPoint legend, notes;
};

void storeLegacyRecord(GraphDocument& document, const LegacyRecord& r)
{
    // The four window values go into the upper 16 bits: a top of 35 is stored as 35 << 16, which
    // is 2293760. The episode range and the two positions are stored as they are.
    const qint32 values[] = {r.top << 16, r.left << 16, r.height << 16, r.width << 16, r.first, r.last,
                             r.legend.x(), r.legend.y(), r.notes.x(), r.notes.y()};
    // The ten values are 40 bytes placed from offset 16 on, in the machine's own byte order. The
    // document thus holds the record in memory as already converted.
    std::memcpy(document.legacyViewState + 16, values, sizeof values);
}

// Makes one byte per episode, 1 for shown or masked and 0 otherwise. The text decides the length,
// so "11" gives a resource shorter than the ten episodes.
QByteArray episodeBytes(const QString& flags)
{
    QByteArray bytes;
    for (QChar c : flags)
        bytes.append(c == QLatin1Char('1') ? '\x01' : '\x00');
    return bytes;
}

QString flagString(const QList<bool>& flags)
{
    QString text;
    for (bool flag : flags)
        text += flag ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

// lockedByTest takes nothing but a path, so the lock state of a test row reaches it through this
// variable. cleanup clears it again.
bool gLocked = false;
bool lockedByTest(const QString&) { return gLocked; }

} // namespace

class ViewStateTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The query belongs to the class and not to a view, so it would outlast the test that
        // installed it.
        GraphView::setFileLockedQuery(nullptr);
        gLocked = false;
    }

    // ---- Bytes. ----

    void blockHeadBytes()
    {
        Bound bound;
        GraphView& view = *bound.view;
        view.legendRect = GraphRect(QRect(QPoint(10, 20), QPoint(109, 69)));
        view.notesRect = GraphRect(QRect(QPoint(1, 2), QPoint(3, 4)));
        view.viewStateTag = 1;
        view.episodesDisplayed = {true, false};
        view.episodesSelected = {true};
        view.episodesMasked = {};
        // Corners come first: 109 is 6d and 69 is 45. After the tag, the lists appear as count and
        // entries, 2 with true and false, 1 with true, and 0 with nothing. The last eight bytes
        // are the version, 11.0, as a big-endian double.
        const QByteArray head = QByteArray::fromHex("0000000a000000140000006d00000045"
                                                    "00000001000000020000000300000004"
                                                    "00000001"
                                                    "000000020000000100000000"
                                                    "0000000100000001"
                                                    "00000000"
                                                    "4026000000000000");
        QByteArray written;
        {
            QDataStream stream(&written, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_3_3);
            view.write(stream);
        }
        // Compares the beginning alone, since the block goes on with items whose values this test
        // does not set.
        QCOMPARE(written.left(head.size()).toHex(), head.toHex());

        Bound other;
        other.read(head);
        QCOMPARE(QRect(other.view->legendRect), QRect(QPoint(10, 20), QPoint(109, 69)));
        QCOMPARE(QRect(other.view->notesRect), QRect(QPoint(1, 2), QPoint(3, 4)));
        QCOMPARE(other.view->viewStateVersion, 11.0);
        // The block ended after the version: the arrays take one entry per episode.
        QCOMPARE(flagString(other.view->episodesDisplayed), QStringLiteral("101"));
        // The read pads the lists to three episodes. Displayed and selected are filled up with
        // true and masked with false, so {true, false} becomes 101, {true} becomes 111 and the
        // empty list becomes 000.
        QCOMPARE(flagString(other.view->episodesSelected), QStringLiteral("111"));
        QCOMPARE(flagString(other.view->episodesMasked), QStringLiteral("000"));
    }

    void groupStateBytes()
    {
        const QByteArray bytes = QByteArray::fromHex("00000002" "00000001"
                                                     "00000001000000020000000300000004"
                                                     "00000005000000060000000700000008"
                                                     "3fd0000000000000" "3fe0000000000000"
                                                     "bff0000000000000" "4000000000000000" "3fe0000000000000"
                                                     "bff0000000000000" "4000000000000000"
                                                     "00000000" "3fe0000000000000" "3ff0000000000000"
                                                     "3fb999999999999a" "00000000");
        Bound bound;
        GroupView* panel = bound.view->groupViews.first();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        // The second argument is the document version. The bytes start with state 2 followed by a
        // set hidden flag, a pair that exists from version 6 on.
        panel->readGroupViewState(in, 6);
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(panel->hidden);
        // Hiding reaches the panel's tag button as well, so reading the flag must do more than set
        // the member.
        QVERIFY(panel->tagButton->isHidden());
        QCOMPARE(QRect(panel->xScaleBarRect), QRect(QPoint(1, 2), QPoint(3, 4)));
        QCOMPARE(QRect(panel->yScaleBarRect), QRect(QPoint(5, 6), QPoint(7, 8)));
        QCOMPARE(panel->relativePosition, 0.25);
        QCOMPARE(panel->relativeHeight, 0.5);
        QCOMPARE(panel->yDisplayMin, -1.0);
        QCOMPARE(panel->yDisplayMax, 2.0);
        QCOMPARE(panel->raster, 0.1);
        QVERIFY(!panel->rasterRelative);

        QByteArray written;
        QDataStream out(&written, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_3_3);
        panel->writeGroupViewState(out);
        // Writing back what was read must give the same bytes, which also covers the values of the
        // record not compared one by one above.
        QCOMPARE(written.toHex(), bytes.toHex());
    }

    void fontCodec_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QByteArray>("hex");
        // The string starts with its length in bytes, 0a for five UTF-16 characters. 0078 is 120
        // tenths, or 12 points, and 32 is the old weight 50. In the second row 0069 is 105 tenths,
        // 4b is the bold weight 75, and the last byte becomes 01.
        QTest::newRow("Arial 12") << QFont(QStringLiteral("Arial"), 12)
                                  << QByteArray("0000000a0041007200690061006c" "0078ffff" "050100" "32" "00");
        QFont special(QStringLiteral("Arial"));
        special.setPointSizeF(10.5);
        special.setBold(true);
        special.setItalic(true);
        QTest::newRow("10.5 bold italic")
            << special << QByteArray("0000000a0041007200690061006c" "0069ffff" "050100" "4b" "01");
    }

    void fontCodec()
    {
        QFETCH(QFont, font);
        QFETCH(QByteArray, hex);
        QByteArray ours;
        QByteArray toolkit;
        {
            QDataStream stream(&ours, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_3_3);
            writeFontRecord(stream, font);
            QDataStream other(&toolkit, QIODevice::WriteOnly);
            other.setVersion(QDataStream::Qt_3_3);
            other << font;
        }
        QCOMPARE(ours.toHex(), hex);
        // The toolkit's own operator must give the same bytes at this stream version, so font
        // records written by either can be read by the other.
        QCOMPARE(toolkit.toHex(), hex);

        QDataStream in(ours);
        in.setVersion(QDataStream::Qt_3_3);
        QFont read;
        QVERIFY(readFontRecord(in, read));
        QCOMPARE(fontKey(read), fontKey(font));
    }

    void fontWeights()
    {
        const int table[][2] = {{100, 0}, {200, 12}, {300, 25}, {400, 50}, {500, 57}, {600, 63}, {700, 75},
                                {800, 81}, {900, 87}};
        for (const auto& row : table) {
            QCOMPARE(legacyFontWeight(row[0]), row[1]);
            QCOMPARE(fontWeightFromLegacy(row[1]), row[0]);
        }
        // Weights between the rows go to the closest one: 52 lies nearer to 50 than to 57 and
        // gives 400, 70 lies nearer to 75 than to 63 and gives 700. 99 is beyond the last row and
        // gives 900.
        QCOMPARE(fontWeightFromLegacy(99), 900);
        QCOMPARE(fontWeightFromLegacy(52), 400);
        QCOMPARE(fontWeightFromLegacy(70), 700);
    }

    void sizelessFontIsDiscarded()
    {
        QByteArray bytes;
        {
            QDataStream s(&bytes, QIODevice::WriteOnly);
            s << QStringLiteral("Zero") << qint16(0) << qint16(-1) << quint8(5) << quint8(1) << quint8(0)
              << quint8(50) << quint8(0) << qint32(12345);
        }
        QDataStream in(bytes);
        QFont font(QStringLiteral("Kept"), 9);
        // A record of size 0 still counts as read, but the font passed in keeps its value. The
        // integer after it proves that the whole record was consumed, without which every later
        // item would be out of place.
        QVERIFY(readFontRecord(in, font));
        QCOMPARE(font.family(), QStringLiteral("Kept"));
        qint32 next = 0;
        in >> next;
        QCOMPARE(next, 12345);
    }

    // ---- The round trip through the document's files. ----

    void roundTrip()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.vplx"));
        const QString second = dir.filePath(QStringLiteral("second.vplx"));

        GraphDocument document(fourCharCode("vplx"));
        // Group 2 starts without traces. It gets its first one below, after the panels were made,
        // so its panel stands last and the order of the panels is not that of the group numbers.
        fillSyntheticGraph(document, {2, 0, 3});
        FramedHost host;
        host.resize(640, 480);
        GraphView* view = host.view;
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
        // A group added after the others: its panel comes last, after group 3.
        Column* y = syntheticColumn(QStringLiteral("added"), 8);
        document.appendColumn(y);
        auto* trace = new Trace(int(document.traces.size()) + 1, document.xColumns.first(), y);
        // addTraceToGroup is given nothing but the trace, so the trace must know its group
        // beforehand.
        trace->groupNumber = 2;
        document.traces.append(trace);
        document.addTraceToGroup(trace);
        view->createGroupViewFromGroup(document.groups.value(2));
        QCOMPARE(view->groupViews.last()->group->groupNumber, 2);
        view->getGroupViewByGroupNumber(3)->hideGroup();
        view->resetFrontGroupView();
        view->tileGroups();
        for (GroupView* panel : std::as_const(view->groupViews)) {
            // The group number goes into the values, so a state that is read into the wrong panel
            // cannot match by accident.
            const int g = panel->group->groupNumber;
            panel->raster = 0.05 * g;
            panel->xScaleBarRect = GraphRect(QRect(g, 2 * g, 30, 10));
            panel->yAutoTicks = true;
            panel->yDisplayMin = 0.5;
            panel->yDisplayMax = 9.0 + g;
            panel->yAxisDisplayRangeChanged();
        }
        changeEverySetting(*view);
        // changeEverySetting sets fileNameDisplayed directly in the view. The host is told
        // separately so that the window shows the label the member claims.
        host.showFileName();
        view->xAxisDisplayRangeChanged();
        document.updateXSummary();
        paint(host);
        QCOMPARE(document.save(first), 0);

        OpenedIn<FramedHost> opened(first);
        paint(opened.host);
        QCOMPARE(opened.document.save(second), 0);
        // The result is taken here but checked after the members. If the files differ because a
        // setting was lost, the test then fails with the name of that setting and not with a bare
        // false.
        const bool sameBytes = fileBytes(first) == fileBytes(second);

        for (const ViewSetting& setting : viewSettings()) {
            // The spreadsheet location is not an item of the block, so the reopened view cannot
            // have it from the file.
            if (QByteArray(setting.name) == "spreadsheetLocation")
                continue;
            const bool equal = std::visit([&](const auto& f) { return same(view->*f.member, opened.view->*f.member); },
                                          setting.field);
            QVERIFY2(equal, setting.name);
        }
        QVERIFY(sameBytes);
        QCOMPARE(opened.view->viewStateVersion, 11.0);
        for (GroupView* panel : std::as_const(view->groupViews)) {
            // Looks the panel up by group number and not by index, since the order of the panels
            // need not be the same in both views.
            GroupView* other = opened.view->getGroupViewByGroupNumber(panel->group->groupNumber);
            QVERIFY(other);
            QCOMPARE(other->hidden, panel->hidden);
            QCOMPARE(other->raster, panel->raster);
            QCOMPARE(other->relativeHeight, panel->relativeHeight);
            QCOMPARE(QRect(other->xScaleBarRect), QRect(panel->xScaleBarRect));
            QCOMPARE(other->yDisplayMin, panel->yDisplayMin);
            QCOMPARE(other->yMajorTickInterval, panel->yMajorTickInterval);
        }
        QVERIFY(opened.view->getGroupViewByGroupNumber(3)->tagButton->isHidden());
        QCOMPARE(opened.view->composedPicture(), view->composedPicture());
        saveWindowPicture(opened.host, QStringLiteral("reopened-graph.png"));

        // Only the block changes when the display alone is saved.
        const quint32 end = opened.document.endOfDocumentRecords;
        QVERIFY(end > 0);
        opened.view->legendRect.move(222, 77);
        QCOMPARE(opened.document.rewriteViewState(second), 0);
        const QByteArray rewritten = fileBytes(second);
        // Everything before the end of the document records must be identical to the first file.
        // Together with the next check this shows that the moved legend changed the part behind
        // that offset and no other.
        QVERIFY(rewritten.left(end) == fileBytes(first).left(end));
        QVERIFY(rewritten != fileBytes(first));
        OpenedIn<> again(second);
        QCOMPARE(again.view->legendRect.topLeft(), QPoint(222, 77));
    }

    void windowKeepsItsSizeOverCycles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("framed.vplx"));
        {
            GraphDocument document(fourCharCode("vplx"));
            fillSyntheticGraph(document, {2});
            FramedHost host;
            host.resize(500, 400);
            host.view->initializeGraphView(&host, &document);
            host.view->createGroupViewsFromGroupList();
            QCOMPARE(document.save(path), 0);
        }
        for (int cycle = 0; cycle < 5; ++cycle) {
            // The window starts at 300 by 200, so 500 by 400 can come from the file alone. An
            // error of the frame margins would add 12 by 34 with every cycle and show on the first
            // pass or a later one.
            OpenedIn<FramedHost> opened(path, QSize(300, 200));
            QCOMPARE(opened.host.size(), QSize(500, 400));
            QCOMPARE(opened.document.save(path), 0);
        }
    }

    // ---- Older layouts. ----

    void olderLayouts_data()
    {
        QTest::addColumn<int>("document");
        QTest::addColumn<double>("version");
        QTest::addColumn<qint32>("crossing");
        QTest::newRow("D6 V11") << 6 << 11.0 << 0;
        // This row expects two things: the items are read as in version 11, and viewStateVersion
        // keeps the 12 found in the block.
        QTest::newRow("D6 V12 read as 11") << 6 << 12.0 << 0;
        QTest::newRow("D6 V10") << 6 << 10.0 << 0;
        QTest::newRow("D6 V9") << 6 << 9.0 << 0;
        QTest::newRow("D6 V8") << 6 << 8.0 << 0;
        QTest::newRow("D6 V7") << 6 << 7.0 << 0;
        QTest::newRow("D6 V6") << 6 << 6.0 << 0;
        QTest::newRow("D6 V5") << 6 << 5.0 << 0;
        QTest::newRow("D6 V4") << 6 << 4.0 << 0;
        QTest::newRow("D6 V3 crossing") << 6 << 3.0 << 2511;
        QTest::newRow("D6 V3 no crossing") << 6 << 3.0 << 2512;
        QTest::newRow("D5") << 5 << 3.0 << 2511;
        QTest::newRow("D4") << 4 << 3.0 << 0;
        QTest::newRow("D3") << 3 << 3.0 << 2511;
        QTest::newRow("D2") << 2 << 3.0 << 2511;
    }

    void olderLayouts()
    {
        QFETCH(int, document);
        QFETCH(double, version);
        QFETCH(qint32, crossing);
        Fixture fixture;
        fixture.block(document, version, crossing);
        if (document <= 2)
            fixture.i32(0); // a block that this version does not read
        Bound reference(document);
        Bound bound(document);
        GraphView& view = *bound.view;
        const bool yFollowsX = document <= 5 || version < 4;
        // Marker 40 is false, so the view starts with its Y scale bars on. Where the Y flag
        // follows the X flag, reading has to turn them off, and a reader that left the flag alone
        // would be noticed.
        view.yScaleBarsDisplayed = !boolMarker(40);
        reference.view->yScaleBarsDisplayed = view.yScaleBarsDisplayed;
        bound.read(fixture.bytes);

        // How items 25 and 81 get their values depends on the layout, so the general comparison
        // leaves them to the checks below.
        QSet<int> skip{25, 81};
        if (yFollowsX)
            skip << 41;
        // Reading fills the episode arrays even when there is no block to read. The reference view
        // never reads, so its arrays are no measure for them.
        if (document <= 2)
            skip << 4 << 5 << 6;
        checkMembers(view, *reference.view, fixture.written, skip);

        QCOMPARE(view.autoScaleY, document <= 4 ? true : boolMarker(25));
        QVERIFY(!view.autoScaleX);
        if (yFollowsX && document > 2) {
            QCOMPARE(view.yScaleBarsDisplayed, view.xScaleBarsDisplayed);
            QCOMPARE(view.axesCrossAtZero, crossing == 2511);
        } else if (version == 4) {
            QVERIFY(view.axesCrossAtZero);
        }
        if (document >= 6 && version >= 5) {
            // Before version 10 the scale bars take the axis label font unchanged, although items
            // 64, 65 and 67 are present from version 5 on. From version 10 those three items set
            // size, weight and italic on top of it.
            QFont expected = view.axisLabelFont;
            if (version >= 10) {
                expected.setPointSize(14);
                expected.setWeight(QFont::Bold);
                expected.setItalic(true);
            }
            QCOMPARE(fontKey(view.scaleBarFont), fontKey(expected));
        }
        if (document > 2)
            QCOMPARE(view.viewStateVersion, version);
    }

    // ---- Steps after every read. ----

    void afterReading_data()
    {
        QTest::addColumn<int>("document");
        QTest::addColumn<bool>("zeroSize");
        QTest::newRow("D6") << 6 << false;
        QTest::newRow("D6 window size 0") << 6 << true;
        QTest::newRow("D4") << 4 << false;
    }

    void afterReading()
    {
        QFETCH(int, document);
        QFETCH(bool, zeroSize);
        Fixture fixture;
        fixture.own = [&](int n, QDataStream& s) {
            // A width of 0 with a sound height is enough to make the stored size unusable. The
            // window must then be neither resized nor moved, although the position in item 11 is
            // valid.
            if (n == 12 && zeroSize) {
                s << qint32(0) << qint32(480);
                return true;
            }
            if (n == 35) { // millivolt-seconds: base units are "s" with the prefix gone
                s << qint16('m') << QStringLiteral("s") << qint16(1) << QString();
                return true;
            }
            return false;
        };
        fixture.block(document, 11.0);
        Bound bound(document);
        bound.host.move(40, 30);
        // Clears the record of earlier host calls, so that the check for moveHostFrame sees what
        // the read did and nothing from the setup.
        bound.host.calls.clear();
        bound.read(fixture.bytes);
        GraphView& view = *bound.view;

        // Marker 24 is false, so automatic scaling of X is off and the stored range of 28.25 to
        // 29.25 must survive the steps that follow the reading.
        QCOMPARE(view.xDisplayMin, doubleMarker(28));
        QCOMPARE(view.xDisplayMax, doubleMarker(29));
        QVERIFY(!view.autoScaleX);
        QCOMPARE(view.autoScaleY, document <= 4 || boolMarker(25));
        QCOMPARE(view.xAxisUnits.prefix, short(0));
        QCOMPARE(view.xAxisUnits.unit, QStringLiteral("s"));
        XColumn* x = bound.document.xColumns.first();
        // The title and units read into the view are also passed to the document's first X column,
        // with the units in their base form.
        QCOMPARE(x->getTitle(), QStringLiteral("title34"));
        QCOMPARE(x->getUnits().unit, QStringLiteral("s"));
        QVERIFY(view.xMajorTickInterval != doubleMarker(33)); // automatic ticks recomputed
        if (zeroSize) {
            QVERIFY(!bound.host.calls.contains(QStringLiteral("moveHostFrame")));
            QCOMPARE(bound.host.pos(), QPoint(40, 30));
        } else {
            // Item 11 stores the position as (11, 12). Item 12 stores the size as 200 + 12 by 150
            // + 12, which is 212 by 162.
            QCOMPARE(bound.host.pos(), QPoint(11, 12));
            QCOMPARE(bound.host.size(), QSize(212, 162));
        }
    }

    // ---- Damaged blocks. ----

    void truncatedAtEveryItem()
    {
        Fixture fixture;
        fixture.block(6, 11.0);
        fixture.i32(2);
        // Both states say hidden, but they lie behind the last cut. A panel that turns up hidden
        // means the reader took other bytes for group states.
        fixture.groupState(6, 2, true, 1);
        fixture.groupState(6, 2, true, 2);
        Bound reference;
        for (qsizetype k = 0; k < fixture.ends.size(); ++k) {
            Bound bound;
            // Cuts right after item k in a fresh view, so nothing from an earlier cut can pass for
            // a value read. The items up to and including k must be there, and the later ones must
            // be at their defaults.
            bound.read(fixture.bytes.left(fixture.ends.at(k)));
            checkMembers(*bound.view, *reference.view, fixture.written.mid(0, k + 1), {4, 5, 6, 25, 81});
            for (GroupView* panel : std::as_const(bound.view->groupViews))
                QVERIFY(!panel->hidden);
            // The checks inside checkMembers return from that function only. Asking here stops at
            // the first bad cut and names the item it came after.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("cut after item %1").arg(fixture.written.at(k))));
        }
    }

    void impossibleCounts_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<quint32>("count");
        QTest::newRow("bool array 0x7FFFFFFF") << 4 << 0x7FFFFFFFu;
        QTest::newRow("bool array -1") << 5 << 0xFFFFFFFFu;
        QTest::newRow("int array 0x7FFFFFFF") << 60 << 0x7FFFFFFFu;
        QTest::newRow("int array -1") << 60 << 0xFFFFFFFFu;
        QTest::newRow("string list") << 61 << 0x7FFFFFFFu;
        QTest::newRow("interval bars") << 69 << 0x7FFFFFFFu;
        QTest::newRow("interval bars -1") << 69 << 0xFFFFFFFFu;
        // The length in front of a string counts bytes of UTF-16, two per character, so 7 is
        // impossible. 0x7FFFFFFE is even but far longer than the block.
        QTest::newRow("odd string length") << 34 << 7u;
        QTest::newRow("string longer than the block") << 34 << 0x7FFFFFFEu;
    }

    void impossibleCounts()
    {
        QFETCH(int, item);
        QFETCH(quint32, count);
        Fixture fixture;
        fixture.own = [&](int n, QDataStream& s) {
            if (n != item)
                return false;
            // Twelve bytes follow the count, and the rest of the block after them. There is data
            // to read, only far less than the count announces, so the reader cannot rely on an
            // immediate end of stream.
            s << count << qint32(0) << qint32(0) << qint32(0);
            return true;
        };
        fixture.block(6, 11.0);
        Bound reference;
        Bound bound;
        bound.read(fixture.bytes);
        const qsizetype at = fixture.written.indexOf(item);
        // The position in written equals the number of items before the damaged one. Those keep
        // their markers; the damaged item and those after it must be untouched.
        checkMembers(*bound.view, *reference.view, fixture.written.mid(0, at), {4, 5, 6, 25});
        QCOMPARE(bound.view->peakThreshold, reference.view->peakThreshold);
    }

    void notANumberVersionStops()
    {
        Fixture fixture;
        // In block, std::min returns the NaN and every comparison with it is false, so the oldest
        // of the layouts is written behind the version. What follows item 7 does not matter here:
        // the view must stop there with the first seven items read.
        fixture.block(6, qQNaN());
        Bound reference;
        Bound bound;
        bound.read(fixture.bytes);
        checkMembers(*bound.view, *reference.view, fixture.written.mid(0, 7), {4, 5, 6, 25});
    }

    // ---- Group states. ----

    void groupStates_data()
    {
        QTest::addColumn<int>("document");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("count");
        QTest::newRow("D6 S2") << 6 << 2 << 2;
        QTest::newRow("D6 S1") << 6 << 1 << 2;
        QTest::newRow("D5") << 5 << 1 << 2;
        QTest::newRow("D4") << 4 << 1 << 2;
        QTest::newRow("D3") << 3 << 1 << 2;
        // Three states for two groups. The view must then apply none of them, not even the first
        // two that would fit.
        QTest::newRow("count mismatch") << 6 << 2 << 3;
    }

    void groupStates()
    {
        QFETCH(int, document);
        QFETCH(int, state);
        QFETCH(int, count);
        Fixture fixture;
        fixture.block(document, 11.0);
        fixture.i32(count);
        fixture.groupState(document, state, false, 1);
        fixture.groupState(document, state, true, 2);
        // The third state is surplus. It belongs to the count of 3 in the mismatch row; in the
        // other rows the count is 2 and its bytes merely follow unread.
        fixture.groupState(document, state, true, 3);
        Bound bound(document);
        // Group 2's traces are all hidden: the layouts without a hidden flag take it from them.
        for (Trace* trace : std::as_const(bound.document.groups.value(2)->traces))
            trace->hidden = true;
        bound.read(fixture.bytes);

        for (int g = 1; g <= 2; ++g) {
            GroupView* panel = bound.view->getGroupViewByGroupNumber(g);
            if (count != 2) {
                QVERIFY(QRect(panel->xScaleBarRect) != rectMarker(g));
                QVERIFY(panel->relativePosition != 0.125 * g);
                QVERIFY(!panel->hidden);
                continue;
            }
            QCOMPARE(QRect(panel->xScaleBarRect), rectMarker(g));
            QCOMPARE(panel->relativePosition, 0.125 * g);
            QCOMPARE(panel->relativeHeight, 0.5);
            // The raster is in the record from document version 5 on, as 0.01 for group 1 and 0.02
            // for group 2. In older layouts the panel keeps 0.1.
            QCOMPARE(panel->raster, document >= 5 ? 0.01 * g : 0.1);
            QCOMPARE(panel->hidden, g == 2);
            QCOMPARE(panel->tagButton->isHidden(), g == 2);
        }
    }

    // ---- Legacy view state. ----

    void legacyEpisodeRange_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<double>("xMaximum");
        QTest::addColumn<QString>("shownResource");
        QTest::addColumn<QString>("maskedResource");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("masked");
        // The range counts episodes from 1 and includes both ends, so 3 to 5 sets the third to the
        // fifth of ten flags.
        QTest::newRow("3 to 5") << 3 << 5 << 0.7 << QString() << QString() << QStringLiteral("0011100000") << QStringLiteral("0000000000");
        QTest::newRow("1001 decides") << 3 << 5 << 0.7 << QStringLiteral("1100000001") << QString() << QStringLiteral("1100000001")
                                      << QStringLiteral("0000000000");
        // A resource shorter than the episodes replaces just the flags it has. The first two come
        // from it, and the range 3 to 5 supplies the rest, giving 1111100000.
        QTest::newRow("short 1001") << 3 << 5 << 0.7 << QStringLiteral("11") << QString() << QStringLiteral("1111100000") << QStringLiteral("0000000000");
        // Twelve flags for ten episodes: the two surplus ones are dropped, including the last,
        // which is set. The mask does not affect which episodes are shown.
        QTest::newRow("1002 masks") << 3 << 5 << 0.7 << QString() << QStringLiteral("010000000001") << QStringLiteral("0011100000")
                                    << QStringLiteral("0100000000");
        QTest::newRow("0 to 5") << 0 << 5 << 0.7 << QString() << QString() << QStringLiteral("1111100000") << QStringLiteral("0000000000");
        // The last episode, 11, is beyond the ten there are. The range is then not cut to 3 to 10
        // but shows nothing.
        QTest::newRow("beyond the episodes") << 3 << 11 << 0.7 << QString() << QString() << QStringLiteral("0000000000")
                                             << QStringLiteral("0000000000");
        // When the first trace ends at X 0 the range is ignored: every episode is shown and
        // automatic scaling of X is switched on.
        QTest::newRow("first trace at zero") << 3 << 5 << 0.0 << QString() << QString() << QStringLiteral("1111111111")
                                             << QStringLiteral("0000000000");
    }

    void legacyEpisodeRange()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(double, xMaximum);
        QFETCH(QString, shownResource);
        QFETCH(QString, maskedResource);
        QFETCH(QString, shown);
        QFETCH(QString, masked);

        QTemporaryDir dir;
        GraphDocument document(fourCharCode("VpLr"));
        fillSyntheticGraph(document, {10});
        for (Trace* trace : std::as_const(document.traces)) {
            trace->xMinimum = 0.0;
            trace->xMaximum = xMaximum;
        }
        document.filePath = dir.filePath(QStringLiteral("legacy"));
        QFile file(document.filePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("data fork");
        file.close();
        storeLegacyRecord(document, LegacyRecord{0, 0, 0, 0, first, last, {}, {}});
        // The resource must be present for the legacy state to be used, as
        // legacyWithoutSidecarOrTraces shows. Its zeros are not the values tested; those come from
        // the record stored in the document above.
        QList<SidecarResource> resources{{fourCharCode("VSRT"), 0, {}, QByteArray(100, 0)}};
        // A null string in the row means that the resource is left out altogether, which differs
        // from a resource without content.
        if (!shownResource.isNull())
            resources.append({fourCharCode("VSRT"), 1001, {}, episodeBytes(shownResource)});
        if (!maskedResource.isNull())
            resources.append({fourCharCode("VSRT"), 1002, {}, episodeBytes(maskedResource)});
        QVERIFY(writeAppleDouble(document.filePath, fourCharCode("VpLr"), fourCharCode("VpLX"), resources));

        StandInGraphHost host;
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        // Starts from false, so a true afterwards was set by the read.
        host.view->autoScaleX = false;
        host.view->readViewState(file); // before any drawing: the arrays are still empty
        QCOMPARE(flagString(host.view->episodesDisplayed), shown);
        QCOMPARE(flagString(host.view->episodesMasked), masked);
        QCOMPARE(host.view->autoScaleX, xMaximum == 0.0);
        // Window bounds of size 0 leave the window alone.
        QVERIFY(!host.calls.contains(QStringLiteral("resizeHostFrame")));
    }

    void legacyRecordAndResources()
    {
        QTemporaryDir dir;
        GraphDocument document(fourCharCode("VpLD"));
        fillSyntheticGraph(document, {2, 2});
        for (Trace* trace : std::as_const(document.traces)) {
            // The styles start as the opposite of the expected ones, so the check at the end shows
            // that reading has really set them.
            trace->showSymbols = true;
            trace->showHistogram = true;
            trace->showLine = false;
        }
        document.filePath = dir.filePath(QStringLiteral("recorded"));
        QFile file(document.filePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        storeLegacyRecord(document, LegacyRecord{35, 25, 300, 420, 1, 2, {90, 40}, {260, 45}});

        QByteArray tags;
        for (qint32 v : {100, 200, 300}) {
            char be[4];
            // The numbers are stored as four big-endian bytes each. Three of them make twelve
            // bytes, and the two letters added when the resource is written are too few for a
            // fourth, so eventCount must stay at 3.
            qToBigEndian(v, be);
            tags.append(be, 4);
        }
        // One bar takes 268 bytes: a length byte, the label, and three big-endian floats at
        // offsets 256, 260 and 264 for start, end and the last value. 1.5, 2.5 and 0.25 are exact
        // as floats, so they equal the doubles they are compared with.
        QByteArray bar(268, 0);
        bar[0] = 3;
        bar.replace(1, 3, "abc");
        for (auto [offset, value] : {std::pair{256, 1.5f}, std::pair{260, 2.5f}, std::pair{264, 0.25f}})
            qToBigEndian(std::bit_cast<quint32>(value), bar.data() + offset);
        bar.append(QByteArray(100, 0)); // a short record after it is left out
        QVERIFY(writeAppleDouble(document.filePath, fourCharCode("VpLD"), fourCharCode("VpLX"),
                                 {{fourCharCode("VSRT"), 0, {}, QByteArray(100, 0)},
                                  {fourCharCode("VpTg"), 0, {}, tags + "xy"},
                                  {fourCharCode("VpPB"), 1, {}, bar}}));

        StandInGraphHost host;
        GraphView* view = host.view;
        view->initializeGraphView(&host, &document);
        view->createGroupViewsFromGroupList();
        // With the flag down, reading has to set up the trace styles, showing lines without
        // symbols or histograms, and then raise it.
        view->traceStylesInitialized = false;
        view->readViewState(file);

        QCOMPARE(view->eventCount, 3);
        QCOMPARE(view->eventPositions, (QList<qint32>{100, 200, 300}));
        QCOMPARE(view->intervalBars, (QList<IntervalBar>{IntervalBar{QStringLiteral("abc"), 1.5, 2.5, 0.25}}));
        // The record was given as top 35, left 25, height 300 and width 420. Position and size
        // come out in Qt's order, so a swapped pair would be noticed here and in the next line.
        QCOMPARE(host.pos(), QPoint(25, 35));
        QCOMPARE(host.size(), QSize(420, 300));
        QCOMPARE(view->legendRect.topLeft(), QPoint(90, 40));
        QCOMPARE(view->notesRect.topLeft(), QPoint(260, 45));
        QVERIFY(view->traceStylesInitialized);
        for (const Trace* trace : std::as_const(document.traces))
            QVERIFY(trace->showLine && !trace->showSymbols && !trace->showHistogram);
    }

    void legacyWithoutSidecarOrTraces()
    {
        QTemporaryDir dir;
        GraphDocument document(fourCharCode("VpLr"));
        document.filePath = dir.filePath(QStringLiteral("bare"));
        QFile file(document.filePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        storeLegacyRecord(document, LegacyRecord{35, 25, 300, 420, 3, 5, {90, 40}, {260, 45}});

        StandInGraphHost host;
        host.view->initializeGraphView(&host, &document);
        // Without a sidecar the record stored in the document is ignored, so the legend has to
        // stay where it was before the read.
        const QPoint legend = host.view->legendRect.topLeft();
        host.view->readViewState(file);
        QCOMPARE(host.view->legendRect.topLeft(), legend);

        // With a sidecar but no trace, every episode is shown and the X axis auto-scales.
        QVERIFY(writeAppleDouble(document.filePath, fourCharCode("VpLr"), fourCharCode("VpLX"),
                                 {{fourCharCode("VSRT"), 0, {}, QByteArray(100, 0)}}));
        host.view->autoScaleX = false;
        host.view->readViewState(file);
        QVERIFY(host.view->autoScaleX);
        QCOMPARE(host.view->legendRect.topLeft(), QPoint(90, 40));
    }

    // ---- Copies of locked and recorded files. ----

    void convertedToCopy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("copy");
        QTest::newRow("CRec") << QStringLiteral("CRec") << false << true;
        QTest::newRow("RBIN") << QStringLiteral("RBIN") << false << true;
        QTest::newRow("????") << QStringLiteral("????") << false << true;
        QTest::newRow("locked vplx") << QStringLiteral("vplx") << true << true;
        // Of the five rows this alone stays an ordinary file: the type is the program's own and
        // the file is not locked. Changing either one leads to a copy.
        QTest::newRow("writable vplx") << QStringLiteral("vplx") << false << false;
    }

    void convertedToCopy()
    {
        QFETCH(QString, kind);
        QFETCH(bool, locked);
        QFETCH(bool, copy);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cell.vplx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        gLocked = locked;
        // Installed before readViewState, which is where a file is turned into a copy.
        GraphView::setFileLockedQuery(&lockedByTest);

        GraphDocument document(fourCharCodeFromString(kind));
        fillSyntheticGraph(document, {1});
        document.filePath = path;
        StandInGraphHost host;
        host.setWindowName(QStringLiteral("cell"));
        host.setFilePath(path);
        host.view->initializeGraphView(&host, &document);
        host.view->createGroupViewsFromGroupList();
        host.view->readViewState(file);

        const QString name = copy ? QStringLiteral("cell Copy") : QStringLiteral("cell");
        QCOMPARE(host.windowName(), name);
        // A copy loses its path, so it no longer points to the file it was read from. Its name,
        // caption and label get the ending " Copy", and its type becomes vplx whatever it was
        // before.
        QCOMPARE(host.filePath(), copy ? QString() : path);
        QCOMPARE(document.convertedCopy, copy);
        if (copy) {
            QCOMPARE(host.caption(), name);
            QCOMPARE(host.fileNameLabelText(), name);
            QCOMPARE(document.typeCode, fourCharCode("vplx"));
        }
    }
};

VESPOLAR_GRAPHVIEW_TEST_MAIN(ViewStateTest)
#include "tst_viewstate.moc"
