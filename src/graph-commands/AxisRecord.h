#pragma once

// The byte record that carries an axis's range, title and units inside a double array:
// big-endian stream data (minimum, maximum, title, units), padded with zero bytes to whole
// doubles plus one.

#include "data/SIUnits.h"

#include <QByteArray>
#include <QString>

struct AxisRecord
{
    double minimum = 0.0;
    double maximum = 0.0;
    QString title;
    SIUnits units;
};

// The record's bytes, unpadded.
QByteArray encodeAxisRecord(const AxisRecord &record);
// The bytes padded to floor(bytes / 8) + 1 doubles.
QByteArray padAxisRecord(const QByteArray &bytes);
// False, with record unchanged, when the bytes do not hold a whole record; a string length
// beyond the bytes or odd fails without allocating.
bool decodeAxisRecord(const QByteArray &bytes, AxisRecord &record);
