// Calls of loaded functions from compiled expressions.

#include "interpreter/CompiledStatements.h"

#include "interpreter/CallPlan.h"
#include "interpreter/CompiledCalls.h"
#include "interpreter/CompiledStatementTree.h"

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
    const auto arguments = [&values](int i) {
        const Operand &v = values.v[i];
        return v.code == VariableType::Int ? intBits(v.i) : v.code == VariableType::Bool ? boolBits(v.b) : doubleBits(v.d);
    };
    if (!enter(*n.program, *plan, arguments, n.argumentCount, out, key, typed, typedPlan))
        return false;
    callLog.push_back(LoggedCall { n.program, out.toVariable() });
    // The call may have changed what the caller's names stand for.
    return u.signature == signatureOf(m);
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
