// libFuzzer target: the KaleidaGraph table reader.
#include "ImportFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return importfuzz::run(fourCharCode("QDAT"), &GraphDocumentImport::readKaleidaGraph, data, size);
}
