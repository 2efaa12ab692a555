// libFuzzer target: the rewriting of a dialog's introduction text.
#include "interpreter/Macro.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype before = text.size();
    Macro::FilterIntroductionString(text);
    // Line breaks may only be removed from the front; everything else grows.
    if (text.size() > 3 * before + 2)
        __builtin_trap();
    return 0;
}
