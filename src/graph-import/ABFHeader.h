/*
 * Lays out the first 6144 bytes of an ABF 1.x file as one packed record and declares the calls
 * that work on it. For a new file, ABFH1_Initialize fills the record, the caller sets its own
 * fields and ABFH1_ParamWriter writes it; for an existing one, ABFH1_ParamReader reads and
 * upgrades it before the interval and factor calls use it. Fields with names starting in old hold
 * the single-channel layout of early versions; the upgrade copies from them into the per-channel
 * fields further down and leaves them in place.
 */
#pragma once
// The ABF 1.x file header record (the 1.84 layout, 6144 bytes) and the functions around it:
// reading and upgrading a header of any 1.x version, writing, defaults, sample intervals,
// ADC-to-user-unit factors, fixed-width strings, the start-date repair and the CRC-16.

#include <QtGlobal>

#include <bit>
#include <cstddef>

class QFile;
class QFileDevice;

// The record is read and written as raw bytes; the program only runs on little-endian hosts.
static_assert(std::endian::native == std::endian::little);

// Array sizes of the record.
constexpr int ABF1_ADCCOUNT = 16;
// The record spells its array sizes as plain numbers, so a change to one of these counts alters
// the loops and range checks but not the layout; keep the two in step.
constexpr int ABF1_DACCOUNT = 4;
// The per-DAC waveform, conditioning and leak tables have rows for DAC 0 and 1 only, fewer than
// the four DAC channels.
constexpr int ABF1_WAVEFORMCOUNT = 2;
constexpr int ABF1_EPOCHCOUNT = 10;
constexpr int ABF1_USERLISTCOUNT = 4;
constexpr int ABF1_STATSREGIONCOUNT = 8;

constexpr int ABF1_HEADERSIZE = 6144;
// The header size before version 1.6; it is also the boundary in the record where the later fields
// begin.
constexpr int ABF1_OLDHEADERSIZE = 2048;
// Block numbers in the record count in this unit from the start of the file: dataSectionBlock 4 is
// byte 2048.
constexpr int ABF1_BLOCKSIZE = 512;

// Error numbers.
constexpr int ABF1_EHEADERREAD = 2001;
// Covers a failed seek, a short write and a failed flush alike.
constexpr int ABF1_EHEADERWRITE = 2002;
// The file is recognised as ABF, but its version lies outside 1.000 to 1.999.
constexpr int ABF1_EINVALIDFILE = 2003;
constexpr int ABF1_EUNKNOWNFILETYPE = 2004;

// File types.
constexpr int ABF1_ABFFILE = 1;
// Types 2 and 3 mark a record converted from an older file; the upgrade then runs its steps
// whatever the version says.
constexpr int ABF1_FETCHEX = 2;
constexpr int ABF1_CLAMPEX = 3;

// Little-endian, packed; text fields are blank-padded and not terminated. Members are read
// and written by name. Most are misaligned: never bind a typed pointer or a reference to one
// (pass it by value, copy arrays with memcpy). Unused bytes keep what was read.
#pragma pack(push, 1)
struct ABFFileHeader1 {
    char signature[4]; // "ABF "
    // Selects the upgrade steps. Reading an ABF file keeps it at the file's own version, while
    // headerVersion becomes 1.84; writing sets both to 1.84.
    float fileVersion;
    qint16 operationMode; // 1 variable-length events, 2 fixed-length events, 3 gap-free, 4 oscilloscope, 5 episodic
    // Samples per episode times episodes in an exported file; being 32-bit, it caps a file at
    // 2,147,483,647 samples.
    qint32 totalSampleCount; // all channels and episodes
    qint16 pointsIgnored;
    qint32 actualEpisodes;
    // May hold a two-digit year in the file; reading passes it through ABFU_FixFileStartDate.
    qint32 startDate; // YYYYMMDD
    qint32 startTime; // seconds of the day
    qint32 stopwatchTime;
    // Before a read this is one of the three marks of a full-size record, along with signature and
    // headerLength; afterwards it is 1.84.
    float headerVersion;
    // Anything but 1 counts as converted in the upgrade steps, so it may be reset to 1 only after
    // they have run.
    qint16 fileType; // 1 ABF, 2 converted Fetchex, 3 converted Clampex
    qint16 msBinaryFormat; // the source stored Microsoft binary floats
    // Start of the samples in 512-byte blocks. When it is above 0, ABFH1_ParamWriter cuts the
    // header length so that the header ends there at the latest.
    qint32 dataSectionBlock;
    qint32 tagSectionBlock;
    qint32 tagCount;
    char unused52[8];
    // The old single DAC file settings; the upgrade to 1.6 copies them to the row of
    // activeDACChannel.
    qint32 oldDACFileBlock;
    qint32 oldDACFileEpisodes;
    char unused68[4];
    qint32 deltaArrayBlock;
    qint32 deltaCount;
    char unused80[12];
    // Valid only together with synchArraySize: if either is below 1, reading sets both to 0.
    qint32 synchArrayBlock;
    qint32 synchArraySize;
    // Fixes the bytes per sample: 2 for format 0, 4 for format 1. Exported float samples are
    // already in user units and need no ADC factor.
    qint16 dataFormat; // 0 16-bit integer, 1 32-bit float
    char unused102[6];
    qint32 annotationBlock;
    qint32 annotationCount;
    char unused116[2];
    qint16 channelCountAcquired;
    // Divides the multiplexed stream: the number of used entries at the front of samplingSequence
    // and the step from one sample of a channel to its next.
    qint16 adcChannelCount; // channels in the sampling sequence
    // Multiply by adcChannelCount for the interval of one channel: 25 µs with 4 channels is 100
    // µs.
    float firstSampleInterval; // µs between samples of the multiplexed stream
    // A value equal to firstSampleInterval also counts as no second interval in
    // ABFH1_GetClockChange, which looks for a change only in episodic mode.
    float secondSampleInterval; // 0: none
    float synchTimeUnit;
    float secondsPerRun;
    // Divide by adcChannelCount for the points of one channel: 4000 with 4 channels is 1000.
    qint32 samplesPerEpisode; // all channels
    qint32 preTriggerSamples;
    qint32 episodesPerRun;
    qint32 runsPerTrial;
    qint32 trialCount;
    qint16 averagingMode;
    qint16 undoRunCount;
    qint16 firstEpisodeInRun;
    float triggerThreshold;
    qint16 triggerSource;
    // Action 2 in an episodic file before 1.4 is rewritten by the 1.5 step as a
    // trialTriggerSource, after which action and source are 0.
    qint16 triggerAction;
    qint16 triggerPolarity;
    float scopeOutputInterval;
    float episodeStartToStart;
    float runStartToStart;
    float trialStartToStart;
    qint32 averageCount;
    qint32 clockChange; // sample index where the second interval begins; 0 or less: half an episode
    qint16 autoTriggerStrategy;
    qint16 drawingStrategy;
    qint16 tiledDisplay;
    qint16 eraseStrategy;
    qint16 dataDisplayMode;
    qint32 displayAverageUpdate;
    qint16 channelStatisticsStrategy;
    qint32 calculationPeriod; // samples
    qint32 samplesPerTrace;
    qint32 startDisplayNumber;
    qint32 finishDisplayNumber;
    qint16 multiColor;
    char unused232[2];
    float statisticsPeriod; // s
    qint32 statisticsMeasurements;
    char unused242[2];
    // The voltage that corresponds to adcResolution counts: 10.24 V over 32768 counts is 0.0003125
    // V per count. Reading replaces a value of practically 0 or less by 10.
    float adcRange; // V
    float dacRange; // V
    qint32 adcResolution; // counts
    qint32 dacResolution; // counts
    qint16 experimentType;
    // The autosample settings describe one ADC channel; the upgrade copies them into the telegraph
    // arrays at index oldAutosampleADC.
    qint16 oldAutosampleEnable;
    // An index into the 16-entry telegraph arrays; outside 0 to 15 nothing is copied.
    qint16 oldAutosampleADC;
    qint16 oldAutosampleInstrument;
    float oldAutosampleAdditionalGain;
    float oldAutosampleFilter;
    float oldAutosampleMembraneCapacitance;
    qint16 manualInfoStrategy;
    float cellId[3];
    char creatorInfo[16];
    // Becomes the first 56 of the 128 bytes in fileComment when a file before 1.6 is upgraded.
    char oldFileComment[56];
    char unused366[2];
    qint16 commentsEnable;
    char unused370[8];
    qint16 channelMap[16]; // physical-to-logical channel map
    // Indexed by position in the scan, unlike the name, unit and gain arrays below, which are
    // indexed by the ADC channel found here. With 2, 5 and a count of 2 the stream runs 2, 5, 2,
    // 5, and ADC 5 has offset 1.
    qint16 samplingSequence[16]; // physical ADC channel of each position, -1 unused
    char adcChannelName[16][10];
    // Names the unit that the ADC factors lead to, so a change of instrumentScaleFactor and one of
    // this text belong together.
    char adcUnits[16][8];
    // Enters the total gain without a switch, while signalGain and telegraphAdditionalGain depend
    // on signalType and telegraphEnable.
    float adcProgrammableGain[16];
    float displayAmplification[16];
    float displayOffset[16];
    // Turns user units into volts at the ADC: 0.2 V per mV puts 50 mV at 10 V.
    // ABFH1_GetADCtoUUFactors divides by it.
    float instrumentScaleFactor[16]; // V per user unit
    float instrumentOffset[16];
    // Used in the ADC factors only when signalType is non-zero; the offset below is then
    // subtracted from instrumentOffset.
    float signalGain[16];
    float signalOffset[16];
    // 100000 is the default; in files before 1.4 another value makes the 1.5 step set
    // lowpassFilterType to 1.
    float signalLowpassFilter[16]; // Hz
    float signalHighpassFilter[16]; // Hz
    char dacChannelName[4][10];
    char dacUnits[4][8];
    float dacScaleFactor[4];
    float dacHoldingLevel[4];
    qint16 signalType; // non-zero: signal conditioner gain and offset apply
    char unused1412[10];
    qint16 timerOutputEnable;
    qint16 timerSampleNumber1;
    qint16 timerSampleNumber2;
    qint16 timerFirstEpisode;
    qint16 timerLastEpisode;
    qint16 timerPulseSamples1;
    qint16 timerPulseSamples2;
    qint16 digitalEnable;
    // Source and on switch in one: the upgrade copies it to waveformSource and derives
    // waveformEnable from whether it is non-zero.
    qint16 oldWaveformSource;
    // Picks the row, 0 or 1, that receives the old waveform, DAC file, leak and user list fields;
    // with another number they are not copied.
    qint16 activeDACChannel;
    qint16 oldInterEpisodeLevel;
    qint16 oldEpochType[10];
    float oldEpochInitLevel[10];
    float oldEpochLevelIncrement[10];
    // 16-bit here but 32-bit in epochInitDuration, so a step may be longer in the new layout.
    qint16 oldEpochInitDuration[10];
    qint16 oldEpochDurationIncrement[10];
    qint16 digitalHolding;
    qint16 digitalInterEpisode; // keep the last epoch's pattern
    qint16 digitalValue[10];
    char unused1608[4];
    qint16 digitalDACChannel; // DAC whose epochs drive the digital outputs
    char unused1614[6];
    float oldDACFileScale;
    float oldDACFileOffset;
    char unused1628[2];
    qint16 oldDACFileEpisodeNumber;
    qint16 oldDACFileADCNumber;
    // Shorter than a row of dacFilePath, which takes these 84 bytes at its start.
    char oldDACFilePath[84];
    qint16 oldConditEnable;
    // The conditioning fields are copied only when this equals activeDACChannel.
    qint16 oldConditChannel;
    qint32 oldConditPulseCount;
    float oldBaselineDuration;
    float oldBaselineLevel;
    float oldStepDuration;
    float oldStepLevel;
    float oldPostTrainPeriod;
    float oldPostTrainLevel;
    char unused1750[12];
    qint16 oldUserListParameter;
    char oldUserListText[80];
    // The old peak fields describe one measurement; the upgrade to 1.7 spreads it over the eight
    // statistics regions.
    qint16 oldPeakEnable;
    qint16 oldPeakPolarity;
    // A channel number, which becomes one bit of statisticsChannels; outside 0 to 15 no bit is
    // set.
    qint16 oldPeakADC;
    qint16 oldPeakSearchMode;
    qint32 oldPeakSearchStart;
    qint32 oldPeakSearchEnd;
    qint16 oldPeakSmoothing;
    qint16 oldPeakBaseline;
    char unused1864[4];
    qint32 oldPeakBaselineStart;
    qint32 oldPeakBaselineEnd;
    qint32 oldPeakMeasurements;
    // Must be non-zero for ABFH1_GetChannelOffset to accept a negative channel.
    qint16 arithmeticEnable;
    float arithmeticUpperLimit;
    float arithmeticLowerLimit;
    // Stands in for the arithmetic result when a channel offset is asked for, so it has to be in
    // the sampling sequence too.
    qint16 arithmeticADCA;
    qint16 arithmeticADCB;
    float arithmeticK1;
    float arithmeticK2;
    float arithmeticK3;
    float arithmeticK4;
    // The first byte has to be one of + - * /; reading replaces anything else by a plus and a
    // blank.
    char arithmeticOperator[2];
    char arithmeticUnits[8];
    float arithmeticK5;
    float arithmeticK6;
    qint16 arithmeticExpression;
    char unused1930[2];
    qint16 oldLeakEnable;
    qint16 leakPosition;
    qint16 oldLeakPolarity;
    qint16 leakPulseCount;
    qint16 oldLeakADC;
    float oldLeakHoldingLevel;
    float leakSettlingTime;
    float leakInterpulse;
    char unused1954[12];
    qint16 oldUserListEnable;
    qint16 bellEnable[2];
    qint16 bellLocation[2];
    qint16 bellRepetitions[2];
    // When this and timeHysteresis are both 0, reading sets them to 64 and 1; a single 0 is kept.
    qint16 levelHysteresis;
    qint32 timeHysteresis;
    char unused1986[2];
    // Small numbers held in char, not text, so no blank padding applies.
    char lowpassFilterType[16]; // one per ADC channel
    char highpassFilterType[16]; // one per ADC channel
    char unused2020[2];
    // Reading replaces NaN and anything below 0.001 by 0.1.
    float averageWeighting;
    char unused2026[2];
    // Reading keeps -2 and -3 and turns any other number into -1.
    qint16 trialTriggerSource;
    char unused2030[2];
    qint16 externalTagType;
    // Part of the full-size mark before a read, 6144 after it, and the number of bytes that
    // ABFH1_ParamWriter puts out, cut to the data start and the record size.
    qint32 headerLength; // bytes
    char unused2038[10];
    // Offset 2048: from here on a file before 1.6 supplies no bytes, and the fields stay 0 until
    // the upgrade gives them values.
    qint32 dacFileBlock[2];
    qint32 dacFileEpisodes[2];
    char unused2064[10];
    // 1 with an offset of 0 is the neutral pair that files before 1.6 get.
    float dacCalibrationFactor[4];
    float dacCalibrationOffset[4];
    char unused2106[30];
    qint32 epochPulsePeriod[2][10]; // samples
    qint32 epochPulseWidth[2][10]; // samples
    // Separate from the source, so a channel can be off and keep its source. If both are 0,
    // reading sets the source to 1.
    qint16 waveformEnable[2];
    qint16 waveformSource[2]; // 0 none, 1 epoch table, 2 DAC file
    qint16 interEpisodeLevel[2]; // 0 holding level, else the last epoch's level
    qint16 epochType[2][10];
    float epochInitLevel[2][10];
    float epochLevelIncrement[2][10]; // per episode
    qint32 epochInitDuration[2][10]; // samples per channel
    qint32 epochDurationIncrement[2][10]; // per episode
    qint16 digitalTrainValue[10];
    qint16 digitalTrainActiveLogic; // 1: active high
    char unused2690[18];
    float dacFileScale[2];
    float dacFileOffset[2];
    qint32 dacFileEpisodeNumber[2];
    qint16 dacFileADCNumber[2];
    char dacFilePath[2][256];
    char unused3248[12];
    qint16 conditEnable[2];
    qint32 conditPulseCount[2];
    float baselineDuration[2];
    float baselineLevel[2];
    float stepDuration[2];
    float stepLevel[2];
    float postTrainPeriod[2];
    float postTrainLevel[2];
    char unused3320[40];
    // Four entries here, but the upgrade fills just the one of activeDACChannel, 0 or 1.
    qint16 userListEnable[4];
    qint16 userListParameter[4];
    // Blank-filled by ABFH1_Initialize; the upgrade puts the 80 old bytes at the start of one row.
    char userListText[4][256];
    qint16 userListRepeat[4];
    char unused4408[48];
    qint16 leakEnable[2];
    qint16 leakPolarity[2];
    char unused4464[4];
    float leakHoldingLevel[2];
    char unused4476[4];
    // Channel numbers as bytes rather than text, sixteen per row; the upgrade sets the first from
    // oldLeakADC.
    char leakADCSequence[2][16];
    // Non-zero makes telegraphAdditionalGain of the same ADC part of its total gain.
    qint16 telegraphEnable[16];
    qint16 telegraphInstrument[16];
    float telegraphAdditionalGain[16];
    float telegraphFilter[16];
    float telegraphMembraneCapacitance[16];
    char unused4768[64];
    qint16 autoAnalyseEnable;
    char unused4834[320];
    char fileComment[128];
    char unused5282[36];
    char modifierInfo[16];
    char unused5334[76];
    qint16 statisticsEnable;
    // ADC 0 and ADC 2 together give 1 + 4 = 5.
    qint16 statisticsChannels; // one bit per ADC channel
    qint16 searchRegionFlags;
    qint16 selectedRegion;
    // Copied to the eight entries of regionSearchMode for converted files and those between 1.74
    // and 1.80.
    qint16 searchMode; // one for all regions
    qint16 statisticsSmoothing;
    char unused5422[2];
    qint16 statisticsBaseline;
    qint32 statisticsBaselineStart;
    qint32 statisticsBaselineEnd;
    qint32 measurementsPerRegion[8];
    qint32 regionStart[8];
    qint32 regionEnd[8];
    qint16 riseBottomPercent[8];
    qint16 riseTopPercent[8];
    qint16 decayBottomPercent[8];
    qint16 decayTopPercent[8];
    qint16 statisticsPolarity[16];
    qint16 regionSearchMode[8];
    char unused5642[156];
    char clearedBefore177[8]; // cleared when upgrading files before 1.77
    char unused5806[22];
    qint16 clearedBefore176; // cleared when upgrading files before 1.76
    char unused5830[6];
    // The blank-filling ABFU_SetABFString doesn't suit these names, as it leaves no terminator; up
    // to 9 characters fit.
    char inputName[2][10]; // zero-terminated
    qint16 inputFlags[2];
    char unused5860[16];
    qint16 alternateDACOutputState;
    qint16 alternateDigitalValue[10];
    qint16 alternateDigitalTrainValue[10];
    qint16 alternateDigitalOutputState;
    char unused5920[14];
    // 100000 for new records and for files before 1.73.
    float postProcessLowpassFilter[16]; // Hz
    char postProcessFilterType[16];
    // Brings the record to its full size: 6014 + 130 = 6144.
    char unused6014[130];
};
#pragma pack(pop)

// The offsets are a file format: a member added, removed or resized would shift the rest and
// misread existing files, so the asserts stop the build instead.
static_assert(sizeof(ABFFileHeader1) == ABF1_HEADERSIZE);
// The named members are pinned one by one; the unused gaps show only as jumps. tagCount at 48
// takes 4 bytes, unused52 takes 8, and oldDACFileBlock follows at 60.
static_assert(offsetof(ABFFileHeader1, signature) == 0);
static_assert(offsetof(ABFFileHeader1, fileVersion) == 4);
static_assert(offsetof(ABFFileHeader1, operationMode) == 8);
static_assert(offsetof(ABFFileHeader1, totalSampleCount) == 10);
static_assert(offsetof(ABFFileHeader1, pointsIgnored) == 14);
static_assert(offsetof(ABFFileHeader1, actualEpisodes) == 16);
static_assert(offsetof(ABFFileHeader1, startDate) == 20);
static_assert(offsetof(ABFFileHeader1, startTime) == 24);
static_assert(offsetof(ABFFileHeader1, stopwatchTime) == 28);
static_assert(offsetof(ABFFileHeader1, headerVersion) == 32);
static_assert(offsetof(ABFFileHeader1, fileType) == 36);
static_assert(offsetof(ABFFileHeader1, msBinaryFormat) == 38);
static_assert(offsetof(ABFFileHeader1, dataSectionBlock) == 40);
static_assert(offsetof(ABFFileHeader1, tagSectionBlock) == 44);
static_assert(offsetof(ABFFileHeader1, tagCount) == 48);
static_assert(offsetof(ABFFileHeader1, oldDACFileBlock) == 60);
static_assert(offsetof(ABFFileHeader1, oldDACFileEpisodes) == 64);
static_assert(offsetof(ABFFileHeader1, deltaArrayBlock) == 72);
static_assert(offsetof(ABFFileHeader1, deltaCount) == 76);
static_assert(offsetof(ABFFileHeader1, synchArrayBlock) == 92);
static_assert(offsetof(ABFFileHeader1, synchArraySize) == 96);
static_assert(offsetof(ABFFileHeader1, dataFormat) == 100);
static_assert(offsetof(ABFFileHeader1, annotationBlock) == 108);
static_assert(offsetof(ABFFileHeader1, annotationCount) == 112);
static_assert(offsetof(ABFFileHeader1, channelCountAcquired) == 118);
static_assert(offsetof(ABFFileHeader1, adcChannelCount) == 120);
// 122 isn't a multiple of 4, an example of the misaligned floats that rule out typed pointers into
// the record.
static_assert(offsetof(ABFFileHeader1, firstSampleInterval) == 122);
static_assert(offsetof(ABFFileHeader1, secondSampleInterval) == 126);
static_assert(offsetof(ABFFileHeader1, synchTimeUnit) == 130);
static_assert(offsetof(ABFFileHeader1, secondsPerRun) == 134);
static_assert(offsetof(ABFFileHeader1, samplesPerEpisode) == 138);
static_assert(offsetof(ABFFileHeader1, preTriggerSamples) == 142);
static_assert(offsetof(ABFFileHeader1, episodesPerRun) == 146);
static_assert(offsetof(ABFFileHeader1, runsPerTrial) == 150);
static_assert(offsetof(ABFFileHeader1, trialCount) == 154);
static_assert(offsetof(ABFFileHeader1, averagingMode) == 158);
static_assert(offsetof(ABFFileHeader1, undoRunCount) == 160);
static_assert(offsetof(ABFFileHeader1, firstEpisodeInRun) == 162);
static_assert(offsetof(ABFFileHeader1, triggerThreshold) == 164);
static_assert(offsetof(ABFFileHeader1, triggerSource) == 168);
static_assert(offsetof(ABFFileHeader1, triggerAction) == 170);
static_assert(offsetof(ABFFileHeader1, triggerPolarity) == 172);
static_assert(offsetof(ABFFileHeader1, scopeOutputInterval) == 174);
static_assert(offsetof(ABFFileHeader1, episodeStartToStart) == 178);
static_assert(offsetof(ABFFileHeader1, runStartToStart) == 182);
static_assert(offsetof(ABFFileHeader1, trialStartToStart) == 186);
static_assert(offsetof(ABFFileHeader1, averageCount) == 190);
static_assert(offsetof(ABFFileHeader1, clockChange) == 194);
static_assert(offsetof(ABFFileHeader1, autoTriggerStrategy) == 198);
static_assert(offsetof(ABFFileHeader1, drawingStrategy) == 200);
static_assert(offsetof(ABFFileHeader1, tiledDisplay) == 202);
static_assert(offsetof(ABFFileHeader1, eraseStrategy) == 204);
static_assert(offsetof(ABFFileHeader1, dataDisplayMode) == 206);
static_assert(offsetof(ABFFileHeader1, displayAverageUpdate) == 208);
static_assert(offsetof(ABFFileHeader1, channelStatisticsStrategy) == 212);
static_assert(offsetof(ABFFileHeader1, calculationPeriod) == 214);
static_assert(offsetof(ABFFileHeader1, samplesPerTrace) == 218);
static_assert(offsetof(ABFFileHeader1, startDisplayNumber) == 222);
static_assert(offsetof(ABFFileHeader1, finishDisplayNumber) == 226);
static_assert(offsetof(ABFFileHeader1, multiColor) == 230);
static_assert(offsetof(ABFFileHeader1, statisticsPeriod) == 234);
static_assert(offsetof(ABFFileHeader1, statisticsMeasurements) == 238);
static_assert(offsetof(ABFFileHeader1, adcRange) == 244);
static_assert(offsetof(ABFFileHeader1, dacRange) == 248);
static_assert(offsetof(ABFFileHeader1, adcResolution) == 252);
static_assert(offsetof(ABFFileHeader1, dacResolution) == 256);
static_assert(offsetof(ABFFileHeader1, experimentType) == 260);
static_assert(offsetof(ABFFileHeader1, oldAutosampleEnable) == 262);
static_assert(offsetof(ABFFileHeader1, oldAutosampleADC) == 264);
static_assert(offsetof(ABFFileHeader1, oldAutosampleInstrument) == 266);
static_assert(offsetof(ABFFileHeader1, oldAutosampleAdditionalGain) == 268);
static_assert(offsetof(ABFFileHeader1, oldAutosampleFilter) == 272);
static_assert(offsetof(ABFFileHeader1, oldAutosampleMembraneCapacitance) == 276);
static_assert(offsetof(ABFFileHeader1, manualInfoStrategy) == 280);
static_assert(offsetof(ABFFileHeader1, cellId) == 282);
static_assert(offsetof(ABFFileHeader1, creatorInfo) == 294);
static_assert(offsetof(ABFFileHeader1, oldFileComment) == 310);
static_assert(offsetof(ABFFileHeader1, commentsEnable) == 368);
static_assert(offsetof(ABFFileHeader1, channelMap) == 378);
static_assert(offsetof(ABFFileHeader1, samplingSequence) == 410);
static_assert(offsetof(ABFFileHeader1, adcChannelName) == 442);
// Row sizes are checked as well, since a swap of count and width would keep the total: 16 rows of
// 10 bytes take 160, from 442 to 602.
static_assert(sizeof(ABFFileHeader1::adcChannelName[0]) == 10);
static_assert(offsetof(ABFFileHeader1, adcUnits) == 602);
static_assert(sizeof(ABFFileHeader1::adcUnits[0]) == 8);
static_assert(offsetof(ABFFileHeader1, adcProgrammableGain) == 730);
static_assert(offsetof(ABFFileHeader1, displayAmplification) == 794);
static_assert(offsetof(ABFFileHeader1, displayOffset) == 858);
static_assert(offsetof(ABFFileHeader1, instrumentScaleFactor) == 922);
static_assert(offsetof(ABFFileHeader1, instrumentOffset) == 986);
static_assert(offsetof(ABFFileHeader1, signalGain) == 1050);
static_assert(offsetof(ABFFileHeader1, signalOffset) == 1114);
static_assert(offsetof(ABFFileHeader1, signalLowpassFilter) == 1178);
static_assert(offsetof(ABFFileHeader1, signalHighpassFilter) == 1242);
static_assert(offsetof(ABFFileHeader1, dacChannelName) == 1306);
static_assert(sizeof(ABFFileHeader1::dacChannelName[0]) == 10);
static_assert(offsetof(ABFFileHeader1, dacUnits) == 1346);
static_assert(sizeof(ABFFileHeader1::dacUnits[0]) == 8);
static_assert(offsetof(ABFFileHeader1, dacScaleFactor) == 1378);
static_assert(offsetof(ABFFileHeader1, dacHoldingLevel) == 1394);
static_assert(offsetof(ABFFileHeader1, signalType) == 1410);
static_assert(offsetof(ABFFileHeader1, timerOutputEnable) == 1422);
static_assert(offsetof(ABFFileHeader1, timerSampleNumber1) == 1424);
static_assert(offsetof(ABFFileHeader1, timerSampleNumber2) == 1426);
static_assert(offsetof(ABFFileHeader1, timerFirstEpisode) == 1428);
static_assert(offsetof(ABFFileHeader1, timerLastEpisode) == 1430);
static_assert(offsetof(ABFFileHeader1, timerPulseSamples1) == 1432);
static_assert(offsetof(ABFFileHeader1, timerPulseSamples2) == 1434);
static_assert(offsetof(ABFFileHeader1, digitalEnable) == 1436);
static_assert(offsetof(ABFFileHeader1, oldWaveformSource) == 1438);
static_assert(offsetof(ABFFileHeader1, activeDACChannel) == 1440);
static_assert(offsetof(ABFFileHeader1, oldInterEpisodeLevel) == 1442);
static_assert(offsetof(ABFFileHeader1, oldEpochType) == 1444);
static_assert(offsetof(ABFFileHeader1, oldEpochInitLevel) == 1464);
static_assert(offsetof(ABFFileHeader1, oldEpochLevelIncrement) == 1504);
static_assert(offsetof(ABFFileHeader1, oldEpochInitDuration) == 1544);
static_assert(offsetof(ABFFileHeader1, oldEpochDurationIncrement) == 1564);
static_assert(offsetof(ABFFileHeader1, digitalHolding) == 1584);
static_assert(offsetof(ABFFileHeader1, digitalInterEpisode) == 1586);
static_assert(offsetof(ABFFileHeader1, digitalValue) == 1588);
static_assert(offsetof(ABFFileHeader1, digitalDACChannel) == 1612);
static_assert(offsetof(ABFFileHeader1, oldDACFileScale) == 1620);
static_assert(offsetof(ABFFileHeader1, oldDACFileOffset) == 1624);
static_assert(offsetof(ABFFileHeader1, oldDACFileEpisodeNumber) == 1630);
static_assert(offsetof(ABFFileHeader1, oldDACFileADCNumber) == 1632);
static_assert(offsetof(ABFFileHeader1, oldDACFilePath) == 1634);
static_assert(offsetof(ABFFileHeader1, oldConditEnable) == 1718);
static_assert(offsetof(ABFFileHeader1, oldConditChannel) == 1720);
static_assert(offsetof(ABFFileHeader1, oldConditPulseCount) == 1722);
static_assert(offsetof(ABFFileHeader1, oldBaselineDuration) == 1726);
static_assert(offsetof(ABFFileHeader1, oldBaselineLevel) == 1730);
static_assert(offsetof(ABFFileHeader1, oldStepDuration) == 1734);
static_assert(offsetof(ABFFileHeader1, oldStepLevel) == 1738);
static_assert(offsetof(ABFFileHeader1, oldPostTrainPeriod) == 1742);
static_assert(offsetof(ABFFileHeader1, oldPostTrainLevel) == 1746);
static_assert(offsetof(ABFFileHeader1, oldUserListParameter) == 1762);
static_assert(offsetof(ABFFileHeader1, oldUserListText) == 1764);
static_assert(offsetof(ABFFileHeader1, oldPeakEnable) == 1844);
static_assert(offsetof(ABFFileHeader1, oldPeakPolarity) == 1846);
static_assert(offsetof(ABFFileHeader1, oldPeakADC) == 1848);
static_assert(offsetof(ABFFileHeader1, oldPeakSearchMode) == 1850);
static_assert(offsetof(ABFFileHeader1, oldPeakSearchStart) == 1852);
static_assert(offsetof(ABFFileHeader1, oldPeakSearchEnd) == 1856);
static_assert(offsetof(ABFFileHeader1, oldPeakSmoothing) == 1860);
static_assert(offsetof(ABFFileHeader1, oldPeakBaseline) == 1862);
static_assert(offsetof(ABFFileHeader1, oldPeakBaselineStart) == 1868);
static_assert(offsetof(ABFFileHeader1, oldPeakBaselineEnd) == 1872);
static_assert(offsetof(ABFFileHeader1, oldPeakMeasurements) == 1876);
static_assert(offsetof(ABFFileHeader1, arithmeticEnable) == 1880);
static_assert(offsetof(ABFFileHeader1, arithmeticUpperLimit) == 1882);
static_assert(offsetof(ABFFileHeader1, arithmeticLowerLimit) == 1886);
static_assert(offsetof(ABFFileHeader1, arithmeticADCA) == 1890);
static_assert(offsetof(ABFFileHeader1, arithmeticADCB) == 1892);
static_assert(offsetof(ABFFileHeader1, arithmeticK1) == 1894);
static_assert(offsetof(ABFFileHeader1, arithmeticK2) == 1898);
static_assert(offsetof(ABFFileHeader1, arithmeticK3) == 1902);
static_assert(offsetof(ABFFileHeader1, arithmeticK4) == 1906);
static_assert(offsetof(ABFFileHeader1, arithmeticOperator) == 1910);
static_assert(offsetof(ABFFileHeader1, arithmeticUnits) == 1912);
static_assert(offsetof(ABFFileHeader1, arithmeticK5) == 1920);
static_assert(offsetof(ABFFileHeader1, arithmeticK6) == 1924);
static_assert(offsetof(ABFFileHeader1, arithmeticExpression) == 1928);
static_assert(offsetof(ABFFileHeader1, oldLeakEnable) == 1932);
static_assert(offsetof(ABFFileHeader1, leakPosition) == 1934);
static_assert(offsetof(ABFFileHeader1, oldLeakPolarity) == 1936);
static_assert(offsetof(ABFFileHeader1, leakPulseCount) == 1938);
static_assert(offsetof(ABFFileHeader1, oldLeakADC) == 1940);
static_assert(offsetof(ABFFileHeader1, oldLeakHoldingLevel) == 1942);
static_assert(offsetof(ABFFileHeader1, leakSettlingTime) == 1946);
static_assert(offsetof(ABFFileHeader1, leakInterpulse) == 1950);
static_assert(offsetof(ABFFileHeader1, oldUserListEnable) == 1966);
static_assert(offsetof(ABFFileHeader1, bellEnable) == 1968);
static_assert(offsetof(ABFFileHeader1, bellLocation) == 1972);
static_assert(offsetof(ABFFileHeader1, bellRepetitions) == 1976);
static_assert(offsetof(ABFFileHeader1, levelHysteresis) == 1980);
static_assert(offsetof(ABFFileHeader1, timeHysteresis) == 1982);
static_assert(offsetof(ABFFileHeader1, lowpassFilterType) == 1988);
static_assert(offsetof(ABFFileHeader1, highpassFilterType) == 2004);
static_assert(offsetof(ABFFileHeader1, averageWeighting) == 2022);
static_assert(offsetof(ABFFileHeader1, trialTriggerSource) == 2028);
static_assert(offsetof(ABFFileHeader1, externalTagType) == 2032);
static_assert(offsetof(ABFFileHeader1, headerLength) == 2034);
static_assert(offsetof(ABFFileHeader1, dacFileBlock) == 2048);
static_assert(offsetof(ABFFileHeader1, dacFileEpisodes) == 2056);
static_assert(offsetof(ABFFileHeader1, dacCalibrationFactor) == 2074);
static_assert(offsetof(ABFFileHeader1, dacCalibrationOffset) == 2090);
static_assert(offsetof(ABFFileHeader1, epochPulsePeriod) == 2136);
// One row is 10 epochs of 4 bytes; two rows lead from 2136 to 2216.
static_assert(sizeof(ABFFileHeader1::epochPulsePeriod[0]) == 40);
static_assert(offsetof(ABFFileHeader1, epochPulseWidth) == 2216);
static_assert(sizeof(ABFFileHeader1::epochPulseWidth[0]) == 40);
static_assert(offsetof(ABFFileHeader1, waveformEnable) == 2296);
static_assert(offsetof(ABFFileHeader1, waveformSource) == 2300);
static_assert(offsetof(ABFFileHeader1, interEpisodeLevel) == 2304);
static_assert(offsetof(ABFFileHeader1, epochType) == 2308);
static_assert(sizeof(ABFFileHeader1::epochType[0]) == 20);
static_assert(offsetof(ABFFileHeader1, epochInitLevel) == 2348);
static_assert(sizeof(ABFFileHeader1::epochInitLevel[0]) == 40);
static_assert(offsetof(ABFFileHeader1, epochLevelIncrement) == 2428);
static_assert(sizeof(ABFFileHeader1::epochLevelIncrement[0]) == 40);
static_assert(offsetof(ABFFileHeader1, epochInitDuration) == 2508);
static_assert(sizeof(ABFFileHeader1::epochInitDuration[0]) == 40);
static_assert(offsetof(ABFFileHeader1, epochDurationIncrement) == 2588);
static_assert(sizeof(ABFFileHeader1::epochDurationIncrement[0]) == 40);
static_assert(offsetof(ABFFileHeader1, digitalTrainValue) == 2668);
static_assert(offsetof(ABFFileHeader1, digitalTrainActiveLogic) == 2688);
static_assert(offsetof(ABFFileHeader1, dacFileScale) == 2708);
static_assert(offsetof(ABFFileHeader1, dacFileOffset) == 2716);
static_assert(offsetof(ABFFileHeader1, dacFileEpisodeNumber) == 2724);
static_assert(offsetof(ABFFileHeader1, dacFileADCNumber) == 2732);
static_assert(offsetof(ABFFileHeader1, dacFilePath) == 2736);
static_assert(sizeof(ABFFileHeader1::dacFilePath[0]) == 256);
static_assert(offsetof(ABFFileHeader1, conditEnable) == 3260);
static_assert(offsetof(ABFFileHeader1, conditPulseCount) == 3264);
static_assert(offsetof(ABFFileHeader1, baselineDuration) == 3272);
static_assert(offsetof(ABFFileHeader1, baselineLevel) == 3280);
static_assert(offsetof(ABFFileHeader1, stepDuration) == 3288);
static_assert(offsetof(ABFFileHeader1, stepLevel) == 3296);
static_assert(offsetof(ABFFileHeader1, postTrainPeriod) == 3304);
static_assert(offsetof(ABFFileHeader1, postTrainLevel) == 3312);
static_assert(offsetof(ABFFileHeader1, userListEnable) == 3360);
static_assert(offsetof(ABFFileHeader1, userListParameter) == 3368);
static_assert(offsetof(ABFFileHeader1, userListText) == 3376);
// Four rows of 256 bytes take 1024, which leads from 3376 to userListRepeat at 4400.
static_assert(sizeof(ABFFileHeader1::userListText[0]) == 256);
static_assert(offsetof(ABFFileHeader1, userListRepeat) == 4400);
static_assert(offsetof(ABFFileHeader1, leakEnable) == 4456);
static_assert(offsetof(ABFFileHeader1, leakPolarity) == 4460);
static_assert(offsetof(ABFFileHeader1, leakHoldingLevel) == 4468);
static_assert(offsetof(ABFFileHeader1, leakADCSequence) == 4480);
static_assert(sizeof(ABFFileHeader1::leakADCSequence[0]) == 16);
static_assert(offsetof(ABFFileHeader1, telegraphEnable) == 4512);
static_assert(offsetof(ABFFileHeader1, telegraphInstrument) == 4544);
static_assert(offsetof(ABFFileHeader1, telegraphAdditionalGain) == 4576);
static_assert(offsetof(ABFFileHeader1, telegraphFilter) == 4640);
static_assert(offsetof(ABFFileHeader1, telegraphMembraneCapacitance) == 4704);
static_assert(offsetof(ABFFileHeader1, autoAnalyseEnable) == 4832);
static_assert(offsetof(ABFFileHeader1, fileComment) == 5154);
static_assert(offsetof(ABFFileHeader1, modifierInfo) == 5318);
static_assert(offsetof(ABFFileHeader1, statisticsEnable) == 5410);
static_assert(offsetof(ABFFileHeader1, statisticsChannels) == 5412);
static_assert(offsetof(ABFFileHeader1, searchRegionFlags) == 5414);
static_assert(offsetof(ABFFileHeader1, selectedRegion) == 5416);
static_assert(offsetof(ABFFileHeader1, searchMode) == 5418);
static_assert(offsetof(ABFFileHeader1, statisticsSmoothing) == 5420);
static_assert(offsetof(ABFFileHeader1, statisticsBaseline) == 5424);
static_assert(offsetof(ABFFileHeader1, statisticsBaselineStart) == 5426);
static_assert(offsetof(ABFFileHeader1, statisticsBaselineEnd) == 5430);
static_assert(offsetof(ABFFileHeader1, measurementsPerRegion) == 5434);
static_assert(offsetof(ABFFileHeader1, regionStart) == 5466);
static_assert(offsetof(ABFFileHeader1, regionEnd) == 5498);
static_assert(offsetof(ABFFileHeader1, riseBottomPercent) == 5530);
static_assert(offsetof(ABFFileHeader1, riseTopPercent) == 5546);
static_assert(offsetof(ABFFileHeader1, decayBottomPercent) == 5562);
static_assert(offsetof(ABFFileHeader1, decayTopPercent) == 5578);
static_assert(offsetof(ABFFileHeader1, statisticsPolarity) == 5594);
static_assert(offsetof(ABFFileHeader1, regionSearchMode) == 5626);
static_assert(offsetof(ABFFileHeader1, clearedBefore177) == 5798);
static_assert(offsetof(ABFFileHeader1, clearedBefore176) == 5828);
static_assert(offsetof(ABFFileHeader1, inputName) == 5836);
static_assert(sizeof(ABFFileHeader1::inputName[0]) == 10);
static_assert(offsetof(ABFFileHeader1, inputFlags) == 5856);
static_assert(offsetof(ABFFileHeader1, alternateDACOutputState) == 5876);
static_assert(offsetof(ABFFileHeader1, alternateDigitalValue) == 5878);
static_assert(offsetof(ABFFileHeader1, alternateDigitalTrainValue) == 5898);
static_assert(offsetof(ABFFileHeader1, alternateDigitalOutputState) == 5918);
static_assert(offsetof(ABFFileHeader1, postProcessLowpassFilter) == 5934);
static_assert(offsetof(ABFFileHeader1, postProcessFilterType) == 5998);

// A file version as integer thousandths (1.76f gives 1760), so that compares against
// decimal thresholds don't fall below them through float rounding. NaN gives 0.
int ABFH1_VersionThousandths(float version);

// The start for a new file: it overwrites the whole record, so set your own fields afterwards. The
// result also counts as a full-size record for ABFH1_ParamReader.
void ABFH1_Initialize(ABFFileHeader1 *header);

// Reads the header of an ABF 1.x file, or the parameter block of an older Fetchex or Clampex
// file, into the record and brings it up to the 1.84 layout. The record announces a 6144-byte
// capacity only when it already holds "ABF ", header version 1.84 and header length 6144;
// otherwise at most 2048 bytes are read. False with the error number set on failure.
bool ABFH1_ParamReader(QFile &file, ABFFileHeader1 *header, int *error);

// Writes header-length bytes of the record at offset 0 (at most the record).
bool ABFH1_ParamWriter(QFileDevice &file, ABFFileHeader1 *header, int *error);

// Sample intervals in microseconds, adjusted so that the interval per channel is a whole
// number of tenths of a microsecond. GetSampleInterval takes 1 or 2; anything else gives 0.
double GetSampleInterval(const ABFFileHeader1 *header, int which);
// Rounding works on the multiplexed interval times the channel count, so adcChannelCount has to be
// set first.
double ABFH1_GetFirstSampleInterval(const ABFFileHeader1 *header);
// Gives 0 when secondSampleInterval is 0, that is without a second interval.
double ABFH1_GetSecondSampleInterval(const ABFFileHeader1 *header);

// user value = count x factor + shift. A channel outside 0 to 15 gives false with factor 1 and
// shift 0.
bool ABFH1_GetADCtoUUFactors(const ABFFileHeader1 *header, int adcChannel, float *factor,
                             float *shift);

// The upgrade steps from older layouts (the 1.5 step is for converted older files).
void OLDH_ABFtoCurrentVersion(ABFFileHeader1 *header);
// Tests fileType and the version like OLDH_ABFtoCurrentVersion, so run it before fileType is set
// to 1. It also resets the bell fields whatever the version.
void OLDH_ABFtoABF15(ABFFileHeader1 *header);

// Fixed-width text to and from zero-terminated strings, as bytes.
void ABFU_SetABFString(char *dst, const char *src, int width);
// The destination is terminated whenever dstSize is at least 1; it needs width + 1 bytes for a
// full field, so 11 for a channel name.
void ABFU_GetABFString(char *dst, int dstSize, const char *src, int width);

// A start date with a two-digit year gets its century: 990101 gives 19990101.
long ABFU_FixFileStartDate(long date);

// CRC-16 with polynomial 0x1021, most significant bit first, no final XOR.
unsigned short CalculateCRC(unsigned short start, const void *data, unsigned length);
