#pragma once

// The column operation of Y scale and offset, shared with its benchmark.

class Column;

// factor x value + offset on every value of a Y column with data, the cached range kept in
// step. A double array is changed in one pass; integer samples become doubles.
void scaleAndShiftColumn(Column& column, double factor, double offset);
