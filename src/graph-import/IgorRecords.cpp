/*
 * Turns Igor binary wave and variables records into values and text, and builds version-5 wave
 * records from arrays in memory. Reading runs through FieldReader, which carries the byte order;
 * ReadWaveRecord checks size, version and checksum before it fills a WaveRecord and hands the
 * value bytes to LoadNumericWaveData. Writing runs the other way: encodeBinaryWave fills the
 * header structs, encode lays them out little-endian, and checksum supplies the number that brings
 * the header sum to zero, as the reader demands. Both directions share the field offsets in the
 * header structs, so moving one changes reading and writing together.
 */
#include "graph-import/IgorRecords.h"

#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Variable.h"
#include "framework/Clock.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace Igor {

// Wants the bare number type: 0x50 gives 0, while 0x10, left once kUnsigned is masked off, gives
// 2. LoadNumericWaveData rejects a type of size 0.
int bytesPerPoint(int baseType)
{
    switch (baseType) {
    case kFloat32: return 4;
    case kFloat64: return 8;
    case kInt8: return 1;
    case kInt16: return 2;
    case kInt32: return 4;
    default: return 0;
    }
}

namespace {

template<typename T>
T numberAt(QByteArrayView bytes, qsizetype at, bool bigEndian)
{
    // Qt's pointer overloads make no alignment demands, which the int32 wfmSize at offset 2 of
    // BinHeader1 relies on. Nothing is checked here: the whole number must lie inside bytes.
    return bigEndian ? qFromBigEndian<T>(bytes.data() + at) : qFromLittleEndian<T>(bytes.data() + at);
}

template<typename T>
void put(QByteArray& out, qsizetype at, T value)
{
    // Overwrites bytes in place and does not grow out, so callers size the array first.
    qToLittleEndian<T>(value, out.data() + at);
}

// Latin-1 text zero-terminated in a field of size bytes (at most size - 1 characters).
void putText(QByteArray& out, qsizetype at, const QString& text, qsizetype size)
{
    const QByteArray latin1 = text.toLatin1().left(size - 1);
    // No terminator is written: the encoders start from zero-filled arrays, so the byte after a
    // shorter text is already 0.
    std::memcpy(out.data() + at, latin1.constData(), size_t(latin1.size()));
}

// With a terminating zero this fills the 32 bytes of WaveHeader5::kNameSize, so putText does not
// shorten a name cut by waveName.
constexpr qsizetype kNameLength = 31;

// The array for the values of a wave; unsigned integers get a kind that holds their values.
VariableType arrayKindFor(int baseType, bool isUnsigned)
{
    // A quint16 of 65535 does not fit a short but fits an int; a quint32 of 4294967295 does not
    // fit an int but is exact in a double. The kinds chosen here must match the accessors in the
    // loading loop of LoadNumericWaveData.
    switch (baseType) {
    case kFloat32: return VariableType::FloatArray;
    case kFloat64: return VariableType::DoubleArray;
    case kInt16: return isUnsigned ? VariableType::IntArray : VariableType::ShortArray;
    default: return isUnsigned ? VariableType::DoubleArray : VariableType::IntArray; // int32
    }
}

// Loads elements values of the wave's type from bytes, which hold them all.
int LoadNumericWaveData(QByteArrayView bytes, int type, int npnts, qint64 dataSize, bool bigEndian,
                        OwnedVariable& data)
{
    // Complex float32, 0x03, becomes base type 0x02. An unknown bit stays in baseType and makes
    // bytesPerPoint return 0.
    const int baseType = type & ~(kComplex | kUnsigned);
    const bool isUnsigned = type & kUnsigned;
    int size = bytesPerPoint(baseType);
    if (size == 0 || (isUnsigned && (baseType == kFloat32 || baseType == kFloat64))) {
        qDebug("Invalid wave type ( 0x%x ).", unsigned(type));
        return -1;
    }
    if (npnts < 0) {
        qDebug("Igor wave with a negative point count: %d", npnts);
        return -1;
    }
    // A complex point is two numbers, loaded one after the other as they lie in the record: 100
    // complex float32 points give 200 elements and 800 bytes. The products are 64-bit, so a large
    // npnts cannot wrap before the length check.
    const qint64 elements = qint64(npnts) * ((type & kComplex) ? 2 : 1);
    const qint64 byteCount = elements * size;
    // Reported but not a failure: the result is 0 and data stays null, so callers must test data
    // before using it.
    if (baseType == kInt8) {
        qDebug("Vespolar doesn't support 8-bit integer wave data.");
        return 0;
    }
    // Checked before anything is allocated.
    if (byteCount > dataSize || byteCount > bytes.size() || elements > qint64(std::numeric_limits<unsigned>::max())) {
        // dataSize is what the header claims and bytes.size() what the record holds; the values
        // must fit both.
        qDebug("Igor wave data are shorter than the %d points announced.", npnts);
        return -1;
    }
    data.reset(new Variable(arrayKindFor(baseType, isUnsigned), unsigned(elements)));
    // An empty wave is a valid result, so the allocation is judged only when there are elements.
    // The size is compared too, because the loop below writes all elements without further checks.
    if (elements > 0 && (data->memoryError() || data->size() != unsigned(elements))) {
        data.reset();
        qDebug("Not enough memory.");
        return -2;
    }
    for (qint64 i = 0; i < elements; ++i) {
        const qsizetype at = qsizetype(i * size);
        const unsigned k = unsigned(i);
        switch (baseType) {
        case kFloat32: data->floatData()[k] = numberAt<float>(bytes, at, bigEndian); break;
        case kFloat64: data->doubleData()[k] = numberAt<double>(bytes, at, bigEndian); break;
        case kInt16:
            if (isUnsigned)
                data->intData()[k] = numberAt<quint16>(bytes, at, bigEndian);
            else
                data->shortData()[k] = numberAt<qint16>(bytes, at, bigEndian);
            break;
        default:
            if (isUnsigned)
                data->doubleData()[k] = numberAt<quint32>(bytes, at, bigEndian);
            else
                data->intData()[k] = numberAt<qint32>(bytes, at, bigEndian);
            break;
        }
    }
    return 0;
}

} // namespace

qint16 FieldReader::int16(qsizetype at) const { return numberAt<qint16>(bytes, at, bigEndian); }
quint16 FieldReader::uint16(qsizetype at) const { return numberAt<quint16>(bytes, at, bigEndian); }
qint32 FieldReader::int32(qsizetype at) const { return numberAt<qint32>(bytes, at, bigEndian); }
quint32 FieldReader::uint32(qsizetype at) const { return numberAt<quint32>(bytes, at, bigEndian); }
double FieldReader::float64(qsizetype at) const { return numberAt<double>(bytes, at, bigEndian); }

QString FieldReader::text(qsizetype at, qsizetype size) const
{
    QByteArrayView field = bytes.sliced(at, size);
    // A field filled to its last byte has no zero, as with four-character units, and is then taken
    // whole.
    const qsizetype end = field.indexOf('\0');
    return QString::fromLatin1(end < 0 ? field : field.first(end));
}

BinHeader1 readBinHeader1(const FieldReader& in, qsizetype at)
{
    BinHeader1 header;
    header.version = in.int16(at + BinHeader1::kVersion);
    header.wfmSize = in.int32(at + BinHeader1::kWfmSize);
    return header;
}

BinHeader5 readBinHeader5(const FieldReader& in, qsizetype at)
{
    BinHeader5 header;
    header.version = in.int16(at + BinHeader5::kVersion);
    header.checksum = in.int16(at + BinHeader5::kChecksum);
    header.wfmSize = in.int32(at + BinHeader5::kWfmSize);
    header.formulaSize = in.int32(at + BinHeader5::kFormulaSize);
    header.noteSize = in.int32(at + BinHeader5::kNoteSize);
    return header;
}

WaveHeader2 readWaveHeader2(const FieldReader& in, qsizetype at)
{
    WaveHeader2 header;
    header.type = in.int16(at + WaveHeader2::kType);
    header.bname = in.text(at + WaveHeader2::kName, WaveHeader2::kNameSize);
    header.dataUnits = in.text(at + WaveHeader2::kDataUnits, 4);
    header.npnts = in.int32(at + WaveHeader2::kNpnts);
    header.hsA = in.float64(at + WaveHeader2::kHsA);
    header.hsB = in.float64(at + WaveHeader2::kHsB);
    return header;
}

WaveHeader5 readWaveHeader5(const FieldReader& in, qsizetype at)
{
    WaveHeader5 header;
    header.creationDate = in.uint32(at + WaveHeader5::kCreationDate);
    header.modDate = in.uint32(at + WaveHeader5::kModDate);
    header.npnts = in.int32(at + WaveHeader5::kNpnts);
    header.type = in.int16(at + WaveHeader5::kType);
    header.whVersion = in.int16(at + WaveHeader5::kWhVersion);
    header.bname = in.text(at + WaveHeader5::kName, WaveHeader5::kNameSize);
    // Counts lie 4 bytes apart and scale factors 8: nDim[2] is at 68 + 8 = 76, sfA[2] at 84 + 16 =
    // 100.
    for (int d = 0; d < 4; ++d) {
        header.nDim[d] = in.int32(at + WaveHeader5::kNDim + 4 * d);
        header.sfA[d] = in.float64(at + WaveHeader5::kSfA + 8 * d);
        header.sfB[d] = in.float64(at + WaveHeader5::kSfB + 8 * d);
    }
    header.dataUnits = in.text(at + WaveHeader5::kDataUnits, 4);
    return header;
}

PackedFileRecordHeader readPackedFileRecordHeader(const FieldReader& in, qsizetype at)
{
    PackedFileRecordHeader header;
    header.recordType = in.uint16(at + PackedFileRecordHeader::kRecordType);
    header.version = in.int16(at + PackedFileRecordHeader::kVersion);
    header.numDataBytes = in.int32(at + PackedFileRecordHeader::kNumDataBytes);
    return header;
}

QByteArray encode(const BinHeader5& header)
{
    // The zero fill supplies the bytes that have no field in the struct, here 16 to 63, so they
    // add nothing to the checksum.
    QByteArray out(BinHeader5::kSize, '\0');
    put<qint16>(out, BinHeader5::kVersion, header.version);
    put<qint16>(out, BinHeader5::kChecksum, header.checksum);
    put<qint32>(out, BinHeader5::kWfmSize, header.wfmSize);
    put<qint32>(out, BinHeader5::kFormulaSize, header.formulaSize);
    put<qint32>(out, BinHeader5::kNoteSize, header.noteSize);
    return out;
}

QByteArray encode(const WaveHeader5& header)
{
    QByteArray out(WaveHeader5::kSize, '\0');
    put<quint32>(out, WaveHeader5::kCreationDate, header.creationDate);
    put<quint32>(out, WaveHeader5::kModDate, header.modDate);
    put<qint32>(out, WaveHeader5::kNpnts, header.npnts);
    put<qint16>(out, WaveHeader5::kType, header.type);
    put<qint16>(out, WaveHeader5::kWhVersion, header.whVersion);
    putText(out, WaveHeader5::kName, header.bname, WaveHeader5::kNameSize);
    for (int d = 0; d < 4; ++d) {
        put<qint32>(out, WaveHeader5::kNDim + 4 * d, header.nDim[d]);
        put<double>(out, WaveHeader5::kSfA + 8 * d, header.sfA[d]);
        put<double>(out, WaveHeader5::kSfB + 8 * d, header.sfB[d]);
    }
    // A size of 5 lets putText keep four characters, which may fill the 4-byte field without a
    // terminator; readWaveHeader5 reads at most 4 bytes back.
    putText(out, WaveHeader5::kDataUnits, header.dataUnits, 5);
    return out;
}

QByteArray encode(const PackedFileRecordHeader& header)
{
    QByteArray out(PackedFileRecordHeader::kSize, '\0');
    put<quint16>(out, PackedFileRecordHeader::kRecordType, header.recordType);
    put<qint16>(out, PackedFileRecordHeader::kVersion, header.version);
    put<qint32>(out, PackedFileRecordHeader::kNumDataBytes, header.numDataBytes);
    return out;
}

// The sum wraps at 65536 and leaves out a last odd byte. Sums of separate pieces therefore add up
// to the sum of the whole only if each piece before the last has an even length, as the 64-byte
// bin header has.
quint16 checksum(QByteArrayView bytes, bool bigEndian)
{
    quint16 sum = 0;
    for (qsizetype at = 0; at + 2 <= bytes.size(); at += 2)
        sum = quint16(sum + numberAt<quint16>(bytes, at, bigEndian));
    return sum;
}

// Bytes 00 03 are big-endian and 03 00 little-endian. Clearing the top bit keeps a superseded
// little-endian record, 03 80, little-endian. firstBytes must hold at least two bytes.
bool fileIsBigEndian(QByteArrayView firstBytes)
{
    return (quint8(firstBytes.at(1)) & 0x7F) != 0;
}

int ReadWaveRecord(QByteArrayView record, WaveRecord& wave)
{
    // Clears what an earlier record left, so the returns before valid is set leave data null and
    // valid false.
    wave = WaveRecord();
    if (record.size() < 2) {
        qDebug("This does not appear to be a valid Igor binary wave. The record has %d bytes.", int(record.size()));
        return -1;
    }
    // The accepted versions are below 256, so the high byte of the version word is 0: version 5 is
    // 00 05 in big-endian order and 05 00 in little-endian.
    FieldReader in{record, record.at(0) == 0};
    const int version = in.int16(0);
    qsizetype binSize = 0;
    switch (version) {
    case 1: binSize = BinHeader1::kSize; break;
    case 2: binSize = BinHeader2::kSize; break;
    case 3: binSize = BinHeader3::kSize; break;
    case 5: binSize = BinHeader5::kSize; break;
    default:
        qDebug("This does not appear to be a valid Igor binary wave. The version field = %d.", version);
        return -1;
    }
    const qsizetype waveSize = version == 5 ? WaveHeader5::kWrittenSize : WaveHeader2::kSize;
    // This one check covers the fixed-offset header reads below and keeps valuesAt inside the
    // record, even for a wave without points.
    if (record.size() < binSize + waveSize) {
        qDebug("This does not appear to be a valid Igor binary wave. The record has %d bytes.", int(record.size()));
        return -1;
    }
    // The stored checksum is among the bytes summed and brings a sound header to 0. For versions 1
    // to 3 the range includes the last 16 header bytes, where the first values lie.
    const quint16 sum = checksum(record.first(binSize + waveSize), in.bigEndian);
    if (sum != 0) {
        qDebug("Error in checksum - should be 0, is %d.", int(sum));
        qDebug("This does not appear to be a valid Igor binary wave.");
        return -1;
    }
    // Set before the values are loaded, so a -1 from LoadNumericWaveData still comes with valid
    // true and with name, scaling and point count filled in.
    wave.valid = true;

    QString units;
    qint64 dataSize = 0;
    qsizetype valuesAt = 0;
    if (version == 5) {
        const BinHeader5 bin = readBinHeader5(in, 0);
        // Only the first 320 header bytes are in the record; the rest overlap the values.
        QByteArray headerBytes = record.sliced(binSize, waveSize).toByteArray();
        headerBytes.resize(WaveHeader5::kSize, '\0');
        const WaveHeader5 header = readWaveHeader5(FieldReader{headerBytes, in.bigEndian}, 0);
        wave.npnts = header.npnts;
        wave.type = header.type;
        wave.name = header.bname;
        wave.xStep = header.sfA[0];
        wave.xStart = header.sfB[0];
        units = header.dataUnits;
        wave.dependent = bin.formulaSize > 0;
        // A wfmSize of 720 leaves 400 bytes, enough for 100 float32 points.
        dataSize = qint64(bin.wfmSize) - WaveHeader5::kWrittenSize;
        valuesAt = binSize + WaveHeader5::kWrittenSize;
    } else {
        const BinHeader1 bin = readBinHeader1(in, 0);
        const WaveHeader2 header = readWaveHeader2(in, binSize);
        wave.npnts = header.npnts;
        wave.type = header.type;
        wave.name = header.bname;
        wave.xStep = header.hsA;
        wave.xStart = header.hsB;
        units = header.dataUnits;
        // The version test must come first: in a version-1 record the bytes at offset 10 already
        // belong to the wave header.
        wave.dependent = version == 3 && in.int32(BinHeader3::kFormulaSize) > 0;
        // All 126 header bytes come off although the values start at 110: a wfmSize of 166 leaves
        // 40 bytes, ten float32 points.
        dataSize = qint64(bin.wfmSize) - WaveHeader2::kSize;
        valuesAt = binSize + WaveHeader2::kValuesAt;
    }
    if (!units.isEmpty())
        wave.name += QStringLiteral(" ( ") + units + QStringLiteral(" )");

    // Caught here because type 0 would give -1 in LoadNumericWaveData, while a text wave counts as
    // read, with null data.
    if (wave.type == kText) {
        qDebug("Vespolar doesn't support text wave data.");
        return 0;
    }
    return LoadNumericWaveData(record.sliced(valuesAt), wave.type, wave.npnts, dataSize, in.bigEndian, wave.data);
}

int ReadVariablesRecord(QByteArrayView record, bool bigEndian, QString& notes)
{
    FieldReader in{record, bigEndian};
    auto fail = [] {
        qDebug("The Igor variables record runs past its end.");
        return -1;
    };
    if (record.size() < 2)
        return fail();
    const int version = in.int16(0);
    if (version != 1 && version != 2) {
        qDebug("Unknown VarHeader version: %d", version);
        return -1;
    }
    const qsizetype headerSize = version == 1 ? 8 : 12;
    if (record.size() < headerSize)
        return fail();
    const int systemCount = in.int16(2);
    const int numericCount = in.int16(4);
    const int stringCount = in.int16(6);
    if (systemCount < 0 || numericCount < 0 || stringCount < 0)
        return fail();
    // Skips the system and numeric variables: version 1 with 2 system and 1 numeric variable puts
    // the first string at 8 + 8 + 56 = 72.
    qint64 at = headerSize + 4 * qint64(systemCount) + 56 * qint64(numericCount);
    const qsizetype lengthSize = version == 1 ? 2 : 4;
    // Texts are appended as they are met, so after a -1 notes may already hold those of earlier
    // strings.
    for (int s = 0; s < stringCount; ++s) {
        // The length field must lie inside the record before it is read; the second check then
        // covers the text it announces.
        if (at + 32 + lengthSize > record.size())
            return fail();
        const qint64 length = version == 1 ? qint64(in.int16(qsizetype(at) + 32)) : qint64(in.int32(qsizetype(at) + 32));
        at += 32 + lengthSize;
        if (length < 0 || at + length > record.size())
            return fail();
        if (length > 0) {
            notes += QString::fromLatin1(record.sliced(qsizetype(at), qsizetype(length)));
            notes += QLatin1Char('\r');
        }
        at += length;
    }
    return 0;
}

QString waveNumberSuffix(int i)
{
    const QString digits = QString::number(i);
    static const char* const prefixes[] = {"-000", "-00", "-0"};
    // Pads to four digits: 7 gives -0007 and 123 gives -0123, while 12345 gets just the hyphen.
    // The size test also keeps the index within the three prefixes.
    return QLatin1String(digits.size() <= 3 ? prefixes[digits.size() - 1] : "-") + digits;
}

QString waveName(const QString& title, int i, const QString& parenthesisedUnits)
{
    const QString base = title.isEmpty() ? QStringLiteral("wave") : title;
    // The cut comes last, so a long title pushes out the units first: 26 characters and the suffix
    // -0007 make 31 and leave no room for them.
    return (base + waveNumberSuffix(i) + parenthesisedUnits).left(kNameLength);
}

quint32 currentIgorDate()
{
    const QDateTime now = Clock::current().localDateTime();
    const qint64 days = QDate(1904, 1, 1).daysTo(now.date());
    // Built from the local calendar day and wall-clock time, without a UTC conversion: one minute
    // past midnight on 1904-01-02 gives 86460.
    return quint32(days * 86400 + now.time().msecsSinceStartOfDay() / 1000);
}

int waveTypeFor(const Variable& data)
{
    switch (data.type.code) {
    case VariableType::ShortArray: return kInt16;
    case VariableType::IntArray: return kInt32;
    case VariableType::FloatArray: return kFloat32;
    case VariableType::DoubleArray:
    case VariableType::SeriesArray:
    // Both of these kinds are written as doubles, which encodeBinaryWave fetches through data.at.
    case VariableType::ScaledShortArray: return kFloat64;
    default: return 0;
    }
}

QByteArray encodeBinaryWave(const Variable& data, const QString& name, double xStart, double xStep)
{
    const int type = waveTypeFor(data);
    if (type == 0)
        return {};
    const unsigned n = data.size();
    const int size = bytesPerPoint(type);

    WaveHeader5 wave;
    wave.creationDate = wave.modDate = currentIgorDate();
    wave.npnts = qint32(n);
    wave.type = qint16(type);
    wave.bname = name;
    wave.nDim[0] = qint32(n);
    wave.sfA[0] = xStep;
    wave.sfB[0] = xStart;

    BinHeader5 bin;
    // This is the size ReadWaveRecord takes apart again: 100 float32 points give 320 + 400 = 720.
    bin.wfmSize = qint32(WaveHeader5::kWrittenSize + qint64(n) * size);
    const QByteArray waveBytes = encode(wave).left(WaveHeader5::kWrittenSize);
    // Summed while bin.checksum is still 0, then negated: a sum of 0x1234 stores 0xEDCC, and the
    // two add up to 0 in 16 bits. A header field changed after this line would break the sum.
    bin.checksum = qint16(-qint32(quint16(checksum(encode(bin), false) + checksum(waveBytes, false))));

    QByteArray out = encode(bin) + waveBytes;
    const qsizetype valuesAt = out.size();
    out.resize(valuesAt + qsizetype(n) * size);
    for (unsigned i = 0; i < n; ++i) {
        const qsizetype at = valuesAt + qsizetype(i) * size;
        switch (type) {
        case kInt16: put<qint16>(out, at, data.shortData()[i]); break;
        case kInt32: put<qint32>(out, at, data.intData()[i]); break;
        case kFloat32: put<float>(out, at, data.floatData()[i]); break;
        default: put<double>(out, at, data.at(i)); break;
        }
    }
    return out;
}

} // namespace Igor
