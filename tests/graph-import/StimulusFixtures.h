#pragma once
// Episodic ABF 1.x headers that describe a stimulus, built field by field for the waveform
// tests and the seeds of the stimulus fuzz target.

#include "graph-import/ABFHeader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstring>

namespace stimulusfix {

// One channel, 2000 samples per episode (31 of holding), 10 episodes, output 0 an epoch
// table held at -70.
inline ABFFileHeader1 header(int channels = 1, int samples = 2000, int episodes = 10)
{
    ABFFileHeader1 h;
    std::memset(&h, 0, sizeof h);
    h.operationMode = 5;
    h.fileType = ABF1_ABFFILE;
    h.adcChannelCount = qint16(channels);
    h.samplesPerEpisode = samples;
    h.actualEpisodes = episodes;
    h.episodesPerRun = episodes;
    h.firstSampleInterval = 100.0f;
    h.waveformEnable[0] = 1;
    h.waveformSource[0] = 1;
    h.dacHoldingLevel[0] = -70.0f;
    return h;
}

inline void epoch(ABFFileHeader1 &h, int dac, int e, int type, float level, int duration,
                  float levelStep = 0.0f, int period = 0, int width = 0)
{
    h.epochType[dac][e] = qint16(type);
    h.epochInitLevel[dac][e] = level;
    h.epochLevelIncrement[dac][e] = levelStep;
    h.epochInitDuration[dac][e] = duration;
    h.epochPulsePeriod[dac][e] = period;
    h.epochPulseWidth[dac][e] = width;
}

inline void userList(ABFFileHeader1 &h, int list, int parameter, const char *text, bool repeat = false)
{
    h.userListEnable[list] = 1;
    h.userListParameter[list] = qint16(parameter);
    h.userListRepeat[list] = repeat ? 1 : 0;
    std::memset(h.userListText[list], 0, sizeof h.userListText[list]);
    std::memcpy(h.userListText[list], text, std::min<size_t>(std::strlen(text), sizeof h.userListText[list]));
}

// A whole file: the header as a full 1.84 record, then episodes x samples zero samples.
inline QByteArray file(ABFFileHeader1 h)
{
    std::memcpy(h.signature, "ABF ", 4);
    h.fileVersion = 1.84f;
    h.headerVersion = 1.84f;
    h.headerLength = ABF1_HEADERSIZE;
    h.dataSectionBlock = ABF1_HEADERSIZE / ABF1_BLOCKSIZE;
    h.totalSampleCount = h.samplesPerEpisode * h.actualEpisodes;
    for (int k = 0; k < ABF1_ADCCOUNT; ++k)
        h.samplingSequence[k] = qint16(k < h.adcChannelCount ? k : -1);
    QByteArray bytes(reinterpret_cast<const char *>(&h), sizeof h);
    bytes.append(QByteArray(qint64(h.totalSampleCount) * 2, '\0'));
    return bytes;
}

} // namespace stimulusfix
