/*
 * Turns a fixed-size field of a binary header into a trimmed string.
 */
#include "graph-import/HeaderFields.h"

#include <QByteArrayView>

QString headerFieldText(const QByteArray& bytes, qsizetype at, qsizetype size)
{
    // The caller makes sure that size is at least 1 and that at + size - 1 lies within bytes.
    QByteArrayView field = QByteArrayView(bytes).sliced(at, size - 1);
    const qsizetype end = field.indexOf('\0');
    return QString::fromLatin1(end < 0 ? field : field.first(end)).trimmed();
}
