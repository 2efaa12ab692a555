#pragma once
// The frame of a compiled call: pushed and popped as the token path's call
// does it, with the body run in between typed or compiled. Private to the
// compiled-statement files that make calls.

#include "interpreter/CompiledStatementTree.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace compiled {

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

// A scalar argument or result: its kind (Int, Double or Bool) and its value
// whole, as makeInt, makeDouble or makeBool leave it over the zeroed value.
struct ScalarBits
{
    qint32 kind;
    quint64 bits;
    Variable toVariable() const
    {
        Variable v;
        v.type = kind;
        v.value.bits = bits;
        return v;
    }
};

inline ScalarBits intBits(qint32 i) { return ScalarBits { VariableType::Int, quint64(quint32(i)) }; }
inline ScalarBits boolBits(bool b) { return ScalarBits { VariableType::Bool, quint64(b) }; }
inline ScalarBits doubleBits(double d) { return ScalarBits { VariableType::Double, std::bit_cast<quint64>(d) }; }

// As to = the scalar's variable, field by field and straight into the record:
// a scalar made aside and copied whole is written and read back once more.
__attribute__((always_inline)) inline void storeScalar(Variable &to, ScalarBits scalar)
{
    static_assert(sizeof(Variable) == 48, "every field of Variable is written here");
    to.type = scalar.kind;
    to.value.bits = scalar.bits;
    to.reference = false;
    to.dimensionCount = 1;
    std::fill(std::begin(to.dimensionSizes), std::end(to.dimensionSizes), 0);
}

} // namespace compiled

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
    const compiled::ScalarBits empty = resultKind == VariableType::Int ? compiled::intBits(0)
        : resultKind == VariableType::Bool                             ? compiled::boolBits(false)
                                                                       : compiled::doubleBits(0.0);
    if (base >= 0 && std::size_t(base) + std::size_t(count) < m.localStack.size()) {
        StackRecord *records = m.localStack.data() + base;
        if (count == 1) { // the common case, without the loop
            records[0].nameId = plan.nameIds.front();
            compiled::storeScalar(records[0].variable, arguments(0));
        } else {
            for (int i = 0; i < count; ++i) {
                records[i].nameId = plan.nameIds[std::size_t(i)];
                compiled::storeScalar(records[i].variable, arguments(i));
            }
        }
        records[count].nameId = kResultNameId;
        compiled::storeScalar(records[count].variable, empty);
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
            record.variable = (i < count ? arguments(i) : empty).toVariable();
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
    m.activeCallSerials.push_back(++m.lastCallSerial);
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
    m.activeCallSerials.pop_back();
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
        released([&] { runInner(*plan.body); });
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
