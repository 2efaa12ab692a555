/*
 * Recognizes the parameter headers of old FETCHEX and CLAMPEX files and converts them to an
 * ABFFileHeader1. OLDH_GetFileVersion finds the kind, the version and the float format, which the
 * caller passes on to OLDH_ReadOldHeader. That reads the parameters and texts and hands them to
 * the converter of the kind, which first raises older parameters to a newer layout in place and
 * then fills the header. Last, the sample count is fitted to the file's size. The steps share one
 * float array, so the order in which they read and overwrite it matters.
 */
#include "graph-import/PClampHeaders.h"

#include "data/Rounding.h"
#include "graph-import/ABFHeader.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kCommentSize = 77;
constexpr int kTextBlockSize = 80;
constexpr int kNamesOffset = 480;
constexpr int kUserListOffset = 512;
constexpr int kUserListSize = 64;
constexpr int kParams81Offset = 576;
constexpr int kADCInfoOffset = 640;
constexpr int kNamesSize = ABF1_ADCCOUNT * 10;
constexpr int kADCUnitsSize = ABF1_ADCCOUNT * 8;
constexpr int kDACUnitsSize = ABF1_DACCOUNT * 8;

// Parameter k, counted from 1 as the file's documentation counts them.
struct Params {
    // Not owned. Copies of Params refer to the same array, so what one step changes the next one
    // sees.
    float *values;
    float &operator()(int k) const { return values[k - 1]; }
};

qint32 toInt(float x) { return truncateToInt(x); }
qint16 toShort(float x) { return narrowToShort(truncateToInt(x)); }
qint16 clampToShort(qint64 x) { return qint16(std::clamp<qint64>(x, -32768, 32767)); }

bool fitsInt(qint64 x) { return x >= INT32_MIN && x <= INT32_MAX; }

qint64 blocksHolding(qint64 bytes)
{
    // Rounds up: a single byte takes a whole block, and nothing or a negative size takes none.
    return bytes <= 0 ? 0 : (bytes + ABF1_BLOCKSIZE - 1) / ABF1_BLOCKSIZE;
}

bool readAt(QFile &file, qint64 offset, void *dst, qint64 length)
{
    // A short read counts as a failure. On success the file stands just after the bytes read,
    // which ReadADCInfo relies on for the unit texts.
    return file.seek(offset) && file.read(static_cast<char *>(dst), length) == length;
}

// Parameters 97 to 160 (per-channel offsets, scales, amplifications, display offsets), then
// the 16 unit texts.
bool ReadADCInfo(QFile &file, Params p, char *adcUnits)
{
    return readAt(file, kADCInfoOffset, &p(97), 64 * sizeof(float))
        && file.read(adcUnits, kADCUnitsSize) == kADCUnitsSize;
}

void GetOldADCUnits(const char *textBlock, char *units)
{
    // The text block has units for two signals only. Entries not set here keep the spaces the
    // caller filled in.
    std::memcpy(units + 0 * 8, textBlock + 48, 8);
    std::memcpy(units + 14 * 8, textBlock + 48, 8);
    std::memcpy(units + 1 * 8, textBlock + 64, 8);
    std::memcpy(units + 15 * 8, textBlock + 64, 8);
}

qint32 resolutionForBits(float bits)
{
    // Half the number of steps: 14 bits give 16384 steps and so 8192. Any other width counts as 12
    // bits, giving 2048.
    switch (toInt(bits)) {
    case 14:
        return 8192;
    case 16:
        return 32768;
    default:
        return 2048;
    }
}

void setAutosample(ABFFileHeader1 *h, qint32 code)
{
    struct Choice {
        qint16 enable, instrument;
    };
    static constexpr Choice choices[] = {{2, 1}, {1, 1}, {1, 3}, {0, 1}, {1, 5}};
    // Codes outside the table switch autosampling off, as code 3 does.
    const Choice c = code >= 0 && code < 5 ? choices[code] : Choice {0, 1};
    h->oldAutosampleEnable = c.enable;
    h->oldAutosampleInstrument = c.instrument;
}

// The fields both kinds fill alike.
void convertCommon(Params p, const char *comment, const char *adcUnits, const char *dacUnits,
                   ABFFileHeader1 *h)
{
    // Both converters call this first, because convertChannels and later steps read the channel
    // count, ADC range and sample interval set here.
    h->startTime = toInt(p(7));
    h->stopwatchTime = toInt(p(7) - p(8));
    h->fileVersion = p(9);
    h->startDate = toInt(p(10));
    h->headerVersion = 1.84f;
    h->experimentType = 0;
    h->firstSampleInterval = p(5);
    h->manualInfoStrategy = 1;
    h->clockChange = 0;
    h->oldDACFileBlock = 0;
    h->oldDACFileEpisodes = 0;
    h->multiColor = 1;
    h->oldAutosampleMembraneCapacitance = 0.0f;
    h->adcChannelCount = toShort(p(2));
    h->adcRange = p(53);
    h->dacRange = p(54);
    h->adcResolution = resolutionForBits(p(55));
    h->dacResolution = resolutionForBits(p(56));
    h->deltaArrayBlock = 0;
    h->deltaCount = 0;
    h->drawingStrategy = 1;
    h->channelStatisticsStrategy = 1;
    h->dataDisplayMode = toShort(p(70));
    h->triggerThreshold = 0.0f;
    h->triggerPolarity = 0;
    h->triggerAction = 0;
    h->averagingMode = 0;
    h->undoRunCount = 0;
    h->synchTimeUnit = 0.0f;
    h->synchArrayBlock = 0;
    h->synchArraySize = 0;
    h->calculationPeriod = 16384;
    h->samplesPerTrace = 16384;
    // With a first sample interval of 10 this is 16384 * 10 / 1000 = 163.84.
    h->statisticsPeriod = 16384.0f * h->firstSampleInterval / 1000.0f;
    // Copies the field's full size without looking for a terminator, so comment must be at least
    // that long.
    std::memcpy(h->oldFileComment, comment, sizeof h->oldFileComment);
    std::memcpy(&h->dacUnits[0][0], dacUnits, kDACUnitsSize);
    // The old header has one scale and one holding level, which every output channel receives.
    for (int d = 0; d < ABF1_DACCOUNT; ++d) {
        h->dacScaleFactor[d] = p(33);
        h->dacHoldingLevel[d] = p(25);
    }
}

void convertChannels(Params p, bool fetchex, const char *names, const char *adcUnits,
                     ABFFileHeader1 *h)
{
    // Needs the channel count, ADC range and autosample fields to be set already, with an
    // autosample gain other than zero.
    const int n = h->adcChannelCount;
    const bool reversed = fetchex && p(31) != 0.0f;
    const qint64 first = toInt(p(32));
    for (int c = 0; c < ABF1_ADCCOUNT; ++c) {
        if (reversed) {
            // Reversed order maps entries 0 to 7 to channels 7 to 0. With two channels the
            // sampling sequence is 6, 7 and then -1.
            h->channelMap[c] = qint16(c < 8 ? 7 - c : -1);
            h->samplingSequence[c] = qint16(c < n ? c - n + 8 : -1);
        } else {
            h->channelMap[c] = qint16(c);
            // With a first channel of 3 and two channels the sequence is 3, 4 and then -1.
            h->samplingSequence[c] = c < n ? clampToShort(first + c) : qint16(-1);
        }
        // Every channel gets defaults first, since the loop below may stop before it reaches all
        // of them.
        h->instrumentOffset[c] = 0.0f;
        h->instrumentScaleFactor[c] = 1.0f;
        h->displayAmplification[c] = 1.0f;
        h->displayOffset[c] = 0.0f;
        h->signalLowpassFilter[c] = 100000.0f;
        h->signalHighpassFilter[c] = 0.0f;
        h->adcProgrammableGain[c] = 1.0f;
        h->signalGain[c] = 1.0f;
        h->signalOffset[c] = 0.0f;
    }

    for (int j = 0; j < ABF1_ADCCOUNT; ++j) {
        // j is the place in the file's tables and m the channel it describes. The first -1 in a
        // reversed map ends the loop after eight entries.
        const int m = fetchex ? h->channelMap[j] : j;
        if (m < 0 || m >= ABF1_ADCCOUNT)
            break;
        if (fetchex)
            std::memcpy(h->adcChannelName[m], names + 10 * j, 10);
        std::memcpy(h->adcUnits[m], adcUnits + 8 * j, 8);
        h->instrumentOffset[m] = p(97 + j);
        // A zero in the file keeps the default of 1, which also keeps the divisions below from
        // dividing by zero.
        if (p(113 + j) != 0.0f)
            h->instrumentScaleFactor[m] = p(113 + j);
        if (p(129 + j) != 0.0f)
            h->displayAmplification[m] = p(129 + j);
        // A stored offset of 0.5 with range 10, scale factor 0.1 and amplification 2 becomes 0.5 *
        // 10 / 0.1 / 2 = 25.
        float offset = p(145 + j) * h->adcRange / h->instrumentScaleFactor[m]
            / h->displayAmplification[m];
        if (h->oldAutosampleEnable != 0 && m == h->oldAutosampleADC)
            offset /= h->oldAutosampleAdditionalGain;
        h->displayOffset[m] = offset;
    }
}

bool FetchexToABF1_x(Params p, const char *adcUnits, const char *dacUnits, const char *names,
                     const char *comment, ABFFileHeader1 *h)
{
    ABFH1_Initialize(h);
    convertCommon(p, comment, adcUnits, dacUnits, h);

    // Computed in 64 bits, because the product of two 32-bit numbers may not fit the header's
    // field; fitsInt checks it before it is narrowed.
    const qint64 total = qint64(toInt(p(3))) * toInt(p(4)) - toInt(p(21)) - toInt(p(50));
    // Parameter 12 counts units of 512 samples: 3 gives 1536, while anything above 4 gives a
    // single unit of 512.
    const qint64 perEpisode = p(12) > 4.0f ? 512 : qint64(toInt(p(12))) * 512;
    if (!fitsInt(total) || !fitsInt(perEpisode))
        return false;
    h->actualEpisodes = 1;
    h->totalSampleCount = qint32(total);
    h->samplesPerEpisode = qint32(perEpisode);
    h->secondSampleInterval = 0.0f;
    h->operationMode = p(15) != 0.0f ? 3 : 1;
    h->secondsPerRun = h->operationMode == 3 ? p(3) / 1000000.0f * p(13) * p(14) : 0.0f;
    // With parameter 18 at 0.25 and parameter 3 at 10000, 7500 samples precede the trigger.
    h->preTriggerSamples = h->operationMode == 1 ? toInt((1.0f - p(18)) * p(3)) : 0;
    h->pointsIgnored = toShort(p(21));
    h->tagSectionBlock = toInt(p(23));
    h->tagCount = toInt(p(26));
    h->startDisplayNumber = 0;
    h->finishDisplayNumber = 0;
    setAutosample(h, toInt(p(42)));
    h->cellId[0] = p(36);
    h->cellId[1] = p(37);
    h->cellId[2] = p(39);
    // convertChannels divides by this gain, so zero becomes 1, and it must be set before that
    // call.
    h->oldAutosampleAdditionalGain = p(40) != 0.0f ? p(40) : 1.0f;
    h->oldAutosampleFilter = p(41);
    h->oldAutosampleADC = toShort(p(32));
    h->trialCount = 1;
    h->runsPerTrial = 1;
    h->episodesPerRun = 1;
    h->firstEpisodeInRun = 0;
    h->scopeOutputInterval = 0.0f;
    h->episodeStartToStart = 0.0f;
    h->trialStartToStart = 0.0f;
    h->tiledDisplay = 1;
    h->eraseStrategy = 1;
    h->displayAverageUpdate = 0;
    h->triggerSource = toShort(p(32));
    h->averageCount = 0;
    h->oldLeakPolarity = 1;
    h->statisticsSmoothing = 1;
    convertChannels(p, true, names, adcUnits, h);

    // Where the data and the synch array lie.
    const bool from5 = ABFH1_VersionThousandths(p(9)) >= 5000;
    qint64 dataBlock = 2;
    qint64 synchBlock = 0;
    if (h->operationMode == 3) {
        if (!from5) {
            // Parameter 12 below 1 gives zero samples per episode, which can't be a divisor.
            if (perEpisode == 0)
                return false;
            dataBlock = 2 + blocksHolding(total / perEpisode * 4);
        }
    } else {
        const qint32 episodes = toInt(p(4));
        // Replaces the single episode set above; in this mode each episode has an entry in the
        // synch array.
        h->actualEpisodes = episodes;
        h->synchArraySize = episodes;
        if (from5) {
            // Samples take two bytes each.
            synchBlock = 2 + blocksHolding(total * 2);
        } else {
            synchBlock = 2;
            dataBlock = 2 + blocksHolding(qint64(episodes) * 4);
        }
    }
    if (!fitsInt(dataBlock) || !fitsInt(synchBlock))
        return false;
    h->dataSectionBlock = qint32(dataBlock);
    h->synchArrayBlock = qint32(synchBlock);
    return true;
}

// Holds parameter numbers, counted from 1, not the values themselves.
struct OldEpoch {
    int type, level, increment, duration, durationIncrement;
};

bool ClampexToABF1_x(Params p, const char *adcUnits, const char *dacUnits, const char *userList,
                     const char *comment, ABFFileHeader1 *h)
{
    ABFH1_Initialize(h);
    convertCommon(p, comment, adcUnits, dacUnits, h);

    const qint64 total = qint64(toInt(p(3))) * toInt(p(4));
    const qint64 perEpisode = qint64(toInt(p(24))) * 512;
    const qint64 display = qint64(toInt(p(73))) * 512;
    const int n = h->adcChannelCount;
    // Durations are divided by the channel count further down, so at least one channel is
    // required.
    if (!fitsInt(total) || !fitsInt(perEpisode) || !fitsInt(display - 511) || n < 1)
        return false;
    h->actualEpisodes = toInt(p(4));
    h->totalSampleCount = qint32(total);
    h->secondSampleInterval = p(6);
    h->operationMode = 5;
    h->secondsPerRun = 0.0f;
    h->preTriggerSamples = 0;
    h->pointsIgnored = 0;
    h->tagSectionBlock = 0;
    h->tagCount = 0;
    h->samplesPerEpisode = qint32(perEpisode);
    h->startDisplayNumber = 1;
    h->finishDisplayNumber = 0;
    // Parameter 73 picks a unit of 512 samples to display: 3 gives samples 1025 to 1536. Zero
    // leaves the range 1 to 0.
    if (p(73) != 0.0f) {
        h->startDisplayNumber = qint32(display - 511);
        h->finishDisplayNumber = qint32(display);
    }
    setAutosample(h, toInt(p(49)));
    h->cellId[0] = h->cellId[1] = h->cellId[2] = 0.0f;
    h->oldAutosampleAdditionalGain = p(18) != 0.0f ? p(18) : 1.0f;
    h->oldAutosampleFilter = p(41);
    h->oldAutosampleADC = toShort(p(96));
    h->trialCount = toInt(p(16));
    h->runsPerTrial = toInt(p(12));
    h->episodesPerRun = toInt(p(13));
    h->firstEpisodeInRun = toShort(p(17));
    h->scopeOutputInterval = p(15);
    h->episodeStartToStart = p(11);
    h->trialStartToStart = 0.0f;
    h->tiledDisplay = 0;
    h->eraseStrategy = toShort(p(69));
    h->displayAverageUpdate = toInt(p(65));
    // A nonzero parameter 19 is stored with its sign turned; otherwise parameter 32 is the source.
    h->triggerSource = p(19) != 0.0f ? toShort(-p(19)) : toShort(p(32));
    h->averageCount = toInt(p(12));
    h->dataSectionBlock = 2;
    convertChannels(p, false, nullptr, adcUnits, h);

    // Needs a pulse length for at least one timer and a nonzero last episode.
    h->timerOutputEnable = (p(42) != 0.0f || p(43) != 0.0f) && p(22) != 0.0f ? 1 : 0;
    h->timerSampleNumber1 = toShort(p(20));
    h->timerSampleNumber2 = toShort(p(23));
    h->timerFirstEpisode = toShort(p(21));
    h->timerLastEpisode = toShort(p(22));
    h->timerPulseSamples1 = toShort(p(42));
    h->timerPulseSamples2 = toShort(p(43));

    h->digitalEnable = 0;
    h->oldWaveformSource = 1;
    h->activeDACChannel = 0;
    h->oldInterEpisodeLevel = toShort(p(50));
    static constexpr OldEpoch epochs[] = {
        {87, 26, 27, 30, 60}, {88, 28, 29, 57, 58}, {89, 44, 45, 46, 81}, {90, 82, 83, 84, 85}};
    // Clears every epoch first, as the old header describes only four.
    for (int e = 0; e < ABF1_EPOCHCOUNT; ++e) {
        h->oldEpochType[e] = 0;
        h->oldEpochInitLevel[e] = 0.0f;
        h->oldEpochLevelIncrement[e] = 0.0f;
        h->oldEpochInitDuration[e] = 0;
        h->oldEpochDurationIncrement[e] = 0;
    }
    for (int e = 0; e < 4; ++e) {
        const OldEpoch &k = epochs[e];
        // The file counts durations over all channels together: 1000 samples with two channels are
        // 500 for each. A remainder is dropped.
        const qint32 duration = toInt(p(k.duration)) / n;
        const qint32 increment = toInt(p(k.durationIncrement)) / n;
        // An epoch that has no duration and never gains one is switched off, whatever type the
        // file gives.
        h->oldEpochType[e] = duration == 0 && increment == 0 ? qint16(0) : toShort(p(k.type));
        h->oldEpochInitLevel[e] = p(k.level);
        h->oldEpochLevelIncrement[e] = p(k.increment);
        h->oldEpochInitDuration[e] = narrowToShort(duration);
        h->oldEpochDurationIncrement[e] = narrowToShort(increment);
    }
    h->digitalHolding = 0;
    h->digitalInterEpisode = 0;
    h->digitalTrainActiveLogic = 1;
    std::memset(h->digitalValue, 0, sizeof h->digitalValue);
    std::memset(h->digitalTrainValue, 0, sizeof h->digitalTrainValue);

    h->oldDACFileScale = 1.0f;
    h->oldDACFileOffset = 0.0f;
    h->oldDACFileEpisodeNumber = 1;
    h->oldDACFileADCNumber = 1;

    h->oldConditEnable = p(34) != 0.0f ? 1 : 0;
    h->oldConditChannel = 0;
    h->oldConditPulseCount = toInt(p(34));
    h->oldBaselineDuration = p(35);
    h->oldBaselineLevel = p(36);
    h->oldStepDuration = p(37);
    h->oldStepLevel = p(38);
    h->oldPostTrainPeriod = p(39);
    h->oldPostTrainLevel = p(40);

    h->oldUserListEnable = p(59) != 0.0f ? 1 : 0;
    // Parameter numbers are shifted by 33, and adding 0.5 before the cut rounds to the nearest: 40
    // becomes 7.
    h->oldUserListParameter = p(59) != 0.0f ? toShort(p(59) - 33.0f + 0.5f) : qint16(0);
    std::memcpy(h->oldUserListText, userList, kUserListSize);

    h->statisticsEnable = p(66) != 0.0f ? 1 : 0;
    const qint32 statsChannel = toInt(p(64));
    // The channel number becomes a bit mask, so channel 3 gives 8. The range test also keeps the
    // shift within the width of the integer.
    h->statisticsChannels = statsChannel >= 0 && statsChannel < ABF1_ADCCOUNT
        ? narrowToShort(qint32(1u << statsChannel))
        : qint16(0);
    const qint32 mode = toInt(p(66));
    // Modes 5 and 6 have codes of their own, -1 and 0. ClampexToV5_2 raises older modes 3 and 4 to
    // these numbers.
    const qint16 searchMode = mode == 5 ? qint16(-1) : mode == 6 ? qint16(0) : narrowToShort(mode);
    for (int r = 0; r < ABF1_STATSREGIONCOUNT; ++r) {
        h->regionSearchMode[r] = searchMode;
        h->regionStart[r] = 0;
        h->regionEnd[r] = 0;
    }
    for (int c = 0; c < ABF1_ADCCOUNT; ++c)
        h->statisticsPolarity[c] = p(67) < 0.0f ? -1 : 1;
    h->statisticsBaseline = toShort(p(71));
    // Zero or negative smoothing becomes 1.
    h->statisticsSmoothing = narrowToShort(std::max(1, toInt(p(68))));

    // Clears all fields from arithmeticEnable up to arithmeticOperator, so it depends on their
    // order in the struct; a field added between them is cleared too.
    const std::size_t arithmeticStart = offsetof(ABFFileHeader1, arithmeticEnable);
    std::memset(reinterpret_cast<char *>(h) + arithmeticStart, 0,
                offsetof(ABFFileHeader1, arithmeticOperator) - arithmeticStart);
    std::memcpy(h->arithmeticOperator, "+ ", 2);
    h->arithmeticK5 = 0.0f;
    h->arithmeticK6 = 0.0f;
    h->arithmeticExpression = 0;

    const float leak = p(91);
    h->oldLeakEnable = leak != 0.0f ? 1 : 0;
    // One parameter holds both facts: its size is the pulse count and its sign the polarity. -4
    // gives four pulses and polarity 1, while 4 gives four pulses and polarity -1.
    h->leakPulseCount = leak != 0.0f ? toShort(std::fabs(leak)) : qint16(1);
    h->oldLeakPolarity = leak < 0.0f ? 1 : -1;
    h->leakPosition = 0;
    h->oldLeakADC = toShort(p(92));
    h->oldLeakHoldingLevel = p(93);
    h->leakSettlingTime = p(94);
    float interpulse = p(95);
    // Adds the length of an episode to a positive interval. When there are two sample intervals,
    // half the samples count at each: 1000 samples at 10 and 30 add (30 + 10) * 1000 * 0.5 / 1000
    // = 20.
    if (p(95) > 0.0f) {
        const float first = h->firstSampleInterval;
        const float second = h->secondSampleInterval;
        const float samples = float(h->samplesPerEpisode);
        interpulse += (second != 0.0f ? (second + first) * samples * 0.5f : samples * first)
            / 1000.0f;
    }
    h->leakInterpulse = interpulse;
    return true;
}

// Errors of the conversions: a block that could not be read, or a header that failed to convert.
int FetchexConvert(QFile &file, ABFFileHeader1 *h, Params p, const char *comment,
                   const char *textBlock)
{
    char names[kNamesSize];
    char adcUnits[kADCUnitsSize];
    char dacUnits[kDACUnitsSize];
    // Blanks remain wherever the file supplies no text, such as the units of every output channel
    // but the first.
    std::memset(names, ' ', sizeof names);
    std::memset(adcUnits, ' ', sizeof adcUnits);
    std::memset(dacUnits, ' ', sizeof dacUnits);
    std::memcpy(dacUnits, textBlock + 16, 8);

    // Files before 5.1 are raised to the newer layout in memory. Later ones have channel names and
    // per-channel values of their own to read.
    if (ABFH1_VersionThousandths(p(9)) < 5100) {
        if (!FetchexToV5_3(p.values))
            return ABF1_EINVALIDFILE;
        GetOldADCUnits(textBlock, adcUnits);
    } else {
        if (!readAt(file, kNamesOffset, names, kNamesSize) || !ReadADCInfo(file, p, adcUnits))
            return ABF1_EHEADERREAD;
        // Parameter 23 is the block of the tag section, which opens with a 16-bit count. The count
        // goes into parameter 26, from which FetchexToABF1_x takes it.
        if (p(23) >= 3.0f) {
            uchar count[2];
            if (!readAt(file, qint64(toInt(p(23))) * ABF1_BLOCKSIZE, count, 2))
                return ABF1_EHEADERREAD;
            p(26) = float(qFromLittleEndian<qint16>(count));
        }
    }
    return FetchexToABF1_x(p, adcUnits, dacUnits, names, comment, h) ? 0 : ABF1_EINVALIDFILE;
}

int ClampexConvert(QFile &file, ABFFileHeader1 *h, Params p, const char *comment,
                   const char *textBlock)
{
    char adcUnits[kADCUnitsSize];
    char dacUnits[kDACUnitsSize];
    char userList[kUserListSize];
    std::memset(adcUnits, ' ', sizeof adcUnits);
    std::memset(dacUnits, ' ', sizeof dacUnits);
    std::memset(userList, ' ', sizeof userList);
    std::memcpy(dacUnits, textBlock + 16, 8);

    const int version = ABFH1_VersionThousandths(p(9));
    bool read = false;
    if (version >= 5000) {
        // Versions 5.0 and 5.1 get fixed autosample settings in place of what the file has there;
        // code 3 in parameter 49 means off.
        if (version < 5200) {
            p(18) = 1.0f;
            p(41) = 100000.0f;
            p(49) = 3.0f;
            p(50) = 0.0f;
            p(52) = 0.0f;
        } else if (p(49) == 3.0f) {
            p(18) = 1.0f;
            p(41) = 100000.0f;
        }
        // Parameters 81 to 96 end at byte 640, where the per-channel values begin.
        read = readAt(file, kUserListOffset, userList, kUserListSize)
            && readAt(file, kParams81Offset, &p(81), 16 * sizeof(float))
            && ReadADCInfo(file, p, adcUnits);
    } else {
        // Must run before ClampexToABF1_x, which expects the newer meaning of the parameters it
        // rewrites.
        ClampexToV5_2(p.values);
        GetOldADCUnits(textBlock, adcUnits);
        read = readAt(file, kUserListOffset, userList, kUserListSize);
    }
    if (!read)
        return ABF1_EHEADERREAD;
    return ClampexToABF1_x(p, adcUnits, dacUnits, userList, comment, h) ? 0 : ABF1_EINVALIDFILE;
}

// Cuts a truncated file to the samples, and in episodic modes to the whole episodes, present.
bool repairSampleCount(ABFFileHeader1 *h, qint64 fileSize)
{
    const bool continuous = h->operationMode == 1 || h->operationMode == 3;
    // The episode length is a divisor below.
    if (!continuous && h->samplesPerEpisode <= 0)
        return false;
    // What remains after the data's start and eight bytes per synch entry, at two bytes a sample.
    // With 512-byte blocks, a 10240-byte file with data at block 2 and eight synch entries has
    // room for 4576 samples; at 1024 per episode that leaves four whole episodes, 4096 samples.
    qint64 present = (fileSize - qint64(h->dataSectionBlock) * ABF1_BLOCKSIZE
                      - qint64(h->synchArraySize) * 8)
        / 2;
    present = std::max<qint64>(present, 0);
    // The count is only ever lowered; surplus bytes in the file don't raise it.
    if (present >= h->totalSampleCount)
        return true;
    if (!continuous) {
        const qint64 episodes = present / h->samplesPerEpisode;
        h->actualEpisodes = qint32(episodes);
        if (h->synchArraySize > 0)
            h->synchArraySize = qint32(episodes);
        present = episodes * h->samplesPerEpisode;
    }
    h->totalSampleCount = qint32(present);
    return true;
}

bool plausible(float x, int largestExponent)
{
    if (!std::isfinite(x))
        return false;
    // frexp gives a fraction from 0.5 up to 1, so a limit of 4 admits magnitudes below 16.
    int exponent = 0;
    std::frexp(x, &exponent);
    return exponent <= largestExponent;
}

} // namespace

void convertMSBtoIeee(const float *src, float *dst)
{
    quint32 word = 0;
    std::memcpy(&word, src, sizeof word);
    // The exponent fills the top byte, with the sign in bit 23 below it, and is biased by two more
    // than in IEEE. 0x81000000 has exponent 129, becomes 127 and so reads 1.0. Exponents 0 and 1
    // give zero. The word is copied out first, so src and dst may be the same.
    const quint32 exponent = word >> 24;
    quint32 ieee = 0;
    if (exponent >= 2)
        ieee = ((word >> 23) & 1u) << 31 | (exponent - 2) << 23 | (word & 0x7FFFFFu);
    std::memcpy(dst, &ieee, sizeof ieee);
}

bool FetchexToV5_3(float *parameters)
{
    const Params p {parameters};
    if (p(15) == 1.0f)
        p(15) = 2.0f;
    // Comes after the change of parameter 15 above, so that the zero set here stands and
    // FetchexToABF1_x chooses mode 1.
    if (p(23) == -1.0f) {
        p(23) = 0.0f;
        p(15) = 0.0f;
    }
    // The default goes in before the scaling, so a missing factor ends up as 1000.
    if (p(33) == 0.0f)
        p(33) = 1.0f;
    p(33) *= 1000.0f;
    for (int c = 0; c < ABF1_ADCCOUNT; ++c) {
        p(113 + c) = 1.0f;
        p(129 + c) = 1.0f;
    }
    if (p(49) != 0.0f)
        p(113) = p(128) = p(49) / 1000.0f;
    p(32) = 0.0f;
    if (p(61) != 0.0f) {
        p(129) = p(144) = p(61);
        p(61) = 0.0f;
    }
    p(145) = p(160) = p(62);
    // Turns a sample count into units of 512, as FetchexToABF1_x expects: 2048 becomes 4. Zero, or
    // a count that is no whole multiple, rejects the file.
    const float samples = p(12);
    if (!(samples != 0.0f && std::fmod(samples, 512.0f) == 0.0f))
        return false;
    p(12) = samples / 512.0f;
    if (p(53) == 0.0f)
        p(53) = 10.0f;
    if (p(54) == 0.0f)
        p(54) = 10.0f;
    if (p(55) == 0.0f)
        p(55) = 12.0f;
    if (p(56) == 0.0f)
        p(56) = 12.0f;
    // FetchexToABF1_x subtracts this from the sample count, so an old value must not remain.
    p(50) = 0.0f;
    return true;
}

void ClampexToV5_2(float *parameters)
{
    const Params p {parameters};
    // Parameter 24 counts units of 512 samples, so an episode has at least 512.
    for (int k : {12, 13, 24})
        if (p(k) < 1.0f)
            p(k) = 1.0f;
    for (int k : {16, 17})
        if (p(k) == 0.0f)
            p(k) = 1.0f;
    p(33) *= 1000.0f;
    // Parameter 48 holds the highest channel number: 0 means one channel, 3 means four.
    p(2) = std::max(1.0f, p(48) + 1.0f);
    for (int k : {42, 43})
        if (p(k) == 0.0f)
            p(k) = 10.0f;
    for (int c = 0; c < ABF1_ADCCOUNT; ++c) {
        p(113 + c) = 1.0f;
        p(129 + c) = 1.0f;
    }
    if (p(49) != 0.0f)
        p(113) = p(128) = p(49) / 1000.0f;
    if (p(50) != 0.0f)
        p(114) = p(127) = p(50) / 1000.0f;
    if (p(61) != 0.0f)
        p(129) = p(144) = p(61);
    p(145) = p(160) = p(62);
    if (p(63) != 0.0f)
        p(130) = p(143) = p(63);
    // Parameters 49, 50 and 64 get new meanings further down, so their old values must be used up
    // by here.
    p(146) = p(159) = p(64);
    for (int k : {53, 54})
        if (p(k) == 0.0f)
            p(k) = 10.0f;
    for (int k : {55, 56})
        if (p(k) == 0.0f)
            p(k) = 12.0f;

    // Read before parameter 18 becomes the autosample gain below.
    const float mode = p(18);
    if (mode == 2.0f) {
        // Has to be zero before the sum below uses it.
        p(46) = 0.0f;
        p(81) = 0.0f;
    }
    if (mode == 2.0f || mode == 4.0f) {
        // With parameter 24 at 2, 30 at 300 and 46 at 200 this is 1000 - 500 = 500.
        p(57) = 500.0f * p(24) - (p(30) + p(46));
        // Parameters 87 to 90 are the types of the four epochs in ClampexToABF1_x.
        for (int k = 87; k <= 90; ++k)
            p(k) = 1.0f;
        p(84) = p(85) = 0.0f;
    } else if (mode == 5.0f) {
        for (int k = 87; k <= 90; ++k)
            p(k) = 2.0f;
    } else if (mode == 6.0f) {
        // Takes the level from parameter 32 before that is cleared below. A single epoch of type 2
        // then spans 500 samples for each unit of parameter 24.
        p(26) = p(32);
        p(27) = 0.0f;
        p(30) = 500.0f * p(24);
        p(60) = 0.0f;
        p(87) = 2.0f;
        p(57) = p(46) = p(84) = 0.0f;
    } else {
        p(30) = 500.0f * p(24);
        p(87) = 0.0f;
    }

    p(32) = 0.0f;
    p(18) = 1.0f;
    p(41) = 100000.0f;
    p(49) = 3.0f;
    p(50) = 0.0f;
    p(52) = 0.0f;
    if (p(66) != 0.0f) {
        // Makes room for two newer modes: 3 becomes 5 and 4 becomes 6, while 1 stays.
        if (p(66) >= 2.0f)
            p(66) += 2.0f;
        // Relies on the channel count computed above: with exactly two channels the statistics use
        // channel 1, otherwise channel 0.
        p(64) = p(2) == 2.0f ? 1.0f : 0.0f;
    }
    // A zero in parameter 91 turns leak subtraction off.
    for (int k = 91; k <= 95; ++k)
        p(k) = 0.0f;
}

bool OLDH_GetFileVersion(QFile &file, unsigned *kind, float *version, bool *msBinary)
{
    char head[40];
    if (!readAt(file, 0, head, sizeof head))
        return false;
    // The outputs are set only when the file is recognized; on false they keep their values.
    if (std::memcmp(head, "ABF ", 4) == 0) {
        *kind = ABF1_ABFFILE;
        std::memcpy(version, head + 4, sizeof(float));
        *msBinary = false;
        return true;
    }
    if (std::memcmp(head, "ATF", 3) == 0)
        return false;

    float values[10];
    std::memcpy(values, head, sizeof values);
    const Params p {values};
    // Applied to the raw words, before their float format is known.
    if (!plausible(p(1), 4) || !plausible(p(9), 4) || !plausible(p(2), 4) || !plausible(p(3), 50))
        return false;
    // Microsoft's format keeps the exponent in the top byte, whose highest bit IEEE reads as the
    // sign. Its 1.0, 0x81000000, therefore looks negative here, though neither parameter is
    // negative in a valid header.
    const bool msb = p(1) < 0.0f || p(9) < 0.0f;
    if (msb)
        for (float &value : values)
            convertMSBtoIeee(&value, &value);
    // A missing kind counts as FETCHEX.
    if (p(1) == 0.0f)
        p(1) = 10.0f;
    unsigned found = 0;
    if (p(1) == 1.0f)
        found = ABF1_CLAMPEX;
    else if (p(1) == 10.0f)
        found = ABF1_FETCHEX;
    else
        return false;
    if (!(p(2) >= 1.0f && p(2) <= 16.0f) || !(p(3) >= 0.0f) || !(p(9) >= 0.0f && p(9) <= 10.0f))
        return false;
    *kind = found;
    *version = p(9);
    *msBinary = msb;
    return true;
}

bool OLDH_ReadOldHeader(QFile &file, unsigned kind, int msBinary, ABFFileHeader1 *header,
                        long fileSize, int *error)
{
    // error may be null when the caller doesn't want the reason.
    auto fail = [error](int code) {
        if (error)
            *error = code;
        return false;
    };

    // Starts at zero, because the file's opening part supplies only the first OLDH_FILEPARAMETERS;
    // the converters read or set some of the rest.
    float values[OLDH_PARAMETERCOUNT] = {};
    const Params p {values};
    if (!readAt(file, 0, values, OLDH_FILEPARAMETERS * sizeof(float)))
        return fail(ABF1_EHEADERREAD);
    if (msBinary)
        for (int k = 0; k < OLDH_FILEPARAMETERS; ++k)
            convertMSBtoIeee(&values[k], &values[k]);

    char comment[kCommentSize];
    char textBlock[kTextBlockSize];
    // Both texts directly follow the parameters, so they are read in this order from where readAt
    // left the file.
    if (file.read(comment, kCommentSize) != kCommentSize
        || file.read(textBlock, kTextBlockSize) != kTextBlockSize)
        return fail(ABF1_EHEADERREAD);

    const int result = kind == ABF1_FETCHEX ? FetchexConvert(file, header, p, comment, textBlock)
                                            : ClampexConvert(file, header, p, comment, textBlock);
    if (result != 0)
        return fail(result);
    // Set after the conversion, since the converters initialize the header first.
    header->fileType = qint16(kind);
    header->msBinaryFormat = msBinary ? 1 : 0;

    // Uses the data block, synch size and mode the converter has filled in, so it can't come
    // earlier.
    if (!repairSampleCount(header, fileSize))
        return fail(ABF1_EINVALIDFILE);
    OLDH_ABFtoABF15(header);
    OLDH_ABFtoCurrentVersion(header);
    return true;
}
