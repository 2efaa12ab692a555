// The native graph file ('vplx', also for 'vpld' documents): header, column records,
// comment, notes, trace states and group states, then the graph view's view-state block.

#include "data/CheckedSaveFile.h"
#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/GraphDocument.h"
#include "data/GraphFileProgress.h"
#include "data/GraphFileStreams.h"
#include "data/Group.h"
#include "data/SIUnits.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/TextHelpers.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/ViewStateBlock.h"
#include "data/XColumn.h"

#include <QDataStream>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <memory>
#include <new>

namespace {

constexpr quint32 kNativeMagic = fourCharCode("vplx");
constexpr qint64 kChunkBytes = 1024 * 1024; // copy block of a view-state rewrite
constexpr qint64 kSwapBufferBytes = 1024 * 1024; // big-endian copy of column data being written
constexpr qint64 kReadPieceBytes = 128 * 1024;    // column data read and turned round at a time

// Smallest trace-state and group-state records of a file version (null strings), for
// checking a stored count against the bytes left.
qint64 minimumTraceStateSize(int fileVersion)
{
    if (fileVersion >= 6)
        return 160;
    if (fileVersion >= 4)
        return 156;
    if (fileVersion == 3)
        return 148;
    return 0;
}

qint64 minimumGroupStateSize(unsigned int fileVersion)
{
    if (fileVersion >= 6)
        return 24;
    if (fileVersion == 5)
        return 20;
    if (fileVersion >= 3)
        return 96;
    return 0;
}

int failureOf(const QFileDevice &file, QFileDevice::FileError fallback)
{
    return file.error() != QFileDevice::NoError ? int(file.error()) : int(fallback);
}

// Writes n values big-endian through a bounded buffer; the column's own storage is never
// swapped, so a failed write leaves the data as they were.
template<typename T>
bool writeBigEndian(QDataStream &stream, const T *values, quint32 n)
{
    if (n == 0)
        return true;
    const quint32 perChunk = quint32(kSwapBufferBytes / qint64(sizeof(T)));
    const std::unique_ptr<T[]> buffer(new (std::nothrow) T[std::min(n, perChunk)]);
    if (!buffer) {
        stream.setStatus(QDataStream::WriteFailed);
        return false;
    }
    for (quint32 done = 0; done < n;) {
        const quint32 count = std::min(n - done, perChunk);
        qToBigEndian<T>(values + done, count, buffer.get());
        const qint64 bytes = qint64(count) * qint64(sizeof(T));
        if (stream.writeRawData(reinterpret_cast<const char *>(buffer.get()), bytes) != bytes)
            return false;
        done += count;
    }
    return true;
}

// Reads n big-endian values in pieces that stay in the cache while they are turned round.
template<typename T>
bool readBigEndian(QDataStream &stream, T *values, quint32 n)
{
    constexpr quint32 perPiece = quint32(kReadPieceBytes / qint64(sizeof(T)));
    for (quint32 done = 0; done < n;) {
        const quint32 count = std::min(n - done, perPiece);
        const qint64 bytes = qint64(count) * qint64(sizeof(T));
        if (stream.readRawData(reinterpret_cast<char *>(values + done), bytes) != bytes)
            return false;
        qFromBigEndian<T>(values + done, count, values + done);
        done += count;
    }
    return true;
}

void repairUtf16(QString &text);

// Whether a stored title reads back as the column's title, as readColumn reads it.
bool readsBackAs(const QString &stored, const QString &title)
{
    QString expected = title;
    repairUtf16(expected);
    removePadding(expected);
    QString read = stored;
    if (!read.isEmpty()) {
        repairUtf16(read);
        SIUnits units;
        units.cutFromTitleString(read);
    }
    return read == expected;
}

// The title and units as one stored text. A title that would itself read as one with units
// (brackets or quotes at its end, as a damaged file's can hold) is followed by empty
// brackets, and brackets inside the units text are left out, so that what is read back
// saves to the same text.
QString storedTitle(const Column *column)
{
    const QString title = column->getTitle();
    const QString units = column->getUnits().convertToString(false);
    const QString plain = units.isEmpty() ? title : column->fullTitle();
    if (readsBackAs(plain, title))
        return plain;
    if (!units.isEmpty()) {
        static const QRegularExpression brackets(QStringLiteral("[()\\[\\]]"));
        QString bare = units;
        bare.remove(brackets);
        const QString stored = title + QStringLiteral(" (") + bare + QLatin1Char(')');
        if (!bare.isEmpty() && readsBackAs(stored, title))
            return stored;
    }
    const QString stored = title + QStringLiteral(" ()");
    return readsBackAs(stored, title) ? stored : plain;
}

void writeColumn(QDataStream &stream, const Column *column)
{
    const Variable *data = column->dataArray;
    const qint32 kind = data ? data->type.code : VariableType::Int;
    const quint32 n = data && data->isNumericArray() ? data->size() : 0;
    stream << qint32(n) << kind << storedTitle(column);

    switch (data ? kind : -1) {
    case VariableType::ShortArray:
        writeBigEndian(stream, data->shortData(), n);
        break;
    case VariableType::IntArray:
        writeBigEndian(stream, data->intData(), n);
        break;
    case VariableType::FloatArray:
        writeBigEndian(stream, data->floatData(), n);
        break;
    case VariableType::DoubleArray:
        writeBigEndian(stream, data->doubleData(), n);
        break;
    case VariableType::SeriesArray: {
        const SeriesArray *series = data->seriesArray();
        writeDouble(stream, series ? series->first : 0.0);
        writeDouble(stream, series ? series->increment : 0.0);
        break;
    }
    case VariableType::ScaledShortArray: {
        const ScaledShortArray *scaled = data->scaledArray();
        writeDouble(stream, scaled ? scaled->scale : 1.0);
        writeDouble(stream, scaled ? scaled->offset : 0.0);
        if (scaled)
            writeBigEndian(stream, scaled->data(), n);
        break;
    }
    default:
        qDebug("column->dataArray is not a numeric array");
        break;
    }
}


// Unpaired surrogates (only a damaged file has them) become U+FFFD, so that the units are
// parsed the same way every time the title is read.
void repairUtf16(QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
}

// Bytes the data of a column record take; -1 for a kind that stores none.
qint64 dataBytes(qint32 kind, qint64 n)
{
    switch (kind) {
    case VariableType::ShortArray:
        return 2 * n;
    case VariableType::IntArray:
    case VariableType::FloatArray:
        return 4 * n;
    case VariableType::DoubleArray:
        return 8 * n;
    case VariableType::SeriesArray:
        return 16;
    case VariableType::ScaledShortArray:
        return 16 + 2 * n;
    default:
        return -1;
    }
}

// One column record. A column is made only when its data are complete; every count is
// checked against the bytes left before anything is allocated.
ColumnRead readColumn(QDataStream &stream, Column *&column, quint32 &length, bool &rescaled)
{
    column = nullptr;
    length = 0;
    rescaled = false;
    qint32 n = 0;
    qint32 kind = 0;
    QString title;
    stream >> n >> kind;
    if (stream.status() != QDataStream::Ok || n < 0 || !readCheckedString(stream, title))
        return ColumnRead::EarlyEnd;
    const qint64 bytes = dataBytes(kind, n);
    if (bytes > bytesLeft(stream))
        return ColumnRead::EarlyEnd;

    OwnedVariable data;
    if (bytes >= 0) {
        // The file gives every element: the arrays are not cleared first. A column is kept
        // only when all its elements were read.
        const bool series = kind == VariableType::SeriesArray;
        data.reset(series ? new (std::nothrow) Variable : new (std::nothrow) Variable(VariableType(kind)));
        if (!data)
            return ColumnRead::NoMemory;
        if (series)
            data->initialize(VariableType(kind), quint32(n));
        else
            data->allocateUninitialised(quint32(n));
    }
    bool complete = true;
    switch (bytes >= 0 ? kind : -1) {
    case VariableType::ShortArray:
        if (n > 0 && !data->shortData())
            return ColumnRead::NoMemory;
        complete = readBigEndian(stream, data->shortData(), quint32(n));
        break;
    case VariableType::IntArray:
        if (n > 0 && !data->intData())
            return ColumnRead::NoMemory;
        complete = readBigEndian(stream, data->intData(), quint32(n));
        break;
    case VariableType::FloatArray:
        if (n > 0 && !data->floatData())
            return ColumnRead::NoMemory;
        complete = readBigEndian(stream, data->floatData(), quint32(n));
        break;
    case VariableType::DoubleArray:
        if (n > 0 && !data->doubleData())
            return ColumnRead::NoMemory;
        complete = readBigEndian(stream, data->doubleData(), quint32(n));
        break;
    case VariableType::SeriesArray: {
        SeriesArray *series = data->seriesArray();
        if (!series)
            return ColumnRead::NoMemory;
        series->first = readDouble(stream);
        series->increment = readDouble(stream);
        break;
    }
    case VariableType::ScaledShortArray: {
        ScaledShortArray *scaled = data->scaledArray();
        if (!scaled || (n > 0 && !scaled->hasSamples()))
            return ColumnRead::NoMemory;
        scaled->scale = readDouble(stream);
        scaled->offset = readDouble(stream);
        complete = readBigEndian(stream, scaled->data(), quint32(n));
        break;
    }
    default:
        qDebug("column->dataArray is not a numeric array");
        break;
    }
    if (!complete || stream.status() != QDataStream::Ok)
        return ColumnRead::EarlyEnd;

    SIUnits units;
    // An empty title has no units, and cutting would turn a null title into an empty one.
    if (!title.isEmpty()) {
        repairUtf16(title);
        units.cutFromTitleString(title);
    }
    length = data ? quint32(n) : 0;
    SIUnits absolute = units;
    rescaled = absolute.convertToAbsolute() != 1.0;
    column = new Column(title, units, data.release());
    return ColumnRead::Done;
}

// The stored group states read into the document's groups (steps of the group reader).
struct GroupStates
{
    bool countRead = false; // the stored count m was read
    qint32 stored = 0; // m
    bool matched = false; // the states went into the groups
    bool attempted = false; // states were read after the count
    bool earlyEnd = false; // the file ended inside the states
};

bool readStatesInto(QDataStream &stream, const QList<Group *> &groups, unsigned int version)
{
    for (Group *group : groups) {
        if (!group->readGroupState(stream, version))
            return false;
    }
    return true;
}

bool skipStates(QDataStream &stream, qint64 count, unsigned int version)
{
    if (minimumGroupStateSize(version) == 0)
        return true; // these versions store nothing per group
    Group scratch;
    for (qint64 i = 0; i < count; ++i) {
        if (!scratch.readGroupState(stream, version))
            return false;
    }
    return true;
}

GroupStates readGroupStates(GraphDocument &doc, QDataStream &stream)
{
    GroupStates result;
    if (!stream.device() || stream.atEnd())
        return result;
    const unsigned int version = unsigned(doc.fileVersion);
    stream >> result.stored;
    if (stream.status() != QDataStream::Ok) {
        result.earlyEnd = true;
        return result;
    }
    result.countRead = true;
    const qint64 m = result.stored;
    if (m * minimumGroupStateSize(version) > bytesLeft(stream)) {
        result.earlyEnd = true;
        return result;
    }
    const qint64 g = doc.groups.size();
    const QList<Group *> groups = doc.groups.values();
    if (m == g && g > 0) {
        result.matched = readStatesInto(stream, groups, version);
    } else if (g < m && m <= doc.traces.size()) {
        result.matched
            = readStatesInto(stream, groups, version) && skipStates(stream, m - g, version);
    } else {
        return result;
    }
    result.attempted = true;
    result.earlyEnd = stream.status() != QDataStream::Ok;
    return result;
}

} // namespace

int GraphDocument::save(const QString &path)
{
    ScopedFlag busyWhileSaving(busy);
    const QString previousPath = filePath;
    const quint32 previousEnd = endOfDocumentRecords;

    CheckedSaveFile file(path);
    int result = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        result = failureOf(file, QFileDevice::OpenError);
    } else {
        result = writeData(file);
        if (result == 0 && viewState) {
            QDataStream stream(&file);
            stream.setVersion(QDataStream::Qt_3_3);
            viewState->write(stream);
            if (stream.status() != QDataStream::Ok)
                result = failureOf(file, QFileDevice::WriteError);
        }
        if (result == 0 && !file.commitChecked())
            result = failureOf(file, QFileDevice::WriteError);
        if (result != 0)
            file.cancelWriting();
    }
    if (result != 0) {
        filePath = previousPath;
        endOfDocumentRecords = previousEnd;
    }
    return result;
}

int GraphDocument::rewriteViewState(const QString &path)
{
    ScopedFlag busyWhileSaving(busy);
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return failureOf(source, QFileDevice::OpenError);
    const qint64 end = endOfDocumentRecords;
    if (end == 0 || source.size() < end)
        return QFileDevice::ReadError;

    CheckedSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return failureOf(target, QFileDevice::OpenError);
    auto fail = [&target](int code) {
        target.cancelWriting();
        return code;
    };
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunkBytes]);
    if (!buffer)
        return fail(QFileDevice::WriteError);
    for (qint64 copied = 0; copied < end;) {
        const qint64 block = std::min(kChunkBytes, end - copied);
        if (source.read(buffer.get(), block) != block)
            return fail(QFileDevice::ReadError);
        if (target.write(buffer.get(), block) != block)
            return fail(failureOf(target, QFileDevice::WriteError));
        copied += block;
    }
    source.close();
    if (viewState) {
        QDataStream stream(&target);
        stream.setVersion(QDataStream::Qt_3_3);
        viewState->write(stream);
        if (stream.status() != QDataStream::Ok)
            return fail(failureOf(target, QFileDevice::WriteError));
    }
    if (!target.commitChecked())
        return failureOf(target, QFileDevice::WriteError);
    return 0;
}

int GraphDocument::writeVespolarX(QFileDevice &file)
{
    ScopedFlag busyWhileWriting(busy);
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_3_3);
    const int count = int(columns.size());
    stream << kNativeMagic << qint32(kCurrentFileVersion) << qint32(count);

    const std::unique_ptr<GraphFileProgress> progress
        = startGraphFileProgress(tr("Writing large graph file"), count);
    indexColumns();
    for (int i = 0; i < count; ++i) {
        writeColumn(stream, columns.at(i));
        if (stream.status() != QDataStream::Ok)
            return failureOf(file, QFileDevice::WriteError);
        if (progress)
            progress->setValue(i + 1);
    }
    stream << comment << notes;
    writeVespolarTraces(stream);
    writeVespolarGroups(stream);
    if (stream.status() != QDataStream::Ok)
        return failureOf(file, QFileDevice::WriteError);
    endOfDocumentRecords = quint32(file.pos());
    return 0;
}

void GraphDocument::writeVespolarTraces(QDataStream &stream)
{
    stream << qint32(traces.size());
    for (Trace *trace : std::as_const(traces)) {
        // The caches travel in the state, so that opening needs no pass over the data; a
        // value that cannot be computed keeps the trace's previous one.
        if (XColumn *x = trace->xColumn) {
            x->getMinMax(trace->xMinimum, trace->xMaximum);
            x->getMinPositive(trace->xMinimumPositive);
            x->getDeltaX(trace->xSpacing, trace->regular, trace->monotonic);
        }
        if (Column *y = trace->yColumn) {
            y->getMinMax(trace->yMinimum, trace->yMaximum);
            y->getMinPositive(trace->yMinimumPositive);
        }
        // The current positions, never the stored ones, which go stale when columns move.
        trace->xColumnIndex = trace->xColumn ? trace->xColumn->index : -1;
        trace->yColumnIndex = trace->yColumn ? trace->yColumn->index : -1;
        trace->positiveErrorColumnIndex
            = trace->positiveErrorColumn ? trace->positiveErrorColumn->index : -1;
        trace->negativeErrorColumnIndex
            = trace->negativeErrorColumn ? trace->negativeErrorColumn->index : -1;
        trace->writeTraceState(stream);
    }
}

void GraphDocument::writeVespolarGroups(QDataStream &stream)
{
    stream << qint32(groups.size());
    for (const Group *group : std::as_const(groups))
        group->writeGroupState(stream);
}

int GraphDocument::readVespolar(QFile &file)
{
    ScopedFlag busyWhileReading(busy);
    quint32 magic = 0;
    qint32 version = 0;
    qint32 count = 0;
    if (file.seek(0)) {
        QDataStream stream(&file);
        stream.setVersion(QDataStream::Qt_3_3);
        stream >> magic >> version >> count;
    }
    fileVersion = version;

    int result = 10;
    switch (magic) {
    case fourCharCode("VpLD"):
    case fourCharCode("VpLr"):
        result = file.seek(0) ? readVespolar_4(file) : 11;
        break;
    case fourCharCode("vpld"):
    case fourCharCode("vplx"):
        result = readVespolarX(file);
        break;
    default:
        break;
    }
    if (result != 0)
        AlertDialog(short(result));
    return result;
}

int GraphDocument::readVespolarX(QFile &file)
{
    ScopedFlag busyWhileReading(busy);
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_3_3);
    quint32 magic = 0;
    qint32 version = 0;
    qint32 count = 0;
    if (!file.seek(0))
        stream.setStatus(QDataStream::ReadPastEnd);
    stream >> magic >> version >> count;
    bool earlyEnd = stream.status() != QDataStream::Ok || count < 0;
    if (stream.status() == QDataStream::Ok) {
        fileVersion = version;
        if (quint32(version) > quint32(kCurrentFileVersion))
            AlertDialog(2);
    }

    const int total = std::max(count, 0);
    const std::unique_ptr<GraphFileProgress> progress
        = startGraphFileProgress(tr("Reading large graph file"), total);
    // Columns whose values the units turned into base units: the ranges and spacing the trace
    // states store are in the file's units, so theirs come from their values.
    QSet<int> rescaledColumns;
    for (int i = 0; !earlyEnd && i < total; ++i) {
        if (stream.atEnd()) {
            earlyEnd = true;
            break;
        }
        Column *column = nullptr;
        quint32 length = 0;
        bool rescaled = false;
        switch (readColumn(stream, column, length, rescaled)) {
        case ColumnRead::Done:
            longestColumnLength = std::max(longestColumnLength, int(length));
            appendColumn(column);
            if (rescaled)
                rescaledColumns.insert(int(columns.size()) - 1);
            if (progress)
                progress->setValue(i + 1);
            break;
        case ColumnRead::EarlyEnd:
            earlyEnd = true;
            break;
        case ColumnRead::NoMemory:
            return 6;
        }
    }
    // A file cut short before its second column has no whole X and Y to pair: its one column
    // would be plotted against a made-up X. The caller's alert says why.
    const int read = int(columns.size());
    if (earlyEnd && read < 2)
        return 11;
    if (earlyEnd)
        AlertDialog(11);
    if (progress)
        progress->setValue(total);

    // The X column is chosen among the columns actually read.
    const DataPreferences &preferences = dataPreferences();
    if (read < 2) {
        appendXColumn(new XColumn(
            preferences.yOnlySampleInterval, preferences.yOnlySampleInterval, longestColumnLength));
        incrementChangeCount();
    } else {
        const int k = preferences.defaultXColumnNumber;
        xColumnFromColumnListIndex(k < 1 || k > read ? 0 : k - 1);
    }
    indexColumns();

    bool complete = false;
    if (!earlyEnd && !stream.atEnd()) {
        QString readComment;
        QString readNotes;
        if (readCheckedString(stream, readComment) && readCheckedString(stream, readNotes)) {
            comment = readComment;
            notes = readNotes;
        } else {
            earlyEnd = true;
            AlertDialog(11);
        }
    }
    if (earlyEnd) {
        createDefaultTraces();
        createDefaultGroups();
    } else {
        complete = readVespolarTraces(stream, rescaledColumns);
    }

    if (typeCode == fourCharCode("vpld"))
        stimulusProtocolAvailable = notes.count(QStringLiteral("Protocol Parameters")) == 1;
    endOfDocumentRecords = complete ? quint32(file.pos()) : 0;
    return 0;
}

bool GraphDocument::readVespolarTraces(QDataStream &stream, const QSet<int> &rescaledColumns)
{
    const qsizetype firstRead = traces.size();
    auto discardRead = [this, firstRead] {
        while (traces.size() > firstRead)
            delete traces.takeLast();
    };
    auto useDefaults = [this, &discardRead] {
        discardRead();
        createDefaultTraces();
        createDefaultGroups();
        return false;
    };
    auto earlyEnd = [this, &useDefaults] {
        AlertDialog(11);
        return useDefaults();
    };

    if (!stream.device() || stream.atEnd())
        return useDefaults();
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return earlyEnd();
    if (count <= 0 || count >= columns.size())
        return useDefaults();
    if (qint64(count) * minimumTraceStateSize(fileVersion) > bytesLeft(stream))
        return earlyEnd();

    for (int q = 1; q <= count; ++q) {
        auto *trace = new Trace(q);
        traces.append(trace);
        if (!trace->readTraceState(stream, fileVersion))
            return earlyEnd();
    }

    // A trace that names no column would break everything that draws or measures it. It is
    // dropped before any column is made an X column for it.
    for (qsizetype i = firstRead; i < traces.size();) {
        const Trace *trace = traces.at(i);
        if (columns.value(trace->xColumnIndex) && columns.value(trace->yColumnIndex)) {
            ++i;
        } else {
            qDebug("Error: column not found. File may be corrupt?");
            delete traces.takeAt(i);
        }
    }
    // Making a column an X column may replace its object; the document moves every trace
    // link to the new one.
    for (qsizetype i = firstRead; i < traces.size(); ++i) {
        Trace *trace = traces.at(i);
        trace->xColumn = xColumnFromColumnListIndex(trace->xColumnIndex);
        trace->yColumn = columns.value(trace->yColumnIndex);
        trace->positiveErrorColumn = columns.value(trace->positiveErrorColumnIndex);
        trace->negativeErrorColumn = columns.value(trace->negativeErrorColumnIndex);
    }
    for (qsizetype i = firstRead; i < traces.size(); ++i) {
        Trace *trace = traces.at(i);
        if (!rescaledColumns.contains(trace->xColumnIndex)) {
            trace->xColumn->setMinMax(trace->xMinimum, trace->xMaximum, trace->xMinimumPositive);
            trace->xColumn->setDeltaX(trace->xSpacing, trace->regular, trace->monotonic);
        }
        if (!rescaledColumns.contains(trace->yColumnIndex))
            trace->yColumn->setMinMax(trace->yMinimum, trace->yMaximum, trace->yMinimumPositive);
    }
    if (traces.size() == firstRead)
        return useDefaults();
    for (qsizetype i = 0; i < traces.size(); ++i)
        traces[i]->traceNumber = int(i) + 1;

    deleteGroups();
    createGroupsFromTraceGroupNumbers();
    const GroupStates states = readGroupStates(*this, stream);
    if (states.matched) {
        statesRead = true;
        return true;
    }

    const unsigned int version = unsigned(fileVersion);
    const qint64 m = states.stored;
    bool statesTouched = states.attempted;
    if (states.countRead && !states.earlyEnd && !states.attempted) {
        // m differs from the groups built. Hidden traces whose group no shown trace has were
        // left unfiled when the graph was saved; without them the groups may match.
        deleteGroups();
        QSet<int> shownGroups;
        for (const Trace *trace : std::as_const(traces)) {
            if (!trace->hidden)
                shownGroups.insert(trace->groupNumber);
        }
        for (Trace *trace : std::as_const(traces)) {
            if (shownGroups.contains(trace->groupNumber))
                addTraceToGroup(trace);
        }
        if (m > 0 && m == groups.size()) {
            statesTouched = true;
            if (readStatesInto(stream, groups.values(), version)) {
                statesRead = true;
                return true;
            }
        }
    }
    const bool endedEarly = states.earlyEnd || stream.status() != QDataStream::Ok;
    if (endedEarly)
        AlertDialog(11);

    // Keep the traces and their states; groups from their numbers, the view state defaults.
    deleteGroups();
    createGroupsFromTraceGroupNumbers();
    // The view-state block follows only when the stored states can still be stepped over.
    if (endedEarly || !states.countRead || statesTouched)
        return false;
    return m >= 0 && skipStates(stream, m, version) && stream.status() == QDataStream::Ok;
}

bool GraphDocument::readVespolarGroups(QDataStream &stream)
{
    return readGroupStates(*this, stream).matched;
}
