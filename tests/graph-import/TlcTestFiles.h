#pragma once

// TLC files of known content for the reader and import tests, made with the encoders.

#include "graph-import/tlc/TlcReader.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace tlctest {

using Channels = std::vector<std::vector<short>>;

inline tlc_file_header header(int version, quint32 samplesPerFrame)
{
    tlc_file_header h;
    h.version = quint8(version);
    h.rateFlag = 1;
    h.intervalOrRate = 10000.0;
    h.bitsPerSample = 16;
    h.samplesPerFrame = samplesPerFrame;
    h.freeBlock = "free";
    return h;
}

// count samples per channel; channel c rises by c + 1 per sample from c × 1000, with a
// jump now and then so that several widths occur.
inline Channels channels(int count, int channelCount)
{
    Channels data(std::size_t(channelCount), std::vector<short>(std::size_t(count), 0));
    for (int c = 0; c < channelCount; ++c) {
        for (int i = 0; i < count; ++i)
            data[size_t(c)][size_t(i)] = short(c * 1000 + i * (c + 1) + (i % 37 == 0 ? 900 : 0));
    }
    return data;
}

inline QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Labels and scales of the header, one per channel.
inline void label(tlc_file_header& h, const std::vector<std::string>& labels, const std::vector<double>& scales)
{
    h.labels = labels;
    h.scales = scales;
}

} // namespace tlctest
