/*
 * Converts doubles in place between big-endian and little-endian order; null pointers are ignored,
 * and a second swap restores the value.
 */
#include "data/ByteSwapDouble.h"

#include <algorithm>

void ByteSwapDouble(double *value)
{
    if (!value)
        return;
    auto *bytes = reinterpret_cast<unsigned char *>(value);
    std::reverse(bytes, bytes + sizeof(double));
}

void ByteSwapDoubleArray(double *values, int n)
{
    if (!values)
        return;
    for (int i = 0; i < n; ++i)
        ByteSwapDouble(values + i);
}
