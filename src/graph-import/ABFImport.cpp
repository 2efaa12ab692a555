// Import of ABF 1.x, older pCLAMP and ABF 2 recordings.
#include "graph-import/GraphDocumentImport.h"

#include "data/Column.h"
#include "data/ElementStore.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/VariableElements.h"
#include "data/XColumn.h"
#include "graph-import/ABF2Reader.h"
#include "graph-import/ABFChannels.h"
#include "graph-import/ABFHeader.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <limits>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr int kNoMemory = GraphDocumentImport::kABFNoStorage;
constexpr qint64 kChunkBytes = 4 << 20; // one channel's samples read at a time
constexpr qint64 kSplitBytes = 256 << 10; // multiplexed frames read at a time, split from the cache
constexpr qint64 kBlockBytes = 4 << 20;   // multiplexed frames read and split at a time, per thread

// A fixed-width text field up to its first zero byte.
QString latin1Field(const char *field, int width)
{
    return QString::fromLatin1(field, qsizetype(qstrnlen(field, size_t(width))));
}

// What the data section holds and how it becomes columns, common to both file versions.
struct Layout {
    int n = 0;                  // channels in the sampling sequence
    bool isFloat = false;
    qint64 dataStart = 0;       // first sample of episode 1
    qint64 dataEnd = 0;         // end of the data the file holds
    quint32 points = 0;         // per channel and episode
    qint64 episodes = 0;
    int position[16] = {};      // offset of sequence position i's channel in a frame
    int logical[16] = {};       // group number of sequence position i
    QString title[16];
    QString units[16];
    float factor[16] = {};      // integer samples: count x factor + shift
    float shift[16] = {};
    // Event-driven recordings: each event is an episode of its own length, stored one after
    // the other. Empty for every other mode.
    struct Event {
        qint64 sampleOffset = 0; // samples (all channels) before it in the data section
        qint64 frames = 0;
        double start = 0.0;      // seconds from the start of the recording
    };
    std::vector<Event> events;

    qint64 episodeCount() const { return events.empty() ? episodes : qint64(events.size()); }
    qint64 episodeFrames(qint64 e) const { return events.empty() ? qint64(points) : events[size_t(e)].frames; }
    qint64 episodeOffset(qint64 e) const
    {
        const qint64 sampleSize = isFloat ? 4 : 2;
        if (events.empty())
            return dataStart + e * qint64(points) * n * sampleSize;
        return dataStart + events[size_t(e)].sampleOffset * sampleSize;
    }
};

// How much of what the header announces the file holds.
struct Coverage {
    qint64 complete = 0;      // episodes read whole
    qint64 partialFrames = 0; // frames of the episode the file ends in; 0 when none
};

using ColumnLists = std::vector<std::vector<std::unique_ptr<Column>>>;

// Arrays not yet handed to a column; their storage is released with them.
struct PendingArrays {
    std::vector<std::unique_ptr<Variable>> arrays;
    ~PendingArrays()
    {
        for (auto &a : arrays)
            if (a)
                a->deleteArray();
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
#define VESPOLAR_WIDE_SPLIT 1
// The processor has the 256-bit integer and float operations of the wide loops below.
bool hasWideVectors()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Four channels of 16-bit samples in order, sixteen frames at a time; the frames done.
__attribute__((target("avx2"))) qint64 splitFourWide(const qint16 *frames, qint64 count, qint16 *const *to)
{
    // Within each 128-bit half, two frames become their channels' pairs of samples.
    const __m256i pairs = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,
                                           0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    qint64 k = 0;
    for (; k + 16 <= count; k += 16) {
        const auto *in = reinterpret_cast<const __m256i *>(frames + k * 4);
        const __m256i a = _mm256_shuffle_epi8(_mm256_loadu_si256(in), pairs);
        const __m256i b = _mm256_shuffle_epi8(_mm256_loadu_si256(in + 1), pairs);
        const __m256i c = _mm256_shuffle_epi8(_mm256_loadu_si256(in + 2), pairs);
        const __m256i d = _mm256_shuffle_epi8(_mm256_loadu_si256(in + 3), pairs);
        const __m256i ab0 = _mm256_unpacklo_epi32(a, b), ab1 = _mm256_unpackhi_epi32(a, b);
        const __m256i cd0 = _mm256_unpacklo_epi32(c, d), cd1 = _mm256_unpackhi_epi32(c, d);
        // Each channel's pairs, the halves holding frames 0, 1, 4, 5, ... and 2, 3, 6, 7, ...
        const __m256i channels[4] = {_mm256_unpacklo_epi64(ab0, cd0), _mm256_unpackhi_epi64(ab0, cd0),
                                     _mm256_unpacklo_epi64(ab1, cd1), _mm256_unpackhi_epi64(ab1, cd1)};
        for (int i = 0; i < 4; ++i)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(to[i] + k), _mm256_permutevar8x32_epi32(channels[i], order));
    }
    return k;
}

// Eight float samples times f, through double and rounded back to float, lane by lane.
__attribute__((target("avx2"))) inline __m256 scaledWide(__m256 v, __m256d f)
{
    const __m128 low = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(v)), f));
    const __m128 high = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)), f));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// Two channels of float samples in order, eight frames at a time, each channel converted by
// its factor unless that is 1; the frames done.
__attribute__((target("avx2"))) qint64 splitTwoConvertedWide(const float *frames, qint64 count, float *const *to,
                                                             const double *factor)
{
    const __m256d f0 = _mm256_set1_pd(factor[0]), f1 = _mm256_set1_pd(factor[1]);
    const bool scale0 = factor[0] != 1.0, scale1 = factor[1] != 1.0;
    qint64 k = 0;
    for (; k + 8 <= count; k += 8, frames += 16) {
        const __m256 a = _mm256_loadu_ps(frames), b = _mm256_loadu_ps(frames + 8);
        // Each half holds a channel's frames 0, 1, 4, 5 and 2, 3, 6, 7: the middle pairs swap.
        __m256 c0 = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        __m256 c1 = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        c0 = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(c0), _MM_SHUFFLE(3, 1, 2, 0)));
        c1 = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(c1), _MM_SHUFFLE(3, 1, 2, 0)));
        _mm256_storeu_ps(to[0] + k, scale0 ? scaledWide(c0, f0) : c0);
        _mm256_storeu_ps(to[1] + k, scale1 ? scaledWide(c1, f1) : c1);
    }
    return k;
}
#endif

// Frames 0 ... count - 1 of N channels in sequence order into their targets, as the plain
// loop does, several frames at a time in registers where the layout is a common one.
template <typename T, int N>
void splitInOrder(const T *frames, qint64 count, T *const *to)
{
    qint64 k = 0;
#if defined(VESPOLAR_WIDE_SPLIT)
    if constexpr (std::is_same_v<T, qint16> && N == 4) {
        if (hasWideVectors())
            k = splitFourWide(frames, count, to);
    }
#endif
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, qint16> && N == 4) {
        for (; k + 8 <= count; k += 8) {
            const auto *in = reinterpret_cast<const __m128i *>(frames + k * 4);
            const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
            const __m128i c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
            // Frames 0, 2 | 1, 3 | 4, 6 | 5, 7 by channel, then four frames of a channel together.
            const __m128i t0 = _mm_unpacklo_epi16(a, b), t1 = _mm_unpackhi_epi16(a, b);
            const __m128i t2 = _mm_unpacklo_epi16(c, d), t3 = _mm_unpackhi_epi16(c, d);
            const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
            const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to[0] + k), _mm_unpacklo_epi64(u0, u2));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to[1] + k), _mm_unpackhi_epi64(u0, u2));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to[2] + k), _mm_unpacklo_epi64(u1, u3));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to[3] + k), _mm_unpackhi_epi64(u1, u3));
        }
    } else if constexpr (std::is_same_v<T, qint16> && N == 2) {
        for (; k + 8 <= count; k += 8) {
            const auto *in = reinterpret_cast<const __m128i *>(frames + k * 2);
            const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
            // Each 32-bit lane is one frame: the low half is channel 0, sign-extended back.
            const __m128i first = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                                                  _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
            const __m128i second = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to[0] + k), first);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to[1] + k), second);
        }
    } else if constexpr (std::is_same_v<T, float> && N == 2) {
        for (; k + 4 <= count; k += 4) {
            const __m128 a = _mm_loadu_ps(frames + k * 2), b = _mm_loadu_ps(frames + k * 2 + 4);
            _mm_storeu_ps(to[0] + k, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(to[1] + k, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        }
    }
#endif
    for (; k < count; ++k)
        for (int i = 0; i < N; ++i)
            to[i][k] = frames[k * N + i];
}

// Splits count frames of n samples into the targets in one pass over the frames: target i
// takes the sample at position[i] of every frame. A channel count fixed at compile time lets
// the common layouts run as straight stores.
template <typename T, int N>
void splitFrames(const T *frames, int n, const int *position, qint64 count, T *const *to)
{
    const int width = N > 0 ? N : n;
    if (N > 0) {
        bool inOrder = true;
        for (int i = 0; i < width; ++i)
            inOrder = inOrder && position[i] == i;
        if (inOrder)
            return splitInOrder<T, (N > 0 ? N : 1)>(frames, count, to);
    }
    for (qint64 k = 0; k < count; ++k)
        for (int i = 0; i < width; ++i)
            to[i][k] = frames[k * width + position[i]];
}

template <typename T>
void split(const char *from, int n, const int *position, qint64 count, char *const *targets)
{
    const T *frames = reinterpret_cast<const T *>(from);
    T *to[16];
    for (int i = 0; i < n; ++i)
        to[i] = reinterpret_cast<T *>(targets[i]);
    switch (n) {
    case 2:
        return splitFrames<T, 2>(frames, n, position, count, to);
    case 3:
        return splitFrames<T, 3>(frames, n, position, count, to);
    case 4:
        return splitFrames<T, 4>(frames, n, position, count, to);
    default:
        return splitFrames<T, 0>(frames, n, position, count, to);
    }
}

// As split for float samples, converted to units without prefix on the way as a column
// converts its data; a channel without a prefix keeps its samples as they are.
void splitConverted(const char *from, int n, const int *position, qint64 count, const double *factor,
                    char *const *targets)
{
    const float *frames = reinterpret_cast<const float *>(from);
    float *to[16];
    for (int i = 0; i < n; ++i)
        to[i] = reinterpret_cast<float *>(targets[i]);
    qint64 k = 0;
#if defined(__SSE2__)
    // Two channels in order, four frames at a time: the conversion to double, the product
    // and the rounding back to float are those of the loop below, lane by lane.
    if (n == 2 && position[0] == 0 && position[1] == 1) {
        const auto convert = [](__m128 v, double f) {
            if (f == 1.0)
                return v;
            const __m128d by = _mm_set1_pd(f);
            const __m128 low = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(v), by));
            const __m128 high = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), by));
            return _mm_movelh_ps(low, high);
        };
#if defined(VESPOLAR_WIDE_SPLIT)
        if (hasWideVectors()) {
            k = splitTwoConvertedWide(frames, count, to, factor);
            frames += 2 * k;
        }
#endif
        for (; k + 4 <= count; k += 4, frames += 8) {
            const __m128 a = _mm_loadu_ps(frames), b = _mm_loadu_ps(frames + 4);
            _mm_storeu_ps(to[0] + k, convert(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), factor[0]));
            _mm_storeu_ps(to[1] + k, convert(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)), factor[1]));
        }
    }
#endif
    for (; k < count; ++k, frames += n) {
        for (int i = 0; i < n; ++i) {
            if (factor[i] == 1.0)
                to[i][k] = frames[position[i]];
            else
                variableElements::storeReal(to[i][k], double(frames[position[i]]) * factor[i]);
        }
    }
}

// One column's array of count samples whose values are all written by the reader.
std::unique_ptr<Variable> sampleArray(bool isFloat, qint64 count, char *&target, bool mapPages, StoreArena *arena)
{
    auto array = std::make_unique<Variable>(
        VariableType(isFloat ? VariableType::FloatArray : VariableType::ScaledShortArray));
    target = nullptr;
    if (count * (isFloat ? 4 : 2) > GraphDocumentImport::abfColumnStorageLimit
        || !array->allocateUninitialised(unsigned(count), mapPages, arena))
        return array;
    target = isFloat ? reinterpret_cast<char *>(array->floatData())
                     : reinterpret_cast<char *>(array->scaledArray()->data());
    return array;
}

// Whether the float samples of some channel are converted on the way.
bool anyConverted(const Layout &layout, const double *factor)
{
    return layout.isFloat && std::any_of(factor, factor + layout.n, [](double f) { return f != 1.0; });
}

// Splits count frames at from into the targets from frame `at` on.
void splitBlock(const char *from, const Layout &layout, qint64 count, const std::vector<char *> &targets, qint64 at,
                const double *factor, bool converted)
{
    const int n = layout.n;
    const qint64 sampleSize = layout.isFloat ? 4 : 2;
    char *to[16];
    for (int i = 0; i < n; ++i)
        to[i] = targets[size_t(i)] + at * sampleSize;
    // The host is little-endian, like the file.
    if (n == 1 && !converted)
        std::memcpy(to[0], from, size_t(count * sampleSize));
    else if (!layout.isFloat)
        split<qint16>(from, n, layout.position, count, to);
    else if (converted)
        splitConverted(from, n, layout.position, count, factor, to);
    else
        split<float>(from, n, layout.position, count, to);
}

// Reads frames of the multiplexed block at the file's position into the targets, one pass:
// a single channel straight into its column, several through a small buffer that stays in
// the cache. Returns the frames read, fewer when the file ends early.
qint64 readFrames(QFile &file, const Layout &layout, qint64 frames, const std::vector<char *> &targets,
                  const double *factor, std::vector<char> &buffer)
{
    const int n = layout.n;
    const qint64 sampleSize = layout.isFloat ? 4 : 2;
    const qint64 frameBytes = n * sampleSize;
    if (n == 1 && (!layout.isFloat || factor[0] == 1.0)) {
        qint64 done = 0;
        while (done < frames) {
            const qint64 want = std::min(frames - done, kChunkBytes / sampleSize);
            const qint64 got = std::max<qint64>(0, file.read(targets[0] + done * sampleSize, want * sampleSize))
                               / sampleSize;
            done += got;
            if (got < want)
                break;
        }
        return done;
    }
    const qint64 chunkFrames = std::max<qint64>(1, qint64(buffer.size()) / frameBytes);
    const bool converted = anyConverted(layout, factor);
    qint64 done = 0;
    while (done < frames) {
        const qint64 want = std::min(chunkFrames, frames - done);
        const qint64 got = std::max<qint64>(0, file.read(buffer.data(), want * frameBytes)) / frameBytes;
        splitBlock(buffer.data(), layout, got, targets, done, factor, converted);
        done += got;
        if (got < want)
            break;
    }
    return done;
}

// Threads for reading bytes of samples: the machine's cores unless set, and none besides
// this one for less than two blocks.
int readThreads(qint64 bytes)
{
    const int set = GraphDocumentImport::abfReadThreads;
    const qint64 cores = set > 0 ? set : std::max(1, QThread::idealThreadCount());
    return int(std::clamp<qint64>(bytes / kBlockBytes, 1, cores));
}

// Calls work(i, state) for every i < count, shared out among at most `threads` threads, this
// one among them; each thread passes a State of its own.
struct Stateless {};
template <typename State, typename F>
void shareOut(size_t count, int threads, F work)
{
    std::atomic<size_t> next{0};
    const auto run = [&] {
        State state{};
        for (size_t i = next++; i < count; i = next++)
            work(i, state);
    };
    std::vector<std::thread> helpers;
    for (qint64 t = 1; t < std::min<qint64>(threads, qint64(count)); ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error &) {
            break; // fewer threads
        }
    }
    run();
    for (std::thread &helper : helpers)
        helper.join();
}

// One episode the file holds: where it lies, its arrays and how much of it was read.
struct PlannedEpisode {
    qint64 offset = 0;
    qint64 wanted = 0; // frames the header announces
    qint64 frames = 0; // frames the file holds
    qint64 done = 0;   // frames read
    PendingArrays pending;
    std::vector<char *> targets;
};
using EpisodePlan = std::vector<std::unique_ptr<PlannedEpisode>>;

// Reads count bytes at offset of the file into to; false when the file holds fewer.
bool readAt(int descriptor, char *to, qint64 count, qint64 offset)
{
    while (count > 0) {
        const ssize_t got = ::pread(descriptor, to, size_t(count), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        count -= got;
        offset += got;
    }
    return true;
}

// Reads the planned episodes by positioned reads of the file, in blocks shared out among
// threads, each thread splitting through a buffer of its own that stays in the cache. The
// pages of the columns a block fills are mapped just before it is split, on the thread that
// writes them. False when the file cannot be read so or no longer holds them all: the
// buffered read then reads them again, with its own account of what is missing.
bool readInBlocks(QFile &file, const Layout &layout, EpisodePlan &plan, const double *factor)
{
    if (!GraphDocumentImport::abfParallelRead || plan.empty())
        return false;
    const int descriptor = file.handle();
    const int n = layout.n;
    const qint64 sampleSize = layout.isFloat ? 4 : 2;
    const qint64 frameBytes = n * sampleSize;
    const PlannedEpisode &last = *plan.back();
    if (descriptor < 0 || file.size() < last.offset + last.frames * frameBytes)
        return false;

    struct Block {
        PlannedEpisode *episode;
        qint64 first; // frame of the episode
        qint64 count;
    };
    std::vector<Block> blocks;
    const qint64 blockFrames = std::max<qint64>(1, kBlockBytes / frameBytes);
    for (const auto &episode : plan)
        for (qint64 first = 0; first < episode->frames; first += blockFrames)
            blocks.push_back({episode.get(), first, std::min(blockFrames, episode->frames - first)});

    const bool converted = anyConverted(layout, factor);
    // One channel kept as stored is read straight into its column.
    const bool direct = n == 1 && !converted;
    const qint64 bufferFrames = std::max<qint64>(1, kSplitBytes / frameBytes);
    std::atomic<bool> failed{false};
    const qint64 bytes = last.offset + last.frames * frameBytes - plan.front()->offset;
    shareOut<std::vector<char>>(blocks.size(), readThreads(bytes), [&](size_t b, std::vector<char> &buffer) {
        if (failed)
            return;
        const Block &block = blocks[b];
        const std::vector<char *> &targets = block.episode->targets;
        for (int i = 0; i < n; ++i)
            mapPagesOf(targets[size_t(i)] + block.first * sampleSize, size_t(block.count * sampleSize));
        const qint64 offset = block.episode->offset + block.first * frameBytes;
        if (direct) {
            if (!readAt(descriptor, targets[0] + block.first * sampleSize, block.count * frameBytes, offset))
                failed = true;
            return;
        }
        if (buffer.empty())
            buffer.resize(size_t(bufferFrames * frameBytes));
        for (qint64 done = 0; done < block.count && !failed;) {
            const qint64 count = std::min(bufferFrames, block.count - done);
            if (!readAt(descriptor, buffer.data(), count * frameBytes, offset + done * frameBytes)) {
                failed = true;
                return;
            }
            splitBlock(buffer.data(), layout, count, targets, block.first + done, factor, converted);
            done += count;
        }
    });
    if (failed)
        return false;
    for (const auto &episode : plan)
        episode->done = episode->frames;
    return true;
}

// Reads every episode the file holds, one pass over each multiplexed block, into one column
// per sequence position, already in the units the column keeps. 0, 7 when there is no sample
// at all, or kNoMemory.
int readColumns(QFile &file, const Layout &layout, ColumnLists &columns, Coverage &coverage)
{
    columns.clear();
    columns.resize(size_t(layout.n));
    coverage = Coverage();
    const int n = layout.n;
    const qint64 sampleSize = layout.isFloat ? 4 : 2;
    const qint64 frameBytes = n * sampleSize;
    if (layout.points == 0 || layout.dataStart >= layout.dataEnd)
        return GraphDocumentImport::kABFReadError;
    // The conversion a column makes to units without prefix, done here while the samples are split.
    SIUnits units[16];
    double factor[16];
    for (int i = 0; i < n; ++i) {
        units[i].extractFromString(layout.units[i]);
        factor[i] = units[i].convertToAbsolute();
    }
    std::vector<char> buffer;
    if (n > 1 || (layout.isFloat && factor[0] != 1.0)) {
        try {
            buffer.resize(size_t(std::max<qint64>(frameBytes, kSplitBytes / frameBytes * frameBytes)));
        } catch (const std::bad_alloc &) {
            return kNoMemory;
        }
    }
    EpisodePlan plan;
    for (qint64 e = 0; e < layout.episodeCount(); ++e) {
        const qint64 offset = layout.episodeOffset(e);
        const qint64 wanted = layout.episodeFrames(e);
        if (offset >= layout.dataEnd || wanted <= 0)
            break;
        const qint64 frames = std::min<qint64>(wanted, (layout.dataEnd - offset) / frameBytes);
        if (frames <= 0)
            break;
        auto episode = std::make_unique<PlannedEpisode>();
        episode->offset = offset;
        episode->wanted = wanted;
        episode->frames = frames;
        episode->pending.arrays.resize(size_t(n));
        episode->targets.resize(size_t(n));
        plan.push_back(std::move(episode));
    }
    // New memory is cleared by the system page by page, which is most of an import. The
    // block read maps each block's pages on the thread that splits into them, just before;
    // for the buffered read the arrays are made, and their pages mapped, on several threads.
    const qint64 bytes = plan.empty() ? 0 : plan.back()->offset + plan.back()->frames * frameBytes - plan.front()->offset;
    const bool mapPages = !GraphDocumentImport::abfParallelRead || file.handle() < 0;
    // The columns of many episodes lie in one block, on huge pages like one long column.
    size_t room = 0;
    for (const auto &episode : plan)
        room += size_t(n) * StoreArena::roomFor(size_t(episode->frames * sampleSize));
    std::unique_ptr<StoreArena> arena;
    if (plan.size() > 1 && room >= kLargeBlockBytes)
        arena = std::make_unique<StoreArena>(room);
    shareOut<Stateless>(plan.size() * size_t(n), mapPages ? readThreads(bytes) : 1, [&](size_t a, Stateless) {
        PlannedEpisode &episode = *plan[a / size_t(n)];
        const size_t i = a % size_t(n);
        episode.pending.arrays[i] = sampleArray(layout.isFloat, episode.frames, episode.targets[i], mapPages, arena.get());
    });
    for (const auto &episode : plan)
        for (char *target : episode->targets)
            if (!target)
                return kNoMemory;
    if (!readInBlocks(file, layout, plan, factor)) {
        for (size_t e = 0; e < plan.size(); ++e) {
            PlannedEpisode &episode = *plan[e];
            if (!file.seek(episode.offset))
                return GraphDocumentImport::kABFReadError;
            episode.done = readFrames(file, layout, episode.frames, episode.targets, factor, buffer);
            if (episode.done < episode.frames) {
                plan.resize(e + 1);
                break;
            }
        }
    }
    for (const auto &planned : plan) {
        PlannedEpisode &episode = *planned;
        const qint64 done = episode.done;
        for (int i = 0; i < n; ++i) {
            auto &array = episode.pending.arrays[size_t(i)];
            if (done == 0)
                continue;
            if (done < episode.frames)
                array->resize(unsigned(done));
            if (!layout.isFloat) {
                array->scaledArray()->scale = double(layout.factor[i]) * factor[i];
                array->scaledArray()->offset = double(layout.shift[i]) * factor[i];
            }
            columns[size_t(i)].push_back(std::make_unique<Column>(layout.title[i], units[i], array.release()));
        }
        if (done < episode.wanted) {
            coverage.partialFrames = done;
            break;
        }
        ++coverage.complete;
    }
    if (columns.empty() || columns.front().empty())
        return GraphDocumentImport::kABFReadError;
    return 0;
}

QString seconds(double value)
{
    return QString::number(value, 'g', 3);
}

// What the file lacks of what its header announces, or nothing when it holds it all; interval
// is the time between points of one channel, in seconds.
QString missingData(const Layout &layout, const Coverage &coverage, double interval)
{
    const qint64 announced = layout.episodeCount();
    if (coverage.complete >= announced)
        return QString();
    const auto tr = [](const char *text) { return QCoreApplication::translate("GraphDocumentImport", text); };
    const QString held = seconds(double(coverage.partialFrames) * interval);
    if (!layout.events.empty()) {
        if (coverage.partialFrames > 0)
            return tr("the file ends %1 s into event %2 of %3; the rest is missing")
                .arg(held)
                .arg(coverage.complete + 1)
                .arg(announced);
        return tr("the file ends after %1 of %2 events; the rest is missing").arg(coverage.complete).arg(announced);
    }
    const QString length = seconds(double(layout.points) * interval);
    if (announced == 1)
        return tr("the file ends after %1 s of %2 s; the rest is missing").arg(held, length);
    if (coverage.complete == 0)
        return tr("the file ends after %1 s of %2 sweeps of %3 s; the rest is missing").arg(held).arg(announced).arg(length);
    if (coverage.partialFrames > 0)
        return tr("the file ends %1 s into sweep %2 of %3 sweeps of %4 s; the rest is missing")
            .arg(held)
            .arg(coverage.complete + 1)
            .arg(announced)
            .arg(length);
    return tr("the file ends after sweep %1 of %2 sweeps of %3 s; the rest is missing")
        .arg(coverage.complete)
        .arg(announced)
        .arg(length);
}

// The synch array: one pair per episode or event, its start in synch time units (samples of
// the multiplexed stream when the unit is 0) and its length in samples. Empty when the array
// does not lie inside the file.
std::vector<std::pair<qint32, qint32>> readSynchArray(QFile &file, qint64 offset, qint64 count)
{
    std::vector<std::pair<qint32, qint32>> entries;
    const qint64 fileSize = file.size();
    if (count <= 0 || offset <= 0 || offset > fileSize || count > (fileSize - offset) / 8 || !file.seek(offset))
        return entries;
    const QByteArray bytes = file.read(count * 8);
    if (bytes.size() != count * 8)
        return entries;
    for (qint64 k = 0; k < count; ++k)
        entries.emplace_back(qFromLittleEndian<qint32>(bytes.constData() + 8 * k),
                             qFromLittleEndian<qint32>(bytes.constData() + 8 * k + 4));
    return entries;
}

// A synch time as samples of the multiplexed stream; sampleInterval in µs.
double synchToSamples(double time, double synchUnit, double sampleInterval)
{
    return synchUnit > 0.0 && sampleInterval > 0.0 ? time * synchUnit / sampleInterval : time;
}

// The events of an event-driven recording, each an episode of its own length; false when the
// synch array is missing or does not fit the channels.
bool readEvents(QFile &file, qint64 offset, qint64 count, double synchUnit, double sampleInterval, Layout &layout)
{
    layout.events.clear();
    qint64 samples = 0;
    for (const auto &[start, length] : readSynchArray(file, offset, count)) {
        if (length <= 0 || length % layout.n != 0) {
            layout.events.clear();
            return false;
        }
        const double startSamples = synchToSamples(start, synchUnit, sampleInterval);
        layout.events.push_back({samples, length / layout.n, startSamples * sampleInterval * 1e-6});
        samples += length;
    }
    return !layout.events.empty();
}

// ABF 1.x tag times are synch times: turned into the point of one channel at which each was
// set. In a recording of episodes that is the point within the episode under way; a tag set
// between two episodes goes to the nearer end of them.
void placeTags(QFile &file, const ABFFileHeader1 &header, const Layout &layout, QList<qint32> &positions)
{
    const double interval = ABFH1_GetFirstSampleInterval(&header);
    const double unit = header.synchTimeUnit;
    const auto episodes =
        header.operationMode == 3
            ? std::vector<std::pair<qint32, qint32>>()
            : readSynchArray(file, qint64(header.synchArrayBlock) * ABF1_BLOCKSIZE, header.synchArraySize);
    for (qint32 &position : positions) {
        const double time = position;
        double point = std::floor(synchToSamples(time, unit, interval) / layout.n);
        for (size_t k = 0; k < episodes.size() && episodes[k].first <= time; ++k) {
            const double frames = double(episodes[k].second / layout.n);
            const double into = synchToSamples(time - episodes[k].first, unit, interval) / layout.n;
            point = std::min(std::floor(into), frames - 1.0);
            if (into >= frames && k + 1 < episodes.size()
                && synchToSamples(episodes[k + 1].first - time, unit, interval) / layout.n < into - frames)
                point = 0.0;
        }
        position = qint32(std::clamp(point, 0.0, 2147483647.0));
    }
}

// The start of each event, kept in the notes: the columns share one time axis from 0.
QString eventStarts(const Layout &layout)
{
    QStringList lines;
    for (size_t k = 0; k < layout.events.size(); ++k)
        lines << QCoreApplication::translate("GraphDocumentImport", "Event %1 starts at %2 s")
                     .arg(k + 1)
                     .arg(layout.events[k].start, 0, 'g', 9);
    return lines.join(QLatin1Char('\n'));
}

// The time axis of the events: as long as the longest, one point interval apart.
quint32 longestEvent(const Layout &layout)
{
    qint64 longest = 0;
    for (const Layout::Event &event : layout.events)
        longest = std::max(longest, event.frames);
    return quint32(std::min<qint64>(longest, 0xFFFFFFFFLL));
}

// The longest column read.
int longestColumn(const ColumnLists &columns)
{
    unsigned longest = 0;
    for (const auto &list : columns)
        for (const auto &column : list)
            longest = std::max(longest, column->dataArray->size());
    return int(longest);
}

// The columns after the X column, channel by channel, with traces in their channels' groups.
void appendChannels(GraphDocumentImport &document, const Layout &layout, ColumnLists &columns)
{
    std::vector<int> groupOfTrace;
    for (int i = 0; i < layout.n; ++i) {
        for (auto &column : columns[size_t(i)]) {
            document.appendColumn(column.release());
            groupOfTrace.push_back(layout.logical[i]);
        }
    }
    document.indexColumns();
    document.createDefaultTraces();
    for (qsizetype t = 0; t < document.traces.size() && size_t(t) < groupOfTrace.size(); ++t)
        document.traces[t]->groupNumber = groupOfTrace[size_t(t)];
    document.createGroupsFromTraceGroupNumbers();
}

XColumn *timeColumn(Variable *values)
{
    SIUnits seconds;
    seconds.unit = QStringLiteral("s");
    auto *x = new XColumn(QCoreApplication::translate("GraphDocumentImport", "Time"), seconds, values);
    return x;
}

// Tags as 64-byte records: a 32-bit position over all channels and a 56-character comment.
void readTagRecords(QFile &file, qint64 offset, qint64 count, int n, QList<qint32> &positions,
                    QList<QString> &comments)
{
    if (!file.seek(offset))
        return;
    const QByteArray bytes = file.read(count * ABF2_TAGSIZE);
    if (bytes.size() != count * ABF2_TAGSIZE)
        return;
    for (qint64 t = 0; t < count; ++t) {
        const char *record = bytes.constData() + t * ABF2_TAGSIZE;
        positions.append(qFromLittleEndian<qint32>(record) / n);
        comments.append(latin1Field(record + 4, 56));
    }
}

// Tags are kept when 0 < count < points / 10 and the records lie inside the file.
bool tagsWanted(qint64 count, quint32 points, qint64 offset, qint64 recordSize, qint64 fileSize)
{
    if (count <= 0 || count >= qint64(points / 10) || offset < 0 || offset > fileSize)
        return false;
    return count <= (fileSize - offset) / recordSize;
}

} // namespace

int GraphDocumentImport::readABF(QFile &file)
{
    tagPositions.clear();
    tagComments.clear();
    const int abf2 = readABF2(file);
    if (abf2 >= 0)
        return abf2;

    ABFFileHeader1 header;
    ABFH1_PrepareFullRecord(&header);
    int error = 0;
    const qint64 fileSize = file.size();
    if (!ABFH1_ParamReader(file, &header, &error)) {
        if (error == ABF1_EUNKNOWNFILETYPE || error == ABF1_EINVALIDFILE)
            readFailureCause = tr("it is not an ABF recording");
        else if (fileSize > 0)
            readFailureCause = tr("it ends inside its header, at byte %1").arg(fileSize);
        return kABFReadError;
    }

    Layout layout;
    layout.n = header.adcChannelCount;
    if (layout.n <= 0 || layout.n > ABF1_ADCCOUNT) {
        readFailureCause = tr("its header gives %1 channels").arg(header.adcChannelCount);
        return kABFReadError;
    }
    const int mode = header.operationMode;
    const qint64 samples = (mode == 3 || mode == 1) ? header.totalSampleCount : header.samplesPerEpisode;
    if (samples <= 0) {
        readFailureCause = tr("its header announces no samples");
        return kABFReadError;
    }
    layout.points = quint32(samples) / unsigned(layout.n);
    layout.episodes = mode == 3 ? header.episodesPerRun : header.actualEpisodes;
    layout.isFloat = header.dataFormat == 1;
    const qint64 sampleSize = layout.isFloat ? 4 : 2;
    const qint64 sectionStart = qint64(header.dataSectionBlock) * ABF1_BLOCKSIZE;
    layout.dataStart = sectionStart;
    if (mode == 3)
        layout.dataStart += qint64(header.pointsIgnored) * sampleSize;
    layout.dataEnd = fileSize;
    if (header.totalSampleCount > 0)
        layout.dataEnd = std::min(fileSize, sectionStart + qint64(header.totalSampleCount) * sampleSize);
    if (sectionStart < 0 || header.pointsIgnored < 0) {
        readFailureCause = tr("its header places the data before the start of the file");
        return kABFReadError;
    }
    const double sampleInterval = ABFH1_GetFirstSampleInterval(&header); // µs, all channels
    if (mode == 1 && header.fileType == ABF1_ABFFILE
        && readEvents(file, qint64(header.synchArrayBlock) * ABF1_BLOCKSIZE, header.synchArraySize,
                      header.synchTimeUnit, sampleInterval, layout))
        layout.points = longestEvent(layout);
    else if (mode == 1)
        layout.episodes = 1; // without its synch array the recording reads as one

    for (int i = 0; i < layout.n; ++i) {
        const int p = header.samplingSequence[i];
        const int l = p >= 0 && p < ABF1_ADCCOUNT ? header.channelMap[p] : -1;
        unsigned offset = 0;
        if (l < 0 || l >= ABF1_ADCCOUNT || !ABFH1_GetChannelOffset(&header, p, &offset)) {
            readFailureCause = tr("entry %1 of its sampling sequence names no channel").arg(i + 1);
            return kABFReadError;
        }
        layout.position[i] = int(offset);
        layout.logical[i] = l;
        layout.title[i] = latin1Field(header.adcChannelName[l], 10).trimmed();
        layout.units[i] = latin1Field(header.adcUnits[l], 8).trimmed();
        ABFH1_GetADCtoUUFactors(&header, p, &layout.factor[i], &layout.shift[i]);
    }

    ColumnLists columns;
    Coverage coverage;
    const int result = readColumns(file, layout, columns, coverage);
    if (result == kABFReadError && layout.dataStart >= fileSize)
        readFailureCause = tr("it ends at byte %1, before its data at byte %2").arg(fileSize).arg(layout.dataStart);
    if (result != 0)
        return result;
    const int points = longestColumn(columns);
    XColumn *x = createABFXColumn(header, points);
    if (!x)
        return kNoMemory;
    appendXColumn(x);
    longestColumnLength = points;
    appendChannels(*this, layout, columns);
    comment = latin1Field(header.fileComment, 128);
    if (!layout.events.empty())
        notes = eventStarts(layout);
    const QString missing = missingData(layout, coverage, sampleInterval * layout.n * 1e-6);
    if (!missing.isEmpty())
        addImportWarning(missing);

    const qint64 tagOffset = qint64(header.tagSectionBlock) * ABF1_BLOCKSIZE;
    if (header.fileType == ABF1_ABFFILE) {
        if (tagsWanted(header.tagCount, layout.points, tagOffset, ABF2_TAGSIZE, fileSize)) {
            readTagRecords(file, tagOffset, header.tagCount, 1, tagPositions, tagComments);
            placeTags(file, header, layout, tagPositions);
        }
    } else if (tagsWanted(header.tagCount, layout.points, tagOffset + 2, 4, fileSize) && file.seek(tagOffset + 2)) {
        const QByteArray bytes = file.read(qint64(header.tagCount) * 4);
        if (bytes.size() == qint64(header.tagCount) * 4) {
            for (int t = 0; t < header.tagCount; ++t) {
                tagPositions.append(qFromLittleEndian<qint32>(bytes.constData() + 4 * t) / layout.n);
                tagComments.append(QString());
            }
        }
    }

    const int dac = header.activeDACChannel;
    stimulusProtocolAvailable = (dac == 0 || dac == 1) && header.waveformEnable[dac] != 0
                                && header.waveformSource[dac] == 1;
    return 0;
}

XColumn *GraphDocumentImport::createABFXColumn(const ABFFileHeader1 &header, int points)
{
    const int n = std::max<int>(1, header.adcChannelCount);
    const double first = ABFH1_GetFirstSampleInterval(&header) * n / 1000.0;
    const double second = ABFH1_GetSecondSampleInterval(&header) * n / 1000.0;
    const int change = ABFH1_GetClockChange(&header) / n;
    const int mode = header.operationMode;
    if (change >= points || mode == 3 || mode == 1) {
        Variable *values = new Variable(VariableType(VariableType::SeriesArray), unsigned(points));
        values->seriesArray()->first = first * 0.001;
        values->seriesArray()->increment = first * 0.001;
        return timeColumn(values);
    }
    auto values = std::make_unique<Variable>(VariableType(VariableType::DoubleArray), unsigned(points));
    double *x = values->doubleData();
    if (values->memoryError() || (!x && points > 0)) {
        values->deleteArray();
        return nullptr;
    }
    const int c = std::max(0, change);
    for (int i = 0; i < points; ++i)
        x[i] = (i < c ? (i + 1) * first : c * first + (i - c + 1) * second) * 0.001;
    return timeColumn(values.release());
}

XColumn *GraphDocumentImport::createABF2XColumn(const ABFFileHeader &header, int points)
{
    Variable *values = new Variable(VariableType(VariableType::SeriesArray), unsigned(points));
    const double step = double(header.sequenceInterval) / 1000.0 * 0.001;
    values->seriesArray()->first = step;
    values->seriesArray()->increment = step;
    return timeColumn(values);
}

int GraphDocumentImport::readABF2(QFile &file)
{
    ABFFileHeader header;
    ABF2ProtocolReader reader(file, &header);
    const bool read = reader.Read(0);
    if (!reader.recognised())
        return -1;
    if (!read) {
        readFailureCause = tr("its ABF 2 header is damaged");
        return kABFReadError;
    }
    if (header.fileCompression != 0) {
        readFailureCause = tr("its data are compressed");
        return kABFReadError;
    }
    if (header.totalSampleCount > 2147483647LL) {
        reader.GetFileInfo()->sections[ABF2_DataSection].GetNumEntries();
        readFailureCause = tr("its data section holds more samples than can be read");
        return kABFReadError;
    }

    Layout layout;
    layout.n = header.adcChannelCount;
    if (layout.n <= 0 || layout.n > ABF2_ADCCOUNT) {
        readFailureCause = tr("its header gives %1 channels").arg(header.adcChannelCount);
        return kABFReadError;
    }
    const int mode = header.operationMode;
    const qint64 samples = (mode == 3 || mode == 1) ? header.totalSampleCount : header.samplesPerEpisode;
    if (samples <= 0) {
        readFailureCause = tr("its header announces no samples");
        return kABFReadError;
    }
    const quint32 points = quint32(samples) / unsigned(layout.n);
    layout.points = points;
    layout.episodes = header.actualEpisodes;
    if (mode == 3) {
        // Gap-free: the runs' episodes lie one after the other and make one column.
        const qint64 runs = std::max<qint64>(1, header.episodesPerRun);
        layout.points = quint32(std::min<qint64>(qint64(points) * runs, 0xFFFFFFFFLL));
        layout.episodes = 1;
    }
    layout.isFloat = header.dataFormat == 1;
    const qint64 sampleSize = layout.isFloat ? 4 : 2;
    const qint64 fileSize = file.size();
    layout.dataStart = qint64(header.dataSectionBlock) * ABF2_BLOCKSIZE;
    // The count comes from the file: at most what the file can hold.
    const qint64 total = std::clamp<qint64>(header.totalSampleCount, 0, fileSize / sampleSize);
    layout.dataEnd = std::min(fileSize, layout.dataStart + total * sampleSize);
    const double interval = double(header.sequenceInterval); // µs between points of one channel
    if (mode == 1
        && readEvents(file, qint64(header.synchArrayBlock) * ABF2_BLOCKSIZE, header.synchArraySize,
                      header.synchTimeUnit, interval / layout.n, layout))
        layout.points = longestEvent(layout);
    else if (mode == 1)
        layout.episodes = 1; // without its synch array the recording reads as one

    for (int i = 0; i < layout.n; ++i) {
        const int p = header.samplingSequence[i];
        const int l = p >= 0 && p < ABF2_ADCCOUNT ? header.channelMap[p] : -1;
        if (l < 0 || l >= ABF2_ADCCOUNT) {
            readFailureCause = tr("entry %1 of its sampling sequence names no channel").arg(i + 1);
            return kABFReadError;
        }
        int offset = -1;
        for (int j = 0; j < layout.n && offset < 0; ++j)
            if (header.samplingSequence[j] == p)
                offset = j;
        layout.position[i] = offset;
        layout.logical[i] = l;
        // The ADC records keep names and units by physical channel.
        layout.title[i] = latin1Field(header.adcChannelName[p], 10).trimmed();
        layout.units[i] = latin1Field(header.adcUnits[p], 8).trimmed();
        reader.getADCtoUUFactors(p, &layout.factor[i], &layout.shift[i]);
    }

    ColumnLists columns;
    Coverage coverage;
    const int result = readColumns(file, layout, columns, coverage);
    if (result == kNoMemory)
        qDebug("ABF2Error %d", kNoMemory);
    if (result == kABFReadError && layout.dataStart >= fileSize)
        readFailureCause = tr("it ends at byte %1, before its data at byte %2").arg(fileSize).arg(layout.dataStart);
    if (result != 0)
        return result;
    const int longest = longestColumn(columns);
    appendXColumn(createABF2XColumn(header, longest));
    longestColumnLength = longest;
    appendChannels(*this, layout, columns);
    comment = latin1Field(header.fileComment, 128);
    if (!layout.events.empty())
        notes = eventStarts(layout);
    const QString missing = missingData(layout, coverage, interval * 1e-6);
    if (!missing.isEmpty())
        addImportWarning(missing);

    const qint64 tagOffset = qint64(header.tagSectionBlock) * ABF2_BLOCKSIZE;
    if (tagsWanted(header.tagCount, points, tagOffset, ABF2_TAGSIZE, fileSize))
        readTagRecords(file, tagOffset, header.tagCount, layout.n, tagPositions, tagComments);

    const int dac = header.activeDACChannel;
    stimulusProtocolAvailable = (dac == 0 || dac == 1) && header.waveformEnable[dac] != 0
                                && header.waveformSource[dac] == 1;
    return 0;
}
