// Loops whose names keep their records and kinds: the test, the body and the
// steps run as one list of typed operations.

#include "interpreter/CompiledStatements.h"

#include "data/VariableElements.h"
#include "interpreter/CompiledStatementTree.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

namespace compiled {

namespace {

// Runs a loop of simple assignments as a flat list of operations instead of walking its statements
// on each pass. prepareTyped binds the condition, body and steps, settles the kind of every node
// and builds the list, whose operands point straight into the variables' records. runTypedLoop
// hands it to runTypedOps, which goes round until the condition fails, a stop is seen or typed
// work no longer fits, and answers with a position from which runTypedLoop goes on statement by
// statement. The pointers hold only while records keep their place and kind, so stillTyped checks
// them again once the statement epoch has moved.
constexpr qint32 kUnitDone = -2; // a typed unit's operations ran to their end

// The records and kinds of a bound unit's nodes as they stand; false when
// one is not a kind a typed loop computes.
bool typeUnit(Macro &m, Unit &u, TypedUnit &t, std::vector<Guard> &guards)
{
    t.unit = &u;
    t.cells.assign(u.nodes.size(), TypedSlot {});
    // A node looks back at the cells of its operands, so the list must hold operands before the
    // node that uses them; the one forward walk depends on it.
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
                // Only a one-dimensional real array with a store qualifies, indexed by a number.
                // The index's range is not looked at here, as it may change with each pass; the
                // operations test it when they run.
                if (kind != VariableType::DoubleArray || v.dimensionCount > 1 || !v.value.doubleArray
                    || !isNumberKind(t.cells[std::size_t(n.left)].type))
                    return false;
                slot.type = VariableType::Double;
            }
            slot.record = record;
            const bool written = int(k) == u.target;
            // One guard per record, however often the name occurs. In i = i + 1 the target and the
            // operand share a guard, which counts as written whichever of the two comes first. For
            // an element the guard keeps the array's kind, while the cell holds Double.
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
            // A comparison that typedOperation has no code for still gets its kind here;
            // compileTyped is what turns it down.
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

} // namespace

// Looks up the operation for a token in its integer or real form: Token::Less with ints false
// gives LessReal. A token outside the table gives -1, which callers must test before casting to a
// code.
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

namespace {

// The typed unit's operations; false where one cannot be had.
bool compileTyped(TypedUnit &t)
{
    const Unit &u = *t.unit;
    const std::size_t count = u.nodes.size();
    t.ops.clear();
    // Two slots per node: the first half holds results, the second half integers made real. With 5
    // nodes, node 3 has its result in values[3] and its conversion in values[8]. The operations
    // keep pointers into this storage, so it must not be resized after this.
    t.values.assign(2 * count, Variable::Value {});
    // Kept with the unit, whose storage the next loop at this depth reuses.
    std::vector<const Variable::Value *> &source = t.sources;
    source.assign(count, nullptr);
    // Gives the place to read operand k as a real. For an Int it first appends the conversion, so
    // it must be called before the operation that uses the value is pushed. For r = i + 0.5 with i
    // Int and r Double the list becomes Real, AddReal, End.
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
        // Constants are written once, now, and need no operation in the passes.
        case Node::Number:
            out->doubleValue = n.number;
            continue;
        case Node::Boolean:
            out->bits = 0;
            out->boolValue = n.number != 0.0;
            continue;
        case Node::Name:
            // A name is read in place, without a load, so each pass sees the value the variable
            // has at that moment. This is also why a moved record makes the whole list unusable.
            source[k] = &cell.record->variable.value;
            continue;
        case Node::Element: {
            const bool byInt = t.cells[std::size_t(n.left)].type == VariableType::Int;
            // The element assigned to is not read. Its array and index are kept for the store,
            // which checks the range once the value has been computed.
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
                // Each call may append a conversion, and both must stand before the arithmetic
                // that is pushed below.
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
    // Ends the unit when its operations are run on their own; compilePasses leaves it out when it
    // joins units into one list.
    TypedOp end;
    end.code = TypedOp::End;
    t.ops.push_back(end);
    // A unit may have no root, and then result is left as it was; the step actions do not read it.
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
        // Widened to 64 bits so that a negative index stays negative for the test below. With a
        // store of 10 elements, 0 to 9 pass, while -1 and 10 give false before anything is
        // written.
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

// The unit's last operation makes its value of the target's kind, which
// the store would copy unchanged.
bool writesTargetKind(const TypedOp &last, const TypedUnit &unit)
{
    // The last operation need not make the result: in a[i + 1] = x it may compute the index while
    // the result is read straight from x.
    if (last.out != unit.result)
        return false;
    switch (last.code) {
    case TypedOp::AddInt:
    case TypedOp::SubtractInt:
    case TypedOp::MultiplyInt:
    case TypedOp::NegateInt:
        // Both the value and the target must be Int. An Int value for a real variable still needs
        // the conversion in the store, and an element has no address to write to until its index
        // has been checked.
        return unit.action == TypedUnit::SetInt && unit.resultIsInt;
    case TypedOp::AddReal:
    case TypedOp::SubtractReal:
    case TypedOp::MultiplyReal:
    case TypedOp::NegateReal:
    case TypedOp::ElementByInt:
    case TypedOp::ElementByReal:
        return unit.action == TypedUnit::SetReal && !unit.resultIsInt;
    default:
        return false;
    }
}

// A loop's passes as one list: the condition's operations and the test,
// each statement's operations and its store, the end of a block body, and
// the way back; each operation knows the statement it is part of.
void compilePasses(const Statement &s, TypedLoop &t)
{
    std::vector<TypedOp> &passes = t.passes;
    passes.clear();
    auto add = [&passes](const TypedUnit &unit, qint32 position) {
        // Stops one short to drop the unit's End, which would otherwise leave the list in the
        // middle of a pass. The operations are copied, so changes made to them here leave the
        // unit's own list as it was.
        for (std::size_t i = 0; i + 1 < unit.ops.size(); ++i) {
            passes.push_back(unit.ops[i]);
            passes.back().position = position;
        }
    };
    add(t.condition, 0);
    static_assert(TypedOp::TestGreaterOrEqualReal - TypedOp::TestLessInt
        == TypedOp::GreaterOrEqualReal - TypedOp::LessInt);
    // The codes map by their offset, so both groups must list the comparisons in the same order;
    // the assertion above compares only their spans. The unit's own list keeps the plain
    // comparison, because runTypedLoop reads the condition's value after running it.
    if (!passes.empty() && passes.back().out == t.condition.result && passes.back().code >= TypedOp::LessInt
        && passes.back().code <= TypedOp::GreaterOrEqualReal) {
        // The condition's comparison tests its own value.
        passes.back().code = TypedOp::Code(TypedOp::TestLessInt + (passes.back().code - TypedOp::LessInt));
    } else {
        // Reached when the condition is a bare Bool name or constant, or ends in an operation such
        // as Not; its value is then tested separately.
        TypedOp test;
        test.code = TypedOp::Test;
        test.a = t.condition.result;
        passes.push_back(test);
    }
    const bool block = s.body->kind == Statement::Block;
    const std::size_t children = block ? s.body->children.size() : 1;
    for (std::size_t k = 0; k < t.statements.size(); ++k) {
        // The body's statements from 1, the block's end, then the steps.
        const qint32 position = qint32(k < children ? 1 + k : 1 + k + (block ? 1 : 0));
        // The first step has been reached, so the block's end goes in ahead of it. A block without
        // steps never gets here and has its end added after the loop.
        if (block && k == children) {
            TypedOp end;
            end.code = TypedOp::BlockEnd;
            end.position = qint32(1 + children);
            passes.push_back(end);
        }
        const std::size_t first = passes.size();
        add(t.statements[k], position);
        // The scalar actions' stores in the actions' order.
        static_assert(TypedOp::StoreStepReal - TypedOp::StoreStepInt == TypedUnit::StepReal - TypedUnit::StepInt
            && TypedOp::StoreSetInt - TypedOp::StoreStepInt == TypedUnit::SetInt - TypedUnit::StepInt
            && TypedOp::StoreSetReal - TypedOp::StoreStepInt == TypedUnit::SetReal - TypedUnit::StepInt);
        const TypedUnit &unit = t.statements[k];
        const TypedUnit::Action action = unit.action;
        TypedOp store;
        store.code = action == TypedUnit::SetElement ? TypedOp::Store
                                                     : TypedOp::Code(TypedOp::StoreStepInt + (action - TypedUnit::StepInt));
        // The last operation reads its operands before it writes, so in x = y * x + 1 it may write
        // x directly. Only this copy is redirected; the unit's own operations still write to their
        // value slot, from which storeTyped copies.
        if (passes.size() > first && writesTargetKind(passes.back(), unit)) {
            // The value's last operation writes the variable itself, as the
            // store would have written it.
            passes.back().out = &unit.target->value;
            // The value is already in place, but the operation stays in the list because it
            // carries the poll due after each statement.
            store.code = TypedOp::Stored;
        }
        // Points into t.statements, which must keep its size while the passes are in use.
        store.unit = &t.statements[k];
        store.position = position;
        passes.push_back(store);
    }
    // No steps followed, so the block's end has not been added yet. This covers an empty block
    // too.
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
        // set is tested first because a step has no right side, and its root may then be negative
        // and no index into the cells.
        return set && isNumberKind(t.cells[std::size_t(u.root)].type);
    }
    // The operations write into the record's own value, which is not enough for a reference, so
    // such a target is refused; stillTyped watches for a variable that becomes one later.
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

} // namespace
} // namespace compiled

// Builds everything the typed run needs and runs no statement of the loop. On false, t may be half
// filled and must not be run; the next call fills it again. The loop is accepted as a whole: one
// part that cannot be typed refuses all of it.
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
    // Sized before any unit is filled, as references and pointers to its entries are taken from
    // here on.
    t.statements.resize(count);
    t.guards.clear();
    if (!typeUnit(m, s.unit, t.condition, t.guards)
        || t.condition.cells[std::size_t(s.unit.root)].type != VariableType::Bool || !compileTyped(t.condition))
        return false;
    std::size_t i = 0;
    // The order matters: typeUnit needs the bound nodes, typedAssignment the kinds typeUnit found,
    // and compileTyped the same cells. The body's statements are added before the steps, the order
    // compilePasses and runTypedLoop index them in.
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
    // Taken after the last unit is bound. The condition was bound first, so if binding a later
    // unit changed the signature, the comparison at the end fails and the loop is refused.
    t.signature = signatureOf(m);
    t.epoch = m.statementEpoch;
    t.frameBase = m.frameBase;
    // Remembered because guards and operations point into these stacks: if either is reallocated,
    // those pointers no longer lead to the records.
    t.globals = m.globalStack.data();
    t.locals = m.localStack.data();
    compilePasses(s, t);
    // Every unit was bound under this one signature.
    return s.unit.signature == t.signature;
}

// Runs operations from first and answers where it stopped: kUnitDone at a unit's End, -1 when the
// condition failed, otherwise the position to go on from. A statement that could not be completed
// gives its own position, to be run again; one that was stored gives the next. typed is false when
// the rest must run as compiled statements.
qint32 CompiledStatements::runTypedOps(const TypedOp *first, TypedLoop &t, bool &typed, quint64 &epoch)
{
    const quint64 &now = m.statementEpoch;
    // Indexed by TypedOp's code, so the labels must stand in the order of that enumeration. The
    // assertion below catches a missing entry but not two that are swapped.
    static const void *const operations[] = {
        &&AddInt, &&SubtractInt, &&MultiplyInt, &&NegateInt,
        &&AddReal, &&SubtractReal, &&MultiplyReal, &&NegateReal, &&Real,
        &&LessInt, &&GreaterInt, &&LessOrEqualInt, &&GreaterOrEqualInt,
        &&LessReal, &&GreaterReal, &&LessOrEqualReal, &&GreaterOrEqualReal, &&Not,
        &&ElementByInt, &&ElementByReal, &&End, &&Test, &&Store, &&BlockEnd, &&Loop,
        &&StoreStepInt, &&StoreStepReal, &&StoreSetInt, &&StoreSetReal, &&Stored,
        &&TestLessInt, &&TestGreaterInt, &&TestLessOrEqualInt, &&TestGreaterOrEqualInt,
        &&TestLessReal, &&TestGreaterReal, &&TestLessOrEqualReal, &&TestGreaterOrEqualReal,
    };
    static_assert(sizeof operations / sizeof *operations == TypedOp::TestGreaterOrEqualReal + 1);
    const TypedOp *o = first;
    // After a poll: whether the names still stand as they were.
    auto check = [&]() __attribute__((always_inline)) {
        // The new epoch is taken over even when the names no longer hold; typed then carries the
        // answer and the caller leaves the list.
        if (epoch != now) {
            typed = stillTyped(t);
            epoch = t.epoch = now;
        }
    };
    // The polls the busy state lets pass, counted off here: while only
    // these operations run nothing else polls, and a poll that passes
    // changes nothing. Given back around every poll made and at the end.
    struct Polls
    {
        BusyState *busy = nullptr;
        int count = 0;
        const bool *stop = nullptr;
        void take(Macro &m, bool runGoesOn)
        {
            static constexpr bool none = false;
            // When the run is already stopping nothing is taken, the count stays 0 and the next
            // poll is a real one.
            busy = runGoesOn ? m.busyStateHook : nullptr;
            stop = busy ? &busy->stopRecord() : &none;
            if (runGoesOn && (!busy || busy == &BusyState::headless())) {
                // The headless state's polls do nothing.
                busy = nullptr;
                // Without a busy state to ask, polls are passed over until the count runs out; a
                // real one is then made and the count is filled again.
                count = std::numeric_limits<int>::max();
                return;
            }
            count = busy ? busy->takePollsToSkip() : 0;
        }
        void giveBack()
        {
            if (busy)
                busy->givePollsBack(count);
            busy = nullptr;
            count = 0;
        }
        __attribute__((always_inline)) bool pass()
        {
            // A raised stop ends the skipping even with polls left, so the caller makes a real
            // poll and looks at stopped().
            if (count <= 0 || *stop)
                return false;
            --count;
            return true;
        }
        // Every return from the operations gives the unused polls back through here.
        ~Polls() { giveBack(); }
    } polls;
    polls.take(m, !stopped());
    auto pollHere = [&]() {
        // The count goes back first so that the poll sees the true number. It is taken anew
        // afterwards because the poll may have brought a stop, and the names are checked last
        // because it may also have changed the bindings.
        polls.giveBack();
        poll();
        polls.take(m, !stopped());
        check();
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
    // The two codes differ only in how the index is read; a real one goes through indexOf.
    const qint64 at = o->code == TypedOp::ElementByInt ? qint64(o->a->intValue) : indexOf(o->a->doubleValue);
    const ElementStore<double> *store = o->array->value.doubleArray;
    if (at < 0 || at >= qint64(variableElements::storeSize(store))) {
        // The statement goes on as a compiled one, which reports it.
        typed = false;
        // The statement's store comes after its reads, so nothing of it has been written and it
        // can start over from its own position.
        return o->position;
    }
    o->out->doubleValue = variableElements::storeData(store)[at];
    NEXT();
}
Test:
    // Leaves the loop for good: runTypedLoop takes a negative answer as its normal end.
    if (!o->a->boolValue)
        return -1;
    NEXT();
#define TEST(comparison)                                                                                               \
    if (!(comparison))                                                                                                 \
        return -1;                                                                                                     \
    NEXT();
TestLessInt:
    TEST(o->a->intValue < o->b->intValue)
TestGreaterInt:
    TEST(o->a->intValue > o->b->intValue)
TestLessOrEqualInt:
    TEST(o->a->intValue <= o->b->intValue)
TestGreaterOrEqualInt:
    TEST(o->a->intValue >= o->b->intValue)
TestLessReal:
    TEST(o->a->doubleValue < o->b->doubleValue)
TestGreaterReal:
    TEST(o->a->doubleValue > o->b->doubleValue)
TestLessOrEqualReal:
    TEST(o->a->doubleValue <= o->b->doubleValue)
TestGreaterOrEqualReal:
    TEST(o->a->doubleValue >= o->b->doubleValue)
#undef TEST
StoreStepInt: {
    const TypedUnit &unit = *o->unit;
    unit.target->value.intValue = variableElements::wrapAdd(unit.target->value.intValue, unit.step);
    goto Stored;
}
StoreStepReal: {
    const TypedUnit &unit = *o->unit;
    unit.target->value.doubleValue += unit.step;
    goto Stored;
}
StoreSetInt: {
    const TypedUnit &unit = *o->unit;
    unit.target->value.intValue = unit.resultIsInt ? unit.result->intValue : roundToInt(unit.result->doubleValue);
    goto Stored;
}
StoreSetReal: {
    const TypedUnit &unit = *o->unit;
    unit.target->value.doubleValue = unit.resultIsInt ? double(unit.result->intValue) : unit.result->doubleValue;
    goto Stored;
}
Store:
    if (!storeTyped(*o->unit)) {
        typed = false;
        return o->position;
    }
// Each store ends here with one poll. The statement is done by now, so leaving gives the next
// position: after the step at 4 in the example of compilePasses that is 5, the end of the pass.
Stored:
    if (polls.pass())
        NEXT();
    pollHere();
    if (!typed || stopped())
        return o->position + 1;
    NEXT();
BlockEnd:
    // The block's poll, then the statement's.
    if (!polls.pass())
        pollHere();
    // Two polls, as in runTypedLoop's handling of the block's end. Stopping between them would
    // lose the second, so typed and stopped() are looked at only after both.
    if (!polls.pass())
        pollHere();
    if (!typed || stopped())
        return o->position + 1;
    NEXT();
Loop:
    // first is the start of the passes here, so this goes back to the condition's operations.
    o = first;
    goto *operations[o->code];
End:
    return kUnitDone;
#undef NEXT
}

bool CompiledStatements::stillTyped(const TypedLoop &t) const
{
    // The stacks are compared before any guard is read: the guards hold pointers into them, and
    // after a reallocation reading one would touch freed memory.
    if (!(signatureOf(m) == t.signature) || m.frameBase != t.frameBase || m.globalStack.data() != t.globals
        || m.localStack.data() != t.locals)
        return false;
    // A record may have been given to another name or have changed its kind. A new value of the
    // same kind is no reason to stop, as the operations read values in place.
    for (const Guard &g : t.guards) {
        const StackRecord *r = g.record;
        if (r->nameId != g.nameId || r->variable.type.code != g.kind)
            return false;
        // A reference is refused only for a record the loop writes. An array must still have one
        // dimension, since its elements are reached by a single index.
        if ((g.written && r->variable.reference)
            || (g.kind == VariableType::DoubleArray && r->variable.dimensionCount > 1))
            return false;
    }
    return true;
}

// False means the loop could not be prepared and none of it has run, so the caller still has to
// run it. True means it has run to its end or to a stop, whether typed throughout or not.
bool CompiledStatements::runTypedLoop(Statement &s)
{
    // One TypedLoop for each depth of nesting, kept and reused by later loops. They are held by
    // pointer, so adding one for an inner loop does not move the one an outer loop is running
    // from.
    if (typedDepth >= typedLoops.size())
        typedLoops.push_back(std::make_unique<TypedLoop>());
    TypedLoop &t = *typedLoops[typedDepth];
    if (!prepareTyped(s, t))
        return false;
    ++typedLoopRuns;
    // Raised before anything runs, so that a typed loop started from within this one takes the
    // next entry instead of overwriting this one.
    ++typedDepth;
    struct Depth
    {
        std::size_t &depth;
        // Lowers the depth again on every return below.
        ~Depth() { --depth; }
    } depth { typedDepth };

    // Typed until a statement, a poll or a script changes what a name stands
    // for; then as any compiled loop.
    bool typed = true;
    // Only a statement or a change from outside moves a variable.
    // (A change of the bindings moves the epoch too.)
    quint64 epoch = t.epoch;
    // A reference, so each comparison sees the epoch as it stands after a statement or poll.
    const quint64 &now = m.statementEpoch;
    auto check = [&]() __attribute__((always_inline)) {
        // Once typed is false it is not tried again here; the rest of the loop runs as compiled
        // statements.
        if (!typed || epoch == now)
            return;
        typed = stillTyped(t);
        epoch = t.epoch = now;
    };
    auto test = [&]() __attribute__((always_inline)) {
        if (typed) {
            // Uses the condition's own list, whose comparison still writes its result, unlike the
            // fused test in the passes. If an element read fails, the whole condition is evaluated
            // again below.
            if (runTypedOps(t.condition.ops.data(), t, typed, epoch) == kUnitDone)
                return t.condition.result->boolValue;
            typed = false;
        }
        return condition(s.unit, s.conditionStart);
    };
    auto run = [&](Statement &a, const TypedUnit &unit) __attribute__((always_inline)) {
        // A step has nothing to compute and goes straight to its store. If an operation or the
        // store fails, nothing has been written, so runAssignment can run the whole statement
        // without doing any of it twice.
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
    // 0 for a lone body, which never matches below because position 0 is taken by the test first.
    // With a block of two statements and one step, blockEnd is 3, firstStep 4 and end 5.
    const std::size_t blockEnd = block ? children + 1 : 0;
    const std::size_t firstStep = children + 1 + (block ? 1 : 0);
    const std::size_t end = firstStep + s.steps.size();
    std::size_t p = 0;
    // The passes as one list while every name keeps its record and kind;
    // then, from where that stopped, statement by statement.
    const qint32 from = runTypedOps(t.passes.data(), t, typed, epoch);
    // The condition failed within the passes, so the loop is finished.
    if (from < 0)
        return true;
    // From here the positions count as compilePasses gave them out, so the loop goes on exactly
    // where the operations left off.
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
            // Statement p sits at index p - 1, because position 0 belongs to the test.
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
            // Looked at before each step, so a stop raised in the body leaves the steps undone.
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
