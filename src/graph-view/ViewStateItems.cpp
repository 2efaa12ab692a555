/*
 * Turns an item number of the view-state block into a typed read or write of one GraphView member.
 * The number picks a member name, the name picks a descriptor, and visiting the descriptor's field
 * picks the put or get overload, so the byte form follows from the member's C++ type. Reading and
 * writing share one table and so meet the same member under the same number. A number without a
 * name or out of range touches neither stream nor view. Nothing here marks in the stream which
 * item comes next, so callers must ask for the items in the order of the block.
 */
#include "graph-view/ViewStateItems.h"

#include "data/DataStream.h"
#include "data/GraphFileStreams.h"
#include "graph-view/FontCodec.h"
#include "graph-view/GraphView.h"
#include "graph-view/ViewSettings.h"
#include "graph-view/ViewStateStreams.h"

#include <QDataStream>

#include <array>

namespace {

// Index 0 is item 1.
constexpr std::array<const char*, kViewStateItemCount> kMembers{
    "legendRect", "notesRect", "viewStateTag", "episodesDisplayed", "episodesSelected", "episodesMasked",
    nullptr, "traceCount", "groupCount", "viewStateSpare", "windowPosition", "windowSize",
    "spareWindowPosition", "spareWindowSize", "xAxisHeight", "plotLeft", "plotRightMargin", "plotWidth",
    "axisTitleFont", "axisLabelFont", "notesFont", "graphTitleFont", "autoAdjustAxisTitleFont",
    // 24
    "autoScaleX", "autoScaleY", "xDataMin", "xDataMax", "xDisplayMin", "xDisplayMax", "xDataMinPositive",
    "xAutoTicks", "xMinorTickInterval", "xMajorTickInterval", "xAxisTitle", "xAxisUnits",
    "groupAxisTitlesDisplayed", "verticalYTitles", "axesDisplayed", "allXAxesDisplayed", "xScaleBarsDisplayed",
    "yScaleBarsDisplayed", "xBarLockedToY", "axisLineThickness", "scaleBarThickness", "gridLineThickness",
    // 46
    "majorXTickLength", "minorXTickLength", "majorYTickLength", "minorYTickLength", "xTicksInside",
    "xTicksOutside", "yTicksInside", "yTicksOutside", "traceStylesInitialized", "zeroCenteredBins",
    "eventsDisplayed", "eventNotesDisplayed", "eventNotesCascade", "eventCount", "eventPositions", "eventNotes",
    "fileNameDisplayed", "notesDisplayed",
    // 64
    nullptr, nullptr, "legendDisplayed", nullptr, nullptr, "intervalBars", "spareFlagA", "baselineAllGroups",
    "baselineType", "baselineMin", "baselineMax", "baseline2ndMin", "baseline2ndMax", "fixedXWidth", "xWidth",
    "rasterAutoAdjust", "rasterForceScaleBar", "axesCrossAtZero", "xLogAxis", "yLogAxis",
    "filterCutoffFrequency",
    // 85
    nullptr, nullptr, nullptr, nullptr, "peakDirection", "peakType", "percentageThreshold", "peakThreshold",
    "maxValleyPercent", "peakAmplitude", "peakAverage", "peakAverageFrom", "peakAverageTo", "peakLocation",
    "peakRise", "riseFrom", "riseTo", "peakWidth", "widthAt", "peakDecay", "decayFrom", "decayTo",
    // 107
    "peakBaseline", "peakOnset", "onsetAt", "peakMultiEpisodeStartNewTable", "peakMultiEpisodeAddEpisodeColumn",
    "peakRestrictRange", "peakRangeMin", "peakRangeMax", "peakMeasureAllGroups", "exponentialFitMethod",
    "numberOfExponentials", "addedConstant", "exponentialRangeMin", "exponentialRangeMax",
    "includeExponentialGoodnessOfFit", "mouseMeasureType",
    // 123
    "measureAvAmplitude", "measureArea", "countPoints", "measureStdDeviation", "measureStandardError",
    "measureVariance", "spareFlagB", "measureXY", "measureAllGroups", "measure", "measureMin", "measureMax",
    "adjustAxes", "normalizeType", "normalizeRangeMin", "normalizeRangeMax", "normalizePeakDirection",
    "filterAllGroups", "linearRangeMin", "linearRangeMax", "frontEpisode",
    // 144
    "spareFlagC", "generalFitRangeMin", "generalFitRangeMax", "powerSpectrumPointsPerSegment",
    "powerSpectrumRangeMin", "powerSpectrumRangeMax", "powerSpectrumAllGroups", "binWidth", "simpleHistogram",
    "histogramRangeMin", "histogramRangeMax", "histogramAllGroups", "includeHistogramErrorBars",
    "includeHistogramConfidenceIntervals", "includeResampledHistogram", "numberOfTimesToResample",
    "spareValueA", "spareValueB", "intervalBarsDisplayed", "titleBelowIntervalBar", "spareInt",
    "measureMinimumLevel", "measureMaximumLevel", "horizontalMajorGridDisplayed", "horizontalMinorGridDisplayed",
    "verticalMajorGridDisplayed", "verticalMinorGridDisplayed"};

// The descriptor of every item, looked up once.
const std::array<const ViewSetting*, kViewStateItemCount>& descriptors()
{
    // A static local is built at the first call and then kept, so the lookups by name are not
    // repeated for later items. C++ also guards this first build against two threads entering at
    // once.
    static const auto table = [] {
        std::array<const ViewSetting*, kViewStateItemCount> found{};
        // Entry i serves item i + 1: i = 6 is item 7, which has no name and stays null, while i =
        // 7 looks up traceCount for item 8.
        for (int i = 0; i < kViewStateItemCount; ++i)
            found[i] = kMembers[i] ? findViewSetting(kMembers[i]) : nullptr;
        return found;
    }();
    return table;
}

const ViewSetting* descriptor(int item)
{
    // The range is tested before the subtraction is used as an index, so items 0 and 171 give null
    // instead of reaching outside the array.
    return item >= 1 && item <= kViewStateItemCount ? descriptors()[item - 1] : nullptr;
}

// The put overloads fix the byte form by type. Each has a get below that must consume exactly the
// bytes its put wrote; if a pair drifts apart, the items after it are read from the wrong
// position.
void put(QDataStream& s, bool v) { writeBool32(s, v); }
void put(QDataStream& s, int v) { s << qint32(v); }
void put(QDataStream& s, double v) { writeDouble(s, v); }
void put(QDataStream& s, const QFont& v) { writeFontRecord(s, v); }
void put(QDataStream& s, const QString& v) { s << v; }
void put(QDataStream& s, const SIUnits& v) { s << v; }
void put(QDataStream& s, const QPoint& v) { writePoint(s, v); }
void put(QDataStream& s, const QSize& v) { writeSize(s, v); }
void put(QDataStream& s, const GraphRect& v) { writeRectangle(s, v); }
void put(QDataStream& s, const QList<bool>& v) { writeBoolArray(s, v); }
void put(QDataStream& s, const QList<qint32>& v) { writeIntArray(s, v); }
void put(QDataStream& s, const QStringList& v) { writeStringList(s, v); }
void put(QDataStream& s, const QList<IntervalBar>& v) { s << v; }

bool ok(QDataStream& s) { return s.status() == QDataStream::Ok; }

// The get overloads take a non-const reference, so a member's type has to match one of them
// exactly. The value goes through a local because a stream that ends too early still yields some
// value, which must not replace the member's own.
bool get(QDataStream& s, bool& v)
{
    const bool read = readBool32(s);
    if (ok(s))
        v = read;
    return ok(s);
}
bool get(QDataStream& s, int& v)
{
    qint32 read = 0;
    s >> read;
    if (ok(s))
        v = read;
    return ok(s);
}
bool get(QDataStream& s, double& v)
{
    const double read = readDouble(s);
    if (ok(s))
        v = read;
    return ok(s);
}
bool get(QDataStream& s, QFont& v) { return readFontRecord(s, v); }
bool get(QDataStream& s, QString& v) { return readCheckedString(s, v); }
bool get(QDataStream& s, SIUnits& v)
{
    // The units are read into a spare object, so a failure part of the way through cannot leave v
    // half changed.
    SIUnits read;
    if (!readCheckedUnits(s, read))
        return false;
    v = read;
    return true;
}
bool get(QDataStream& s, QPoint& v) { return readPoint(s, v); }
bool get(QDataStream& s, QSize& v) { return readSize(s, v); }
bool get(QDataStream& s, GraphRect& v)
{
    // The shared reader fills a plain QRect; the GraphRect is made from it only once all four
    // edges have arrived.
    QRect read;
    if (!readRectangle(s, read))
        return false;
    v = GraphRect(read);
    return true;
}
bool get(QDataStream& s, QList<bool>& v) { return readBoolArray(s, v); }
bool get(QDataStream& s, QList<qint32>& v) { return readIntArray(s, v); }
bool get(QDataStream& s, QStringList& v) { return readStringList(s, v); }
bool get(QDataStream& s, QList<IntervalBar>& v) { return readIntervalBars(s, v); }

} // namespace

const char* viewStateItemMember(int item)
{
    return item >= 1 && item <= kViewStateItemCount ? kMembers[item - 1] : nullptr;
}

void writeViewStateMember(QDataStream& stream, const GraphView& view, int item)
{
    // Inside the visit, view.*f.member has the member's real type, which selects the put. An item
    // without a descriptor writes nothing, so the caller must write such an item itself to keep
    // the following ones in place.
    if (const ViewSetting* setting = descriptor(item))
        std::visit([&](const auto& f) { put(stream, view.*f.member); }, setting->field);
}

bool readViewStateMember(QDataStream& stream, GraphView& view, int item)
{
    const ViewSetting* setting = descriptor(item);
    // Nothing is consumed here; the result only tells whether the stream was still good before the
    // call.
    if (!setting)
        return ok(stream);
    // Item 24, autoScaleX, ends in the bool overload and item 28, xDisplayMin, in the double one,
    // without a switch over item numbers.
    return std::visit([&](const auto& f) { return get(stream, view.*f.member); }, setting->field);
}
