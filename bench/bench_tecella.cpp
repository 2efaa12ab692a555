// Timing of the Tecella TLC import: finalised files of 2 channels x 2·10^7 samples, one in
// each frame coding, made with the encoders in the build tree, read through readTecella.
// The baseline converts the same number of 16-bit samples to doubles times the channel
// scale in a plain loop into new zero-filled arrays it then frees. Each figure is the best of
// three runs.

#include "BenchTiming.h"
#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/Variable.h"
#include "graph-import/tlc/TecellaImport.h"
#include "graph-import/tlc/TlcReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t sampleCount = 20000000;
constexpr int channelCount = 2;
constexpr int runs = 3;
constexpr double scale = 1e-12;

// A noisy recording with slow drift: mostly small differences, now and then a step.
std::vector<std::vector<short>> recording()
{
    std::vector<std::vector<short>> channels(channelCount, std::vector<short>(sampleCount, 0));
    quint32 noise = 12345;
    for (int c = 0; c < channelCount; ++c) {
        int level = 0;
        for (std::size_t i = 0; i < sampleCount; ++i) {
            noise = noise * 1664525u + 1013904223u;
            if (i % 5000 == 0)
                level = int(noise >> 20) - 2048;
            channels[size_t(c)][i] = short(level + int((noise >> 26) & 15) - 8);
        }
    }
    return channels;
}

} // namespace

int main(int argc, char **argv)
{
    bench::keepSettingsApart();
    QCoreApplication app(argc, argv);
    const QDir folder(QCoreApplication::applicationDirPath());
    const std::vector<std::vector<short>> channels = recording();
    bench::timed("the import opens and reads the file, decodes its frames into a new document's zero-filled\n"
                 "columns and frees the document; the baseline makes each channel's zero-filled doubles,\n"
                 "converts the samples into them and frees them");
    int failures = 0;
    const double baseline = bench::bestSeconds(runs, [] {}, [&] {
        for (const std::vector<short> &channel : channels) {
            // Zero-filled, as the reader's new columns are before it reads into them.
            std::vector<double> values(channel.size());
            for (std::size_t i = 0; i < channel.size(); ++i)
                values[i] = channel[i] * scale;
            failures += values[sampleCount / 2] == 1.0; // keeps the loop
        }
    });

    bool allMet = true;
    for (int version : {0, 1}) {
        tlc_file_header header;
        header.version = quint8(version);
        header.rateFlag = 1;
        header.intervalOrRate = 20000.0;
        header.bitsPerSample = 16;
        header.samplesPerFrame = 100000;
        header.labels = {"I", "Vm"};
        header.scales = {scale, scale};
        const QString path = folder.filePath(QStringLiteral("bench_tecella_v%1.tlc").arg(version));
        {
            const QByteArray bytes = encodeTlcFile(header, channels, true);
            QFile file(path);
            if (!bench::require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
                                qPrintable(QStringLiteral("%1 was written").arg(path))))
                return bench::exitStatus();
        }
        const double import = bench::bestSeconds(runs, [] {}, [&] {
            GraphDocument document(fourCharCode("TLC "));
            QFile file(path);
            // Every sample of both channels, each channel's last the recording's.
            failures += !file.open(QIODevice::ReadOnly) || readTecella(document, file) != 0
                || document.columns.size() != 3 || !document.columns.at(2)->dataArray
                || document.columns.at(2)->dataArray->size() != sampleCount
                || document.columns.at(2)->dataArray->at(unsigned(sampleCount - 1)) != channels[1].back() * scale;
        });
        const double samples = double(sampleCount) * channelCount;
        std::printf("TLC version %d, %lld bytes: import %.3f s (%.3g samples/s), baseline %.3f s (%.3g samples/s)\n",
                    version, static_cast<long long>(QFile(path).size()), import, samples / import, baseline,
                    samples / baseline);
        const double ratio = import / baseline;
        const QByteArray what = "readTecella v" + QByteArray::number(version) + ", 2 x 2e7 samples, vs plain conversion";
        bench::report(what.constData(), ratio, "<= 8x", ratio <= 8.0);
        allMet = allMet && ratio <= 8.0;
    }
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    bench::require(failures == 0, "every import read every sample");
    return bench::exitStatus();
}
