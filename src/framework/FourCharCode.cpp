#include "framework/FourCharCode.h"

#include <QString>

quint32 fourCharCodeFromString(const QString& text)
{
    const QByteArray bytes = text.left(4).toLatin1();
    quint32 code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | (i < bytes.size() ? quint8(bytes[i]) : 0u);
    return code;
}

QString fourCharCodeToString(quint32 code)
{
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    return QString::fromLatin1(bytes, 4);
}
