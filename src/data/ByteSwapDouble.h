#pragma once

// Byte order of doubles read from or written for big-endian files.

// Reverses the 8 bytes of one double, or of each of n doubles, in place.
void ByteSwapDouble(double *value);
void ByteSwapDoubleArray(double *values, int n);
