#include "digitizer/Digitizer.h"

#include "digitizer/Counts.h"
#include "digitizer/KeySource.h"
#include "framework/Clock.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr long kFewestTicks = 50;
constexpr long kMostTicks = 65535;
// Samples handled per pass of the data loops, so a chunk of the interleaved
// buffer stays in cache while each channel is copied.
constexpr int kChunk = 1024;
// The stimulus reads one array per channel and line; short runs of each keep
// many of them in flight at once, which reads memory faster than long runs.
constexpr int kStimulusChunk = 256;

// The longest sequence whose stride is a compile-time constant in the
// interleaving loops; longer ones use the run-time stride.
constexpr int kFixedStrides = Digitizer::kMaxADCChannels + 1;

// Outputs of at least this many bytes are written with streaming stores, which
// go straight to memory instead of first reading every line into the cache;
// smaller ones stay in the cache, where the caller reads them next.
constexpr std::int64_t kStreamingBytes = std::int64_t(4) << 20;

// One input slot copied to one channel array.
struct SlotTarget
{
    std::int64_t slot;
    short *destination;
};

#if defined(__SSE2__)
// Values from p to the next 16-byte boundary (0 to 7), or -1 when p is not
// aligned to its type, so that no aligned store can ever reach it.
int valuesToAlignment(const short *p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    if (address & 1u)
        return -1;
    return int(((16u - (address & 15u)) & 15u) / 2u);
}

// Eight rows of eight values turned into eight columns.
inline void transpose8Rows(const __m128i r[8], __m128i columns[8])
{
    const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]), t5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]), t7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
    const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
    const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
    const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
    columns[0] = _mm_unpacklo_epi64(u0, u4);
    columns[1] = _mm_unpackhi_epi64(u0, u4);
    columns[2] = _mm_unpacklo_epi64(u1, u5);
    columns[3] = _mm_unpackhi_epi64(u1, u5);
    columns[4] = _mm_unpacklo_epi64(u2, u6);
    columns[5] = _mm_unpackhi_epi64(u2, u6);
    columns[6] = _mm_unpacklo_epi64(u3, u7);
    columns[7] = _mm_unpackhi_epi64(u3, u7);
}

// Eight rows of eight values, `step` apart from `row`, turned into eight columns.
inline void transpose8(const short *row, std::int64_t step, __m128i columns[8])
{
    __m128i r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i * step));
    transpose8Rows(r, columns);
}

// Copies count values with streaming stores; the source must have the
// destination's position within 16 bytes.
void streamCopy(short *destination, const short *source, std::int64_t count)
{
    const std::int64_t head = std::min<std::int64_t>(valuesToAlignment(destination), count);
    std::int64_t k = 0;
    for (; k < head; ++k)
        destination[k] = source[k];
    for (; k + 8 <= count; k += 8)
        _mm_stream_si128(reinterpret_cast<__m128i *>(destination + k),
                         _mm_load_si128(reinterpret_cast<const __m128i *>(source + k)));
    for (; k < count; ++k)
        destination[k] = source[k];
}
#endif

// Writes bit b of each word to out, with streaming stores when asked and the
// array allows them.
void splitLine(const unsigned short *words, int length, int b, short *out, bool stream)
{
    int k = 0;
#if defined(__SSE2__)
    const int head = stream ? valuesToAlignment(out) : -1;
    if (head >= 0) {
        for (; k < std::min(head, length); ++k)
            out[k] = static_cast<short>((words[k] >> b) & 1u);
        const __m128i one = _mm_set1_epi16(1);
        const __m128i shift = _mm_cvtsi32_si128(b);
        for (; k + 8 <= length; k += 8) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(words + k));
            _mm_stream_si128(reinterpret_cast<__m128i *>(out + k),
                             _mm_and_si128(_mm_srl_epi16(w, shift), one));
        }
    }
#else
    (void)stream;
#endif
    for (; k < length; ++k)
        out[k] = static_cast<short>((words[k] >> b) & 1u);
}

// The channel copies and the digital word of one chunk of interleaved input.
// Stride is the sequence length when known at compile time (so the strided
// loops unroll into constant offsets), 0 to use seq. The chunk starts at a
// multiple of 8 samples, so every output keeps its alignment from chunk to chunk.
template <int Stride>
void splitChunk(const short *chunk, std::int64_t seq, int length, std::int64_t k0,
                const SlotTarget *targets, int targetCount, const short *wordSlot,
                const bool *digitalInEnabled, short **digitalArrays, std::int64_t offset,
                bool stream)
{
    const std::int64_t step = Stride > 0 ? Stride : seq;
    int t = 0;
#if defined(__SSE2__)
    // Eight targets on consecutive slots: 8 x 8 blocks transposed in registers.
    for (; t + 8 <= targetCount && targets[t + 7].slot - targets[t].slot == 7; t += 8) {
        const short *in = chunk + targets[t].slot;
        short *out[8];
        for (int c = 0; c < 8; ++c)
            out[c] = targets[t + c].destination + k0;
        // Streaming needs all eight arrays at one position within 16 bytes.
        int head = stream ? valuesToAlignment(out[0]) : -1;
        for (int c = 1; c < 8 && head >= 0; ++c)
            head = valuesToAlignment(out[c]) == head ? head : -1;
        const bool streamed = head >= 0;
        head = std::clamp(head, 0, length);
        const int blocked = head + ((length - head) & ~7);
        for (int c = 0; c < 8; ++c)
            for (int k = 0; k < head; ++k)
                out[c][k] = in[k * step + c];
        __m128i columns[8];
        if (streamed) {
            for (int k = head; k < blocked; k += 8) {
                transpose8(in + k * step, step, columns);
                for (int c = 0; c < 8; ++c)
                    _mm_stream_si128(reinterpret_cast<__m128i *>(out[c] + k), columns[c]);
            }
        } else {
            for (int k = head; k < blocked; k += 8) {
                transpose8(in + k * step, step, columns);
                for (int c = 0; c < 8; ++c)
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(out[c] + k), columns[c]);
            }
        }
        for (int c = 0; c < 8; ++c)
            for (int k = blocked; k < length; ++k)
                out[c][k] = in[k * step + c];
    }
#endif
    for (; t < targetCount; ++t) {
        const short *in = chunk + targets[t].slot;
        short *out = targets[t].destination + k0;
        for (int k = 0; k < length; ++k)
            out[k] = in[k * step];
    }
    if (!wordSlot)
        return;
    // Local, so it aliases no channel array and the line loops vectorise.
    unsigned short words[kChunk];
    for (int k = 0; k < length; ++k)
        words[k] = static_cast<unsigned short>(wordSlot[k * step]);
    for (int b = 0; b < Digitizer::kDigitalLines; ++b) {
        if (digitalInEnabled[b])
            splitLine(words, length, b, digitalArrays[b] + offset + k0, stream);
    }
}

// The stimulus counterpart: DAC slots and the digital word into one chunk,
// whose other slots are zero already when `zeroed`.
template <int Stride>
void interleaveChunk(short *out, std::int64_t seq, int length, std::int64_t k0,
                     const short *const *dacSources, int dacSlots, bool writeWord,
                     int holdMask, const short *const *lineSources, const unsigned *lineBits,
                     int lines, bool zeroed)
{
    const std::int64_t step = Stride > 0 ? Stride : seq;
    if (!zeroed)
        std::fill_n(out, length * step, short(0));
    // The digital word of each sample: the held lines, and every line whose
    // value is not zero. Local, so it aliases none of the caller's arrays.
    alignas(16) unsigned short words[kStimulusChunk];
    int k = 0;
    if (writeWord) {
#if defined(__SSE2__)
        // Eight samples at a time, all lines gathered in one register.
        const __m128i zero = _mm_setzero_si128();
        const __m128i hold = _mm_set1_epi16(static_cast<short>(holdMask));
        __m128i bits[Digitizer::kDigitalLines];
        for (int l = 0; l < lines; ++l)
            bits[l] = _mm_set1_epi16(static_cast<short>(lineBits[l]));
        for (; k + 8 <= length; k += 8) {
            __m128i word = hold;
            for (int l = 0; l < lines; ++l) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lineSources[l] + k0 + k));
                word = _mm_or_si128(word, _mm_andnot_si128(_mm_cmpeq_epi16(v, zero), bits[l]));
            }
            _mm_store_si128(reinterpret_cast<__m128i *>(words + k), word);
        }
#endif
        for (; k < length; ++k) {
            unsigned word = unsigned(holdMask);
            for (int l = 0; l < lines; ++l)
                word |= lineSources[l][k0 + k] != 0 ? lineBits[l] : 0u;
            words[k] = static_cast<unsigned short>(word);
        }
    }
    const int usedSlots = dacSlots + (writeWord ? 1 : 0);
    k = 0;
#if defined(__SSE2__)
    // A sequence of eight slots or more takes whole rows of eight values: the
    // DACs and the word transposed in registers, zeros after them.
    if constexpr (Stride >= 8) {
        __m128i rows[8];
        for (; k + 8 <= length; k += 8) {
            for (int c = 0; c < 8; ++c) {
                const short *source = c < dacSlots ? dacSources[c] + k0 + k
                                                   : reinterpret_cast<const short *>(words + k);
                rows[c] = c < usedSlots ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(source))
                                    : _mm_setzero_si128();
            }
            __m128i columns[8];
            transpose8Rows(rows, columns);
            for (int c = 0; c < 8; ++c)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + (k + c) * step), columns[c]);
        }
    }
#endif
    for (; k < length; ++k) {
        short *row = out + k * step;
        for (int c = 0; c < dacSlots; ++c)
            row[c] = dacSources[c][k0 + k];
        if (writeWord)
            row[dacSlots] = static_cast<short>(words[k]);
    }
}

// Calls kernel.template operator()<S>() with S the sequence length when it is
// at most kFixedStrides, else with S = 0.
template <int S = 1, typename Kernel>
void withStride(std::int64_t seq, Kernel &&kernel)
{
    if constexpr (S > kFixedStrides) {
        kernel.template operator()<0>();
    } else {
        if (seq == S)
            kernel.template operator()<S>();
        else
            withStride<S + 1>(seq, kernel);
    }
}

int limitedCount(int count, int most) { return std::clamp(count, 0, most); }

bool anyOf(const bool *flags, int count)
{
    return std::any_of(flags, flags + count, [](bool f) { return f; });
}

int toConversionCount(std::int64_t conversions)
{
    return static_cast<int>(std::clamp<std::int64_t>(conversions, 0, INT32_MAX));
}

void processEventsForAWhile()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The ring search shared by both layouts; value(s) reads sample s of the
// searched slot for any s (the caller reduces it to the ring).
template <typename ValueAt>
bool searchRing(int threshold, bool slopeMode, int slopePoints, bool rising, int samples,
                int startSample, const ValueAt &value, int *crossing)
{
    const std::int64_t points = std::min(slopePoints, samples);
    const std::int64_t candidates = std::int64_t(samples) + points;
    const auto found = [&](std::int64_t i) {
        *crossing = static_cast<int>(std::int64_t(startSample) + i);
        return true;
    };

    if (!slopeMode) {
        for (std::int64_t i = 0; i < candidates; ++i) {
            const std::int64_t s = std::int64_t(startSample) + i;
            const int a = value(s);
            const int b = value(s + 1);
            if (rising ? (a < threshold && threshold < b) : (a > threshold && threshold > b))
                return found(i);
        }
        return false;
    }

    // A slope needs two points at least.
    if (points < 2)
        return false;
    // Sliding sums over the window s .. s + N - 1; values are whole counts,
    // so the sums stay exact while they fit a double's mantissa.
    const double n = double(points);
    const double sumJ = n * (n - 1.0) / 2.0;
    const double sumJ2 = (n - 1.0) * n * (2.0 * n - 1.0) / 6.0;
    const double denominator = n * sumJ2 - sumJ * sumJ;
    double sumV = 0.0;
    double sumJV = 0.0;
    for (std::int64_t j = 0; j < points; ++j) {
        const double v = value(std::int64_t(startSample) + j);
        sumV += v;
        sumJV += double(j) * v;
    }
    for (std::int64_t i = 0; i < candidates; ++i) {
        const double slope = (n * sumJV - sumJ * sumV) / denominator;
        if (threshold >= 0 ? slope > threshold : slope < threshold)
            return found(i);
        const std::int64_t s = std::int64_t(startSample) + i;
        const double first = value(s);
        const double next = value(s + points);
        sumJV += (n - 1.0) * next - (sumV - first);
        sumV += next - first;
    }
    return false;
}

std::int64_t ringIndex(std::int64_t s, std::int64_t ringSamples)
{
    const std::int64_t r = s % ringSamples;
    return r < 0 ? r + ringSamples : r;
}

} // namespace

void DigitizerDescription::setName(QByteArrayView text)
{
    const qsizetype length = std::min<qsizetype>(text.size(), qsizetype(sizeof name) - 1);
    std::memcpy(name, text.data(), size_t(length));
    std::memset(name + length, 0, sizeof name - size_t(length));
}

Digitizer::Digitizer() { Digitizer::initializeDigitizer(0); }

Digitizer::~Digitizer() = default;

int Digitizer::initializeDigitizer(int /*deviceIndex*/)
{
    digitizerKind = 0;
    digitizerModel = 0;
    fifoSize = 0;
    numberOfADCChannels = kMaxADCChannels;
    numberOfDACChannels = kMaxDACChannels;
    digitalInputPorts = 1;
    digitalOutputPorts = 1;
    adcMaxCount = 32767;
    dacMaxCount = 32767;
    sequenceSize = 1;
    inputSequenceSize = 1;
    outputSequenceSize = 1;
    sampleRate = 10000.0;
    clockTick = 0.1;
    minimumInterval = 0.1;
    maximumInterval = 214748364.8;
    sampleInterval = 1000;
    std::fill(std::begin(adcGain), std::end(adcGain), 0);
    std::fill_n(adcGain, numberOfADCChannels, 1);
    return 0;
}

bool Digitizer::digitizerHasADCPreamplifier() { return false; }

void Digitizer::setADCGain(int * /*gains*/)
{
    std::fill_n(adcGain, limitedCount(numberOfADCChannels, 64), 1);
}

void Digitizer::setSampleRateAndChannels(double &rate, bool *adcSelection, bool *dacSelection,
                                         bool *digitalInEnabled, bool *digitalOutEnabled,
                                         int extraADCChannel)
{
    const int adcCount = limitedCount(numberOfADCChannels, kMaxADCChannels);
    const int dacCount = limitedCount(numberOfDACChannels, kMaxDACChannels);

    std::fill(std::begin(adcEnabled), std::end(adcEnabled), false);
    std::fill(std::begin(dacEnabled), std::end(dacEnabled), false);
    int inputSlots = 0;
    for (int i = 0; i < adcCount; ++i) {
        adcEnabled[i] = adcSelection[i] || i == extraADCChannel;
        inputSlots += adcEnabled[i] ? 1 : 0;
    }
    int outputSlots = 0;
    for (int d = 0; d < dacCount; ++d) {
        dacEnabled[d] = dacSelection[d];
        outputSlots += dacEnabled[d] ? 1 : 0;
    }
    digitalInputEnabled = anyOf(digitalInEnabled, kDigitalLines);
    digitalOutputEnabled = anyOf(digitalOutEnabled, kDigitalLines);
    inputSlots += digitalInputEnabled ? 1 : 0;
    outputSlots += digitalOutputEnabled ? 1 : 0;

    inputSequenceSize = inputSlots;
    outputSequenceSize = outputSlots;
    sequenceSize = std::max(inputSlots, outputSlots);

    // With nothing selected the interval is that of a one-slot sequence.
    const double slotCount = std::max(sequenceSize, 1);
    long ticks = kMostTicks;
    if (rate > 0.0) {
        const double quotient = 1.0 / (slotCount * rate * clockTick * 1e-6);
        if (!std::isnan(quotient))
            ticks = digitizer::limitAndRound(quotient, double(kFewestTicks), double(kMostTicks));
    }
    sampleInterval = std::uint32_t(ticks);
    sampleRate = 1.0 / (double(ticks) * clockTick * 1e-6 * slotCount);
    rate = sampleRate;
}

void Digitizer::stopContinuous() { }

void Digitizer::setOutputLevels(double time, short * /*dacLevels*/, short * /*digitalLevels*/)
{
    double start = 0.0;
    waitForStart(time, 100000.0, start);
}

void Digitizer::writeDACOutput(int /*channel*/, double /*volts*/) { }

void Digitizer::readADCInput(int /*channel*/, double &volts) { volts = 0.0; }

void Digitizer::readTelegraphChannel(int /*channel*/, double &volts) { volts = 0.0; }

void Digitizer::readTTLInputs(short *bits) { std::fill_n(bits, kDigitalLines, short(0)); }

void Digitizer::convertStimulus(bool *dacSelection, bool *digitalOutEnabled, int samples,
                                short **dacArrays, short **digitalArrays, short *digitalLevels,
                                short *output)
{
    const std::int64_t seq = std::max(sequenceSize, 0);
    const std::int64_t totalSamples = std::max<std::int64_t>(0, std::int64_t(samples) + kTrailingSamples);
    const int dacCount = limitedCount(numberOfDACChannels, kMaxDACChannels);
    const bool anyDAC = anyOf(dacSelection, dacCount);
    const bool anyDigital = anyOf(digitalOutEnabled, kDigitalLines);

    if ((!anyDAC && !anyDigital) || samples < 1 || seq == 0) {
        std::fill_n(output, totalSamples * seq, short(0));
        return;
    }

    // Slots in sequence order; none beyond sequenceSize.
    const short *dacSources[kMaxDACChannels];
    int dacSlots = 0;
    for (int d = 0; d < dacCount; ++d) {
        if (dacSelection[d] && dacSlots < seq)
            dacSources[dacSlots++] = dacArrays[d];
    }
    const bool writeWord = anyDigital && dacSlots < seq;
    unsigned holdMask = 0;
    const short *lineSources[kDigitalLines];
    unsigned lineBits[kDigitalLines];
    int lines = 0;
    for (int b = 0; b < kDigitalLines; ++b) {
        if (!digitalOutEnabled[b])
            continue;
        if (digitalLevels[b] != 0) {
            holdMask |= 1u << b;
        } else {
            lineSources[lines] = digitalArrays[b];
            lineBits[lines++] = 1u << b;
        }
    }

    withStride(seq, [&]<int Stride>() {
#if defined(__SSE2__)
        // A large output is built chunk by chunk in a local buffer at the
        // output's position within 16 bytes, then streamed out.
        const bool stream = Stride > 0 && totalSamples * seq * std::int64_t(sizeof(short)) >= kStreamingBytes
                            && valuesToAlignment(output) >= 0;
        if constexpr (Stride > 0) {
            if (stream) {
                alignas(16) short staging[kStimulusChunk * Stride + 8] = {};
                short *chunk = staging + (8 - valuesToAlignment(output)) % 8;
                for (std::int64_t k0 = 0; k0 < samples; k0 += kStimulusChunk) {
                    const int length = int(std::min<std::int64_t>(kStimulusChunk, samples - k0));
                    interleaveChunk<Stride>(chunk, seq, length, k0, dacSources, dacSlots, writeWord,
                                            int(holdMask), lineSources, lineBits, lines, true);
                    streamCopy(output + k0 * seq, chunk, length * seq);
                }
                _mm_sfence();
                return;
            }
        }
#endif
        for (std::int64_t k0 = 0; k0 < samples; k0 += kStimulusChunk) {
            const int length = int(std::min<std::int64_t>(kStimulusChunk, samples - k0));
            interleaveChunk<Stride>(output + k0 * seq, seq, length, k0, dacSources, dacSlots,
                                    writeWord, int(holdMask), lineSources, lineBits, lines, false);
        }
    });
    // The trailing samples hold the last level.
    const short *last = output + (std::int64_t(samples) - 1) * seq;
    for (std::int64_t k = samples; k < totalSamples; ++k)
        std::memcpy(output + k * seq, last, size_t(seq) * sizeof(short));
}

void Digitizer::convertData(bool *adcSelection, int samples, short *input, int destinationOffset,
                            int extraADCChannel, short **adcArrays, bool *digitalInEnabled,
                            short **digitalArrays)
{
    const std::int64_t seq = std::max(sequenceSize, 0);
    if (samples < 1 || destinationOffset < 0 || seq == 0)
        return;
    const int adcCount = limitedCount(numberOfADCChannels, kMaxADCChannels);

    SlotTarget targets[kMaxADCChannels];
    int targetCount = 0;
    std::int64_t slot = 0;
    for (int i = 0; i < adcCount; ++i) {
        if (adcSelection[i]) {
            if (slot < seq)
                targets[targetCount++] = {slot, adcArrays[i] + destinationOffset};
            ++slot;
        } else if (i == extraADCChannel) {
            ++slot;
        }
    }
    const bool readWord = anyOf(digitalInEnabled, kDigitalLines) && slot < seq;

    std::int64_t outputs = targetCount;
    if (readWord)
        outputs += std::count(digitalInEnabled, digitalInEnabled + kDigitalLines, true);
    const bool stream = outputs * samples * std::int64_t(sizeof(short)) >= kStreamingBytes;
    withStride(seq, [&]<int Stride>() {
        for (std::int64_t k0 = 0; k0 < samples; k0 += kChunk) {
            const int length = int(std::min<std::int64_t>(kChunk, samples - k0));
            const short *chunk = input + k0 * seq;
            splitChunk<Stride>(chunk, seq, length, k0, targets, targetCount,
                               readWord ? chunk + slot : nullptr, digitalInEnabled,
                               digitalArrays, destinationOffset, stream);
        }
    });
#if defined(__SSE2__)
    if (stream)
        _mm_sfence();
#endif
}

int Digitizer::outputSignalConversions(int samples)
{
    return toConversionCount((std::int64_t(samples) + kTrailingSamples) * sequenceSize);
}

int Digitizer::inputSignalConversions(int samples)
{
    return toConversionCount(std::int64_t(samples) * sequenceSize);
}

bool Digitizer::thresholdCrossing(int threshold, bool slopeMode, int slopePoints, bool rising,
                                  int position, int samples, int startSample, short *buffer,
                                  int *crossing)
{
    if (samples < 1 || position < 0 || position >= std::min(inputSequenceSize, sequenceSize))
        return false;
    const std::int64_t ring = 2 * std::int64_t(samples);
    const std::int64_t seq = sequenceSize;
    const auto value = [&](std::int64_t s) -> int {
        return buffer[ringIndex(s, ring) * seq + position];
    };
    return searchRing(threshold, slopeMode, slopePoints, rising, samples, startSample, value,
                      crossing);
}

bool Digitizer::thresholdCrossingNonInterleaved(int threshold, bool slopeMode, int slopePoints,
                                                bool rising, int position, int samples,
                                                int startSample, short *buffer, int *crossing)
{
    if (samples < 1 || position < 0 || position >= std::min(inputSequenceSize, sequenceSize))
        return false;
    const std::int64_t ring = 2 * std::int64_t(samples);
    const short *block = buffer + position * ring;
    const auto value = [&](std::int64_t s) -> int { return block[ringIndex(s, ring)]; };
    return searchRing(threshold, slopeMode, slopePoints, rising, samples, startSample, value,
                      crossing);
}

double Digitizer::getCurrentTime() const
{
    return std::round(Clock::current().secondsSinceBoot() * 1e6);
}

int Digitizer::recordedKey() const
{
    return (m_keySource ? *m_keySource : KeySource::interpreter()).lastKey();
}

bool Digitizer::keyPressed()
{
    processEventsForAWhile();
    return recordedKey() != 0;
}

bool Digitizer::waitForPreTriggerTime(double targetMicroseconds)
{
    if (targetMicroseconds <= 0.0)
        return true;
    while (getCurrentTime() < targetMicroseconds) {
        processEventsForAWhile();
        if (recordedKey() != 0)
            return false;
    }
    return true;
}

void Digitizer::waitForTriggerTime(double &targetMicroseconds)
{
    double now = getCurrentTime();
    while (now < targetMicroseconds)
        now = getCurrentTime();
    targetMicroseconds = now;
}

void Digitizer::pauseFor(double seconds)
{
    if (sampleRate == 0.0)
        return;
    const double end = getCurrentTime() + seconds * 1e6;
    while (getCurrentTime() < end) {
    }
}

void Digitizer::clampChannelCounts()
{
    numberOfADCChannels = limitedCount(numberOfADCChannels, kMaxADCChannels);
    numberOfDACChannels = limitedCount(numberOfDACChannels, kMaxDACChannels);
}

void Digitizer::setKeySource(KeySource *source) { m_keySource = source; }

short Digitizer::voltsToCounts(double volts) { return digitizer::toCount(volts / 10.0 * 32767.0); }

double Digitizer::countsToVolts(short counts) { return counts * 10.0 / 32767.0; }

bool Digitizer::waitForStart(double &time, double leadMicroseconds, double &startMicroseconds)
{
    // -2 (now) and -1 (external trigger) start as soon as possible.
    const double start = (time == -2.0 || time == -1.0) ? -1.0 : time * 1e6;
    time = -3.0;
    if (!waitForPreTriggerTime(start - leadMicroseconds)) {
        time = -2.0;
        return false;
    }
    startMicroseconds = start;
    waitForTriggerTime(startMicroseconds);
    time = startMicroseconds / 1e6;
    return true;
}

unsigned int Digitizer::seedFromClock() const
{
    const double now = getCurrentTime();
    if (!(std::fabs(now) < 9.0e18))
        return 0;
    return static_cast<unsigned int>(static_cast<std::uint64_t>(static_cast<std::int64_t>(now)));
}
