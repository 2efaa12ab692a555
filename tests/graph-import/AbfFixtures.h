/*
 * Turns a builder's description of a recording into the bytes of an ABF 1.x file, so that tests
 * can compare both formats from the same input. The header record is filled first, because the tag
 * block number follows from the size of the samples; then come header, samples, padding and tag
 * records. A small helper makes channel descriptions for the builder.
 */
#pragma once
// ABF recordings for the import tests: one description written as an ABF 1.x file (through
// the header record) or as an ABF 2 file (through the test support's builder).

#include "graph-import/ABFHeader.h"
#include "support/Abf2Builder.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace abffix {

// An ABF 1.x file from the builder's description: the same channels, names, units,
// intervals, samples and tags, 10 V range and unit scaling, data at block 12.
inline QByteArray abf1(const abf2::Builder &b, ABFFileHeader1 *headerOut = nullptr)
{
    ABFFileHeader1 h;
    ABFH1_Initialize(&h);
    const int n = int(b.channels.size());
    h.operationMode = b.mode;
    h.adcChannelCount = qint16(n);
    h.dataFormat = b.isFloat ? 1 : 0;
    // The interval is between successive conversions, not between points of one channel: a
    // sequence interval of 100 with 2 channels gives 50. The guard avoids dividing by zero when
    // there are no channels.
    h.firstSampleInterval = b.sequenceInterval / float(n > 0 ? n : 1);
    // Sample counts cover all channels together: 1000 points on 2 channels make 2000 per episode.
    h.samplesPerEpisode = b.points * n;
    h.totalSampleCount = b.points * n * b.episodes;
    h.actualEpisodes = b.episodes;
    h.episodesPerRun = b.mode == 3 ? 1 : b.episodes;
    h.adcRange = b.adcRange;
    h.adcResolution = b.adcResolution;
    h.activeDACChannel = b.activeDAC;
    for (int d = 0; d < 2 && d < b.dacs.size(); ++d) {
        h.waveformEnable[d] = b.dacs[d].enable;
        h.waveformSource[d] = b.dacs[d].source;
    }
    // -1 marks unused places; the loop below overwrites the first n in sampling order.
    for (int k = 0; k < 16; ++k)
        h.samplingSequence[k] = -1;
    for (int k = 0; k < n; ++k) {
        const abf2::Channel &c = b.channels[k];
        h.samplingSequence[k] = qint16(c.adcNumber);
        if (c.adcNumber >= 0 && c.adcNumber < 16) {
            // Map, scale, gain and offset are indexed by ADC number, but names and units by
            // logical channel. Mixing the two goes unnoticed only while both numbers are equal.
            h.channelMap[c.adcNumber] = qint16(c.logical);
            h.instrumentScaleFactor[c.adcNumber] = c.scaleFactor;
            h.adcProgrammableGain[c.adcNumber] = c.gain;
            h.instrumentOffset[c.adcNumber] = c.offset;
        }
        if (c.logical >= 0 && c.logical < 16) {
            // The fields have fixed widths, and a name of 10 characters fills its field with no
            // terminating zero.
            std::memset(h.adcChannelName[c.logical], 0, 10);
            std::memcpy(h.adcChannelName[c.logical], c.name.toLatin1().constData(),
                        size_t(std::min<qsizetype>(10, c.name.size())));
            std::memset(h.adcUnits[c.logical], 0, 8);
            std::memcpy(h.adcUnits[c.logical], c.units.toLatin1().constData(),
                        size_t(std::min<qsizetype>(8, c.units.size())));
        }
    }
    ABFU_SetABFString(h.fileComment, b.comment.toLatin1().constData(), 128);
    const int sampleSize = b.isFloat ? 4 : 2;
    const qint64 dataBytes = qint64(b.points) * n * b.episodes * sampleSize;
    h.dataSectionBlock = 12;
    if (!b.tags.isEmpty()) {
        // Rounds the samples up to whole 512-byte blocks: 1000 bytes take 2 blocks, so the tags
        // start at block 14.
        h.tagSectionBlock = qint32(12 + (dataBytes + 511) / 512);
        h.tagCount = qint32(b.tags.size());
    }
    // The samples follow the record directly, so block 12 is right only while the record is 12 x
    // 512 = 6144 bytes long.
    QByteArray bytes(reinterpret_cast<const char *>(&h), sizeof h);
    QByteArray data(dataBytes, '\0');
    char *to = data.data();
    for (int e = 0; e < b.episodes; ++e)
        for (int i = 0; i < b.points; ++i)
            for (int c = 0; c < n; ++c, to += sampleSize) {
                // Samples are interleaved: every channel of one point, then the next point, then
                // the next episode.
                if (b.isFloat)
                    qToLittleEndian<float>(float(b.sampleAt(c, e, i)), to);
                else
                    qToLittleEndian<qint16>(qint16(b.sampleAt(c, e, i)), to);
            }
    bytes += data;
    if (!b.tags.isEmpty()) {
        // Zeros up to the tag block: after 1000 data bytes the file is 7144 long and 24 more reach
        // 7168 = 14 x 512.
        bytes.append(QByteArray(qint64(h.tagSectionBlock) * 512 - bytes.size(), '\0'));
        for (const abf2::Tag &t : b.tags) {
            // The position takes 4 bytes and the comment at most 56; what is left of the 64 stays
            // zero.
            QByteArray record(64, '\0');
            qToLittleEndian<qint32>(t.position, record.data());
            const QByteArray text = t.comment.toLatin1().left(56);
            std::memcpy(record.data() + 4, text.constData(), size_t(text.size()));
            bytes += record;
        }
    }
    if (headerOut)
        *headerOut = h;
    return bytes;
}

inline abf2::Channel channel(int adc, int logical, const QString &name = QStringLiteral("Im"),
                             const QString &units = QStringLiteral("pA"))
{
    // Scale factor, gain and offset keep the builder's defaults.
    abf2::Channel c;
    c.adcNumber = adc;
    c.logical = logical;
    c.name = name;
    c.units = units;
    return c;
}

} // namespace abffix
