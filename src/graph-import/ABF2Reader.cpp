/*
 * Decodes ABF2 recordings into one ABFFileHeader and reads raw samples from them. Read() comes
 * first: it decodes the fixed block at the start of the file, whose section table tells the other
 * read methods where their records lie, and loads the string cache that GetString() looks texts up
 * in. The sample and scaling methods then work from the filled header. Failed consistency checks
 * are only logged, while a section that cannot fit in the file makes its reader return false.
 */
#include "graph-import/ABF2Reader.h"

#include "graph-import/ABFHeader.h"

#include <QFile>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A failed consistency check: reported, and reading goes on.
#define ABF2_ASSERT(condition)                                                                     \
    do {                                                                                           \
        if (!(condition))                                                                          \
            qDebug("ASSERT: \"%s\" in %s (%d)", #condition, __FILE__, __LINE__);                  \
    } while (0)

// Reports a record that is not stored.
#define ABF2_REJECT(condition) qDebug("ASSERT: \"%s\" in %s (%d)", condition, __FILE__, __LINE__)

// Reads a little-endian value at a byte offset, which need not be aligned. There is no bounds
// check, so offset plus the size of T must stay inside the record; readRecord() makes every record
// the full layout size for this reason.
template <typename T>
T field(const QByteArray &record, int offset)
{
    return qFromLittleEndian<T>(record.constData() + offset);
}

// The same for a plain block, whose length the caller must have checked.
template <typename T>
T field(const char *block, int offset)
{
    return qFromLittleEndian<T>(block + offset);
}

} // namespace

// Returns the low 32 bits of the count as a signed number, so 4294967301 entries come back as 5
// after the log message. The reader in this file uses numEntries itself and keeps the full count.
long ABF_Section::GetNumEntries() const
{
    if (numEntries > qint64(LONG_MAX) || numEntries > 2147483647LL) {
        qDebug("File contains %lld megasamples which exceeds current limit (%ld).",
               static_cast<long long>(numEntries / 1000000), 2147L);
    }
    return long(qint32(quint32(quint64(numEntries) & 0xFFFFFFFFu)));
}

// The block must hold ABF2_FILEINFOSIZE bytes; Read() checks that through CanOpen() before
// calling.
void ABF_FileInfo::decode(const char *block)
{
    std::memcpy(signature, block, 4);
    std::memcpy(version, block + 4, 4);
    fileInfoSize = field<quint32>(block, 8);
    actualEpisodes = field<quint32>(block, 12);
    startDate = field<quint32>(block, 16);
    startTime = field<quint32>(block, 20);
    stopwatchTime = field<quint32>(block, 24);
    fileType = field<qint16>(block, 28);
    dataFormat = field<qint16>(block, 30);
    simultaneousScan = field<qint16>(block, 32);
    crcEnable = field<qint16>(block, 34);
    fileCRC = field<quint32>(block, 36);
    std::memcpy(guid, block + 40, 16);
    std::memcpy(creatorVersion, block + 56, 4);
    creatorNameIndex = field<quint32>(block, 60);
    std::memcpy(modifierVersion, block + 64, 4);
    modifierNameIndex = field<quint32>(block, 68);
    protocolPathIndex = field<quint32>(block, 72);
    // Each table entry takes 16 bytes: 4 for the block number, 4 for the entry size and 8 for the
    // count. Entry 2 therefore starts 32 bytes into the table and its count 40 bytes in.
    for (int s = 0; s < ABF2_SectionCount; ++s) {
        const int at = ABF2_SECTIONTABLEOFFSET + 16 * s;
        sections[s].blockIndex = field<quint32>(block, at);
        sections[s].bytes = field<quint32>(block, at + 4);
        sections[s].numEntries = field<qint64>(block, at + 8);
    }
}

ABFFileHeader::ABFFileHeader()
{
    // Defaults for channels the file does not describe: -1 marks an unused sampling slot, which no
    // valid channel number matches, and gains of 1 leave a product unchanged.
    for (int c = 0; c < ABF2_ADCCOUNT; ++c) {
        samplingSequence[c] = -1;
        channelMap[c] = qint16(c);
        telegraphAdditionalGain[c] = 1.0f;
        programmableGain[c] = 1.0f;
        instrumentScaleFactor[c] = 1.0f;
        signalGain[c] = 1.0f;
    }
}

// ---- strings ----

bool SimpleStringCache::Read(QFile *file, qint64 offset)
{
    // Strings are added only after the last check, so a failed read leaves the cache without any.
    Clear();
    if (!file || offset < 0 || !file->seek(offset))
        return false;
    const QByteArray head = file->read(ABF2_STRINGSHEADERSIZE);
    if (head.size() < ABF2_STRINGSHEADERSIZE)
        return false;
    if (std::memcmp(head.constData(), "SSCH", 4) != 0 || field<quint32>(head, 4) != 1)
        return false;
    const quint32 count = field<quint32>(head, 8);
    // Starts from the size stored in the file; Add() raises it if a longer string turns up.
    maxSize = field<quint32>(head, 12);
    const quint32 total = field<quint32>(head, 16);
    // Checked against the bytes left in the file before reading, so a damaged size cannot cause a
    // huge allocation.
    if (qint64(total) > file->size() - offset - ABF2_STRINGSHEADERSIZE)
        return false;
    const QByteArray data = file->read(qint64(total));
    if (data.size() != qsizetype(total))
        return false;
    qsizetype at = 0;
    // Stops at the stored count or at the end of the data, whichever comes first. Empty strings
    // are kept, since dropping one would shift every later index: the bytes a, b, 0, 0, c with a
    // count of 3 give "ab", "" and "c".
    for (quint32 i = 0; i < count && at < data.size(); ++i) {
        qsizetype end = data.indexOf('\0', at);
        if (end < 0)
            end = data.size(); // no terminator: the string ends with the data
        const QByteArray text = data.mid(at, end - at);
        Add(text.constData());
        at = end + 1;
    }
    return true;
}

// Stores a copy that the cache owns until Clear(). The result is the new number of strings, which
// is also the one-based index of this string; if memory runs out the count comes back unchanged.
unsigned SimpleStringCache::Add(const char *text)
{
    const size_t length = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(length + 1));
    if (!copy)
        return GetNumStrings();
    std::memcpy(copy, text, length + 1);
    strings.push_back(copy);
    maxSize = std::max(maxSize, unsigned(length));
    return GetNumStrings();
}

// The index is zero-based here, while the file's indexes start at 1. The pointer belongs to the
// cache and ends with the next Clear() or Read().
const char *SimpleStringCache::Get(unsigned index) const
{
    if (index >= strings.size()) {
        qDebug("Bad index passed to SimpleStringCache (%d)", int(index));
        return nullptr;
    }
    return strings[index];
}

void SimpleStringCache::Clear()
{
    // The copies come from malloc in Add(), so they must go through free.
    for (char *s : strings)
        std::free(s);
    strings.clear();
    maxSize = 0;
}

// ---- reader ----

ABF2ProtocolReader::ABF2ProtocolReader(QFile &f, ABFFileHeader *record)
    : file(f)
    , header(record)
{
}

// The size is tested first so that the comparisons stay inside the block. Byte 7 is the last
// version byte, the major number.
bool ABF2ProtocolReader::CanOpen(const char *block, qint64 size)
{
    return size >= ABF2_FILEINFOSIZE && std::memcmp(block, "ABF2", 4) == 0 && quint8(block[7]) == 2;
}

// Returns false if any part failed, yet the header keeps whatever could be read. The argument is
// not used.
bool ABF2ProtocolReader::Read(unsigned)
{
    isABF2 = false;
    fileSize = file.size();
    if (!file.seek(0))
        return false;
    const QByteArray block = file.read(ABF2_FILEINFOSIZE);
    if (!CanOpen(block.constData(), block.size()))
        return false;
    // Set once the signature matches, so it stays true even if a later section fails.
    isABF2 = true;
    fileInfo.decode(block.constData());

    // The strings must be loaded before the sections below, which look up their names and units by
    // index. Block 0 means the file has no string table.
    const ABF_Section &stringsSection = fileInfo.sections[ABF2_StringsSection];
    if (stringsSection.blockIndex != 0
        && !strings.Read(&file, qint64(stringsSection.blockIndex) * ABF2_BLOCKSIZE))
        return false;

    // Each reader stands to the left of && so that it runs even after an earlier one failed; with
    // the operands swapped, the first failure would skip the rest.
    bool ok = ReadFileInfo();
    ok = ReadProtocolInfo() && ok;
    ok = ReadADCInfo() && ok;
    ok = ReadDACInfo() && ok;
    ok = ReadEpochs() && ok;
    ok = ReadStats() && ok;
    ok = ReadUserList() && ok;
    ok = ReadMathInfo() && ok;
    return ok;
}

// Copies a text into a field of width bytes. Index 0 means no text and 1 is the first cached
// string. An index outside the cache also counts as success and leaves the field empty; only a
// text that is too long returns false.
bool ABF2ProtocolReader::GetString(quint32 index, char *dst, int width)
{
    std::memset(dst, 0, size_t(width));
    if (index == 0)
        return true;
    const char *text = strings.Get(index - 1);
    if (!text)
        return true;
    const size_t length = std::strlen(text);
    // A text of exactly width characters is accepted and fills the field, with no zero byte inside
    // those width bytes.
    if (length > size_t(width))
        return false;
    std::memcpy(dst, text, length);
    return true;
}

// Tells whether all entries of a section lie inside the file. An empty section fits wherever its
// block number points, and a negative count never does.
bool ABF2ProtocolReader::sectionFits(const ABF_Section &section, int layoutSize) const
{
    if (section.numEntries < 0)
        return false;
    if (section.numEntries == 0)
        return true;
    const qint64 start = qint64(section.blockIndex) * ABF2_BLOCKSIZE;
    // An entry size of 0 in the file falls back to the known layout, which also keeps the division
    // below from dividing by zero.
    const qint64 entry = section.bytes ? qint64(section.bytes) : layoutSize;
    if (start > fileSize)
        return false;
    // Dividing avoids the overflow that count times size could cause. With 300 bytes left and
    // entries of 128, the quotient is 2, so two entries pass and three fail.
    return section.numEntries <= (fileSize - start) / entry;
}

// Reads entry k into a buffer of layoutSize bytes. Only a failed seek returns false; a short read
// is logged and the rest stays zero.
bool ABF2ProtocolReader::readRecord(const ABF_Section &section, qint64 k, int layoutSize,
                                    QByteArray &record, const char *sizeCheck)
{
    record = QByteArray(layoutSize, '\0');
    // The file's own entry size sets the distance between records, while at most layoutSize bytes
    // are decoded. An entry of 100 bytes with a layout of 128 leaves bytes 100 to 127 zero; a
    // longer entry has its tail ignored.
    const qint64 entry = section.bytes ? qint64(section.bytes) : layoutSize;
    if (!file.seek(qint64(section.blockIndex) * ABF2_BLOCKSIZE + k * entry))
        return false;
    const qint64 wanted = std::min<qint64>(entry, layoutSize);
    const qint64 got = file.read(record.data(), wanted);
    if (got < layoutSize)
        qDebug("ASSERT: \"%s\" in %s (%d)", sizeCheck, __FILE__, __LINE__);
    return true;
}

// Takes everything from the decoded block and the string cache, without reading the file again.
bool ABF2ProtocolReader::ReadFileInfo()
{
    ABFFileHeader &h = *header;
    // The last byte is the whole number and the one before it the hundredths: 2 and 6 give 2.06.
    h.fileVersion = float(fileInfo.version[3]) + float(fileInfo.version[2]) / 100.0f;
    h.headerVersion = 2.0f;
    h.fileType = fileInfo.fileType;
    h.dataFormat = fileInfo.dataFormat;
    h.simultaneousScan = fileInfo.simultaneousScan;
    std::memcpy(h.guid, fileInfo.guid, 16);
    h.fileCRC = fileInfo.fileCRC;
    h.crcEnable = fileInfo.crcEnable;
    h.creatorVersion = qFromLittleEndian<quint32>(fileInfo.creatorVersion);
    h.modifierVersion = qFromLittleEndian<quint32>(fileInfo.modifierVersion);
    h.pointsIgnored = 0;
    h.startDate = fileInfo.startDate;
    h.startTime = fileInfo.startTime;
    h.stopwatchTime = fileInfo.stopwatchTime;
    h.actualEpisodes = fileInfo.actualEpisodes;
    const ABF_Section *s = fileInfo.sections;
    h.totalSampleCount = s[ABF2_DataSection].numEntries;
    h.dataSectionBlock = s[ABF2_DataSection].blockIndex;
    h.tagSectionBlock = s[ABF2_TagSection].blockIndex;
    h.tagCount = s[ABF2_TagSection].numEntries;
    h.scopeSectionBlock = s[ABF2_ScopeSection].blockIndex;
    h.scopeCount = s[ABF2_ScopeSection].numEntries;
    h.deltaArrayBlock = s[ABF2_DeltaSection].blockIndex;
    h.deltaCount = s[ABF2_DeltaSection].numEntries;
    h.voiceTagBlock = s[ABF2_VoiceTagSection].blockIndex;
    h.voiceTagCount = s[ABF2_VoiceTagSection].numEntries;
    h.synchArrayBlock = s[ABF2_SynchArraySection].blockIndex;
    h.synchArraySize = s[ABF2_SynchArraySection].numEntries;
    h.annotationBlock = s[ABF2_AnnotationSection].blockIndex;
    h.annotationCount = s[ABF2_AnnotationSection].numEntries;
    h.statisticsBlock = s[ABF2_StatsSection].blockIndex;
    bool ok = GetString(fileInfo.creatorNameIndex, h.creatorName, 16);
    ok = GetString(fileInfo.modifierNameIndex, h.modifierName, 16) && ok;
    ok = GetString(fileInfo.protocolPathIndex, h.protocolPath, 256) && ok;
    return ok;
}

bool ABF2ProtocolReader::ReadProtocolInfo()
{
    const ABF_Section &section = fileInfo.sections[ABF2_ProtocolSection];
    // A different entry size is only logged; readRecord() copes with shorter and longer records.
    ABF2_ASSERT(section.bytes == ABF2_PROTOCOLSIZE);
    QByteArray r;
    if (!sectionFits(section, ABF2_PROTOCOLSIZE)
        || !readRecord(section, 0, ABF2_PROTOCOLSIZE, r, "bytesRead == sizeof( Protocol )"))
        return false;
    ABFFileHeader &h = *header;
    h.operationMode = field<qint16>(r, 0);
    h.sequenceInterval = field<float>(r, 2);
    h.fileCompression = qint8(r[6]);
    h.compressionRatio = field<quint32>(r, 10);
    // A stored ratio of 0 becomes 1, so the header does not carry a zero ratio.
    if (h.compressionRatio == 0)
        h.compressionRatio = 1;
    h.synchTimeUnit = field<float>(r, 14);
    h.secondsPerRun = field<float>(r, 18);
    h.samplesPerEpisode = field<qint32>(r, 22);
    h.preTriggerSamples = field<qint32>(r, 26);
    h.episodesPerRun = field<qint32>(r, 30);
    h.runsPerTrial = field<qint32>(r, 34);
    h.trialCount = field<qint32>(r, 38);
    h.adcRange = field<float>(r, 110);
    h.dacRange = field<float>(r, 114);
    h.adcResolution = field<qint32>(r, 118);
    h.dacResolution = field<qint32>(r, 122);
    h.signalType = field<qint16>(r, 138);
    h.activeDACChannel = field<qint16>(r, 142);
    h.digitalEnable = field<qint16>(r, 144);
    h.digitalDACChannel = field<qint16>(r, 146);
    h.digitalHolding = field<qint16>(r, 148);
    h.digitalInterEpisode = field<qint16>(r, 150);
    return GetString(field<quint32>(r, 132), h.fileComment, 128);
}

// Uses two kinds of index: samplingSequence goes by the record's position, the other arrays by the
// channel number inside it. A first record for channel 3 sets samplingSequence[0] to 3 and fills
// the gains, name and units at index 3.
bool ABF2ProtocolReader::ReadADCInfo()
{
    const ABF_Section &section = fileInfo.sections[ABF2_ADCSection];
    ABF2_ASSERT(section.bytes == ABF2_ADCSIZE);
    if (!sectionFits(section, ABF2_ADCSIZE))
        return false;
    ABFFileHeader &h = *header;
    const qint64 count = section.numEntries;
    // Limited so that the count fits the 16-bit field. It also counts records skipped below, and
    // readRaw() refuses a count above ABF2_ADCCOUNT.
    h.adcChannelCount = qint16(std::min<qint64>(count, 32767));
    bool ok = true;
    QByteArray r;
    if (count == 0 && !file.seek(qint64(section.blockIndex) * ABF2_BLOCKSIZE))
        return false;
    for (qint64 k = 0; k < count; ++k) {
        if (!readRecord(section, k, ABF2_ADCSIZE, r, "bytesRead == sizeof( ADCInfo )"))
            return false;
        const int c = field<qint16>(r, 0);
        // Skipped without a message; the sampling slot keeps its -1 and the record still counts as
        // a channel of the frame.
        if (c < 0)
            continue;
        // Tested before any store because k indexes samplingSequence and c the channel arrays.
        if (k >= ABF2_ADCCOUNT) {
            ABF2_REJECT("fFileInfo.ADCSection.llNumEntries <= ABF_ADCCOUNT");
            continue;
        }
        if (c >= ABF2_ADCCOUNT) {
            ABF2_REJECT("ADCInfo.nADCNum < ABF_ADCCOUNT");
            continue;
        }
        h.samplingSequence[k] = qint16(c);
        h.telegraphEnable[c] = field<qint16>(r, 2);
        h.telegraphAdditionalGain[c] = field<float>(r, 6);
        h.channelMap[c] = field<qint16>(r, 24);
        h.programmableGain[c] = field<float>(r, 28);
        h.instrumentScaleFactor[c] = field<float>(r, 40);
        h.instrumentOffset[c] = field<float>(r, 44);
        h.signalGain[c] = field<float>(r, 48);
        h.signalOffset[c] = field<float>(r, 52);
        ok = GetString(field<quint32>(r, 74), h.adcChannelName[c], 10) && ok;
        ok = GetString(field<quint32>(r, 78), h.adcUnits[c], 8) && ok;
    }
    return ok;
}

// The output slot is the record's position in the section. Records past ABF2_DACCOUNT are read and
// logged but not stored.
bool ABF2ProtocolReader::ReadDACInfo()
{
    const ABF_Section &section = fileInfo.sections[ABF2_DACSection];
    ABF2_ASSERT(section.bytes == ABF2_DACSIZE);
    ABF2_ASSERT(section.numEntries <= ABF2_DACCOUNT);
    if (!sectionFits(section, ABF2_DACSIZE))
        return false;
    // With no entries the result depends only on whether the file can seek to the section.
    if (section.numEntries == 0 && !file.seek(qint64(section.blockIndex) * ABF2_BLOCKSIZE))
        return false;
    ABFFileHeader &h = *header;
    bool ok = true;
    QByteArray r;
    for (qint64 k = 0; k < section.numEntries; ++k) {
        if (!readRecord(section, k, ABF2_DACSIZE, r, "bytesRead == sizeof( DACInfo )"))
            return false;
        if (k >= ABF2_DACCOUNT) {
            ABF2_REJECT("nDACNum < ABF_DACCOUNT");
            continue;
        }
        h.dacScaleFactor[k] = field<float>(r, 8);
        h.dacHoldingLevel[k] = field<float>(r, 12);
        ok = GetString(field<quint32>(r, 24), h.dacChannelName[k], 10) && ok;
        ok = GetString(field<quint32>(r, 28), h.dacUnits[k], 8) && ok;
        h.waveformEnable[k] = field<qint16>(r, 40);
        h.waveformSource[k] = field<qint16>(r, 42);
        h.interEpisodeLevel[k] = field<qint16>(r, 44);
        ok = GetString(field<quint32>(r, 118), h.dacFilePath[k], 256) && ok;
    }
    return ok;
}

// Fills the waveform settings per output and epoch, then the digital settings per epoch. Either
// section may be absent, shown by block 0, but a failure in the first returns before the second is
// read.
bool ABF2ProtocolReader::ReadEpochs()
{
    ABFFileHeader &h = *header;
    QByteArray r;
    const ABF_Section &perDAC = fileInfo.sections[ABF2_EpochPerDACSection];
    if (perDAC.blockIndex != 0) {
        ABF2_ASSERT(perDAC.bytes == ABF2_EPOCHPERDACSIZE);
        if (!sectionFits(perDAC, ABF2_EPOCHPERDACSIZE))
            return false;
        for (qint64 k = 0; k < perDAC.numEntries; ++k) {
            if (!readRecord(perDAC, k, ABF2_EPOCHPERDACSIZE, r, "bytesRead == sizeof( EpochInfoPerDAC )"))
                return false;
            const int epoch = field<qint16>(r, 0);
            const int dac = field<qint16>(r, 2);
            // Both numbers come from the file and index fixed arrays, so a record outside either
            // range is logged and skipped.
            if (epoch < 0 || epoch >= ABF2_EPOCHCOUNT) {
                ABF2_REJECT("Epoch.nEpochNum < ABF_EPOCHCOUNT");
                continue;
            }
            if (dac < 0 || dac >= ABF2_DACCOUNT) {
                ABF2_REJECT("Epoch.nDACNum < ABF_DACCOUNT");
                continue;
            }
            const qint16 type = field<qint16>(r, 4);
            // Type 0 is logged but still stored.
            ABF2_ASSERT(type != 0);
            h.epochType[dac][epoch] = type;
            h.epochInitLevel[dac][epoch] = field<float>(r, 6);
            h.epochLevelIncrement[dac][epoch] = field<float>(r, 10);
            h.epochInitDuration[dac][epoch] = field<qint32>(r, 14);
            h.epochDurationIncrement[dac][epoch] = field<qint32>(r, 18);
            h.epochPulsePeriod[dac][epoch] = field<qint32>(r, 22);
            h.epochPulseWidth[dac][epoch] = field<qint32>(r, 26);
        }
    }
    const ABF_Section &epochs = fileInfo.sections[ABF2_EpochSection];
    if (epochs.blockIndex != 0) {
        ABF2_ASSERT(epochs.bytes == ABF2_EPOCHSIZE);
        if (!sectionFits(epochs, ABF2_EPOCHSIZE))
            return false;
        for (qint64 k = 0; k < epochs.numEntries; ++k) {
            if (!readRecord(epochs, k, ABF2_EPOCHSIZE, r, "bytesRead == sizeof( EpochInfo )"))
                return false;
            const int epoch = field<qint16>(r, 0);
            if (epoch < 0 || epoch >= ABF2_EPOCHCOUNT) {
                ABF2_REJECT("Epoch.nEpochNum < ABF_EPOCHCOUNT");
                continue;
            }
            h.digitalValue[epoch] = field<qint16>(r, 2);
            h.digitalTrainValue[epoch] = field<qint16>(r, 4);
            h.alternateDigitalValue[epoch] = field<qint16>(r, 6);
            h.alternateDigitalTrainValue[epoch] = field<qint16>(r, 8);
            h.epochCompression[epoch] = qint8(r[10]);
        }
    }
    return true;
}

// Search settings go into arrays by region; smoothing, baseline and channel settings are single
// fields, so the last accepted record decides them. A file without this section is valid.
bool ABF2ProtocolReader::ReadStats()
{
    const ABF_Section &section = fileInfo.sections[ABF2_StatsRegionSection];
    if (section.blockIndex == 0)
        return true;
    ABF2_ASSERT(section.bytes == ABF2_STATSREGIONSIZE);
    if (!sectionFits(section, ABF2_STATSREGIONSIZE))
        return false;
    ABFFileHeader &h = *header;
    QByteArray r;
    qint16 regionFlags = 0;
    bool haveFlags = false;
    for (qint64 k = 0; k < section.numEntries; ++k) {
        if (!readRecord(section, k, ABF2_STATSREGIONSIZE, r, "bytesRead == sizeof( StatsRegionInfo )"))
            return false;
        const int region = field<qint16>(r, 0);
        if (region < 0 || region >= ABF2_STATSREGIONCOUNT) {
            ABF2_REJECT("nRegionNum < ABF_STATS_REGIONS");
            continue;
        }
        h.searchRegionFlags = qint16(h.searchRegionFlags | (1 << region));
        h.statisticsChannels = field<qint16>(r, 4);
        regionFlags = field<qint16>(r, 6);
        haveFlags = true;
        h.statisticsSmoothing = field<qint16>(r, 10);
        h.statisticsSmoothingEnable = field<qint16>(r, 12);
        h.statisticsBaseline = field<qint16>(r, 14);
        h.statisticsBaselineStart = field<qint32>(r, 16);
        h.statisticsBaselineEnd = field<qint32>(r, 20);
        h.measurementsPerRegion[region] = field<qint32>(r, 24);
        h.regionStart[region] = field<qint32>(r, 28);
        h.regionEnd[region] = field<qint32>(r, 32);
        h.riseBottomPercent[region] = field<qint16>(r, 36);
        h.riseTopPercent[region] = field<qint16>(r, 38);
        h.decayBottomPercent[region] = field<qint16>(r, 40);
        h.decayTopPercent[region] = field<qint16>(r, 42);
        h.regionSearchMode[region] = field<qint16>(r, 44);
        h.regionSearchDAC[region] = field<qint16>(r, 46);
        h.statisticsBaselineDAC = field<qint16>(r, 48);
        // A mode above 9 carries the output number in its tens: 23 means output 2 and mode 3,
        // replacing the output read above. The output must be taken first, because the next line
        // reduces the mode.
        if (h.regionSearchMode[region] > 9) {
            h.regionSearchDAC[region] = qint16(h.regionSearchMode[region] / 10);
            h.regionSearchMode[region] = qint16(h.regionSearchMode[region] % 10);
        }
        // The baseline is packed the same way: 15 becomes output 1 and baseline 5.
        if (h.statisticsBaseline > 9) {
            h.statisticsBaselineDAC = qint16(h.statisticsBaseline / 10);
            h.statisticsBaseline = qint16(h.statisticsBaseline % 10);
        }
    }
    // The flags stored in the last accepted record replace the mask built from the region numbers.
    // Without an accepted record the field is left alone.
    if (haveFlags)
        h.searchRegionFlags = regionFlags;
    return true;
}

bool ABF2ProtocolReader::ReadUserList()
{
    const ABF_Section &section = fileInfo.sections[ABF2_UserListSection];
    if (section.blockIndex == 0)
        return true;
    ABF2_ASSERT(section.bytes == ABF2_USERLISTSIZE);
    if (!sectionFits(section, ABF2_USERLISTSIZE))
        return false;
    ABFFileHeader &h = *header;
    QByteArray r;
    bool ok = true;
    for (qint64 k = 0; k < section.numEntries; ++k) {
        if (!readRecord(section, k, ABF2_USERLISTSIZE, r, "bytesRead == sizeof( UserListInfo )"))
            return false;
        const int list = field<qint16>(r, 0);
        if (list < 0 || list >= ABF2_USERLISTCOUNT) {
            ABF2_REJECT("nListNum < ABF_USERLISTCOUNT");
            continue;
        }
        // The file's record itself switches the list on; lists without one are not touched.
        h.userListEnable[list] = 1;
        h.userListParameter[list] = field<qint16>(r, 4);
        h.userListRepeat[list] = field<qint16>(r, 6);
        ok = GetString(field<quint32>(r, 8), h.userListText[list], 256) && ok;
    }
    return ok;
}

// Uses only the first record of an optional section. An absent or empty section is a success and
// changes nothing.
bool ABF2ProtocolReader::ReadMathInfo()
{
    const ABF_Section &section = fileInfo.sections[ABF2_MathSection];
    if (section.blockIndex == 0)
        return true;
    ABF2_ASSERT(section.bytes == ABF2_MATHSIZE);
    if (!sectionFits(section, ABF2_MATHSIZE))
        return false;
    if (section.numEntries == 0)
        return true;
    ABFFileHeader &h = *header;
    QByteArray r;
    if (!readRecord(section, 0, ABF2_MATHSIZE, r, "bytesRead == sizeof( MathInfo )"))
        return false;
    h.arithmeticEnable = field<qint16>(r, 0);
    h.arithmeticExpression = field<qint16>(r, 2);
    h.arithmeticUpperLimit = field<float>(r, 12);
    h.arithmeticLowerLimit = field<float>(r, 16);
    h.arithmeticADCA = field<qint16>(r, 20);
    h.arithmeticADCB = field<qint16>(r, 22);
    // Six coefficients in a row, 4 bytes each, at offsets 40 to 60.
    for (int i = 0; i < 6; ++i)
        h.arithmeticK[i] = field<float>(r, 40 + 4 * i);
    // Both texts are always looked up: a failure of the first must not hide the second.
    const bool op = GetString(field<quint32>(r, 4), h.arithmeticOperator, 2);
    const bool units = GetString(field<quint32>(r, 8), h.arithmeticUnits, 8);
    (void)op;
    (void)units;
    // A text too long for its field leaves that field empty but does not fail the read.
    return true;
}

// The checksum covers only the first ABF2_FILEINFOSIZE bytes. crcEnable comes from the block
// decoded last, so Read() has to run before this; any value but 1 returns true without a check.
bool ABF2ProtocolReader::ValidateCRC()
{
    if (fileInfo.crcEnable != 1)
        return true;
    if (!Read(0))
        return false;
    if (!file.seek(0))
        return false;
    QByteArray block = file.read(ABF2_FILEINFOSIZE);
    if (block.size() < ABF2_FILEINFOSIZE)
        return false;
    const quint32 stored = fileInfo.fileCRC;
    // The checksum's own four bytes, at offset 36, are set to zero in this copy before computing;
    // the expected value was taken from the decoded block.
    std::memset(block.data() + 36, 0, 4);
    const quint32 computed = CalculateCRC(0, block.constData(), ABF2_FILEINFOSIZE);
    if (stored != computed) {
        qDebug("File CRC Validation Failed: Expected %X, Calculated %X\n", stored, computed);
        return false;
    }
    qDebug("File CRC Validation OK: %X\n", computed);
    return true;
}

// Works out the units per raw step and the offset for one channel. With range 10, scale factor
// 0.1, programmable gain 2 and resolution 32768, the gain is 0.2 and a raw 16384 scales to 25
// before the shift.
bool ABF2ProtocolReader::getADCtoUUFactors(int c, float *factor, float *shift)
{
    if (c < 0 || c >= ABF2_ADCCOUNT) {
        *factor = 1.0f;
        *shift = 0.0f;
        // A bad channel still sets both outputs, to a neutral 1 and 0.
        return false;
    }
    const ABFFileHeader &h = *header;
    float g = h.instrumentScaleFactor[c] * h.programmableGain[c];
    // Signal gain and signal offset count only for a nonzero signal type; this test and the one
    // for the shift must stay the same.
    if (h.signalType != 0)
        g *= h.signalGain[c];
    if (h.telegraphEnable[c])
        g *= h.telegraphAdditionalGain[c];
    // A zero gain is replaced by 1 because the range is divided by it.
    if (g == 0.0f)
        g = 1.0f;
    *factor = h.adcRange / g / float(h.adcResolution);
    *shift = h.instrumentOffset[c];
    if (h.signalType != 0)
        *shift -= h.signalOffset[c];
    return true;
}

// Picks one channel out of interleaved frames, each holding one sample per channel. Episodes count
// from 1 and are taken to be points frames long, so points must be the full episode length for
// later episodes to start at the right place. At the end of the file pointsRead can be smaller
// than points, and the result is still true.
template <typename T>
bool ABF2ProtocolReader::readRaw(int channel, int episode, T *out, unsigned points,
                                 unsigned &pointsRead)
{
    pointsRead = 0;
    const int n = header->adcChannelCount;
    if (n <= 0 || n > ABF2_ADCCOUNT || episode < 1)
        return false;
    const qint64 frameBytes = qint64(n) * qint64(sizeof(T));
    const qint64 episodeBytes = qint64(points) * frameBytes;
    const qint64 start = qint64(header->dataSectionBlock) * ABF2_BLOCKSIZE;
    const qint64 size = file.size();
    // Dividing checks that the earlier episodes exist before the offset is multiplied out: episode
    // 3 needs two whole ones before it.
    if (episode > 1 && episodeBytes > 0 && (size - start) / episodeBytes < episode - 1)
        return false;
    const qint64 offset = start + qint64(episode - 1) * episodeBytes;
    if (offset > size || !file.seek(offset))
        return false;
    // Only what the file holds is allocated.
    const qint64 frames = std::min<qint64>(points, (size - offset) / frameBytes);
    QByteArray buffer(frames * frameBytes, Qt::Uninitialized);
    const qint64 got = file.read(buffer.data(), buffer.size());
    if (got < 0)
        return false;
    // Counts whole frames only; bytes of an incomplete last frame are dropped.
    pointsRead = unsigned(got / frameBytes);
    int position = 0;
    for (int i = 0; i < n; ++i) {
        // The position in the sampling sequence, not the channel number, is the sample's place in
        // the frame; the first match is used.
        if (header->samplingSequence[i] == channel) {
            position = i;
            break;
        }
    }
    const char *samples = buffer.constData();
    // With two channels, position 1 and 2-byte samples, point 3 lies at byte (3 * 2 + 1) * 2 = 14.
    for (unsigned i = 0; i < pointsRead; ++i)
        out[i] = qFromLittleEndian<T>(samples + (qint64(i) * n + position) * qint64(sizeof(T)));
    return true;
}

// The overload sets the sample width, and dataFormat is not consulted, so the caller must choose
// the one that matches the file: this one for 16-bit integers.
bool ABF2ProtocolReader::readRawChannel(int channel, int episode, short *out, unsigned points,
                                        unsigned &pointsRead)
{
    return readRaw<short>(channel, episode, out, points, pointsRead);
}

// For files whose samples are stored as 4-byte floats.
bool ABF2ProtocolReader::readRawChannel(int channel, int episode, float *out, unsigned points,
                                        unsigned &pointsRead)
{
    return readRaw<float>(channel, episode, out, points, pointsRead);
}
