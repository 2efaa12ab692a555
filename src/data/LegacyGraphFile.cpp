// The version-4-era legacy graph file ('VpLr' graphs, 'VpLD' digitized data): columns in the
// data fork; notes, view state and trace states in resources of the resource fork.

#include "data/LegacyGraphFile.h"

#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/GraphDocument.h"
#include "data/GraphFileStreams.h"
#include "data/LegacyFileServices.h"
#include "data/LegacyViewState.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

namespace {

constexpr quint32 kDataForkMagic = fourCharCode("VpLr");
constexpr quint32 kViewStateType = fourCharCode("VSRT");
constexpr quint32 kNotesType = fourCharCode("VpNt");
// A Pascal string: one length byte, then room for 79 bytes of text.
constexpr int kColumnTitleField = 80;


// Takes exactly four bytes, whatever the stream's floating-point precision setting.
float readFloat32(QDataStream &stream)
{
    quint32 bits = 0;
    stream >> bits;
    return std::bit_cast<float>(bits);
}

// One column record of the data fork; made only when its data are complete.
ColumnRead readLegacyColumn(
    QDataStream &stream, int version, bool first, Column *&column, quint32 &length)
{
    // Both outputs are cleared first, so the caller sees a null column and length 0 unless the
    // result is Done.
    column = nullptr;
    length = 0;
    // The fixed header is 84 bytes: the count and the title field.
    if (bytesLeft(stream) < 4 + kColumnTitleField)
        return ColumnRead::EarlyEnd;
    qint32 n = 0;
    stream >> n;
    unsigned char field[kColumnTitleField] = {};
    // A negative count must stop here, because it is later cast to quint32, where -1 would become
    // 4294967295.
    if (n < 0
        || stream.readRawData(reinterpret_cast<char *>(field), kColumnTitleField)
            != kColumnTitleField)
        return ColumnRead::EarlyEnd;
    // The length byte is capped at 79, so a corrupt value such as 200 cannot read beyond the
    // field.
    QString title = decodeLegacyText(QByteArrayView(
        reinterpret_cast<const char *>(field + 1), std::min<int>(field[0], kColumnTitleField - 1)));

    const bool series = version == 2 && first;
    const bool scaled = version == 2 && !first;
    // Size of the data after the header. Version 2 stores its first column as two floats and the
    // others as one scale and 16-bit samples; other versions store plain floats. For n = 1000 that
    // is 8, 2004 or 4000 bytes. The 64-bit arithmetic keeps a large n from overflowing.
    const qint64 bytes = series ? 8 : scaled ? 4 + 2 * qint64(n) : 4 * qint64(n);
    // Compared before the arrays are allocated, so a corrupt count does not cause a huge
    // allocation.
    if (bytes > bytesLeft(stream))
        return ColumnRead::EarlyEnd;

    // Frees the variable and its array on each early return below, until release() hands it to the
    // column.
    OwnedVariable data(new (std::nothrow) Variable);
    if (!data)
        return ColumnRead::NoMemory;
    if (series) {
        data->initialize(VariableType(VariableType::SeriesArray), quint32(n));
        SeriesArray *s = data->seriesArray();
        if (!s)
            return ColumnRead::NoMemory;
        s->first = double(readFloat32(stream));
        s->increment = double(readFloat32(stream));
    } else if (scaled) {
        data->initialize(VariableType(VariableType::ScaledShortArray), quint32(n));
        ScaledShortArray *s = data->scaledArray();
        // Without samples there may be no array, so a missing one counts as a memory failure only
        // when n is above 0.
        if (!s || (n > 0 && !s->hasSamples()))
            return ColumnRead::NoMemory;
        // The scale comes before the samples. The record has no offset, hence the fixed 0.
        s->scale = double(readFloat32(stream));
        s->offset = 0.0;
        if (n > 0) {
            if (stream.readRawData(reinterpret_cast<char *>(s->data()), 2 * qint64(n))
                != 2 * qint64(n))
                return ColumnRead::EarlyEnd;
            qFromBigEndian<qint16>(s->data(), n, s->data());
        }
    } else {
        data->initialize(VariableType(VariableType::FloatArray), quint32(n));
        float *values = data->floatData();
        if (n > 0) {
            if (!values)
                return ColumnRead::NoMemory;
            if (stream.readRawData(reinterpret_cast<char *>(values), 4 * qint64(n))
                != 4 * qint64(n))
                return ColumnRead::EarlyEnd;
            qFromBigEndian<float>(values, n, values);
        }
    }
    // readFloat32 does not report failure itself, so a short read of the series or scale values is
    // caught here.
    if (stream.status() != QDataStream::Ok)
        return ColumnRead::EarlyEnd;

    SIUnits units;
    if (!title.isEmpty())
        units.cutFromTitleString(title);
    length = quint32(n);
    column = new Column(title, units, data.release());
    return ColumnRead::Done;
}

void readVespolar_4_Notes(GraphDocument &doc, const LegacyResourceFork &fork)
{
    if (!fork.contains(kNotesType, 0))
        return;
    const QByteArray bytes = fork.data(kNotesType, 0);
    if (bytes.isEmpty())
        return;
    // Classic Mac text ends its lines with a carriage return.
    doc.notes = decodeLegacyText(bytes).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Column title and units from a record. The column's data were already converted from the
// units of its data-fork title; converting them again for the record's units would scale
// them twice. Such a column takes the record's units in their base form, which leaves the
// data alone.
void setTitleAndUnits(Column *column, const QString &title, const SIUnits &units)
{
    column->setTitle(title);
    SIUnits labels = units;
    // A column without a unit takes the record's units unchanged.
    if (!column->getUnits().unit.isEmpty())
        labels.convertToAbsolute();
    column->setUnits(labels);
}

// Reads the view state first, because its layout decides how the trace records are decoded and its
// count how many are expected. Each record becomes a trace whose 0-based indexes are then resolved
// to columns. If the count is unusable or no record yields a trace, default traces and groups are
// made instead.
void readVespolar_4_Traces(GraphDocument &doc, const LegacyResourceFork &fork)
{
    int layout = LegacyLayout::None;
    doc.ReadViewStateFromResource(fork, layout);
    const int count = legacyInt16(doc.legacyViewState, LegacyField::kViewTraceCount);

    // There must be fewer traces than columns: three columns accept a count of 1 or 2, and other
    // counts lead to the defaults.
    if (count > 0 && count < doc.columns.size()) {
        // Trace records come in two forms: all in one block under ID 1, or one resource per trace
        // from ID 2 on, so trace 1 has ID 2. When the block exists, the single resources are not
        // consulted.
        const bool haveBlock = fork.contains(kViewStateType, 1);
        QList<Version4_TraceState> block;
        if (haveBlock)
            block = blockTraceStates(fork.data(kViewStateType, 1), layout, count);
        // Remembers the size of the list, so that the test after the loop counts only traces added
        // here.
        const qsizetype firstRead = doc.traces.size();
        for (int t = 1; t <= count; ++t) {
            auto *trace = new Trace(t);
            doc.traces.append(trace);
            // A record the resources do not hold reads as zeros: it names no column.
            Version4_TraceState state;
            if (haveBlock) {
                // The block may hold fewer records than the count promises; the remaining traces
                // stay zeroed and are dropped below.
                if (t - 1 < block.size())
                    state = block.at(t - 1);
            } else if (fork.contains(kViewStateType, qint16(t + 1))) {
                state = traceStateFromBytes(fork.data(kViewStateType, qint16(t + 1)), layout);
            }
            transferTraceStateToTrace(state, trace);
            // A trace without its Y column is dropped before any column is made an X column
            // for it.
            trace->yColumn = doc.columns.value(trace->yColumnIndex);
            // A zeroed record gives index -1, and QList::value returns null for an index outside
            // the list, so bad indexes end here too.
            if (!trace->yColumn) {
                qDebug("Error: column not found. File may be corrupt?");
                doc.traces.removeLast();
                delete trace;
                continue;
            }
            trace->xColumn = doc.xColumnFromColumnListIndex(trace->xColumnIndex);
            // Looked up again because the call above can make a column of the list an X column.
            trace->yColumn = doc.columns.value(trace->yColumnIndex);
            trace->positiveErrorColumn = doc.columns.value(trace->positiveErrorColumnIndex);
            transferTraceTitleToYColumn(state, trace->yColumn);
            // An X index that yields no column falls back to the first column in the list.
            if (!trace->xColumn)
                trace->xColumn = doc.xColumnFromColumnListIndex(0);
            trace->xColumn->setDeltaX(trace->xSpacing, trace->regular, trace->monotonic);
        }
        // Dropped traces leave gaps in the numbering: if trace 2 of 3 was dropped, the remaining
        // ones become 1 and 2.
        for (qsizetype i = 0; i < doc.traces.size(); ++i)
            doc.traces[i]->traceNumber = int(i) + 1;
        if (doc.traces.size() > firstRead) {
            // Uses the group numbers copied from the records, so it must follow the loop.
            doc.createGroupsFromTraceGroupNumbers();
            doc.statesRead = true;
        } else {
            doc.createDefaultTraces();
            doc.createDefaultGroups();
        }
    } else {
        doc.createDefaultTraces();
        doc.createDefaultGroups();
    }

    // Without a view state the X columns keep their titles from the data fork.
    if (layout != LegacyLayout::None) {
        // Runs after the trace loop, which can still make X columns.
        for (XColumn *x : std::as_const(doc.xColumns))
            transferXTitleToXColumn(doc.legacyViewState, x);
    }
}

} // namespace

// Decodes one raw record by its fixed offsets. Only indexes are set here; the caller resolves them
// to column pointers.
void transferTraceStateToTrace(const Version4_TraceState &state, Trace *trace)
{
    if (!trace)
        return;
    using namespace LegacyField;
    const unsigned char *r = state.bytes;
    // The record counts columns from 1 and the document from 0: 1 becomes 0, and 0 becomes -1,
    // which matches no column.
    trace->xColumnIndex = legacyInt16(r, kTraceXColumn) - 1;
    trace->yColumnIndex = legacyInt16(r, kTraceYColumn) - 1;
    trace->positiveErrorColumnIndex = legacyInt16(r, kTraceErrorColumn) - 1;
    trace->groupNumber = legacyInt16(r, kTraceGroup);
    // The record stores whether the trace is shown, so the test is inverted; a zeroed record gives
    // a hidden trace.
    trace->hidden = r[kTraceShown] == 0;
    trace->xMinimum = legacyFloat32(r, kTraceXMinimum);
    trace->xMaximum = legacyFloat32(r, kTraceXMinimum + 4);
    trace->xMinimumPositive = 0.0;
    trace->regular = r[kTraceRegular] != 0;
    trace->monotonic = r[kTraceMonotonic] != 0;
    trace->xSpacing = legacyFloat32(r, kTraceXSpacing);
    // Three consecutive floats: minimum, maximum and smallest positive value. For X only the first
    // two are taken from the record.
    trace->yMinimum = legacyFloat32(r, kTraceYMinimum);
    trace->yMaximum = legacyFloat32(r, kTraceYMinimum + 4);
    trace->yMinimumPositive = legacyFloat32(r, kTraceYMinimum + 8);
    // Each colour component is 16 bits; the channel is its high byte.
    auto channel = [r](int offset) { return int(quint16(legacyInt16(r, offset)) >> 8); };
    // The cast to quint16 matters: 0xFFFF reads as -1 and shifting that would stay -1, whereas the
    // unsigned value gives 255. Likewise 0x8000 gives 128.
    trace->color = QColor(channel(kTraceColor), channel(kTraceColor + 2), channel(kTraceColor + 4));
    trace->showLine = r[kTraceLine] != 0;
    trace->lineThickness = legacyFloat32(r, kTraceThickness);
    trace->showSymbols = r[kTraceSymbols] != 0;
    trace->symbolCode = legacyInt16(r, kTraceSymbolCode);
    trace->symbolSize = legacyInt16(r, kTraceSymbolSize);
    trace->skipDistance = legacyInt16(r, kTraceSkipDistance);
    // No flag of its own is read for this; a distance other than 0 turns skipping on.
    trace->skipSymbols = trace->skipDistance != 0;
    trace->skipByPixels = r[kTraceSkipByPixels] != 0;
    trace->showHistogram = r[kTraceHistogram] != 0;
    trace->histogramStyle = legacyInt16(r, kTraceHistogramStyle);
    trace->histogramGap = legacyInt16(r, kTraceHistogramGap);
    trace->showPositiveErrorBar = r[kTracePositiveErrorBars] != 0;
    trace->showNegativeErrorBar = r[kTraceNegativeErrorBars] != 0;
    // Derived as well: error bars count as shown when either direction is on.
    trace->showErrorBars = trace->showPositiveErrorBar || trace->showNegativeErrorBar;
    trace->errorBarCapWidth = legacyInt16(r, kTraceCapWidth);
}

void transferTraceTitleToYColumn(const Version4_TraceState &state, Column *column)
{
    if (!column)
        return;
    // Replaces the title from the data fork. When several traces share a Y column, the last one
    // read sets its title.
    setTitleAndUnits(column, legacyPascalString(state.bytes, LegacyField::kTraceYTitle, 256),
        legacyUnits(state.bytes, LegacyField::kTraceYPrefix));
}

// The offsets are applied without a length, so viewState must point to a complete view-state
// record.
void transferXTitleToXColumn(const unsigned char *viewState, XColumn *column)
{
    if (!column || !viewState)
        return;
    setTitleAndUnits(column, legacyPascalString(viewState, LegacyField::kViewXTitle, 256),
        legacyUnits(viewState, LegacyField::kViewXPrefix));
}

// Sets layout to None both when the resource is missing and when its form is not recognised; in
// either case legacyViewState is left alone.
void GraphDocument::ReadViewStateFromResource(const LegacyResourceFork &fork, int &layout)
{
    layout = LegacyLayout::None;
    if (!fork.contains(kViewStateType, 0))
        return;
    Version4_ViewState state;
    int filled = 0;
    layout = convertViewStateResource(fork.data(kViewStateType, 0), state, filled);
    // Only the filled bytes are copied; anything beyond them in legacyViewState keeps its earlier
    // content.
    if (layout != LegacyLayout::None)
        std::copy(state.bytes, state.bytes + filled, legacyViewState);
}

// Reads the header and the columns, settles the X column, then takes notes and traces from the
// resource fork. Returns 0 on success, otherwise the number of the alert it has shown: 1 for a
// wrong magic, 11 for data that end early, 6 for lack of memory. Columns appended before a failure
// stay in the document.
int GraphDocument::readVespolar_4(QFile &file)
{
    // Restores busy on each return path, including the failures.
    ScopedFlag busyWhileReading(busy);
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_3_3);
    quint32 magic = 0;
    qint16 version = 0;
    qint16 count = 0;
    // A failed seek is turned into a stream error, which persists through the next read and is
    // reported as a wrong magic.
    if (!file.seek(0))
        stream.setStatus(QDataStream::ReadPastEnd);
    stream >> magic;
    if (stream.status() != QDataStream::Ok || magic != kDataForkMagic) {
        AlertDialog(1);
        return 1;
    }
    stream >> version >> count;
    if (stream.status() != QDataStream::Ok || count < 0) {
        AlertDialog(11);
        return 11;
    }
    fileVersion = version;
    // Only a warning: reading goes on, and readLegacyColumn treats any version except 2 as plain
    // floats.
    if (version == 0 || version > 2)
        AlertDialog(2);

    for (int i = 0; i < count; ++i) {
        // The header may promise more columns than the file holds.
        if (stream.atEnd()) {
            AlertDialog(11);
            return 11;
        }
        Column *column = nullptr;
        quint32 length = 0;
        switch (readLegacyColumn(stream, version, i == 0, column, length)) {
        case ColumnRead::Done:
            break;
        case ColumnRead::EarlyEnd:
            AlertDialog(11);
            return 11;
        case ColumnRead::NoMemory:
            AlertDialog(6);
            return 6;
        }
        longestColumnLength = std::max(longestColumnLength, int(length));
        appendColumn(column);
        // The series was stored as floats; the document now holds something the file did not.
        if (version == 2 && i == 0)
            incrementChangeCount();
    }

    const DataPreferences &preferences = dataPreferences();
    const int read = int(columns.size());
    // With fewer than two columns there is none to spare for X, so one is made from the preferred
    // sample interval and the longest column's length. It goes to the front of both lists, and a
    // data column already present moves to index 1.
    if (read < 2) {
        auto *x = new XColumn(
            preferences.yOnlySampleInterval, preferences.yOnlySampleInterval, longestColumnLength);
        columns.prepend(x);
        xColumns.prepend(x);
        incrementChangeCount();
    } else {
        const int k = preferences.defaultXColumnNumber;
        // The preference counts from 1. With three columns, 2 selects index 1, while 0 or 5 falls
        // back to index 0. The returned column is not needed.
        xColumnFromColumnListIndex(k < 1 || k > read ? 0 : k - 1);
    }
    // Runs once the list is settled, since a prepended X column shifts the others by one place.
    indexColumns();

    if (const std::unique_ptr<LegacyResourceFork> fork
        = openLegacyResourceFork(QFileInfo(file.fileName()).absoluteFilePath())) {
        readVespolar_4_Notes(*this, *fork);
        readVespolar_4_Traces(*this, *fork);
    } else {
        // Without a resource fork there are no stored traces, so the defaults are built from the
        // columns alone.
        createDefaultTraces();
        createDefaultGroups();
    }

    // Needs the notes, so it comes after the fork is read. The phrase must occur exactly once;
    // none or two occurrences give false.
    stimulusProtocolAvailable = notes.count(QStringLiteral("Protocol Parameters")) == 1;
    return 0;
}
