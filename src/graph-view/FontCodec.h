#pragma once

// The font record of the view-state block, written by our own code so that its bytes do not
// change with the toolkit: family, int16 point size x 10, int16 pixel size (-1 for a
// point-sized font), uint8 style hint, uint8 style strategy, uint8 0, uint8 weight on the
// old 0-99 scale, uint8 style bits.

class QDataStream;
class QFont;

// Weights between the toolkit's 100-900 scale and the old 0-99 scale; a value off the
// table maps to its nearest entry.
int legacyFontWeight(int weight);
int fontWeightFromLegacy(int legacyWeight);

void writeFontRecord(QDataStream& stream, const QFont& font);
// False when the stream ended inside the record. A record whose point and pixel sizes are
// both 0 or below reads as true with font left alone.
bool readFontRecord(QDataStream& stream, QFont& font);
