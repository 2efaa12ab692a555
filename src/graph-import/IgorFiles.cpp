// Igor Pro binary wave files ('BWAV') and packed experiments ('IGsU').

#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/SeriesArray.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/IgorRecords.h"
#include "graph-import/ImportColumns.h"
#include "graph-import/ImportPreferences.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace {

// Has no case of its own in AlertDialog, so the base gives the message.
constexpr int kUnrecognisedFile = 10;
// The value for which AlertDialog stays silent.
constexpr int kShownAlready = -1;  // the reader has given its own warning

// Why a wave that is a proper binary wave record gave no column.
QString unreadableWaveCause(const Igor::WaveRecord& wave)
{
    // Drops units written after the name: "Vm ( mV )" becomes "Vm".
    const QString name = wave.name.section(QStringLiteral(" ( "), 0, 0);
    // The two flag bits are removed, so signed, unsigned and complex waves of one number type are
    // tested alike. The tests below run in order, and each message relies on the earlier cases
    // being excluded.
    const int baseType = wave.type & ~(Igor::kComplex | Igor::kUnsigned);
    if (wave.npnts == 0)
        return GraphDocumentImport::tr("its wave '%1' has no points").arg(name);
    if (wave.type == Igor::kText)
        return GraphDocumentImport::tr("its wave '%1' holds text, not numbers").arg(name);
    if (baseType == Igor::kInt8)
        return GraphDocumentImport::tr("its wave '%1' holds 8-bit integers, which Vespolar does not read").arg(name);
    const bool unsignedFloat = (wave.type & Igor::kUnsigned) && (baseType == Igor::kFloat32 || baseType == Igor::kFloat64);
    if (Igor::bytesPerPoint(baseType) == 0 || unsignedFloat)
        return GraphDocumentImport::tr("its wave '%1' has a number type (0x%2) that Vespolar does not read")
            .arg(name)
            .arg(wave.type, 0, 16);
    if (wave.dependent)
        return GraphDocumentImport::tr("its wave '%1' is a dependent wave, whose values Igor computes from a "
                                       "formula that Vespolar does not evaluate")
            .arg(name);
    if (wave.npnts < 0)
        return GraphDocumentImport::tr("its wave '%1' gives a negative number of points").arg(name);
    // What remains is a readable type with a positive count, so the values themselves are missing.
    return GraphDocumentImport::tr("its wave '%1' ends before its %2 points").arg(name).arg(wave.npnts);
}

// The wave's column: its name without blanks and without the units cut off it.
Column* waveColumn(Igor::WaveRecord& wave)
{
    QString title = wave.name;
    SIUnits units;
    units.cutFromTitleString(title);
    title = title.trimmed();
    // release() gives the array up to the new Column. Callers therefore test wave.data before this
    // call and ask column->dataArray for the size after it.
    return new Column(title, units, wave.data.release());
}

// The binary wave record of the column at position i; empty, with a debug line, for an
// array kind that Igor has no type for.
QByteArray waveOfColumn(const Column& column, int i, double xStart, double xStep)
{
    const QString name = Igor::waveName(column.getTitle(), i, column.getUnits().convertToString(true));
    QByteArray wave;
    // A column without an array ends up like one of an unsupported type: the result is empty, and
    // both exports skip the column.
    if (column.dataArray)
        wave = Igor::encodeBinaryWave(*column.dataArray, name, xStart, xStep);
    if (wave.isEmpty())
        qDebug("Igor export of this array type is not supported");
    return wave;
}

// A file name from a column title: no path separators, control characters or leading dots.
QString safeFileName(const QString& title)
{
    // Separators are replaced before leading dots are removed: "../a/b" becomes ".._a_b" and then
    // "_a_b". A title of dots alone leaves nothing and gives "wave".
    QString name = title;
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("wave") : name;
}

// Writes bytes; false once a write has failed.
bool writeAll(QFileDevice& file, const QByteArray& bytes)
{
    // A short write counts as a failure, just like the -1 of a write error.
    return file.write(bytes) == bytes.size();
}

// A short write can leave error() at NoError, which is 0 and would read as success; WriteError
// takes its place, so the result is never 0.
int failureCode(const QFileDevice& file)
{
    return file.error() != QFileDevice::NoError ? int(file.error()) : int(QFileDevice::WriteError);
}

// An X column whose values are its first value plus multiples of a non-zero step.
bool evenlySpaced(XColumn* x)
{
    if (!x || !x->dataArray || x->dataArray->size() == 0)
        return false;
    // A series array passes without a check of its values; any other array needs at least two
    // values and a regular spacing.
    if (!x->dataArray->seriesArray() && (x->dataArray->size() < 2 || !x->regularX()))
        return false;
    // A step of 0 cannot serve as X scaling, because the readers here take it to mean that a wave
    // has none.
    return x->deltaX() != 0.0;
}

// The X column of the trace that plots the column, else the document's first X column.
XColumn* xColumnOf(const GraphDocument& document, const Column* column)
{
    // With several traces on the same column the first one that has an X column decides. The
    // result is null only when no such trace exists and the document has no X column.
    for (const Trace* trace : std::as_const(document.traces)) {
        if (trace->yColumn == column && trace->xColumn)
            return trace->xColumn;
    }
    return document.xColumns.isEmpty() ? nullptr : document.xColumns.first();
}

} // namespace

int GraphDocumentImport::readIgorBinaryWave(QFile& file)
{
    const QByteArray bytes = file.readAll();
    // The byte-order test below is made only on files of at least two bytes.
    if (bytes.size() < 2) {
        qDebug("This does not appear to be a valid Igor binary wave. The file has %d bytes.", int(bytes.size()));
        return kUnrecognisedFile;
    }
    igorSwapBytes = !Igor::fileIsBigEndian(bytes);
    Igor::WaveRecord wave;
    Igor::ReadWaveRecord(bytes, wave);
    // The return value of ReadWaveRecord is not used here; the point count and the array decide. A
    // record that is not valid gives 10 and the base's message, while a valid one that cannot be
    // used gets its cause and its own warning, then -1.
    if (wave.npnts <= 0 || !wave.data) {
        if (!wave.valid)
            return kUnrecognisedFile;
        readFailureCause = unreadableWaveCause(wave);
        showWarning(tr("Warning"), tr("The file is an Igor binary wave, but Vespolar cannot read its wave."));
        return kShownAlready;
    }

    // A step of 0 means the wave has no X scaling. Start and step both take the preferred
    // interval, so with 0.5 the X column is asked to start at 0.5, not at 0.
    if (wave.xStep == 0.0)
        wave.xStep = wave.xStart = dataPreferences().yOnlySampleInterval;
    appendXColumn(ImportColumns::timeColumn(wave.xStart, wave.xStep, wave.npnts));
    Column* column = waveColumn(wave);
    appendColumn(column);
    // The array is counted too, in case it holds more values than npnts.
    longestColumnLength = std::max({longestColumnLength, wave.npnts, int(column->dataArray->size())});
    ImportColumns::finishDocument(*this);
    return 0;
}

// Walks the file record by record, adding a column for each readable wave, and settles the X
// column afterwards. A damaged or cut record ends the walk without failing the read: what was
// collected up to there is kept, and the result depends on whether any wave became a column.
int GraphDocumentImport::readIgorExperiment(QFile& file)
{
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 2) {
        qDebug("The Igor packed experiment has %d bytes.", int(bytes.size()));
        return kIgorPackedReadError;
    }
    const bool bigEndian = Igor::fileIsBigEndian(bytes);
    igorSwapBytes = !bigEndian;
    const Igor::FieldReader in{bytes, bigEndian};

    QString collectedNotes;
    bool madeX = false;
    bool firstColumnIsX = true;
    double firstStep = 0.0;
    int waveColumns = 0;
    QStringList unreadWaves;  // why each proper wave record gave no column
    qsizetype at = 0;
    // Each pass moves at forward by at least the header size, since negative data sizes are
    // refused below, so the loop ends.
    while (at < bytes.size()) {
        if (at + Igor::PackedFileRecordHeader::kSize > bytes.size()) {
            qDebug("The Igor record header at %lld is cut short.", qint64(at));
            break;
        }
        const Igor::PackedFileRecordHeader header = Igor::readPackedFileRecordHeader(in, at);
        const qsizetype dataStart = at + Igor::PackedFileRecordHeader::kSize;
        // The announced size is compared with the bytes left rather than added to the position.
        // The header check above guarantees that dataStart does not exceed the file size.
        if (header.numDataBytes < 0 || header.numDataBytes > bytes.size() - dataStart) {
            qDebug("The Igor record at %lld announces %d bytes beyond the file.", qint64(at),
                   int(header.numDataBytes));
            break;
        }
        // A view into bytes, not a copy; bytes has to stay unchanged while the records are read.
        const QByteArrayView record = QByteArrayView(bytes).sliced(dataStart, header.numDataBytes);
        if (header.recordType == Igor::kVariablesRecord) {
            if (Igor::ReadVariablesRecord(record, bigEndian, collectedNotes) != 0)
                break;
        } else if (header.recordType == Igor::kWaveRecord) {
            Igor::WaveRecord wave;
            const int read = Igor::ReadWaveRecord(record, wave);
            // Noted before the result is tested, so a wave that ends the walk is still named in
            // the messages.
            if (wave.valid && (wave.npnts <= 0 || !wave.data))
                unreadWaves.append(unreadableWaveCause(wave));
            if (read != 0)
                break;
            if (wave.npnts > 0 && wave.data) {
                if (wave.xStep != 0.0) {
                    // Waves share an X column as long as the step equals that of the first scaled
                    // wave and the wave is no longer than the columns so far. After 100 points at
                    // step 0.1 in an empty document, another 100 at 0.1 add none, while 200 at 0.1
                    // or 100 at 0.2 do. firstStep keeps the first wave's value throughout.
                    if (!madeX || wave.xStep != firstStep || wave.npnts > longestColumnLength) {
                        appendXColumn(ImportColumns::timeColumn(wave.xStart, wave.xStep, wave.npnts));
                        if (!madeX)
                            firstStep = wave.xStep;
                        madeX = true;
                    }
                    // One scaled wave is enough to rule out that the first column holds the X
                    // values.
                    firstColumnIsX = false;
                }
                Column* column = waveColumn(wave);
                appendColumn(column);
                ++waveColumns;
                longestColumnLength = std::max({longestColumnLength, wave.npnts, int(column->dataArray->size())});
            }
        }
        // Records of other types are passed over by their announced size.
        at = dataStart + header.numDataBytes;
    }
    notes = collectedNotes;
    // No column was made, but proper wave records were found: their causes go into the failure
    // text in place of the general message for 5.
    if (waveColumns == 0 && !unreadWaves.isEmpty()) {
        readFailureCause = unreadWaves.join(QStringLiteral("; "));
        showWarning(tr("Warning"), tr("The file is an Igor packed experiment, but Vespolar cannot read its waves."));
        return kShownAlready;
    }
    if (waveColumns == 0)
        return kIgorPackedReadError;
    // At least one wave was read, so the others are reported as import warnings and the read
    // succeeds.
    for (const QString& cause : std::as_const(unreadWaves))
        addImportWarning(cause);

    // A single wave has nothing to be plotted against it, so it stays data. With several unscaled
    // waves the preference decides whether the first is X.
    if (waveColumns == 1)
        firstColumnIsX = false;
    else if (firstColumnIsX)
        firstColumnIsX = importPreferences().yVersusX;
    // Reached with no X column only when no wave had scaling. Either the first wave becomes X, or
    // a generated column as long as the longest wave is put in front of the waves already
    // appended.
    if (!madeX) {
        if (firstColumnIsX) {
            xColumnFromColumnListIndex(0);
        } else {
            const double interval = dataPreferences().yOnlySampleInterval;
            ImportColumns::insertXColumnAtFront(*this,
                                                ImportColumns::timeColumn(interval, interval, longestColumnLength));
        }
    }
    ImportColumns::finishDocument(*this);
    return 0;
}

int GraphDocumentImport::writeIgorExperiment(QFileDevice& file)
{
    // Variables record: one user string variable, "Notes".
    const QByteArray text = notes.toLatin1();
    // 12 bytes of counts, 32 for the variable's name and 4 for the text length, followed by the
    // text. The length therefore sits at 12 + 32 = 44, and the zero fill ends the name.
    QByteArray variables(12 + 32 + 4, '\0');
    const qint16 counts[6] = {2, 0, 0, 1, 0, 0};
    for (int k = 0; k < 6; ++k)
        qToLittleEndian<qint16>(counts[k], variables.data() + 2 * k);
    std::memcpy(variables.data() + 12, "Notes", 5);
    qToLittleEndian<qint32>(qint32(text.size()), variables.data() + 44);
    variables += text;

    Igor::PackedFileRecordHeader header;
    header.recordType = Igor::kVariablesRecord;
    header.numDataBytes = qint32(variables.size());
    // written turns false at the first failed write; the loop condition then stops the export, and
    // failureCode gives the result.
    bool written = writeAll(file, Igor::encode(header)) && writeAll(file, variables);

    // An evenly spaced X column travels as the X scaling of the waves plotted against it,
    // so that it reads back as X rather than as one more wave.
    for (int i = 0; written && i < columns.size(); ++i) {
        Column* column = columns[i];
        // The cast is valid because isAnXAxisColumn() is tested first. An unevenly spaced X column
        // is not skipped: its values go out as a wave of their own.
        if (column->isAnXAxisColumn() && evenlySpaced(static_cast<XColumn*>(column)))
            continue;
        // Start and step stay 0 when the X values are not evenly spaced, which marks the wave as
        // having no X scaling.
        double xStart = 0.0;
        double xStep = 0.0;
        XColumn* x = xColumnOf(*this, column);
        if (evenlySpaced(x)) {
            xStart = x->dataArray->at(0);
            xStep = x->deltaX();
        }
        const QByteArray wave = waveOfColumn(*column, i, xStart, xStep);
        if (wave.isEmpty())
            continue;
        header.recordType = Igor::kWaveRecord;
        header.numDataBytes = qint32(wave.size());
        written = writeAll(file, Igor::encode(header)) && writeAll(file, wave);
    }
    // Flushing brings out errors of data still in the buffer, which the writes above could not
    // report.
    if (!written || !file.flush())
        return failureCode(file);
    return 0;
}

int GraphDocumentImport::writeIgorBinaryWaveSeries(const QString& folder, QStringList* failed)
{
    const QDir target(folder.isEmpty() ? QDir::currentPath() : folder);
    int written = 0;
    for (int i = 0; i < columns.size(); ++i) {
        Column* column = columns[i];
        XColumn* x = xColumnOf(*this, column);
        double xStart = 0.0;
        double xStep = 0.0;
        if (x && x->dataArray && x->dataArray->size() > 0) {
            xStart = x->dataArray->at(0);
            xStep = x->deltaX();
        }
        const QByteArray wave = waveOfColumn(*column, i, xStart, xStep);
        // A column of an unsupported array type is neither counted nor listed in failed.
        if (wave.isEmpty())
            continue;

        // The suffix comes from the column's position, which tells apart columns with the same
        // title.
        const QString fileName = safeFileName(column->getTitle()) + Igor::waveNumberSuffix(i) + QStringLiteral(".ibw");
        const QString path = target.filePath(fileName);
        QSaveFile out(path);
        // The folder is compared first, so a path outside the target is never opened. QSaveFile
        // puts the file in place only at commit(), so after an earlier failure a file already
        // there under that name keeps its content.
        const bool ok = QFileInfo(path).absoluteDir() == QDir(target.absolutePath()) && out.open(QIODevice::WriteOnly)
            && writeAll(out, wave) && out.flush() && out.commit();
        if (ok) {
            ++written;
        } else {
            qDebug("Igor binary wave %s cannot be written: %s", qPrintable(path), qPrintable(out.errorString()));
            if (failed)
                failed->append(fileName);
        }
    }
    return written;
}
