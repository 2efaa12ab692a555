/*
 * Reads and writes TLC files: a header with channel records, then frames that begin with a table
 * of end offsets, then an index of frame positions when finalised. Opening parses the header and
 * leaves the file position at the first frame; the index is then loaded, or rebuilt by walking the
 * frames when its offset is 0. A sample request is split into frames, and the channel's part of
 * each is checked against the file size and decoded into a per-channel object that serves repeated
 * requests. The encoder builds the same layout in memory. A failed open leaves no frame slots, so
 * later frame reads fail.
 */
#include "graph-import/tlc/TlcReader.h"

#include "graph-import/tlc/TlcCodec.h"

#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

constexpr char kSignature[6] = {'T', 'L', 'C', 'a', 'v', 'e'};
// The stored fields add up to 6 + 1 + 2 + 1 + 8 + 1 + 8 + 4 + 8 + 4 = 43 bytes; read, bytes and
// the offset patch in encodeTlcFile all depend on this order.
constexpr qint64 kFixedSize = 43;  // signature to free-block length
constexpr qint64 kChannelMinimum = 9; // scale and label length

template <typename T>
T littleEndian(const char* bytes)
{
    return qFromLittleEndian<T>(bytes);
}

// The bits travel through a 64-bit integer, so the byte order is handled there and the
// floating-point value keeps its exact pattern.
double littleEndianDouble(const char* bytes)
{
    const quint64 bits = qFromLittleEndian<quint64>(bytes);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// T sets the stored width, so callers name it explicitly instead of letting the argument's type
// decide how many bytes go out.
template <typename T>
void appendLittleEndian(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    out.append(bytes, sizeof bytes);
}

void appendDouble(QByteArray& out, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    appendLittleEndian<quint64>(out, bits);
}

// Gives null for a version other than 0 or 1. The frame keeps pointers to the caller's mutex and
// condition in its hands, so both are made to outlive it.
std::unique_ptr<tlc_frame> makeFrame(const tlc_file_header& header, boost::mutex* mutex,
                                     boost::condition_variable* condition)
{
    if (header.version == 0)
        return std::make_unique<tlc_v0_frame>(&header, mutex, condition);
    if (header.version == 1)
        return std::make_unique<tlc_v1_frame>(&header, mutex, condition);
    return nullptr;
}

} // namespace

// ---- header ----

bool tlc_file_header::read(QFileDevice& in, qint64 fileSize)
{
    char fixed[kFixedSize];
    if (fileSize < kFixedSize || !in.seek(0) || in.read(fixed, kFixedSize) != kFixedSize)
        return false;
    if (std::memcmp(fixed, kSignature, sizeof kSignature) != 0 || quint8(fixed[6]) >= 2)
        return false;
    version = quint8(fixed[6]);
    channelCount = littleEndian<quint16>(fixed + 7);
    rateFlag = quint8(fixed[9]);
    intervalOrRate = littleEndianDouble(fixed + 10);
    bitsPerSample = quint8(fixed[18]);
    totalSamples = littleEndian<quint64>(fixed + 19);
    samplesPerFrame = littleEndian<quint32>(fixed + 27);
    indexOffset = littleEndian<quint64>(fixed + 31);
    const quint32 blockLength = littleEndian<quint32>(fixed + 39);
    if (samplesPerFrame == 0 || (version == 0 && (bitsPerSample < 1 || bitsPerSample > 16)))
        return false;
    // The lengths are checked before anything of that size is read, which bounds the free block by
    // the file. Two channels, for example, need at least 2 * 9 = 18 bytes after the block.
    qint64 position = kFixedSize + qint64(blockLength);
    if (position > fileSize || position + channelCount * kChannelMinimum > fileSize)
        return false;
    freeBlock = in.read(blockLength);
    if (freeBlock.size() != qint64(blockLength))
        return false;
    scales.clear();
    labels.clear();
    // Records have variable length, so they can only be read in sequence. After the last one the
    // file position is the start of the first frame, which rebuildIndex picks up.
    for (unsigned c = 0; c < channelCount; ++c) {
        char record[kChannelMinimum];
        if (in.read(record, kChannelMinimum) != kChannelMinimum)
            return false;
        scales.push_back(littleEndianDouble(record));
        const QByteArray label = in.read(quint8(record[8]));
        if (label.size() != quint8(record[8]))
            return false;
        labels.emplace_back(label.constData(), size_t(label.size()));
    }
    return true;
}

QByteArray tlc_file_header::bytes() const
{
    QByteArray out(kSignature, sizeof kSignature);
    appendLittleEndian<quint8>(out, version);
    appendLittleEndian<quint16>(out, channelCount);
    appendLittleEndian<quint8>(out, rateFlag);
    appendDouble(out, intervalOrRate);
    appendLittleEndian<quint8>(out, bitsPerSample);
    appendLittleEndian<quint64>(out, totalSamples);
    appendLittleEndian<quint32>(out, samplesPerFrame);
    appendLittleEndian<quint64>(out, indexOffset);
    appendLittleEndian<quint32>(out, quint32(freeBlock.size()));
    out.append(freeBlock);
    for (unsigned c = 0; c < channelCount; ++c) {
        // Channels without a scale or label are written as 1.0 and an empty label, so the record
        // count matches channelCount. Labels are cut at 255 bytes because their length is stored
        // in one byte.
        appendDouble(out, c < scales.size() ? scales[c] : 1.0);
        const std::string label = c < labels.size() ? labels[c].substr(0, 255) : std::string();
        appendLittleEndian<quint8>(out, quint8(label.size()));
        out.append(label.data(), qsizetype(label.size()));
    }
    return out;
}

// ---- reader ----

tlc_reader::tlc_reader(const char* path)
    : m_file(QFile::decodeName(path))
{
    if (!m_file.open(QIODevice::ReadOnly))
        return;
    m_fileSize = m_file.size();
    if (!m_header.read(m_file, m_fileSize)) {
        // The header read may have filled some fields before it failed; clearing them gives
        // callers the promised zero header.
        clear();
        return;
    }
    if (m_header.indexOffset != 0) {
        if (!loadIndex()) {
            clear();
            return;
        }
    } else {
        rebuildIndex(path);
    }
    // Even the densest coding holds at most 1024 samples in 7 bytes (version 1), 8 per byte
    // (version 0): a larger total cannot be in the file.
    const unsigned __int128 samples = (unsigned __int128)m_header.totalSamples * m_header.channelCount;
    // The arithmetic is 128 bits wide because a 64-bit total times the channel count can exceed 64
    // bits. A version 1 file of 700 bytes allows 700 * 1024 / 7 = 102400 samples over all channels
    // together.
    const unsigned __int128 capacity = m_header.version == 1 ? (unsigned __int128)m_fileSize * 1024 / 7
                                                              : (unsigned __int128)m_fileSize * 8;
    if (samples > capacity) {
        clear();
        return;
    }
    // Slots exist only after a successful open, and they start null. The zeros in m_frameNumbers
    // mean nothing until the slot beside them holds a frame.
    m_frames.resize(m_header.channelCount);
    m_frameNumbers.assign(m_header.channelCount, 0);
}

// Defined here because the header only declares tlc_frame, and destroying the unique_ptr members
// needs the complete type.
tlc_reader::~tlc_reader() = default;

void tlc_reader::clear()
{
    m_header = tlc_file_header();
    m_index.clear();
}

bool tlc_reader::readAt(std::uint64_t position, void* data, std::uint64_t size)
{
    // Comparing size with what is left, after position is known to be in range, avoids a sum that
    // could wrap around.
    if (position > std::uint64_t(m_fileSize) || size > std::uint64_t(m_fileSize) - position)
        return false;
    return m_file.seek(qint64(position)) && m_file.read(static_cast<char*>(data), qint64(size)) == qint64(size);
}

bool tlc_reader::loadIndex()
{
    char count[4];
    if (!readAt(m_header.indexOffset, count, sizeof count))
        return false;
    const std::uint64_t frames = littleEndian<quint32>(count);
    // The subtraction cannot wrap, since the four count bytes were just read from inside the file.
    if (frames * 8 > std::uint64_t(m_fileSize) - m_header.indexOffset - 4)
        return false;
    // The index must cover the total: 2500 samples at 1000 per frame need at least 3 entries.
    if (m_header.totalSamples > frames * m_header.samplesPerFrame)
        return false;
    std::vector<char> table(frames * 8);
    if (!readAt(m_header.indexOffset + 4, table.data(), table.size()))
        return false;
    m_index.resize(frames);
    for (std::uint64_t f = 0; f < frames; ++f) {
        m_index[f] = littleEndian<quint64>(table.data() + 8 * f);
        if (m_index[f] >= std::uint64_t(m_fileSize))
            return false;
    }
    return true;
}

void tlc_reader::rebuildIndex(const char* path)
{
    std::printf("TLC file %s not finalized properly.  Rebuilding index.\n", path);
    std::fflush(stdout);
    const std::uint64_t table = 4 * std::uint64_t(m_header.channelCount);
    std::uint64_t position = std::uint64_t(m_file.pos());
    char lengthBytes[4];
    // Only frames that lie wholly inside the file count: an interrupted recording opens
    // with every frame it completed.
    while (table > 0 && readAt(position + table - 4, lengthBytes, 4)) {
        const std::uint64_t length = littleEndian<quint32>(lengthBytes);
        // A length of at least the table size also guarantees that the position advances and the
        // loop ends.
        if (length < table || length > std::uint64_t(m_fileSize) - position)
            break;
        m_index.push_back(position);
        position += length;
    }
    // The stored total is replaced, with each frame found counted as full: 3 frames of 1000 give
    // 3000.
    m_header.totalSamples = std::uint64_t(m_index.size()) * m_header.samplesPerFrame;
}

std::uint32_t tlc_reader::frameSampleCount(std::uint64_t frame) const
{
    if (m_header.samplesPerFrame == 0)
        return 0;
    // With 2500 samples at 1000 per frame, frame 2 holds 500. With exactly 2000, frame 2 holds 0
    // and frames 0 and 1 are full. Later numbers give the full count too, so the index must be
    // checked first, as read_frame does.
    if (frame == m_header.totalSamples / m_header.samplesPerFrame)
        return std::uint32_t(m_header.totalSamples % m_header.samplesPerFrame);
    return m_header.samplesPerFrame;
}

bool tlc_reader::read_frame(unsigned frame, int channel)
{
    if (channel < 0 || std::size_t(channel) >= m_frames.size())
        return false;
    std::unique_ptr<tlc_frame>& object = m_frames[size_t(channel)];
    // A null slot makes its stored number stale, so the object is tested before the number.
    if (object && m_frameNumbers[size_t(channel)] == frame)
        return true;
    if (frame >= m_index.size())
        return false;

    // The end offsets of the channel before and of this one, and the frame's length; all
    // must lie in order within the frame, and the frame within the file.
    const std::uint64_t position = m_index[frame];
    const std::uint64_t tableSize = 4 * std::uint64_t(m_header.channelCount);
    std::vector<char> table(tableSize);
    if (!readAt(position, table.data(), tableSize))
        return false;
    // A channel starts where the one before ends, and channel 0 right after the table. With two
    // channels and a table of 50 and 80, channel 0 takes bytes 8 to 50, channel 1 takes 50 to 80,
    // and the frame is 80 bytes long.
    const std::uint64_t start = channel == 0 ? tableSize : littleEndian<quint32>(table.data() + 4 * (channel - 1));
    const std::uint64_t end = littleEndian<quint32>(table.data() + 4 * channel);
    const std::uint64_t length = littleEndian<quint32>(table.data() + tableSize - 4);
    if (start < tableSize || start > end || end > length || length > std::uint64_t(m_fileSize) - position)
        return false;
    std::vector<unsigned char> bytes(end - start);
    if (!readAt(position + start, bytes.data(), bytes.size()))
        return false;
    frameBytesRead += bytes.size();

    // The object is made on first use and then decodes every later frame of this channel.
    if (!object)
        object = makeFrame(m_header, &m_mutex, &m_condition);
    if (!object)
        return false;
    ++framesDecoded;
    if (!object->decode(bytes, frameSampleCount(frame))) {
        object.reset(); // its samples are only partly this frame's
        return false;
    }
    m_frameNumbers[size_t(channel)] = frame;
    return true;
}

bool tlc_reader::read(int channel, unsigned long long first, unsigned count, short* out)
{
    const std::uint64_t perFrame = m_header.samplesPerFrame;
    if (perFrame == 0)
        return count == 0;
    std::uint64_t frame = first / perFrame;
    std::uint64_t offset = first % perFrame;
    unsigned copied = 0;
    while (copied < count) {
        // The range test comes before the cast, which would otherwise turn a large frame number
        // into a small valid one. Samples copied from earlier frames stay in out when this fails.
        if (frame > 0xffffffffu || !read_frame(unsigned(frame), channel))
            return false;
        const tlc_frame& decoded = *m_frames[size_t(channel)];
        const std::vector<short>& samples = decoded.samples();
        // From sample 2300, with 1000 per frame and 900 wanted, this takes 700 from frame 2 at
        // offset 300, then 200 from the start of frame 3.
        const unsigned n = unsigned(std::min<std::uint64_t>(perFrame - offset, count - copied));
        // Past the decoded samples a frame reads as 0.
        const std::uint64_t available = offset < samples.size() ? std::min<std::uint64_t>(n, samples.size() - offset) : 0;
        std::copy_n(samples.data() + offset, available, out + copied);
        std::fill(out + copied + available, out + copied + n, short(0));
        copied += n;
        ++frame;
        offset = 0;
    }
    return true;
}

// ---- writer side ----

QByteArray encodeTlcFile(tlc_file_header header, const std::vector<std::vector<short>>& channels,
                         bool finalised)
{
    header.channelCount = std::uint16_t(channels.size());
    header.totalSamples = channels.empty() ? 0 : channels[0].size();
    // The header goes out with offset 0 first, because the index position is known only once all
    // frames are written.
    header.indexOffset = 0;
    QByteArray file = header.bytes();
    boost::mutex mutex;
    boost::condition_variable condition;
    std::vector<std::uint64_t> positions;
    // At least 1, so that the loop over frames advances.
    const std::uint64_t perFrame = std::max<std::uint32_t>(header.samplesPerFrame, 1);
    const std::uint64_t tableSize = 4 * std::uint64_t(channels.size());
    for (std::uint64_t first = 0; first < header.totalSamples; first += perFrame) {
        const std::uint64_t n = std::min(perFrame, header.totalSamples - first);
        QByteArray table;
        std::ostringstream data;
        for (const std::vector<short>& channel : channels) {
            std::unique_ptr<tlc_frame> frame = makeFrame(header, &mutex, &condition);
            frame->setSamples(std::vector<short>(channel.begin() + qsizetype(first),
                                                 channel.begin() + qsizetype(first + n)));
            frame->encode();
            frame->write(data);
            // End offsets are known only after coding, so table and data are collected apart and
            // joined below. They count from the start of the frame, hence the table size is added.
            appendLittleEndian<quint32>(table, quint32(tableSize + std::uint64_t(data.tellp())));
        }
        positions.push_back(std::uint64_t(file.size()));
        file.append(table);
        const std::string coded = data.str();
        file.append(coded.data(), qsizetype(coded.size()));
    }
    if (finalised) {
        const std::uint64_t indexOffset = std::uint64_t(file.size());
        appendLittleEndian<quint32>(file, quint32(positions.size()));
        for (std::uint64_t position : positions)
            appendLittleEndian<quint64>(file, position);
        char offset[8];
        qToLittleEndian<quint64>(indexOffset, offset);
        // Overwrites the eight bytes of indexOffset, which follow 31 bytes of earlier fields; the
        // length stays the same, so the recorded positions remain valid.
        file.replace(31, 8, offset, 8);
    }
    return file;
}
