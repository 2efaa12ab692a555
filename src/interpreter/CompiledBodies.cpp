// Function bodies with their arguments' kinds fixed: the statements and
// expressions of a body as one list of typed operations.

#include "interpreter/CompiledStatements.h"

#include "data/VariableElements.h"
#include "interpreter/BusyState.h"
#include "interpreter/CallPlan.h"
#include "interpreter/CompiledCalls.h"
#include "interpreter/CompiledStatementTree.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace compiled {

namespace {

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

// The polls a return of the lean code makes, its own included, on its way
// to the body's end, with nothing stopped and nothing else run between
// them; noted in the return (count 1, slot the polls, target the end).
void noteReturnPolls(const std::vector<FrameOp> &lean, FrameOp &ret)
{
    int polls = 1;
    std::size_t at = std::size_t(&ret - lean.data()) + 1;
    for (std::size_t steps = 0; at < lean.size() && steps < lean.size(); ++steps) {
        const FrameOp &o = lean[at];
        switch (o.code) {
        case FrameOp::Poll:
            ++polls;
            ++at;
            break;
        case FrameOp::PollAfterChild:
            ++polls;
            at = std::size_t(o.slot); // as AfterChild, while returning
            break;
        case FrameOp::AfterChild:
            at = std::size_t(o.slot);
            break;
        case FrameOp::Jump:
            at = std::size_t(o.target);
            break;
        case FrameOp::End:
            ret.count = 1;
            ret.slot = polls;
            ret.target = qint32(at);
            return;
        default:
            return; // something else runs on the way
        }
    }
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

// A scalar of a known kind as a variable's kind and value.
inline ScalarBits scalarBitsOf(qint32 kind, const Variable::Value &v)
{
    return kind == VariableType::Int ? intBits(v.intValue)
        : kind == VariableType::Double ? doubleBits(v.doubleValue)
                                       : boolBits(v.boolValue);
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

// A typed body's constants into the first of its registers.
__attribute__((always_inline)) inline void placeConstants(const TypedBody &body, Variable::Value *r)
{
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
}

// A call's result of the operation's kind into its register.
inline void setRegister(Variable::Value &to, qint32 kind, const Operand &v)
{
    if (kind == VariableType::Int)
        to.intValue = v.i;
    else if (kind == VariableType::Double)
        to.doubleValue = v.d;
    else
        to.boolValue = v.b;
}

// A step or a set of a typed variable, without its poll.
__attribute__((always_inline)) inline void storeTyped(Macro &m, const FrameOp &o, const Variable::Value *r, qint32 base)
{
    Variable::Value &stored
        = (o.global ? m.globalStack[std::size_t(o.slot)] : m.localStack[std::size_t(base + o.slot)]).variable.value;
    const qint32 step = qint32(o.key);
    if (o.code == FrameOp::StepInt) {
        stored.intValue = variableElements::wrapAdd(stored.intValue, step);
    } else if (o.code == FrameOp::StepReal) {
        stored.doubleValue += step;
    } else {
        Operand value;
        setOperand(value, o.kind, r[o.a]);
        if (o.code == FrameOp::SetInt)
            stored.intValue = value.code == VariableType::Int ? value.i : roundToInt(value.d);
        else
            stored.doubleValue = value.asDouble();
    }
}

} // namespace
} // namespace compiled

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
    for (FrameOp &o : body.lean) {
        if (o.code == FrameOp::Return)
            noteReturnPolls(body.lean, o);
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

void CompiledStatements::holdPolls()
{
    static constexpr bool none = false;
    BusyState *busy = m.busyStateHook;
    heldPolls.held = true;
    if (!busy || busy == headless) {
        // The headless state's polls do nothing.
        heldPolls.busy = nullptr;
        heldPolls.count = std::numeric_limits<int>::max();
        heldPolls.stop = &none;
        return;
    }
    heldPolls.busy = busy;
    heldPolls.count = busy->takePollsToSkip();
    heldPolls.stop = &busy->stopRecord();
}

bool CompiledStatements::pollReleased()
{
    bool asked = false;
    released([&] { asked = poll(); });
    return asked;
}

// Each operation goes to the next by its own jump, through the table of
// the runner that runs it; enter names its label for an untyped statement.
#define OPERATION_TABLE(enter)                                                                                         \
    static const void *const operations[] = {                                                                          \
        &&Local, &&Global,                                                                                             \
        &&AddInt, &&SubtractInt, &&MultiplyInt, &&NegateInt,                                                           \
        &&AddReal, &&SubtractReal, &&MultiplyReal, &&NegateReal, &&Real,                                               \
        &&LessInt, &&GreaterInt, &&LessOrEqualInt, &&GreaterOrEqualInt,                                                \
        &&LessReal, &&GreaterReal, &&LessOrEqualReal, &&GreaterOrEqualReal, &&Not,                                     \
        &&Call, &&enter, &&Poll, &&AfterChild, &&PollAfterChild, &&Branch, &&Jump,                                     \
        &&Return, &&StepInt, &&StepReal, &&SetInt, &&SetReal, &&End,                                                   \
    };                                                                                                                 \
    static_assert(sizeof operations / sizeof *operations == FrameOp::End + 1)
#define NEXT() goto *operations[(++o)->code]
#define JUMP(to)                                                                                                       \
    do {                                                                                                               \
        o = code + (to);                                                                                               \
        goto *operations[o->code];                                                                                     \
    } while (false)

// The operations on registers and variables alone, as both runners run them
// (with their own NEXT, r, o, locals and m).
#define REGISTER_OPERATIONS \
Local: \
    r[o->out] = locals[o->slot].variable.value; \
    NEXT(); \
Global: \
    r[o->out] = m.globalStack[std::size_t(o->slot)].variable.value; \
    NEXT(); \
AddInt: \
    r[o->out].intValue = variableElements::wrapAdd(r[o->a].intValue, r[o->b].intValue); \
    NEXT(); \
SubtractInt: \
    r[o->out].intValue = variableElements::wrapSub(r[o->a].intValue, r[o->b].intValue); \
    NEXT(); \
MultiplyInt: \
    r[o->out].intValue = variableElements::wrapMul(r[o->a].intValue, r[o->b].intValue); \
    NEXT(); \
NegateInt: \
    r[o->out].intValue = variableElements::wrapNeg(r[o->a].intValue); \
    NEXT(); \
AddReal: \
    r[o->out].doubleValue = r[o->a].doubleValue + r[o->b].doubleValue; \
    NEXT(); \
SubtractReal: \
    r[o->out].doubleValue = r[o->a].doubleValue - r[o->b].doubleValue; \
    NEXT(); \
MultiplyReal: \
    r[o->out].doubleValue = r[o->a].doubleValue * r[o->b].doubleValue; \
    NEXT(); \
NegateReal: \
    r[o->out].doubleValue = -r[o->a].doubleValue; \
    NEXT(); \
Real: \
    r[o->out].doubleValue = double(r[o->a].intValue); \
    NEXT(); \
LessInt: \
    r[o->out].bits = r[o->a].intValue < r[o->b].intValue; \
    NEXT(); \
GreaterInt: \
    r[o->out].bits = r[o->a].intValue > r[o->b].intValue; \
    NEXT(); \
LessOrEqualInt: \
    r[o->out].bits = r[o->a].intValue <= r[o->b].intValue; \
    NEXT(); \
GreaterOrEqualInt: \
    r[o->out].bits = r[o->a].intValue >= r[o->b].intValue; \
    NEXT(); \
LessReal: \
    r[o->out].bits = r[o->a].doubleValue < r[o->b].doubleValue; \
    NEXT(); \
GreaterReal: \
    r[o->out].bits = r[o->a].doubleValue > r[o->b].doubleValue; \
    NEXT(); \
LessOrEqualReal: \
    r[o->out].bits = r[o->a].doubleValue <= r[o->b].doubleValue; \
    NEXT(); \
GreaterOrEqualReal: \
    r[o->out].bits = r[o->a].doubleValue >= r[o->b].doubleValue; \
    NEXT(); \
Not: \
    r[o->out].bits = !r[o->a].boolValue; \
    NEXT();

void CompiledStatements::runFrame(
    Program &program, TypedBody &body, qint32 base, bool onTokens, Variable::Value *registers, const LeanStop *from)
{
    if (!from)
        ++typedBodyRuns;
    // The outermost typed body holds the polls until it ends.
    struct Holder
    {
        CompiledStatements &c;
        const bool holds = !c.heldPolls.held;
        ~Holder()
        {
            if (holds)
                c.releasePolls();
        }
    } holder { *this };
    if (holder.holds)
        holdPolls();
    Variable::Value own[kMaxRegisters];
    Variable::Value *const r = registers ? registers : own;
    if (!registers)
        placeConstants(body, r);
    bool typed = true;
    quint64 epoch = from ? from->epoch : m.statementEpoch;
    // A call's place in the call log, its result, and whether it came back.
    std::size_t callMark = 0;
    Operand callOut;
    bool callTaken = false;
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
        released(run);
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
    OPERATION_TABLE(Enter);
    {
        // The quick run first, unless this goes on after one.
        LeanStop quick;
        if (!from) {
            if (runLean(body, base, r, quick)) {
                o = &body.lean.back(); // its End
                goto *operations[o->code];
            }
            from = &quick;
        }
        o = from->at;
        epoch = from->epoch;
        if (from->called) {
            callMark = from->mark;
            callTaken = from->taken;
            callOut = from->out;
            goto CallReturned;
        }
    }
    goto *operations[o->code];
    REGISTER_OPERATIONS
Call: {
    // Nothing was logged since the statement began: its calls are logged
    // only when it stops short.
    callMark = callLog.size();
    callTaken = false;
    Program &callee = *o->program;
    CallPlan *plan = callee.callPlan.get();
    // The plan entered last time needs only what may have changed since.
    if (!plan || plan->serial != o->calleePlan || plan->tokens.constData() != callee.tokens.constData()
        || plan->namesCheckedGeneration != m.bindingGeneration || !stackHasRoom())
        plan = callablePlan(callee, o->count);
    if (plan) {
        const quint16 *registers = body.arguments.data() + o->a;
        const auto arguments
            = [&r, registers, o](int i) { return scalarBitsOf(keyKind(o->key, i), r[registers[std::size_t(i)]]); };
        callTaken = enter(callee, *plan, arguments, o->count, callOut, o->key, o->callee, o->calleePlan);
    }
}
CallReturned: {
    const std::size_t mark = callMark;
    bool made = false;
    bool ok = false;
    if (callTaken) {
        if (callOut.code == o->kind) {
            made = true;
            setRegister(r[o->out], o->kind, callOut);
            locals = m.localStack.data() + base;
            // The call may have changed what names stand for: the epoch moved then.
            ok = epoch == m.statementEpoch || frameHolds(m, body, base);
            epoch = m.statementEpoch;
        } else {
            callLog.push_back(LoggedCall { o->program, callOut.toVariable() });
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
    if (heldPoll())
        recheck();
    NEXT();
PollAfterChild:
    // Only a busy state asked can have run a statement.
    if (heldPoll())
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
    entry = resultValue(body.resultKind, value);
    returning = true;
    // The polls on the way to the end at once, when all of them pass.
    if (o->count && heldPolls.count >= o->slot && !*heldPolls.stop && m.currentCode != Token::Aborted) {
        heldPolls.count -= o->slot;
        JUMP(o->target);
    }
    // Only a busy state asked can have run a statement.
    if (heldPoll())
        recheck();
    NEXT();
}
StepInt:
StepReal:
SetInt:
SetReal: {
    storeTyped(m, *o, r, base);
    // Only a busy state asked can have run a statement.
    if (heldPoll())
        recheck();
    NEXT();
}
End:
    if (here.materialized && !onTokens)
        here.saved->giveScanBack(m);
}

bool CompiledStatements::runLean(TypedBody &body, qint32 base, Variable::Value *r, LeanStop &stop)
{
    const quint64 epoch = m.statementEpoch;
    const StackRecord *locals = m.localStack.data() + base;
    const FrameOp *const code = body.lean.data();
    const FrameOp *o = code;
    // A poll the held polls let pass, with nothing stopped.
    const auto passes = [this](int polls) __attribute__((always_inline)) {
        return heldPolls.count >= polls && !*heldPolls.stop && m.currentCode != Token::Aborted;
    };
    OPERATION_TABLE(Full);
    goto *operations[o->code];
    REGISTER_OPERATIONS
Call: {
    // Only a typed body entered before, still right for its kinds and
    // bindings; anything else is left to the full run from this call.
    Program &callee = *o->program;
    CallPlan *const plan = callee.callPlan.get();
    if (!plan || plan->serial != o->calleePlan || plan->tokens.constData() != callee.tokens.constData()
        || plan->namesCheckedGeneration != m.bindingGeneration || !stackHasRoom() || !usable(o->callee))
        goto Full;
    const std::size_t mark = callLog.size();
    const quint16 *registers = body.arguments.data() + o->a;
    const auto arguments
        = [r, registers, o](int i) { return scalarBitsOf(keyKind(o->key, i), r[registers[std::size_t(i)]]); };
    Entered e;
    if (!pushFrame(callee, *plan, arguments, o->count, e))
        goto Full;
    TypedBody &next = *o->callee;
    Variable::Value calleeRegisters[kMaxRegisters];
    placeConstants(next, calleeRegisters);
    ++typedBodyRuns;
    LeanStop inner;
    if (!runLean(next, e.base, calleeRegisters, inner))
        runFrame(callee, next, e.base, false, calleeRegisters, &inner);
    Operand out;
    const bool taken = popFrame(callee, e, out);
    locals = m.localStack.data() + base;
    if (taken && out.code == o->kind && epoch == m.statementEpoch) {
        setRegister(r[o->out], o->kind, out);
        NEXT();
    }
    stop = LeanStop { o, epoch, true, taken, mark, out };
    return false;
}
Poll:
    if (!passes(1))
        goto Full;
    --heldPolls.count;
    NEXT();
PollAfterChild:
    if (!passes(1))
        goto Full;
    --heldPolls.count;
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
    // The polls on the way to the end at once, when all of them pass.
    if (!o->count || !passes(o->slot))
        goto Full;
    Operand value;
    setOperand(value, o->kind, r[o->a]);
    m.localStack[std::size_t(base) + body.names.size()].variable.value = resultValue(body.resultKind, value);
    returning = true;
    heldPolls.count -= o->slot;
    JUMP(o->target);
}
StepInt:
StepReal:
SetInt:
SetReal: {
    if (!passes(1))
        goto Full;
    storeTyped(m, *o, r, base);
    --heldPolls.count;
    NEXT();
}
End:
    return true;
Full:
    stop = LeanStop { o, epoch, false, false, 0, Operand() };
    return false;
}
#undef REGISTER_OPERATIONS
#undef OPERATION_TABLE
#undef NEXT
#undef JUMP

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
