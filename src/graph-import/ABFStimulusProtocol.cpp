// The stimulus of an ABF 1.x recording as a graph document, and its window.
#include "graph-import/ABFStimulus.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/StimulusProtocolWindows.h"

#include "data/Column.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "interpreter/Macro.h"
#include "graph-import/ABFChannels.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Null until install() is called, and extraction does nothing while it is null. The pointer is
// borrowed: no code here deletes it.
StimulusProtocolWindows *gProtocolWindows = nullptr;

// The callers pass widths of 10 and 8, well inside the 64-byte buffer. Padding blanks around the
// text are trimmed.
QString textField(const char *field, int width)
{
    char text[64];
    ABFU_GetABFString(text, int(sizeof text), field, width);
    return QString::fromLatin1(text).trimmed();
}

// A new float or short array column of points elements, all 0; null without memory.
std::unique_ptr<Variable> zeroArray(VariableType::Code type, unsigned points)
{
    auto array = std::make_unique<Variable>(VariableType(type), points);
    void *data = type == VariableType::FloatArray ? static_cast<void *>(array->floatData())
                                                  : static_cast<void *>(array->shortData());
    // A null data pointer counts as a failure only when points were asked for, so an empty array
    // is accepted.
    if (array->memoryError() || (!data && points > 0)) {
        array->deleteArray();
        return nullptr;
    }
    std::memset(data, 0, size_t(points) * (type == VariableType::FloatArray ? sizeof(float) : sizeof(qint16)));
    return array;
}

} // namespace

// Builds one x column shared by all traces, then one column per episode for each analog output in
// use and four per episode for the digital outputs. Returns false for an unusable header, for lack
// of memory, or when a waveform could not be generated in full.
bool GraphDocumentImport::readABFStimulusProtocol(QFile &file)
{
    ABFFileHeader1 header;
    ABFH1_PrepareFullRecord(&header);
    int error = 0;
    if (!ABFH1_ParamReader(file, &header, &error))
        return false;
    const qint64 n = header.adcChannelCount;
    const int mode = header.operationMode;
    // Modes 3 and 1 take their column length from the whole recording, other modes from one
    // episode. Samples are multiplexed, so 20000 samples of 2 channels make 10000 points.
    const qint64 samples = (mode == 3 || mode == 1) ? header.totalSampleCount : header.samplesPerEpisode;
    if (n <= 0 || n > ABF1_ADCCOUNT || samples <= 0 || header.samplesPerEpisode <= 0)
        return false;
    const unsigned points = unsigned(quint64(samples) / quint64(n));
    const qint64 episodes = std::max<qint32>(0, qint32(mode == 3 ? header.episodesPerRun : header.actualEpisodes));
    const unsigned generated = unsigned(header.samplesPerEpisode / n); // points of one generated episode

    // A header announcing more than its file holds is refused before anything is allocated.
    const qint64 sampleSize = header.dataFormat == 1 ? 4 : 2;
    const qint64 dataStart = qint64(header.dataSectionBlock) * ABF1_BLOCKSIZE;
    const qint64 held = dataStart >= 0 ? std::max<qint64>(0, file.size() - dataStart) / sampleSize : 0;
    // The larger of the two lengths is tested, since either may size a buffer below. Dividing held
    // by it avoids a product that could overflow: with 100000 samples held and 20000 per episode,
    // 5 episodes pass and 6 are refused. At least one episode must fit even when the header counts
    // none.
    const qint64 perEpisode = std::max<qint64>(header.samplesPerEpisode, qint64(points) * n);
    if (perEpisode > held || std::max<qint64>(1, episodes) > held / perEpisode)
        return false;

    XColumn *x = createABFXColumn(header, int(points));
    if (!x)
        return false;
    appendXColumn(x);
    longestColumnLength = int(points);

    bool complete = true;
    // Takes one entry per appended column, in the same order, so that the traces can be given
    // their groups by index at the end.
    std::vector<int> groupOfTrace;
    std::vector<float> waveform(generated);
    for (unsigned d = 0; d < 2; ++d) {
        // Only an output that is switched on and has source 1 gets columns.
        if (header.waveformEnable[d] == 0 || header.waveformSource[d] != 1)
            continue;
        const QString title = textField(header.dacChannelName[d], 10);
        SIUnits units;
        units.extractFromString(textField(header.dacUnits[d], 8));
        for (qint64 e = 1; e <= episodes; ++e) {
            auto array = zeroArray(VariableType::FloatArray, points);
            if (!array)
                return false;
            // The call stands left of &&, so it still runs after an earlier episode has failed.
            // One failure makes the final result false, but the remaining columns are built all
            // the same.
            complete = ABFH1_GetWaveformEx(&header, d, (unsigned long)e, waveform.data(), &error) && complete;
            // The two lengths can differ. With 2 channels, 100000 samples in all and 20000 per
            // episode, points is 50000 and generated 10000, so rows from 10000 on keep the zeros
            // of zeroArray.
            std::copy_n(waveform.begin(), std::min(points, generated), array->floatData());
            appendColumn(new Column(title, units, array.release()));
            groupOfTrace.push_back(int(d));
        }
    }

    if (header.digitalEnable != 0) {
        std::vector<quint32> words(generated);
        SIUnits volts;
        volts.unit = QStringLiteral("V");
        for (qint64 e = 1; e <= episodes; ++e) {
            // The buffer serves every episode, so it is cleared to keep one episode's levels out
            // of the next.
            std::fill(words.begin(), words.end(), 0);
            complete = ABFH1_GetDigitalWaveform(&header, 0, (unsigned long)e, words.data(), &error) && complete;
            // Each output is one bit of the word and becomes a column of 0 or 5 volts. A word of 5
            // (binary 0101) puts bits 0 and 2 at 5 V and the other two at 0.
            for (int bit = 0; bit < 4; ++bit) {
                auto array = zeroArray(VariableType::ShortArray, points);
                if (!array)
                    return false;
                qint16 *levels = array->shortData();
                for (unsigned i = 0; i < std::min(points, generated); ++i)
                    levels[i] = (words[i] >> bit) & 1 ? 5 : 0;
                appendColumn(new Column(tr("Digital "), volts, array.release()));
                // Starting at 100 keeps the digital groups apart from the analog ones, which are
                // numbered 0 and 1.
                groupOfTrace.push_back(100 + bit);
            }
        }
    }

    indexColumns();
    createDefaultTraces();
    // The numbers must be set before createGroupsFromTraceGroupNumbers, which forms the groups
    // from them. Both lengths bound the loop, so a differing number of traces cannot index past
    // either list.
    for (qsizetype t = 0; t < traces.size() && size_t(t) < groupOfTrace.size(); ++t)
        traces[t]->groupNumber = groupOfTrace[size_t(t)];
    createGroupsFromTraceGroupNumbers();
    return complete;
}

// Each failure returns silently and leaves no window, because the window is created only after the
// document has been read completely.
void GraphDocumentImport::extractABFStimulusProtocol(const QString &path)
{
    StimulusProtocolWindows *windows = StimulusProtocolWindows::installed();
    if (!windows)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::unique_ptr<GraphDocumentImport> document(windows->newGraphDocument());
    if (!document)
        return;
    if (!document->readABFStimulusProtocol(file))
        return;
    document->setChangeCount(0);

    const QString fileName = QFileInfo(path).fileName();
    // Only the last extension is dropped: "cell.1.abf" gives "cell.1 Protocol".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = (dot < 0 ? fileName : fileName.left(dot)) + tr(" Protocol");
    QWidget *window = windows->createGraphWindow(name);
    if (!window)
        return;
    // Ownership leaves the unique_ptr only here, once a window exists; on the earlier returns the
    // document is deleted with it.
    windows->setDocument(window, document.release());
    windows->initializeGraphWindow(window, QFileInfo(name));
    windows->setupGroupPopup(window);
    file.close();
    windows->createMenus(window);
    windows->forceOnscreen(window);
    windows->show(window);
    windows->showStatusMessage(window, tr("Extracted stimulus waveform from document ") + name, 4000);
}

StimulusProtocolWindows::~StimulusProtocolWindows() = default;

// Does nothing when there is no window manager.
void StimulusProtocolWindows::forceOnscreen(QWidget *window)
{
    if (gWindowManager)
        gWindowManager->forceOnscreen(window);
}

void StimulusProtocolWindows::show(QWidget *window)
{
    window->show();
}

// Replaces whatever was installed before without deleting it; passing null turns extraction off.
void StimulusProtocolWindows::install(StimulusProtocolWindows *windows)
{
    gProtocolWindows = windows;
}

StimulusProtocolWindows *StimulusProtocolWindows::installed()
{
    return gProtocolWindows;
}

void extractDocumentStimulusProtocol(const GraphDocument *document, const QString &fullPath,
                                     const QString &windowName,
                                     const std::function<void(const QString &, int)> &showStatus)
{
    if (!document)
        return;
    // ABF documents are read again from fullPath and return early, because that route shows its
    // own status message. Other types go through the macro command.
    if (document->typeCode == fourCharCode("ABF ")) {
        GraphDocumentImport::extractABFStimulusProtocol(fullPath);
        return;
    }
    if (gMacro)
        gMacro->Evaluate(QStringLiteral("FileMenuExtractProtocol();"));
    if (showStatus)
        showStatus(GraphDocumentImport::tr("Extracted stimulus waveform from document '%1'").arg(windowName), 4000);
}
