#pragma once

// Setup2 recordings built byte by byte.

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace setup2 {

// A recording of the given channels and rate whose sample k of channel c is
// 100 * c + k, with labels and a comment; frames complete frames, then extra bytes.
inline QByteArray file(int channels, int rate, int frames, const QList<QByteArray>& labels = {},
                       const QByteArray& comment = {}, int extra = 0)
{
    QByteArray out(512, '\0');
    qToLittleEndian<quint16>(7, out.data());
    qToLittleEndian<qint16>(qint16(channels), out.data() + 2);
    qToLittleEndian<qint16>(qint16(rate), out.data() + 4);
    for (qsizetype c = 0; c < labels.size() && c < 16; ++c) {
        const qsizetype at = c < 12 ? 62 + 4 * c : 198 + 4 * (c - 12);
        std::memcpy(out.data() + at, labels[c].constData(), size_t(std::min<qsizetype>(labels[c].size(), 4)));
    }
    std::memcpy(out.data() + 118, comment.constData(), size_t(std::min<qsizetype>(comment.size(), 10)));
    for (int k = 0; k < frames; ++k) {
        for (int c = 0; c < channels; ++c) {
            char sample[2];
            qToLittleEndian<qint16>(qint16(100 * c + k), sample);
            out.append(sample, 2);
        }
    }
    return out + QByteArray(extra, '\x7f');
}

} // namespace setup2
