#pragma once
// What the head of a procedure's token array reads as, remembered per
// procedure so that a call binds its arguments without reading the parameter
// list again.
//
// A plan is used only while the scan is on the very token buffer it was made
// from; it keeps that buffer alive, so a procedure tokenized again (or a new
// procedure at the same address) never meets a plan of other tokens.

#include "interpreter/Macro.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace compiled {
struct Statement;
struct TypedBody;
}

struct CallPlan
{
    static inline quint64 made = 0;
    const quint64 serial = ++made; // no other plan has it, also after this one is gone
    QByteArray tokens; // the buffer the plan was read from; shared, never changed

    // Parameter list: valid once made, for calls of exactly this many arguments.
    bool parametersMade = false;
    int count = 0;
    std::vector<qint32> nameIds; // the parameters' names, in order
    // The list ends with one more read: from this offset, after a token of this code.
    qint64 lastReadOffset = 0;
    quint16 codeBeforeLastRead = 0;

    // C: the body's opening brace is followed by no declaration when the scan
    // stands at this offset; -1 when not known.
    qint64 noDeclarationsAt = -1;

    // C: the body from its opening brace, compiled once its declarations are
    // known to be none; refused when it must be read from its tokens.
    std::shared_ptr<compiled::Statement> body;
    bool bodyRefused = false;
    bool bodyOfFunction = false; // read as a function's, whose return has a value
    // The parameters' names were found to name no procedure under this
    // binding generation.
    quint64 namesCheckedGeneration = ~quint64(0);
    // The body with the kinds of its arguments fixed, one per set of kinds
    // met; null where it was refused.
    std::vector<std::shared_ptr<compiled::TypedBody>> typedBodies;
};

// The name of a function's result entry.
constexpr qint32 kResultNameId = -1;

// The kind of a function's result entry.
inline qint32 resultKindOf(const Program &program)
{
    const qint32 kind = program.resultType;
    return kind >= VariableType::Int && kind <= VariableType::String ? kind : qint32(VariableType::Double);
}

// The user table's record of a name, or null.
inline const SymbolTableRecord *userRecord(Macro &m, qint32 nameId)
{
    const SymbolTable &table = m.userTable();
    const auto first = table.records.begin();
    const auto last = first + std::min(table.count, qint32(table.records.size()));
    const auto found = std::lower_bound(first, last, nameId,
        [](const SymbolTableRecord &record, qint32 id) { return record.nameId < id; });
    return found != last && found->nameId == nameId ? &*found : nullptr;
}

// Removes a call's local entries, the newest ones, down to count. Nothing
// refers to them any more: references point only at older entries and
// globals, and the calls that were made from this one have returned.
inline void dropLocalsTo(Macro &m, qint32 count)
{
    static const StackRecord empty;
    for (qint32 i = m.localCount - 1; i >= std::max<qint32>(count, 0); --i) {
        StackRecord &record = m.localStack[std::size_t(i)];
        const qint32 kind = record.variable.type.code;
        if (kind >= VariableType::String && kind <= VariableType::ArrayList)
            record.variable.deleteArray();
        record = empty;
        m.localCount = i;
    }
}

// The plan of the running procedure when the scan is on that procedure's own
// tokens; with make, an empty one is made for tokens that have none yet.
// Null when the scan is elsewhere (or, with make, when there is no room).
inline CallPlan *runningPlan(Macro &m, bool make)
{
    Program *program = m.runningProgram;
    if (!program || m.scanOnText || !m.scanStart || program->tokens.isEmpty()
        || m.scanStart != program->tokens.constData())
        return nullptr;
    CallPlan *plan = program->callPlan.get();
    if (plan && plan->tokens.constData() == m.scanStart)
        return plan;
    if (!make)
        return nullptr;
    try {
        program->callPlan = std::make_shared<CallPlan>();
    } catch (const std::bad_alloc &) {
        program->callPlan.reset();
        return nullptr;
    }
    program->callPlan->tokens = program->tokens;
    return program->callPlan.get();
}
