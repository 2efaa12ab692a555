#pragma once

// KaleidaGraph tables built byte by byte.

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstring>

namespace kaleida {

template<typename T>
void append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToBigEndian<T>(value, bytes);
    out.append(bytes, sizeof(T));
}

struct Column {
    int type = 0;
    QList<double> values;
    QList<QByteArray> texts; // type 1
    QByteArray title;
};

inline QByteArray field(const QByteArray& text, qsizetype size)
{
    QByteArray out = text.left(size);
    out.resize(size, '\0');
    return out;
}

// The values of a column and the bytes after them.
inline QByteArray columnValues(const Column& c)
{
    QByteArray out;
    const qsizetype d = c.type == 1 ? c.texts.size() : c.values.size();
    if (c.type == 1) {
        out += QByteArray(6 * d, '\0');
        for (const QByteArray& text : c.texts)
            out += field(text, 51);
        return out;
    }
    for (double v : c.values) {
        if (c.type == 0)
            append<float>(out, float(v));
        else if (c.type == 4)
            append<qint32>(out, qint32(v));
        else
            append<double>(out, v);
    }
    return out + QByteArray(2 * d, '\1');
}

// A table of the given version; titles go into the table (cut to 39) and, from version 6
// on, into the block after each column's values.
inline QByteArray file(int version, const QList<Column>& columns, int word4 = 14, const QByteArray& tableTitle = {})
{
    QByteArray out;
    append<qint16>(out, qint16(version));
    append<qint16>(out, qint16(columns.size()));
    append<qint16>(out, qint16(word4));
    out.resize(512, '\0');
    for (const Column& c : columns) {
        const qsizetype d = c.type == 1 ? c.texts.size() : c.values.size();
        if (version >= 10)
            append<qint32>(out, qint32(d));
        else
            append<qint16>(out, qint16(d));
    }
    for (const Column& c : columns)
        append<qint16>(out, qint16(c.type));
    for (const Column& c : columns)
        out += field((tableTitle.isEmpty() ? c.title : tableTitle).left(39), 40);
    for (const Column& c : columns) {
        out += columnValues(c);
        if (version >= 6)
            out += QByteArray(8, 'b') + field(c.title.left(127), 128);
    }
    return out;
}

} // namespace kaleida
