#pragma once
// Expressions of scalar operands remembered by where their tokens start, so
// that a loop evaluates them again without reading the tokens one by one.
//
// An entry keeps a copy of the token bytes it was made from and is used only
// while the bytes at its position are still the same: a token array that is
// freed and replaced, or a program loaded again, cannot reach a stale entry.
// Names are not bound here; they are looked up on every evaluation, exactly
// as the token reader looks them up.

#include <QtGlobal>

#include <array>
#include <vector>

struct ScalarStep
{
    // ElementName pushes the array a name stands for; Element replaces it and
    // the index above it by the element.
    enum Kind : quint8 { Name, Number, Boolean, Negate, Not, Binary, ElementName, Element };
    Kind kind = Number;
    qint8 level = 0; // Binary: the operator's binding strength
    quint16 op = 0; // Binary: the operator's code
    qint32 nameId = 0; // Name, ElementName
    double number = 0.0; // Number; Boolean: 1 true, 0 false
};

struct ScalarExpression
{
    enum State : quint8 { Empty, Made, Refused };
    State state = Empty;
    const char *start = nullptr; // first byte of the expression's first record
    qint32 flavour = -1; // flavour it was read in
    std::vector<char> bytes; // every byte that was looked at, from start on
    std::vector<ScalarStep> steps; // operands and operators in evaluation order
    qint64 end = 0; // from start: just past the expression's last record
    quint16 lastCode = 0; // current code after the last token of the expression
    quint16 followingCode = 0; // code of the token after it
    bool followingHasPayload = false; // reading that token loads a payload
    int stackDepth = 0; // operand stack needed
};

struct ExpressionCache
{
    static constexpr int kSlots = 1024;
    static constexpr int kMaxSteps = 64;
    static constexpr int kMaxDepth = 12; // operands waiting for their operator
    std::array<ScalarExpression, kSlots> entries;
};
