// libFuzzer target: the Setup2 recording reader.
#include "ImportFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return importfuzz::run(fourCharCode("RBIN"), &GraphDocumentImport::readSetup2, data, size);
}
