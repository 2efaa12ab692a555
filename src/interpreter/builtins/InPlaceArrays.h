#pragma once
// Array variables that built-ins rewrite in place.

#include "interpreter/Macro.h"

#include <vector>

namespace builtIns {

// Reads the name of an array variable the built-in rewrites; null after an
// error, which for a kind other than the numeric ones is "Numeric array
// variable expected".
Variable *readInPlaceArray(Macro &m);

// Where an array variable read by Macro::GetArrayPointer lives, so that it
// can be found again after later arguments, whose expressions may add
// variables and move the stack.
class ArrayHandle
{
public:
    ArrayHandle() = default;
    // Taken right after GetArrayPointer gave array.
    ArrayHandle(Macro &m, Variable *array);
    // The variable now; the element of an array list stays where it was.
    Variable *get(Macro &m) const;

private:
    Variable *element = nullptr; // an array-list element, or null
    StackLocation location;
    bool valid = false;
};

// Turns an in-place array into a double array; false after reporting that
// the memory could not be had.
bool asDoubles(Macro &m, Variable &array);

// Stores element values into a scaled array: through its own scale and
// offset when every value fits them, otherwise as new samples with a scale
// and offset that cover the values. False when the memory cannot be had.
bool storeScaledValues(Variable &array, const std::vector<double> &values);

} // namespace builtIns
