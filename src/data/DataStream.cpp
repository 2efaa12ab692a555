/*
 * Carries a bool as a qint32; reading past the end gives false.
 */
#include "data/DataStream.h"

#include <QDataStream>

void writeBool32(QDataStream& stream, bool value)
{
    stream << qint32(value ? 1 : 0);
}

bool readBool32(QDataStream& stream)
{
    qint32 value = 0;
    stream >> value;
    return value != 0;
}
