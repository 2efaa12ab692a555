// Setup2 recordings ('RBIN'): a 512-byte little-endian header, then 16-bit samples of all
// channels interleaved sample by sample. The points per channel follow from the file size.

#include "data/Column.h"
#include "data/ScaledShortArray.h"
#include "data/SIUnits.h"
#include "data/Variable.h"
#include "graph-import/GraphDocumentImport.h"
#include "graph-import/HeaderFields.h"
#include "graph-import/ImportColumns.h"

#include <QDebug>
#include <QFile>
#include <QtEndian>

namespace {

constexpr qsizetype kHeaderSize = 512;
constexpr qsizetype kChannelCountAt = 2;
constexpr qsizetype kRateAt = 4;
constexpr qsizetype kFirstLabelsAt = 62;  // channels 1 to 12
constexpr qsizetype kCommentAt = 118;
constexpr qsizetype kCommentSize = 10;
constexpr qsizetype kLaterLabelsAt = 198; // channels 13 to 16
constexpr qsizetype kLabelSize = 4;

// The label of channel c (from 1); channels past the 16th have none.
QString channelLabel(const QByteArray& bytes, int c)
{
    // Channel 1 starts at byte 62 and channel 12 at byte 106, ending before the comment at 118;
    // channel 13 starts afresh at 198, so the two ranges need separate bases.
    if (c <= 12)
        return headerFieldText(bytes, kFirstLabelsAt + kLabelSize * (c - 1), kLabelSize);
    if (c <= 16)
        return headerFieldText(bytes, kLaterLabelsAt + kLabelSize * (c - 13), kLabelSize);
    return {};
}

} // namespace

int GraphDocumentImport::readSetup2(QFile& file)
{
    const QByteArray bytes = file.readAll();
    // Checked before any field is read: the fixed offsets used below all lie inside these 512
    // bytes.
    if (bytes.size() < kHeaderSize)
        return kSetup2ReadError;
    const int channels = qFromLittleEndian<qint16>(bytes.constData() + kChannelCountAt);
    const int rate = qFromLittleEndian<qint16>(bytes.constData() + kRateAt);
    // A channel count of at least 1 keeps the points division from dividing by zero, and a rate of
    // at least 1 does the same for the sample interval.
    if (channels < 1 || channels > 64 || rate < 1 || rate > 40000)
        return kSetup2ReadError;
    // An incomplete last frame is left out.
    const qint64 points = (bytes.size() - kHeaderSize) / (2 * channels);
    // With 2 channels, a file of 4515 bytes gives 4003 / 4 = 1000 points. The upper bound also
    // makes the narrowing to int lossless.
    if (points < 10 || points > 500000)
        return kSetup2ReadError;

    comment = headerFieldText(bytes, kCommentAt, kCommentSize);
    const int p = int(points);
    ImportColumns::insertXColumnAtFront(*this, ImportColumns::timeColumn(1.0 / rate, 1.0 / rate, p));
    longestColumnLength = p;
    for (int c = 1; c <= channels; ++c) {
        QString title = channelLabel(bytes, c);
        SIUnits units;
        units.cutFromTitleString(title);
        auto* data = new Variable(VariableType(VariableType::ScaledShortArray), unsigned(p));
        ScaledShortArray* samples = data->scaledArray();
        // The new variable has no column to hold it yet, so it is deleted here; columns appended
        // for earlier channels stay in the document.
        if (!samples || !samples->hasSamples()) {
            delete data;
            return 6;
        }
        samples->scale = 1.0;
        samples->offset = 0.0;
        for (int k = 0; k < p; ++k) {
            // Samples lie frame by frame: with 4 channels, k = 2 and c = 3 read at 512 + 2 * (8 +
            // 2) = 532.
            const qsizetype at = kHeaderSize + 2 * (qsizetype(k) * channels + (c - 1));
            samples->data()[k] = qFromLittleEndian<qint16>(bytes.constData() + at);
        }
        appendColumn(new Column(title, units, data));
    }
    ImportColumns::finishDocument(*this);
    return 0;
}
