// Export of a graph as an ABF 1.84 data file: one channel per group numbered 0 to 15, one
// episode per trace of a group.
#include "graph-import/GraphDocumentImport.h"

#include "data/Column.h"
#include "data/Group.h"
#include "data/Rounding.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "framework/WindowManagerApplication.h"
#include "graph-import/ABFHeader.h"
#include "graph-import/ImportPreferences.h"

#include <QFileDevice>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kWriteFailed = QFileDevice::WriteError;
constexpr int kNoMemory = 6;

// A Latin-1 text cut to width and filled with blanks, as ABF 1 header texts are.
void setBlankFilled(char *field, const QString &text, int width)
{
    ABFU_SetABFString(field, text.toLatin1().left(width).constData(), width);
}

} // namespace

// Returns 0 on success, -1 when the export is refused or cancelled after a message, and otherwise
// an error number. The header goes out first, then one block of multiplexed samples per episode.
int GraphDocumentImport::writeABF(QFileDevice &file)
{
    updateXSummary();

    std::vector<int> channels; // group numbers, ascending
    int episodes = 1;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
        if (it.key() < 0 || it.key() >= ABF1_ADCCOUNT)
            continue;
        channels.push_back(it.key());
        // The group with the most traces sets the episode count; groups with fewer leave zeros in
        // the later episodes.
        episodes = std::max(episodes, int(it.value()->traces.size()));
    }
    const int k = int(channels.size());
    if (k == 0) {
        showWarning(tr("Warning"),
                    tr("This graph has no groups numbered 0 to 15, \nso it cannot be exported as an ABF file."));
        return -1;
    }

    // The longest Y column of the exported traces.
    qint64 length = 0;
    for (int g : channels)
        for (const Trace *trace : groups.value(g)->traces)
            if (trace->yColumn && trace->yColumn->dataArray)
                length = std::max<qint64>(length, trace->yColumn->dataArray->size());
    // Computed in 64 bits because the header keeps the total in 32: 3 channels of 1,000,000 points
    // in 800 episodes would be 2,400,000,000, past the limit.
    const qint64 episodeSamples = length * k;
    if (length == 0 || episodeSamples * episodes > 2147483647LL) {
        showWarning(tr("Warning"), tr("This graph is too large to be exported as an ABF file."));
        return -1;
    }

    ABFFileHeader1 header;
    ABFH1_Initialize(&header);

    float interval = 100.0f;
    if (xColumnsRegular) {
        // From seconds per point to microseconds per multiplexed sample: 0.0001 s with 2 channels
        // gives 50.
        interval = float(1000000.0 * sampleInterval / k);
    } else {
        // Without an application object no question can be asked, and the export goes on as if
        // Continue was chosen.
        WindowManagerApplication *app = wmApp();
        const int answer = app
            ? app->warning(nullptr, tr("Warning"),
                           tr("This file does not have regularly spaced x-axis data, \nas required for ABF "
                              "export. If you continue, a default \nsample interval of 100 µs ( 10 kHz ) "
                              "will be used."),
                           tr("Cancel"), tr("Continue"), QString(), 1, 0)
            : 1;
        if (answer == 0)
            return -1;
    }

    const bool asFloat = importPreferences().exportABFInFloatFormat;
    header.operationMode = 5;
    header.adcChannelCount = qint16(k);
    header.samplesPerEpisode = qint32(episodeSamples);
    header.totalSampleCount = qint32(episodeSamples * episodes);
    header.episodesPerRun = episodes;
    header.actualEpisodes = episodes;
    header.dataFormat = asFloat ? 1 : 0;
    header.firstSampleInterval = interval;
    header.secondSampleInterval = 0.0f;

    // Both factors are indexed by scan position m, while the header's name, unit and scale arrays
    // are indexed by group number g; with groups 2 and 5, m is 0 and 1.
    std::vector<double> unitFactor(size_t(k), 1.0);
    std::vector<double> countFactor(size_t(k), 0.0);
    for (int m = 0; m < k; ++m) {
        const int g = channels[size_t(m)];
        const Group *group = groups.value(g);
        header.samplingSequence[m] = qint16(g);
        header.channelMap[g] = qint16(g);
        setBlankFilled(header.adcChannelName[g], group->title, 10);
        QString units = QString::fromLatin1(group->units.convertToString(false).toLatin1().left(8));
        // Base units are written with the prefix the acquisition programs use.
        if (units == QLatin1String("A")) {
            units = QStringLiteral("nA");
            unitFactor[size_t(m)] = 1e9;
        } else if (units == QLatin1String("V")) {
            units = QStringLiteral("mV");
            unitFactor[size_t(m)] = 1000.0;
        }
        setBlankFilled(header.adcUnits[g], units, 8);
        if (!asFloat) {
            // Starting both at 0 keeps zero in the range; below, just the larger magnitude
            // matters, as one factor scales both signs.
            double minimum = 0.0;
            double maximum = 0.0;
            for (const Trace *trace : group->traces) {
                if (!trace->yColumn || !trace->yColumn->dataArray || trace->yColumn->dataArray->size() == 0)
                    continue;
                minimum = std::min(minimum, trace->yColumn->dataArray->minElement());
                maximum = std::max(maximum, trace->yColumn->dataArray->maxElement());
            }
            double largest = std::max(std::fabs(maximum), std::fabs(minimum));
            // Keeps the division below finite for a flat zero or non-finite trace.
            if (largest == 0.0 || !std::isfinite(largest))
                largest = 1.0;
            // Scales the largest value to 10 V, under the default 10.24 V range, so it lands on
            // count 32000. With a peak of 0.05 V: 50 mV gives a scale of 0.2, a count factor of
            // 640000, and 0.05 x 640000 = 32000.
            header.instrumentScaleFactor[g] = float(10.0 / (unitFactor[size_t(m)] * largest));
            // Inverse of ABFH1_GetADCtoUUFactors for the default gain of 1 with no signal
            // conditioner or telegraph, so a reader gets the user units back.
            countFactor[size_t(m)] = unitFactor[size_t(m)] * double(header.adcResolution)
                * double(header.instrumentScaleFactor[g]) / double(header.adcRange);
        }
    }
    setBlankFilled(header.fileComment, comment, int(sizeof header.fileComment));

    int error = 0;
    if (!ABFH1_ParamWriter(file, &header, &error))
        return error ? error : kWriteFailed;

    const qint64 sampleSize = asFloat ? 4 : 2;
    std::vector<char> buffer;
    try {
        buffer.resize(size_t(episodeSamples * sampleSize));
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    for (int e = 1; e <= episodes; ++e) {
        // Clears the last episode's samples, so missing traces and the tails of short columns are
        // written as zeros.
        std::fill(buffer.begin(), buffer.end(), 0);
        for (int m = 0; m < k; ++m) {
            const Trace *trace = getTraceFromGroupAndEpisode(channels[size_t(m)], e);
            if (!trace || !trace->yColumn || !trace->yColumn->dataArray)
                continue;
            const Variable *values = trace->yColumn->dataArray;
            const qint64 count = std::min<qint64>(values->size(), length);
            for (qint64 n = 0; n < count; ++n) {
                const double value = values->at(unsigned(n));
                // Channels alternate in the stream: with 3 channels, point 5 of channel position 1
                // is sample 16, at byte 32 for 16-bit data.
                char *to = buffer.data() + (n * k + m) * sampleSize;
                if (asFloat) {
                    const float sample = float(value * unitFactor[size_t(m)]);
                    std::memcpy(to, &sample, 4);
                } else {
                    // The clamp comes before the narrowing, which would otherwise wrap a count
                    // such as 32768 to -32768.
                    const qint16 sample = qint16(std::clamp(roundToInt(value * countFactor[size_t(m)]), -32768, 32767));
                    std::memcpy(to, &sample, 2);
                }
            }
        }
        // The data starts right after the header, at block 12 of 512 bytes, which is the
        // dataSectionBlock that ABFH1_Initialize sets.
        const qint64 at = ABF1_HEADERSIZE + qint64(e - 1) * qint64(buffer.size());
        if (!file.seek(at) || file.write(buffer.data(), qint64(buffer.size())) != qint64(buffer.size()))
            return kWriteFailed;
    }
    return 0;
}
