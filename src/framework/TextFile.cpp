#include "framework/TextFile.h"

#include "framework/MacRoman.h"

#include <QByteArray>
#include <QString>

namespace TextFile {

QString decode(QByteArrayView bytes)
{
    if (bytes.isValidUtf8()) {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        return toLineFeeds(QString::fromUtf8(bytes));
    }
    return toLineFeeds(decodeMacRoman(bytes));
}

QString toLineFeeds(QString text)
{
    const qsizetype first = text.indexOf(QLatin1Char('\r'));
    if (first < 0)
        return text;
    // One pass, in place: the text only gets shorter.
    QChar* data = text.data();
    const qsizetype size = text.size();
    qsizetype out = first;
    for (qsizetype in = first; in < size; ++in) {
        const QChar c = data[in];
        if (c == QLatin1Char('\r')) {
            data[out++] = QLatin1Char('\n');
            if (in + 1 < size && data[in + 1] == QLatin1Char('\n'))
                ++in;
        } else {
            data[out++] = c;
        }
    }
    text.truncate(out);
    return text;
}

QByteArray encode(const QString& text)
{
    return text.toUtf8();
}

} // namespace TextFile
