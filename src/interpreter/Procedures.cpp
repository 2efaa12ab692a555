// Procedures and parameters: calls of loaded procedures and functions with
// their arguments by value and by reference, function results and returns.
//
// A call saves the caller's text, tokens, read position and flavour, runs the
// callee's own token array over a frame of locals, and gives everything back
// on every path, also after an error.

#include "interpreter/Macro.h"

#include "data/Rounding.h"
#include "interpreter/CallPlan.h"
#include "interpreter/RunState.h"
#include "interpreter/ValueKinds.h"

#include <algorithm>
#include <cstring>

using namespace valueKinds;

namespace {

constexpr int kMaxArguments = 256;

bool aborted(const Macro &m) { return m.currentCode == Token::Aborted; }

// A value of a kind with storage got its storage object (arrays of no elements included).
bool hasStorage(const Variable &v)
{
    return v.type.code < VariableType::String || v.type.code > VariableType::ArrayList
        || v.value.bits != 0;
}

// A fresh local entry (a real 0.0 named by id 0); -1, after reporting, when
// the stack cannot grow.
qint32 pushLocal(Macro &m)
{
    // The stack hands the entry out fresh.
    const qint32 index = m.IncrementLocalStackSize();
    if (index < 0) {
        m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return -1;
    }
    return index;
}

// As SetStackVariable, straight into an entry that owns no storage (a fresh
// argument entry, a scalar result).
void storeInEntry(Macro &m, const StackLocation &entry, Variable &v)
{
    if (!entry.global && entry.index >= 0 && entry.index < m.localCount
        && std::size_t(entry.index) < m.localStack.size()) {
        Variable &old = m.localStack[std::size_t(entry.index)].variable;
        if (old.type.code < VariableType::String || old.type.code > VariableType::ArrayList) {
            old = v;
            return;
        }
    }
    m.SetStackVariable(entry, v);
}

// A string value holding text; false when it cannot be had.
bool makeString(Variable &out, const QString &text)
{
    Variable v(VariableType::String);
    if (!v.value.string)
        return false;
    *v.value.string = text;
    out = v;
    return true;
}

// Who runs before a call, and its frame.
struct CallerState
{
    Program *runningProgram = nullptr;
    qint32 currentProcedureNameId = 0;
    bool inProcedure = false;
    qint32 frameBase = 0;

    static CallerState of(const Macro &m)
    {
        return CallerState { m.runningProgram, m.currentProcedureNameId, m.inProcedure, m.frameBase };
    }
    void restoreCaller(Macro &m) const
    {
        m.runningProgram = runningProgram;
        m.currentProcedureNameId = currentProcedureNameId;
        m.inProcedure = inProcedure;
    }
};

// One call in progress. What it changes of the interpreter is given back when
// it ends, whichever way it ends.
class CallScope
{
public:
    explicit CallScope(Macro &m)
        : m(m)
        , caller(CallerState::of(m))
        , callerLocals(m.localCount)
    { }
    ~CallScope() { end(); }
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;

    // Runs the callee's tokens from here on; the caller goes on where the
    // read position now stands.
    void enter(Program *program, qint32 frameBase)
    {
        afterArguments = RunState::takenFrom(m);
        entered = true;
        // A caller that was switched to by hand (the general fitter) is on no
        // list yet; it runs as long as this call does.
        Program *callerProgram = caller.runningProgram;
        if (callerProgram
            && std::find(m.activeCalls.rbegin(), m.activeCalls.rend(), callerProgram)
                == m.activeCalls.rend()) {
            m.activeCalls.push_back(callerProgram);
            callerListed = true;
        }
        m.activeCalls.push_back(program);
        m.activeCallSerials.push_back(++m.lastCallSerial);
        m.frameBase = frameBase;
        m.runningProgram = program;
        m.flavour = program->flavour;
        m.programText = program->source;
        m.tokenArray = program->tokens;
        m.pointScanAtTokens(m.tokenArray);
        m.currentCode = Token::Stray;
    }

    // The caller's text, scan, flavour and identity come back.
    void returnToCaller()
    {
        if (returned)
            return;
        returned = true;
        if (entered) {
            afterArguments.giveScanBack(m);
            m.activeCalls.pop_back();
            m.activeCallSerials.pop_back();
            if (callerListed)
                m.activeCalls.pop_back();
        }
        caller.restoreCaller(m);
    }

    // Then its locals and frame.
    void end()
    {
        returnToCaller();
        if (ended)
            return;
        ended = true;
        dropLocalsTo(m, callerLocals);
        m.frameBase = caller.frameBase;
    }

private:
    Macro &m;
    CallerState caller; // before the arguments: who runs, and the frame
    RunState afterArguments; // the read position after the arguments
    qint32 callerLocals = 0; // local entries before the call
    bool entered = false;
    bool callerListed = false; // the caller's program was added to the running ones
    bool returned = false;
    bool ended = false;
};

// The value of the result entry, which gives up its storage to it.
Variable takeResult(Macro &m, qint32 index)
{
    if (index < 0 || index >= m.localCount)
        return makeDouble(0.0);
    Variable &entry = m.localStack[std::size_t(index)].variable;
    Variable result = entry;
    if (result.type.code >= VariableType::String && result.type.code <= VariableType::ArrayList) {
        if (result.reference) {
            if (!result.deepCopy()) {
                m.MacroError(m.message(Msg::NotEnoughMemory), true);
                return makeDouble(0.0);
            }
        } else {
            entry = Variable(VariableType::Double);
        }
    }
    return result;
}

// Pascal: the result kind written after the header's parameter list.
bool readPascalResultKind(Macro &m, qint32 resultIndex)
{
    m.GetToken();
    Variable kind;
    switch (m.currentCode) {
    case Token::Array:
        kind = Variable(VariableType::FloatArray);
        break;
    case Token::ShortType:
    case Token::IntType:
        kind = makeInt(0);
        break;
    case Token::FloatType:
    case Token::DoubleType:
        kind = makeDouble(0.0);
        break;
    case Token::BoolType:
        kind = makeBool(true);
        break;
    case Token::StringType:
        kind = Variable(VariableType::String);
        break;
    case Token::StringArrayType:
        kind = Variable(VariableType::StringArray);
        break;
    default:
        if (!aborted(m))
            m.MacroError(m.message(Msg::CTypeExpected), false);
        return false;
    }
    if (!hasStorage(kind)) {
        m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return false;
    }
    m.SetStackVariable(StackLocation { false, resultIndex }, kind);
    // The declarations that follow start with a fresh read.
    m.currentCode = Token::Stray;
    return true;
}

// Calls the current token's program, as a statement or for its value.
Variable callProgram(Macro &m, bool function)
{
    Program *program = m.foundProgram;
    if (aborted(m))
        return makeDouble(0.0);
    if (!program) {
        m.MacroError(m.message(Msg::FunctionOrProgramNameExpected), true);
        return makeDouble(0.0);
    }
    if (m.nativeStackExhausted())
        return makeDouble(0.0);

    CallScope scope(m);
    const qint32 base = m.localCount;
    m.currentProcedureNameId = program->nameId;
    m.inProcedure = !function;
    m.currentCode = Token::Stray;
    const int count = m.PushFunctionParameters();
    if (aborted(m))
        return makeDouble(0.0);
    // A call a compiled statement made already, read again with its statement.
    Variable replayed;
    if (function && m.replayCompiledCall(program, replayed)) {
        m.currentCode = Token::Stray;
        return replayed;
    }

    qint32 resultIndex = -1;
    if (function) {
        resultIndex = pushLocal(m);
        if (resultIndex < 0)
            return makeDouble(0.0);
        Variable result { VariableType(resultKindOf(*program)) };
        if (!hasStorage(result)) {
            m.MacroError(m.message(Msg::NotEnoughMemory), true);
            return makeDouble(0.0);
        }
        StackRecord &entry = m.localStack[std::size_t(resultIndex)];
        entry.nameId = kResultNameId;
        entry.variable = result;
    }

    scope.enter(program, base);
    if (!m.GetPassedParameters(count, base))
        return makeDouble(0.0);
    if (function && m.flavour == Flavour::Pascal && m.currentCode == Token::Colon
        && !readPascalResultKind(m, resultIndex))
        return makeDouble(0.0);

    m.DoDeclarations(false);
    if (!aborted(m) && !m.runCompiledBody())
        m.DoCompoundStatement();

    scope.returnToCaller();
    if (!aborted(m))
        m.currentCode = Token::Stray; // cycle, leave and exit end here
    Variable result = function ? takeResult(m, resultIndex) : makeDouble(0.0);
    scope.end();
    return result;
}

constexpr qint64 kRecordHead = 6; // a token record's source offset and code

// The code of the next token record, end-of-statement records skipped as the
// reader skips them; no payload is loaded and nothing changes. A name's record
// may read as another code, but never as punctuation or an operator, so the
// code tells whether the next token is one of those. False when only a real
// read can tell.
bool peekNextCode(const Macro &m, quint16 &code)
{
    if (m.scanOnText || !m.scanStart || !m.scanEnd || m.scanPosition < m.scanStart
        || m.scanPosition > m.scanEnd || m.currentCode == Token::Aborted)
        return false;
    const qint64 length = qint64(m.scanEnd - m.scanStart) + 1;
    qint64 position = m.scanPosition - m.scanStart;
    for (;;) {
        if (position + kRecordHead > length)
            return false;
        std::memcpy(&code, m.scanStart + position + 4, sizeof code);
        if (code != Token::EndOfStatement)
            break;
        position += kRecordHead;
        if (position >= length)
            return false;
    }
    return code != Token::Aborted && code != Token::EndOfText && code <= Token::Default;
}

// What reading the next token and putting it back leaves of the read state,
// which peekNextCode does not touch.
void markPeek(Macro &m)
{
    m.previousPosition = m.scanPosition;
    m.previousCode = m.currentCode;
}

bool isParameterTypeWord(quint16 code)
{
    return (code >= Token::ShortType && code <= Token::StringType) || code == Token::StringArrayType
        || code == Token::SeriesType || code == Token::ScaledShortType || code == Token::Array
        || code == Token::Var || code == Token::Colon || code == Token::Comma;
}

// ---- the parameter list ----

// The running procedure's plan when the scan stands where a call starts
// reading it: at the first token, fresh.
CallPlan *planAtStart(Macro &m)
{
    if (m.currentCode != Token::Stray || m.scanPosition != m.scanStart)
        return nullptr;
    return runningPlan(m, true);
}

// What reading a parameter list saw, for a plan of it.
struct ParameterTrace
{
    bool on = false; // a plan is being made
    bool cacheable = true; // nothing was read that depends on more than the tokens
    std::vector<qint32> nameIds;
    qint64 lastReadOffset = 0;
    quint16 codeBeforeLastRead = 0;
};

// Notes where the list's last read starts; the reads before it are the plan's.
void noteLastRead(Macro &m, ParameterTrace &trace)
{
    if (!trace.on)
        return;
    trace.lastReadOffset = m.scanPosition - m.scanStart;
    trace.codeBeforeLastRead = m.currentCode;
}

// Reads the callee's parameter list and names the pushed entries after it.
bool readPassedParameters(Macro &m, int count, int base, ParameterTrace &trace)
{
    noteLastRead(m, trace);
    m.GetToken();
    if (count == 0) {
        if (m.currentCode != Token::LeftParen)
            return m.currentCode != Token::Aborted; // no list: the token starts the body
        m.GetToken();
        if (m.currentCode == Token::Void)
            m.GetToken();
        if (m.currentCode != Token::RightParen) {
            if (m.currentCode != Token::Aborted)
                m.MacroError(Macro::tr("No parameters were expected"), true);
            return false;
        }
        noteLastRead(m, trace);
        m.GetToken();
        return m.currentCode != Token::Aborted;
    }

    if (m.currentCode != Token::LeftParen) {
        if (m.currentCode != Token::Aborted)
            m.MacroError(m.message(Msg::TooManyParameters), true);
        return false;
    }
    int bound = 0;
    for (;;) {
        m.GetToken();
        const quint16 c = m.currentCode;
        if (c == Token::Aborted)
            return false;
        if (isParameterTypeWord(c))
            continue;
        if (c != Token::Unresolved && c != Token::VariableName)
            break;
        if (bound >= count) {
            m.MacroError(m.message(Msg::TooFewParameters), true);
            return false;
        }
        const qint32 index = base + bound;
        if (index >= 0 && index < m.localCount)
            m.localStack[std::size_t(index)].nameId = m.currentNameId;
        if (trace.on)
            trace.nameIds.push_back(m.currentNameId);
        ++bound;
        if (m.flavour == Flavour::C) {
            m.GetToken();
            if (m.currentCode != Token::LeftBracket) {
                m.PutTokenBack();
                continue;
            }
            m.GetToken();
            if (m.currentCode == Token::RightBracket)
                continue;
            // A size is an expression, read anew on every call.
            trace.cacheable = false;
            m.PutTokenBack();
            int size = 0;
            m.GetInt(size);
            if (m.currentCode == Token::Aborted)
                return false;
            if (size < 0) {
                m.MacroError(m.message(Msg::NegativeArraySize), true);
                return false;
            }
            m.GetRightArrayParen();
            if (m.currentCode == Token::Aborted)
                return false;
        }
    }
    if (bound < count) {
        m.MacroError(m.message(Msg::TooManyParameters), true);
        return false;
    }
    if (m.currentCode != Token::RightParen) {
        m.MacroError(m.message(Msg::RightArrayParenExpected), false);
        return false;
    }
    noteLastRead(m, trace);
    m.GetToken();
    return m.currentCode != Token::Aborted;
}

// Names the pushed entries as the plan says and makes the list's last read;
// false, with nothing changed, when a parameter's name now reads as a
// procedure, which the full read reports.
bool replayParameters(Macro &m, const CallPlan &plan, int base)
{
    for (const qint32 id : plan.nameIds) {
        if (userRecord(m, id))
            return false;
    }
    for (int i = 0; i < plan.count; ++i) {
        const qint32 index = base + i;
        if (index >= 0 && index < m.localCount)
            m.localStack[std::size_t(index)].nameId = plan.nameIds[std::size_t(i)];
    }
    m.scanPosition = m.scanStart + plan.lastReadOffset;
    m.currentCode = plan.codeBeforeLastRead;
    m.GetToken();
    return true;
}

} // namespace

void Macro::DoVoidFunction()
{
    if (foundProgram && foundProgram->plugInFunction) {
        DoPluginFunction();
        return;
    }
    callProgram(*this, false);
}

Variable Macro::DoUserFunction()
{
    if (foundProgram && foundProgram->plugInFunction) {
        if (currentCode != Token::Aborted)
            MacroError(message(Msg::FunctionOrProgramNameExpected), true);
        return makeDouble(0.0);
    }
    return callProgram(*this, true);
}

bool Macro::isRunning(const Program *program) const
{
    return program
        && (program == runningProgram
            || std::find(activeCalls.begin(), activeCalls.end(), program) != activeCalls.end());
}

// ---- arguments ----

int Macro::PushFunctionParameters()
{
    if (currentCode == Token::Aborted)
        return 0;
    const qint32 before = localCount;
    GetToken();
    if (currentCode != Token::LeftParen) {
        PutTokenBack();
        return 0;
    }
    quint16 next = 0;
    if (peekNextCode(*this, next) && next != Token::RightParen) {
        markPeek(*this);
    } else {
        GetToken();
        if (currentCode == Token::RightParen)
            return 0;
        PutTokenBack();
    }

    int count = 0;
    for (;;) {
        if (pushLocal(*this) < 0)
            break;
        ++count;
        GetNextParameter();
        if (currentCode == Token::Aborted)
            break;
        GetToken();
        if (currentCode == Token::Comma)
            continue;
        if (currentCode == Token::RightParen) {
            if (count <= kMaxArguments)
                return count;
            MacroError(message(Msg::TooManyParameters), true);
        } else if (currentCode != Token::Aborted) {
            MacroError(message(Msg::RightArrayParenExpected), false);
        }
        break;
    }
    dropLocalsTo(*this, before);
    return 0;
}

void Macro::GetNextParameter()
{
    if (currentCode == Token::Aborted || localCount <= 0)
        return;
    const StackLocation entry { false, localCount - 1 };
    const char *start = scanPosition;
    const quint16 codeBefore = currentCode;
    // Back to before the argument, for the readers that read it themselves.
    auto rewind = [&] {
        scanPosition = start;
        previousPosition = start;
        currentCode = codeBefore;
        previousCode = codeBefore;
    };

    GetToken();
    const quint16 code = currentCode;
    if (code == Token::Aborted)
        return;
    const bool isStringVariable = code == Token::VariableName
        && (currentValue.type.code == VariableType::String
            || currentValue.type.code == VariableType::StringArray);

    if (code == Token::VariableName || code == Token::Unresolved) {
        const StackLocation location = currentLocation;
        const qint32 nameId = currentNameId;
        quint16 next = 0;
        if (peekNextCode(*this, next))
            markPeek(*this);
        else
            next = GetNextToken();
        if (next == Token::Comma || next == Token::RightParen) {
            // A bare name: the callee works on the caller's variable.
            StackLocation target = location;
            if (code == Token::Unresolved) {
                if (declarationsRequired) {
                    MacroError(message(Msg::NumericVariableExpected), false);
                    return;
                }
                currentNameId = nameId;
                AddToGlobalStack(VariableType::Double, 0);
                if (currentCode == Token::Aborted)
                    return;
                target = currentLocation;
            }
            Variable reference;
            makeReferenceVariable(reference, target);
            SetStackVariable(entry, reference);
            return;
        }
        currentNameId = nameId;
        currentLocation = location;
    }

    if (code == Token::StringLiteral || code == Token::BuiltInStringFunction || isStringVariable) {
        rewind();
        QString text;
        GetString(text);
        if (currentCode == Token::Aborted)
            return;
        Variable v;
        if (!makeString(v, text)) {
            MacroError(message(Msg::NotEnoughMemory), true);
            return;
        }
        SetStackVariable(entry, v);
        return;
    }

    switch (code) {
    case Token::LeftParen:
    case Token::Number:
    case Token::Minus:
    case Token::Not:
    case Token::TrueWord:
    case Token::FalseWord:
    case Token::VariableName:
    case Token::UserFunction:
    case Token::BuiltInNumericFunction:
    case Token::DataArray:
    case Token::AxisValue: {
        rewind();
        Variable v = GetExpression();
        if (currentCode == Token::Aborted) {
            v.deleteArray();
            return;
        }
        // By value: the callee gets its own copy of borrowed storage.
        if (v.reference && !v.deepCopy()) {
            assignmentError(message(Msg::NotEnoughMemory), v);
            return;
        }
        storeInEntry(*this, entry, v);
        return;
    }
    default:
        MacroError(message(Msg::NumericOrStringExpressionExpected), false);
        return;
    }
}

bool Macro::GetPassedParameters(int count, int base)
{
    if (currentCode == Token::Aborted)
        return false;
    CallPlan *plan = planAtStart(*this);
    if (plan && plan->parametersMade && plan->count == count && replayParameters(*this, *plan, base))
        return currentCode != Token::Aborted;

    ParameterTrace trace;
    trace.on = plan != nullptr;
    const bool passed = readPassedParameters(*this, count, base, trace);
    if (passed && trace.on && trace.cacheable && currentCode != Token::Aborted) {
        plan->parametersMade = true;
        plan->count = count;
        plan->nameIds = std::move(trace.nameIds);
        plan->lastReadOffset = trace.lastReadOffset;
        plan->codeBeforeLastRead = trace.codeBeforeLastRead;
    }
    return passed;
}

// ---- results ----

bool Macro::DoFunctionAssignment()
{
    if (currentCode == Token::Aborted || inProcedure || currentProcedureNameId == 0
        || currentNameId != currentProcedureNameId)
        return false;

    // The peek may load the next token's name; the call needs this one's.
    // Not an assignment: the statement is an expression that calls the
    // function again, so the name must stay the token to put back.
    const char *const namePosition = previousPosition;
    const quint16 codeBeforeName = previousCode;
    Program *const program = foundProgram;
    const qint32 nameId = currentNameId;
    const quint16 builtInId = currentBuiltInId;
    const qint32 recordIndex = currentBuiltInRecordIndex;
    const quint16 code = currentCode;
    quint16 next = 0;
    if (peekNextCode(*this, next))
        markPeek(*this);
    else
        next = GetNextToken();
    if (next != Token::Assign && next != Token::Equal) {
        foundProgram = program;
        currentNameId = nameId;
        currentBuiltInId = builtInId;
        currentBuiltInRecordIndex = recordIndex;
        currentCode = code;
        previousPosition = namePosition;
        previousCode = codeBeforeName;
        return false;
    }

    currentNameId = kResultNameId;
    LookupLocalVariable();
    if (currentCode != Token::VariableName) {
        foundProgram = program;
        currentNameId = nameId;
        currentBuiltInId = builtInId;
        currentBuiltInRecordIndex = recordIndex;
        currentCode = code;
        previousPosition = namePosition;
        previousCode = codeBeforeName;
        return false;
    }
    DoAssignment();
    return true;
}

void Macro::DoReturn()
{
    if (currentCode == Token::Aborted)
        return;
    qint32 result = -1;
    if (!inProcedure) {
        for (qint32 i = frameBase; i < localCount; ++i) {
            if (localStack[std::size_t(i)].nameId == kResultNameId) {
                result = i;
                break;
            }
        }
    }
    if (result < 0) {
        currentCode = Token::Exit;
        return;
    }

    Variable v = GetExpression();
    if (currentCode == Token::Aborted) {
        v.deleteArray();
        return;
    }
    const StackLocation location { false, result };
    const qint32 kind = localStack[std::size_t(result)].variable.type.code;
    const double x = isScalar(v) ? scalarAsDouble(v) : 0.0;
    switch (kind) {
    case VariableType::Int:
        v.deleteArray();
        SetStackIntValue(location, roundToInt(x));
        break;
    case VariableType::Double: {
        v.deleteArray();
        Variable real = makeDouble(x);
        storeInEntry(*this, location, real);
        break;
    }
    case VariableType::Bool:
        v.deleteArray();
        SetStackBoolValue(location, x != 0.0);
        break;
    default:
        // A string (or array) result takes a value of its own kind.
        if (kind == VariableType::String && v.type.code != VariableType::String) {
            assignmentError(message(Msg::StringExpressionExpected), v);
            return;
        }
        if (v.reference && !v.deepCopy()) {
            assignmentError(message(Msg::NotEnoughMemory), v);
            return;
        }
        SetStackVariable(location, v);
        break;
    }
    currentCode = Token::Exit;
}
