#pragma once

// Field forms of the native graph file that the stream's own operators do not give:
// doubles as raw big-endian bits (never through the stream's precision setting), colours as
// 0xAARRGGBB, and strings and units read only when the file still holds their bytes.

#include "data/Variable.h"

#include <QtGlobal>

#include <memory>

class QColor;
class QDataStream;
class QString;
class SIUnits;

// How reading one column's record ended.
enum class ColumnRead { Done, EarlyEnd, NoMemory };

// Owns a variable read from a file until a column takes it.
struct VariableDeleter
{
    void operator()(Variable *v) const
    {
        v->deleteArray();
        delete v;
    }
};
using OwnedVariable = std::unique_ptr<Variable, VariableDeleter>;

// Sets a flag for the length of a scope and restores it after (the document's busy flag
// while a file is read or written).
class ScopedFlag
{
public:
    explicit ScopedFlag(bool &flag)
        : m_flag(flag)
        , m_was(flag)
    {
        flag = true;
    }
    ~ScopedFlag() { m_flag = m_was; }
    ScopedFlag(const ScopedFlag &) = delete;
    ScopedFlag &operator=(const ScopedFlag &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

// Bytes the stream's device still holds; 0 without a device.
qint64 bytesLeft(QDataStream &stream);

void writeDouble(QDataStream &stream, double value);
double readDouble(QDataStream &stream);

// Alpha is written as 0xFF and ignored on reading.
void writeColor(QDataStream &stream, const QColor &color);
QColor readColor(QDataStream &stream);

// A QString (uint32 byte count, UTF-16 big-endian; 0xFFFFFFFF is the null string). A count
// that is odd or longer than the bytes left fails the stream with nothing allocated; null and
// empty stay distinct.
bool readCheckedString(QDataStream &stream, QString &text);
// int16 prefix, QString unit, int16 power, QString suffix, with the strings checked as above.
bool readCheckedUnits(QDataStream &stream, SIUnits &units);
