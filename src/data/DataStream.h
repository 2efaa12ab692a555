#pragma once

// Booleans in our binary files are 32-bit integers 0 or 1. Qt 6 streams write bool as one
// byte, so they travel through these helpers instead of operator<<.

class QDataStream;

void writeBool32(QDataStream& stream, bool value);
// Any non-zero integer reads as true.
bool readBool32(QDataStream& stream);
