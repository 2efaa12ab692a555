#pragma once

// TLC files: a little-endian header, frames of a fixed number of samples per channel (each
// channel coded on its own, TlcCodec.h) and an index of frame positions at the end.
// tlc_reader opens one file and gives runs of 16-bit samples of a channel, decoding frames
// on demand and keeping the last decoded frame of every channel.

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class tlc_frame;

struct tlc_file_header {
    // Reads the header from offset 0 of a file of fileSize bytes; false for a wrong
    // signature, a version of 2 or more, or counts and fields the file cannot hold.
    bool read(QFileDevice& in, qint64 fileSize);
    // The header as it is stored (the writer side of read).
    QByteArray bytes() const;

    std::uint8_t version = 0;          // frame coding: 0 or 1
    std::uint16_t channelCount = 0;    // channels ch
    std::uint8_t rateFlag = 0;         // 0: intervalOrRate is the interval in s, else the rate in Hz
    double intervalOrRate = 0.0;       // as the flag says
    std::uint8_t bitsPerSample = 0;    // first-sample width and difference wrap of the codecs
    std::uint64_t totalSamples = 0;    // samples per channel
    std::uint32_t samplesPerFrame = 0; // per channel, in every frame but the last
    std::uint64_t indexOffset = 0;     // file position of the frame index; 0 when not finalised
    QByteArray freeBlock;              // kept, not interpreted
    std::vector<double> scales;        // physical units per sample count, per channel
    std::vector<std::string> labels;   // channel labels (Latin-1 bytes), per channel
};

class tlc_reader {
public:
    // Opens the file, reads the header and loads or rebuilds the frame index. A file that
    // cannot be read leaves a zero header and an empty index.
    explicit tlc_reader(const char* path);
    ~tlc_reader();
    tlc_reader(const tlc_reader&) = delete;
    tlc_reader& operator=(const tlc_reader&) = delete;

    // Makes the channel's frame object hold that frame, decoded; false when it cannot.
    bool read_frame(unsigned frame, int channel);
    // Copies count samples of a channel from sample first into out; false when a frame could
    // not be read (out keeps what it held for those samples).
    bool read(int channel, unsigned long long first, unsigned count, short* out);

    const tlc_file_header& header() const { return m_header; }
    const std::vector<std::uint64_t>& frameIndex() const { return m_index; }
    // Samples per channel in frame f.
    std::uint32_t frameSampleCount(std::uint64_t frame) const;

    unsigned framesDecoded = 0;       // decodes done, for tests and benchmarks
    std::uint64_t frameBytesRead = 0; // coded bytes read from frames

private:
    bool loadIndex();
    void rebuildIndex(const char* path);
    bool readAt(std::uint64_t position, void* data, std::uint64_t size);
    void clear();

    QFile m_file;
    qint64 m_fileSize = 0;
    tlc_file_header m_header;
    std::vector<std::uint64_t> m_index;              // frame positions, in frame order
    std::vector<std::unique_ptr<tlc_frame>> m_frames; // per channel, its last decoded frame
    std::vector<std::uint64_t> m_frameNumbers;       // per channel, the number of that frame
    boost::thread m_thread;                          // never started
    boost::mutex m_mutex;                            // handed to every frame
    boost::condition_variable m_condition;           // handed to every frame; nothing waits
};

// A whole TLC file of the given channels (equal lengths) coded with the header's version,
// frame size and fields; finalised files carry the index, others an index offset of 0.
// Used to make files whose content is known.
QByteArray encodeTlcFile(tlc_file_header header, const std::vector<std::vector<short>>& channels,
                         bool finalised);
