#pragma once

#include <QtGlobal>

class QString;

// Mac four-character codes ('TEXT', 'VSRT') as 32-bit values, first character
// in the most significant byte: fourCharCode("TEXT") == 0x54455854.
constexpr quint32 fourCharCode(const char (&code)[5])
{
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16)
         | (quint32(quint8(code[2])) << 8) | quint32(quint8(code[3]));
}

// The code of the first four characters of `text` (Latin-1); missing characters
// count as zero bytes.
quint32 fourCharCodeFromString(const QString& text);

// The four characters of `code` (Latin-1), zero bytes included.
QString fourCharCodeToString(quint32 code);
