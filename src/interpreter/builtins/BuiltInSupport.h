#pragma once
// What the built-in library's handlers share: index bases, the edge rule,
// one dispatcher over the numeric array kinds, growing an array without
// losing it, a NaN-safe ordering and the output of a text.

#include "data/Rounding.h"
#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "data/VariableElements.h"
#include "interpreter/Macro.h"

#include <QFileInfoList>
#include <QString>

#include <cmath>

namespace builtIns {

// An index or position as the program wrote it, made 0-based: 1-based
// outside the C flavour.
inline qint64 zeroBased(const Macro &m, qint64 written)
{
    return m.flavour == Flavour::C ? written : written - 1;
}

// A 0-based index as the program sees it.
inline qint64 asWritten(const Macro &m, qint64 index)
{
    return m.flavour == Flavour::C ? index : index + 1;
}

// The edge rule: before the first element reads the first, after the last
// reads the last. n must be above 0.
inline qint64 edgeIndex(qint64 i, qint64 n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// A real rounded to a 64-bit integer, floor(x + 0.5); NaN gives 0 and the
// ends of the range saturate.
inline qint64 roundToInt64(double x)
{
    const double r = std::floor(x + 0.5);
    if (r != r)
        return 0;
    if (r >= 9223372036854775807.0)
        return INT64_MAX;
    if (r <= -9223372036854775808.0)
        return INT64_MIN;
    return qint64(r);
}

// Calls plain(data, n) for the 16-bit, 32-bit, float and double kinds,
// series(SeriesArray &) and scaled(ScaledShortArray &) for their kinds;
// false for any other kind or a kind without its storage object.
template<typename Plain, typename Series, typename Scaled>
bool visitNumericArray(Variable &v, Plain &&plain, Series &&series, Scaled &&scaled)
{
    switch (v.type.code) {
    case VariableType::SeriesArray:
        if (!v.value.series)
            return false;
        series(*v.value.series);
        return true;
    case VariableType::ScaledShortArray:
        if (!v.value.scaled)
            return false;
        scaled(*v.value.scaled);
        return true;
    case VariableType::BoolArray:
        return false;
    default:
        return variableElements::visitPlain(v, false, plain);
    }
}

// Stores x into every element of data[first .. last] as a[i] = x + (i - first) * step,
// by the element kind's conversion.
template<typename T>
void fillLinear(T *data, qint64 first, qint64 last, double x, double step)
{
    for (qint64 i = first; i <= last; ++i)
        variableElements::storeReal(data[i], x + double(i - first) * step);
}

// Gives an array n elements, keeping the first ones and zeroing the new
// ones (a series computes them). When the storage cannot be had, or n is
// outside 0 .. 2147483647, the array is left as it was and false returned.
bool resizeKeeping(Variable &v, qint64 n);

// Orders reals with NaN after every number, so that sorting never meets an
// inconsistent comparison.
inline bool orderedBefore(double a, double b)
{
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

// After an item of a list in parentheses: true after a ",", false after
// the ")" or, having reported "\"]\" or \")\" expected", after anything else.
bool nextInList(Macro &m);

// The optional switch after a listing command: "-" or "/" and a name, whose text goes into
// option; Other when another token follows the "-" or "/"; None (the token put back)
// without either.
enum class Switch { None, Name, Other, Aborted };
Switch readSwitch(Macro &m, QByteArray &option);

// Writes text with the pending line breaks before it, which are then paid,
// and linesAfter line breaks after it.
void writeOutput(Macro &m, QString &text, short linesAfter);

// The current folder's listings of the file built-ins, names beginning with
// "." dropped: Entries lists files, folders and drives by name, folders
// first, case-sensitively; FileNames files without symbolic links by name,
// case-sensitively; Folders and Files by name with case ignored.
enum class Listing { Entries, FileNames, Folders, Files };
QFileInfoList listFolder(Listing kind);
// The entry of a listing at an index as the program wrote it; false when
// the index is outside the listing or the entry has no name.
bool listedEntry(const Macro &m, Listing kind, qint64 index, QFileInfo &entry);

// "( integer )": the integer, 0 after an error.
int readIntArgument(Macro &m);
// "( index [, time] )": false when the run is aborted; time keeps its value without one.
bool readIndexAndTime(Macro &m, int &index, double &time);

// A string value of text; after "Not enough memory to complete command"
// when its storage cannot be had.
Variable makeString(Macro &m, const QString &text);

// Reports "<handler>: <what>" on standard error, for failures a built-in
// has no message for.
void reportToStandardError(const char *handler, const char *what);

} // namespace builtIns
