#pragma once

// The handle interface to TLC readers: plain functions over a table of open readers keyed
// by handle. Each returns 0, or -1 (outputs untouched) for a handle that is not open or a
// channel the file does not have; tlcr_read_d returns 1 when samples could not be decoded.

#include <cstdint>

class tlc_reader;

struct tlcr_info {
    std::uint8_t version = 0;           // frame coding
    std::uint16_t channels = 0;         // channel count
    bool intervalGiven = false;         // the file stored the interval
    bool rateGiven = false;             // the file stored the rate
    double sampleInterval = 0.0;        // s
    double sampleRate = 0.0;            // Hz, the reciprocal of the interval
    std::uint8_t bitsPerSample = 0;
    std::uint64_t totalSamples = 0;     // per channel
    std::uint32_t samplesPerFrame = 0;
    std::uint64_t indexOffset = 0;
};

int tlcr_open(int* handle, const char* path);
int tlcr_close(int handle);
int tlcr_get_info(int handle, tlcr_info* out);
// Copies at most min(label length, size) label bytes; adds no terminator.
int tlcr_get_channel_label(int handle, int channel, char* buffer, unsigned size);
int tlcr_get_channel_scale(int handle, int channel, double* scale);
// count samples of the channel from sample first, times the channel's scale; samples that
// could not be decoded read as 0 and make the result 1.
int tlcr_read_d(int handle, int channel, unsigned long long first, unsigned count, double* out);

// The open reader of a handle, or null.
tlc_reader* tlcr_reader(int handle);
