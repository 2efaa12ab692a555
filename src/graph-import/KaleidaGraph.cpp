// KaleidaGraph data tables ('QDAT'): a 512-byte header, tables of column lengths, types and
// titles, then each column's values. All numbers are big-endian.

#include "data/Column.h"
#include "data/DataPreferences.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/HeaderFields.h"
#include "graph-import/ImportColumns.h"
#include "graph-import/ImportPreferences.h"

#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kHeaderRejected = 3;
constexpr int kFileEndsEarly = 11;
constexpr qsizetype kHeaderSize = 512;
// From version 6 on, the reader takes titles from the longer block field instead of this one.
constexpr qsizetype kTitleFieldSize = 40;
constexpr qsizetype kTextFieldSize = 51;
// Follows each column's values from version 6 on. The title starts at byte 8 and its 128 bytes end
// exactly at byte 136.
constexpr qsizetype kBlockSize = 136;
constexpr qsizetype kBlockTitleAt = 8;
constexpr qsizetype kBlockTitleSize = 128;
constexpr int kWrittenVersion = 12;

template<typename T>
T bigEndianAt(const QByteArray& bytes, qsizetype at)
{
    // Nothing is checked here, so the caller must know that all of T lies inside bytes; at need
    // not be aligned.
    return qFromBigEndian<T>(bytes.constData() + at);
}

// Bytes of a column's values and of what follows them, by its type.
qint64 valueBytes(int type, qint64 length)
{
    // Each number is followed by two further bytes: 4 + 2 for types 0 and 4, 8 + 2 for types 2 and
    // 3. Type 1 adds a 51-byte text, so three values take 171 bytes. The 64-bit length keeps the
    // products from overflowing.
    switch (type) {
    case 0:
    case 4: return 6 * length;
    case 1: return (6 + kTextFieldSize) * length;
    default: return 10 * length;
    }
}

struct ColumnTable {
    qint64 length = 0;
    int type = 0;
};

// The column type written for an array kind; -1 when there is none.
int columnTypeFor(const Variable& data)
{
    // Shorts are widened to the 32-bit integers of type 4. Series and scaled shorts have their
    // values computed through at() and are written as doubles.
    switch (data.type.code) {
    case VariableType::ShortArray:
    case VariableType::IntArray: return 4;
    case VariableType::FloatArray: return 0;
    case VariableType::DoubleArray:
    case VariableType::SeriesArray:
    case VariableType::ScaledShortArray: return 3;
    default: return -1;
    }
}

template<typename T>
void append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToBigEndian<T>(value, bytes);
    out.append(bytes, sizeof(T));
}

// title cut to size - 1 characters, zero-filled to size bytes.
QByteArray titleField(const QString& title, qsizetype size)
{
    QByteArray field = title.toLatin1().left(size - 1);
    field.resize(size, '\0');
    return field;
}

} // namespace

// Works in two passes: the first reads the tables and adds up the space they claim, the second
// builds the columns. The columns join the document only after the last one is read, so a failure
// leaves its column list as it was. Returns 0 on success.
int GraphDocumentImport::readKaleidaGraph(QFile& file)
{
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 6)
        return kHeaderRejected;
    const int version = bigEndianAt<qint16>(bytes, 0);
    const int n = bigEndianAt<qint16>(bytes, 2);
    // The third word must be 14, the value writeKaleidaGraph puts there.
    if (version < 5 || version > 12 || n <= 0 || bigEndianAt<qint16>(bytes, 4) != 14)
        return kHeaderRejected;

    // Lengths take four bytes from version 10 on. A version 12 file with three columns has its
    // lengths at 512, types at 524, titles at 530 and values at 650.
    const bool wideLengths = version >= 10;
    const qsizetype lengthSize = wideLengths ? 4 : 2;
    const qsizetype typesAt = kHeaderSize + lengthSize * n;
    const qsizetype titlesAt = typesAt + 2 * qsizetype(n);
    const qsizetype valuesAt = titlesAt + kTitleFieldSize * n;
    // Allows the loop below to read the tables without checking each access.
    if (valuesAt > bytes.size())
        return kFileEndsEarly;

    std::vector<ColumnTable> tables(static_cast<size_t>(n));
    qint64 end = valuesAt;
    for (int i = 0; i < n; ++i) {
        ColumnTable& table = tables[size_t(i)];
        const qsizetype lengthAt = kHeaderSize + lengthSize * i;
        table.length = wideLengths ? bigEndianAt<qint32>(bytes, lengthAt) : bigEndianAt<qint16>(bytes, lengthAt);
        table.type = bigEndianAt<qint16>(bytes, typesAt + 2 * i);
        if (table.type < 0 || table.type > 4) {
            qDebug("KaleidaGraph column type not recognized");
            qDebug("Column type %d", table.type);
            return kHeaderRejected;
        }
        // A negative length would pull end backwards and could let the size check below pass.
        if (table.length < 0)
            return kFileEndsEarly;
        end += valueBytes(table.type, table.length) + (version >= 6 ? kBlockSize : 0);
    }
    // Everything the tables announce lies inside the file before anything is allocated.
    if (end > bytes.size())
        return kFileEndsEarly;

    // Owns the columns until they are appended, so an early return frees those already built.
    std::vector<std::unique_ptr<Column>> read;
    qsizetype at = valuesAt;
    for (int i = 0; i < n; ++i) {
        const ColumnTable& table = tables[size_t(i)];
        const unsigned length = unsigned(table.length);
        // Types 0, 1 and 4 become floats; integers of type 4 beyond 24 bits are therefore rounded.
        const bool doubles = table.type == 2 || table.type == 3;
        auto* data = new Variable(VariableType(doubles ? VariableType::DoubleArray : VariableType::FloatArray), length);
        auto column = std::make_unique<Column>(data);
        if (length > 0 && data->memoryError())
            return 6;
        const qsizetype next = at + qsizetype(valueBytes(table.type, table.length));
        // Version 5 has no block after the values, so its title can only come from the table.
        const QString title = version == 5
            ? headerFieldText(bytes, titlesAt + kTitleFieldSize * i, kTitleFieldSize)
            : headerFieldText(bytes, next + kBlockTitleAt, kBlockTitleSize);
        for (unsigned k = 0; k < length; ++k) {
            switch (table.type) {
            case 0: data->floatData()[k] = bigEndianAt<float>(bytes, at + 4 * qsizetype(k)); break;
            case 1: {
                // The texts come after six bytes for every value: with three values they start 18,
                // 69 and 120 bytes from at.
                const qsizetype textAt = at + 6 * qsizetype(length) + kTextFieldSize * qsizetype(k);
                // Text that is not a number gives 0.
                data->floatData()[k] = headerFieldText(bytes, textAt, kTextFieldSize).toFloat();
                break;
            }
            case 4: data->floatData()[k] = float(bigEndianAt<qint32>(bytes, at + 4 * qsizetype(k))); break;
            default: data->doubleData()[k] = bigEndianAt<double>(bytes, at + 8 * qsizetype(k)); break;
            }
        }
        column->setTitleAndUnits(title);
        at = next + (version >= 6 ? kBlockSize : 0);
        read.push_back(std::move(column));
    }

    for (auto& column : read) {
        longestColumnLength = std::max(longestColumnLength, int(column->dataArray->size()));
        appendColumn(column.release());
    }
    // The preferred X column is counted from 1 and falls back to the first when the file has no
    // such column. A single column can't serve as its own X, so it gets a time column as long as
    // the longest column.
    if (n != 1 && importPreferences().yVersusX) {
        int number = dataPreferences().defaultXColumnNumber;
        if (number <= 0 || number > n)
            number = 1;
        xColumnFromColumnListIndex(number - 1);
    } else {
        const double interval = dataPreferences().yOnlySampleInterval;
        ImportColumns::insertXColumnAtFront(*this, ImportColumns::timeColumn(interval, interval, longestColumnLength));
    }
    ImportColumns::finishDocument(*this);
    return 0;
}

// Writes the header and tables in one piece, then one column at a time, which keeps only one
// column's bytes in memory. Columns of unsupported kinds are left out and don't make the export
// fail.
int GraphDocumentImport::writeKaleidaGraph(QFileDevice& file)
{
    // Parallel lists: types[c] belongs to written[c], and the column count and tables are taken
    // from them, not from columns.
    QList<const Column*> written;
    QList<int> types;
    for (const Column* column : std::as_const(columns)) {
        const int type = column->dataArray ? columnTypeFor(*column->dataArray) : -1;
        if (type < 0) {
            qDebug("KaleidaGraph export of this array type is not supported");
            continue;
        }
        written.append(column);
        types.append(type);
    }

    QByteArray out;
    for (qint16 word : {qint16(kWrittenVersion), qint16(written.size()), qint16(14), qint16(770), qint16(5), qint16(1)})
        append<qint16>(out, word);
    // Pads the six words so that the length table starts where the reader expects it.
    out.resize(kHeaderSize, '\0');
    for (const Column* column : std::as_const(written))
        append<qint32>(out, qint32(column->dataArray->size()));
    for (int type : std::as_const(types))
        append<qint16>(out, qint16(type));
    for (const Column* column : std::as_const(written))
        out += titleField(column->fullTitle(), kTitleFieldSize);
    bool ok = file.write(out) == out.size();

    for (qsizetype c = 0; ok && c < written.size(); ++c) {
        const Variable& data = *written[c]->dataArray;
        const unsigned length = data.size();
        out.clear();
        for (unsigned k = 0; k < length; ++k) {
            switch (types[c]) {
            case 0: append<float>(out, data.floatData()[k]); break;
            // Type 4 stands for short and int arrays alike, so the array that is present decides
            // where the value comes from.
            case 4: append<qint32>(out, data.shortData() ? qint32(data.shortData()[k]) : data.intData()[k]); break;
            default: append<double>(out, data.at(k)); break;
            }
        }
        // These are the two extra bytes per value that valueBytes counts. Three doubles take 24 +
        // 6 bytes, and 166 with the block.
        for (unsigned k = 0; k < length; ++k)
            append<qint16>(out, 1);
        QByteArray block(kBlockSize, '\0');
        const QByteArray title = titleField(written[c]->fullTitle(), kBlockTitleSize);
        std::memcpy(block.data() + kBlockTitleAt, title.constData(), size_t(kBlockTitleSize));
        out += block;
        ok = file.write(out) == out.size();
    }
    // Flushing brings out errors of buffered writes. WriteError covers a failure for which the
    // file reports no error, so a failure never returns 0.
    if (!ok || !file.flush())
        return file.error() != QFileDevice::NoError ? int(file.error()) : int(QFileDevice::WriteError);
    return 0;
}
