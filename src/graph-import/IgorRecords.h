#pragma once

// Igor Pro binary wave records and packed-experiment records: the published headers, read
// field by field from bytes in either byte order and written little-endian. Nothing here
// relies on the layout of a C++ struct.

#include "data/GraphFileStreams.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class Variable;

namespace Igor {

// Reads numbers of one byte order from a buffer; callers check that the field lies inside.
struct FieldReader {
    QByteArrayView bytes;  // the record
    bool bigEndian = true; // byte order of its numbers

    qint16 int16(qsizetype at) const;
    quint16 uint16(qsizetype at) const;
    qint32 int32(qsizetype at) const;
    quint32 uint32(qsizetype at) const;
    double float64(qsizetype at) const;
    // Latin-1 text up to the first zero byte, at most size bytes.
    QString text(qsizetype at, qsizetype size) const;
};

// Bin headers of versions 1, 2 and 3: the fields read are the same.
struct BinHeader1 {
    static constexpr qsizetype kSize = 8;
    static constexpr qsizetype kVersion = 0; // int16
    static constexpr qsizetype kWfmSize = 2; // int32: wave header and values
    qint16 version = 0;
    qint32 wfmSize = 0;
};
struct BinHeader2 : BinHeader1 {
    static constexpr qsizetype kSize = 16;
};
struct BinHeader3 : BinHeader1 {
    static constexpr qsizetype kSize = 20;
    static constexpr qsizetype kFormulaSize = 10; // int32
};

struct BinHeader5 {
    static constexpr qsizetype kSize = 64;
    static constexpr qsizetype kVersion = 0;     // int16
    static constexpr qsizetype kChecksum = 2;    // int16
    static constexpr qsizetype kWfmSize = 4;     // int32
    static constexpr qsizetype kFormulaSize = 8; // int32
    static constexpr qsizetype kNoteSize = 12;   // int32
    qint16 version = 5;
    qint16 checksum = 0;
    qint32 wfmSize = 0;
    qint32 formulaSize = 0;
    qint32 noteSize = 0;
};

struct WaveHeader2 {
    static constexpr qsizetype kSize = 126;
    static constexpr qsizetype kValuesAt = 110; // the values overlap the header's last 16 bytes
    static constexpr qsizetype kType = 0;       // int16
    static constexpr qsizetype kName = 6;       // 20 bytes, zero-terminated
    static constexpr qsizetype kNameSize = 20;
    static constexpr qsizetype kDataUnits = 34; // 4 bytes
    static constexpr qsizetype kNpnts = 42;     // int32
    static constexpr qsizetype kHsA = 48;       // double: X step
    static constexpr qsizetype kHsB = 56;       // double: X of point 0
    qint16 type = 0;
    QString bname;
    QString dataUnits;
    qint32 npnts = 0;
    double hsA = 0.0;
    double hsB = 0.0;
};

struct WaveHeader5 {
    static constexpr qsizetype kSize = 324;
    static constexpr qsizetype kWrittenSize = 320; // the values start where the rest would be
    static constexpr qsizetype kNext = 0;          // uint32, 0 in a file
    static constexpr qsizetype kCreationDate = 4;  // uint32, seconds since 1904
    static constexpr qsizetype kModDate = 8;       // uint32
    static constexpr qsizetype kNpnts = 12;        // int32: points of all dimensions
    static constexpr qsizetype kType = 16;         // int16
    static constexpr qsizetype kWhVersion = 26;    // int16
    static constexpr qsizetype kName = 28;         // 32 bytes, zero-terminated
    static constexpr qsizetype kNameSize = 32;
    static constexpr qsizetype kNDim = 68;         // int32[4]
    static constexpr qsizetype kSfA = 84;          // double[4]: X step of each dimension
    static constexpr qsizetype kSfB = 116;         // double[4]: X of point 0
    static constexpr qsizetype kDataUnits = 148;   // 4 bytes
    static constexpr qsizetype kDimUnits = 152;    // 4 x 4 bytes
    quint32 creationDate = 0;
    quint32 modDate = 0;
    qint32 npnts = 0;
    qint16 type = 0;
    qint16 whVersion = 1;
    QString bname;
    qint32 nDim[4] = {};
    double sfA[4] = {1.0, 1.0, 1.0, 1.0};
    double sfB[4] = {};
    QString dataUnits;
};

struct PackedFileRecordHeader {
    static constexpr qsizetype kSize = 8;
    static constexpr qsizetype kRecordType = 0;   // uint16; top bit: superseded
    static constexpr qsizetype kVersion = 2;      // int16
    static constexpr qsizetype kNumDataBytes = 4; // int32
    quint16 recordType = 0;
    qint16 version = 0;
    qint32 numDataBytes = 0;
};

constexpr quint16 kVariablesRecord = 1;
constexpr quint16 kWaveRecord = 3;

// Number types of the wave headers.
enum WaveType : int {
    kText = 0,
    kComplex = 0x01,
    kFloat32 = 0x02,
    kFloat64 = 0x04,
    kInt8 = 0x08,
    kInt16 = 0x10,
    kInt32 = 0x20,
    kUnsigned = 0x40,
};

// Bytes per point of a wave type without its complex and unsigned flags; 0 for no numeric type.
int bytesPerPoint(int baseType);

// Readers: the record must hold the header's bytes from at.
BinHeader1 readBinHeader1(const FieldReader& in, qsizetype at);
BinHeader5 readBinHeader5(const FieldReader& in, qsizetype at);
WaveHeader2 readWaveHeader2(const FieldReader& in, qsizetype at);
WaveHeader5 readWaveHeader5(const FieldReader& in, qsizetype at);
PackedFileRecordHeader readPackedFileRecordHeader(const FieldReader& in, qsizetype at);

// Little-endian encodings: all kSize bytes (the wave header's 324).
QByteArray encode(const BinHeader5& header);
QByteArray encode(const WaveHeader5& header);
QByteArray encode(const PackedFileRecordHeader& header);

// The 16-bit sum of the bytes taken as words of the given byte order.
quint16 checksum(QByteArrayView bytes, bool bigEndian);

// The file's byte order from its first two bytes: big-endian unless the second byte,
// top bit cleared, is 0.
bool fileIsBigEndian(QByteArrayView firstBytes);

// One wave as read from a binary wave record.
struct WaveRecord {
    int npnts = 0;
    QString name;        // the wave's name, then " ( units )" when it has data units
    int type = 0;
    OwnedVariable data; // null when no values were loaded
    double xStep = 0.0;
    double xStart = 0.0;
    bool valid = false;     // version and checksum are those of a binary wave
    bool dependent = false; // it has a formula, from which Igor computes its values
};

// Reads the binary wave record that fills record: 0 with the values, or -1 for a record
// that is not a valid wave or whose values cannot be loaded (with its debug line).
int ReadWaveRecord(QByteArrayView record, WaveRecord& wave);
// Appends the texts of the user string variables, each followed by a carriage return;
// 0, or -1 for an unknown version or counts that run past the record.
int ReadVariablesRecord(QByteArrayView record, bool bigEndian, QString& notes);

// The wave name of the column at position i: title (or "wave"), the numbered suffix and
// " (units)", cut to 31 characters.
QString waveName(const QString& title, int i, const QString& parenthesisedUnits);
// The numbered suffix alone: "-0007", "-12345".
QString waveNumberSuffix(int i);
// Seconds since 1904-01-01 00:00 local time, now, from the program's clock.
quint32 currentIgorDate();

// The Igor type of an array kind: 0 when it has none.
int waveTypeFor(const Variable& data);
// A version-5 binary wave record, little-endian: bin header, the first 320 bytes of the
// wave header, then the values; empty when the array kind has no Igor type.
QByteArray encodeBinaryWave(const Variable& data, const QString& name, double xStart, double xStep);

} // namespace Igor
