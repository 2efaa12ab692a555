// Binary files by reference number: opening and closing, raw elements in
// either byte order, single values, strings and whole variables in their
// fixed little-endian layout. Programs write in place at positions they
// choose, so these files are written directly; every write is checked.

#include "interpreter/Macro.h"

#include "framework/AppleDouble.h"
#include "framework/ModalStep.h"
#include "framework/VesFileDialog.h"
#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/BuiltInSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtEndian>

#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>

using builtIns::makeString;
using valueKinds::makeBool;
using valueKinds::makeInt;

namespace {

// Programs pass these numbers as the code argument, so the values are fixed by the programs that
// use them. A number outside the list is not refused: widthOf, decode and encode treat it as a
// four-byte element of zeros.
enum Code { BigShort = 1, BigInt = 2, BigFloat = 3, LittleShort = 4, LittleInt = 5, LittleFloat = 6,
    PascalString = 7, CString = 8, BigDouble = 9, LittleDouble = 10, Utf16 = 11, Boolean = 12 };

bool isStringCode(int code) { return code == PascalString || code == CString || code == Utf16; }

// Boolean is left out on purpose: it pairs only with boolean arrays and is tested for separately
// by ReadBinary and WriteBinary.
bool isNumericCode(int code) { return (code >= BigShort && code <= LittleFloat) || code == BigDouble || code == LittleDouble; }

// Bytes of one element; strings count bytes.
int widthOf(int code)
{
    switch (code) {
    case BigShort:
    case LittleShort:
        return 2;
    case BigDouble:
    case LittleDouble:
        return 8;
    case Boolean:
    case PascalString:
    case CString:
        return 1;
    case Utf16:
        return 2;
    // Covers the 32-bit integer and float codes as well as unknown ones. The default case of
    // encode clears the same four bytes, so the two must change together.
    default:
        return 4;
    }
}

// One element of a numeric code at p.
double decode(int code, const uchar *p)
{
    switch (code) {
    case BigShort:
        // Reading as a signed type keeps the sign: the bytes FF FE give -2 and not 65534.
        return qFromBigEndian<qint16>(p);
    case LittleShort:
        return qFromLittleEndian<qint16>(p);
    case BigInt:
        return qFromBigEndian<qint32>(p);
    case LittleInt:
        return qFromLittleEndian<qint32>(p);
    case BigFloat:
        // The bytes are put in order as an integer and only then viewed as a float, so a swapped
        // bit pattern never passes through a floating-point variable, where it could be altered.
        return std::bit_cast<float>(qFromBigEndian<quint32>(p));
    case LittleFloat:
        return std::bit_cast<float>(qFromLittleEndian<quint32>(p));
    case BigDouble:
        return std::bit_cast<double>(qFromBigEndian<quint64>(p));
    case LittleDouble:
        return std::bit_cast<double>(qFromLittleEndian<quint64>(p));
    case Boolean:
        // A set byte reads as the number -1, whereas encode stores 1. Both sides test against
        // zero, so a true value stays true through a write and a read.
        return *p ? -1.0 : 0.0;
    default:
        return 0.0;
    }
}

// One element of a numeric code (or a boolean byte) at p; other codes write zeros.
void encode(int code, double x, uchar *p)
{
    switch (code) {
    case BigShort:
        // The value is rounded to 64 bits and then cut to its low 16, so out-of-range values wrap:
        // 40000 is stored as 9C40 and reads back as -25536. The 32-bit codes cut in the same way.
        qToBigEndian(quint16(builtIns::roundToInt64(x)), p);
        break;
    case LittleShort:
        qToLittleEndian(quint16(builtIns::roundToInt64(x)), p);
        break;
    case BigInt:
        qToBigEndian(quint32(builtIns::roundToInt64(x)), p);
        break;
    case LittleInt:
        qToLittleEndian(quint32(builtIns::roundToInt64(x)), p);
        break;
    case BigFloat:
        qToBigEndian(std::bit_cast<quint32>(float(x)), p);
        break;
    case LittleFloat:
        qToLittleEndian(std::bit_cast<quint32>(float(x)), p);
        break;
    case BigDouble:
        qToBigEndian(std::bit_cast<quint64>(x), p);
        break;
    case LittleDouble:
        qToLittleEndian(std::bit_cast<quint64>(x), p);
        break;
    case Boolean:
        *p = x != 0.0 ? 1 : 0;
        break;
    default:
        // Needs four writable bytes at p, which is the width widthOf gives to an unknown code.
        std::memset(p, 0, 4);
        break;
    }
}

// The unsigned integer of a type's width.
template<typename T>
using BitsOf = std::conditional_t<sizeof(T) == 2, quint16,
    std::conditional_t<sizeof(T) == 4, quint32, quint64>>;

// The element type a code stores, as the array element type T: true when
// they are the same, so that elements move as bytes.
template<typename T>
bool storesAs(int code)
{
    // Decides between moving bytes and converting through double. A 32-bit integer array written
    // with code 5 is moved, the same array written with code 4 is converted, and boolean arrays
    // are converted whatever the code.
    if constexpr (std::is_same_v<T, qint16>)
        return code == BigShort || code == LittleShort;
    else if constexpr (std::is_same_v<T, qint32>)
        return code == BigInt || code == LittleInt;
    else if constexpr (std::is_same_v<T, float>)
        return code == BigFloat || code == LittleFloat;
    else if constexpr (std::is_same_v<T, double>)
        return code == BigDouble || code == LittleDouble;
    else
        return false;
}

bool isBigEndianCode(int code) { return code == BigShort || code == BigInt || code == BigFloat || code == BigDouble; }

// n elements of the code's own type from bytes to values, or the other way:
// a copy, with the bytes of each element reversed for the big-endian codes.
template<typename T>
void moveElements(void *to, const void *from, qint64 n, bool big)
{
    if (n <= 0)
        return; // an empty array may have no storage at all
    // One-byte elements have to leave here: BitsOf has no one-byte case and would pick a 64-bit
    // integer for them.
    if (!big || sizeof(T) == 1) {
        std::memcpy(to, from, std::size_t(n) * sizeof(T));
        return;
    }
    auto *out = static_cast<uchar *>(to);
    const auto *in = static_cast<const uchar *>(from);
    for (qint64 i = 0; i < n; ++i) {
        // Each element passes through a local integer by memcpy, because the byte buffer need not
        // be aligned for T.
        BitsOf<T> bits;
        std::memcpy(&bits, in + i * qint64(sizeof(T)), sizeof(T));
        bits = qbswap(bits);
        std::memcpy(out + i * qint64(sizeof(T)), &bits, sizeof(T));
    }
}

// Where ReadBinary and WriteBinary put or take their string.
struct StringTarget
{
    StackLocation location;
    qint32 element = -1; // of a string array; -1 for a string variable
};

// Reads the target of a string code; false after "String variable expected".
bool readStringTarget(Macro &m, StringTarget &target)
{
    m.GetToken();
    if (m.currentCode == Token::VariableName && m.currentValue.type.code == VariableType::String) {
        target.location = m.currentLocation;
        return true;
    }
    if (m.currentCode == Token::VariableName && m.currentValue.type.code == VariableType::StringArray) {
        target.location = m.currentLocation;
        // The array is copied before the next token is read, since GetToken replaces currentValue
        // and the index has to be read against this array.
        Variable array = m.currentValue;
        m.GetToken();
        if (m.currentCode == Token::LeftBracket || m.currentCode == Token::LeftParen) {
            int index = 0;
            m.GetSingleDimensionArrayIndex(index, array);
            m.GetRightArrayParen();
            target.element = index;
            return m.currentCode != Token::Aborted;
        }
    }
    // Also reached by a string array without an index, because these codes store one string and
    // cannot take a whole array.
    if (m.currentCode != Token::Aborted)
        m.MacroError(m.message(Msg::StringVariableExpected), false);
    return false;
}

// Reads the target of a numeric code; false after "Numeric array expression expected".
bool readArrayTarget(Macro &m, StackLocation &location)
{
    m.GetToken();
    // The numeric kinds are taken as one run of type codes from ShortArray to ScaledShortArray.
    // Boolean and series arrays count only if their codes lie within that run.
    const qint32 kind = m.currentValue.type.code;
    if (m.currentCode == Token::VariableName && kind >= VariableType::ShortArray
        && kind <= VariableType::ScaledShortArray) {
        location = m.currentLocation;
        return true;
    }
    if (m.currentCode != Token::Aborted)
        m.MacroError(m.message(Msg::NumericArrayExpressionExpected), false);
    return false;
}

// The open file of a reference; null after "File not found".
QFile *fileOf(Macro &m, int reference)
{
    // After an abort the reference may never have been read, so the lookup is skipped and no "File
    // not found" follows the first message.
    if (m.currentCode == Token::Aborted)
        return nullptr;
    QFile *file = m.openBinaryFiles.value(reference, nullptr);
    if (!file)
        m.MacroError(m.message(Msg::FileNotFound), false);
    return file;
}

// Bytes at position, at most count of them and none past the end.
QByteArray readAt(QFile &file, qint64 position, qint64 count)
{
    // The count must not be negative. For a 10-byte file, 4 bytes at position 8 come down to 2,
    // and at position 12 the difference of -2 is raised to 0, so nothing is read.
    const qint64 available = qBound<qint64>(0, file.size() - position, count);
    if (available == 0 || !file.seek(position))
        return QByteArray();
    return file.read(available);
}

// The same into to; the number of bytes read.
qint64 readAt(QFile &file, qint64 position, char *to, qint64 count)
{
    const qint64 available = qBound<qint64>(0, file.size() - position, count);
    if (available == 0 || !file.seek(position))
        return 0;
    // A failed read reports -1, which is turned into 0 because readElements uses the result as an
    // offset and a length.
    return qMax<qint64>(0, file.read(to, available));
}

// Reverses the bytes of each of n elements in place.
template<typename T>
void swapElements(T *data, qint64 n)
{
    for (qint64 i = 0; i < n; ++i) {
        BitsOf<T> bits;
        std::memcpy(&bits, data + i, sizeof(T));
        bits = qbswap(bits);
        std::memcpy(data + i, &bits, sizeof(T));
    }
}

// Fills data[0 .. n) from the file's bytes at position; an element the
// bytes do not cover (or cover in part) has its missing bytes as 0.
// Elements of the code's own type are read straight into the array;
// others go through a block of bytes at a time.
template<typename T>
void readElements(QFile &file, qint64 position, T *data, qint64 n, int code)
{
    if (n <= 0)
        return; // an empty array may have no storage at all
    const int width = widthOf(code);
    // The file's bytes can land in the array directly only if the element types agree and the host
    // is little-endian; big-endian codes are then swapped in place.
    if (storesAs<T>(code) && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        auto *bytes = reinterpret_cast<char *>(data);
        const qint64 total = n * width;
        const qint64 got = readAt(file, position, bytes, total);
        // The rest is cleared before the swap, so that an element read in part is swapped together
        // with its zeros.
        std::memset(bytes + got, 0, std::size_t(total - got));
        // Rounds up to include a partly read element: 5 bytes of a 4-byte code give (5 + 3) / 4 =
        // 2 elements to swap. The elements after those are all zeros and need none.
        if (isBigEndianCode(code))
            swapElements(data, (got + width - 1) / width);
        return;
    }
    constexpr qint64 block = qint64(1) << 16; // elements
    // The buffer holds at most 65536 elements, or fewer for a shorter array, so a large read does
    // not need a second copy of the whole data.
    const qint64 blockBytes = qMin(n, block) * width;
    std::unique_ptr<uchar[]> buffer(new uchar[std::size_t(blockBytes)]);
    bool more = true; // false once the file has no more bytes
    for (qint64 first = 0; first < n; first += block) {
        const qint64 count = qMin(block, n - first);
        const qint64 wanted = count * width;
        const qint64 got = more
            ? readAt(file, position + first * width, reinterpret_cast<char *>(buffer.get()), wanted)
            : 0;
        // A short block means the end of the file. The remaining blocks then skip the file and
        // store zeros, which the clearing below supplies.
        more = got == wanted;
        std::memset(buffer.get() + got, 0, std::size_t(wanted - got));
        for (qint64 i = 0; i < count; ++i)
            variableElements::storeReal(data[first + i], decode(code, buffer.get() + i * width));
    }
}

// Writes n bytes, then zeros more zero bytes, at position; false when any
// of it could not be written.
bool writeAt(QFile &file, qint64 position, const char *bytes, qint64 n, qint64 zeros = 0)
{
    // With n at 0 the write is skipped, so bytes need not point at anything; a call may consist of
    // zeros alone.
    if (!file.seek(position) || (n > 0 && file.write(bytes, n) != n))
        return false;
    // Long runs of zeros are written from one block of at most 1 MiB: 2.5 MiB takes two full
    // blocks and a half one. When zeros is 0 the block is empty and the loop does not start.
    const QByteArray block(qMin<qint64>(zeros, qint64(1) << 20), '\0');
    for (qint64 left = zeros; left > 0; left -= block.size()) {
        const qint64 part = qMin<qint64>(left, block.size());
        if (file.write(block.constData(), part) != part)
            return false;
    }
    // Flushing makes an error that was still hidden in the buffer show in this call's result,
    // before the caller moves the position variable on.
    return file.flush();
}

// The arguments common to the element built-ins: "( reference, position
// variable, " read; the position rounded.
struct Placement
{
    int reference = 0;
    // Kept beside the position because the built-ins write the advanced position back to this
    // variable once the transfer is done.
    StackLocation positionVariable;
    qint64 position = 0;
};

void readPlacement(Macro &m, Placement &p)
{
    m.GetLeftParen();
    m.GetInt(p.reference);
    m.GetComma();
    m.GetNumericVariable(p.positionVariable);
    m.GetComma();
    // After an abort the location may be unset, so the variable is not read and the position stays
    // 0.
    if (m.currentCode == Token::Aborted)
        return;
    double x = 0.0;
    m.GetStackValue(p.positionVariable, x);
    // The position is held in a numeric variable and may have a fraction; it is rounded to a whole
    // byte offset in 64 bits.
    p.position = builtIns::roundToInt64(x);
}

// The arguments of ReadBinary and WriteBinary.
struct ElementArguments
{
    Placement place;
    int count = 0;
    int code = 0;
    StringTarget text; // for the string codes
    StackLocation arrayLocation; // for the others
};

// Reads them; the file when there is something to do, else null (after
// "File not found" for an unknown reference).
QFile *readElementArguments(Macro &m, ElementArguments &a)
{
    readPlacement(m, a.place);
    m.GetInt(a.count);
    m.GetComma();
    m.GetInt(a.code);
    m.GetComma();
    // The code has to be read before the target because it decides what may follow: a string
    // variable or string element for the string codes, a numeric array for the others.
    if (m.currentCode == Token::Aborted
        || !(isStringCode(a.code) ? readStringTarget(m, a.text) : readArrayTarget(m, a.arrayLocation)))
        return nullptr;
    m.GetRightParen();
    QFile *file = fileOf(m, a.place.reference);
    // A negative count or position ends the built-in without a message, and the position variable
    // keeps its value.
    return file && a.count >= 0 && a.place.position >= 0 ? file : nullptr;
}

// Gives a pointer into the variable's own storage, to be used at once. Null means that the target
// no longer holds a string, and the callers then store nothing or write an empty text.
QString *stringOf(Macro &m, const StringTarget &target)
{
    StackRecord *record = nullptr;
    m.GetStackRecord(target.location, &record);
    if (!record || !record->variable.value.string)
        return nullptr;
    Variable &v = record->variable;
    if (v.type.code == VariableType::String)
        return v.value.string;
    // The index is tested against the array's present size before the address of the element is
    // formed.
    if (v.type.code == VariableType::StringArray && target.element >= 0
        && unsigned(target.element) < v.size())
        return &v.value.stringArray->data()[target.element];
    return nullptr;
}

// The variable a location holds, references followed.
Variable *variableAt(Macro &m, StackLocation location)
{
    StackRecord *record = nullptr;
    m.GetStackRecord(location, &record);
    // Follows a single step: the location a reference names is looked up and its record returned
    // as it is. The record is cleared first so that a failed second lookup gives null and not the
    // reference itself.
    if (record && record->variable.type.code == VariableType::Reference) {
        location = referencedLocation(record->variable);
        record = nullptr;
        m.GetStackRecord(location, &record);
    }
    return record ? &record->variable : nullptr;
}

// Tells the user that a write the Part has no message for failed.
void reportWriteFailure(const char *handler) { builtIns::reportToStandardError(handler, "write failed"); }

// Four characters' Latin-1 bytes, the first in the most significant byte.
quint32 fourCharacters(const QString &text)
{
    // Shorter texts are filled with zero bytes at the end: "TEXT" gives 54455854 in hexadecimal,
    // "AB" gives 41420000.
    const QByteArray bytes = text.left(4).toLatin1();
    quint32 code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | (i < bytes.size() ? quint8(bytes.at(i)) : 0u);
    return code;
}

// A panel under the application's modal protocol; none shows without a GUI
// application, which reads as cancelled.
template<typename Panel>
QString showPanel(Panel &&panel)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QString();
    return runModal(panel);
}

// Files a newly opened file under the next reference number.
qint32 fileUnderNewReference(Macro &m, std::unique_ptr<QFile> file)
{
    // The counter is raised before use and closing a file does not lower it, so a program that
    // keeps the number of a closed file does not reach a later file through it.
    const qint32 reference = ++m.lastFileReference;
    // The table holds plain pointers and takes over ownership here; DoCloseBinary is where an
    // entry is taken out and deleted.
    m.openBinaryFiles.insert(reference, file.release());
    return reference;
}

} // namespace

// ---- opening and closing ----

void Macro::DoCreateBinary()
{
    QString creator;
    QString type;
    GetLeftParen();
    GetStringVariable();
    // Saved at once, because reading the creator and type can change currentLocation.
    const StackLocation location = currentLocation;
    // Creator and type are given together or not at all; when left out, both stay empty and their
    // codes are 0.
    if (currentCode != Token::Aborted && GetOptionalComma()) {
        GetString(creator);
        GetComma();
        GetString(type);
    }
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    StackRecord *record = nullptr;
    GetStackRecord(location, &record);
    if (!record || record->variable.type.code != VariableType::String || !record->variable.value.string)
        return;
    QString name = *record->variable.value.string;
    if (name.isEmpty()) {
        name = showPanel([] { return VesFileDialog::getSaveFileName(QString()); });
        // The record is looked up again because the panel ran in between and the earlier pointer
        // may no longer hold. The variable receives the chosen name, or an empty one after a
        // cancel.
        record = nullptr;
        GetStackRecord(location, &record);
        if (record && record->variable.type.code == VariableType::String && record->variable.value.string)
            *record->variable.value.string = name;
    }
    if (name.isEmpty())
        return;
    QFile file(name);
    // Truncating empties a file that already exists. The file is closed again straight away and
    // gets no reference number, so a program must open it before it can write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.close();
    // A sidecar that cannot be written is passed over.
    AppleDouble::writeTypeAndCreator(QFileInfo(name).absoluteFilePath(), fourCharacters(type),
        fourCharacters(creator));
}

Variable Macro::DoOpenBinary(bool readOnly)
{
    QString name;
    GetOptionalFileName(name);
    if (currentCode == Token::Aborted)
        return makeInt(-1);
    const bool chosen = name.isEmpty();
    // Results are a positive reference or a code: -1 when reading was aborted, the panel was
    // cancelled or the file does not exist, and -4 when it cannot be opened.
    if (chosen) {
        const QString start = QDir::current().canonicalPath();
        name = showPanel([&start] { return VesFileDialog::getOpenFileName(start); });
        if (name.isEmpty())
            return makeInt(-1);
    }
    // Tested beforehand because opening for reading and writing would create a missing file.
    if (!QFileInfo::exists(name))
        return makeInt(-1);
    auto file = std::make_unique<QFile>(name);
    if (!file->open(readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite))
        return makeInt(-4);
    // The working directory follows a choice made in the panel, and only after the file has
    // opened; a name given by the program leaves it alone.
    if (chosen)
        QDir::setCurrent(QFileInfo(name).absolutePath());
    return makeInt(fileUnderNewReference(*this, std::move(file)));
}

Variable Macro::DoIndexOpenBinary()
{
    const int index = builtIns::readIntArgument(*this);
    QFileInfo entry;
    // An aborted argument and an index without an entry both give -1. The -2 below is for an entry
    // that is not a readable file.
    if (currentCode == Token::Aborted || !builtIns::listedEntry(*this, builtIns::Listing::Files, index, entry))
        return makeInt(-1);
    if (!entry.isFile() || !entry.isReadable())
        return makeInt(-2);
    auto file = std::make_unique<QFile>(entry.absoluteFilePath());
    // Opened for reading and writing without a read-only choice, so a file that may only be read
    // gives -4.
    if (!file->open(QIODevice::ReadWrite))
        return makeInt(-4);
    return makeInt(fileUnderNewReference(*this, std::move(file)));
}

void Macro::DoCloseBinary()
{
    const int reference = builtIns::readIntArgument(*this);
    // The entry leaves the table before the file is deleted, so no dangling pointer stays under
    // the reference. Deleting a QFile also closes it.
    if (fileOf(*this, reference))
        delete openBinaryFiles.take(reference);
}

Variable Macro::DoBinaryTitle()
{
    const int reference = builtIns::readIntArgument(*this);
    QFile *file = fileOf(*this, reference);
    return makeString(*this, file ? QFileInfo(file->fileName()).fileName() : QString());
}

Variable Macro::DoBinaryLength()
{
    const int reference = builtIns::readIntArgument(*this);
    QFile *file = fileOf(*this, reference);
    // The result is a 32-bit integer, so longer files report 2147483647. An unknown reference
    // gives -1 after its message.
    return makeInt(file ? qint32(qMin<qint64>(file->size(), INT32_MAX)) : -1);
}

Variable Macro::DoBigEndian()
{
    NoParameters();
    return makeBool(QSysInfo::ByteOrder == QSysInfo::BigEndian);
}

// ---- elements ----

void Macro::DoReadBinary()
{
    ElementArguments a;
    QFile *file = readElementArguments(*this, a);
    if (!file)
        return;
    qint64 bytes = a.count;
    // A count of 0 asks for the rest of the file: at position 40 of a 100-byte file that is 60
    // bytes. At or past the end it stays 0.
    if (bytes == 0)
        bytes = qMax<qint64>(0, file->size() - a.place.position);
    if (isStringCode(a.code)) {
        const QByteArray data = readAt(*file, a.place.position, bytes);
        QString value;
        const auto *p = reinterpret_cast<const uchar *>(data.constData());
        if (a.code == Utf16) {
            // Whole 16-bit units only; an odd last byte is dropped from the text but still counts
            // in the new position.
            const qsizetype units = data.size() / 2;
            value.resize(units);
            for (qsizetype i = 0; i < units; ++i)
                value[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
        } else {
            qsizetype from = 0;
            qsizetype length = data.size();
            if (a.code == PascalString) {
                // The first byte holds the length. With a count of 10, a length byte of 5 takes 5
                // characters, while one of 12 is limited to the 9 bytes that follow it, and a file
                // that ends sooner limits it further.
                const qint64 n = data.isEmpty() ? 0 : p[0];
                from = qMin<qsizetype>(1, data.size());
                length = qMin<qint64>(n < bytes ? n : bytes - 1, data.size() - from);
            }
            // A zero byte inside the text ends it for both the Pascal and the C form, so a
            // fixed-size field filled up with zeros comes back without them.
            const qsizetype zero = data.indexOf('\0', from);
            if (zero >= 0 && zero < from + length)
                length = zero - from;
            value = QString::fromLatin1(data.constData() + from, length);
        }
        if (QString *target = stringOf(*this, a.text))
            *target = value;
    } else {
        // The file is left after the bytes asked for that it holds, whatever was stored.
        const qint64 at = a.place.position;
        const qint64 available = qBound<qint64>(0, file->size() - at, bytes);
        // Runs on each way out of this branch, including the early returns. It matters because the
        // whole-variable built-ins carry on from the file's own position, which reading in blocks
        // would otherwise leave elsewhere.
        const auto leaveFile = qScopeGuard([&] {
            if (available > 0)
                file->seek(at + available);
        });
        Variable *array = variableAt(*this, a.arrayLocation);
        if (!array)
            return;
        // Left-over bytes that make no whole element are not stored: 10 bytes of a 4-byte code
        // give 2 elements.
        const qint64 elements = a.code == Boolean ? bytes : bytes / widthOf(a.code);
        // The array takes exactly the requested number of elements, even past the end of the file,
        // where readElements supplies zeros.
        if (!builtIns::resizeKeeping(*array, elements)) {
            MacroError(message(Msg::NotEnoughMemory), false);
            return;
        }
        const qint32 kind = array->type.code;
        if (a.code == Boolean && kind == VariableType::BoolArray) {
            readElements(*file, at, array->boolData(), elements, a.code);
        } else if (isNumericCode(a.code)) {
            if (kind == VariableType::ScaledShortArray && array->value.scaled) {
                // With scale 1 and offset 0 the samples read from the file are the element values
                // themselves; an older scale would change their meaning.
                array->value.scaled->scale = 1.0;
                array->value.scaled->offset = 0.0;
                readElements(*file, at, array->value.scaled->data(), elements, a.code);
            } else {
                variableElements::visitPlain(*array, false,
                    [&](auto *values, auto) { readElements(*file, at, values, elements, a.code); });
            }
        }
    }
    // The position moves by the bytes asked for, not by those found, so a program stepping through
    // fixed-size records keeps its stride at the end of the file.
    SetStackValue(a.place.positionVariable, double(a.place.position + bytes));
}

void Macro::DoWriteBinary()
{
    ElementArguments a;
    QFile *file = readElementArguments(*this, a);
    if (!file)
        return;
    QByteArray data; // the bytes to write, when they are not the source's own
    const char *direct = nullptr; // the source's own bytes, written as they are
    qint64 filled = 0; // bytes from the source; zeros after them
    if (isStringCode(a.code)) {
        // Starts as count zero bytes, so whatever the text does not cover is already filled up and
        // filled can be the whole count.
        data = QByteArray(a.count, '\0');
        auto *p = reinterpret_cast<uchar *>(data.data());
        filled = a.count;
        const QString *source = stringOf(*this, a.text);
        const QString value = source ? *source : QString();
        if (a.code == Utf16) {
            // An odd count leaves its last byte 0: a count of 7 has room for 3 units.
            const qsizetype units = qMin<qsizetype>(value.size(), a.count / 2);
            for (qsizetype i = 0; i < units; ++i)
                qToLittleEndian(value.at(i).unicode(), p + 2 * i);
        } else if (a.code == PascalString) {
            if (a.count > 0) {
                // The length must fit in one byte and leave room for that byte: 300 characters
                // with a count of 400 store 255, with a count of 10 they store 9.
                const qsizetype n = qMin<qsizetype>(qMin<qsizetype>(value.size(), a.count - 1), 255);
                p[0] = uchar(n);
                const QByteArray latin = value.left(n).toLatin1();
                std::memcpy(p + 1, latin.constData(), std::size_t(latin.size()));
            }
        } else {
            // A text as long as the count fills the field completely and has no zero byte after
            // it; a reader then needs the same count to find its end.
            const QByteArray latin = value.left(a.count).toLatin1();
            std::memcpy(p, latin.constData(), std::size_t(latin.size()));
        }
    } else {
        const Variable *array = variableAt(*this, a.arrayLocation);
        if (!array)
            return;
        const qint32 kind = array->type.code;
        // Boolean goes only with boolean arrays, and numeric codes only with other arrays. In any
        // other pairing filled stays 0 and the whole count is written as zeros.
        const bool pairs = a.code == Boolean ? kind == VariableType::BoolArray
                                           : isNumericCode(a.code) && kind != VariableType::BoolArray;
        if (pairs) {
            const int width = widthOf(a.code);
            // The count is in bytes: a count of 20 with a 2-byte code asks for 10 elements. An
            // array of 4 supplies 8 bytes, and the other 12 are zeros.
            const qint64 elements = qMin<qint64>(a.code == Boolean ? a.count : a.count / width, array->size());
            const bool big = isBigEndianCode(a.code);
            filled = elements * width;
            // Elements of the code's own type move as bytes, in place when
            // their order is the host's.
            bool moved = false;
            if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
                variableElements::visitPlain(*array, false, [&](const auto *values, auto) {
                    using T = std::remove_cv_t<std::remove_pointer_t<decltype(values)>>;
                    moved = storesAs<T>(a.code);
                    if (moved && !big) {
                        // Points into the variable's own storage without a copy, which holds
                        // because nothing changes the variable before writeAt below.
                        direct = reinterpret_cast<const char *>(values);
                    } else if (moved) {
                        data = QByteArray(filled, Qt::Uninitialized);
                        moveElements<T>(data.data(), values, elements, big);
                    }
                });
            }
            // The general route for differing types, booleans and hosts of the other byte order:
            // each element is fetched as a number and encoded by itself.
            if (!moved) {
                data = QByteArray(filled, Qt::Uninitialized);
                auto *p = reinterpret_cast<uchar *>(data.data());
                for (qint64 i = 0; i < elements; ++i)
                    encode(a.code, array->at(unsigned(i)), p + i * width);
            }
        }
    }
    // Exactly count bytes are written in each case. When this fails the position variable is left
    // alone, so the program does not step over data that was not stored.
    if (!writeAt(*file, a.place.position, direct ? direct : data.constData(), filled, a.count - filled)) {
        reportWriteFailure("DoWriteBinary");
        return;
    }
    SetStackValue(a.place.positionVariable, double(a.place.position + a.count));
}

void Macro::DoReadBinaryValue()
{
    Placement place;
    int code = 0;
    StackLocation variable;
    readPlacement(*this, place);
    GetInt(code);
    GetComma();
    if (currentCode == Token::Aborted)
        return;
    // Refused before the last argument is read, since the value built-ins handle numbers only.
    if (isStringCode(code)) {
        MacroError(message(Msg::NumericVariableExpected), false);
        return;
    }
    GetNumericVariable(variable);
    GetRightParen();
    QFile *file = fileOf(*this, place.reference);
    if (!file || place.position < 0)
        return;
    const int width = widthOf(code);
    // Sized for the widest code and cleared, so bytes past the end of the file count as 0. If only
    // a byte 01 is left, a big-endian short reads 256 and a little-endian one reads 1.
    uchar element[8] = {};
    const QByteArray data = readAt(*file, place.position, width);
    std::memcpy(element, data.constData(), std::size_t(data.size()));
    const double value = decode(code, element);
    // The position is stored before the value, so a program that names one variable for both ends
    // up with the value.
    SetStackValue(place.positionVariable, double(place.position + width));
    SetStackValue(variable, value);
}

void Macro::DoWriteBinaryValue()
{
    Placement place;
    int code = 0;
    double value = 0.0;
    readPlacement(*this, place);
    GetInt(code);
    GetComma();
    GetNumber(value);
    GetRightParen();
    QFile *file = fileOf(*this, place.reference);
    if (!file || place.position < 0)
        return;
    // A string code writes four zero bytes here and moves the position by 4, unlike
    // DoReadBinaryValue, which refuses it.
    const int width = isStringCode(code) ? 4 : widthOf(code);
    uchar element[8] = {};
    if (!isStringCode(code))
        encode(code, value, element);
    if (!writeAt(*file, place.position, reinterpret_cast<const char *>(element), width)) {
        reportWriteFailure("DoWriteBinaryValue");
        return;
    }
    SetStackValue(place.positionVariable, double(place.position + width));
}

// ---- whole variables ----

namespace {

template<typename T>
void appendLittle(QByteArray &out, T value)
{
    // Low byte first whatever the host's order: a 32-bit 5 becomes 05 00 00 00. The width comes
    // from T, so callers must pass a value of the exact type the layout needs.
    uchar bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(reinterpret_cast<const char *>(bytes), sizeof(T));
}

void appendString(QByteArray &out, const QString &text)
{
    // A 32-bit count of UTF-16 units, then the units: "AB" takes 8 bytes, 02 00 00 00 41 00 42 00.
    // readLayoutString depends on this form.
    appendLittle(out, qint32(text.size()));
    for (const QChar c : text)
        appendLittle(out, c.unicode());
}

template<typename T>
void appendElements(QByteArray &out, const T *data, qint64 n)
{
    for (qint64 i = 0; i < n; ++i) {
        // Booleans take one byte of 0 or 1 and skip BitsOf, which has no one-byte type.
        if constexpr (std::is_same_v<T, bool>)
            out.append(char(data[i] ? 1 : 0));
        else
            appendLittle(out, std::bit_cast<BitsOf<T>>(data[i]));
    }
}

QByteArray layoutOf(const Variable &v)
{
    QByteArray out;
    // Plain arrays are written as bare elements without a count, so a program must give the
    // variable the same size before reading it back.
    if (variableElements::visitPlain(
            v, true, [&out](const auto *data, auto n) { appendElements(out, data, qint64(n)); }))
        return out;
    switch (v.type.code) {
    case VariableType::Int:
        appendLittle(out, v.value.intValue);
        break;
    case VariableType::Double:
        appendLittle(out, std::bit_cast<quint64>(v.value.doubleValue));
        break;
    case VariableType::Bool:
        out.append(char(v.value.boolValue ? 1 : 0));
        break;
    case VariableType::String:
        appendString(out, v.value.string ? *v.value.string : QString());
        break;
    case VariableType::SeriesArray:
        if (v.value.series) {
            appendLittle(out, std::bit_cast<quint64>(v.value.series->first));
            appendLittle(out, std::bit_cast<quint64>(v.value.series->increment));
        }
        break;
    case VariableType::ScaledShortArray:
        if (v.value.scaled) {
            // Samples first, then scale and offset. DoReadBinaryVariable finds the two at offsets
            // worked out from the sample count, so the order must stay the same in both.
            appendElements(out, v.value.scaled->data(), v.value.scaled->size());
            appendLittle(out, std::bit_cast<quint64>(v.value.scaled->scale));
            appendLittle(out, std::bit_cast<quint64>(v.value.scaled->offset));
        }
        break;
    case VariableType::StringArray:
        // Each string carries its own length, but the number of strings is not stored; the reading
        // side takes it from its own array.
        for (unsigned i = 0; i < v.size(); ++i)
            appendString(out, v.stringAt(i));
        break;
    // Kinds without a layout give no bytes, which DoWriteBinaryVariable takes as nothing to write.
    default:
        break;
    }
    return out;
}

template<typename T>
void takeElements(T *data, qint64 n, const uchar *p)
{
    // Does no bounds check: p must hold n whole elements, which DoReadBinaryVariable makes sure of
    // by reading the variable's full byte size first.
    for (qint64 i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, bool>)
            data[i] = p[i] != 0;
        else
            data[i] = std::bit_cast<T>(qFromLittleEndian<BitsOf<T>>(p + i * qint64(sizeof(T))));
    }
}

// One string of the layout at the file position; false when it does not fit.
bool readLayoutString(QFile &file, QString &text)
{
    const qint64 remaining = file.size() - file.pos();
    if (remaining < 4)
        return false;
    uchar length[4];
    if (file.read(reinterpret_cast<char *>(length), 4) != 4)
        return false;
    const qint64 n = qFromLittleEndian<qint32>(length);
    // The length comes from the file, so it is checked against what is left before anything is
    // allocated. With 10 bytes remaining, 6 follow the count and n may be at most 3. In 64 bits
    // the doubling cannot overflow.
    if (n < 0 || 2 * n > remaining - 4)
        return false;
    const QByteArray units = file.read(2 * n);
    if (units.size() != 2 * n)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(units.constData());
    text.resize(qsizetype(n));
    for (qint64 i = 0; i < n; ++i)
        text[qsizetype(i)] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
    return true;
}

// "( reference, variable )": the variable, with its file; null when either is missing.
Variable *readWholeVariableArguments(Macro &m, QFile *&file)
{
    int reference = 0;
    StackLocation location;
    m.GetLeftParen();
    m.GetInt(reference);
    m.GetComma();
    // There is no position argument: the whole-variable built-ins work at the file's own position,
    // so consecutive calls follow one another through the file.
    m.GetDeclaredVariable(location);
    m.GetRightParen();
    file = fileOf(m, reference);
    return file ? variableAt(m, location) : nullptr;
}

} // namespace

void Macro::DoReadBinaryVariable()
{
    QFile *file = nullptr;
    Variable *v = readWholeVariableArguments(*this, file);
    if (!v)
        return;
    const QString corrupt = message(Msg::CorruptFileReadBeyondEnd);
    // At the end of the file even a variable that would take no bytes is reported as an error.
    if (file->size() - file->pos() <= 0) {
        MacroError(corrupt, false);
        return;
    }
    // Strings come first because their length is in the file and cannot be compared with the
    // variable's size in advance.
    switch (v->type.code) {
    case VariableType::String: {
        QString text;
        if (!readLayoutString(*file, text)) {
            MacroError(corrupt, false);
            return;
        }
        if (v->value.string)
            *v->value.string = text;
        return;
    }
    case VariableType::StringArray:
        // The array's present size decides how many strings are read. Each is stored as soon as it
        // is complete, so after an error the earlier elements keep their new texts.
        for (unsigned i = 0; i < v->size(); ++i) {
            QString text;
            if (!readLayoutString(*file, text)) {
                MacroError(corrupt, false);
                return;
            }
            v->setString(i, text);
        }
        return;
    // These kinds have no layout in the file; the file position and the variable stay as they are.
    case VariableType::ArrayList:
    case VariableType::Reference:
        return;
    default:
        break;
    }
    // Outside strings, the layout has the variable's own byte size.
    const qint64 size = v->sizeInBytes();
    // Everything is read and checked before the first store, so a file that is too short leaves
    // the variable unchanged.
    if (file->size() - file->pos() < size) {
        MacroError(corrupt, false);
        return;
    }
    const QByteArray bytes = file->read(size);
    if (bytes.size() != size) {
        MacroError(corrupt, false);
        return;
    }
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    if (variableElements::visitPlain(*v, true, [p](auto *data, auto n) { takeElements(data, qint64(n), p); }))
        return;
    switch (v->type.code) {
    case VariableType::Int:
        v->value.intValue = qFromLittleEndian<qint32>(p);
        break;
    case VariableType::Double:
        v->value.doubleValue = std::bit_cast<double>(qFromLittleEndian<quint64>(p));
        break;
    case VariableType::Bool:
        v->value.boolValue = p[0] != 0;
        break;
    case VariableType::SeriesArray:
        if (v->value.series) {
            v->value.series->first = std::bit_cast<double>(qFromLittleEndian<quint64>(p));
            // The increment follows the 8 bytes of the first value, in the order layoutOf writes
            // them.
            v->value.series->increment = std::bit_cast<double>(qFromLittleEndian<quint64>(p + 8));
        }
        break;
    case VariableType::ScaledShortArray:
        if (ScaledShortArray *scaled = v->value.scaled) {
            const qint64 samples = scaled->size();
            takeElements(scaled->data(), samples, p);
            // Each sample takes 2 bytes, so with 3 samples the scale starts at byte 6 and the
            // offset at byte 14.
            scaled->scale = std::bit_cast<double>(qFromLittleEndian<quint64>(p + 2 * samples));
            scaled->offset = std::bit_cast<double>(qFromLittleEndian<quint64>(p + 2 * samples + 8));
        }
        break;
    default:
        break;
    }
}

void Macro::DoWriteBinaryVariable()
{
    QFile *file = nullptr;
    const Variable *v = readWholeVariableArguments(*this, file);
    if (!v)
        return;
    const QByteArray bytes = layoutOf(*v);
    // Nothing to write for an empty array or a kind without a layout, and that is not reported as
    // a failure.
    if (bytes.isEmpty())
        return;
    // Written at the file's current position. The flush is part of the test so that an error held
    // back by buffering is reported by this call.
    if (file->write(bytes) != bytes.size() || !file->flush())
        reportWriteFailure("DoWriteBinaryVariable");
}
