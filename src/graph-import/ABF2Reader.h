#pragma once
// The ABF 2 file reader: the file-info block with its section table, the strings, the
// protocol, ADC, DAC, epoch, statistics, user-list and math sections, read into an ABF2
// header record; and the samples of one channel and episode.

#include <QByteArray>
#include <QtGlobal>

#include <vector>

class QFile;

constexpr int ABF2_BLOCKSIZE = 512;
constexpr int ABF2_FILEINFOSIZE = 512;
constexpr int ABF2_ADCCOUNT = 16;
constexpr int ABF2_DACCOUNT = 16;
constexpr int ABF2_EPOCHCOUNT = 10;
constexpr int ABF2_USERLISTCOUNT = 4;
constexpr int ABF2_STATSREGIONCOUNT = 8;

// Record sizes of the sections.
constexpr int ABF2_PROTOCOLSIZE = 512;
constexpr int ABF2_ADCSIZE = 128;
constexpr int ABF2_DACSIZE = 256;
constexpr int ABF2_EPOCHPERDACSIZE = 48;
constexpr int ABF2_EPOCHSIZE = 32;
constexpr int ABF2_USERLISTSIZE = 64;
constexpr int ABF2_STATSREGIONSIZE = 128;
constexpr int ABF2_MATHSIZE = 128;
constexpr int ABF2_STRINGSHEADERSIZE = 44;
constexpr int ABF2_TAGSIZE = 64;

// Positions of the sections in the file-info block's table.
enum ABF2SectionIndex {
    ABF2_ProtocolSection,
    ABF2_ADCSection,
    ABF2_DACSection,
    ABF2_EpochSection,
    ABF2_ADCPerDACSection,
    ABF2_EpochPerDACSection,
    ABF2_UserListSection,
    ABF2_StatsRegionSection,
    ABF2_MathSection,
    ABF2_StringsSection,
    ABF2_DataSection,
    ABF2_TagSection,
    ABF2_ScopeSection,
    ABF2_DeltaSection,
    ABF2_VoiceTagSection,
    ABF2_SynchArraySection,
    ABF2_AnnotationSection,
    ABF2_StatsSection,
    ABF2_SectionCount
};
constexpr int ABF2_SECTIONTABLEOFFSET = 76;

struct ABF_Section {
    quint32 blockIndex = 0; // first block
    quint32 bytes = 0;      // size of one entry
    qint64 numEntries = 0;

    // The entry count as a 32-bit number: a count above 2147483647 prints a debug line and
    // keeps its lower 32 bits.
    long GetNumEntries() const;
};

// The file-info block, decoded.
struct ABF_FileInfo {
    char signature[4] = {};
    quint8 version[4] = {}; // byte 3 major, byte 2 minor
    quint32 fileInfoSize = 0;
    quint32 actualEpisodes = 0;
    quint32 startDate = 0;
    quint32 startTime = 0;
    quint32 stopwatchTime = 0;
    qint16 fileType = 0;
    qint16 dataFormat = 0;
    qint16 simultaneousScan = 0;
    qint16 crcEnable = 0;
    quint32 fileCRC = 0;
    quint8 guid[16] = {};
    quint8 creatorVersion[4] = {};
    quint32 creatorNameIndex = 0;
    quint8 modifierVersion[4] = {};
    quint32 modifierNameIndex = 0;
    quint32 protocolPathIndex = 0;
    ABF_Section sections[ABF2_SectionCount];

    // Decodes the 512 bytes of the block.
    void decode(const char *block);
};

// The ABF2 header record: what the reader keeps of the file. Texts are fixed-width,
// zero-filled fields, full when they carry no zero byte.
struct ABFFileHeader {
    float fileVersion = 2.0f;
    float headerVersion = 2.0f;
    qint16 fileType = 0;
    qint16 dataFormat = 0; // 0 16-bit integer, 1 32-bit float
    qint16 simultaneousScan = 0;
    qint16 crcEnable = 0;
    quint32 fileCRC = 0;
    quint8 guid[16] = {};
    quint32 creatorVersion = 0;
    quint32 modifierVersion = 0;
    char creatorName[16] = {};
    char modifierName[16] = {};
    qint32 pointsIgnored = 0;
    quint32 startDate = 0;
    quint32 startTime = 0;
    quint32 stopwatchTime = 0;
    quint32 actualEpisodes = 0;
    qint64 totalSampleCount = 0; // entries of the data section
    quint32 dataSectionBlock = 0;
    quint32 tagSectionBlock = 0;
    qint64 tagCount = 0;
    quint32 scopeSectionBlock = 0;
    qint64 scopeCount = 0;
    quint32 deltaArrayBlock = 0;
    qint64 deltaCount = 0;
    quint32 voiceTagBlock = 0;
    qint64 voiceTagCount = 0;
    quint32 synchArrayBlock = 0;
    qint64 synchArraySize = 0;
    quint32 annotationBlock = 0;
    qint64 annotationCount = 0;
    quint32 statisticsBlock = 0;
    char protocolPath[256] = {};

    // Protocol.
    qint16 operationMode = 0;
    float sequenceInterval = 0.0f; // µs per channel
    qint8 fileCompression = 0;
    quint32 compressionRatio = 1;
    float synchTimeUnit = 0.0f;
    float secondsPerRun = 0.0f;
    qint32 samplesPerEpisode = 0; // all channels
    qint32 preTriggerSamples = 0;
    qint32 episodesPerRun = 0;
    qint32 runsPerTrial = 0;
    qint32 trialCount = 0;
    float adcRange = 0.0f;
    float dacRange = 0.0f;
    qint32 adcResolution = 0;
    qint32 dacResolution = 0;
    char fileComment[128] = {};
    qint16 signalType = 0;
    qint16 activeDACChannel = 0;
    qint16 digitalEnable = 0;
    qint16 digitalHolding = 0;
    qint16 digitalInterEpisode = 0;
    qint16 digitalDACChannel = 0;

    // ADC channels.
    qint16 adcChannelCount = 0; // entries of the ADC section
    qint16 samplingSequence[ABF2_ADCCOUNT];
    qint16 channelMap[ABF2_ADCCOUNT];
    qint16 telegraphEnable[ABF2_ADCCOUNT] = {};
    float telegraphAdditionalGain[ABF2_ADCCOUNT];
    float programmableGain[ABF2_ADCCOUNT];
    float instrumentScaleFactor[ABF2_ADCCOUNT];
    float instrumentOffset[ABF2_ADCCOUNT] = {};
    float signalGain[ABF2_ADCCOUNT];
    float signalOffset[ABF2_ADCCOUNT] = {};
    char adcChannelName[ABF2_ADCCOUNT][10] = {};
    char adcUnits[ABF2_ADCCOUNT][8] = {};

    // DAC channels.
    float dacScaleFactor[ABF2_DACCOUNT] = {};
    float dacHoldingLevel[ABF2_DACCOUNT] = {};
    char dacChannelName[ABF2_DACCOUNT][10] = {};
    char dacUnits[ABF2_DACCOUNT][8] = {};
    qint16 waveformEnable[ABF2_DACCOUNT] = {};
    qint16 waveformSource[ABF2_DACCOUNT] = {}; // 0 none, 1 epoch table, 2 DAC file
    qint16 interEpisodeLevel[ABF2_DACCOUNT] = {};
    char dacFilePath[ABF2_DACCOUNT][256] = {};

    // Epochs, per DAC.
    qint16 epochType[ABF2_DACCOUNT][ABF2_EPOCHCOUNT] = {};
    float epochInitLevel[ABF2_DACCOUNT][ABF2_EPOCHCOUNT] = {};
    float epochLevelIncrement[ABF2_DACCOUNT][ABF2_EPOCHCOUNT] = {};
    qint32 epochInitDuration[ABF2_DACCOUNT][ABF2_EPOCHCOUNT] = {};
    qint32 epochDurationIncrement[ABF2_DACCOUNT][ABF2_EPOCHCOUNT] = {};
    qint32 epochPulsePeriod[ABF2_DACCOUNT][ABF2_EPOCHCOUNT] = {};
    qint32 epochPulseWidth[ABF2_DACCOUNT][ABF2_EPOCHCOUNT] = {};
    qint16 digitalValue[ABF2_EPOCHCOUNT] = {};
    qint16 digitalTrainValue[ABF2_EPOCHCOUNT] = {};
    qint16 alternateDigitalValue[ABF2_EPOCHCOUNT] = {};
    qint16 alternateDigitalTrainValue[ABF2_EPOCHCOUNT] = {};
    qint8 epochCompression[ABF2_EPOCHCOUNT] = {};

    // User lists.
    qint16 userListEnable[ABF2_USERLISTCOUNT] = {};
    qint16 userListParameter[ABF2_USERLISTCOUNT] = {};
    qint16 userListRepeat[ABF2_USERLISTCOUNT] = {};
    char userListText[ABF2_USERLISTCOUNT][256] = {};

    // Statistics.
    qint16 statisticsChannels = 0;
    qint16 searchRegionFlags = 0;
    qint16 statisticsSmoothing = 0;
    qint16 statisticsSmoothingEnable = 0;
    qint16 statisticsBaseline = 0;
    qint16 statisticsBaselineDAC = 0;
    qint32 statisticsBaselineStart = 0;
    qint32 statisticsBaselineEnd = 0;
    qint32 measurementsPerRegion[ABF2_STATSREGIONCOUNT] = {};
    qint32 regionStart[ABF2_STATSREGIONCOUNT] = {};
    qint32 regionEnd[ABF2_STATSREGIONCOUNT] = {};
    qint16 riseBottomPercent[ABF2_STATSREGIONCOUNT] = {};
    qint16 riseTopPercent[ABF2_STATSREGIONCOUNT] = {};
    qint16 decayBottomPercent[ABF2_STATSREGIONCOUNT] = {};
    qint16 decayTopPercent[ABF2_STATSREGIONCOUNT] = {};
    qint16 regionSearchMode[ABF2_STATSREGIONCOUNT] = {};
    qint16 regionSearchDAC[ABF2_STATSREGIONCOUNT] = {};

    // Channel arithmetic.
    qint16 arithmeticEnable = 0;
    qint16 arithmeticExpression = 0;
    char arithmeticOperator[2] = {};
    char arithmeticUnits[8] = {};
    float arithmeticUpperLimit = 0.0f;
    float arithmeticLowerLimit = 0.0f;
    qint16 arithmeticADCA = 0;
    qint16 arithmeticADCB = 0;
    float arithmeticK[6] = {};

    ABFFileHeader();
};

// The strings section: every text of the file, numbered from 1 by the reader's lookups.
class SimpleStringCache {
public:
    SimpleStringCache() = default;
    ~SimpleStringCache() { Clear(); }
    SimpleStringCache(const SimpleStringCache &) = delete;
    SimpleStringCache &operator=(const SimpleStringCache &) = delete;

    // Reads the section at offset; false when its header, signature, version or data fail
    // or when the data would lie beyond the end of the file.
    bool Read(QFile *file, qint64 offset);
    // Keeps a copy; gives the new count.
    unsigned Add(const char *text);
    // 0-based; out of range prints a debug line and gives null.
    const char *Get(unsigned index) const;
    unsigned GetNumStrings() const { return unsigned(strings.size()); }
    unsigned GetMaxSize() const { return maxSize; }
    void Clear();

private:
    std::vector<char *> strings; // owned, zero-terminated
    unsigned maxSize = 0;
};

class ABF2ProtocolReader {
public:
    // Neither the file nor the record is owned; both outlive the reader.
    ABF2ProtocolReader(QFile &file, ABFFileHeader *header);
    virtual ~ABF2ProtocolReader() = default;

    // Reads every section into the record; false when the file is not ABF2 (see
    // recognised()) or a section could not be read.
    virtual bool Read(unsigned flags);
    virtual const ABF_FileInfo *GetFileInfo() const { return &fileInfo; }
    virtual bool ValidateCRC();
    virtual bool getADCtoUUFactors(int channel, float *factor, float *shift);
    // Samples of one channel and episode (from 1) of points per channel: false when the
    // episode's data cannot be reached.
    virtual bool readRawChannel(int channel, int episode, short *out, unsigned points,
                                unsigned &pointsRead);
    virtual bool readRawChannel(int channel, int episode, float *out, unsigned points,
                                unsigned &pointsRead);

    // The file-info block carried the ABF2 signature and major version 2 (set by Read).
    bool recognised() const { return isABF2; }
    static bool CanOpen(const char *block, qint64 size);

private:
    bool ReadFileInfo();
    bool ReadProtocolInfo();
    bool ReadADCInfo();
    bool ReadDACInfo();
    bool ReadEpochs();
    bool ReadStats();
    bool ReadUserList();
    bool ReadMathInfo();
    // The field is cleared; index 0 or beyond the strings leaves it empty; a string longer
    // than width fails.
    bool GetString(quint32 index, char *field, int width);
    // The section's entries lie inside the file.
    bool sectionFits(const ABF_Section &section, int layoutSize) const;
    // Record k of the section into a zeroed buffer of the layout's size; false when the
    // seek fails. A short record warns.
    bool readRecord(const ABF_Section &section, qint64 k, int layoutSize, QByteArray &record,
                    const char *sizeCheck);
    template <typename T>
    bool readRaw(int channel, int episode, T *out, unsigned points, unsigned &pointsRead);

    QFile &file;
    ABFFileHeader *header;
    ABF_FileInfo fileInfo;
    SimpleStringCache strings;
    qint64 fileSize = 0;
    bool isABF2 = false;
};
