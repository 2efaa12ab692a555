/*
 * Lays out an ABF 2 recording from a Builder's settings and streams its samples. headerBytes fills
 * the sections, places them one after another in whole blocks after the file-info block, and notes
 * each position in that block's table; the block reached at the end is where the data starts.
 * write sends those bytes and then the samples, while build and writeTo point it at memory or a
 * file. Sections add their strings while being filled, so the string section can only be made once
 * the others are complete.
 */
#include "support/Abf2Builder.h"

#include "graph-import/ABFHeader.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace abf2 {

namespace {

// Section positions in the table count units of this many bytes.
constexpr int kBlock = 512;

// T sets the number of bytes written, so callers name it rather than let the argument's type
// decide. The array must already reach offset + sizeof(T).
template <typename T>
void put(QByteArray &bytes, int offset, T value)
{
    qToLittleEndian<T>(value, bytes.data() + offset);
}

// Rounds up: 512 bytes take 1 block, 513 take 2, and 0 take none.
qint64 blocksFor(qint64 bytes)
{
    return (bytes + kBlock - 1) / kBlock;
}

// The strings section's text and the index of each string added.
struct Strings {
    QList<QByteArray> texts;
    // Returns the size after appending, so indexes start at 1. Equal texts are stored again under
    // a new index.
    quint32 add(const QString &text)
    {
        texts.append(text.toLatin1());
        return quint32(texts.size());
    }
    // A 44-byte head, then the texts in index order, each ended by a zero byte. "pA" and "IN 0"
    // give count 2, longest 4 (without the terminator) and 8 bytes of text.
    QByteArray section() const
    {
        QByteArray data;
        int longest = 0;
        for (const QByteArray &t : texts) {
            data.append(t);
            data.append('\0');
            longest = std::max(longest, int(t.size()));
        }
        QByteArray head(44, '\0');
        std::memcpy(head.data(), "SSCH", 4);
        put<quint32>(head, 4, 1);
        put<quint32>(head, 8, quint32(texts.size()));
        put<quint32>(head, 12, quint32(longest));
        put<quint32>(head, 16, quint32(data.size()));
        return head + data;
    }
};

// Section positions in the file-info block's table.
enum { Protocol = 0, ADC = 1, DAC = 2, Epoch = 3, EpochPerDAC = 5, UserList = 6, StringsSec = 9,
       Data = 10, TagSec = 11 };

// Table entries are 16 bytes each from offset 76, so ADC (1) sits at 92 and Data (10) at 236.
void setSection(QByteArray &info, int index, qint64 block, quint32 bytes, qint64 count)
{
    const int at = 76 + 16 * index;
    put<quint32>(info, at, quint32(block));
    put<quint32>(info, at + 4, bytes);
    put<qint64>(info, at + 8, count);
}

} // namespace

// Channel 1, episode 2, point 100 gives 2000 + 200 + 3 = 2203. The remainder stays below 97, so it
// can't run into the episode's step of 100; from episode 10 on, values run into the next
// channel's.
double Builder::defaultSample(int channel, int episode, int point)
{
    return double((channel + 1) * 1000 + episode * 100 + point % 97);
}

double Builder::sampleAt(int channel, int episode, int point) const
{
    return sample ? sample(channel, episode, point) : defaultSample(channel, episode, point);
}

// Everything before the data: the sections in block order, the data section last.
static QByteArray headerBytes(const Builder &b, qint64 &dataBlock)
{
    Strings strings;
    const quint32 creator = strings.add(QStringLiteral("Vespolar tests"));
    const quint32 commentIndex = strings.add(b.comment);
    const int n = int(b.channels.size());

    QByteArray protocol(512, '\0');
    put<qint16>(protocol, 0, b.mode);
    put<float>(protocol, 2, b.sequenceInterval);
    protocol[6] = b.compressed ? 1 : 0;
    // Counts samples over all channels: 100 points on 2 channels give 200.
    put<qint32>(protocol, 22, qint32(b.points) * n);
    put<qint32>(protocol, 30, b.episodesPerRun);
    put<float>(protocol, 110, b.adcRange);
    put<qint32>(protocol, 118, b.adcResolution);
    put<quint32>(protocol, 132, commentIndex);
    put<qint16>(protocol, 142, b.activeDAC);

    QByteArray adcs(128 * n, '\0');
    for (int k = 0; k < n; ++k) {
        const Channel &c = b.channels[k];
        const int at = 128 * k;
        put<qint16>(adcs, at, qint16(c.adcNumber));
        put<qint16>(adcs, at + 24, qint16(c.logical));
        put<float>(adcs, at + 28, c.gain);
        put<float>(adcs, at + 40, c.scaleFactor);
        put<float>(adcs, at + 44, c.offset);
        const quint32 name = strings.add(c.name);
        // The name is added even when nameIndex replaces its index, so the indexes of later
        // strings don't shift.
        put<quint32>(adcs, at + 74, c.nameIndex >= 0 ? quint32(c.nameIndex) : name);
        put<quint32>(adcs, at + 78, strings.add(c.units));
    }

    QByteArray dacs(256 * int(b.dacs.size()), '\0');
    for (int k = 0; k < b.dacs.size(); ++k) {
        const int at = 256 * k;
        put<qint16>(dacs, at, qint16(k));
        put<quint32>(dacs, at + 24, strings.add(QStringLiteral("OUT %1").arg(k)));
        put<quint32>(dacs, at + 28, strings.add(QStringLiteral("mV")));
        put<qint16>(dacs, at + 40, b.dacs[k].enable);
        put<qint16>(dacs, at + 42, b.dacs[k].source);
    }

    QByteArray epochPerDAC(48, '\0');
    put<qint16>(epochPerDAC, 4, 1);
    put<float>(epochPerDAC, 6, -70.0f);
    put<qint32>(epochPerDAC, 14, 10);
    QByteArray epochs(32, '\0');
    put<qint16>(epochs, 2, 1);

    QByteArray userList(64, '\0');
    put<qint16>(userList, 4, 1);
    // Added whether or not the user list is placed, so the string table is the same either way.
    put<quint32>(userList, 8, strings.add(QStringLiteral("10,20,30")));

    QByteArray tags(64 * int(b.tags.size()), '\0');
    for (int t = 0; t < b.tags.size(); ++t) {
        put<qint32>(tags, 64 * t, b.tags[t].position);
        // An entry is 64 bytes with the text at 4; cutting it to 56 ends it by byte 60, inside its
        // own entry.
        const QByteArray text = b.tags[t].comment.toLatin1().left(56);
        std::memcpy(tags.data() + 64 * t + 4, text.constData(), size_t(text.size()));
    }

    QByteArray info(512, '\0');
    std::memcpy(info.data(), "ABF2", 4);
    info[7] = 2;
    put<quint32>(info, 8, 512);
    put<quint32>(info, 12, quint32(b.episodes));
    put<qint16>(info, 28, 1);
    put<qint16>(info, 30, b.isFloat ? 1 : 0);
    put<qint16>(info, 34, b.withCRC ? 1 : 0);
    put<quint32>(info, 60, creator);

    QByteArray body;
    // Block 0 is the file-info block itself.
    qint64 block = 1;
    // Records the section at the current block, pads it with zeros to a block boundary and moves
    // on, so the order of calls is the order in the file. An empty section, such as a DAC list
    // without entries, takes no block and shares its position with the next one.
    auto place = [&](int index, const QByteArray &bytes, quint32 entrySize, qint64 count) {
        setSection(info, index, block, entrySize, count);
        QByteArray padded = bytes;
        padded.append(QByteArray(blocksFor(bytes.size()) * kBlock - bytes.size(), '\0'));
        body.append(padded);
        block += blocksFor(bytes.size());
    };
    place(Protocol, protocol, 512, 1);
    place(ADC, adcs, 128, n);
    place(DAC, dacs, 256, b.dacs.size());
    // Sections left out keep an all-zero table entry, as info starts zero-filled.
    if (b.withEpochs) {
        place(EpochPerDAC, epochPerDAC, 48, 1);
        place(Epoch, epochs, 32, 1);
    }
    if (b.withUserList)
        place(UserList, userList, 64, 1);
    if (!b.tags.isEmpty())
        place(TagSec, tags, 64, b.tags.size());
    const QByteArray stringSection = strings.section();
    // Unlike the other entries, this one gives the whole section's size as its entry size, with a
    // count of 1.
    setSection(info, StringsSec, block, quint32(stringSection.size()), 1);
    body.append(stringSection);
    body.append(QByteArray(blocksFor(stringSection.size()) * kBlock - stringSection.size(), '\0'));
    block += blocksFor(stringSection.size());

    dataBlock = block;
    // Widened before multiplying, so long recordings don't overflow int.
    const qint64 entries = qint64(b.points) * n * b.episodes;
    setSection(info, Data, block, b.isFloat ? 4 : 2, entries);
    // Must come last: the sum covers the finished table, and is taken while its own four bytes are
    // still zero. Any later change to info would make it wrong.
    if (b.withCRC)
        put<quint32>(info, 36, CalculateCRC(0, info.constData(), 512));
    return info + body;
}

// Runs the same layout as write, so both agree for the same settings. The default Builder fills
// blocks 0 to 7, which puts the data at 8 * 512 = 4096.
qint64 Builder::dataOffset() const
{
    qint64 block = 0;
    headerBytes(*this, block);
    return block * kBlock;
}

bool Builder::write(QIODevice &device) const
{
    qint64 block = 0;
    const QByteArray head = headerBytes(*this, block);
    if (device.write(head) != head.size())
        return false;
    const int n = int(channels.size());
    const int sampleSize = isFloat ? 4 : 2;
    // Bounds the memory in use: two integer channels need 65536 * 2 * 2 = 262144 bytes per chunk,
    // however long the episode is.
    const int framesPerChunk = 1 << 16;
    QByteArray chunk;
    for (int e = 0; e < episodes; ++e) {
        for (int first = 0; first < points; first += framesPerChunk) {
            const int frames = std::min(framesPerChunk, points - first);
            chunk.resize(qsizetype(frames) * n * sampleSize);
            // Taken anew after each resize, which may move the buffer.
            char *to = chunk.data();
            for (int i = 0; i < frames; ++i) {
                for (int c = 0; c < n; ++c, to += sampleSize) {
                    // One sample per channel for each point, in channel order. Integer recordings
                    // drop the fraction, so 2.7 is stored as 2, and the value must fit 16 bits.
                    const double value = sampleAt(c, e, first + i);
                    if (isFloat)
                        qToLittleEndian<float>(float(value), to);
                    else
                        qToLittleEndian<qint16>(qint16(value), to);
                }
            }
            if (device.write(chunk) != chunk.size())
                return false;
        }
    }
    return true;
}

QByteArray Builder::build() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return bytes;
}

// Truncating removes the tail of a longer old file. The flush makes a failure to write buffered
// bytes show in the result.
bool Builder::writeTo(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && write(file) && file.flush();
}

Builder sectionsFuzzRecording()
{
    Builder b;
    b.points = 64;
    b.episodes = 2;
    b.channels = {Channel(), Channel()};
    b.channels[1].adcNumber = 1;
    b.channels[1].logical = 1;
    // Tag positions count samples over both channels, so 8 is point 4.
    b.tags = {{8, QStringLiteral("tag")}};
    return b;
}

} // namespace abf2
