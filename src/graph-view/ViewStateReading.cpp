// Reading the view-state block of a native graph file, in every layout that older versions
// wrote, the legacy view state of a legacy graph's sidecar, and the conversion of a locked
// or recorded file into an unsaved copy.

#include "data/DataStream.h"
#include "data/GraphDocument.h"
#include "data/GraphFileStreams.h"
#include "data/Group.h"
#include "data/Trace.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "framework/ResourceMap.h"
#include "graph-view/FontCodec.h"
#include "graph-view/GraphView.h"
#include "graph-view/GraphViewHost.h"
#include "graph-view/GroupView.h"
#include "graph-view/ViewStateItems.h"
#include "graph-view/ViewStateStreams.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A path that does not exist counts as unlocked, so only a file that is there and cannot be
// written gives true.
bool defaultFileLocked(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isWritable();
}

// One query serves all views; it is replaced through setFileLockedQuery and is never null, so it
// is called without a test.
GraphView::FileLockedQuery lockedQuery = &defaultFileLocked;

// Reads items in order; after the first failed read every later call reads nothing.
class BlockReader
{
public:
    BlockReader(QDataStream& stream, GraphView& view)
        : s(stream)
        , v(view)
    {
    }

    bool ok() const { return s.status() == QDataStream::Ok; }

    // Both ends are included. When a read fails the loop ends: members read before it keep their
    // new values, and the rest keep what they had.
    void items(int from, int to)
    {
        for (int n = from; n <= to && ok(); ++n)
            item(n);
    }

    // Handles the items that have no entry in the member table and passes the others on to it.
    // Among the unnamed numbers, 64, 65, 67 and 68 have no case here, so asking for them reads
    // nothing; the layouts read those four themselves.
    void item(int n)
    {
        if (!ok())
            return;
        GraphDocument* document = v.document;
        bool flag = false;
        double number = 0.0;
        switch (n) {
        case ViewStateItem::XColumnsRegular:
            // The read must stand to the left of the test for the document. The other way round, a
            // view without a document would leave the item in the stream and shift those after it.
            if (readBool(flag) && document)
                document->xColumnsRegular = flag;
            break;
        case ViewStateItem::XColumnsMonotonic:
            // This flag is stored as a double, unlike its two neighbours, so it takes its full
            // width from the stream and counts as true for any value but zero.
            if (readDouble(number) && document)
                document->xColumnsMonotonic = number != 0.0;
            break;
        case ViewStateItem::XIntervalsEqual:
            if (readBool(flag) && document)
                document->xIntervalsEqual = flag;
            break;
        case ViewStateItem::SampleInterval:
            if (readDouble(number) && document)
                document->sampleInterval = number;
            break;
        case ViewStateItem::Version:
            if (readDouble(number))
                v.viewStateVersion = number;
            break;
        default:
            readViewStateMember(s, v, n);
        }
    }

    bool readInt(qint32& value) { return readWith(value, [](QDataStream& in) { qint32 i = 0; in >> i; return i; }); }
    bool readBool(bool& value) { return readWith(value, &readBool32); }
    // The leading :: is needed because this member function hides the free function of the same
    // name.
    bool readDouble(double& value) { return readWith(value, &::readDouble); }

    void font(QFont& value)
    {
        if (ok())
            readFontRecord(s, value);
    }

    void skipInt()
    {
        qint32 unused = 0;
        readInt(unused);
    }
    // A stored bool takes a whole int32, so skipping one is the same as skipping an int.
    void skipBool() { skipInt(); }
    void skipDouble()
    {
        double unused = 0.0;
        readDouble(unused);
    }
    void skipPoint()
    {
        skipInt();
        skipInt();
    }
    // Ends the reading as a damaged item would.
    void stop() { s.setStatus(QDataStream::ReadCorruptData); }

private:
    // Reads through read and keeps the value only when the stream held it.
    template <class T, class Read>
    bool readWith(T& value, Read read)
    {
        // A failed stream is not touched again, and value stays as it was; that is how callers can
        // list reads in sequence and test ok() once at the end.
        if (!ok())
            return false;
        const T result = read(s);
        if (ok())
            value = result;
        return ok();
    }

    QDataStream& s;
    GraphView& v;
};

// The sequence of view-state versions 5 and above.
void readCurrentItems(BlockReader& r, GraphView& view, double version)
{
    r.items(8, 19);
    // Versions 5 and 6 hold a single int32 where items 20 to 23 stand later. It is read past, and
    // those four members keep their present values.
    if (version >= 7) {
        r.items(20, 21);
        if (version == 9)
            r.font(view.scaleBarFont);
        r.items(22, 23);
    } else {
        r.skipInt();
    }
    r.items(24, 63);
    // Items 64, 65, 67 and 68 describe one font, with item 66, legendDisplayed, lying between
    // them. They are gathered in locals so that the font is built only after all of them were
    // read.
    qint32 points = 0, weight = 0, italic = 0, reserved = 0;
    r.readInt(points);
    r.readInt(weight);
    r.item(66);
    r.readInt(italic);
    r.readInt(reserved);
    if (r.ok()) {
        // The block holds no family name at this place, so the axis label font, read earlier as
        // item 20, gives the starting point.
        QFont font = view.axisLabelFont;
        if (version >= 10) {
            // A size of zero or less keeps the size of the axis label font, as setPointSize
            // accepts only positive sizes.
            if (points > 0)
                font.setPointSize(points);
            font.setWeight(QFont::Weight(fontWeightFromLegacy(weight)));
            font.setItalic(italic != 0);
        }
        view.scaleBarFont = font;
    }
    r.items(69, 74);
    // A range behind a version test is absent from older blocks, not empty in them, so reading it
    // would eat the bytes of later items. A version 5 block goes from item 74 straight to 77 and
    // from 135 to 139.
    if (version >= 6)
        r.items(75, 76);
    r.items(77, 103);
    if (version >= 11)
        r.items(104, 106);
    r.items(107, 114);
    if (version >= 6)
        r.item(115);
    r.items(116, 135);
    if (version >= 6)
        r.items(136, 138);
    r.items(139, 155);
    if (version >= 8)
        r.items(156, 159);
    r.items(160, 170);
}

// The sequence of view-state versions below 5 in a current document.
void readLegacyItems(BlockReader& r, GraphView& view, bool version4)
{
    r.items(8, 19);
    // One int32 stands in place of items 20 to 23, as in versions 5 and 6.
    r.skipInt();
    r.items(24, 40);
    // Item 41 is the display flag of the Y scale bars. Layouts below version 4 have one flag for
    // both axes, so the Y flag copies item 40, which was read just before.
    if (version4)
        r.item(41);
    else if (r.ok())
        view.yScaleBarsDisplayed = view.xScaleBarsDisplayed;
    r.items(42, 53);
    if (!version4) {
        // Below version 4, item 81 is stored here as an int code, and only 2511 means that the
        // axes cross at zero. Version 4 stores it as a bool between items 80 and 82.
        qint32 crossing = 0;
        if (r.readInt(crossing))
            view.axesCrossAtZero = crossing == 2511;
    }
    r.items(54, 63);
    r.skipPoint(); // legacy legend position
    r.item(66);
    r.skipPoint(); // legacy notes position
    r.item(69);
    r.items(70, 74);
    r.items(77, 80);
    if (version4)
        r.readBool(view.axesCrossAtZero);
    r.items(82, 103);
    r.items(107, 111);
    r.items(116, 118);
    // The skips from here on pass over values that have no member, and they must keep their exact
    // width: a double takes eight bytes, an int four.
    r.skipDouble();
    r.items(119, 120);
    r.item(122);
    r.skipInt();
    r.items(123, 129);
    r.items(130, 135);
    r.items(139, 143);
    r.item(144);
    r.items(145, 146);
    r.item(147);
    r.item(151);
    r.item(152);
    r.items(160, 161);
    if (!version4)
        r.skipInt();
    r.items(162, 164);
    // The histogram range, items 153 and 154, follows item 164 in this layout. The order of the
    // calls is the order of the bytes, so these lines must not be sorted by item number.
    r.items(153, 154);
    r.items(165, 170);
}

// The block of documents of format versions 3 to 5.
void readOldDocumentItems(BlockReader& r, GraphView& view, int documentVersion)
{
    // No test of the view-state version shapes this layout. Item 7 is read inside the run from 3
    // to 19 and merely stored, while the document's version decides how far the block goes.
    r.items(1, 2);
    r.skipInt();
    r.skipInt();
    r.items(3, 19);
    r.skipInt();
    r.items(24, 40);
    if (r.ok())
        view.yScaleBarsDisplayed = view.xScaleBarsDisplayed;
    r.items(42, 53);
    qint32 crossing = 0;
    if (r.readInt(crossing))
        view.axesCrossAtZero = crossing == 2511;
    r.items(54, 63);
    r.skipPoint(); // legacy legend position
    r.item(66);
    r.skipPoint(); // legacy notes position
    r.items(69, 74);
    r.items(77, 80);
    r.items(82, 92);
    r.skipBool();
    r.items(93, 95);
    r.skipInt();
    r.skipInt();
    r.items(98, 103);
    r.items(116, 118);
    r.skipDouble();
    r.items(119, 120);
    r.item(122);
    r.skipInt();
    r.items(123, 135);
    r.skipBool();
    r.items(139, 140);
    // Here the peak items 107 to 109 lie between items 140 and 141.
    r.items(107, 109);
    r.items(141, 143);
    r.skipInt();
    r.skipInt();
    r.items(144, 147);
    r.item(151);
    r.item(152);
    r.items(160, 161);
    r.skipInt();
    r.items(162, 164);
    r.items(153, 154);
    r.items(165, 166);
    // A version 3 document ends at item 166, so the four grid flags keep the values the view
    // already had.
    if (documentVersion >= 4)
        r.items(167, 170);
}

// The most traces in any group: the episode count.
int largestGroupSize(const GraphDocument* document)
{
    // Null groups are passed over, and no document or no groups give 0. Groups of 3 and 5 traces
    // give 5.
    int largest = 0;
    if (document)
        for (const Group* group : document->groups)
            if (group)
                largest = std::max(largest, int(group->traces.size()));
    return largest;
}

// Offsets in the converted legacy view-state record (host order, int32). Assumed: taken
// from the order of the record's fields within its run of fourteen int32 at bytes 16-71.
namespace LegacyViewField {
constexpr int kWindowTop = 16;    // 16.16 fixed point
constexpr int kWindowLeft = 20;
constexpr int kWindowHeight = 24;
constexpr int kWindowWidth = 28;
constexpr int kFirstEpisode = 32; // 1-based
constexpr int kLastEpisode = 36;
constexpr int kLegendX = 40;
constexpr int kLegendY = 44;
constexpr int kNotesX = 48;
constexpr int kNotesY = 52;
} // namespace LegacyViewField

qint32 legacyInt32(const unsigned char* record, int offset)
{
    qint32 value = 0;
    // Copying the bytes works at any alignment, which a cast of the pointer to qint32 would not
    // promise.
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// The integer part of a 16.16 fixed-point number.
int fixedInteger(qint32 value)
{
    // The shift drops the lower 16 bits and rounds downwards: 0x00648000, which is 100.5, gives
    // 100, and -1.5 gives -2.
    return value >> 16;
}

// A length byte and up to 255 characters fill bytes 0 to 255; three 4-byte floats follow at 256,
// 260 and 264.
constexpr int kIntervalBarRecordBytes = 268;

} // namespace

void GraphView::setFileLockedQuery(FileLockedQuery query)
{
    // A null query brings back the default, which keeps lockedQuery callable.
    lockedQuery = query ? query : &defaultFileLocked;
}

void GroupView::readGroupViewState(QDataStream& stream, unsigned documentVersion)
{
    if (documentVersion <= 2)
        return;
    auto ok = [&stream] { return stream.status() == QDataStream::Ok; };

    // Only documents of version 6 and later store a number for the panel's layout; older ones
    // count as layout 1.
    qint32 version = 1;
    if (documentVersion >= 6)
        stream >> version;
    if (!ok())
        return;

    // The first part of the state is gathered in locals and reaches the panel only when it was
    // read whole.
    bool readHidden = hidden;
    QRect xBar = xScaleBarRect;
    QRect yBar = yScaleBarRect;
    // Layout 1 and older documents hold no hidden flag, so it is worked out from the traces and no
    // bytes are taken from the stream.
    if (documentVersion >= 6 && version != 1)
        readHidden = readBool32(stream);
    else
        readHidden = allTracesAreHidden();
    readRectangle(stream, xBar);
    readRectangle(stream, yBar);
    double position = readDouble(stream);
    double height = readDouble(stream);
    // One test covers the reads above, because a failed stream keeps its failed status through
    // later reads.
    if (!ok())
        return;
    xScaleBarRect = GraphRect(xBar);
    yScaleBarRect = GraphRect(yBar);
    relativePosition = position;
    relativeHeight = height;
    hidden = readHidden;

    // For documents of version 3 and 4 the panel's state ends with the height; the Y axis values
    // follow from version 5 on.
    if (documentVersion >= 5) {
        double values[5];
        for (double& value : values)
            value = readDouble(stream);
        const bool autoTicks = readBool32(stream);
        const double minor = readDouble(stream);
        const double major = readDouble(stream);
        if (version == 1 || documentVersion == 5)
            (void)readBool32(stream); // unused int32 of the first layout
        const double rasterStep = readDouble(stream);
        const bool relative = readBool32(stream);
        // The second part is also taken whole or not at all, but if it fails, the rectangles,
        // position and height set above remain.
        if (ok()) {
            yDataMin = values[0];
            yDataMax = values[1];
            yDataMinPositive = values[2];
            yDisplayMin = values[3];
            yDisplayMax = values[4];
            yAutoTicks = autoTicks;
            yMinorTickInterval = minor;
            yMajorTickInterval = major;
            raster = rasterStep;
            rasterRelative = relative;
            // Called after the assignments so that it works with the new range and tick intervals
            // together.
            yAxisDisplayRangeChanged();
        }
    }
    // This stands outside the test above because the flag belongs to the first part and holds even
    // if the Y axis values could not be read.
    if (hidden)
        hideGroup();
}

void GraphView::read(QDataStream& stream)
{
    readVespolarViewState(stream);
}

void GraphView::readVespolarViewState(QDataStream& stream)
{
    // A stream without a device or with nothing left changes nothing: not even the rescaling and
    // window steps below are run.
    if (!stream.device() || stream.atEnd())
        return;
    const int documentVersion = document ? document->fileVersion : GraphDocument::kCurrentFileVersion;
    BlockReader r(stream, *this);

    if (documentVersion >= 6) {
        // The version is item 7, so these six items come before it is known and must have one form
        // in all versions of the block.
        r.items(1, 6);
        double version = 0.0;
        if (r.readDouble(version)) {
            viewStateVersion = version;
            // NaN would fail the test version >= 5 and be taken for an old layout, so a version
            // that is not finite ends the reading instead.
            if (!std::isfinite(version)) {
                r.stop();
            } else {
                // A newer block is read with the version 11 layout: 12 is treated as 11 here,
                // while viewStateVersion keeps the 12.
                version = std::min(version, kViewStateVersion);
                if (version >= 5)
                    readCurrentItems(r, *this, version);
                else
                    readLegacyItems(r, *this, version == 4);
            }
        }
    } else if (documentVersion >= 3) {
        readOldDocumentItems(r, *this, documentVersion);
    }

    // Arrays of other lengths than the episode count take one entry per episode; arrays
    // that already match stay as they were.
    const int episodes = largestGroupSize(document);
    if (document && !document->groups.isEmpty()) {
        episodeCount = episodes;
        // Entries already there are kept. If three flags were read and there are five episodes,
        // the last two are displayed, selected and not masked.
        episodesDisplayed.resize(episodes, true);
        episodesSelected.resize(episodes, true);
        episodesMasked.resize(episodes, false);
    }

    if (documentVersion <= 4)
        autoScaleY = true;

    // The displayed range and autoScaleY are set aside while autoScale runs with autoScaleX on,
    // then put back, so the graph opens with the stored range. Without this, whatever autoScale
    // makes of them would stay. autoScaleX ends as false, whatever item 24 held.
    const double shownMin = xDisplayMin;
    const double shownMax = xDisplayMax;
    const bool scaleY = autoScaleY;
    autoScaleX = true;
    autoScale(true, false);
    if (document)
        document->updateXSummary();
    autoScaleX = false;
    autoScaleY = scaleY;
    xDisplayMin = shownMin;
    xDisplayMax = shownMax;

    xAxisUnits.convertToAbsolute();
    // Only the first column is compared with the axis. If its unit differs, the axis title and
    // units are given to all the columns, so that they agree with each other.
    if (document && !document->xColumns.isEmpty() && document->xColumns.first()
        && document->xColumns.first()->getUnits().unit != xAxisUnits.unit) {
        for (XColumn* column : std::as_const(document->xColumns)) {
            if (!column)
                continue;
            column->setTitle(xAxisTitle);
            column->setUnits(xAxisUnits);
        }
    }

    // The stored size is the frame's; the window gives its client the rest.
    if (graphWindow && windowSize.width() > 0 && windowSize.height() > 0) {
        graphWindow->moveHostFrame(windowPosition);
        graphWindow->resizeHostFrame(windowSize);
    }

    xAxisDisplayRangeChanged();

    // After a failed read the position in the stream means nothing, so the panel states are not
    // tried. Documents up to version 2 have none.
    if (!r.ok() || documentVersion <= 2)
        return;
    qint32 count = 0;
    stream >> count;
    // The states carry no group number and are matched by order alone. With a different count they
    // could reach the wrong panels, so none is read.
    if (stream.status() != QDataStream::Ok || count != groupViews.size())
        return;
    for (GroupView* panel : groupPanelsInStateOrder(groupViews))
        panel->readGroupViewState(stream, unsigned(documentVersion));
    // A hidden panel cannot stay the front group.
    if (!frontGroupView || frontGroupView->hidden)
        resetFrontGroupView();
}

void GraphView::readViewState(QFile& file)
{
    if (!document)
        return;
    // The document's type chooses the source: resources for the legacy kinds, or the block behind
    // the document records. With endOfDocumentRecords at zero there is no block to seek to.
    const quint32 kind = document->typeCode;
    if (kind == fourCharCode("VpLD") || kind == fourCharCode("VpLr")) {
        readVespolar_4_ViewState();
    } else if ((kind == fourCharCode("vpld") || kind == fourCharCode("vplx")) && document->endOfDocumentRecords != 0) {
        // A file the caller had open is left open, though at another position; one opened here is
        // closed again.
        const bool wasOpen = file.isOpen();
        if (wasOpen || file.open(QIODevice::ReadOnly)) {
            if (file.seek(document->endOfDocumentRecords)) {
                QDataStream stream(&file);
                // Qt's own operators, used for strings among others, change their byte form with
                // this version, so it must be set before the first read.
                stream.setVersion(QDataStream::Qt_3_3);
                read(stream);
            }
            if (!wasOpen)
                file.close();
        }
    }

    // Whatever was read, the next paint lays the graph out and draws it anew.
    layoutPending = true;
    visibilityPending = true;
    fullRedraw();

    if (graphWindow) {
        if (fileNameDisplayed)
            graphWindow->showFileName();
        else
            graphWindow->hideFileName();
    }
    // This comes last because it replaces the type code, on which the choice above depends, and
    // puts a new name in the window's file name label.
    ConvertLockedOrDigitizedFileToCopy();
}

void GraphView::readVespolar_4_ViewState()
{
    if (document)
        readLegacyViewState(ResourceMap::forFile(document->filePath));
}

void GraphView::readLegacyViewState(const ResourceMap& resources)
{
    if (!document || !resources.isPresent())
        return;
    processVespolar_4_ViewState(resources);

    const quint32 tags = fourCharCode("VpTg");
    if (resources.contains(tags, 0)) {
        const QByteArray bytes = resources.data(tags, 0);
        // The values are big-endian and four bytes each; a rest is ignored, so 10 bytes give two
        // positions.
        const qsizetype count = bytes.size() / 4;
        QList<qint32> positions(count);
        for (qsizetype i = 0; i < count; ++i)
            positions[i] = qFromBigEndian<qint32>(bytes.constData() + 4 * i);
        eventPositions = positions;
        eventCount = int(count);
    }

    const quint32 bars = fourCharCode("VpPB");
    if (resources.contains(bars, 1)) {
        const QByteArray bytes = resources.data(bars, 1);
        // Whole records only: 600 bytes hold two bars, and the remaining 64 bytes are ignored. The
        // bars are appended to those the view already has.
        const qsizetype count = bytes.size() / kIntervalBarRecordBytes;
        for (qsizetype i = 0; i < count; ++i) {
            const char* record = bytes.constData() + i * kIntervalBarRecordBytes;
            IntervalBar bar;
            // The cast matters where char is signed: a length of 200 would otherwise become -56.
            // At most 255 characters are taken, which ends just before the first float.
            const int length = static_cast<unsigned char>(record[0]);
            bar.label = QString::fromLatin1(record + 1, length);
            bar.start = std::bit_cast<float>(qFromBigEndian<quint32>(record + 256));
            bar.end = std::bit_cast<float>(qFromBigEndian<quint32>(record + 260));
            bar.verticalPosition = std::bit_cast<float>(qFromBigEndian<quint32>(record + 264));
            intervalBars.append(bar);
        }
    }
}

void GraphView::processVespolar_4_ViewState(const ResourceMap& resources)
{
    if (!document)
        return;
    const unsigned char* record = document->legacyViewState;

    // The arrays may still be empty before the first drawing: one entry per episode first.
    episodeCount = largestGroupSize(document);
    episodesDisplayed.resize(episodeCount, true);
    episodesSelected.resize(episodeCount, true);
    episodesMasked.resize(episodeCount, false);

    const Trace* first = document->traces.isEmpty() ? nullptr : document->traces.first();
    // An X range of zero at both ends in the first trace, or no trace at all, means the record's
    // episode range is not used: all episodes are shown and both axes scale themselves.
    if (first && (first->xMinimum != 0.0 || first->xMaximum != 0.0)) {
        episodesDisplayed.fill(false);
        // Episodes count from 1, the list from 0. With ten episodes, a stored range of 0 to 3
        // becomes 1 to 3 and sets entries 0 to 2. A last episode of 12 does not fit, so this step
        // shows none.
        const qint64 from = std::max<qint64>(legacyInt32(record, LegacyViewField::kFirstEpisode), 1);
        const qint64 to = legacyInt32(record, LegacyViewField::kLastEpisode);
        if (episodeCount >= from && episodeCount >= to)
            for (qint64 episode = from; episode <= to; ++episode)
                episodesDisplayed[episode - 1] = true;
    } else {
        autoScaleX = true;
        autoScaleY = true;
        episodesPending = true;
        episodesDisplayed.fill(true);
    }

    const int width = fixedInteger(legacyInt32(record, LegacyViewField::kWindowWidth));
    const int height = fixedInteger(legacyInt32(record, LegacyViewField::kWindowHeight));
    if (graphWindow && width > 0 && height > 0) {
        graphWindow->moveHostFrame(QPoint(fixedInteger(legacyInt32(record, LegacyViewField::kWindowLeft)),
                                          fixedInteger(legacyInt32(record, LegacyViewField::kWindowTop))));
        graphWindow->resizeHostFrame(QSize(width, height));
    }

    // The flag keeps this to one run per view, so a later call does not reset styles changed in
    // the meantime.
    if (!traceStylesInitialized) {
        traceStylesInitialized = true;
        for (Trace* trace : std::as_const(document->traces)) {
            if (!trace)
                continue;
            trace->showLine = true;
            trace->showSymbols = false;
            trace->showHistogram = false;
        }
    }

    sortGroupsBySavedListPosition();
    adjustEpisodeCount();
    updateTracesAndColumns();
    recalculateMaxPoints();
    setXAxisGroups();

    // Positions were 16-bit screen coordinates; a damaged record cannot push a box out of range.
    const auto coordinate = [record](int offset) { return std::clamp<qint32>(legacyInt32(record, offset), -32768, 32767); };
    notesRect.move(coordinate(LegacyViewField::kNotesX), coordinate(LegacyViewField::kNotesY));
    legendRect.move(coordinate(LegacyViewField::kLegendX), coordinate(LegacyViewField::kLegendY));

    if (episodeCount >= 2) {
        const auto applyBytes = [&](qint16 id, QList<bool>& flags) {
            const quint32 type = fourCharCode("VSRT");
            if (!resources.contains(type, id))
                return;
            const QByteArray bytes = resources.data(type, id);
            // The shortest of the three lengths limits the copy, since the resource may hold fewer
            // or more bytes than there are episodes. Flags beyond it keep the values set above.
            const qsizetype n = std::min<qsizetype>({bytes.size(), flags.size(), qsizetype(episodeCount)});
            for (qsizetype i = 0; i < n; ++i)
                flags[i] = bytes.at(i) != 0;
        };
        applyBytes(1001, episodesDisplayed);
        applyBytes(1002, episodesMasked);
    }
}

void GraphView::ConvertLockedOrDigitizedFileToCopy()
{
    // Takes effect for the recorded kinds regardless of the lock, and for other kinds only if a
    // path is known and the query calls it locked.
    if (!document)
        return;
    const quint32 kind = document->typeCode;
    const bool recorded = kind == fourCharCode("CRec") || kind == fourCharCode("RBIN") || kind == fourCharCode("????");
    // The window's path goes first and the document's is the fallback. It has to be fetched before
    // the window's path is cleared below.
    const QString path = graphWindow && !graphWindow->filePath().isEmpty() ? graphWindow->filePath() : document->filePath;
    if (!recorded && !(!path.isEmpty() && lockedQuery(path)))
        return;

    if (graphWindow) {
        graphWindow->setFilePath(QString());
        const QString name = graphWindow->windowName() + QCoreApplication::translate("GraphView", " Copy");
        graphWindow->setWindowName(name);
        graphWindow->setCaption(name);
        graphWindow->setFileNameLabelText(name);
    }
    document->typeCode = fourCharCode("vplx");
    document->convertedCopy = true;
}
