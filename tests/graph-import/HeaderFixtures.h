#pragma once
// Small header files built in memory for the ABF and older pCLAMP header tests; the same
// bytes are the seeds of the header fuzz target.

#include "graph-import/ABFHeader.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTemporaryFile>
#include <QtEndian>

#include <cstring>

// A record member as a plain value: comparisons take references, which must not bind to
// a packed member.
template <typename T>
T plain(T member)
{
    return member;
}

namespace fixtures {

// An ABF header cut to its first headerBytes bytes, followed by filler data.
inline QByteArray abfFile(const ABFFileHeader1 &header, int headerBytes, int dataBytes = 1024)
{
    QByteArray bytes(reinterpret_cast<const char *>(&header), headerBytes);
    bytes.append(QByteArray(dataBytes, char(0x55)));
    return bytes;
}

inline ABFFileHeader1 abfHeader(float version)
{
    ABFFileHeader1 header;
    ABFH1_Initialize(&header);
    header.fileVersion = version;
    return header;
}

// A version 1.5 file whose single waveform (epoch table, one step, a DAC file path) belongs to
// the given output channel.
inline QByteArray abf15File(int activeDAC)
{
    ABFFileHeader1 h = abfHeader(1.5f);
    h.activeDACChannel = qint16(activeDAC);
    h.oldWaveformSource = 1;
    h.oldEpochType[0] = 1;
    h.oldEpochInitLevel[0] = -70.0f;
    h.oldEpochInitDuration[0] = 100;
    std::memset(h.oldDACFilePath, 0, sizeof h.oldDACFilePath);
    std::memcpy(h.oldDACFilePath, "C:\\stim.abf", 11);
    ABFU_SetABFString(h.oldFileComment, "patch 3, cell attached", 56);
    return abfFile(h, ABF1_OLDHEADERSIZE);
}

// A full-size header of the given version with a marker in every field that an upgrade step
// clears or rewrites from 1.74 on.
inline ABFFileHeader1 markedHeader(float version)
{
    ABFFileHeader1 h = abfHeader(version);
    h.channelCountAcquired = 2;
    for (int c = 0; c < ABF1_ADCCOUNT; ++c)
        h.statisticsPolarity[c] = -1;
    h.clearedBefore176 = 0x1234;
    std::memcpy(h.clearedBefore177, "ABCDEFGH", 8);
    h.alternateDigitalOutputState = 7;
    h.annotationBlock = 9;
    h.annotationCount = 2;
    h.searchMode = 3;
    for (int r = 0; r < ABF1_STATSREGIONCOUNT; ++r)
        h.regionSearchMode[r] = 4;
    return h;
}

// An older data file: 80 parameters, comment, text block and the later blocks up to block 2,
// then dataBytes of samples. Parameters are numbered from 1.
struct OldFile {
    float parameters[160] = {};
    char comment[77];
    char textBlock[80];
    char names[160];
    char userList[64];
    char adcUnits[128];

    OldFile()
    {
        std::memset(comment, ' ', sizeof comment);
        std::memset(textBlock, ' ', sizeof textBlock);
        std::memset(names, ' ', sizeof names);
        std::memset(userList, ' ', sizeof userList);
        std::memset(adcUnits, ' ', sizeof adcUnits);
    }

    float &p(int k) { return parameters[k - 1]; }

    QByteArray bytes(qint64 dataBytes) const
    {
        QByteArray out(1024 + dataBytes, '\0');
        auto put = [&out](int offset, const void *src, int length) {
            std::memcpy(out.data() + offset, src, std::size_t(length));
        };
        put(0, parameters, 320);
        put(320, comment, 77);
        put(397, textBlock, 80);
        put(480, names, 160);
        put(512, userList, 64);
        put(576, parameters + 80, 64);
        put(640, parameters + 96, 256);
        put(896, adcUnits, 128);
        return out;
    }
};

// Fetchex 5.3, two channels, gap-free.
inline OldFile fetchex53()
{
    OldFile f;
    f.p(1) = 0.0f;
    f.p(2) = 2.0f;
    f.p(3) = 1024.0f;
    f.p(4) = 1.0f;
    f.p(5) = 50.0f;
    f.p(9) = 5.3f;
    f.p(12) = 1.0f;
    f.p(15) = 1.0f;
    f.p(53) = 10.0f;
    f.p(55) = 12.0f;
    std::memcpy(f.names, "Im        Vm        ", 20);
    return f;
}

// Fetchex 4.0 with the reversed channel order, two channels.
inline OldFile fetchex40Reversed()
{
    OldFile f;
    f.p(1) = 10.0f;
    f.p(2) = 2.0f;
    f.p(3) = 1024.0f;
    f.p(4) = 1.0f;
    f.p(5) = 100.0f;
    f.p(9) = 4.0f;
    f.p(12) = 512.0f;
    f.p(15) = 1.0f;
    f.p(31) = 1.0f;
    std::memcpy(f.textBlock + 48, "pA", 2);
    std::memcpy(f.textBlock + 64, "mV", 2);
    return f;
}

// Clampex 5.2, two channels, 20 episodes of 512 samples, epoch A 1001 samples long.
inline OldFile clampex52()
{
    OldFile f;
    f.p(1) = 1.0f;
    f.p(2) = 2.0f;
    f.p(3) = 512.0f;
    f.p(4) = 20.0f;
    f.p(5) = 100.0f;
    f.p(9) = 5.2f;
    f.p(24) = 1.0f;
    f.p(30) = 1001.0f;
    f.p(53) = 10.0f;
    f.p(87) = 1.0f;
    return f;
}

// Clampex 4.x in acquisition mode 6: epoch A's level comes from parameter 32.
inline OldFile clampex4Mode6()
{
    OldFile f;
    f.p(1) = 1.0f;
    f.p(2) = 1.0f;
    f.p(3) = 512.0f;
    f.p(4) = 4.0f;
    f.p(5) = 100.0f;
    f.p(9) = 4.5f;
    f.p(18) = 6.0f;
    f.p(24) = 1.0f;
    f.p(32) = -40.0f;
    f.p(48) = 0.0f;
    return f;
}

// The Microsoft binary form of a float that is a whole power of two times a mantissa.
inline float msBinary(float value)
{
    quint32 ieee = 0;
    std::memcpy(&ieee, &value, 4);
    quint32 word = 0;
    if (value != 0.0f)
        word = ((ieee >> 23 & 0xFFu) + 2) << 24 | (ieee >> 31) << 23 | (ieee & 0x7FFFFFu);
    float out = 0.0f;
    std::memcpy(&out, &word, 4);
    return out;
}

// The Clampex 5.2 file with its 80 stored parameters in Microsoft binary form.
inline OldFile clampexMsBinary()
{
    OldFile f = clampex52();
    for (int k = 1; k <= 80; ++k)
        f.p(k) = msBinary(f.p(k));
    return f;
}

// Every fixture by the name of its fuzz seed.
inline QList<QPair<QString, QByteArray>> seeds()
{
    return {
        {QStringLiteral("abf-v15"), abf15File(1)},
        {QStringLiteral("abf-v176"), abfFile(markedHeader(1.76f), ABF1_HEADERSIZE)},
        {QStringLiteral("abf-v183"), abfFile(markedHeader(1.83f), ABF1_HEADERSIZE)},
        {QStringLiteral("abf-garbage"), QByteArray("ABF ") + QByteArray(200, char(0xFF))},
        {QStringLiteral("fetchex-v53"), fetchex53().bytes(4096)},
        {QStringLiteral("fetchex-v40-reversed"), fetchex40Reversed().bytes(4096)},
        {QStringLiteral("clampex-v52"), clampex52().bytes(20 * 1024)},
        {QStringLiteral("clampex-v45-mode6"), clampex4Mode6().bytes(4 * 1024)},
        {QStringLiteral("clampex-msbinary"), clampexMsBinary().bytes(20 * 1024)},
    };
}

struct ReadResult {
    bool ok = false;
    int error = 0;
    ABFFileHeader1 header {};
};

// Reads the bytes through the header reader into a record prepared as the import prepares it.
inline ReadResult readHeader(const QByteArray &bytes)
{
    ReadResult result;
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return result;
    std::memcpy(result.header.signature, "ABF ", 4);
    result.header.fileVersion = 1.84f;
    result.header.headerVersion = 1.84f;
    result.header.headerLength = ABF1_HEADERSIZE;
    result.ok = ABFH1_ParamReader(file, &result.header, &result.error);
    return result;
}

} // namespace fixtures
