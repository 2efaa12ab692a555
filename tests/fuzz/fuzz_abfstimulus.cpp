// libFuzzer target: arbitrary bytes read as an ABF 1.x header, then the stimulus of its first
// episodes rebuilt: both analog outputs and the digital outputs, whole and per channel.
#include "graph-import/ABFChannels.h"
#include "graph-import/ABFHeader.h"
#include "graph-import/ABFStimulus.h"
#include "ImportFuzzing.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr qint32 kMaxSamples = 1 << 16; // per episode; larger headers are not generated
constexpr unsigned long kEpisodes = 3;

void exercise(const ABFFileHeader1 &header)
{
    const qint32 samples = header.samplesPerEpisode;
    if (samples <= 0 || samples > kMaxSamples)
        return;
    // Buffers of exactly one episode: a write beyond it shows under the sanitizer.
    std::vector<float> analog(static_cast<size_t>(samples));
    std::vector<quint32> words(static_cast<size_t>(samples));
    int error = 0;
    for (unsigned long e = 0; e <= kEpisodes; ++e) {
        for (unsigned dac = 0; dac < 3; ++dac) {
            GenerateWaveform(&header, dac, e, analog.data());
            ABFH1_GetWaveformEx(&header, dac, e, analog.data(), &error);
        }
        GenerateDigitalWaveform(&header, e, words.data());
        ABFH1_GetDigitalWaveform(&header, 0, e, words.data(), &error);
    }
    double times[64];
    GetTimebase(&header, 0.0, times, 64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file;
    if (!importfuzz::inputFile(file, QStringLiteral("header.abf"), data, size))
        return 0;
    ABFFileHeader1 header;
    ABFH1_PrepareFullRecord(&header);
    int error = 0;
    if (ABFH1_ParamReader(file, &header, &error))
        exercise(header);
    return 0;
}
