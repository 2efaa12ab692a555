/*
 * Turns the two forks of a Chart recording into graph columns, traces and groups. readChart
 * collects the bytes and readChartForks drives the rest: LoadChartDataFile chooses where resources
 * come from by version, reads titles and calibrations, then the block table, and unpacks each
 * channel's blocks into ChartData. That structure is the state shared by the steps, so their order
 * matters: the data fork's map comes before lookups in it, and the calibration table before the
 * blocks it scales. When the columns have been built, the storage is emptied except for two
 * figures the caller can use for a warning.
 */
#include "graph-import/ChartReader.h"

#include "data/Column.h"
#include "data/GraphDocument.h"
#include "data/NumberHelpers.h"
#include "data/SIUnits.h"
#include "data/Trace.h"
#include "data/Variable.h"
#include "data/XColumn.h"
#include "framework/AppleDouble.h"
#include "framework/MacRoman.h"
#include "graph-import/ChartUnpacking.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QtEndian>

#include <cstring>

namespace Chart {

namespace {

constexpr char kSignature[] = "Chart Data Fork File"; // followed by its zero byte
// Twenty characters and the zero byte, so a longer text that merely begins the same way does not
// match.
constexpr qsizetype kSignatureBytes = 21;
constexpr qsizetype kHeaderBytes = 32;
constexpr qsizetype kMapEntryBytes = 14;        // data-fork map and block map entries
constexpr qsizetype kBlockTableEntryBytes = 26; // 'Alcc'
constexpr qsizetype kRecordBytes = 122;         // calibration record
constexpr qsizetype kRecordUnitsAt = 22;
// Records of 122 bytes start every 126 bytes, which leaves four bytes between one and the next.
constexpr qsizetype kUntARecordStride = 126;
// Channel 0 has its title in 'STR ' 1099 and channel 15 in 'STR ' 1114.
constexpr qint16 kTitleBaseId = 1099;

// Numbers are big-endian; callers check the bounds.
qint16 int16At(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<qint16>(bytes.constData() + at);
}

quint32 uint32At(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// An 80-bit extended float of ten big-endian bytes.
double extendedAt(const QByteArray& bytes, qsizetype at)
{
    Float80 value;
    value.signAndExponent = qFromBigEndian<quint16>(bytes.constData() + at);
    // The sign and exponent take the first two bytes; the four significand words follow at offsets
    // 2, 4, 6 and 8.
    for (int i = 0; i < 4; ++i)
        value.significand[i] = qFromBigEndian<quint16>(bytes.constData() + at + 2 + 2 * i);
    return x80todouble(value);
}

// Text up to the first zero byte (or the end), as Mac OS Roman.
QString zeroTerminatedText(const QByteArray& bytes, qsizetype from, qsizetype maxLength)
{
    if (from >= bytes.size())
        return {};
    // The length is cut to what remains, because sliced() requires its range to lie inside the
    // view.
    QByteArrayView text = QByteArrayView(bytes).sliced(from, std::min(maxLength, bytes.size() - from));
    const qsizetype end = text.indexOf('\0');
    return decodeMacRoman(end < 0 ? text : text.first(end));
}

// A 122-byte record from stored bytes that may be short: missing bytes read as zeros.
ChartCalibration calibrationFromRecord(QByteArrayView stored)
{
    // Padding to the full size lets the fixed offsets below be read without further checks: flag
    // at 0, offset at 2, scale at 12, units from 22.
    QByteArray record(kRecordBytes, '\0');
    std::memcpy(record.data(), stored.data(), size_t(std::min(stored.size(), kRecordBytes)));
    ChartCalibration calibration;
    calibration.calibrated = record.at(0) != 0;
    calibration.offset = extendedAt(record, 2);
    calibration.scale = extendedAt(record, 12);
    calibration.units = zeroTerminatedText(record, kRecordUnitsAt, kRecordBytes - kRecordUnitsAt);
    return calibration;
}

// The older 'Unts' record. Its conversion puts the bytes C2 A0 (a no-break space) before
// the units; that prefix is invisible and left out.
ChartCalibration calibrationFromUnts(const QByteArray& stored)
{
    QByteArray unts(30, '\0');
    std::memcpy(unts.data(), stored.constData(), size_t(std::min(stored.size(), unts.size())));
    ChartCalibration calibration;
    // The layout differs from the 122-byte record: the flag is byte 2, and scale comes before
    // offset.
    calibration.calibrated = unts.at(2) != 0;
    calibration.scale = extendedAt(unts, 10);
    calibration.offset = extendedAt(unts, 20);
    // At most 98 bytes, which is the 100-byte units field of the newer record less the two prefix
    // bytes.
    calibration.units = zeroTerminatedText(stored, 3, kRecordBytes - kRecordUnitsAt - 2);
    return calibration;
}

// Record r (from 1) of 'UntA'; uncalibrated when r is 0 or the record lies beyond it.
ChartCalibration calibrationFromTable(const QByteArray& table, int r)
{
    if (r <= 0)
        return {};
    // Record 1 starts at byte 4 and record 3 at 4 + 126 x 2 = 256. A record that starts inside the
    // table but is cut off by its end is still read, with zeros for the missing bytes.
    const qsizetype at = 4 + kUntARecordStride * qsizetype(r - 1);
    if (at >= table.size()) {
        qDebug("Chart calibration record %d lies beyond 'UntA'", r);
        return {};
    }
    return calibrationFromRecord(QByteArrayView(table).sliced(at));
}

// 'UntA', 'STR ', 'Alcc' and the block maps: from the data fork's map or the resource fork.
std::optional<QByteArray> chartResource(const ChartData& data, bool dataForkMap, quint32 type, qint16 id)
{
    if (dataForkMap)
        return ADIGetResource(data, type, id);
    if (!data.resourceFork.contains(type, id))
        return std::nullopt;
    return data.resourceFork.data(type, id);
}

// The channel's converted block b, or an absent block when its data do not fit.
ChartChannelBlock loadBlock(ChartData& data, int channel, int b, const QByteArray& map, bool hasCalibrationTable)
{
    // Every early return hands back this absent block rather than skipping it, so index b in the
    // channel's list always means block b of the table.
    ChartChannelBlock block;
    const qsizetype at = kMapEntryBytes * b;
    if (at + kMapEntryBytes > map.size())
        return block;
    const quint32 offset = uint32At(map, at);
    const qint16 packedSize = int16At(map, at + 4);
    const qint16 gainCode = int16At(map, at + 10);
    const qint16 format = int16At(map, at + 12);
    if (packedSize == 0)
        return block;
    const ChartBlockInfo& info = data.blocks.at(b);
    // Channels are loaded one after another, so a later channel can meet an earlier damaged block;
    // the comparison keeps the lowest block number over all channels. It has to run before the
    // return below. The sum is made in 64 bits because offset can use all 32.
    if (packedSize > 0 && qint64(offset) + packedSize > data.dataFork.size()
        && (data.firstBlockPastEnd < 0 || b < data.firstBlockPastEnd))
        data.firstBlockPastEnd = b;
    if (packedSize < 0 || qint64(offset) + packedSize > data.dataFork.size() || !info.countFits) {
        qDebug("Chart channel %d block %d does not fit the file; left out", channel, b);
        return block;
    }
    // The format word holds two values. The low four bits select the packing, and the rest is the
    // number of the calibration record: 50 (hex 32) means packing 2 and record 3.
    const auto samples = UnPackBlock(QByteArrayView(data.dataFork).sliced(offset, packedSize), info.count, format & 0x0F);
    if (!samples) {
        qDebug("Chart channel %d block %d cannot be unpacked; left out", channel, b);
        return block;
    }

    double gain = 1.0;
    GetGainInfo(gainCode, &gain, nullptr);
    ChartCalibration calibration = data.channels[size_t(channel)].calibration;
    if (hasCalibrationTable) {
        // With 'UntA' each block names its own record, so calibration can change from block to
        // block. The channel keeps the one from its last loaded block, and the column takes its
        // units from there.
        calibration = calibrationFromTable(*data.calibrationTable, format / 16);
        data.channels[size_t(channel)].calibration = calibration;
    }
    // Gain multiplies the calibration's scale but not its offset. With scale 2, gain 0.5 and
    // offset 10, a sample of 100 becomes 110; uncalibrated it is 50.
    const double scale = calibration.calibrated ? calibration.scale * gain : gain;
    const double shift = calibration.calibrated ? calibration.offset : 0.0;

    block.present = true;
    block.gainCode = gainCode;
    block.values.reserve(samples->size());
    for (qint32 sample : *samples)
        block.values.push_back(sample * scale + shift);
    return block;
}

// Returns a new array that the caller must hand on to a column. When there is no memory for the
// values, the copy is skipped.
Variable* doubleArray(const std::vector<double>& values)
{
    auto* array = new Variable(VariableType(VariableType::DoubleArray), unsigned(values.size()));
    if (double* out = array->doubleData())
        std::copy(values.begin(), values.end(), out);
    return array;
}

SIUnits unitsFromText(const QString& text)
{
    SIUnits units;
    units.extractFromString(text);
    return units;
}

XColumn* timeColumn(const std::vector<double>& times)
{
    return new XColumn(QCoreApplication::translate("Chart", "Time"), unitsFromText(QStringLiteral("s")),
                       doubleArray(times));
}

} // namespace

// The 'vers' resource takes precedence over the signature. If it has fewer than four bytes the
// version is 0, even when the data fork carries the signature.
int GetVersionNumber(const ChartData& data)
{
    const quint32 vers = fourCharCode("vers");
    if (data.resourceFork.count(vers) > 0) {
        const QByteArray version = data.resourceFork.data(vers, 1);
        return version.size() >= 4 ? quint8(version.at(3)) : 0;
    }
    if (data.dataFork.size() >= kSignatureBytes
        && std::memcmp(data.dataFork.constData(), kSignature, kSignatureBytes) == 0)
        return 3;
    return 0;
}

// Header layout: the signature in bytes 0 to 20, a 16-bit value at 22 that must be 1, the map's
// offset at 24 and its length at 28. The old map is dropped first, so a failure leaves it empty.
int ADIResourceInitialize(ChartData& data)
{
    data.dataForkMap.clear();
    const QByteArray& fork = data.dataFork;
    if (fork.size() < kHeaderBytes || std::memcmp(fork.constData(), kSignature, kSignatureBytes) != 0
        || int16At(fork, 22) != 1)
        return -1;
    const quint32 mapOffset = uint32At(fork, 24);
    const quint32 mapLength = uint32At(fork, 28);
    if (mapOffset == 0)
        return -39;
    if (qint64(mapOffset) + mapLength > fork.size())
        return -1;
    // Only whole entries are taken: a map of 30 bytes gives two entries of 14, and the last 2
    // bytes are ignored. The 64-bit position cannot wrap near the top of the 32-bit range.
    for (qint64 at = mapOffset; at + kMapEntryBytes <= qint64(mapOffset) + mapLength; at += kMapEntryBytes) {
        ChartMapEntry entry;
        entry.type = uint32At(fork, at);
        entry.id = int16At(fork, at + 4);
        entry.offset = uint32At(fork, at + 6);
        entry.length = uint32At(fork, at + 10);
        data.dataForkMap.append(entry);
    }
    return 0;
}

// The first entry with this type and id decides. If its data lie outside the fork the result is
// empty, and a later duplicate is not tried.
std::optional<QByteArray> ADIGetResource(const ChartData& data, quint32 type, qint16 id)
{
    for (const ChartMapEntry& entry : data.dataForkMap) {
        if (entry.type != type || entry.id != id)
            continue;
        if (qint64(entry.offset) + entry.length > data.dataFork.size()) {
            qDebug("Chart resource %d lies beyond the data fork", int(id));
            return std::nullopt;
        }
        return data.dataFork.mid(entry.offset, entry.length);
    }
    return std::nullopt;
}

// Needs the data fork's map to be loaded when dataForkMap is set. The table is kept in data
// because loadBlock looks up records in it later.
void ReadUnits(ChartData& data, bool dataForkMap)
{
    data.calibrationTable = chartResource(data, dataForkMap, fourCharCode("UntA"), 1);
    for (int c = 0; c < ChartData::kChannels; ++c) {
        ChartChannel& channel = data.channels[size_t(c)];
        channel.title.clear();
        if (const auto title = chartResource(data, dataForkMap, fourCharCode("STR "), qint16(kTitleBaseId + c));
            title && !title->isEmpty()) {
            // The first byte is the title's length, limited to the bytes that are there: a length
            // of 10 in a 6-byte resource yields 5 characters.
            const qsizetype length = std::min<qsizetype>(quint8(title->at(0)), title->size() - 1);
            channel.title = decodeMacRoman(QByteArrayView(*title).sliced(1, length));
        }
        channel.calibration = {};
        // When there is a table the channel stays uncalibrated here, and loadBlock fills in its
        // record block by block.
        if (data.calibrationTable)
            continue;
        // The per-channel records are looked up in the resource fork even when the other resources
        // come from the data fork. 'Unt2' wins over the older 'Unts'.
        if (data.resourceFork.contains(fourCharCode("Unt2"), qint16(c)))
            channel.calibration = calibrationFromRecord(data.resourceFork.data(fourCharCode("Unt2"), qint16(c)));
        else if (data.resourceFork.contains(fourCharCode("Unts"), qint16(c)))
            channel.calibration = calibrationFromUnts(data.resourceFork.data(fourCharCode("Unts"), qint16(c)));
    }
}

// Version 2 reads from the resource fork, later versions from the data fork's map. A return before
// the block table leaves data.blocks empty, which readChartForks reports as -1.
void LoadChartDataFile(ChartData& data)
{
    const int version = GetVersionNumber(data);
    if (version <= 0)
        return;
    if (version == 1) {
        qDebug("Chart version 1 files are not imported");
        return;
    }
    const bool dataForkMap = version > 2;
    if (dataForkMap && ADIResourceInitialize(data) != 0)
        return;
    ReadUnits(data, dataForkMap);

    const auto table = chartResource(data, dataForkMap, fourCharCode("Alcc"), 1);
    if (!table)
        return;
    for (qsizetype at = 0; at + kBlockTableEntryBytes <= table->size(); at += kBlockTableEntryBytes) {
        ChartBlockInfo info;
        info.count = int16At(*table, at);
        info.speedCode = int16At(*table, at + 4);
        info.multiplier = qint32(uint32At(*table, at + 18));
        // The entry stays in the table with a count of 0, because the channels' block maps refer
        // to blocks by position. It adds no time to the recording, and countFits makes loadBlock
        // leave it out for each channel.
        if (info.count < 0 || info.count > kMaxBlockSamples) {
            qDebug("Chart block %d has a sample count of %d; taken as empty", int(data.blocks.size()), info.count);
            info.count = 0;
            info.countFits = false;
        }
        data.blocks.append(info);
    }

    const quint32 mapType = fourCharCode(dataForkMap ? "Map3" : "Map2");
    for (int c = 0; c < ChartData::kChannels; ++c) {
        const auto map = chartResource(data, dataForkMap, mapType, qint16(c));
        // A channel without a map keeps an empty block list and gets no column.
        if (!map || map->isEmpty())
            continue;
        ChartChannel& channel = data.channels[size_t(c)];
        for (int b = 0; b < data.blocks.size(); ++b)
            channel.blocks.append(loadBlock(data, c, b, *map, data.calibrationTable.has_value()));
    }
    data.dataForkMap.clear();
}

void ClearChartData(ChartData& data)
{
    data = ChartData();
}

// Starts by clearing data, so the structure can be reused for another file. The document is not
// touched until at least one block has been unpacked.
int readChartForks(GraphDocument& document, ChartData& data, const QByteArray& dataFork, const QByteArray& resourceFork)
{
    ClearChartData(data);
    data.dataFork = dataFork;
    if (!resourceFork.isEmpty())
        data.resourceFork = ResourceMap::fromBytes(resourceFork);
    LoadChartDataFile(data);

    auto hasData = [](const ChartChannel& channel) {
        return std::any_of(channel.blocks.begin(), channel.blocks.end(),
                           [](const ChartChannelBlock& block) { return block.present; });
    };
    // A block table alone is not enough: some channel must have a block that could be read.
    if (data.blocks.isEmpty() || std::none_of(data.channels.begin(), data.channels.end(), hasData)) {
        ClearChartData(data);
        return -1;
    }

    // Start time and interval of every block.
    std::vector<double> starts;
    std::vector<double> intervals;
    std::vector<double> times;
    double duration = 0.0;
    // Blocks are laid end to end. If the first has 1000 samples at 0.01 s, the second starts at 10
    // s. Each time is computed from its block's start rather than by repeated addition, so
    // rounding errors do not build up within a block.
    for (const ChartBlockInfo& info : std::as_const(data.blocks)) {
        double interval = 0.0;
        GetSpeedInfo(info.speedCode, info.multiplier, &interval, nullptr);
        starts.push_back(duration);
        intervals.push_back(interval);
        for (int j = 0; j < info.count; ++j)
            times.push_back(duration + j * interval);
        duration += info.count * interval;
    }

    XColumn* sharedTime = timeColumn(times);
    document.appendXColumn(sharedTime);
    QList<QPair<XColumn*, Column*>> pairs;
    for (int c = 0; c < ChartData::kChannels; ++c) {
        const ChartChannel& channel = data.channels[size_t(c)];
        if (!hasData(channel))
            continue;
        std::vector<double> values;
        std::vector<double> ownTimes;
        bool everyBlock = true;
        for (int b = 0; b < channel.blocks.size(); ++b) {
            const ChartChannelBlock& block = channel.blocks.at(b);
            if (!block.present) {
                everyBlock = false;
                continue;
            }
            values.insert(values.end(), block.values.begin(), block.values.end());
            // Times are collected in step with the values, from the start of the block they belong
            // to. With blocks starting at 0, 10 and 15 s and the middle one absent, they jump from
            // just under 10 to 15.
            for (size_t j = 0; j < block.values.size(); ++j)
                ownTimes.push_back(starts[size_t(b)] + double(j) * intervals[size_t(b)]);
        }
        // A channel that skips blocks gets times of its own, so its samples keep their place.
        XColumn* x = sharedTime;
        // When no block is missing, the values match the shared times one for one, so no second
        // time column is needed.
        if (!everyBlock) {
            x = timeColumn(ownTimes);
            document.appendXColumn(x);
        }
        const QString title = channel.title.isEmpty()
            ? QStringLiteral("A-D channel #  ") + QString::number(c)
            : channel.title;
        // Uncalibrated values are only multiplied by the gain and are labelled as volts.
        const QString units = channel.calibration.calibrated ? channel.calibration.units : QStringLiteral("V");
        auto* column = new Column(title, unitsFromText(units), doubleArray(values));
        document.appendColumn(column);
        pairs.append({x, column});
        document.longestColumnLength = std::max(document.longestColumnLength, int(values.size()));
    }
    // The shared time column covers every block, so it can be longer than the columns of channels
    // that skip some.
    document.longestColumnLength = std::max(document.longestColumnLength, int(times.size()));
    document.indexColumns();
    // Traces are made from the recorded pairs, since a channel's x column is either the shared one
    // or its own.
    for (const auto& [x, y] : std::as_const(pairs))
        document.traces.append(new Trace(int(document.traces.size()) + 1, x, y));
    document.createDefaultGroups();
    // Both figures are read before ClearChartData resets them and are put back afterwards; the
    // samples and forks are released.
    const int firstBlockPastEnd = data.firstBlockPastEnd;
    const int blockCount = int(data.blocks.size());
    ClearChartData(data);
    data.firstBlockPastEnd = firstBlockPastEnd;
    data.blockCount = blockCount;
    return 0;
}

// An already open file is used as it is, and the file is left open on return.
int readChart(GraphDocument& document, QFile& file, ChartData& data)
{
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
        return -1;
    // The caller may have read part of the file already, and the data fork is needed from its
    // first byte.
    file.seek(0);
    const QByteArray dataFork = file.readAll();
    // readAll() returns whatever it got before a failure, so the error state has to be checked to
    // keep a partial fork from being imported.
    if (file.error() != QFileDevice::NoError) {
        qDebug("Chart data fork cannot be read: %s", qPrintable(file.errorString()));
        return -1;
    }
    // Without a sidecar fork the empty array means no 'vers' resource, and the version then
    // depends on the data fork's signature.
    const AppleDoubleInfo sidecar = AppleDouble::readForFile(file.fileName());
    return readChartForks(document, data, dataFork, sidecar.hasResourceFork ? sidecar.resourceFork : QByteArray());
}

} // namespace Chart
