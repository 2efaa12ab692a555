#pragma once

// Shared pieces of the analyses that build a new graph document: checked working arrays,
// result columns, the warning boxes and the hand-over to the result window.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Column;
class GraphDocument;
class GraphView;
class SIUnits;
class Trace;
class XColumn;

namespace newgraphs {

// Texts of the graph view's context.
QString translated(const char* text);

// n elements of value, or none when n is negative, too large for a column or memory fails.
template <typename T>
std::optional<std::vector<T>> workingArray(long long n, T value = T())
{
    if (n < 0 || n > 0x7fffffffLL)
        return std::nullopt;
    try {
        return std::vector<T>(size_t(n), value);
    } catch (...) {
        return std::nullopt;
    }
}

// A double column of the values with that title and units; null when memory fails.
Column* valueColumn(const QString& title, const SIUnits& units, const double* values, long long n);
// A series X column; null when memory fails.
XColumn* seriesXColumn(const QString& title, const SIUnits& units, double first, double increment, long long n);
// A trace numbered after the document's last, appended to it.
Trace* appendTrace(GraphDocument& document, XColumn* x, Column* y, int groupNumber);

// The warning box with the caption, then pending repaints.
void warn(const QString& caption, const QString& text);
// "Not enough memory to complete command." under "Error".
void memoryError();

// The histogram bin width for a Y span S (displayed units) over columns of at most longest
// points: w when w > 0 and 10 <= S / w <= longest / 2, else S / 100 rounded to two
// digits; 1 when the span is 0 or not finite.
double histogramBinWidth(double width, double span, long long longest);

// The seed of the bootstrap's random numbers: the clock's, unless a test installed its own.
using SeedSource = unsigned (*)();
// Null restores the clock.
void setBootstrapSeedSource(SeedSource source);
unsigned bootstrapSeed();

// Names the window after the source's caption and suffix, made unique, and opens the
// document in it; without an installed result window the document is discarded.
void openResult(GraphView& source, GraphDocument* document, const char* suffix,
                const std::function<void(GraphView& view)>& setUp);

} // namespace newgraphs
