/*
 * Turns a TLC file into graph columns and declines to write one. The import opens a handle, checks
 * the header counts and decodes each channel into a column of its own; only then does it touch the
 * document, adding time first, then the channels, then index, traces and groups. Until that point
 * a failure returns the error code and leaves the document as it was.
 */
#include "graph-import/tlc/TecellaImport.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/SIUnits.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "graph-import/tlc/TlcHandles.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <memory>
#include <vector>

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("GraphDocumentImport", text);
}

// Closes the handle however the import ends.
struct ReaderHandle {
    int handle = 0;
    ~ReaderHandle() { tlcr_close(handle); }
};

QString channelTitle(int handle, int channel)
{
    // One zero byte more than the size passed on: the label copy adds no terminator, so this byte
    // ends a full-length label.
    char label[64] = {};
    tlcr_get_channel_label(handle, channel, label, sizeof label - 1);
    QString title = QString::fromLatin1(label, qsizetype(qstrnlen(label, sizeof label - 1)));
    // A label this short gets its unit from the scale: 0.001 gives (V), 1e-12 gives (A).
    if (title.size() <= 2) {
        double scale = 0.0;
        tlcr_get_channel_scale(handle, channel, &scale);
        title += scale > 1e-6 ? QStringLiteral(" (V)") : QStringLiteral(" (A)");
    }
    return title;
}

} // namespace

int readTecella(GraphDocument& document, QFile& file)
{
    ReaderHandle reader;
    tlcr_open(&reader.handle, QFile::encodeName(file.fileName()).constData());
    tlcr_info info;
    // info is filled only when the result is 0, so that test comes first. The INT_MAX bound keeps
    // the conversion to n exact.
    if (tlcr_get_info(reader.handle, &info) != 0 || info.channels == 0 || info.totalSamples == 0
        || info.totalSamples > quint64(INT_MAX))
        return kTecellaReadError;
    const int n = int(info.totalSamples);

    // Read every channel before the document changes, so a damaged file adds nothing.
    std::vector<std::unique_ptr<Column>> channels;
    for (int c = 0; c < info.channels; ++c) {
        auto column = std::make_unique<Column>(new Variable(VariableType(VariableType::DoubleArray), unsigned(n)));
        double* values = column->dataArray->doubleData();
        // A nonzero result also covers a channel decoded only in part; its column is dropped with
        // the ones before it.
        if (column->dataArray->memoryError() || !values || tlcr_read_d(reader.handle, c, 0, unsigned(n), values) != 0)
            return kTecellaReadError;
        column->dataWasModified();
        column->setTitleAndUnits(channelTitle(reader.handle, c));
        channels.push_back(std::move(column));
    }

    // The first sample lies one interval after the start.
    auto* time = new XColumn(info.sampleInterval, info.sampleInterval, n);
    time->setTitle(translated("Time"));
    SIUnits seconds;
    seconds.unit = QStringLiteral("s");
    time->setUnits(seconds);
    document.appendXColumn(time);
    for (std::unique_ptr<Column>& column : channels)
        document.appendColumn(column.release());
    document.longestColumnLength = n;
    document.indexColumns();
    document.createDefaultTraces();
    document.createDefaultGroups();
    return 0;
}

int writeTecella(QFileDevice&, const TecellaWarning& showWarning)
{
    if (showWarning)
        showWarning(translated("Warning"),
                    translated("Tecella TLC files cannot be written. \nChoose another export format."));
    return -1;
}
