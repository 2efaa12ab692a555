#pragma once

// TLC frame codecs: one channel of one frame, compressed as a bit stream of difference
// sub-frames (version 0) or as 1024-sample sub-frames of 8-difference blocks (version 1).
// Bits run most significant first; version 1's size table and first samples are big-endian.

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

struct tlc_file_header;

// Differences in one version 1 block.
constexpr unsigned TLC_V1_BLOCK_SIZE = 8;

// Reads a byte array as a bit stream, most significant bit of each byte first.
class tlc_bit_unpacker {
public:
    explicit tlc_bit_unpacker(const std::vector<unsigned char>& bytes) : m_bytes(bytes) { }

    // The next n bits (n at most 32), first bit most significant; false, value untouched,
    // when n is above 32 or the bytes run out.
    bool read_bits(unsigned* value, unsigned n, bool consume);
    // The same, sign-extended from n bits.
    bool read_bits_se(int* value, unsigned n, bool consume);

private:
    std::uint64_t m_accumulator = 0;           // bits not yet consumed, aligned to the top bit
    unsigned m_bitsHeld = 0;                   // valid bits in the accumulator
    std::size_t m_next = 0;                    // index of the next byte to load
    const std::vector<unsigned char>& m_bytes; // the stream
};

// Appends bits to a byte array, most significant bit first.
class tlc_bit_packer {
public:
    explicit tlc_bit_packer(std::vector<unsigned char>& bytes) : m_bytes(bytes) { }

    // Appends the low n bits of value (n at most 32), adding zero bytes as needed.
    void write_bits(unsigned value, unsigned n);

private:
    std::vector<unsigned char>& m_bytes; // the output
    unsigned m_free = 0;                 // bits still free in the last byte
};

// Bits of v in two's complement, sign included: 1 for 0 and -1, 2 for 1 and -2, ...
int bits_needed(int v);
// The same, but 0 for 0.
int bits_needed_v1(int v);

// Decodes min(remaining, 8) differences of `bits` bits from in, each added to the sample
// before it (out[-1]) in 16-bit arithmetic; gives the count decoded.
unsigned unpackDiffs(const unsigned char* in, unsigned char bits, short* out, unsigned remaining);
// Packs count differences (at most 8) of `bits` bits into exactly `bits` bytes, zero-filled.
void packDiffs(char* out, unsigned char bits, const int* diffs, unsigned count);

// One channel of one frame.
class tlc_frame {
public:
    tlc_frame(const tlc_file_header* header, boost::mutex* mutex, boost::condition_variable* condition)
        : m_header(header), m_mutex(mutex), m_condition(condition) { }
    virtual ~tlc_frame() = default;

    // Decodes count samples from bytes; false when the bytes do not hold them.
    virtual bool decode(const std::vector<unsigned char>& bytes, unsigned count) = 0;
    // Decoded sample index; 0 outside the decoded samples.
    virtual short getSample(unsigned long index) const;
    // Codes the samples (setSamples) into this frame's own bytes.
    virtual void encode() = 0;
    virtual void write(std::ostream& out) const = 0;

    void setSamples(std::vector<short> samples) { m_samples = std::move(samples); }
    const std::vector<short>& samples() const { return m_samples; }
    bool decoded() const { return m_decoded; }

protected:
    // Sets the decoded flag, under the lock when asked, and wakes all waiters.
    void finish(bool locked);
    // Bits per sample for the difference wrap, held to 1 ... 16.
    unsigned sampleBits() const;

    const tlc_file_header* m_header;           // not owned
    std::vector<short> m_samples;              // decoded (or to be encoded) samples
    boost::mutex* m_mutex;                     // the reader's; not owned
    boost::condition_variable* m_condition;    // the reader's; not owned
    bool m_decoded = false;                    // set when a decode or encode ended
};

class tlc_v0_frame;

// One sub-frame coding of version 0.
class tlc_v0_sub_frame {
public:
    virtual ~tlc_v0_sub_frame() = default;
    virtual int get_method_id() const = 0;
    // Appends the sub-frame's samples; false when the stream is exhausted or the count
    // would take the samples past limit.
    virtual bool decode(tlc_bit_unpacker& in, std::vector<short>& samples, std::size_t limit) = 0;
    // Codes count samples, each as its difference from the one before it (samples[-1]).
    virtual void encode(const short* samples, int count, tlc_bit_packer& out) = 0;
};

// The only version 0 coding: a width, a count and that many differences of that width.
class tlc_v0_sub_frame_t1 : public tlc_v0_sub_frame {
public:
    tlc_v0_sub_frame_t1(const tlc_v0_frame* frame, int width) : m_frame(frame), m_width(width) { }
    int get_method_id() const override { return 1; }
    bool decode(tlc_bit_unpacker& in, std::vector<short>& samples, std::size_t limit) override;
    void encode(const short* samples, int count, tlc_bit_packer& out) override;

private:
    const tlc_v0_frame* m_frame; // not owned
    int m_width;                 // difference width in bits; -1 to take it from the data
};

class tlc_v0_frame : public tlc_frame {
public:
    tlc_v0_frame(const tlc_file_header* header, boost::mutex* mutex, boost::condition_variable* condition);

    bool decode(const std::vector<unsigned char>& bytes, unsigned count) override;
    void encode() override;
    void write(std::ostream& out) const override;
    void reset_subframes();

    const std::vector<unsigned char>& codedBytes() const { return m_coded; }
    // The sample difference wrapped to the header's bits per sample.
    int wrappedDifference(short sample, short previous) const;

private:
    void writeRun(const unsigned* classCounts, std::size_t& next, tlc_bit_packer& out);

    std::vector<unsigned char> m_coded;                        // output of encode
    std::vector<std::unique_ptr<tlc_v0_sub_frame>> m_subFrames; // sub-frame objects in use
};

// Decodes one version 1 sub-frame.
class tlc_v1_sub_frame {
public:
    tlc_v1_sub_frame(const tlc_file_header* header, const unsigned char* bytes, std::size_t size)
        : m_header(header), m_bytes(bytes), m_size(size) { }
    // Decodes count samples into out; false when the sub-frame stops early.
    bool decode(short* out, unsigned count) const;

private:
    const tlc_file_header* m_header; // not owned
    const unsigned char* m_bytes;    // the sub-frame's bytes; not owned
    std::size_t m_size;              // their number
};

class tlc_v1_frame : public tlc_frame {
public:
    using tlc_frame::tlc_frame;

    bool decode(const std::vector<unsigned char>& bytes, unsigned count) override;
    void encode() override;
    void write(std::ostream& out) const override;

    // The coded frame as write() gives it.
    std::vector<unsigned char> codedBytes() const;

private:
    bool decode_subframe_block(const std::vector<unsigned char>& bytes, unsigned count);
    void encode_subframe_block();
    void tlc_v1_encode_subframe(const short* samples, unsigned count);

    std::vector<unsigned char> m_sizeTable;            // 2 bytes per sub-frame, big-endian
    std::vector<std::vector<unsigned char>> m_heads;   // first sample, R - 1, run entries
    std::vector<std::vector<unsigned char>> m_packed;  // packed blocks per sub-frame
};
