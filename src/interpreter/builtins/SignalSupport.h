#pragma once
// What the filter and event detection built-ins share: array arguments read
// so that the handler can reach the program's variable once every argument
// is read (to change its kind or length), and copies of arrays as doubles.

#include "interpreter/Macro.h"

#include <vector>

namespace builtIns {

// An array argument: where the program's variable lives, and the element of
// an array list when it named one.
struct ArrayArgument
{
    StackLocation location;
    qint32 listIndex = -1;
    Variable view; // the reader's view, sharing the variable's storage
    bool anyKind = false; // any array kind is read, not only numeric ones
};

// Reads a numeric array variable (GetNumericArray) or, with anyKind, any
// array variable (GetArray), with their messages. False after an error.
bool readArrayArgument(Macro &m, ArrayArgument &argument, bool anyKind = false);

inline void readArgument(Macro &m, ArrayArgument &a) { readArrayArgument(m, a, a.anyKind); }
inline void readArgument(Macro &m, Variable &arrayExpression)
{
    m.GetArrayExpression(arrayExpression);
}
inline void readArgument(Macro &m, StackLocation &numericVariable)
{
    m.GetNumericVariable(numericVariable);
}
inline void readArgument(Macro &m, double &x) { m.GetNumber(x); }
inline void readArgument(Macro &m, int &x) { m.GetInt(x); }
inline void readArgument(Macro &m, bool &x) { m.GetBool(x); }

// After the last argument: an array argument's view taken again, since a
// later argument's expression may have changed the variable; false, with
// the reader's message, when it is no longer an array of the kind read.
bool refreshArgument(Macro &m, ArrayArgument &a);
template<typename T>
bool refreshArgument(Macro &, T &)
{
    return true;
}

// Reads "(", the arguments in order separated by ",", and ")"; false after
// an error.
template<typename First, typename... Rest>
bool readArguments(Macro &m, First &first, Rest &...rest)
{
    m.GetLeftParen();
    readArgument(m, first);
    ((m.GetComma(), readArgument(m, rest)), ...);
    m.GetRightParen();
    return m.currentCode != Token::Aborted && refreshArgument(m, first)
        && (refreshArgument(m, rest) && ...);
}

// The program's variable of an argument; null when it is gone. Valid until
// the next expression is evaluated.
Variable *variableOf(Macro &m, const ArrayArgument &argument);

// The values of a numeric array as doubles; with samples, a scaled array
// gives its stored samples. False when the copy cannot be had.
bool copyValues(const Variable &v, std::vector<double> &values, bool samples);

// Makes an array variable a double array, keeping its values; an array
// without elements (or of strings) becomes an empty one. False, with the
// variable unchanged, when the storage cannot be had.
bool becomeDoubleArray(Variable &v);

// Makes an array variable a double array of columns elements, or of
// [rows][columns] when twoDimensional, keeping its elements where they fit
// and zeroing new ones. False, with the array unchanged, when the storage
// cannot be had.
bool makeDoubleArray(Variable &v, qint64 rows, qint64 columns, bool twoDimensional);

// Reports "Not enough memory to complete command".
void reportNoMemory(Macro &m);

} // namespace builtIns
