// libFuzzer target: the MacLab Chart reader's core. The first four bytes (big-endian) give the
// data fork's length; the data fork follows, and the rest is the resource fork.
#include "data/GraphDocument.h"
#include "graph-import/ChartReader.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const qsizetype rest = qsizetype(size - 4);
    const qsizetype split = std::min<qsizetype>(qFromBigEndian<quint32>(data), rest);
    const char* bytes = reinterpret_cast<const char*>(data + 4);
    const QByteArray dataFork(bytes, split);
    const QByteArray resourceFork(bytes + split, rest - split);
    GraphDocument document(fourCharCode("CRec"));
    ChartData storage;
    Chart::readChartForks(document, storage, dataFork, resourceFork);
    return 0;
}
