#include "framework/TextFile.h"

#include "framework/MacRoman.h"
#include "framework/PageAdvice.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>

namespace TextFile {

QByteArray readAll(QIODevice& device)
{
    // A large file is read into memory of its size, mapped first.
    const qint64 size = device.isSequential() ? 0 : device.size() - device.pos();
    if (size < (qint64(1) << 20))
        return device.readAll();
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    adviseLargeBlock(bytes.data(), size_t(bytes.size()));
    const qint64 got = device.read(bytes.data(), size);
    bytes.truncate(qMax<qint64>(got, 0));
    if (got == size)
        bytes += device.readAll(); // what was added meanwhile
    return bytes;
}

QString decode(QByteArrayView bytes)
{
    // One pass that decodes and checks: UTF-8 never needs more UTF-16 units
    // than it has bytes. The decoder drops one more leading byte-order mark.
    const QByteArrayView body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    QString text(body.size(), Qt::Uninitialized);
    adviseLargeBlock(text.data(), size_t(text.size()) * sizeof(QChar));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar* end = utf8.appendToBuffer(text.data(), body);
    if (utf8.hasError())
        return toLineFeeds(decodeMacRoman(bytes));
    text.truncate(end - text.constData());
    return toLineFeeds(std::move(text));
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
