/*
 * Reads the front of an ABF 1.x file into a record of the 1.84 layout, and writes, fills or
 * interprets such a record. ABFH1_ParamReader finds the file kind, passes older kinds to
 * OLDH_ReadOldHeader, and for ABF files reads raw bytes, repairs the ranges, upgrades by version
 * and then normalises the fields. That order matters: the upgrade steps look at the stored version
 * and file type, and finalRepairs overwrites the file type. The remaining functions work on a
 * record or on plain bytes and keep no state between calls.
 */
#include "graph-import/ABFHeader.h"

#include "data/Rounding.h"
#include "graph-import/PClampHeaders.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kCurrentVersion = 1.84f;
constexpr int kCurrentThousandths = 1840;

// Every element of a record array to one value; the array may be misaligned.
template <typename T>
void fillField(void *dst, std::size_t bytes, T value)
{
    // The step is the size of the value's type, so it must match the element type: a plain int 10
    // in a qint16 array would write 10, 0, 10, 0. Hence the casts at the calls.
    for (std::size_t k = 0; k + sizeof value <= bytes; k += sizeof value)
        std::memcpy(static_cast<char *>(dst) + k, &value, sizeof value);
}

void setFilled(char *dst, int width, char fill)
{
    std::memset(dst, fill, std::size_t(width));
}

// Applied to the bytes as read, before the upgrade. A range near zero would make the count factor
// vanish, so it becomes 10, and a synch array needs both a size and a block or counts as absent.
void readRepairs(ABFFileHeader1 *h)
{
    if (h->synchArraySize < 1 || h->synchArrayBlock < 1) {
        h->synchArraySize = 0;
        h->synchArrayBlock = 0;
    }
    if (h->adcRange <= 1e-10f)
        h->adcRange = 10.0f;
    if (h->dacRange <= 1e-10f)
        h->dacRange = 10.0f;
}

// Brings a read record to one normal form after the upgrade. It has to come last because it sets
// fileType to ABF, which OLDH_ABFtoCurrentVersion uses to tell converted files.
void finalRepairs(ABFFileHeader1 *h)
{
    h->headerVersion = kCurrentVersion;
    h->headerLength = ABF1_HEADERSIZE;
    h->fileType = ABF1_ABFFILE;
    h->msBinaryFormat = 0;

    if (h->trialTriggerSource != -2 && h->trialTriggerSource != -3)
        h->trialTriggerSource = -1;
    // Written as a negation so that NaN also gets the default.
    if (!(h->averageWeighting >= 0.001f))
        h->averageWeighting = 0.1f;
    for (int w = 0; w < ABF1_WAVEFORMCOUNT; ++w) {
        if (h->leakPolarity[w] == 0)
            h->leakPolarity[w] = 1;
        if (h->dacFileEpisodeNumber[w] == -1)
            h->dacFileEpisodeNumber[w] = 0;
        if (h->waveformEnable[w] == 0 && h->waveformSource[w] == 0)
            h->waveformSource[w] = 1;
    }
    if (h->statisticsSmoothing < 1)
        h->statisticsSmoothing = 1;
    if (h->levelHysteresis == 0 && h->timeHysteresis == 0) {
        h->levelHysteresis = 64;
        h->timeHysteresis = 1;
    }
    // strchr also matches the terminating zero, so an operator byte of 0 would pass as found; the
    // second test catches it.
    if (std::strchr("+-*/", h->arithmeticOperator[0]) == nullptr
        || h->arithmeticOperator[0] == '\0') {
        h->arithmeticOperator[0] = '+';
        h->arithmeticOperator[1] = ' ';
    }
    if (h->arithmeticExpression > 1)
        h->arithmeticExpression = 0;
    h->startDate = qint32(ABFU_FixFileStartDate(h->startDate));
}

// The autosample instrument becomes the telegraph of its ADC channel.
void copyAutosampleToTelegraph(ABFFileHeader1 *h)
{
    // The number comes from the file, so one outside the telegraph arrays is ignored.
    const int n = h->oldAutosampleADC;
    if (n < 0 || n >= ABF1_ADCCOUNT)
        return;
    h->telegraphEnable[n] = h->oldAutosampleEnable;
    h->telegraphInstrument[n] = h->oldAutosampleInstrument;
    h->telegraphAdditionalGain[n] = h->oldAutosampleAdditionalGain;
    h->telegraphFilter[n] = h->oldAutosampleFilter;
    h->telegraphMembraneCapacitance[n] = h->oldAutosampleMembraneCapacitance;
}

// Single-waveform fields of the layout before 1.6 move to the per-channel fields.
void upgradeTo16(ABFFileHeader1 *h)
{
    // The old layout describes one DAC; only channels 0 and 1 have a row in the new tables, and
    // for another active channel those rows stay as read.
    const int a = h->activeDACChannel;
    const bool activeInTable = a == 0 || a == 1;
    if (activeInTable) {
        const int other = 1 - a;
        h->dacFileBlock[a] = h->oldDACFileBlock;
        h->dacFileEpisodes[a] = h->oldDACFileEpisodes;
        // The old source doubles as the on switch: source 2 gives enable 1 and source 2, source 0
        // gives enable 0 and source 0.
        h->waveformEnable[a] = h->oldWaveformSource != 0 ? 1 : 0;
        h->waveformSource[a] = h->oldWaveformSource;
        h->waveformSource[other] = 1;
        h->interEpisodeLevel[a] = h->oldInterEpisodeLevel;
        for (int e = 0; e < ABF1_EPOCHCOUNT; ++e) {
            h->epochType[a][e] = h->oldEpochType[e];
            h->epochInitLevel[a][e] = h->oldEpochInitLevel[e];
            h->epochLevelIncrement[a][e] = h->oldEpochLevelIncrement[e];
            h->epochInitDuration[a][e] = h->oldEpochInitDuration[e];
            h->epochDurationIncrement[a][e] = h->oldEpochDurationIncrement[e];
        }
        h->dacFileScale[a] = h->oldDACFileScale;
        h->dacFileOffset[a] = h->oldDACFileOffset;
        h->dacFileEpisodeNumber[a] = h->oldDACFileEpisodeNumber;
        h->dacFileADCNumber[a] = h->oldDACFileADCNumber;
        // The old path has 84 bytes and the new row 256; the bytes behind it are untouched, which
        // means zero in a pre-1.6 record from ABFH1_ParamReader.
        std::memcpy(h->dacFilePath[a], h->oldDACFilePath, sizeof h->oldDACFilePath);
        std::memset(h->dacFilePath[other], 0, sizeof h->oldDACFilePath);
    }

    copyAutosampleToTelegraph(h);

    if (activeInTable) {
        // The conditioning train has its own channel number and moves only when it belongs to the
        // active DAC.
        if (a == h->oldConditChannel) {
            h->conditEnable[a] = h->oldConditEnable;
            h->conditPulseCount[a] = h->oldConditPulseCount;
            h->baselineDuration[a] = h->oldBaselineDuration;
            h->baselineLevel[a] = h->oldBaselineLevel;
            h->stepDuration[a] = h->oldStepDuration;
            h->stepLevel[a] = h->oldStepLevel;
            h->postTrainLevel[a] = h->oldPostTrainLevel;
        }
        h->leakEnable[a] = h->oldLeakEnable;
        h->leakPolarity[a] = h->oldLeakPolarity;
        h->leakHoldingLevel[a] = h->oldLeakHoldingLevel;
        h->leakADCSequence[a][0] = char(h->oldLeakADC);
        h->userListEnable[a] = h->oldUserListEnable;
        h->userListParameter[a] = h->oldUserListParameter;
        std::memcpy(h->userListText[a], h->oldUserListText, sizeof h->oldUserListText);
    }

    // These fields lie past the 2048 bytes of an old header and so would stay 0; a factor of 1 and
    // an offset of 0 are the neutral calibration.
    fillField(h->dacCalibrationFactor, sizeof h->dacCalibrationFactor, 1.0f);
    fillField(h->dacCalibrationOffset, sizeof h->dacCalibrationOffset, 0.0f);

    // Blanks first, then the 56 old bytes on top, which leaves 72 blanks at the end.
    setFilled(h->fileComment, int(sizeof h->fileComment), ' ');
    std::memcpy(h->fileComment, h->oldFileComment, sizeof h->oldFileComment);
    h->startDate = qint32(ABFU_FixFileStartDate(h->startDate));
    h->commentsEnable = h->manualInfoStrategy != 0 ? 1 : 0;
    h->autoAnalyseEnable = 1;
}

// The single peak measurement before 1.7 becomes the statistics regions.
void upgradeTo17(ABFFileHeader1 *h)
{
    // One measurement becomes eight equal regions, with 10 and 90 percent as the rise and decay
    // limits.
    fillField(h->measurementsPerRegion, sizeof h->measurementsPerRegion, h->oldPeakMeasurements);
    fillField(h->riseBottomPercent, sizeof h->riseBottomPercent, qint16(10));
    fillField(h->riseTopPercent, sizeof h->riseTopPercent, qint16(90));
    fillField(h->decayBottomPercent, sizeof h->decayBottomPercent, qint16(10));
    fillField(h->decayTopPercent, sizeof h->decayTopPercent, qint16(90));
    h->statisticsEnable = h->oldPeakEnable;
    h->statisticsSmoothing = h->oldPeakSmoothing;
    h->statisticsBaseline = h->oldPeakBaseline;
    h->statisticsBaselineStart = h->oldPeakBaselineStart;
    h->statisticsBaselineEnd = h->oldPeakBaselineEnd;
    fillField(h->statisticsPolarity, sizeof h->statisticsPolarity, h->oldPeakPolarity);
    const int adc = h->oldPeakADC;
    // ADC numbers become bits: 3 gives 8. An ADC outside 0 to 15 selects no channel, and ADC 15
    // needs the sign bit of the 16-bit field, hence the unsigned shift and the narrowing.
    h->statisticsChannels
        = adc >= 0 && adc < ABF1_ADCCOUNT ? narrowToShort(qint32(1u << adc)) : qint16(0);
    fillField(h->regionSearchMode, sizeof h->regionSearchMode, h->oldPeakSearchMode);
    fillField(h->regionStart, sizeof h->regionStart, h->oldPeakSearchStart);
    fillField(h->regionEnd, sizeof h->regionEnd, h->oldPeakSearchEnd);
    h->searchRegionFlags = 1;
    h->selectedRegion = 0;
    // Needed for files from 1.6 up to 1.7, which skip upgradeTo16; for older ones it repeats the
    // same copy.
    copyAutosampleToTelegraph(h);
}

void setInputNames(ABFFileHeader1 *h)
{
    for (int k = 0; k < 2; ++k) {
        std::memset(h->inputName[k], 0, sizeof h->inputName[k]);
        std::snprintf(h->inputName[k], sizeof h->inputName[k], "IN #%d", k);
        h->inputFlags[k] = 0;
    }
}

// "AI #%-8d" cut to 10 characters: the number, then blanks.
void setNumberedName(char *dst, int width, const char *prefix, int number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%-8d", prefix, number);
    ABFU_SetABFString(dst, text, width);
}

} // namespace

int ABFH1_VersionThousandths(float version)
{
    // 1.76f is slightly below 1.76, so the product is about 1759.99999; rounding gives 1760 where
    // truncation would give 1759.
    return roundToInt(double(version) * 1000.0);
}

// Fills a record with the defaults of a new gap-free recording of one channel. Clearing comes
// first, so a field without a line below is 0.
void ABFH1_Initialize(ABFFileHeader1 *h)
{
    std::memset(h, 0, sizeof *h);
    std::memcpy(h->signature, "ABF ", 4);
    h->fileVersion = kCurrentVersion;
    h->operationMode = 3;
    h->headerVersion = kCurrentVersion;
    h->fileType = ABF1_ABFFILE;
    h->dataSectionBlock = 12;
    h->adcChannelCount = 1;
    h->firstSampleInterval = 100.0f;
    h->samplesPerEpisode = 512;
    h->preTriggerSamples = 16;
    h->episodesPerRun = 1;
    h->autoTriggerStrategy = 1;
    h->drawingStrategy = 1;
    h->tiledDisplay = 1;
    h->eraseStrategy = 1;
    h->dataDisplayMode = 1;
    h->calculationPeriod = 10;
    h->samplesPerTrace = 16384;
    h->multiColor = 1;
    h->statisticsPeriod = 1.0f;
    h->statisticsMeasurements = 5;
    h->adcRange = 10.24f;
    h->dacRange = 10.24f;
    h->adcResolution = 32768;
    h->dacResolution = 32768;
    h->experimentType = 2;
    setFilled(h->creatorInfo, int(sizeof h->creatorInfo), ' ');

    for (int c = 0; c < ABF1_ADCCOUNT; ++c) {
        h->channelMap[c] = qint16(c);
        h->samplingSequence[c] = c == 0 ? 0 : -1;
        setNumberedName(h->adcChannelName[c], 10, "AI #", c);
        ABFU_SetABFString(h->adcUnits[c], "pA", 8);
    }
    fillField(h->adcProgrammableGain, sizeof h->adcProgrammableGain, 1.0f);
    fillField(h->displayAmplification, sizeof h->displayAmplification, 1.0f);
    // With the other defaults one count is 10.24 / 0.1 / 32768 = 0.003125 pA.
    fillField(h->instrumentScaleFactor, sizeof h->instrumentScaleFactor, 0.1f);
    fillField(h->signalGain, sizeof h->signalGain, 1.0f);
    fillField(h->signalLowpassFilter, sizeof h->signalLowpassFilter, 100000.0f);
    for (int d = 0; d < ABF1_DACCOUNT; ++d) {
        setNumberedName(h->dacChannelName[d], 10, "AO #", d);
        ABFU_SetABFString(h->dacUnits[d], "mV", 8);
    }
    fillField(h->dacScaleFactor, sizeof h->dacScaleFactor, 20.0f);

    setFilled(h->oldUserListText, int(sizeof h->oldUserListText), ' ');
    h->arithmeticUpperLimit = 100.0f;
    h->arithmeticLowerLimit = -100.0f;
    h->arithmeticK1 = 1.0f;
    h->arithmeticK3 = 1.0f;
    std::memcpy(h->arithmeticOperator, "+ ", 2);
    setFilled(h->arithmeticUnits, int(sizeof h->arithmeticUnits), ' ');
    h->leakPulseCount = 4;
    h->leakSettlingTime = 100.0f;
    fillField(h->bellLocation, sizeof h->bellLocation, qint16(1));
    fillField(h->bellRepetitions, sizeof h->bellRepetitions, qint16(1));
    h->levelHysteresis = 64;
    h->timeHysteresis = 1;
    h->averageWeighting = 0.1f;
    h->trialTriggerSource = -1;
    h->externalTagType = 2;
    // With the signature and header version this marks the record as full-size, so it can be
    // passed to ABFH1_ParamReader as it is.
    h->headerLength = ABF1_HEADERSIZE;

    fillField(h->dacCalibrationFactor, sizeof h->dacCalibrationFactor, 1.0f);
    h->digitalTrainActiveLogic = 1;
    fillField(h->dacFileScale, sizeof h->dacFileScale, 1.0f);
    setFilled(&h->dacFilePath[0][0], int(sizeof h->dacFilePath), ' ');
    fillField(h->postTrainPeriod, sizeof h->postTrainPeriod, 10.0f);
    setFilled(&h->userListText[0][0], int(sizeof h->userListText), ' ');
    fillField(h->leakPolarity, sizeof h->leakPolarity, qint16(1));
    fillField(h->telegraphAdditionalGain, sizeof h->telegraphAdditionalGain, 1.0f);
    fillField(h->telegraphFilter, sizeof h->telegraphFilter, 100000.0f);
    h->autoAnalyseEnable = 1;
    setFilled(h->fileComment, int(sizeof h->fileComment), ' ');
    setFilled(h->modifierInfo, int(sizeof h->modifierInfo), ' ');
    h->searchRegionFlags = 1;
    h->statisticsSmoothing = 1;
    h->statisticsBaseline = -3;
    fillField(h->measurementsPerRegion, sizeof h->measurementsPerRegion, qint32(3));
    fillField(h->riseBottomPercent, sizeof h->riseBottomPercent, qint16(10));
    fillField(h->riseTopPercent, sizeof h->riseTopPercent, qint16(90));
    fillField(h->decayBottomPercent, sizeof h->decayBottomPercent, qint16(10));
    fillField(h->decayTopPercent, sizeof h->decayTopPercent, qint16(90));
    fillField(h->regionSearchMode, sizeof h->regionSearchMode, qint16(-2));
    setInputNames(h);
    fillField(h->postProcessLowpassFilter, sizeof h->postProcessLowpassFilter, 100000.0f);
}

bool ABFH1_ParamReader(QFile &file, ABFFileHeader1 *header, int *error)
{
    auto fail = [error](int code) {
        if (error)
            *error = code;
        return false;
    };

    unsigned kind = 0;
    float version = 0.0f;
    bool msBinary = false;
    if (!OLDH_GetFileVersion(file, &kind, &version, &msBinary))
        return fail(ABF1_EUNKNOWNFILETYPE);

    const qint64 fileSize = file.size();
    if (!file.seek(0))
        return fail(ABF1_EHEADERREAD);
    // Fetchex and Clampex files are filled in by OLDH_ReadOldHeader; the repairs and upgrade calls
    // below don't run for them here.
    if (kind != ABF1_ABFFILE)
        return OLDH_ReadOldHeader(file, kind, msBinary ? 1 : 0, header, long(fileSize), error);

    const int thousandths = ABFH1_VersionThousandths(version);
    if (thousandths < 1000 || thousandths >= 2000)
        return fail(ABF1_EINVALIDFILE);

    // Must be evaluated before the memset, which wipes the three marks it looks at.
    const bool fullRecord = std::memcmp(header->signature, "ABF ", 4) == 0
        && ABFH1_VersionThousandths(header->headerVersion) == kCurrentThousandths
        && header->headerLength == ABF1_HEADERSIZE;
    const qint64 capacity = fullRecord ? ABF1_HEADERSIZE : ABF1_OLDHEADERSIZE;
    // A 1.5 file is read as 2048 bytes whatever the record announces; a 1.83 file gets 6144 bytes
    // with the marks and 2048 without.
    const qint64 readLength = thousandths < 1600 ? ABF1_OLDHEADERSIZE : capacity;

    std::memset(header, 0, sizeof *header);
    const qint64 got = file.read(reinterpret_cast<char *>(header), readLength);
    // Runs before the length check, so the ranges are repaired even when a short read makes the
    // call fail.
    readRepairs(header);
    if (got != readLength)
        return fail(ABF1_EHEADERREAD);

    if (ABFH1_VersionThousandths(header->fileVersion) < kCurrentThousandths)
        OLDH_ABFtoCurrentVersion(header);
    finalRepairs(header);
    return true;
}

// Changes the caller's record as well: signature, versions, file type and perhaps header length
// are set in place before the bytes go out.
bool ABFH1_ParamWriter(QFileDevice &file, ABFFileHeader1 *header, int *error)
{
    std::memcpy(header->signature, "ABF ", 4);
    header->fileVersion = kCurrentVersion;
    header->headerVersion = kCurrentVersion;
    header->fileType = ABF1_ABFFILE;
    header->msBinaryFormat = 0;
    // Keeps the header from running over the samples: with the data at block 4 at most 2048 bytes
    // are written. Block 0 leaves the length alone.
    if (header->dataSectionBlock > 0)
        header->headerLength = qint32(std::min<qint64>(
            header->headerLength, qint64(header->dataSectionBlock) * ABF1_BLOCKSIZE));

    // Never more than the record holds.
    const qint64 length = std::clamp<qint64>(header->headerLength, 0, ABF1_HEADERSIZE);
    // Flushing is part of the test, so an error that shows only when buffers are emptied is
    // reported too.
    const bool written = file.seek(0)
        && file.write(reinterpret_cast<const char *>(header), length) == length && file.flush();
    if (!written) {
        if (error)
            *error = ABF1_EHEADERWRITE;
        return false;
    }
    return true;
}

double GetSampleInterval(const ABFFileHeader1 *header, int which)
{
    float interval = 0.0f;
    if (which == 1)
        interval = header->firstSampleInterval;
    else if (which == 2)
        interval = header->secondSampleInterval;
    else
        return 0.0;
    const int channels = std::max<int>(header->adcChannelCount, 1);
    // The adjustment works on the interval per channel: 33.33 µs with 3 channels gives 999.9
    // tenths, rounded to 1000, so the result is 33.3333.
    const double tenths = double(interval) * channels * 10.0;
    return double(truncateToInt(tenths + 0.5)) / (channels * 10.0);
}

double ABFH1_GetFirstSampleInterval(const ABFFileHeader1 *header)
{
    return GetSampleInterval(header, 1);
}

double ABFH1_GetSecondSampleInterval(const ABFFileHeader1 *header)
{
    return GetSampleInterval(header, 2);
}

bool ABFH1_GetADCtoUUFactors(const ABFFileHeader1 *h, int c, float *factor, float *shift)
{
    if (c < 0 || c >= ABF1_ADCCOUNT) {
        *factor = 1.0f;
        *shift = 0.0f;
        return false;
    }
    // The gains multiply to volts per user unit: a scale of 0.01 with a telegraph gain of 10 gives
    // 0.1.
    float gain = h->instrumentScaleFactor[c] * h->adcProgrammableGain[c];
    if (h->signalType != 0)
        gain *= h->signalGain[c];
    if (h->telegraphEnable[c] != 0)
        gain *= h->telegraphAdditionalGain[c];
    if (gain == 0.0f)
        gain = 1.0f;
    *factor = h->adcRange / gain / float(h->adcResolution);
    *shift = h->instrumentOffset[c];
    if (h->signalType != 0)
        *shift -= h->signalOffset[c];
    return true;
}

// Applies the steps in rising version order, each setting fields for files below its threshold. A
// 1.72 file starts with the 1.73 step; a converted file runs them whatever its version.
void OLDH_ABFtoCurrentVersion(ABFFileHeader1 *h)
{
    const int v = ABFH1_VersionThousandths(h->fileVersion);
    const bool converted = h->fileType != ABF1_ABFFILE;
    auto below = [v, converted](int threshold) { return converted || v < threshold; };

    if (below(1600))
        upgradeTo16(h);
    if (below(1700))
        upgradeTo17(h);
    if (below(1710))
        setInputNames(h);
    if (below(1720)) {
        h->alternateDACOutputState = 0;
        fillField(h->alternateDigitalValue, sizeof h->alternateDigitalValue, qint16(0));
        fillField(h->alternateDigitalTrainValue, sizeof h->alternateDigitalTrainValue, qint16(0));
    }
    if (below(1730)) {
        fillField(h->postProcessLowpassFilter, sizeof h->postProcessLowpassFilter, 100000.0f);
        std::memset(h->postProcessFilterType, 0, sizeof h->postProcessFilterType);
    }
    if (below(1740))
        h->channelCountAcquired = 0;
    if (below(1750))
        fillField(h->statisticsPolarity, sizeof h->statisticsPolarity, qint16(0));
    if (below(1760))
        h->clearedBefore176 = 0;
    if (below(1770))
        std::memset(h->clearedBefore177, 0, sizeof h->clearedBefore177);
    if (below(1780))
        h->alternateDigitalOutputState = 0;
    if (below(1800)) {
        h->annotationBlock = 0;
        h->annotationCount = 0;
    }

    // Versions strictly between 1.74 and 1.80 take one search mode for the eight regions; a 1.74
    // or 1.80 file keeps its own values.
    if (converted || (v > 1740 && v < 1800))
        fillField(h->regionSearchMode, sizeof h->regionSearchMode, h->searchMode);
}

void OLDH_ABFtoABF15(ABFFileHeader1 *h)
{
    fillField(h->bellEnable, sizeof h->bellEnable, qint16(0));
    fillField(h->bellLocation, sizeof h->bellLocation, qint16(1));
    fillField(h->bellRepetitions, sizeof h->bellRepetitions, qint16(1));

    const int v = ABFH1_VersionThousandths(h->fileVersion);
    const bool converted = h->fileType != ABF1_ABFFILE;
    if (converted || v < 1400) {
        if (h->operationMode == 3 && h->triggerSource > 0)
            h->triggerSource = 0;
        // Samples times microseconds to seconds: 10000 samples at 100 µs give 1 s.
        h->statisticsPeriod
            = float(double(h->calculationPeriod) * h->firstSampleInterval / 1000000.0);
        for (int c = 0; c < ABF1_ADCCOUNT; ++c) {
            // 100000 Hz is the default that ABFH1_Initialize sets; another cut-off marks a lowpass
            // filter of type 1, and likewise a highpass cut-off other than 0.
            if (h->signalLowpassFilter[c] != 100000.0f)
                h->lowpassFilterType[c] = 1;
            if (h->signalHighpassFilter[c] != 0.0f)
                h->highpassFilterType[c] = 1;
        }
        // The start condition moves to trialTriggerSource, where -1 becomes -3 and -2 stays -2;
        // the old source is cleared only after it has been read.
        if (h->operationMode == 5 && h->triggerAction == 2) {
            if (h->triggerSource == -2)
                h->trialTriggerSource = -2;
            else if (h->triggerSource == -1)
                h->trialTriggerSource = -3;
            else
                h->trialTriggerSource = -1;
            h->triggerAction = 0;
            h->triggerSource = 0;
        }
        h->statisticsMeasurements = 5;
        h->measurementsPerRegion[0] = 3;
    }
    if (converted || v < 1500)
        h->externalTagType = 2;
}

// Copies up to the terminator or the width, then pads. A text as long as the field leaves no room
// for a terminator, so readers must go by the width.
void ABFU_SetABFString(char *dst, const char *src, int width)
{
    int k = 0;
    for (; k < width && src[k] != '\0'; ++k)
        dst[k] = src[k];
    for (; k < width; ++k)
        dst[k] = ' ';
}

void ABFU_GetABFString(char *dst, int dstSize, const char *src, int width)
{
    if (dstSize < 1)
        return;
    // Shrinking width along with the step keeps the copy inside the field; an all-blank field ends
    // as an empty string.
    while (width > 0 && *src == ' ') {
        ++src;
        --width;
    }
    const int count = std::max(0, std::min(width, dstSize - 1));
    std::memcpy(dst, src, std::size_t(count));
    dst[count] = '\0';
    // strlen is used rather than count because a zero byte inside the field ends the text early.
    for (int k = int(std::strlen(dst)) - 1; k >= 0 && dst[k] == ' '; --k)
        dst[k] = '\0';
}

long ABFU_FixFileStartDate(long date)
{
    long year = date / 10000;
    const long month = (date % 10000) / 100;
    const long day = date % 100;
    // 80 to 99 belong to the 1900s and 0 to 79 to the 2000s, so 50101 becomes 20050101; a year
    // counted from 1900, such as 100, gives 2000.
    if (year < 1000)
        year += year >= 80 ? 1900 : 2000;
    return year * 10000 + month * 100 + day;
}

unsigned short CalculateCRC(unsigned short start, const void *data, unsigned length)
{
    // Built at compile time: entry n is what eight shifts make of byte n in the top half of the
    // register, so entry 1 is 0x1021.
    static constexpr std::array<quint16, 256> table = [] {
        std::array<quint16, 256> t {};
        for (unsigned n = 0; n < 256; ++n) {
            unsigned crc = n << 8;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000u) ? (crc << 1) ^ 0x1021u : crc << 1;
            t[n] = quint16(crc);
        }
        return t;
    }();
    const auto *bytes = static_cast<const unsigned char *>(data);
    unsigned crc = start;
    // With no final XOR the result can be passed as start for the next piece of the data, which
    // gives the same value as one call over both. A length of 0 returns start.
    for (unsigned k = 0; k < length; ++k)
        crc = ((crc << 8) ^ table[((crc >> 8) ^ bytes[k]) & 0xFFu]) & 0xFFFFu;
    return static_cast<unsigned short>(crc);
}
