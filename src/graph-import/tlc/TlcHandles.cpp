/*
 * Hands out integer handles for TLC readers kept in one map, and answers queries on header,
 * labels, scales and samples through them. A query with an unknown handle or channel returns -1
 * and leaves its output untouched. Closing a handle destroys its reader, so a pointer from
 * tlcr_reader is valid only until then. The map and the handle counter are used without a lock, so
 * an open or close must not overlap another call.
 */
#include "graph-import/tlc/TlcHandles.h"

#include "graph-import/tlc/TlcReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// Open readers by handle; made on first use, emptied at exit.
std::map<unsigned, std::unique_ptr<tlc_reader>>& tlc_readers()
{
    static std::map<unsigned, std::unique_ptr<tlc_reader>> readers;
    return readers;
}

unsigned new_read_handle = 1; // the first handle to try for the next reader

bool hasChannel(const tlc_reader& reader, int channel)
{
    return channel >= 0 && channel < int(reader.header().channelCount);
}

} // namespace

tlc_reader* tlcr_reader(int handle)
{
    if (handle <= 0)
        return nullptr;
    const auto found = tlc_readers().find(unsigned(handle));
    return found == tlc_readers().end() ? nullptr : found->second.get();
}

int tlcr_open(int* handle, const char* path)
{
    auto& readers = tlc_readers();
    // Keeps handles within 1 ... INT_MAX and skips those in use. The counter stays on the handle
    // just given, so closing that one lets the next open reuse its number.
    while (readers.count(new_read_handle) != 0 || new_read_handle == 0 || new_read_handle > unsigned(INT_MAX))
        new_read_handle = new_read_handle >= unsigned(INT_MAX) ? 1 : new_read_handle + 1;
    readers[new_read_handle] = std::make_unique<tlc_reader>(path);
    *handle = int(new_read_handle);
    // Says only that a handle was given out; readTecella judges the file by its header counts.
    return 0;
}

int tlcr_close(int handle)
{
    // Handle 0 or an unknown one changes nothing, so closing twice does no harm.
    if (handle > 0)
        tlc_readers().erase(unsigned(handle));
    return 0;
}

int tlcr_get_info(int handle, tlcr_info* out)
{
    const tlc_reader* reader = tlcr_reader(handle);
    if (!reader)
        return -1;
    const tlc_file_header& header = reader->header();
    out->version = header.version;
    out->channels = header.channelCount;
    // The header holds one number, and the flag tells which it is: 20000 with a nonzero flag is a
    // rate and gives an interval of 0.00005.
    out->intervalGiven = header.rateFlag == 0;
    out->rateGiven = !out->intervalGiven;
    if (out->intervalGiven) {
        out->sampleInterval = header.intervalOrRate;
        out->sampleRate = 1.0 / header.intervalOrRate;
    } else {
        out->sampleRate = header.intervalOrRate;
        out->sampleInterval = 1.0 / header.intervalOrRate;
    }
    out->bitsPerSample = header.bitsPerSample;
    out->totalSamples = header.totalSamples;
    out->samplesPerFrame = header.samplesPerFrame;
    out->indexOffset = header.indexOffset;
    return 0;
}

int tlcr_get_channel_label(int handle, int channel, char* buffer, unsigned size)
{
    const tlc_reader* reader = tlcr_reader(handle);
    if (!reader || !hasChannel(*reader, channel))
        return -1;
    const std::string& label = reader->header().labels[size_t(channel)];
    // A label longer than size is cut and no terminator is added, so the caller clears the buffer
    // first.
    std::memcpy(buffer, label.data(), std::min<std::size_t>(label.size(), size));
    return 0;
}

int tlcr_get_channel_scale(int handle, int channel, double* scale)
{
    const tlc_reader* reader = tlcr_reader(handle);
    if (!reader || !hasChannel(*reader, channel))
        return -1;
    *scale = reader->header().scales[size_t(channel)];
    return 0;
}

int tlcr_read_d(int handle, int channel, unsigned long long first, unsigned count, double* out)
{
    tlc_reader* reader = tlcr_reader(handle);
    if (!reader || !hasChannel(*reader, channel))
        return -1;
    // Starts at zero, so samples the reader leaves unset come out as 0.
    std::vector<short> samples(count, 0);
    const bool complete = reader->read(channel, first, count, samples.data());
    const double scale = reader->header().scales[size_t(channel)];
    for (unsigned i = 0; i < count; ++i)
        out[i] = samples[i] * scale;
    // After an incomplete read, 1 is returned but out is still filled, unlike the -1 cases.
    return complete ? 0 : 1;
}
