/*
 * Compresses 16-bit samples by storing the first one and then the differences between neighbours,
 * in widths fitted to the data. A version 0 frame is one continuous bit stream of sub-frames; a
 * version 1 frame starts with a table of sub-frame sizes, so each sub-frame is decoded from its
 * own byte range. Encoding works on the samples given to setSamples and keeps its result in the
 * frame until write. Decoding and encoding both end in finish, which sets the flag and wakes
 * waiters even after a failure, so only decode's return value tells whether the samples are whole.
 */
#include "graph-import/tlc/TlcCodec.h"

#include "graph-import/tlc/TlcReader.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace {

constexpr unsigned kV0MethodBits = 4;
constexpr unsigned kV0WidthBits = 4;
constexpr unsigned kV0LengthCodeBits = 2;
constexpr unsigned kV0Classes = 16;    // difference widths 1 ... 16
constexpr unsigned kV0MaxCount = 65535; // samples in one sub-frame
constexpr unsigned kV0FlushThreshold = 16;
constexpr unsigned kV1SubFrame = 1024;
constexpr unsigned kV1MaxRunBlocks = 256;
constexpr unsigned kV1MaxWidth = 16;

// v sign-extended from its low n bits (1 ... 32).
int signExtend(unsigned v, unsigned n)
{
    // At 32 bits the subtraction below could overflow an int, so the value is returned as it
    // stands.
    if (n >= 32)
        return int(v);
    const unsigned sign = 1u << (n - 1);
    v &= (sign << 1) - 1;
    // Flipping the sign bit and subtracting it makes the upper half negative: for n = 4, 15
    // becomes 7 - 8 = -1 and 5 becomes 13 - 8 = 5.
    return int(v ^ sign) - int(sign);
}

short addWrapped(short previous, int difference)
{
    // The sum wraps modulo 65536: 32767 + 1 gives -32768, so a difference that was itself wrapped
    // to 16 bits still leads back to the exact sample.
    return short(std::uint16_t(std::uint16_t(previous) + std::uint16_t(unsigned(difference))));
}

unsigned lowBitsMask(unsigned n)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate case.
    return n >= 32 ? ~0u : (1u << n) - 1;
}

} // namespace

// ---- bit streams ----

bool tlc_bit_unpacker::read_bits(unsigned* value, unsigned n, bool consume)
{
    if (n > 32)
        return false;
    // Loading stops as soon as n bits are held, so at most 31 + 8 = 39 bits sit in the
    // accumulator. The shift places each new byte directly below the bits already there.
    while (m_bitsHeld < n && m_next < m_bytes.size()) {
        m_accumulator |= std::uint64_t(m_bytes[m_next++]) << (56 - m_bitsHeld);
        m_bitsHeld += 8;
    }
    // Bytes loaded so far stay held after a failure, so a shorter read can still succeed.
    if (m_bitsHeld < n)
        return false;
    *value = n == 0 ? 0u : unsigned(m_accumulator >> (64 - n));
    // Without consume the same bits come back on the next call.
    if (consume && n > 0) {
        m_accumulator <<= n;
        m_bitsHeld -= n;
    }
    return true;
}

bool tlc_bit_unpacker::read_bits_se(int* value, unsigned n, bool consume)
{
    unsigned raw = 0;
    if (!read_bits(&raw, n, consume))
        return false;
    *value = n == 0 ? 0 : signExtend(raw, n);
    return true;
}

void tlc_bit_packer::write_bits(unsigned value, unsigned n)
{
    n = std::min(n, 32u);
    // Each pass fills what is left of the last byte: 10 bits with 3 free go out as 3, then as 7 in
    // a fresh byte, leaving 1 free. m_free describes the last byte of the vector, so nothing else
    // may append to it in between.
    while (n > 0) {
        if (m_free == 0) {
            m_bytes.push_back(0);
            m_free = 8;
        }
        const unsigned take = std::min(n, m_free);
        const unsigned chunk = (value >> (n - take)) & lowBitsMask(take);
        m_bytes.back() |= static_cast<unsigned char>(chunk << (m_free - take));
        m_free -= take;
        n -= take;
    }
}

int bits_needed(int v)
{
    // For negatives ~v gives the magnitude to count and, unlike -v, cannot overflow. It turns -4
    // into 3, so -4 needs 3 bits while 4 needs 4.
    unsigned magnitude = unsigned(v < 0 ? ~v : v);
    int bits = 1;
    while (magnitude != 0) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

int bits_needed_v1(int v)
{
    // Width 0 lets a block of equal samples take no data bytes at all.
    return v == 0 ? 0 : bits_needed(v);
}

unsigned unpackDiffs(const unsigned char* in, unsigned char bits, short* out, unsigned remaining)
{
    const unsigned count = std::min(remaining, TLC_V1_BLOCK_SIZE);
    // No differences are stored for width 0, so the block repeats the sample before it and reads
    // nothing from in.
    if (bits == 0) {
        std::fill(out, out + count, out[-1]);
        return count;
    }
    std::uint64_t accumulator = 0;
    unsigned held = 0;
    for (unsigned i = 0; i < count; ++i) {
        while (held < bits) {
            // Used bits are not cleared but pushed upwards by later bytes; the mask below cuts the
            // field out from under them.
            accumulator = (accumulator << 8) | *in++;
            held += 8;
        }
        held -= bits;
        const unsigned field = unsigned(accumulator >> held) & lowBitsMask(bits);
        out[i] = addWrapped(out[int(i) - 1], signExtend(field, bits));
    }
    return count;
}

void packDiffs(char* out, unsigned char bits, const int* diffs, unsigned count)
{
    std::fill(out, out + bits, 0);
    if (bits == 0)
        return;
    std::uint64_t accumulator = 0;
    unsigned held = 0;
    for (unsigned i = 0; i < std::min(count, TLC_V1_BLOCK_SIZE); ++i) {
        // The mask drops the upper sign bits of a negative difference; signExtend brings them back
        // when decoding.
        accumulator = (accumulator << bits) | (unsigned(diffs[i]) & lowBitsMask(bits));
        held += bits;
        while (held >= 8) {
            held -= 8;
            *out++ = char((accumulator >> held) & 0xff);
        }
    }
    // Only a block of fewer than 8 differences can end inside a byte. Three differences of 3 bits
    // fill one byte and the top bit of the second; the third byte keeps its zero from the fill.
    if (held > 0)
        *out = char((accumulator << (8 - held)) & 0xff);
}

// ---- common base ----

short tlc_frame::getSample(unsigned long index) const
{
    return index < m_samples.size() ? m_samples[index] : short(0);
}

void tlc_frame::finish(bool locked)
{
    // The mutex is not recursive, so a caller that already holds it must not ask for the lock. It
    // is released before the notification, so a woken thread can take it at once.
    if (locked) {
        boost::lock_guard<boost::mutex> lock(*m_mutex);
        m_decoded = true;
    } else {
        m_decoded = true;
    }
    m_condition->notify_all();
}

unsigned tlc_frame::sampleBits() const
{
    const unsigned bits = m_header->bitsPerSample;
    // A value out of range becomes 16 rather than the nearest bound: 0 gives 16, just as 20 does.
    return bits >= 1 && bits <= 16 ? bits : 16;
}

// ---- version 0 ----

tlc_v0_frame::tlc_v0_frame(const tlc_file_header* header, boost::mutex* mutex,
                           boost::condition_variable* condition)
    : tlc_frame(header, mutex, condition)
{
    // The cap keeps a large header value from deciding the allocation; the vector still grows past
    // it when samples arrive.
    m_samples.reserve(std::min<std::uint32_t>(header->samplesPerFrame, 1u << 20));
}

int tlc_v0_frame::wrappedDifference(short sample, short previous) const
{
    // At 16 bits a step from 32767 to -32768 is -65535, which wraps to 1 and so needs 2 bits
    // instead of 17.
    return signExtend(unsigned(int(sample) - int(previous)), sampleBits());
}

bool tlc_v0_sub_frame_t1::decode(tlc_bit_unpacker& in, std::vector<short>& samples, std::size_t limit)
{
    unsigned widthCode = 0;
    unsigned lengthCode = 0;
    unsigned count = 0;
    if (!in.read_bits(&widthCode, kV0WidthBits, true)
        || !in.read_bits(&lengthCode, kV0LengthCodeBits, true)
        || !in.read_bits(&count, (lengthCode + 1) * 4, true))
        return false;
    // The frame calls this only while samples is shorter than limit, so the subtraction cannot
    // wrap. Checking before the loop means no sample is appended past the limit.
    if (count > limit - samples.size())
        return false;
    const unsigned width = widthCode + 1;
    // samples must not be empty, since each difference builds on its last element; the frame puts
    // the first sample there beforehand.
    for (unsigned i = 0; i < count; ++i) {
        int difference = 0;
        if (!in.read_bits_se(&difference, width, true))
            return false;
        samples.push_back(addWrapped(samples.back(), difference));
    }
    return true;
}

void tlc_v0_sub_frame_t1::encode(const short* samples, int count, tlc_bit_packer& out)
{
    int width = m_width;
    // Without a given width, the widest difference in the run sets it for all of them.
    if (width < 1) {
        width = 1;
        for (int i = 0; i < count; ++i)
            width = std::max(width, bits_needed(m_frame->wrappedDifference(samples[i], samples[i - 1])));
    }
    const unsigned n = unsigned(count);
    // The count goes into the smallest field of 4, 8, 12 or 16 bits that holds it: 300 gives code
    // 2 and 12 bits. Counts above 65535 do not fit, which is why writeRun splits them.
    const unsigned lengthCode = n <= 15 ? 0 : n <= 255 ? 1 : n <= 4095 ? 2 : 3;
    out.write_bits(unsigned(width - 1), kV0WidthBits);
    out.write_bits(lengthCode, kV0LengthCodeBits);
    out.write_bits(n, (lengthCode + 1) * 4);
    for (int i = 0; i < count; ++i)
        out.write_bits(unsigned(m_frame->wrappedDifference(samples[i], samples[i - 1])), unsigned(width));
}

void tlc_v0_frame::reset_subframes()
{
    m_subFrames.clear();
}

bool tlc_v0_frame::decode(const std::vector<unsigned char>& bytes, unsigned count)
{
    tlc_bit_unpacker in(bytes);
    m_samples.clear();
    reset_subframes();
    // An empty frame is complete without reading a bit.
    bool complete = count == 0;
    int first = 0;
    // Every difference takes at least one bit.
    if (count > 0 && count - 1 <= 8 * std::uint64_t(bytes.size()) && in.read_bits_se(&first, m_header->bitsPerSample, true)) {
        m_samples.push_back(short(first));
        complete = true;
        // A sub-frame with count 0 adds no samples but still uses up bits, so the loop ends with
        // the stream at the latest.
        while (m_samples.size() < count) {
            unsigned method = 0;
            if (!in.read_bits(&method, kV0MethodBits, true)) {
                complete = false;
                break;
            }
            // Only method 0 creates a decoder; another code goes to the latest one, and fails if
            // there is none yet.
            if (method == 0)
                m_subFrames.push_back(std::make_unique<tlc_v0_sub_frame_t1>(this, -1));
            if (m_subFrames.empty() || !m_subFrames.back()->decode(in, m_samples, count)) {
                complete = false;
                break;
            }
        }
    }
    // Samples decoded before a failure stay in the frame, and getSample gives 0 past them.
    finish(true);
    return complete && m_samples.size() == count;
}

// Writes the pending run: the widest class first, at most 65535 samples per sub-frame.
void tlc_v0_frame::writeRun(const unsigned* classCounts, std::size_t& next, tlc_bit_packer& out)
{
    // The counts alone locate the samples because encode keeps the pending run ordered from wide
    // to narrow, so the widest class is also the earliest in the frame.
    for (int cls = int(kV0Classes) - 1; cls >= 0; --cls) {
        unsigned left = classCounts[cls];
        while (left > 0) {
            const unsigned n = std::min(left, kV0MaxCount);
            out.write_bits(0, kV0MethodBits);
            tlc_v0_sub_frame_t1 subFrame(this, cls + 1);
            subFrame.encode(m_samples.data() + next, int(n), out);
            next += n;
            left -= n;
        }
    }
}

namespace {

// Folds each non-empty class into the next non-empty one (up to class 14) when coding its
// samples at that width costs no more than 15 bits.
std::array<unsigned, kV0Classes> mergedClasses(const std::array<unsigned, kV0Classes>& counts)
{
    std::array<unsigned, kV0Classes> merged = counts;
    for (unsigned j = 0; j < kV0Classes - 1; ++j) {
        if (merged[j] == 0)
            continue;
        unsigned i = j + 1;
        while (i < kV0Classes - 1 && merged[i] == 0)
            ++i;
        // With 5 samples in class 2 and 40 in class 4, widening costs 2 * 5 = 10 bits, so class 4
        // takes all 45. A separate sub-frame would need at least 14 bits of header: method 4,
        // width 4, length code 2, count 4. Only neighbouring non-empty classes join, so the order
        // in time is kept.
        if (i < kV0Classes - 1 && merged[i] != 0 && std::uint64_t(i - j) * merged[j] <= 15) {
            merged[i] += merged[j];
            merged[j] = 0;
        }
    }
    return merged;
}

} // namespace

void tlc_v0_frame::encode()
{
    m_coded.clear();
    tlc_bit_packer out(m_coded);
    if (!m_samples.empty()) {
        const unsigned bits = sampleBits();
        out.write_bits(unsigned(m_samples[0]) & lowBitsMask(bits), bits);
        std::array<unsigned, kV0Classes> counts {};
        std::size_t next = 1; // first sample of the pending run
        for (std::size_t k = 1; k < m_samples.size(); ++k) {
            // Class c stands for differences of c + 1 bits.
            const unsigned cls = unsigned(bits_needed(wrappedDifference(m_samples[k], m_samples[k - 1]))) - 1;
            unsigned below = 0;
            for (unsigned i = 0; i < cls; ++i)
                below += counts[i];
            // Up to 16 narrower pending samples are simply widened to this class; a longer stretch
            // is weighed as sub-frames of its own.
            if (below > kV0FlushThreshold) {
                const auto merged = mergedClasses(counts);
                long long cost = 0;
                for (unsigned i = 0; i < cls; ++i) {
                    if (merged[i] != 0)
                        cost += (long long)merged[i] * (cls - i) - 16;
                }
                if (cost != 0) {
                    writeRun(merged.data(), next, out);
                    // Everything before sample k has been written and next now equals k, so the
                    // new run starts with this sample.
                    counts.fill(0);
                    below = 0;
                }
            }
            // Narrower pending samples move into this class, which keeps the run ordered from wide
            // to narrow as writeRun needs. With 5 samples in class 3 and 3 in class 1, a class 2
            // sample leaves 5 in class 3 and 4 in class 2.
            for (unsigned i = 0; i < cls; ++i)
                counts[i] = 0;
            counts[cls] += below + 1;
        }
        // Writes what is still pending; for a one-sample frame the counts are all zero and nothing
        // follows the first sample.
        writeRun(mergedClasses(counts).data(), next, out);
    }
    finish(true);
}

void tlc_v0_frame::write(std::ostream& out) const
{
    out.write(reinterpret_cast<const char*>(m_coded.data()), std::streamsize(m_coded.size()));
}

// ---- version 1 ----

bool tlc_v1_sub_frame::decode(short* out, unsigned count) const
{
    if (count == 0)
        return true;
    if (m_size < 2)
        return false;
    out[0] = short(std::uint16_t((m_bytes[0] << 8) | m_bytes[1]));
    if (count == 1)
        return true;
    // Two or more samples need at least 5 bytes: the first sample, the run count and one run
    // entry.
    if (m_size <= 4)
        return false;
    // Stored less one, so a byte covers 1 to 256 runs; the block count of a run is stored the same
    // way.
    const unsigned runs = unsigned(m_bytes[2]) + 1;
    std::size_t data = 3 + 2 * std::size_t(runs);
    // Keeps the reads of the run table below inside the sub-frame.
    if (data > m_size)
        return false;
    unsigned done = 1;
    for (unsigned r = 0; r < runs && done < count; ++r) {
        const unsigned blocks = unsigned(m_bytes[3 + 2 * r]) + 1;
        const unsigned width = m_bytes[4 + 2 * r];
        if (width > kV1MaxWidth)
            return false;
        for (unsigned b = 0; b < blocks && done < count; ++b) {
            // A block takes as many bytes as its width in bits, even when it holds fewer than 8
            // differences, so this one check covers all that unpackDiffs reads.
            if (data + width > m_size)
                return false;
            done += unpackDiffs(m_bytes + data, static_cast<unsigned char>(width), out + done, count - done);
            data += width;
        }
    }
    // Running out of runs early is a failure; runs left over after count samples are ignored.
    return done == count;
}

bool tlc_v1_frame::decode_subframe_block(const std::vector<unsigned char>& bytes, unsigned count)
{
    // Rounds up: 2500 samples make 3 sub-frames, a 6-byte size table and 452 samples in the last
    // one.
    const std::size_t subFrames = (std::size_t(count) + kV1SubFrame - 1) / kV1SubFrame;
    if (bytes.size() < 2 * subFrames)
        return false;
    std::size_t start = 2 * subFrames;
    for (std::size_t s = 0; s < subFrames; ++s) {
        const std::size_t size = (std::size_t(bytes[2 * s]) << 8) | bytes[2 * s + 1];
        if (start + size > bytes.size())
            return false;
        const unsigned n = std::min<unsigned>(kV1SubFrame, count - unsigned(s) * kV1SubFrame);
        const tlc_v1_sub_frame subFrame(m_header, bytes.data() + start, size);
        if (!subFrame.decode(m_samples.data() + s * kV1SubFrame, n))
            return false;
        start += size;
    }
    return true;
}

bool tlc_v1_frame::decode(const std::vector<unsigned char>& bytes, unsigned count)
{
    // S sub-frames take at least 7 S - 3 bytes (size table, heads, a 1-sample last one):
    // refuse a count the bytes cannot hold before sizing the samples for it.
    const std::uint64_t subFrames = (std::uint64_t(count) + kV1SubFrame - 1) / kV1SubFrame;
    if (subFrames > 0 && bytes.size() + 3 < 7 * subFrames) {
        m_samples.clear();
        finish(true);
        return false;
    }
    // Unlike version 0, the frame has its full length even after a failure, with zeros where
    // decoding did not get to.
    m_samples.assign(count, 0);
    const bool complete = decode_subframe_block(bytes, count);
    finish(true);
    return complete;
}

void tlc_v1_frame::tlc_v1_encode_subframe(const short* samples, unsigned count)
{
    std::vector<unsigned char> head = {static_cast<unsigned char>(std::uint16_t(samples[0]) >> 8),
                                       static_cast<unsigned char>(samples[0] & 0xff)};
    std::vector<unsigned char> packed;
    if (count > 1) {
        const unsigned bits = sampleBits();
        std::vector<std::pair<unsigned, unsigned>> runs; // blocks, width
        // Sample 0 is in the head, so blocks start at sample 1. A full sub-frame has 1023
        // differences in 128 blocks, hence at most 128 runs, and their number less one fits its
        // byte.
        for (unsigned first = 1; first < count; first += TLC_V1_BLOCK_SIZE) {
            const unsigned n = std::min(TLC_V1_BLOCK_SIZE, count - first);
            std::array<int, TLC_V1_BLOCK_SIZE> diffs {};
            unsigned width = 0;
            for (unsigned i = 0; i < n; ++i) {
                diffs[i] = signExtend(unsigned(int(samples[first + i]) - int(samples[first + i - 1])), bits);
                width = std::max(width, unsigned(bits_needed_v1(diffs[i])));
            }
            const std::size_t at = packed.size();
            // The space must exist before packDiffs writes its width bytes, and the pointer is
            // taken afterwards because resizing may move the buffer.
            packed.resize(at + width);
            packDiffs(reinterpret_cast<char*>(packed.data() + at), static_cast<unsigned char>(width),
                      diffs.data(), n);
            // Neighbouring blocks of equal width share an entry: widths 3, 3, 0 give (2, 3) and
            // (1, 0).
            if (!runs.empty() && runs.back().second == width && runs.back().first < kV1MaxRunBlocks)
                ++runs.back().first;
            else
                runs.emplace_back(1, width);
        }
        head.push_back(static_cast<unsigned char>(runs.size() - 1));
        for (const auto& [blocks, width] : runs) {
            head.push_back(static_cast<unsigned char>(blocks - 1));
            head.push_back(static_cast<unsigned char>(width));
        }
    }
    // At most 259 head bytes and 128 * 16 packed bytes, 2307 in all, so two bytes hold the size.
    const std::size_t size = head.size() + packed.size();
    m_sizeTable.push_back(static_cast<unsigned char>(size >> 8));
    m_sizeTable.push_back(static_cast<unsigned char>(size & 0xff));
    m_heads.push_back(std::move(head));
    m_packed.push_back(std::move(packed));
}

void tlc_v1_frame::encode_subframe_block()
{
    const std::size_t count = m_samples.size();
    for (std::size_t first = 0; first < count; first += kV1SubFrame)
        tlc_v1_encode_subframe(m_samples.data() + first, unsigned(std::min<std::size_t>(kV1SubFrame, count - first)));
}

void tlc_v1_frame::encode()
{
    // The sub-frame encoder only appends, so a second encode would otherwise add to the first
    // result.
    m_sizeTable.clear();
    m_heads.clear();
    m_packed.clear();
    encode_subframe_block();
    finish(false);
}

std::vector<unsigned char> tlc_v1_frame::codedBytes() const
{
    // The whole table comes first, then each head directly before its packed blocks;
    // decode_subframe_block steps through the bytes by these sizes.
    std::vector<unsigned char> bytes = m_sizeTable;
    for (std::size_t s = 0; s < m_heads.size(); ++s) {
        bytes.insert(bytes.end(), m_heads[s].begin(), m_heads[s].end());
        bytes.insert(bytes.end(), m_packed[s].begin(), m_packed[s].end());
    }
    return bytes;
}

void tlc_v1_frame::write(std::ostream& out) const
{
    const std::vector<unsigned char> bytes = codedBytes();
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
