/*
 * Works out where the clock changes within an episode and where a channel sits in the multiplexed
 * scan, and zeroes a record whose marks make ABFH1_ParamReader read the long layout.
 */
#include "graph-import/ABFChannels.h"

#include "graph-import/ABFHeader.h"

#include <cstring>

int ABFH1_GetClockChange(const ABFFileHeader1 *header)
{
    const int samples = header->samplesPerEpisode;
    const float second = header->secondSampleInterval;
    if (second == 0.0f || second == header->firstSampleInterval || header->operationMode != 5)
        return samples;
    int change = header->clockChange > 0 ? header->clockChange : samples / 2;
    const int n = header->adcChannelCount;
    // Rounds down to a whole scan so that the new interval starts at the first sampled channel:
    // 1002 samples with 4 channels give 501, then 500.
    if (n > 0)
        change -= change % n;
    return change;
}

bool ABFH1_GetChannelOffset(const ABFFileHeader1 *header, int channel, unsigned *offset)
{
    *offset = 0;
    if (channel < 0) {
        if (!header->arithmeticEnable)
            return false;
        channel = header->arithmeticADCA;
    }
    const int n = header->adcChannelCount;
    for (int i = 0; i < n && i < ABF1_ADCCOUNT; ++i) {
        if (header->samplingSequence[i] == channel) {
            *offset = unsigned(i);
            return true;
        }
    }
    return false;
}

void ABFH1_PrepareFullRecord(ABFFileHeader1 *header)
{
    std::memset(header, 0, sizeof *header);
    std::memcpy(header->signature, "ABF ", 4);
    header->fileVersion = 1.84f;
    header->headerVersion = 1.84f;
    header->headerLength = ABF1_HEADERSIZE;
}
