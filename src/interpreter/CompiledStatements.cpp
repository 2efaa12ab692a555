#include "interpreter/CompiledStatements.h"

#include "data/Rounding.h"
#include "data/VariableElements.h"
#include "interpreter/BusyState.h"
#include "interpreter/CallPlan.h"
#include "interpreter/Macro.h"
#include "interpreter/RunState.h"
#include "interpreter/ScalarOperators.h"
#include "interpreter/ValueKinds.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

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
    quint8 count = 0; // Call: its arguments' registers, from a in the body's list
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

namespace {

constexpr qint64 kRecordHead = 6; // 32-bit source offset and 16-bit code
constexpr int kMaxCallArguments = 8; // more are passed by the token path
constexpr int kMaxNesting = 48; // statements and expressions within one another
constexpr qint32 kUnitDone = -2; // a typed unit's operations ran to their end

bool isName(quint16 code) { return code == Token::Unresolved || code == Token::VariableName; }

struct Record
{
    quint16 code = Token::EndOfText;
    qint64 field = 0; // offset of the payload
};

// Reads a statement's records as the token reader would and builds its tree.
// Anything outside scalar names, array elements, numbers, true and false,
// the quiet operators and the statements compiled here refuses.
class Parser
{
public:
    enum class Returns : quint8 { No, Bare, Value };
    // returns: in a body, return ends the call, in a function with the value
    // that follows it; a procedure's return reads nothing more.
    Parser(Macro &m, const char *buffer, qint64 length, std::array<qint16, 256> &classes, Returns returns)
        : m(m)
        , buffer(buffer)
        , length(length)
        , classes(classes)
        , returns(returns)
    { }

    std::unique_ptr<Statement> statement(qint64 &position)
    {
        if (!enter())
            return nullptr;
        auto s = std::make_unique<Statement>();
        s->start = position;
        Record r;
        if (!get(position, r))
            return leave(nullptr);
        switch (r.code) {
        case Token::Begin:
            s->kind = Statement::Block;
            for (;;) {
                bool end = false;
                if (!take(position, Token::End, end))
                    return leave(nullptr);
                if (end)
                    break;
                auto child = statement(position);
                if (!child)
                    return leave(nullptr);
                s->children.push_back(std::move(child));
            }
            break;
        case Token::For:
            s->kind = Statement::For;
            if (!get(position, r) || r.code != Token::LeftParen)
                return leave(nullptr);
            if (!assignments(position, s->children, Token::EndOfStatement))
                return leave(nullptr);
            s->conditionStart = position;
            if (!condition(position, s->unit) || !raw(position, r) || r.code != Token::EndOfStatement)
                return leave(nullptr);
            s->stepStart = position;
            if (!assignments(position, s->steps, Token::RightParen))
                return leave(nullptr);
            if (!loopBody(position, *s))
                return leave(nullptr);
            break;
        case Token::While:
            s->kind = Statement::While;
            s->conditionStart = position;
            if (!condition(position, s->unit))
                return leave(nullptr);
            if (!loopBody(position, *s))
                return leave(nullptr);
            break;
        case Token::If: {
            s->kind = Statement::If;
            s->conditionStart = position;
            if (!condition(position, s->unit))
                return leave(nullptr);
            s->body = statement(position);
            if (!s->body)
                return leave(nullptr);
            bool otherwise = false;
            if (!take(position, Token::Else, otherwise))
                return leave(nullptr);
            if (otherwise) {
                s->otherwise = statement(position);
                if (!s->otherwise)
                    return leave(nullptr);
            }
            break;
        }
        case Token::Return:
            if (returns == Returns::No)
                return leave(nullptr);
            s->kind = Statement::Return;
            if (returns == Returns::Value && !condition(position, s->unit))
                return leave(nullptr);
            break;
        default:
            position = s->start;
            return leave(assignment(position));
        }
        return leave(std::move(s));
    }

    // One past the last byte looked at.
    qint64 furthest = 0;

private:
    bool enter() { return ++nesting <= kMaxNesting; }
    template<typename T>
    T leave(T value)
    {
        --nesting;
        return value;
    }

    // One record as GetRawToken reads it.
    bool raw(qint64 &position, Record &r)
    {
        if (position + kRecordHead > length)
            return false;
        quint16 c = 0;
        std::memcpy(&c, buffer + position + 4, sizeof c);
        furthest = std::max(furthest, position + kRecordHead);
        if (c >= classes.size())
            return false;
        if (classes[c] < 0) {
            // Asked as the token reader asks it, with the code current.
            const quint16 saved = m.currentCode;
            m.currentCode = c;
            classes[c] = qint16(m.TokenClass());
            m.currentCode = saved;
        }
        const qint64 payload = scalarOperators::payloadBytes(c, classes[c]);
        if (payload < 0)
            return false; // a class of an extension's own, or a string
        const qint64 after = position + kRecordHead + payload;
        if (after > length)
            return false;
        furthest = std::max(furthest, after);
        r.code = c;
        r.field = position + kRecordHead;
        position = after;
        return true;
    }

    // One token as GetToken reads it: ends of statement are passed over but
    // for the buffer's last record.
    bool get(qint64 &position, Record &r)
    {
        for (;;) {
            if (!raw(position, r))
                return false;
            if (r.code != Token::EndOfStatement || position >= length)
                return true;
        }
    }

    // A loop's body, and where it starts.
    bool loopBody(qint64 &position, Statement &loop)
    {
        loop.bodyStart = position;
        loop.body = statement(position);
        return loop.body != nullptr;
    }

    // Reads the next token only when it is code; false when none can be read.
    bool take(qint64 &position, quint16 code, bool &taken)
    {
        qint64 ahead = position;
        Record next;
        if (!get(ahead, next))
            return false;
        taken = next.code == code;
        if (taken)
            position = ahead;
        return true;
    }

    qint32 nameIdAt(const Record &r) const
    {
        qint32 id = 0;
        std::memcpy(&id, buffer + r.field, sizeof id);
        return id;
    }

    int add(Unit &u, const Node &n)
    {
        u.nodes.push_back(n);
        return int(u.nodes.size()) - 1;
    }

    bool condition(qint64 &position, Unit &u)
    {
        u.root = expression(position, u, 0);
        return u.root >= 0;
    }

    // Assignments separated by commas, through the token that ends them.
    bool assignments(qint64 &position, std::vector<std::unique_ptr<Statement>> &list, quint16 end)
    {
        for (;;) {
            auto a = assignment(position);
            Record r;
            if (!a || !raw(position, r))
                return false;
            list.push_back(std::move(a));
            if (r.code != Token::Comma)
                return r.code == end;
        }
    }

    // A name with an optional index, then its operator and value.
    std::unique_ptr<Statement> assignment(qint64 &position)
    {
        auto s = std::make_unique<Statement>();
        s->kind = Statement::Assignment;
        s->start = position;
        Unit &u = s->unit;
        Record r;
        if (!get(position, r) || !isName(r.code))
            return nullptr;
        Node target;
        target.kind = Node::Name;
        target.nameId = nameIdAt(r);
        if (!get(position, r))
            return nullptr;
        if (r.code == Token::LeftBracket || r.code == Token::LeftParen) {
            target.kind = Node::Element;
            target.left = expression(position, u, 0);
            if (target.left < 0 || !get(position, r)
                || (r.code != Token::RightBracket && r.code != Token::RightParen) || !get(position, r)
                || (r.code != Token::Assign && r.code != Token::Equal))
                return nullptr;
        }
        u.target = add(u, target);
        s->op = r.code;
        switch (r.code) {
        case Token::Increment:
        case Token::Decrement:
            if (target.kind != Node::Name)
                return nullptr;
            break;
        case Token::Assign:
        case Token::Equal:
        case Token::PlusAssign:
        case Token::MinusAssign:
        case Token::TimesAssign:
        case Token::DivideAssign:
            u.root = expression(position, u, 0);
            if (u.root < 0)
                return nullptr;
            break;
        default:
            return nullptr;
        }
        return s;
    }

    // As the evaluator's levels: operands joined by operators of minLevel and
    // above; the token after the expression stays unread.
    int expression(qint64 &position, Unit &u, int minLevel)
    {
        if (!enter())
            return -1;
        int left = factor(position, u);
        while (left >= 0) {
            qint64 ahead = position;
            Record r;
            if (!get(ahead, r))
                return leave(-1);
            const int level = scalarOperators::level(r.code);
            if (level < minLevel)
                break;
            if (!scalarOperators::isQuiet(r.code))
                return leave(-1);
            position = ahead;
            const int right = expression(position, u, level + 1);
            if (right < 0)
                return leave(-1);
            Node n;
            n.kind = Node::Binary;
            n.op = r.code;
            n.left = left;
            n.right = right;
            left = add(u, n);
        }
        return leave(left);
    }

    int factor(qint64 &position, Unit &u)
    {
        Record r;
        if (!get(position, r))
            return -1;
        quint16 prefix = 0;
        if (r.code == Token::Minus || r.code == Token::Not) {
            prefix = r.code;
            if (!get(position, r))
                return -1;
        }
        Node n;
        int value = -1;
        switch (r.code) {
        case Token::LeftParen:
            value = expression(position, u, 0);
            if (value < 0 || !get(position, r) || r.code != Token::RightParen)
                return -1;
            break;
        case Token::UserFunction:
        case Token::Unresolved:
        case Token::VariableName: {
            n.kind = Node::Name;
            n.nameId = nameIdAt(r);
            n.functionRecord = r.code == Token::UserFunction;
            n.variableRecord = r.code == Token::VariableName;
            qint64 ahead = position;
            Record next;
            if (!get(ahead, next))
                return -1;
            if (next.code == Token::LeftParen) {
                position = ahead;
                if (!call(position, u, n))
                    return -1;
            } else if (n.functionRecord) {
                return -1;
            } else if (next.code == Token::LeftBracket) {
                position = ahead;
                n.kind = Node::Element;
                n.left = expression(position, u, 0);
                if (n.left < 0 || !get(position, r)
                    || (r.code != Token::RightBracket && r.code != Token::RightParen))
                    return -1;
            }
            value = add(u, n);
            break;
        }
        case Token::Number:
            n.kind = Node::Number;
            std::memcpy(&n.number, buffer + r.field, sizeof n.number);
            value = add(u, n);
            break;
        case Token::TrueWord:
        case Token::FalseWord:
            n.kind = Node::Boolean;
            n.number = r.code == Token::TrueWord ? 1.0 : 0.0;
            value = add(u, n);
            break;
        default:
            return -1;
        }
        // A power is left to the evaluator.
        qint64 ahead = position;
        if (!get(ahead, r) || r.code == Token::Power)
            return -1;
        if (prefix) {
            Node p;
            p.kind = prefix == Token::Minus ? Node::Negate : Node::Not;
            p.left = value;
            value = add(u, p);
        }
        return value;
    }

    // A name's parenthesised list, after its "(": an element of an array or
    // a call, as the name is bound.
    bool call(qint64 &position, Unit &u, Node &n)
    {
        std::vector<int> arguments;
        Record r;
        qint64 ahead = position;
        if (!get(ahead, r))
            return false;
        if (r.code == Token::RightParen) {
            position = ahead;
        } else {
            for (;;) {
                ahead = position;
                Record first;
                Record second;
                if (!get(ahead, first) || (isName(first.code) && !get(ahead, second)))
                    return false;
                if (isName(first.code) && (second.code == Token::Comma || second.code == Token::RightParen))
                    n.byReference = true;
                const int argument = expression(position, u, 0);
                if (argument < 0 || !get(position, r))
                    return false;
                arguments.push_back(argument);
                if (r.code == Token::Comma && int(arguments.size()) < kMaxCallArguments)
                    continue;
                if (r.code == Token::RightParen)
                    break;
                // An element read to its bracket.
                if (r.code != Token::RightBracket || arguments.size() != 1 || n.functionRecord)
                    return false;
                n.kind = Node::Element;
                n.left = argument;
                return true;
            }
        }
        n.callable = true;
        n.firstArgument = int(u.arguments.size());
        n.argumentCount = int(arguments.size());
        u.arguments.insert(u.arguments.end(), arguments.begin(), arguments.end());
        n.kind = Node::Call;
        if (arguments.size() == 1 && !n.functionRecord) {
            n.kind = Node::Element;
            n.left = arguments.front();
        }
        return true;
    }

    Macro &m;
    const char *buffer;
    qint64 length;
    std::array<qint16, 256> &classes;
    Returns returns = Returns::No;
    int nesting = 0;
};

enum class Found : quint8 { None, Variable, Reference };

// The variable a name stands for, as the token reader finds it: the current
// frame's locals, then the globals, newest first. A reference is not bound.
Found findVariable(const Macro &m, Node &n)
{
    if (m.localCount > m.frameBase) {
        const qint32 top = std::min(m.localCount, qint32(m.localStack.size())) - 1;
        for (qint32 i = top; i >= m.frameBase && i >= 0; --i) {
            const StackRecord &record = m.localStack[std::size_t(i)];
            if (record.nameId != n.nameId)
                continue;
            if (record.variable.type.code == VariableType::Reference)
                return Found::Reference;
            n.global = false;
            n.slot = i - m.frameBase;
            return Found::Variable;
        }
    }
    const qint32 top = std::min(m.globalCount, qint32(m.globalStack.size())) - 1;
    for (qint32 i = top; i >= 0; --i) {
        if (m.globalStack[std::size_t(i)].nameId == n.nameId) {
            n.global = true;
            n.slot = i;
            return Found::Variable;
        }
    }
    return Found::None;
}

// As dropLocalsTo, quicker for the scalars a compiled call leaves.
inline void dropScalarsTo(Macro &m, qint32 count)
{
    if (count < 0 || m.localCount > qint32(m.localStack.size())) {
        dropLocalsTo(m, count);
        return;
    }
    for (qint32 i = m.localCount - 1; i >= count; --i) {
        StackRecord &record = m.localStack[std::size_t(i)];
        if (!isScalar(record.variable)) {
            dropLocalsTo(m, count);
            return;
        }
        // A fresh entry is written whole when it is handed out again.
        record.nameId = 0;
        record.variable.type = VariableType::Double;
        record.variable.value.bits = 0;
        m.localCount = i;
    }
}

// The loaded C function a name with an argument list calls when no variable
// has the name, if its arguments and result are ones a compiled call passes.
bool bindFunction(Macro &m, Node &n)
{
    const SymbolTableRecord *record = userRecord(m, n.nameId);
    if (!record || record->code != Token::UserFunction || n.byReference)
        return false;
    Program *program = record->program;
    if (!program || program->plugInFunction || program->flavour != Flavour::C || program->tokens.isEmpty())
        return false;
    const qint32 kind = resultKindOf(*program);
    if (kind != VariableType::Int && kind != VariableType::Double && kind != VariableType::Bool)
        return false;
    n.kind = Node::Call;
    n.program = program;
    return true;
}

// The record a bound node stands for, while it still holds that name. Only
// for units found bound: every slot was below the counts it was bound under,
// and the stacks still hold those counts.
inline StackRecord *recordOf(Macro &m, const Node &n)
{
    StackRecord *record
        = n.global ? m.globalStack.data() + n.slot : m.localStack.data() + (qint64(m.frameBase) + n.slot);
    return record->nameId == n.nameId ? record : nullptr;
}

// The array of an Element node and its 0-based index, with the checks of the
// token path; false where the token path would report an error.
// A whole index needs no rounding.
inline qint64 indexOf(double d)
{
    return d >= 0.0 && d < 2147483647.0 && double(qint64(d)) == d ? qint64(d) : roundToInt(d);
}

bool elementOf(Macro &m, const Unit &u, const Node &n, Variable *&array, qint64 &index);

bool evaluate(Macro &m, const Unit &u, int k, Operand &out);

// The cases the evaluator below leaves to the general rules, kept out of its
// frame.
[[gnu::noinline]] bool combineGenerally(Macro &m, quint16 op, Operand &left, const Operand &right)
{
    Variable l = left.toVariable();
    Variable r = right.toVariable();
    return scalarOperators::combineQuietly(m, op, l, r) && left.take(l);
}

[[gnu::noinline]] bool elementGenerally(const Variable &array, qint64 index, Operand &out)
{
    Variable e = makeDouble(0.0);
    e.copyArrayElement(array, quint32(index));
    return out.take(e);
}

[[gnu::noinline]] bool notGenerally(Macro &m, Operand &value)
{
    qint32 i = 0;
    if (m.flavour != Flavour::C || !asCInteger(value.toVariable(), i))
        return false;
    value.setInt(i == 0 ? -1 : 0);
    return true;
}

// The operators evaluate computes in place for two doubles.
inline bool isFastDoubleOperator(quint16 op)
{
    switch (op) {
    case Token::Plus:
    case Token::Minus:
    case Token::Times:
    case Token::Less:
    case Token::Greater:
    case Token::LessOrEqual:
    case Token::GreaterOrEqual:
        return true;
    default:
        return false;
    }
}

// An operand of an operator: names and numbers without a call.
inline bool operand(Macro &m, const Unit &u, int k, Operand &out)
{
    const Node &n = u.nodes[std::size_t(k)];
    if (n.kind == Node::Number) {
        out.code = VariableType::Double;
        out.d = n.number;
        return true;
    }
    if (n.kind == Node::Name) {
        const StackRecord *record = recordOf(m, n);
        return record && out.take(record->variable);
    }
    return evaluate(m, u, k, out);
}

// The value of node k; false where the token path might report an error or
// reads a kind of value not handled here.
bool evaluate(Macro &m, const Unit &u, int k, Operand &out)
{
    const Node &n = u.nodes[std::size_t(k)];
    switch (n.kind) {
    case Node::Number:
        out.code = VariableType::Double;
        out.d = n.number;
        return true;
    case Node::Boolean:
        out.code = VariableType::Bool;
        out.b = n.number != 0.0;
        return true;
    case Node::Name: {
        const StackRecord *record = recordOf(m, n);
        return record && out.take(record->variable);
    }
    case Node::Element: {
        Variable *array = nullptr;
        qint64 index = 0;
        if (!elementOf(m, u, n, array, index))
            return false;
        if (array->type.code == VariableType::DoubleArray) {
            out.code = VariableType::Double;
            out.d = variableElements::storeData(array->value.doubleArray)[index];
            return true;
        }
        return elementGenerally(*array, index, out);
    }
    case Node::Negate:
        if (!evaluate(m, u, n.left, out))
            return false;
        if (out.code == VariableType::Int)
            out.i = variableElements::wrapNeg(out.i);
        else if (out.code == VariableType::Double)
            out.d = -out.d;
        else
            return false;
        return true;
    case Node::Not: {
        if (!evaluate(m, u, n.left, out))
            return false;
        if (out.code != VariableType::Bool)
            return notGenerally(m, out);
        out.b = !out.b;
        return true;
    }
    case Node::Binary: {
        Operand right;
        if (!operand(m, u, n.left, out) || !operand(m, u, n.right, right))
            return false;
        if (out.code == VariableType::Int && right.code == VariableType::Int) {
            // Integers wrap, as the evaluator's integer arithmetic does.
            const qint32 a = out.i;
            const qint32 b = right.i;
            switch (n.op) {
            case Token::Plus:
                out.i = variableElements::wrapAdd(a, b);
                return true;
            case Token::Minus:
                out.i = variableElements::wrapSub(a, b);
                return true;
            case Token::Times:
                out.i = variableElements::wrapMul(a, b);
                return true;
            case Token::Less:
                out.setBool(a < b);
                return true;
            case Token::Greater:
                out.setBool(a > b);
                return true;
            case Token::LessOrEqual:
                out.setBool(a <= b);
                return true;
            case Token::GreaterOrEqual:
                out.setBool(a >= b);
                return true;
            default:
                break;
            }
        } else if (out.isNumber() && right.isNumber() && isFastDoubleOperator(n.op)) {
            // A mixed pair is computed in doubles.
            if (out.code == VariableType::Int)
                out.setDouble(double(out.i));
            if (right.code == VariableType::Int)
                right.setDouble(double(right.i));
            switch (n.op) {
            case Token::Plus:
                out.d += right.d;
                return true;
            case Token::Minus:
                out.d -= right.d;
                return true;
            case Token::Times:
                out.d *= right.d;
                return true;
            case Token::Less:
                out.code = VariableType::Bool;
                out.b = out.d < right.d;
                return true;
            case Token::Greater:
                out.code = VariableType::Bool;
                out.b = out.d > right.d;
                return true;
            case Token::LessOrEqual:
                out.code = VariableType::Bool;
                out.b = out.d <= right.d;
                return true;
            case Token::GreaterOrEqual:
                out.code = VariableType::Bool;
                out.b = out.d >= right.d;
                return true;
            default:
                break;
            }
        }
        return combineGenerally(m, n.op, out, right);
    }
    case Node::Call:
        return CompiledStatements::call(m, u, n, out);
    }
    return false;
}

bool elementOf(Macro &m, const Unit &u, const Node &n, Variable *&array, qint64 &index)
{
    // The index first: a call in it may move the array.
    Operand written;
    if (!operand(m, u, n.left, written))
        return false;
    StackRecord *record = recordOf(m, n);
    if (!record)
        return false;
    Variable &v = record->variable;
    if (!isPlainArray(v) || v.dimensionCount > 1)
        return false;
    if (written.code == VariableType::Int) {
        index = written.i;
    } else if (written.code == VariableType::Double) {
        index = indexOf(written.d);
    } else {
        return false;
    }
    const qint64 count = v.type.code == VariableType::DoubleArray
        ? qint64(variableElements::storeSize(v.value.doubleArray))
        : qint64(v.size());
    if (index < 0 || index >= count)
        return false;
    array = &v; // an expression adds no variable, so the array stays where it is
    return true;
}


// ---- loops whose names keep their records and kinds ----

inline bool isNumberKind(qint32 type) { return type == VariableType::Int || type == VariableType::Double; }

inline bool isComparison(quint16 op)
{
    return op == Token::Less || op == Token::Greater || op == Token::LessOrEqual || op == Token::GreaterOrEqual;
}

// The records and kinds of a bound unit's nodes as they stand; false when
// one is not a kind a typed loop computes.
bool typeUnit(Macro &m, Unit &u, TypedUnit &t, std::vector<Guard> &guards)
{
    t.unit = &u;
    t.cells.assign(u.nodes.size(), TypedSlot {});
    for (std::size_t k = 0; k < u.nodes.size(); ++k) {
        const Node &n = u.nodes[k];
        TypedSlot &slot = t.cells[k];
        switch (n.kind) {
        case Node::Number:
            slot.type = VariableType::Double;
            break;
        case Node::Boolean:
            slot.type = VariableType::Bool;
            break;
        case Node::Name:
        case Node::Element: {
            StackRecord *record = recordOf(m, n);
            if (!record)
                return false;
            const Variable &v = record->variable;
            const qint32 kind = v.type.code;
            if (n.kind == Node::Name) {
                if (!isScalar(v))
                    return false;
                slot.type = kind;
            } else {
                if (kind != VariableType::DoubleArray || v.dimensionCount > 1 || !v.value.doubleArray
                    || !isNumberKind(t.cells[std::size_t(n.left)].type))
                    return false;
                slot.type = VariableType::Double;
            }
            slot.record = record;
            const bool written = int(k) == u.target;
            const auto same = std::find_if(guards.begin(), guards.end(),
                [record](const Guard &g) { return g.record == record; });
            if (same == guards.end())
                guards.push_back(Guard { record, n.nameId, kind, written });
            else
                same->written = same->written || written;
            break;
        }
        case Node::Negate:
            slot.type = t.cells[std::size_t(n.left)].type;
            if (!isNumberKind(slot.type))
                return false;
            break;
        case Node::Not:
            if (t.cells[std::size_t(n.left)].type != VariableType::Bool)
                return false;
            slot.type = VariableType::Bool;
            break;
        case Node::Binary: {
            const qint32 a = t.cells[std::size_t(n.left)].type;
            const qint32 b = t.cells[std::size_t(n.right)].type;
            if (!isNumberKind(a) || !isNumberKind(b))
                return false;
            if (isComparison(n.op))
                slot.type = VariableType::Bool;
            else if (n.op == Token::Plus || n.op == Token::Minus || n.op == Token::Times)
                slot.type = a == VariableType::Int && b == VariableType::Int ? VariableType::Int
                                                                             : VariableType::Double;
            else
                return false;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}


// The typed operation of an arithmetic operator or a comparison, on
// integers or on reals; -1 for another operator.
int typedOperation(quint16 op, bool ints)
{
    static constexpr std::array<std::array<int, 3>, 7> codes { {
        { Token::Plus, TypedOp::AddInt, TypedOp::AddReal },
        { Token::Minus, TypedOp::SubtractInt, TypedOp::SubtractReal },
        { Token::Times, TypedOp::MultiplyInt, TypedOp::MultiplyReal },
        { Token::Less, TypedOp::LessInt, TypedOp::LessReal },
        { Token::Greater, TypedOp::GreaterInt, TypedOp::GreaterReal },
        { Token::LessOrEqual, TypedOp::LessOrEqualInt, TypedOp::LessOrEqualReal },
        { Token::GreaterOrEqual, TypedOp::GreaterOrEqualInt, TypedOp::GreaterOrEqualReal },
    } };
    const auto found
        = std::find_if(codes.begin(), codes.end(), [op](const std::array<int, 3> &c) { return c[0] == op; });
    return found == codes.end() ? -1 : (*found)[ints ? 1 : 2];
}

// The typed unit's operations; false where one cannot be had.
bool compileTyped(TypedUnit &t)
{
    const Unit &u = *t.unit;
    const std::size_t count = u.nodes.size();
    t.ops.clear();
    t.values.assign(2 * count, Variable::Value {});
    // Kept with the unit, whose storage the next loop at this depth reuses.
    std::vector<const Variable::Value *> &source = t.sources;
    source.assign(count, nullptr);
    auto real = [&](int k) -> const Variable::Value * {
        if (t.cells[std::size_t(k)].type != VariableType::Int)
            return source[std::size_t(k)];
        // An integer operand of real arithmetic, made real first.
        TypedOp op;
        op.code = TypedOp::Real;
        op.a = source[std::size_t(k)];
        op.out = &t.values[count + std::size_t(k)];
        t.ops.push_back(op);
        return op.out;
    };
    for (std::size_t k = 0; k < count; ++k) {
        const Node &n = u.nodes[k];
        const TypedSlot &cell = t.cells[k];
        Variable::Value *out = &t.values[k];
        source[k] = out;
        TypedOp op;
        op.out = out;
        switch (n.kind) {
        case Node::Number:
            out->doubleValue = n.number;
            continue;
        case Node::Boolean:
            out->bits = 0;
            out->boolValue = n.number != 0.0;
            continue;
        case Node::Name:
            source[k] = &cell.record->variable.value;
            continue;
        case Node::Element: {
            const bool byInt = t.cells[std::size_t(n.left)].type == VariableType::Int;
            if (int(k) == u.target) {
                t.array = &cell.record->variable;
                t.index = source[std::size_t(n.left)];
                t.indexIsInt = byInt;
                continue;
            }
            op.code = byInt ? TypedOp::ElementByInt : TypedOp::ElementByReal;
            op.a = source[std::size_t(n.left)];
            op.array = &cell.record->variable;
            break;
        }
        case Node::Negate:
            op.code = cell.type == VariableType::Int ? TypedOp::NegateInt : TypedOp::NegateReal;
            op.a = source[std::size_t(n.left)];
            break;
        case Node::Not:
            op.code = TypedOp::Not;
            op.a = source[std::size_t(n.left)];
            break;
        case Node::Binary: {
            const bool ints = t.cells[std::size_t(n.left)].type == VariableType::Int
                && t.cells[std::size_t(n.right)].type == VariableType::Int;
            const int code = typedOperation(n.op, ints);
            if (code < 0)
                return false;
            op.code = TypedOp::Code(code);
            if (ints) {
                op.a = source[std::size_t(n.left)];
                op.b = source[std::size_t(n.right)];
            } else {
                op.a = real(n.left);
                op.b = real(n.right);
            }
            break;
        }
        default:
            return false;
        }
        t.ops.push_back(op);
    }
    TypedOp end;
    end.code = TypedOp::End;
    t.ops.push_back(end);
    if (u.root >= 0) {
        t.result = source[std::size_t(u.root)];
        t.resultIsInt = t.cells[std::size_t(u.root)].type == VariableType::Int;
    }
    return true;
}

// The store of an assignment a typed loop runs itself, its operations run;
// false, with nothing stored, for an index outside the array.
inline bool storeTyped(const TypedUnit &unit)
{
    switch (unit.action) {
    case TypedUnit::StepInt:
        unit.target->value.intValue = variableElements::wrapAdd(unit.target->value.intValue, unit.step);
        return true;
    case TypedUnit::StepReal:
        unit.target->value.doubleValue += unit.step;
        return true;
    case TypedUnit::SetInt:
        unit.target->value.intValue = unit.resultIsInt ? unit.result->intValue : roundToInt(unit.result->doubleValue);
        return true;
    case TypedUnit::SetReal:
        unit.target->value.doubleValue = unit.resultIsInt ? double(unit.result->intValue) : unit.result->doubleValue;
        return true;
    case TypedUnit::SetElement: {
        const qint64 at = unit.indexIsInt ? qint64(unit.index->intValue) : indexOf(unit.index->doubleValue);
        ElementStore<double> *store = unit.array->value.doubleArray;
        if (at < 0 || at >= qint64(variableElements::storeSize(store)))
            return false;
        variableElements::storeData(store)[at]
            = unit.resultIsInt ? double(unit.result->intValue) : unit.result->doubleValue;
        return true;
    }
    }
    return false;
}

// A loop's passes as one list: the condition's operations and the test,
// each statement's operations and its store, the end of a block body, and
// the way back; each operation knows the statement it is part of.
void compilePasses(const Statement &s, TypedLoop &t)
{
    std::vector<TypedOp> &passes = t.passes;
    passes.clear();
    auto add = [&passes](const TypedUnit &unit, qint32 position) {
        for (std::size_t i = 0; i + 1 < unit.ops.size(); ++i) {
            passes.push_back(unit.ops[i]);
            passes.back().position = position;
        }
    };
    add(t.condition, 0);
    TypedOp test;
    test.code = TypedOp::Test;
    test.a = t.condition.result;
    passes.push_back(test);
    const bool block = s.body->kind == Statement::Block;
    const std::size_t children = block ? s.body->children.size() : 1;
    for (std::size_t k = 0; k < t.statements.size(); ++k) {
        // The body's statements from 1, the block's end, then the steps.
        const qint32 position = qint32(k < children ? 1 + k : 1 + k + (block ? 1 : 0));
        if (block && k == children) {
            TypedOp end;
            end.code = TypedOp::BlockEnd;
            end.position = qint32(1 + children);
            passes.push_back(end);
        }
        add(t.statements[k], position);
        TypedOp store;
        store.code = TypedOp::Store;
        store.unit = &t.statements[k];
        store.position = position;
        passes.push_back(store);
    }
    if (block && t.statements.size() == children) {
        TypedOp end;
        end.code = TypedOp::BlockEnd;
        end.position = qint32(1 + children);
        passes.push_back(end);
    }
    TypedOp loop;
    loop.code = TypedOp::Loop;
    passes.push_back(loop);
}

// An assignment a typed loop runs itself: a step of a number, a number into
// a variable of its kind, a number into an element of a real array.
bool typedAssignment(const Statement &s, TypedUnit &t)
{
    const Unit &u = *t.unit;
    const TypedSlot &target = t.cells[std::size_t(u.target)];
    const bool set = s.op == Token::Assign || s.op == Token::Equal;
    if (u.nodes[std::size_t(u.target)].kind == Node::Element) {
        t.action = TypedUnit::SetElement;
        return set && isNumberKind(t.cells[std::size_t(u.root)].type);
    }
    if (!isNumberKind(target.type) || target.record->variable.reference)
        return false;
    t.target = &target.record->variable;
    const bool isInt = target.type == VariableType::Int;
    if (s.op == Token::Increment || s.op == Token::Decrement) {
        t.action = isInt ? TypedUnit::StepInt : TypedUnit::StepReal;
        t.step = s.op == Token::Increment ? 1 : -1;
        return true;
    }
    // A number into a variable of either kind, made of its kind.
    t.action = isInt ? TypedUnit::SetInt : TypedUnit::SetReal;
    return set && isNumberKind(t.cells[std::size_t(u.root)].type);
}

// ---- function bodies with their arguments' kinds fixed ----

constexpr int kMaxRegisters = 64; // of a typed body's run: its constants, then one unit's

// An argument's kind in a typed body's key, two bits each.
inline qint32 keyKind(quint32 key, int i) { return qint32((key >> (2 * i)) & 3u); }

inline bool isScalarKind(qint32 kind) { return kind >= VariableType::Int && kind <= VariableType::Bool; }

void addGuard(TypedBody &body, qint32 index, qint32 nameId, qint32 kind, bool written)
{
    for (FrameGuard &g : body.globals) {
        if (g.index == index) {
            g.written = g.written || written;
            return;
        }
    }
    body.globals.push_back(FrameGuard { index, nameId, kind, written });
}

constexpr quint16 kConstant = 0x8000; // a register of the body's constants, before they are placed

// The operations of a bound unit whose every value is a scalar of a known
// kind, added to ops; false, with nothing added, where one is not.
bool compileFrameUnit(Macro &m, TypedBody &body, const Unit &u, qint32 site, std::vector<FrameOp> &ops,
    quint16 &result, qint32 &type)
{
    const std::size_t count = u.nodes.size();
    if (u.root < 0)
        return false;
    std::vector<qint32> kinds(count, -1);
    std::vector<quint16> reg(count, 0);
    std::vector<FrameOp> unit;
    std::vector<quint16> arguments;
    quint16 next = 0;
    auto constant = [&](const Variable::Value &v) -> quint16 {
        for (std::size_t c = 0; c < body.constants.size(); ++c) {
            if (body.constants[c].bits == v.bits)
                return quint16(kConstant | c);
        }
        body.constants.push_back(v);
        return quint16(kConstant | (body.constants.size() - 1));
    };
    // The locals first: no call changes them.
    for (std::size_t k = 0; k < count; ++k) {
        const Node &n = u.nodes[k];
        if (int(k) == u.target || n.kind != Node::Name || n.global)
            continue;
        if (n.slot < 0 || n.slot >= qint32(body.names.size()))
            return false;
        kinds[k] = keyKind(body.key, n.slot);
        const auto same = std::find_if(unit.begin(), unit.end(), [&n](const FrameOp &o) { return o.slot == n.slot; });
        if (same != unit.end()) {
            reg[k] = same->out;
            continue;
        }
        FrameOp load;
        load.code = FrameOp::Local;
        load.slot = n.slot;
        load.out = next++;
        unit.push_back(load);
        reg[k] = load.out;
    }
    auto real = [&](int k) -> quint16 {
        if (kinds[std::size_t(k)] != VariableType::Int)
            return reg[std::size_t(k)];
        FrameOp op;
        op.code = FrameOp::Real;
        op.a = reg[std::size_t(k)];
        op.out = next++;
        unit.push_back(op);
        return op.out;
    };
    for (std::size_t k = 0; k < count; ++k) {
        if (int(k) == u.target)
            continue;
        const Node &n = u.nodes[k];
        FrameOp op;
        switch (n.kind) {
        case Node::Number:
        case Node::Boolean: {
            Variable::Value v {};
            v.bits = 0;
            if (n.kind == Node::Number) {
                v.doubleValue = n.number;
                kinds[k] = VariableType::Double;
            } else {
                v.boolValue = n.number != 0.0;
                kinds[k] = VariableType::Bool;
            }
            reg[k] = constant(v);
            continue;
        }
        case Node::Name: {
            if (!n.global)
                continue;
            const Variable &v = m.globalStack[std::size_t(n.slot)].variable;
            if (!isScalar(v))
                return false;
            kinds[k] = v.type.code;
            addGuard(body, n.slot, n.nameId, kinds[k], false);
            op.code = FrameOp::Global;
            op.slot = n.slot;
            break;
        }
        case Node::Negate:
            kinds[k] = kinds[std::size_t(n.left)];
            if (!isNumberKind(kinds[k]))
                return false;
            op.code = kinds[k] == VariableType::Int ? FrameOp::NegateInt : FrameOp::NegateReal;
            op.a = reg[std::size_t(n.left)];
            break;
        case Node::Not:
            if (kinds[std::size_t(n.left)] != VariableType::Bool)
                return false;
            kinds[k] = VariableType::Bool;
            op.code = FrameOp::Not;
            op.a = reg[std::size_t(n.left)];
            break;
        case Node::Binary: {
            const qint32 a = kinds[std::size_t(n.left)];
            const qint32 b = kinds[std::size_t(n.right)];
            if (!isNumberKind(a) || !isNumberKind(b))
                return false;
            const bool ints = a == VariableType::Int && b == VariableType::Int;
            const int code = typedOperation(n.op, ints);
            if (code < 0)
                return false;
            // The same operations in the same order.
            static_assert(FrameOp::Not - FrameOp::AddInt == TypedOp::Not - TypedOp::AddInt);
            op.code = FrameOp::Code(FrameOp::AddInt + (code - TypedOp::AddInt));
            kinds[k] = isComparison(n.op) ? VariableType::Bool : ints ? VariableType::Int : VariableType::Double;
            if (ints) {
                op.a = reg[std::size_t(n.left)];
                op.b = reg[std::size_t(n.right)];
            } else {
                op.a = real(n.left);
                op.b = real(n.right);
            }
            break;
        }
        case Node::Call: {
            if (!n.program || n.argumentCount > kMaxCallArguments)
                return false;
            const qint32 kind = resultKindOf(*n.program);
            if (!isScalarKind(kind))
                return false;
            op.code = FrameOp::Call;
            op.program = n.program;
            op.kind = kind;
            op.site = site;
            op.count = quint8(n.argumentCount);
            op.a = quint16(body.arguments.size() + arguments.size());
            op.key = quint32(n.argumentCount) << 16;
            for (int i = 0; i < n.argumentCount; ++i) {
                const std::size_t argument = std::size_t(u.arguments[std::size_t(n.firstArgument + i)]);
                if (!isScalarKind(kinds[argument]))
                    return false;
                op.key |= quint32(kinds[argument]) << (2 * i);
                arguments.push_back(reg[argument]);
            }
            kinds[k] = kind;
            break;
        }
        default:
            return false;
        }
        op.out = next++;
        reg[k] = op.out;
        unit.push_back(op);
    }
    if (next > kMaxRegisters / 2 || !isScalarKind(kinds[std::size_t(u.root)]))
        return false;
    result = reg[std::size_t(u.root)];
    type = kinds[std::size_t(u.root)];
    body.registers = std::max(body.registers, int(next));
    ops.insert(ops.end(), unit.begin(), unit.end());
    body.arguments.insert(body.arguments.end(), arguments.begin(), arguments.end());
    return true;
}

// The globals a typed body relies on still stand as it found them.
bool globalsHold(const Macro &m, const TypedBody &body)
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

// A typed body's frame and globals still stand as it found them.
bool frameHolds(const Macro &m, const TypedBody &body, qint32 base)
{
    const std::size_t count = body.names.size();
    if (!(signatureOf(m) == body.signature) || m.frameBase != base
        || m.localStack.size() < std::size_t(base) + count + 1)
        return false;
    const StackRecord *locals = m.localStack.data() + base;
    for (std::size_t k = 0; k < count; ++k) {
        if (locals[k].nameId != body.names[k] || locals[k].variable.type.code != keyKind(body.key, int(k))
            || locals[k].variable.reference)
            return false;
    }
    return locals[count].nameId == kResultNameId && locals[count].variable.type.code == body.resultKind
        && globalsHold(m, body);
}

// A scalar made of a function's result kind, as a return converts it.
inline Variable asResult(qint32 kind, const Operand &value)
{
    if (kind == VariableType::Int)
        return makeInt(value.code == VariableType::Int ? value.i : roundToInt(value.asDouble()));
    return kind == VariableType::Double ? makeDouble(value.asDouble()) : makeBool(value.asDouble() != 0.0);
}

// A scalar of a known kind as a variable.
inline Variable scalarOf(qint32 kind, const Variable::Value &v)
{
    return kind == VariableType::Int ? makeInt(v.intValue)
        : kind == VariableType::Double ? makeDouble(v.doubleValue)
                                       : makeBool(v.boolValue);
}

// A scalar of a known kind as an operand.
inline void setOperand(Operand &o, qint32 kind, const Variable::Value &v)
{
    o.code = kind;
    if (kind == VariableType::Int)
        o.i = v.intValue;
    else if (kind == VariableType::Double)
        o.d = v.doubleValue;
    else
        o.b = v.boolValue;
}

} // namespace
} // namespace compiled

using namespace compiled;

CompiledStatements::CompiledStatements(Macro &macro)
    : m(macro)
{ }

CompiledStatements::~CompiledStatements() = default;

bool CompiledStatements::run()
{
    if ((m.currentCode != Token::For && m.currentCode != Token::While) || m.flavour != Flavour::C
        || m.scanOnText || !m.scanStart || !m.scanEnd || m.scanPosition < m.scanStart + kRecordHead
        || m.scanPosition > m.scanEnd + 1)
        return false;
    const qint64 length = qint64(m.scanEnd - m.scanStart) + 1;
    const char *first = m.scanPosition - kRecordHead; // for and while carry no payload
    const qint64 start = first - m.scanStart;
    quint16 code = 0;
    std::memcpy(&code, first + 4, sizeof code);
    if (code != m.currentCode)
        return false;

    auto found = entries.find(first);
    bool same = false;
    if (found != entries.end()) {
        const Entry &e = found->second;
        same = start + qint64(e.bytes.size()) <= length && (e.bufferLength < 0 || e.bufferLength == length)
            && std::memcmp(e.bytes.data(), first, e.bytes.size()) == 0;
    }
    if (!same) {
        if (entries.size() >= 4096)
            entries.clear();
        Parser parser(m, m.scanStart, length, m.tokenClassCache, Parser::Returns::No);
        qint64 position = start;
        std::unique_ptr<Statement> parsed = parser.statement(position);
        Entry e;
        e.bytes.assign(first, m.scanStart + parser.furthest);
        if (parser.furthest >= length)
            e.bufferLength = length;
        e.statement = std::move(parsed);
        found = entries.insert_or_assign(first, std::move(e)).first;
    }
    // Kept alive here: a statement run through the token reader may add entries.
    const std::shared_ptr<Statement> statement = found->second.statement;
    if (!statement)
        return false;

    ++compiledRuns;
    // Its positions are in the tokens the scan is on.
    CallFrame *const outer = frame;
    frame = nullptr;
    const bool outerReturning = returning; // a text run at the poll after a return
    returning = false;
    runInner(*statement);
    if (!stopped()) {
        // Where the token path leaves the read once the condition fails.
        goTo(statement->bodyStart);
        m.SkipStatement(statement->kind == Statement::For ? quint16(Token::For) : quint16(Token::While));
    }
    frame = outer;
    returning = outerReturning;
    return true;
}

bool CompiledStatements::runBody()
{
    Program *program = m.runningProgram;
    CallPlan *plan = runningPlan(m, false);
    if (!program || !plan || m.currentCode != Token::Begin || m.flavour != Flavour::C
        || m.scanPosition < m.scanStart + kRecordHead || m.scanPosition > m.scanEnd + 1
        || plan->noDeclarationsAt != m.scanPosition - m.scanStart
        || (plan->body && plan->bodyOfFunction == m.inProcedure))
        return false;
    if (!plan->body && !plan->bodyRefused) {
        // The body from its brace, which was the last token read.
        const qint64 length = qint64(m.scanEnd - m.scanStart) + 1;
        qint64 position = m.scanPosition - m.scanStart - kRecordHead;
        quint16 code = 0;
        std::memcpy(&code, m.scanStart + position + 4, sizeof code);
        std::unique_ptr<Statement> parsed;
        if (code == Token::Begin) {
            Parser parser(m, m.scanStart, length, m.tokenClassCache,
                m.inProcedure ? Parser::Returns::Bare : Parser::Returns::Value);
            parsed = parser.statement(position);
        }
        plan->bodyOfFunction = !m.inProcedure;
        if (parsed && parsed->kind == Statement::Block)
            plan->body = std::move(parsed);
        else
            plan->bodyRefused = true;
    }
    if (!plan->body)
        return false;
    // As the token path's block: a native stack guard first.
    if (m.nativeStackExhausted())
        return true;

    ++compiledRuns;
    if (TypedBody *typed = typedBodyOfFrame(*program, *plan)) {
        const bool outerReturning = returning;
        returning = false;
        runFrame(*program, *typed, m.frameBase, true);
        returning = outerReturning;
        return true;
    }
    const std::shared_ptr<Statement> body = plan->body;
    CallFrame here;
    here.program = program;
    here.materialized = true;
    CallFrame *const outer = frame;
    frame = &here;
    const qint32 outerResult = resultEntry;
    resultEntry = -1; // found by the first return
    const bool outerReturning = returning;
    returning = false;
    runInner(*body);
    resultEntry = outerResult;
    frame = outer;
    returning = outerReturning;
    return true;
}

CallPlan *CompiledStatements::callablePlan(Program &program, int count)
{
    CallPlan *plan = program.callPlan.get();
    // The token path's first call of the function made its plan and body.
    if (!plan || !plan->body || !plan->bodyOfFunction || !plan->parametersMade || plan->count != count
        || plan->tokens.constData() != program.tokens.constData() || !m.nativeStackHasRoom())
        return nullptr;
    if (plan->namesCheckedGeneration != m.bindingGeneration) {
        // A parameter whose name reads as a procedure is reported by the token path.
        for (const qint32 id : plan->nameIds) {
            if (userRecord(m, id))
                return nullptr;
        }
        plan->namesCheckedGeneration = m.bindingGeneration;
    }
    return plan;
}

bool CompiledStatements::call(const Unit &u, const Node &n, Operand &out)
{
    CallPlan *plan = callablePlan(*n.program, n.argumentCount);
    if (!plan)
        return false;
    // The arguments by value, left to right.
    union Values {
        Values() { }
        Operand v[kMaxCallArguments];
    } values;
    quint32 key = quint32(n.argumentCount) << 16;
    for (int i = 0; i < n.argumentCount; ++i) {
        if (!evaluate(m, u, u.arguments[std::size_t(n.firstArgument + i)], values.v[i]))
            return false;
        key |= quint32(values.v[i].code) << (2 * i);
    }
    TypedBody *typed = nullptr;
    quint64 typedPlan = 0;
    const auto arguments = [&values](int i) { return values.v[i].toVariable(); };
    if (!enter(*n.program, *plan, arguments, n.argumentCount, out, key, typed, typedPlan))
        return false;
    callLog.push_back(LoggedCall { n.program, out.toVariable() });
    // The call may have changed what the caller's names stand for.
    return u.signature == signatureOf(m);
}

template<typename Arguments>
__attribute__((always_inline)) inline bool CompiledStatements::pushFrame(
    Program &program, CallPlan &plan, const Arguments &arguments, int count, Entered &e)
{
    // The frame as the token path pushes it: the arguments, then the result.
    const qint32 base = m.localCount;
    e.base = base;
    e.count = count;
    e.epoch = m.statementEpoch;
    const qint32 resultKind = resultKindOf(program);
    const Variable empty = resultKind == VariableType::Int ? makeInt(0)
        : resultKind == VariableType::Bool                 ? makeBool(false)
                                                           : makeDouble(0.0);
    if (base >= 0 && std::size_t(base) + std::size_t(count) < m.localStack.size()) {
        StackRecord *records = m.localStack.data() + base;
        if (count == 1) { // the common case, without the loop
            records[0].nameId = plan.nameIds.front();
            records[0].variable = arguments(0);
        } else {
            for (int i = 0; i < count; ++i) {
                records[i].nameId = plan.nameIds[std::size_t(i)];
                records[i].variable = arguments(i);
            }
        }
        records[count].nameId = kResultNameId;
        records[count].variable = empty;
        m.localCount = base + count + 1;
    } else {
        for (int i = 0; i <= count; ++i) {
            const qint32 index = m.IncrementLocalStackSize();
            if (index < 0) {
                dropLocalsTo(m, base);
                return false; // the token path reports it
            }
            StackRecord &record = m.localStack[std::size_t(index)];
            record.nameId = i < count ? plan.nameIds[std::size_t(i)] : kResultNameId;
            record.variable = i < count ? arguments(i) : empty;
        }
    }

    // Who runs, as the token path's call sets it.
    Program *const callerProgram = m.runningProgram;
    e.callerProgram = callerProgram;
    e.callerName = m.currentProcedureNameId;
    e.callerInProcedure = m.inProcedure;
    e.callerBase = m.frameBase;
    // A caller that runs is the newest on the list, mostly.
    e.callerListed = callerProgram && (m.activeCalls.empty() || m.activeCalls.back() != callerProgram)
        && std::find(m.activeCalls.rbegin(), m.activeCalls.rend(), callerProgram) == m.activeCalls.rend();
    if (e.callerListed)
        m.activeCalls.push_back(callerProgram);
    m.activeCalls.push_back(&program);
    m.frameBase = base;
    m.runningProgram = &program;
    m.currentProcedureNameId = program.nameId;
    m.inProcedure = false;
    return true;
}

__attribute__((always_inline)) inline bool CompiledStatements::popFrame(
    Program &program, const Entered &e, Operand &out)
{
    returning = false;
    m.activeCalls.pop_back();
    if (e.callerListed)
        m.activeCalls.pop_back();
    m.runningProgram = e.callerProgram;
    m.currentProcedureNameId = e.callerName;
    m.inProcedure = e.callerInProcedure;
    const bool failed = m.currentCode == Token::Aborted;
    if (!failed)
        m.currentCode = Token::Stray; // cycle, leave and exit end with the call
    const qint32 base = e.base;
    const int count = e.count;
    const qint32 result = base + count;
    bool taken = false;
    if (!failed && result < m.localCount) {
        Variable &entry = m.localStack[std::size_t(result)].variable;
        taken = out.take(entry);
        if (!taken) {
            // A result of another kind, for the token reader that reads the call again.
            callLog.push_back(LoggedCall { &program, entry });
            entry = Variable(VariableType::Double);
        }
    }
    if (m.statementEpoch == e.epoch && m.localCount == base + count + 1) {
        // Only compiled statements ran: the frame holds the scalars pushed,
        // each written whole when it is handed out again.
        StackRecord *records = m.localStack.data() + base;
        const auto clear = [](StackRecord &record) {
            record.nameId = 0;
            record.variable.type = VariableType::Double;
            record.variable.value.bits = 0;
        };
        if (count == 1) {
            clear(records[0]);
            clear(records[1]);
        } else {
            for (int i = 0; i <= count; ++i)
                clear(records[i]);
        }
        m.localCount = base;
    } else {
        dropScalarsTo(m, base);
    }
    m.frameBase = e.callerBase;
    return taken;
}

template<typename Arguments>
bool CompiledStatements::enter(Program &program, CallPlan &plan, const Arguments &arguments, int count, Operand &out,
    quint32 key, TypedBody *&typed, quint64 &typedPlan)
{
    Entered e;
    if (!pushFrame(program, plan, arguments, count, e))
        return false;
    if (typedPlan != plan.serial || !usable(typed)) {
        typed = typedBody(program, plan, key);
        typedPlan = plan.serial;
    }
    if (typed) {
        runFrame(program, *typed, e.base, false);
    } else {
        CallFrame here;
        here.program = &program;
        CallFrame *const outer = frame;
        frame = &here;
        const qint32 outerResult = resultEntry;
        resultEntry = e.base + count;
        runInner(*plan.body);
        resultEntry = outerResult;
        frame = outer;
        if (here.materialized)
            here.saved->giveScanBack(m);
    }
    return popFrame(program, e, out);
}

__attribute__((always_inline)) inline bool CompiledStatements::usable(TypedBody *body)
{
    // Found so under this epoch, which every change of the bindings moves;
    // a declaration moves it only with the statement it is part of.
    if (body && body->epoch == m.statementEpoch && body->signature.globals == m.globalCount)
        return true;
    // Its frame is the one just pushed, of the same size.
    if (!body || body->signature.globals != m.globalCount || body->signature.generation != m.bindingGeneration)
        return false;
    if (body->epoch != m.statementEpoch) {
        if (!globalsHold(m, *body))
            return false;
        body->epoch = m.statementEpoch;
    }
    return true;
}

TypedBody *CompiledStatements::typedBodyOfFrame(Program &program, CallPlan &plan)
{
    // A function's frame as a compiled call pushes it: its parameters, each
    // a scalar, then its result.
    const qint32 base = m.frameBase;
    const int count = plan.count;
    if (m.inProcedure || !plan.bodyOfFunction || !plan.parametersMade || base < 0 || m.localCount - base != count + 1
        || m.localStack.size() < std::size_t(m.localCount))
        return nullptr;
    const StackRecord *locals = m.localStack.data() + base;
    quint32 key = quint32(count) << 16;
    for (int i = 0; i < count; ++i) {
        const Variable &v = locals[i].variable;
        if (locals[i].nameId != plan.nameIds[std::size_t(i)] || !isScalar(v) || v.reference)
            return nullptr;
        key |= quint32(v.type.code) << (2 * i);
    }
    if (locals[count].nameId != kResultNameId || locals[count].variable.type.code != resultKindOf(program))
        return nullptr;
    return typedBody(program, plan, key);
}

TypedBody *CompiledStatements::typedBody(Program &program, CallPlan &plan, quint32 key)
{
    // The newest body made for these kinds; older ones stay, as a run of
    // theirs may still be going on.
    for (auto it = plan.typedBodies.rbegin(); it != plan.typedBodies.rend(); ++it) {
        TypedBody *found = it->get();
        if (found->key != key)
            continue;
        if (found->signature == signatureOf(m))
            return !found->refused && usable(found) ? found : nullptr;
        break;
    }
    constexpr std::size_t kMaxBodies = 16;
    if (plan.typedBodies.size() >= kMaxBodies || m.globalStack.size() < std::size_t(std::max(m.globalCount, 0))
        || m.localStack.size() < std::size_t(std::max(m.localCount, 0)))
        return nullptr;
    auto made = std::make_shared<TypedBody>();
    TypedBody &body = *made;
    body.key = key;
    body.signature = signatureOf(m);
    body.epoch = m.statementEpoch;
    body.names = plan.nameIds;
    body.resultKind = resultKindOf(program);
    compileFrame(body, *plan.body, false);
    // The constants take the first registers, each unit's the ones after.
    const int constants = int(body.constants.size());
    auto place = [constants](quint16 &r) { r = r & kConstant ? quint16(r & ~kConstant) : quint16(r + constants); };
    for (FrameOp &o : body.code) {
        place(o.out);
        place(o.a);
        place(o.b);
        if (o.code == FrameOp::Call)
            o.a = quint16(o.a - constants); // an index into the arguments, not a register
    }
    for (quint16 &r : body.arguments)
        place(r);
    body.registers += constants;
    {
        FrameOp end;
        end.code = FrameOp::End;
        body.code.push_back(end);
    }
    // The lean code: jumps to a removed Enter go to the operation after it.
    std::vector<qint32> leanIndex(body.code.size() + 1);
    for (std::size_t i = 0; i < body.code.size(); ++i) {
        leanIndex[i] = qint32(body.lean.size());
        const FrameOp &o = body.code[i];
        if (o.code == FrameOp::Enter && !o.global)
            continue;
        body.lean.push_back(o);
        body.leanToCode.push_back(qint32(i));
    }
    leanIndex[body.code.size()] = qint32(body.lean.size());
    for (FrameOp &o : body.lean) {
        o.target = leanIndex[std::size_t(o.target)];
        if (o.code == FrameOp::AfterChild || o.code == FrameOp::PollAfterChild)
            o.slot = leanIndex[std::size_t(o.slot)];
    }
    // A body none of whose statements could be typed gains nothing.
    body.refused = body.typedStatements == 0 || body.registers > kMaxRegisters;
    plan.typedBodies.push_back(std::move(made));
    return body.refused ? nullptr : &body;
}

void CompiledStatements::compileFrame(TypedBody &body, Statement &s, bool child)
{
    std::vector<FrameOp> &code = body.code;
    const std::size_t enter = code.size();
    FrameOp head;
    head.code = FrameOp::Enter;
    head.statement = &s;
    code.push_back(head);
    auto add = [&code](FrameOp::Code c, qint32 target = 0) {
        FrameOp o;
        o.code = c;
        o.target = target;
        code.push_back(o);
        return code.size() - 1;
    };
    // Where a typed run goes on when a statement with calls stops short.
    auto site = [&body, &s, &code](bool condition) {
        FrameSite f;
        f.statement = &s;
        f.condition = condition;
        f.first = qint32(code.size());
        body.sites.push_back(f);
        return qint32(body.sites.size() - 1);
    };
    bool typed = false;
    switch (s.kind) {
    case Statement::Block: {
        // As runInner's block: a stop ends it at once, a return after its poll.
        std::vector<std::size_t> after;
        for (const auto &c : s.children) {
            compileFrame(body, *c, true);
            if (c->kind != Statement::Assignment && c->kind != Statement::Return) {
                code.back().code = FrameOp::PollAfterChild; // its runChild's poll
                after.push_back(code.size() - 1);
            } else {
                after.push_back(add(FrameOp::AfterChild));
            }
        }
        const qint32 poll = qint32(code.size());
        add(FrameOp::Poll);
        for (std::size_t a : after) {
            code[a].slot = poll;
            code[a].target = qint32(code.size());
        }
        typed = true;
        break;
    }
    case Statement::If: {
        quint16 value = 0;
        qint32 kind = -1;
        const qint32 at = site(true);
        if (!bind(s.unit) || !compileFrameUnit(m, body, s.unit, at, code, value, kind)
            || kind != VariableType::Bool) {
            code.resize(enter + 1);
            body.sites.pop_back();
            break;
        }
        const std::size_t branch = add(FrameOp::Branch);
        code[branch].a = value;
        compileFrame(body, *s.body, true);
        if (s.otherwise) {
            const std::size_t jump = add(FrameOp::Jump);
            code[branch].target = qint32(code.size());
            compileFrame(body, *s.otherwise, true);
            code[jump].target = qint32(code.size());
        } else {
            code[branch].target = qint32(code.size());
        }
        body.sites[std::size_t(at)].branch = qint32(branch);
        body.sites[std::size_t(at)].exit = qint32(code.size());
        typed = true;
        break;
    }
    case Statement::Return: {
        quint16 value = 0;
        qint32 kind = -1;
        const qint32 at = site(false);
        if (s.unit.root < 0 || !bind(s.unit) || !compileFrameUnit(m, body, s.unit, at, code, value, kind)) {
            code.resize(enter + 1);
            body.sites.pop_back();
            break;
        }
        const std::size_t r = add(FrameOp::Return);
        code[r].a = value;
        code[r].kind = kind;
        body.sites[std::size_t(at)].exit = qint32(code.size());
        typed = true;
        break;
    }
    case Statement::Assignment: {
        Unit &u = s.unit;
        if (u.nodes[std::size_t(u.target)].kind != Node::Name || !bind(u))
            break;
        const Node &target = u.nodes[std::size_t(u.target)];
        qint32 kind = -1;
        if (target.global) {
            const Variable &v = m.globalStack[std::size_t(target.slot)].variable;
            if (!v.reference)
                kind = v.type.code;
        } else if (target.slot < qint32(body.names.size())) {
            kind = keyKind(body.key, target.slot);
        }
        if (!isNumberKind(kind))
            break;
        const bool isInt = kind == VariableType::Int;
        FrameOp store;
        store.global = target.global;
        store.slot = target.slot;
        if (s.op == Token::Increment || s.op == Token::Decrement) {
            store.code = isInt ? FrameOp::StepInt : FrameOp::StepReal;
            store.key = s.op == Token::Increment ? 1u : quint32(-1);
        } else if (s.op == Token::Assign || s.op == Token::Equal) {
            const qint32 at = site(false);
            if (!compileFrameUnit(m, body, u, at, code, store.a, store.kind) || !isNumberKind(store.kind)) {
                code.resize(enter + 1);
                body.sites.pop_back();
                break;
            }
            store.code = isInt ? FrameOp::SetInt : FrameOp::SetReal;
        } else {
            break;
        }
        code.push_back(store);
        if (store.code == FrameOp::SetInt || store.code == FrameOp::SetReal)
            body.sites.back().exit = qint32(code.size());
        if (target.global)
            addGuard(body, target.slot, target.nameId, kind, true);
        typed = true;
        break;
    }
    default:
        break;
    }
    if (typed && s.kind != Statement::Block)
        ++body.typedStatements;
    // Untyped, the statement always runs compiled.
    code[enter].target = qint32(code.size());
    code[enter].global = !typed;
    // As runChild: the others poll as statements.
    if (child && s.kind != Statement::Assignment && s.kind != Statement::Return)
        add(FrameOp::Poll);
}

void CompiledStatements::runFrame(Program &program, TypedBody &body, qint32 base, bool onTokens)
{
    ++typedBodyRuns;
    Variable::Value r[kMaxRegisters];
    // Mostly a few.
    const Variable::Value *constants = body.constants.data();
    switch (const std::size_t n = body.constants.size()) {
    case 3:
        r[2] = constants[2];
        [[fallthrough]];
    case 2:
        r[1] = constants[1];
        [[fallthrough]];
    case 1:
        r[0] = constants[0];
        [[fallthrough]];
    case 0:
        break;
    default:
        std::copy(constants, constants + n, r);
        break;
    }
    bool typed = true;
    quint64 epoch = m.statementEpoch;
    // The lean code while every statement runs typed; else the code whose
    // Enters run the statements compiled.
    const FrameOp *code = body.lean.data();
    const FrameOp *o = code;
    // What a statement run compiled relies on, set only around such runs.
    CallFrame here;
    here.program = &program;
    here.materialized = onTokens;
    CallFrame *const outerFrame = frame;
    const qint32 outerResult = resultEntry;
    auto compiledRun = [&](auto &&run) {
        frame = &here;
        resultEntry = base + qint32(body.names.size());
        run();
        frame = outerFrame;
        resultEntry = outerResult;
    };
    auto leaveLean = [&]() {
        if (code == body.lean.data()) {
            o = body.code.data() + body.leanToCode[std::size_t(o - code)];
            code = body.code.data();
        }
    };
    // Whether the body's kinds and bindings may still be relied on, after
    // anything that may have run a statement from the tokens.
    auto recheck = [&]() __attribute__((always_inline)) {
        if (typed && epoch != m.statementEpoch) {
            typed = frameHolds(m, body, base);
            epoch = m.statementEpoch;
            if (!typed)
                leaveLean();
        }
    };
    const StackRecord *locals = m.localStack.data() + base;
    // Each operation goes to the next by its own jump.
    static const void *const operations[] = {
        &&Local, &&Global,
        &&AddInt, &&SubtractInt, &&MultiplyInt, &&NegateInt,
        &&AddReal, &&SubtractReal, &&MultiplyReal, &&NegateReal, &&Real,
        &&LessInt, &&GreaterInt, &&LessOrEqualInt, &&GreaterOrEqualInt,
        &&LessReal, &&GreaterReal, &&LessOrEqualReal, &&GreaterOrEqualReal, &&Not,
        &&Call, &&Enter, &&Poll, &&AfterChild, &&PollAfterChild, &&Branch, &&Jump,
        &&Return, &&StepInt, &&StepReal, &&SetInt, &&SetReal, &&End,
    };
    static_assert(sizeof operations / sizeof *operations == FrameOp::End + 1);
#define NEXT() goto *operations[(++o)->code]
#define JUMP(to)                                                                                                       \
    do {                                                                                                               \
        o = code + (to);                                                                                               \
        goto *operations[o->code];                                                                                     \
    } while (false)
    goto *operations[o->code];
Local:
    r[o->out] = locals[o->slot].variable.value;
    NEXT();
Global:
    r[o->out] = m.globalStack[std::size_t(o->slot)].variable.value;
    NEXT();
AddInt:
    r[o->out].intValue = variableElements::wrapAdd(r[o->a].intValue, r[o->b].intValue);
    NEXT();
SubtractInt:
    r[o->out].intValue = variableElements::wrapSub(r[o->a].intValue, r[o->b].intValue);
    NEXT();
MultiplyInt:
    r[o->out].intValue = variableElements::wrapMul(r[o->a].intValue, r[o->b].intValue);
    NEXT();
NegateInt:
    r[o->out].intValue = variableElements::wrapNeg(r[o->a].intValue);
    NEXT();
AddReal:
    r[o->out].doubleValue = r[o->a].doubleValue + r[o->b].doubleValue;
    NEXT();
SubtractReal:
    r[o->out].doubleValue = r[o->a].doubleValue - r[o->b].doubleValue;
    NEXT();
MultiplyReal:
    r[o->out].doubleValue = r[o->a].doubleValue * r[o->b].doubleValue;
    NEXT();
NegateReal:
    r[o->out].doubleValue = -r[o->a].doubleValue;
    NEXT();
Real:
    r[o->out].doubleValue = double(r[o->a].intValue);
    NEXT();
LessInt:
    r[o->out].bits = r[o->a].intValue < r[o->b].intValue;
    NEXT();
GreaterInt:
    r[o->out].bits = r[o->a].intValue > r[o->b].intValue;
    NEXT();
LessOrEqualInt:
    r[o->out].bits = r[o->a].intValue <= r[o->b].intValue;
    NEXT();
GreaterOrEqualInt:
    r[o->out].bits = r[o->a].intValue >= r[o->b].intValue;
    NEXT();
LessReal:
    r[o->out].bits = r[o->a].doubleValue < r[o->b].doubleValue;
    NEXT();
GreaterReal:
    r[o->out].bits = r[o->a].doubleValue > r[o->b].doubleValue;
    NEXT();
LessOrEqualReal:
    r[o->out].bits = r[o->a].doubleValue <= r[o->b].doubleValue;
    NEXT();
GreaterOrEqualReal:
    r[o->out].bits = r[o->a].doubleValue >= r[o->b].doubleValue;
    NEXT();
Not:
    r[o->out].bits = !r[o->a].boolValue;
    NEXT();
Call: {
    // Nothing was logged since the statement began: its calls are logged
    // only when it stops short.
    const std::size_t mark = callLog.size();
    bool made = false;
    bool ok = false;
    Program &callee = *o->program;
    CallPlan *plan = callee.callPlan.get();
    // The plan entered last time needs only what may have changed since.
    if (!plan || plan->serial != o->calleePlan || plan->tokens.constData() != callee.tokens.constData()
        || plan->namesCheckedGeneration != m.bindingGeneration || !stackHasRoom())
        plan = callablePlan(callee, o->count);
    if (plan) {
        const quint16 *registers = body.arguments.data() + o->a;
        const auto arguments
            = [&r, registers, o](int i) { return scalarOf(keyKind(o->key, i), r[registers[std::size_t(i)]]); };
        Operand out;
        if (enter(callee, *plan, arguments, o->count, out, o->key, o->callee, o->calleePlan)) {
            if (out.code == o->kind) {
                made = true;
                if (o->kind == VariableType::Int)
                    r[o->out].intValue = out.i;
                else if (o->kind == VariableType::Double)
                    r[o->out].doubleValue = out.d;
                else
                    r[o->out].boolValue = out.b;
                locals = m.localStack.data() + base;
                // The call may have changed what names stand for: the epoch moved then.
                ok = epoch == m.statementEpoch || frameHolds(m, body, base);
                epoch = m.statementEpoch;
            } else {
                callLog.push_back(LoggedCall { o->program, out.toVariable() });
            }
        }
    }
    if (ok)
        NEXT();
    // The statement stops short: read again from its tokens, given the calls
    // made. The rest goes on from the code with every Enter.
    leaveLean();
    const FrameSite &at = body.sites[std::size_t(o->site)];
    logCalls(body, code + at.first, o + (made ? 1 : 0), r, mark);
    if (at.condition) {
        bool go = false;
        if (m.currentCode == Token::Aborted) {
            callLog.resize(mark);
            JUMP(at.exit);
        }
        at.statement->unit.state = Unit::Unbound;
        compiledRun([&] { readAgain(mark, at.statement->conditionStart, true, &go); });
        typed = frameHolds(m, body, base);
        epoch = m.statementEpoch;
        locals = m.localStack.data() + base;
        if (stopped())
            JUMP(at.exit);
        r[code[at.branch].a].bits = go;
        JUMP(at.branch);
    }
    compiledRun([&] { finishByTokens(*at.statement, mark); });
    if (at.statement->kind == Statement::Return && m.currentCode == Token::Exit)
        returning = true;
    typed = frameHolds(m, body, base);
    epoch = m.statementEpoch;
    locals = m.localStack.data() + base;
    JUMP(at.exit);
}
Enter:
    if (typed && !o->global)
        NEXT();
    compiledRun([&] { runInner(*o->statement); });
    locals = m.localStack.data() + base;
    o = code + o->target - 1;
    recheck();
    NEXT();
Poll:
    // Only a busy state asked can have run a statement.
    if (poll())
        recheck();
    NEXT();
PollAfterChild:
    // Only a busy state asked can have run a statement.
    if (poll())
        recheck();
AfterChild:
    if (stopped())
        JUMP(o->target);
    if (returning)
        JUMP(o->slot);
    NEXT();
Branch:
    if (!r[o->a].boolValue)
        JUMP(o->target);
    NEXT();
Jump:
    JUMP(o->target);
Return: {
    // As the token path converts a scalar into the result's kind.
    Variable::Value &entry = m.localStack[std::size_t(base) + body.names.size()].variable.value;
    Operand value;
    setOperand(value, o->kind, r[o->a]);
    entry = asResult(body.resultKind, value).value;
    returning = true;
    // Only a busy state asked can have run a statement.
    if (poll())
        recheck();
    NEXT();
}
StepInt:
StepReal:
SetInt:
SetReal: {
    Variable::Value &stored
        = (o->global ? m.globalStack[std::size_t(o->slot)] : m.localStack[std::size_t(base + o->slot)]).variable.value;
    const qint32 step = qint32(o->key);
    if (o->code == FrameOp::StepInt) {
        stored.intValue = variableElements::wrapAdd(stored.intValue, step);
    } else if (o->code == FrameOp::StepReal) {
        stored.doubleValue += step;
    } else {
        Operand value;
        setOperand(value, o->kind, r[o->a]);
        if (o->code == FrameOp::SetInt)
            stored.intValue = value.code == VariableType::Int ? value.i : roundToInt(value.d);
        else
            stored.doubleValue = value.asDouble();
    }
    // Only a busy state asked can have run a statement.
    if (poll())
        recheck();
    NEXT();
}
End:
#undef NEXT
#undef JUMP
    if (here.materialized && !onTokens)
        here.saved->giveScanBack(m);
}

void CompiledStatements::logCalls(
    const TypedBody &body, const FrameOp *first, const FrameOp *stop, const Variable::Value *r, std::size_t mark)
{
    // The calls made before, in their order ahead of what the last one logged.
    std::vector<LoggedCall> made;
    for (const FrameOp *o = first; o != stop; ++o) {
        if (o->code != FrameOp::Call)
            continue;
        Operand v;
        setOperand(v, o->kind, r[o->out]);
        made.push_back(LoggedCall { o->program, v.toVariable() });
    }
    (void)body;
    callLog.insert(callLog.begin() + qint64(mark), made.begin(), made.end());
}

bool CompiledStatements::replayedCall(const Program *program, Variable &result)
{
    if (replayAt >= replay.size())
        return false;
    if (replay[replayAt].program != program) {
        replay.clear();
        replayAt = 0;
        return false;
    }
    result = replay[replayAt++].result;
    return true;
}

void CompiledStatements::readAgain(std::size_t mark, qint64 start, bool asCondition, bool *result)
{
    // The calls made since mark are given back to the token reader in their order.
    std::vector<LoggedCall> outerReplay = std::move(replay);
    const std::size_t outerAt = replayAt;
    replay.assign(std::make_move_iterator(callLog.begin() + qint64(mark)),
        std::make_move_iterator(callLog.end()));
    replayAt = 0;
    callLog.resize(mark);
    goTo(start);
    if (asCondition) {
        m.GetBool(*result);
    } else {
        m.GetToken();
        m.DoStatement();
    }
    replay = std::move(outerReplay);
    replayAt = outerAt;
}

void CompiledStatements::materialize(CallFrame &f)
{
    f.saved = std::make_unique<RunState>(RunState::takenFrom(m));
    m.programText = f.program->source;
    m.tokenArray = f.program->tokens;
    m.pointScanAtTokens(m.tokenArray);
    m.flavour = f.program->flavour;
    m.currentCode = Token::Stray;
    f.materialized = true;
}

void CompiledStatements::goTo(qint64 offset)
{
    if (m.currentCode == Token::Aborted)
        return;
    if (frame && !frame->materialized)
        materialize(*frame);
    m.scanPosition = m.scanStart + offset;
    m.previousPosition = m.scanPosition;
    m.currentCode = Token::Stray;
}

inline bool CompiledStatements::bound(Unit &unit)
{
    // Nodes read the stacks by slot without a check. The stacks never
    // shrink, and held the counts when the slots were found.
    if (unit.state == Unit::Bound && unit.signature == signatureOf(m))
        return true;
    return bind(unit);
}

bool CompiledStatements::bind(Unit &unit)
{
    if (m.globalStack.size() < std::size_t(std::max(m.globalCount, 0))
        || m.localStack.size() < std::size_t(std::max(m.localCount, 0)))
        return false;
    const Signature now = signatureOf(m);
    if (unit.state == Unit::Unbound || !(unit.signature == now)) {
        unit.signature = now;
        unit.state = Unit::Bound;
        unit.hasCalls = false;
        for (Node &n : unit.nodes) {
            bool ok = true;
            if (n.callable) {
                // As the token reader reads the name: a variable, else a function.
                const Found found = n.functionRecord ? Found::None : findVariable(m, n);
                if (found == Found::Variable && n.argumentCount == 1) {
                    n.kind = Node::Element;
                    n.left = unit.arguments[std::size_t(n.firstArgument)];
                } else {
                    ok = found == Found::None && !n.variableRecord && bindFunction(m, n);
                    unit.hasCalls = unit.hasCalls || ok;
                }
            } else if (n.kind == Node::Name || n.kind == Node::Element) {
                ok = findVariable(m, n) == Found::Variable;
            }
            if (!ok) {
                unit.state = Unit::Refused;
                break;
            }
        }
    }
    return unit.state == Unit::Bound;
}

bool CompiledStatements::condition(Unit &unit, qint64 start)
{
    const std::size_t mark = callLog.size();
    if (bound(unit)) {
        Operand value;
        if (evaluate(m, unit, unit.root, value)) {
            qint32 i = 0;
            if (value.code == VariableType::Bool) {
                if (unit.hasCalls)
                    callLog.resize(mark);
                return value.b;
            }
            if (asCInteger(value.toVariable(), i)) {
                callLog.resize(mark);
                return i != 0;
            }
        }
        if (m.currentCode == Token::Aborted) {
            callLog.resize(mark);
            return false;
        }
        unit.state = Unit::Unbound; // bound again next time, in case a name moved
    }
    bool result = false;
    readAgain(mark, start, true, &result);
    return result;
}

void CompiledStatements::runChild(Statement &s)
{
    runInner(s);
    // Assignments and returns poll as they end; the others as statements.
    if (s.kind != Statement::Assignment && s.kind != Statement::Return)
        poll();
}

void CompiledStatements::runInner(Statement &s)
{
    switch (s.kind) {
    case Statement::Assignment:
        runAssignment(s);
        return;
    case Statement::Return:
        runReturn(s);
        return;
    case Statement::Block:
        for (const auto &child : s.children) {
            runChild(*child);
            if (stopped())
                return;
            if (returning)
                break;
        }
        poll();
        return;
    case Statement::For: {
        for (const auto &init : s.children) {
            runChild(*init);
            if (stopped() || returning)
                return;
        }
        if (runTypedLoop(s))
            return;
        bool go = condition(s.unit, s.conditionStart);
        while (go && !stopped()) {
            runChild(*s.body);
            if (returning)
                return;
            for (const auto &step : s.steps) {
                if (stopped())
                    return;
                runChild(*step);
            }
            if (stopped() || returning)
                return;
            go = condition(s.unit, s.conditionStart);
        }
        return;
    }
    case Statement::While:
        if (runTypedLoop(s))
            return;
        for (;;) {
            const bool go = condition(s.unit, s.conditionStart);
            if (stopped() || !go)
                return;
            runChild(*s.body);
            if (stopped() || returning)
                return;
        }
    case Statement::If: {
        const bool go = condition(s.unit, s.conditionStart);
        if (stopped())
            return;
        if (go)
            runChild(*s.body);
        else if (s.otherwise)
            runChild(*s.otherwise);
        return;
    }
    }
}

bool CompiledStatements::prepareTyped(Statement &s, TypedLoop &t)
{
    // A body of assignments, alone or in a block; steps of assignments.
    const Statement &body = *s.body;
    std::size_t count = s.steps.size();
    if (body.kind == Statement::Assignment)
        ++count;
    else if (body.kind == Statement::Block)
        count += body.children.size();
    else
        return false;
    for (const auto &child : body.children) {
        if (child->kind != Statement::Assignment)
            return false;
    }
    if (!bound(s.unit))
        return false;
    t.statements.resize(count);
    t.guards.clear();
    if (!typeUnit(m, s.unit, t.condition, t.guards)
        || t.condition.cells[std::size_t(s.unit.root)].type != VariableType::Bool || !compileTyped(t.condition))
        return false;
    std::size_t i = 0;
    auto add = [&](Statement &a) {
        TypedUnit &unit = t.statements[i++];
        return bound(a.unit) && typeUnit(m, a.unit, unit, t.guards) && typedAssignment(a, unit)
            && compileTyped(unit);
    };
    if (body.kind == Statement::Assignment) {
        if (!add(*s.body))
            return false;
    } else {
        for (const auto &child : s.body->children) {
            if (!add(*child))
                return false;
        }
    }
    for (const auto &step : s.steps) {
        if (!add(*step))
            return false;
    }
    t.signature = signatureOf(m);
    t.epoch = m.statementEpoch;
    t.frameBase = m.frameBase;
    t.globals = m.globalStack.data();
    t.locals = m.localStack.data();
    compilePasses(s, t);
    // Every unit was bound under this one signature.
    return s.unit.signature == t.signature;
}

qint32 CompiledStatements::runTypedOps(const TypedOp *first, TypedLoop &t, bool &typed, quint64 &epoch)
{
    const quint64 &now = m.statementEpoch;
    static const void *const operations[] = {
        &&AddInt, &&SubtractInt, &&MultiplyInt, &&NegateInt,
        &&AddReal, &&SubtractReal, &&MultiplyReal, &&NegateReal, &&Real,
        &&LessInt, &&GreaterInt, &&LessOrEqualInt, &&GreaterOrEqualInt,
        &&LessReal, &&GreaterReal, &&LessOrEqualReal, &&GreaterOrEqualReal, &&Not,
        &&ElementByInt, &&ElementByReal, &&End, &&Test, &&Store, &&BlockEnd, &&Loop,
    };
    static_assert(sizeof operations / sizeof *operations == TypedOp::Loop + 1);
    const TypedOp *o = first;
    // After a poll: whether the names still stand as they were.
    auto check = [&]() __attribute__((always_inline)) {
        if (epoch != now) {
            typed = stillTyped(t);
            epoch = t.epoch = now;
        }
    };
#define NEXT() goto *operations[(++o)->code]
    goto *operations[o->code];
AddInt:
    o->out->intValue = variableElements::wrapAdd(o->a->intValue, o->b->intValue);
    NEXT();
SubtractInt:
    o->out->intValue = variableElements::wrapSub(o->a->intValue, o->b->intValue);
    NEXT();
MultiplyInt:
    o->out->intValue = variableElements::wrapMul(o->a->intValue, o->b->intValue);
    NEXT();
NegateInt:
    o->out->intValue = variableElements::wrapNeg(o->a->intValue);
    NEXT();
AddReal:
    o->out->doubleValue = o->a->doubleValue + o->b->doubleValue;
    NEXT();
SubtractReal:
    o->out->doubleValue = o->a->doubleValue - o->b->doubleValue;
    NEXT();
MultiplyReal:
    o->out->doubleValue = o->a->doubleValue * o->b->doubleValue;
    NEXT();
NegateReal:
    o->out->doubleValue = -o->a->doubleValue;
    NEXT();
Real:
    o->out->doubleValue = double(o->a->intValue);
    NEXT();
LessInt:
    o->out->boolValue = o->a->intValue < o->b->intValue;
    NEXT();
GreaterInt:
    o->out->boolValue = o->a->intValue > o->b->intValue;
    NEXT();
LessOrEqualInt:
    o->out->boolValue = o->a->intValue <= o->b->intValue;
    NEXT();
GreaterOrEqualInt:
    o->out->boolValue = o->a->intValue >= o->b->intValue;
    NEXT();
LessReal:
    o->out->boolValue = o->a->doubleValue < o->b->doubleValue;
    NEXT();
GreaterReal:
    o->out->boolValue = o->a->doubleValue > o->b->doubleValue;
    NEXT();
LessOrEqualReal:
    o->out->boolValue = o->a->doubleValue <= o->b->doubleValue;
    NEXT();
GreaterOrEqualReal:
    o->out->boolValue = o->a->doubleValue >= o->b->doubleValue;
    NEXT();
Not:
    o->out->boolValue = !o->a->boolValue;
    NEXT();
ElementByInt:
ElementByReal: {
    const qint64 at = o->code == TypedOp::ElementByInt ? qint64(o->a->intValue) : indexOf(o->a->doubleValue);
    const ElementStore<double> *store = o->array->value.doubleArray;
    if (at < 0 || at >= qint64(variableElements::storeSize(store))) {
        // The statement goes on as a compiled one, which reports it.
        typed = false;
        return o->position;
    }
    o->out->doubleValue = variableElements::storeData(store)[at];
    NEXT();
}
Test:
    if (!o->a->boolValue)
        return -1;
    NEXT();
Store:
    if (!storeTyped(*o->unit)) {
        typed = false;
        return o->position;
    }
    poll();
    check();
    if (!typed || stopped())
        return o->position + 1;
    NEXT();
BlockEnd:
    // The block's poll, then the statement's.
    poll();
    check();
    poll();
    check();
    if (!typed || stopped())
        return o->position + 1;
    NEXT();
Loop:
    o = first;
    goto *operations[o->code];
End:
    return kUnitDone;
#undef NEXT
}

bool CompiledStatements::stillTyped(const TypedLoop &t) const
{
    if (!(signatureOf(m) == t.signature) || m.frameBase != t.frameBase || m.globalStack.data() != t.globals
        || m.localStack.data() != t.locals)
        return false;
    for (const Guard &g : t.guards) {
        const StackRecord *r = g.record;
        if (r->nameId != g.nameId || r->variable.type.code != g.kind)
            return false;
        if ((g.written && r->variable.reference)
            || (g.kind == VariableType::DoubleArray && r->variable.dimensionCount > 1))
            return false;
    }
    return true;
}

bool CompiledStatements::runTypedLoop(Statement &s)
{
    if (typedDepth >= typedLoops.size())
        typedLoops.push_back(std::make_unique<TypedLoop>());
    TypedLoop &t = *typedLoops[typedDepth];
    if (!prepareTyped(s, t))
        return false;
    ++typedLoopRuns;
    ++typedDepth;
    struct Depth
    {
        std::size_t &depth;
        ~Depth() { --depth; }
    } depth { typedDepth };

    // Typed until a statement, a poll or a script changes what a name stands
    // for; then as any compiled loop.
    bool typed = true;
    // Only a statement or a change from outside moves a variable.
    // (A change of the bindings moves the epoch too.)
    quint64 epoch = t.epoch;
    const quint64 &now = m.statementEpoch;
    auto check = [&]() __attribute__((always_inline)) {
        if (!typed || epoch == now)
            return;
        typed = stillTyped(t);
        epoch = t.epoch = now;
    };
    auto test = [&]() __attribute__((always_inline)) {
        if (typed) {
            if (runTypedOps(t.condition.ops.data(), t, typed, epoch) == kUnitDone)
                return t.condition.result->boolValue;
            typed = false;
        }
        return condition(s.unit, s.conditionStart);
    };
    auto run = [&](Statement &a, const TypedUnit &unit) __attribute__((always_inline)) {
        const bool done = typed
            && (unit.action == TypedUnit::StepInt || unit.action == TypedUnit::StepReal
                || runTypedOps(unit.ops.data(), t, typed, epoch) == kUnitDone)
            && storeTyped(unit);
        if (done) {
            poll();
        } else {
            typed = false;
            runAssignment(a);
        }
        check();
    };

    // Positions in a pass: 0 the test, the body's statements from 1, the
    // block's end, the steps; end goes back to the test.
    const bool block = s.body->kind == Statement::Block;
    const std::size_t children = block ? s.body->children.size() : 1;
    const std::size_t blockEnd = block ? children + 1 : 0;
    const std::size_t firstStep = children + 1 + (block ? 1 : 0);
    const std::size_t end = firstStep + s.steps.size();
    std::size_t p = 0;
    // The passes as one list while every name keeps its record and kind;
    // then, from where that stopped, statement by statement.
    const qint32 from = runTypedOps(t.passes.data(), t, typed, epoch);
    if (from < 0)
        return true;
    p = std::size_t(from);
    for (;;) {
        if (p == 0) {
            const bool go = test();
            if (!go || stopped())
                return true;
            p = 1;
        } else if (p <= children) {
            // A stop inside a block body ends the block.
            if (block && stopped()) {
                p = blockEnd;
                continue;
            }
            run(block ? *s.body->children[p - 1] : *s.body, t.statements[p - 1]);
            ++p;
        } else if (p == blockEnd) {
            // As a block run as a statement: its own poll unless it was
            // stopped, then the statement's.
            if (!stopped()) {
                poll();
                check();
            }
            poll();
            check();
            p = firstStep;
        } else if (p < end) {
            if (stopped())
                return true;
            run(*s.steps[p - firstStep], t.statements[children + (p - firstStep)]);
            ++p;
        } else {
            if (stopped())
                return true;
            p = 0;
        }
    }
}

void CompiledStatements::runAssignment(Statement &s)
{
    const std::size_t mark = callLog.size();
    if (bound(s.unit) && assign(s)) {
        if (s.unit.hasCalls)
            callLog.resize(mark);
        poll();
        return;
    }
    finishByTokens(s, mark);
}

void CompiledStatements::finishByTokens(Statement &s, std::size_t mark)
{
    // After an error nothing more runs.
    if (m.currentCode == Token::Aborted) {
        callLog.resize(mark);
        return;
    }
    // Through the token reader, from its first token; nothing was changed yet
    // but by the calls, whose results it is given.
    s.unit.state = Unit::Unbound;
    readAgain(mark, s.start, false);
}

void CompiledStatements::runReturn(Statement &s)
{
    // The result's entry, as the token path finds it; a procedure has none.
    qint32 result = m.inProcedure ? -1 : resultEntry;
    if (result >= 0 && (result >= m.localCount || m.localStack[std::size_t(result)].nameId != kResultNameId))
        result = -1;
    if (!m.inProcedure && result < 0) {
        for (qint32 i = m.frameBase; i < m.localCount; ++i) {
            if (m.localStack[std::size_t(i)].nameId == kResultNameId) {
                result = i;
                break;
            }
        }
    }
    if (result < 0 || s.unit.root < 0) {
        // A procedure's return; in a function, the token path reads the value.
        if (result >= 0) {
            s.unit.state = Unit::Unbound;
            readAgain(callLog.size(), s.start, false);
            if (m.currentCode == Token::Exit)
                returning = true;
            return;
        }
        returning = true;
        poll();
        return;
    }
    const std::size_t mark = callLog.size();
    Operand value;
    if (bound(s.unit) && evaluate(m, s.unit, s.unit.root, value) && result < m.localCount
        && m.localStack[std::size_t(result)].nameId == kResultNameId) {
        Variable &entry = m.localStack[std::size_t(result)].variable;
        const qint32 kind = entry.type.code;
        if (kind == VariableType::Int || kind == VariableType::Double || kind == VariableType::Bool) {
            // As the token path converts a scalar into the result's kind.
            entry = asResult(kind, value);
            callLog.resize(mark);
            returning = true;
            poll();
            return;
        }
    }
    finishByTokens(s, mark);
    if (m.currentCode == Token::Exit)
        returning = true;
}

bool CompiledStatements::assign(Statement &s)
{
    Unit &u = s.unit;
    const Node &target = u.nodes[std::size_t(u.target)];
    if (target.kind == Node::Element) {
        Variable *array = nullptr;
        qint64 index = 0;
        Operand value;
        if (!elementOf(m, u, target, array, index) || array->type.code == VariableType::BoolArray
            || !evaluate(m, u, u.root, value))
            return false;
        if (u.hasCalls) {
            // A call may have moved or resized the array.
            StackRecord *record = recordOf(m, target);
            if (!record || record->variable.type.code != array->type.code)
                return false;
            array = &record->variable;
            const qint64 count = array->type.code == VariableType::DoubleArray
                ? qint64(variableElements::storeSize(array->value.doubleArray))
                : qint64(array->size());
            if (index >= count || array->dimensionCount > 1)
                return false;
        }
        if (array->type.code == VariableType::DoubleArray)
            variableElements::storeData(array->value.doubleArray)[index] = value.asDouble();
        else
            array->set(unsigned(index), value.asDouble());
        return true;
    }

    StackRecord *record = recordOf(m, target);
    if (!record || !isScalar(record->variable))
        return false;
    // The common kinds in place: a number into a variable of its own kind, a
    // step of a number.
    const qint32 kind = record->variable.type.code;
    if (!record->variable.reference && (kind == VariableType::Double || kind == VariableType::Int)) {
        if (s.op == Token::Increment || s.op == Token::Decrement) {
            Variable &stored = record->variable;
            const int step = s.op == Token::Increment ? 1 : -1;
            if (kind == VariableType::Int)
                stored.value.intValue = variableElements::wrapAdd(stored.value.intValue, step);
            else
                stored.value.doubleValue += step;
            return true;
        }
        if (s.op == Token::Assign || s.op == Token::Equal) {
            Operand value;
            if (!evaluate(m, u, u.root, value))
                return false;
            if (u.hasCalls) {
                // A call may have moved the stacks.
                record = recordOf(m, target);
                if (!record || record->variable.type.code != kind || record->variable.reference)
                    return false;
            }
            Variable &stored = record->variable;
            if (value.code == kind) {
                if (kind == VariableType::Int)
                    stored.value.intValue = value.i;
                else
                    stored.value.doubleValue = value.d;
                return true;
            }
            return store(m, stored, value.toVariable());
        }
    }
    // Compound operators with a call read the old value after it.
    if (u.hasCalls)
        return false;
    return assignGenerally(s, record->variable);
}

bool CompiledStatements::assignGenerally(Statement &s, Variable &stored)
{
    Unit &u = s.unit;
    const Variable old = stored;
    Variable v;
    switch (s.op) {
    case Token::Increment:
    case Token::Decrement: {
        const int step = s.op == Token::Increment ? 1 : -1;
        if (old.type.code == VariableType::Int)
            v = makeInt(variableElements::wrapAdd(old.value.intValue, step));
        else if (old.type.code == VariableType::Bool)
            v = makeBool((old.value.boolValue ? -1 : 0) + step != 0);
        else
            v = makeDouble(old.value.doubleValue + step);
        break;
    }
    default: {
        Operand value;
        if (!evaluate(m, u, u.root, value))
            return false;
        if (s.op == Token::Assign || s.op == Token::Equal) {
            v = value.toVariable();
            break;
        }
        v = value.toVariable();
        // A value the rules refuse goes to the token path, which reports it.
        bool numeric = true;
        bool overflow = false;
        if (!scalarOperators::combineCompound(s.op, v, old, &numeric, &overflow))
            return false;
        break;
    }
    }

    return store(m, stored, v);
}

bool CompiledStatements::store(Macro &m, Variable &stored, Variable v)
{
    // The kind rules for a variable that exists; inside a procedure a value
    // of the wrong kind is an error, which the token path reports.
    bool logical = false;
    if ((m.inProcedure || m.runningProgram) && !scalarOperators::fitsStoredKind(v, stored, true, &logical))
        return false;
    scalarOperators::convertToStoredKind(v, stored);
    stored = v;
    return true;
}

bool Macro::runCompiledStatement()
{
    if ((currentCode != Token::For && currentCode != Token::While) || !CompiledStatements::enabled)
        return false;
    if (!compiledStatements)
        compiledStatements = std::make_unique<CompiledStatements>(*this);
    return compiledStatements->run();
}

bool Macro::runCompiledBody()
{
    if (currentCode != Token::Begin || flavour != Flavour::C || !CompiledStatements::enabled)
        return false;
    if (!compiledStatements)
        compiledStatements = std::make_unique<CompiledStatements>(*this);
    return compiledStatements->runBody();
}

bool Macro::replayCompiledCall(const Program *program, Variable &result)
{
    return compiledStatements && compiledStatements->replayedCall(program, result);
}
