#pragma once
// The evaluator's operator rules for two scalar operands, for code that
// evaluates expressions without reading their tokens.

#include "data/Variable.h"
#include "interpreter/ValueKinds.h"

class Macro;

// An int, double or bool value held without a Variable; array is for
// evaluators that keep an array operand until its index comes.
struct ScalarOperand
{
    qint32 code = VariableType::Double;
    union {
        qint32 i;
        double d;
        bool b;
        const Variable *array;
    };

    void setDouble(double x)
    {
        code = VariableType::Double;
        d = x;
    }
    void setInt(qint32 x)
    {
        code = VariableType::Int;
        i = x;
    }
    void setBool(bool x)
    {
        code = VariableType::Bool;
        b = x;
    }
    // False for a value that is no scalar.
    bool take(const Variable &v)
    {
        switch (v.type.code) {
        case VariableType::Int:
            setInt(v.value.intValue);
            return true;
        case VariableType::Double:
            setDouble(v.value.doubleValue);
            return true;
        case VariableType::Bool:
            setBool(v.value.boolValue);
            return true;
        default:
            return false;
        }
    }
    Variable toVariable() const
    {
        if (code == VariableType::Int)
            return valueKinds::makeInt(i);
        return code == VariableType::Bool ? valueKinds::makeBool(b) : valueKinds::makeDouble(d);
    }
    bool isNumber() const { return code == VariableType::Int || code == VariableType::Double; }
    double asDouble() const
    {
        return code == VariableType::Int ? double(i) : code == VariableType::Double ? d : (b ? -1.0 : 0.0);
    }
};

namespace scalarOperators {

// Binding strength of a binary operator: 0 "or", 1 "and", 2 comparisons,
// 3 "+", "-" and "|", 4 "*", "/", div, mod, shifts and "&"; -1 for any other code.
int level(quint16 op);
// "+", "-", "*", "/", "and", "or" and the comparisons: the operators whose
// scalar results are had without an error once the operands are checked.
bool isQuiet(quint16 op);
// Payload bytes of a record of that code and payload class as the token
// reader reads it: -1 for a class an extension gives to a code of its own,
// -2 for a string literal, whose length is in the record.
int payloadBytes(quint16 code, int payloadClass);
// left op right for two scalars, as the evaluator computes it; false, with
// nothing reported, when the evaluator would report an error for them.
bool combineQuietly(Macro &m, quint16 op, Variable &left, Variable &right);

// The kind rules for storing v into an existing scalar variable old inside a
// procedure (c: the C flavour's looser rules): false when v does not fit,
// with *logical telling whether a logical or a numeric expression was expected.
bool fitsStoredKind(const Variable &v, const Variable &old, bool c, bool *logical);
// v converted to the kind of the existing scalar variable old.
void convertToStoredKind(Variable &v, const Variable &old);
// What a compound assignment (op, such as "+=") makes of v and the old value:
// false, with v unchanged, when v is no number (*numeric set false), or the
// division is by zero (*overflow false) or overflows (*overflow true).
bool combineCompound(quint16 op, Variable &v, const Variable &old, bool *numeric, bool *overflow);

} // namespace scalarOperators
