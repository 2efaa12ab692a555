// libFuzzer target: the PackBits decoder and the block unpackers of Chart recordings. Byte 0
// gives the packing (low four bits) and bytes 1-2 the sample count (big-endian); the rest is
// the packed block.
#include "graph-import/ChartUnpacking.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int format = data[0] & 0x0F;
    const int count = qFromBigEndian<qint16>(data + 1);
    const QByteArrayView block(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

    QByteArray out(257, '\0');
    Chart::unpackBits(block, out.data(), 256);
    Chart::UnPack8s(block, count, true);
    Chart::NewUnPacking(block, false);
    Chart::FourBitUnPacking(block, true, false);
    Chart::FourBitUnPacking(block, false, true);
    Chart::UnPackBlock(block, count, format);
    return 0;
}
