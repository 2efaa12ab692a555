// libFuzzer target: the TLC frame codecs. The first two bytes give the sample count
// (little-endian), the third the bits per sample; the rest is decoded as a version 0 and
// as a version 1 frame. A 16-bit frame that decodes must encode and decode to itself.
#include "graph-import/tlc/TlcCodec.h"
#include "graph-import/tlc/TlcReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void decodeAs(int version, const tlc_file_header &header, const std::vector<unsigned char> &bytes,
              unsigned count)
{
    boost::mutex mutex;
    boost::condition_variable condition;
    std::unique_ptr<tlc_frame> frame;
    if (version == 0)
        frame = std::make_unique<tlc_v0_frame>(&header, &mutex, &condition);
    else
        frame = std::make_unique<tlc_v1_frame>(&header, &mutex, &condition);
    const bool decoded = frame->decode(bytes, count);
    if (frame->samples().size() > count)
        std::abort();
    if (!decoded || (version == 0 && header.bitsPerSample != 16))
        return;

    const std::vector<short> samples = frame->samples();
    frame->encode();
    std::vector<unsigned char> coded;
    if (auto *v0 = dynamic_cast<tlc_v0_frame *>(frame.get()))
        coded = v0->codedBytes();
    else
        coded = static_cast<tlc_v1_frame *>(frame.get())->codedBytes();
    if (!frame->decode(coded, count) || frame->samples() != samples)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const unsigned count = unsigned(data[0]) | (unsigned(data[1]) << 8);
    tlc_file_header header;
    header.bitsPerSample = data[2];
    header.samplesPerFrame = count;
    const std::vector<unsigned char> bytes(data + 3, data + size);
    header.version = 0;
    decodeAs(0, header, bytes, count);
    header.version = 1;
    header.bitsPerSample = 16;
    decodeAs(1, header, bytes, count);
    return 0;
}
