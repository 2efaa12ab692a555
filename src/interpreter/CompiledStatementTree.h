#pragma once
// The trees of compiled statements and the typed forms made of them, with
// the helpers the files that build and run them share. Private to those
// files: the interpreter sees only CompiledStatements.h.

#include "interpreter/CompiledStatements.h"

#include "data/Rounding.h"
#include "interpreter/CallPlan.h"
#include "interpreter/Macro.h"
#include "interpreter/RunState.h"
#include "interpreter/ScalarOperators.h"
#include "interpreter/ValueKinds.h"

#include <bit>
#include <memory>
#include <vector>

using namespace valueKinds;

namespace compiled {

// What the bindings of a unit were made under.
struct Signature
{
    qint32 globals = -1;
    qint32 frame = -1;
    quint64 generation = 0;

    friend bool operator==(const Signature &a, const Signature &b)
    {
        return a.globals == b.globals && a.frame == b.frame && a.generation == b.generation;
    }
};

inline Signature signatureOf(const Macro &m)
{
    return Signature { m.globalCount, m.localCount - m.frameBase, m.bindingGeneration };
}

using Operand = ScalarOperand;

struct Node
{
    enum Kind : quint8 { Number, Boolean, Name, Element, Negate, Not, Binary, Call };
    Kind kind = Number;
    quint16 op = 0; // Binary
    qint32 nameId = 0; // Name, Element: the variable; Call: the function
    double number = 0.0; // Number; Boolean: 1 true, 0 false
    int left = -1; // Element: the index; Negate, Not, Binary: the operand
    int right = -1; // Binary
    // Bound slot of Name and Element.
    bool global = true;
    qint32 slot = -1; // global index, or local index from the frame base
    // A name with a parenthesised list, bound as an element or a call.
    bool callable = false;
    bool functionRecord = false; // its record names a loaded function, never a variable
    bool variableRecord = false; // its record names a variable, never a function
    bool byReference = false; // an argument is a name alone, which a call passes by reference
    int firstArgument = 0; // in the unit's arguments
    int argumentCount = 0;
    Program *program = nullptr; // bound function
};

// Names bound together: an assignment with its expressions, or a condition.
struct Unit
{
    enum State : quint8 { Unbound, Bound, Refused };
    std::vector<Node> nodes;
    std::vector<int> arguments; // of the calls, each call's together
    int root = -1; // the value; the condition
    int target = -1; // assignments: the Name or Element node written
    Signature signature;
    State state = Unbound;
    bool hasCalls = false; // bound: a call is among the nodes
};

struct Statement
{
    enum Kind : quint8 { Assignment, Block, For, While, If, Return };
    Kind kind = Assignment;
    qint64 start = 0; // where the token reader starts to read it
    quint16 op = 0; // Assignment: its operator
    Unit unit; // Assignment: target and value; For, While, If: the condition; Return: the value
    qint64 conditionStart = 0; // For, While, If: where the condition is read from
    qint64 stepStart = 0; // For
    qint64 bodyStart = 0; // For, While
    std::vector<std::unique_ptr<Statement>> children; // Block; For: the initial statements
    std::vector<std::unique_ptr<Statement>> steps; // For
    std::unique_ptr<Statement> body; // For, While; If: the then-branch
    std::unique_ptr<Statement> otherwise; // If: the else-branch, or null
};

// A function body that runs compiled. Its statements' positions are in its
// own tokens; the scan is moved onto them only when one of them must be read.
struct CallFrame
{
    Program *program = nullptr;
    bool materialized = false; // the scan is on the body's tokens
    std::unique_ptr<RunState> saved; // what the scan was on before
};

// A node's record and kind, fixed while the loop runs typed.
struct TypedSlot
{
    StackRecord *record = nullptr;
    qint32 type = -1; // Int, Double or Bool; -1 none
};

// A record a typed loop relies on: still this name, of this kind.
struct Guard
{
    const StackRecord *record = nullptr;
    qint32 nameId = 0;
    qint32 kind = 0;
    bool written = false; // a scalar target: no reference
};

struct TypedUnit;

// One operation of a typed unit, on the values of variables, constants and
// earlier results.
struct TypedOp
{
    enum Code : quint8 {
        AddInt, SubtractInt, MultiplyInt, NegateInt,
        AddReal, SubtractReal, MultiplyReal, NegateReal, Real,
        LessInt, GreaterInt, LessOrEqualInt, GreaterOrEqualInt,
        LessReal, GreaterReal, LessOrEqualReal, GreaterOrEqualReal, Not,
        ElementByInt, ElementByReal, End,
        // A loop's passes: the test of a; the store of unit and its poll;
        // the end of a block's body; back to the test.
        Test, Store, BlockEnd, Loop,
        // Store for a unit of each scalar action, without the choice among them.
        StoreStepInt, StoreStepReal, StoreSetInt, StoreSetReal,
        // The store of a unit whose last operation wrote the target itself.
        Stored,
        // A comparison and the test of its value in one, in the comparisons' order.
        TestLessInt, TestGreaterInt, TestLessOrEqualInt, TestGreaterOrEqualInt,
        TestLessReal, TestGreaterReal, TestLessOrEqualReal, TestGreaterOrEqualReal,
    };
    Code code = AddReal;
    const Variable::Value *a = nullptr;
    const Variable::Value *b = nullptr;
    Variable::Value *out = nullptr;
    const Variable *array = nullptr; // elements
    const TypedUnit *unit = nullptr; // Store
    qint32 position = 0; // in the loop's passes: the statement it is part of
};

struct TypedUnit
{
    enum Action : quint8 { StepInt, StepReal, SetInt, SetReal, SetElement };
    Unit *unit = nullptr;
    std::vector<TypedSlot> cells; // by node
    Action action = SetReal; // assignments
    int step = 1; // StepInt, StepReal
    Variable *target = nullptr; // scalar targets
    // The unit as operations in the order the evaluator computes them.
    std::vector<TypedOp> ops;
    std::vector<Variable::Value> values; // by node, then its value made real
    std::vector<const Variable::Value *> sources; // by node: where its value is read
    const Variable::Value *result = nullptr; // the value or the condition
    bool resultIsInt = false;
    const Variable *array = nullptr; // an element target's array
    const Variable::Value *index = nullptr; // and its index
    bool indexIsInt = false;
};

struct TypedLoop
{
    TypedUnit condition;
    std::vector<TypedUnit> statements; // the body's assignments, then the steps
    std::vector<TypedOp> passes; // the test, the body and the steps as one list
    std::vector<Guard> guards;
    Signature signature;
    qint32 frameBase = 0;
    const StackRecord *globals = nullptr;
    const StackRecord *locals = nullptr;
    quint64 epoch = 0; // the statement epoch they were last found under
};

// A global a typed body reads or writes: still this name, of this kind.
struct FrameGuard
{
    qint32 index = 0;
    qint32 nameId = 0;
    qint32 kind = 0;
    bool written = false;
};

// One operation of a typed function body. Its statements are operations
// too, each guarded by an Enter that runs it compiled once the kinds and
// bindings the body was typed under may have changed.
struct FrameOp
{
    enum Code : quint8 {
        Local, Global,
        AddInt, SubtractInt, MultiplyInt, NegateInt,
        AddReal, SubtractReal, MultiplyReal, NegateReal, Real,
        LessInt, GreaterInt, LessOrEqualInt, GreaterOrEqualInt,
        LessReal, GreaterReal, LessOrEqualReal, GreaterOrEqualReal, Not,
        Call,
        Enter, // a statement: when not typed (or never), runs compiled, then to target
        Poll,
        AfterChild, // a block's: on a stop to target, on a return to slot
        PollAfterChild, // the poll of a child run as runChild runs it, then AfterChild
        Branch, // on register a false, to target
        Jump,
        // These end their statement with its poll.
        Return, // register a of kind into the result's entry
        StepInt, StepReal, SetInt, SetReal, // register a of kind into the target
        End,
    };
    Code code = Local;
    quint8 count = 0; // Call: its arguments' registers, from a in the body's list; Return: 1 when noted
    // Return, noted in the lean code: slot the polls to the body's end, target that end.
    bool global = false; // Global; Step, Set: the target's stack
    quint16 out = 0;
    quint16 a = 0;
    quint16 b = 0;
    qint32 slot = 0; // Local, Global; Step, Set: the index, locals from the frame base; AfterChild
    qint32 kind = 0; // Call: its result's; Return, Set: register a's
    qint32 target = 0; // Enter, AfterChild, Branch, Jump
    qint32 site = -1; // Call: the statement it is part of
    quint32 key = 0; // Call: its arguments' kinds and count; Step: the step
    Program *program = nullptr; // Call
    Statement *statement = nullptr; // Enter
    // Call: the body last entered, and the serial of the plan that holds it.
    mutable TypedBody *callee = nullptr;
    mutable quint64 calleePlan = 0;
};

// A statement of a typed body whose value has calls: what its run does when
// it stops short.
struct FrameSite
{
    Statement *statement = nullptr;
    bool condition = false; // an if's: read again as a condition, then Branch
    qint32 first = 0; // its first operation
    qint32 branch = 0; // condition: its Branch, whose register takes the value
    qint32 exit = 0; // condition: the end of the if; else where it goes on
};

// A function body with its arguments' kinds fixed: its names bound under
// one signature, its statements and expressions as operations.
struct TypedBody
{
    quint32 key = 0; // the arguments' kinds and their count
    Signature signature;
    quint64 epoch = 0; // the statement epoch its globals were last found under
    bool refused = false;
    std::vector<qint32> names; // the parameters'
    qint32 resultKind = 0;
    std::vector<FrameGuard> globals;
    std::vector<FrameOp> code; // every statement guarded by its Enter
    // The same without the Enters of typed statements, run while nothing
    // changed; each operation's index in code.
    std::vector<FrameOp> lean;
    std::vector<qint32> leanToCode;
    std::vector<Variable::Value> constants; // the first registers
    std::vector<quint16> arguments; // the calls' argument registers
    std::vector<FrameSite> sites;
    int registers = 0;
    int typedStatements = 0;
};

// A call's frame as pushed, and who ran before it.
struct Entered
{
    Program *callerProgram = nullptr;
    qint32 callerName = 0;
    bool callerInProcedure = false;
    qint32 callerBase = 0;
    bool callerListed = false;
    qint32 base = 0; // the frame's first entry
    int count = 0; // its arguments; the result follows them
    quint64 epoch = 0; // when it was pushed
};

constexpr int kMaxCallArguments = 8; // more are passed by the token path

// Where a typed body's quick run left it to the full run: at an operation
// not yet begun, or at a call already made whose outcome it must handle.
struct LeanStop
{
    const FrameOp *at = nullptr;
    quint64 epoch = 0; // the statement epoch the run relied on
    bool called = false; // at is a call that was made: its outcome follows
    bool taken = false;
    std::size_t mark = 0; // the call log's size when the call began
    Operand out;
};

// The record a bound node stands for, while it still holds that name. Only
// for units found bound: every slot was below the counts it was bound under,
// and the stacks still hold those counts.
inline StackRecord *recordOf(Macro &m, const Node &n)
{
    StackRecord *record
        = n.global ? m.globalStack.data() + n.slot : m.localStack.data() + (qint64(m.frameBase) + n.slot);
    return record->nameId == n.nameId ? record : nullptr;
}

// A whole index needs no rounding.
inline qint64 indexOf(double d)
{
    return d >= 0.0 && d < 2147483647.0 && double(qint64(d)) == d ? qint64(d) : roundToInt(d);
}

// The value of node k; false where the token path might report an error or
// reads a kind of value not handled here.
bool evaluate(Macro &m, const Unit &u, int k, Operand &out);

inline bool isNumberKind(qint32 type) { return type == VariableType::Int || type == VariableType::Double; }

inline bool isComparison(quint16 op)
{
    return op == Token::Less || op == Token::Greater || op == Token::LessOrEqual || op == Token::GreaterOrEqual;
}

// The typed operation of an arithmetic operator or a comparison, on
// integers or on reals; -1 for another operator.
int typedOperation(quint16 op, bool ints);

// The globals a typed body relies on still stand as it found them.
inline bool globalsHold(const Macro &m, const TypedBody &body)
{
    for (const FrameGuard &g : body.globals) {
        if (g.index >= m.globalCount || std::size_t(g.index) >= m.globalStack.size())
            return false;
        const StackRecord &r = m.globalStack[std::size_t(g.index)];
        if (r.nameId != g.nameId || r.variable.type.code != g.kind || (g.written && r.variable.reference))
            return false;
    }
    return true;
}

// A scalar made of a function's result kind, as a return converts it.
inline Variable asResult(qint32 kind, const Operand &value)
{
    if (kind == VariableType::Int)
        return makeInt(value.code == VariableType::Int ? value.i : roundToInt(value.asDouble()));
    return kind == VariableType::Double ? makeDouble(value.asDouble()) : makeBool(value.asDouble() != 0.0);
}

// As roundToInt, at once for a whole number in range, as most are.
inline qint32 roundedToInt(double d)
{
    if (d > -2147483648.0 && d < 2147483647.0) {
        const qint32 whole = qint32(d);
        if (double(whole) == d)
            return whole;
    }
    return roundToInt(d);
}

// asResult(kind, value).value, made as whole bits: one field written into a
// zeroed value and read back whole stalls.
inline Variable::Value resultValue(qint32 kind, const Operand &value)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "a field of a value is its low bytes");
    Variable::Value v;
    if (kind == VariableType::Int)
        v.bits = quint32(value.code == VariableType::Int ? value.i : roundedToInt(value.asDouble()));
    else if (kind == VariableType::Double)
        v.bits = std::bit_cast<quint64>(value.asDouble());
    else
        v.bits = value.asDouble() != 0.0 ? 1 : 0;
    return v;
}

} // namespace compiled

using namespace compiled;

inline bool CompiledStatements::bound(Unit &unit)
{
    // Nodes read the stacks by slot without a check. The stacks never
    // shrink, and held the counts when the slots were found.
    if (unit.state == Unit::Bound && unit.signature == signatureOf(m))
        return true;
    return bind(unit);
}
