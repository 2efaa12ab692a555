// A compiled plug-in library for the tests: one function per behaviour of
// the parameter block. Its list file also names a function it lacks.

#include "interpreter/PlugInParameterBlock.h"

#include <cstdlib>
#include <cstring>

namespace {

char *newText(const char *text)
{
    const std::size_t n = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(n + 1));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

} // namespace

extern "C" {

// (integer, real, boolean, string, double array): doubles the integer, adds
// 0.5 to the real, inverts the boolean, appends "!" to the string in a new
// buffer and hands back a new array one longer, ending with the sum.
int32_t PlugInTransform(VespolarPlugInParameterBlock *block)
{
    if (block->count != 5)
        return -1;
    VespolarPlugInParameter *p = block->parameters;
    if (p[0].kind != kVespolarPlugInInteger || p[1].kind != kVespolarPlugInReal
        || p[2].kind != kVespolarPlugInBoolean || p[3].kind != kVespolarPlugInString
        || p[4].kind != kVespolarPlugInDoubleArray)
        return -3;
    p[0].payload.integer *= 2;
    p[1].payload.real += 0.5;
    p[2].payload.boolean = !p[2].payload.boolean;

    const int32_t length = p[3].payload.string.length;
    char *text = static_cast<char *>(std::malloc(std::size_t(length) + 2));
    std::memcpy(text, p[3].payload.string.text, std::size_t(length));
    text[length] = '!';
    text[length + 1] = '\0';
    p[3].payload.string.text = text;
    p[3].payload.string.length = length + 1;

    const int32_t count = p[4].payload.array.count;
    const double *old = static_cast<const double *>(p[4].payload.array.elements);
    double *values = static_cast<double *>(std::malloc(sizeof(double) * std::size_t(count + 1)));
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        values[i] = old[i];
        sum += old[i];
    }
    values[count] = sum;
    p[4].payload.array.elements = values;
    p[4].payload.array.count = count + 1;
    return 0;
}

// (integer, ...): returns the integer as its status, after adding 1 to it.
int32_t PlugInStatus(VespolarPlugInParameterBlock *block)
{
    if (block->count < 1)
        return -2;
    if (block->parameters[0].kind != kVespolarPlugInInteger)
        return -3;
    return block->parameters[0].payload.integer++;
}

// (string, double array): hands back a null text and a negative count.
int32_t PlugInEmpty(VespolarPlugInParameterBlock *block)
{
    if (block->count != 2)
        return -1;
    block->parameters[0].payload.string.text = nullptr;
    block->parameters[1].payload.array.elements = nullptr;
    block->parameters[1].payload.array.count = -1;
    return 0;
}

// (series, scaled 16-bit array, boolean array, string array): a new series,
// new scale and offset, a byte of 2 in the first boolean, a new second text.
int32_t PlugInOthers(VespolarPlugInParameterBlock *block)
{
    if (block->count != 4)
        return -1;
    VespolarPlugInParameter *p = block->parameters;
    if (p[0].kind != kVespolarPlugInSeries || p[1].kind != kVespolarPlugInScaledShortArray
        || p[2].kind != kVespolarPlugInBoolArray || p[3].kind != kVespolarPlugInStringArray)
        return -3;
    p[0].payload.series.count = 4;
    p[0].payload.series.first = 10.0;
    p[0].payload.series.increment = 2.0;
    p[1].payload.scaled.scale = 2.0;
    p[1].payload.scaled.offset = 1.0;
    if (p[1].payload.scaled.count > 0)
        p[1].payload.scaled.samples[0] = 7;
    if (p[2].payload.array.count > 0)
        static_cast<unsigned char *>(p[2].payload.array.elements)[0] = 2;
    if (p[3].payload.strings.count > 1) {
        p[3].payload.strings.texts[1].text = newText("new");
        p[3].payload.strings.texts[1].length = 3;
    }
    return 0;
}

} // extern "C"
