#pragma once

// Tab-delimited text of a document's columns, in their order: an optional line of full
// titles, then one line per row with each value in exponent notation. A column shorter than
// the longest gives 21-space cells.

#include <QString>

class GraphDocument;

namespace GraphTabText {

// The digit count actually used: 0 to 17, whatever is stored.
int usableDigits(int digits);
QString format(const GraphDocument* document, bool includeTitles, int digits);

} // namespace GraphTabText
