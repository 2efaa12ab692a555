// The trace-state and group-state records of the native graph file, in the current layout
// and the older ones chosen by the file version.

#include "data/DataStream.h"
#include "data/GraphFileStreams.h"
#include "data/Group.h"
#include "data/SIUnits.h"
#include "data/Trace.h"

#include <QDataStream>

namespace {

constexpr qint32 kTraceStateVersion = 2; // version 2 added the negative error-bar column
// The reader accepts this number alone. Raising it makes files written with the old number fail
// unless the test in readGroupState also admits them.
constexpr qint32 kGroupStateVersion = 1;

// Gives 0 when the read fails, so callers can read a run of fields and test the stream's status
// once at the end.
qint32 readInt(QDataStream &stream)
{
    qint32 value = 0;
    stream >> value;
    return value;
}

} // namespace

// Writes the layout that readTraceState expects for file version 6 and later. The record carries
// no length and no field tags, so the order and width of each field here must match the reader
// exactly. The trace's own stateVersion is raised too, which is why the method is not const.
void Trace::writeTraceState(QDataStream &stream)
{
    stateVersion = kTraceStateVersion;
    stream << qint32(stateVersion) << qint32(xColumnIndex) << qint32(yColumnIndex)
           << qint32(positiveErrorColumnIndex) << qint32(negativeErrorColumnIndex)
           << qint32(groupNumber);
    writeBool32(stream, hidden);
    writeDouble(stream, xMinimum);
    writeDouble(stream, xMaximum);
    writeDouble(stream, xMinimumPositive);
    writeBool32(stream, regular);
    writeBool32(stream, monotonic);
    writeDouble(stream, xSpacing);
    writeDouble(stream, yMinimum);
    writeDouble(stream, yMaximum);
    writeDouble(stream, yMinimumPositive);
    writeColor(stream, color);
    writeBool32(stream, showLine);
    writeDouble(stream, lineThickness);
    stream << qint32(lineDash);
    writeBool32(stream, showSymbols);
    stream << qint32(symbolCode) << qint32(symbolSize);
    writeBool32(stream, skipSymbols);
    writeBool32(stream, skipByPixels);
    stream << qint32(skipDistance);
    writeBool32(stream, showHistogram);
    stream << qint32(histogramStyle) << qint32(histogramGap);
    writeBool32(stream, showErrorBars);
    writeBool32(stream, showPositiveErrorBar);
    writeBool32(stream, showNegativeErrorBar);
    stream << qint32(errorBarCapWidth);
}

// Handles three layouts: version 3, versions 4 and 5, and version 6 onwards. Values go straight
// into the trace as they are read, so after a false return the trace is partly overwritten, unlike
// a group in readGroupState.
bool Trace::readTraceState(QDataStream &stream, int fileVersion)
{
    // These files are taken to hold no trace record: nothing is consumed and the trace keeps its
    // values.
    if (fileVersion < 3)
        return stream.status() == QDataStream::Ok;

    if (fileVersion >= 6) {
        stateVersion = readInt(stream);
        xColumnIndex = readInt(stream);
        yColumnIndex = readInt(stream);
        positiveErrorColumnIndex = readInt(stream);
        // State version 1 has no such column. Reading one anyway would take the group number for
        // it and shift the later fields by four bytes.
        negativeErrorColumnIndex = stateVersion > 1 ? readInt(stream) : -1;
        groupNumber = readInt(stream);
        hidden = readBool32(stream);
    } else {
        xColumnIndex = readInt(stream);
        yColumnIndex = readInt(stream);
        positiveErrorColumnIndex = readInt(stream);
        negativeErrorColumnIndex = -1;
        groupNumber = readInt(stream);
        // The older layouts store the opposite flag: a stored true means the trace is shown, so
        // hidden becomes false.
        hidden = !readBool32(stream);
    }

    xMinimum = readDouble(stream);
    xMaximum = readDouble(stream);
    xMinimumPositive = readDouble(stream);
    regular = readBool32(stream);
    monotonic = readBool32(stream);
    xSpacing = readDouble(stream);
    yMinimum = readDouble(stream);
    yMaximum = readDouble(stream);
    yMinimumPositive = readDouble(stream);
    color = readColor(stream);

    // Version 3 puts the symbol fields before the line fields and has neither skipSymbols nor
    // showErrorBars, so those two keep the values they had before the call.
    if (fileVersion == 3) {
        showSymbols = readBool32(stream);
        symbolCode = readInt(stream);
        symbolSize = readInt(stream);
        skipByPixels = readBool32(stream);
        skipDistance = readInt(stream);
        showLine = readBool32(stream);
        lineThickness = readDouble(stream);
        lineDash = readInt(stream);
        showHistogram = readBool32(stream);
        histogramStyle = readInt(stream);
        histogramGap = readInt(stream);
        showPositiveErrorBar = readBool32(stream);
        showNegativeErrorBar = readBool32(stream);
        errorBarCapWidth = readInt(stream);
        return stream.status() == QDataStream::Ok;
    }

    showLine = readBool32(stream);
    lineThickness = readDouble(stream);
    lineDash = readInt(stream);
    showSymbols = readBool32(stream);
    symbolCode = readInt(stream);
    symbolSize = readInt(stream);
    skipSymbols = readBool32(stream);
    skipByPixels = readBool32(stream);
    skipDistance = readInt(stream);
    showHistogram = readBool32(stream);
    histogramStyle = readInt(stream);
    histogramGap = readInt(stream);
    showErrorBars = readBool32(stream);
    showPositiveErrorBar = readBool32(stream);
    showNegativeErrorBar = readBool32(stream);
    errorBarCapWidth = readInt(stream);
    // One test covers the whole record, because a QDataStream keeps its first error until the
    // status is reset.
    return stream.status() == QDataStream::Ok;
}

void Group::writeGroupState(QDataStream &stream) const
{
    stream << kGroupStateVersion << title << units << qint32(displaySetting);
}

// Title, units and display setting are read into locals and assigned only when the whole record
// has been read, so a false return leaves them as they were. Version 5 has neither the leading
// state version nor the old axis fields and starts directly with the title.
bool Group::readGroupState(QDataStream &stream, unsigned int fileVersion)
{
    if (fileVersion < 3)
        return stream.status() == QDataStream::Ok;

    if (fileVersion >= 6) {
        const qint32 version = readInt(stream);
        if (stream.status() != QDataStream::Ok || version != kGroupStateVersion)
            return false;
        stateVersion = version;
    } else if (fileVersion <= 4) {
        // Axis settings of the old layout that the view state now keeps: skipped.
        for (int i = 0; i < 5; ++i)
            readDouble(stream);
        readBool32(stream);
        readDouble(stream);
        readDouble(stream);
    }

    QString readTitle;
    SIUnits readUnits;
    if (!readCheckedString(stream, readTitle) || !readCheckedUnits(stream, readUnits))
        return false;
    // The old layout has a second unused block between units and display setting. It must be
    // consumed, or the display setting would be read from the wrong bytes.
    if (fileVersion <= 4) {
        readInt(stream);
        readDouble(stream);
        readBool32(stream);
    }
    const qint32 display = readInt(stream);
    if (stream.status() != QDataStream::Ok)
        return false;
    title = readTitle;
    units = readUnits;
    displaySetting = display;
    return true;
}
