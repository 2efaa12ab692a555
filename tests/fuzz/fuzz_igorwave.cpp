// libFuzzer target: the Igor binary wave reader.
#include "ImportFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return importfuzz::run(fourCharCode("BWAV"), &GraphDocumentImport::readIgorBinaryWave, data, size);
}
