#pragma once
// MacLab Chart recordings ('CRec'): the file's resources (resource fork, or the data fork's
// own resource map from format version 3 on), its block table and the packed blocks of up to
// 16 channels, read into one time column and one column per recorded channel.

#include "framework/ResourceMap.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class GraphDocument;
class QFile;

// A channel's calibration: values are sample x scale + offset in units when calibrated.
struct ChartCalibration
{
    bool calibrated = false; // the record's flag byte was non-zero
    double offset = 0.0;     // added after scaling
    double scale = 1.0;      // per sample unit, before the block's gain
    QString units;           // the record's units text
};

// One block of one channel.
struct ChartChannelBlock
{
    bool present = false;       // the channel has data in this block
    std::vector<double> values; // converted samples; empty when not present
    short gainCode = 0;         // the block's gain code
};

// What the reader keeps of one channel.
struct ChartChannel
{
    QString title;                    // from 'STR ' 1099 + channel; empty when none
    ChartCalibration calibration;     // the channel's record (with 'UntA': its last block's)
    QList<ChartChannelBlock> blocks;  // one per block of the table; empty without a block map
};

// One entry of the block table ('Alcc').
struct ChartBlockInfo
{
    int count = 0;          // samples in the block (0 when the stored count is out of range)
    bool countFits = true;  // the stored count was within 0 ... 16000
    short speedCode = 0;    // sampling speed code
    qint32 multiplier = 0;  // 16.16 fixed-point speed multiplier; 0 for none
};

// One entry of the data fork's resource map.
struct ChartMapEntry
{
    quint32 type = 0;   // four-character code
    qint16 id = 0;      // resource id
    quint32 offset = 0; // data-fork offset of the resource
    quint32 length = 0; // its bytes
};

// The reader's working storage, filled by LoadChartDataFile and emptied by ClearChartData.
struct ChartData
{
    static constexpr int kChannels = 16;

    QByteArray dataFork;                          // the file's data fork
    ResourceMap resourceFork;                     // the resource fork; absent when none
    QList<ChartMapEntry> dataForkMap;             // version 3 and above
    std::optional<QByteArray> calibrationTable;   // 'UntA' 1, when the file has one
    QList<ChartBlockInfo> blocks;                 // the block table
    std::array<ChartChannel, kChannels> channels; // per channel
    // The first block whose data lie past the end of the data fork, -1 when every block
    // fits, and the number of blocks: kept after the import for the caller's warning.
    int firstBlockPastEnd = -1;
    int blockCount = 0;
};

namespace Chart {

// The format version: byte 3 of 'vers' 1 when the resource fork has 'vers' resources,
// else 3 for a data fork with the Chart signature, else 0.
int GetVersionNumber(const ChartData& data);
// Reads the data fork's resource map: 0, -1 for a wrong header, -39 for a map offset of 0,
// or -1 for a map beyond the data fork.
int ADIResourceInitialize(ChartData& data);
// A copy of a resource of the data fork's map; nothing when it is missing or out of range.
std::optional<QByteArray> ADIGetResource(const ChartData& data, quint32 type, qint16 id);
// Channel titles and calibration records.
void ReadUnits(ChartData& data, bool dataForkMap);
// Fills the working storage from the forks; no blocks when the file cannot be read.
void LoadChartDataFile(ChartData& data);
void ClearChartData(ChartData& data);

// The import from the forks' bytes (resourceFork empty when there is none): 0 with the
// columns, traces and groups in the document, or -1 when the file holds no data.
int readChartForks(GraphDocument& document, ChartData& data, const QByteArray& dataFork,
                   const QByteArray& resourceFork);
// The import of an open file: its data fork, and the resource fork of its "._name" sidecar.
int readChart(GraphDocument& document, QFile& file, ChartData& data);

} // namespace Chart
