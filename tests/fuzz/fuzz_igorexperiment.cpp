// libFuzzer target: the Igor packed experiment reader.
#include "ImportFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return importfuzz::run(fourCharCode("IGsU"), &GraphDocumentImport::readIgorExperiment, data, size);
}
