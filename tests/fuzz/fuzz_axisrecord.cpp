// libFuzzer target: the axis record that programs hand back inside a double array.
#include "graph-commands/AxisRecord.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    AxisRecord record;
    if (decodeAxisRecord(bytes, record)) {
        // A record read back writes the same fields again.
        AxisRecord again;
        if (!decodeAxisRecord(padAxisRecord(encodeAxisRecord(record)), again) || again.title != record.title
            || again.units.unit != record.units.unit || again.units.suffix != record.units.suffix)
            __builtin_trap();
    }
    return 0;
}
