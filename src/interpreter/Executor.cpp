// Statement executor: runs the token array one statement at a time, with the
// control structures of the four flavours, skips code that is not taken by its
// structure, and polls for a user abort after every statement.
//
// A statement leaves its own last token as the current token; the next read
// starts the following statement. Loops restart by moving the read position
// back to a remembered point.

#include "interpreter/Macro.h"

#include "interpreter/BusyState.h"

#include <sys/resource.h>

#include <algorithm>

namespace {

// These codes double as statements and as signals. DoStatement leaves them current, blocks return
// at once when they see one, and the enclosing loop or switch acts on it. Loops clear Cycle and
// Leave but pass Exit outwards.
bool isLoopControl(quint16 c) { return c == Token::Cycle || c == Token::Leave || c == Token::Exit; }

bool endsRun(quint16 c) { return c == Token::EndOfText || c == Token::Aborted; }

// In these two a Begin token opens a block and End closes it. In the other flavours a block starts
// with its first statement and runs to End, Until, Else or Next.
bool hasBlocks(int flavour) { return flavour == Flavour::Pascal || flavour == Flavour::C; }

// Moves the read position back to a remembered point; the next read starts there.
void goTo(Macro &m, const char *position)
{
    if (m.currentCode == Token::Aborted)
        return; // after an error the scan lies on the text
    m.scanPosition = position;
    m.previousPosition = position;
    // The old code may be a Cycle, a Leave or a block end that belonged to the place just left.
    // Stray keeps it from being acted on at the new position.
    m.currentCode = Token::Stray;
}

void poll(Macro &m)
{
    // Aborted is tested first, so a run that has already stopped is not polled again. An abort
    // overwrites whatever code the statement left, a loop control included, so callers must test
    // for Aborted after a statement.
    if (m.currentCode != Token::Aborted && m.busy().poll())
        m.currentCode = Token::Aborted;
}

// Reads the next token and reports message at it unless it is code.
bool expect(Macro &m, quint16 code, Msg message)
{
    if (m.currentCode == Token::Aborted)
        return false;
    m.GetToken();
    if (m.currentCode == code)
        return true;
    // When the read itself ended in Aborted, that state is passed on without a second message.
    if (m.currentCode != Token::Aborted)
        m.MacroError(m.message(message), false);
    return false;
}

// ---- skipping by structure ----

bool isBinaryOperator(quint16 c)
{
    // The range tests rely on the order of the Token codes. A code inserted between Plus and
    // IntegerDivide, or between Modulo and And, would count as a binary operator here.
    return (c >= Token::Plus && c <= Token::IntegerDivide) || c == Token::ShiftLeft
        || c == Token::ShiftRight || (c >= Token::Modulo && c <= Token::And) || c == Token::BitAnd
        || c == Token::BitOr;
}

bool opensBracket(quint16 c) { return c == Token::LeftParen || c == Token::LeftBracket; }

// Round and square brackets share one depth count in the skipping code, so the kind of bracket is
// not matched.
bool closesBracket(quint16 c) { return c == Token::RightParen || c == Token::RightBracket; }

// From an opening bracket, reads raw tokens to the bracket that closes it.
void skipBalanced(Macro &m)
{
    // The opening bracket has already been read, hence 1. For "(a(1)+2)" the depth goes 1, 2, 1, 0
    // and the last bracket is left current.
    int depth = 1;
    while (depth > 0) {
        m.GetRawToken();
        const quint16 c = m.currentCode;
        if (endsRun(c))
            return;
        if (opensBracket(c))
            ++depth;
        else if (closesBracket(c))
            --depth;
    }
}

// Reads the tokens of one expression without evaluating it, as the evaluator
// would read them: operands (bracketed, or a name with its indexes or
// arguments) joined by binary operators.
void skipExpression(Macro &m)
{
    // One pass takes one operand and the operator after it. In "a[i+1] * -b" the first pass reads
    // a, skips to the closing bracket and takes the star; the second reads the minus and b, finds
    // no operator ahead and stops with b current.
    for (;;) {
        m.GetToken();
        while (m.currentCode == Token::Minus || m.currentCode == Token::Not)
            m.GetToken();
        if (endsRun(m.currentCode))
            return;
        if (m.currentCode == Token::LeftParen) {
            skipBalanced(m);
        } else {
            // The next token is looked at before it is taken, so a name without brackets stays
            // current. The loop allows several groups in a row, as in "f(1)[2]".
            while (opensBracket(m.GetNextToken())) {
                m.GetToken();
                skipBalanced(m);
                if (endsRun(m.currentCode))
                    return;
            }
        }
        // skipBalanced can run into the end of the text, so that is tested before looking ahead.
        if (endsRun(m.currentCode) || !isBinaryOperator(m.GetNextToken()))
            return;
        m.GetToken();
    }
}

// Reads raw tokens up to and including code at bracket depth 0.
void skipThrough(Macro &m, quint16 code)
{
    int depth = 0;
    for (;;) {
        m.GetRawToken();
        const quint16 c = m.currentCode;
        if (endsRun(c))
            return;
        // A closing bracket at depth 0 does not make the depth negative; it falls through to the
        // comparison with code.
        if (opensBracket(c))
            ++depth;
        else if (closesBracket(c) && depth > 0)
            --depth;
        else if (c == code && depth == 0)
            return;
    }
}

// Tokens that end a plain statement without belonging to it.
bool endsPlainStatement(int flavour, quint16 c)
{
    // In Pascal the last statement before else, end or until may lack its semicolon, so these
    // tokens must stop the skip and stay unread for the enclosing structure.
    if (flavour == Flavour::Pascal)
        return c == Token::Else || c == Token::End || c == Token::Until;
    if (flavour == Flavour::C)
        return c == Token::End;
    return false;
}

// A plain statement whose first token is current: up to its end of statement,
// or up to (not including) a token that ends it outside brackets.
void skipPlainFrom(Macro &m)
{
    // An empty statement: the token already belongs to the enclosing block and goes back for the
    // caller to read.
    if (endsPlainStatement(m.flavour, m.currentCode)) {
        m.PutTokenBack();
        return;
    }
    int depth = 0;
    for (;;) {
        const quint16 c = m.currentCode;
        if (c == Token::EndOfStatement || endsRun(c))
            return;
        // The current token is counted before the next one is read, so a statement that starts
        // with a bracket gets the right depth.
        if (opensBracket(c))
            ++depth;
        else if (closesBracket(c) && depth > 0)
            --depth;
        m.GetRawToken();
        // Inside brackets these tokens are passed over, so the depth has to be back at 0 before
        // one of them ends the statement.
        if (depth == 0 && endsPlainStatement(m.flavour, m.currentCode)) {
            // After this the code can be that of the token before. In "leave end" the End goes
            // back and Leave would be current again, which an enclosing loop would obey.
            m.PutTokenBack();
            // A skipped cycle, leave or exit must not act.
            if (isLoopControl(m.currentCode))
                m.currentCode = Token::Stray;
            return;
        }
    }
}

// The Pascal or C statement whose first token is current, skipped as the
// executor would run it; its last token becomes current.
void skipStatementFrom(Macro &m, quint16 kind)
{
    // Nested statements recurse here, one native frame or more per level, so deeply nested text
    // that is merely skipped needs the same guard as text that is run.
    if (m.nativeStackExhausted())
        return;
    const bool pascal = m.flavour == Flavour::Pascal;
    switch (m.currentCode) {
    case Token::EndOfStatement:
    case Token::EndOfText:
    case Token::Aborted:
        return;
    case Token::Begin:
        m.SkipCompoundStatement(kind);
        return;
    case Token::If:
        // Pascal marks the end of the condition with then. C has no such word, so the condition
        // must be followed operand by operand to find where the statement starts.
        if (pascal)
            skipThrough(m, Token::Then);
        else
            skipExpression(m);
        if (endsRun(m.currentCode))
            return;
        // The recursive call expects the first token of the statement to be current already.
        m.GetToken();
        skipStatementFrom(m, kind);
        if (endsRun(m.currentCode))
            return;
        // An else belongs to the nearest if.
        if (m.GetNextToken() == Token::Else) {
            // The first read takes the else, the second the first token of its statement. Because
            // the inner call looks for an else before the outer one does, the nearest if gets it.
            m.GetToken();
            m.GetToken();
            skipStatementFrom(m, kind);
        }
        return;
    case Token::For:
        if (pascal) {
            skipThrough(m, Token::Do);
        } else {
            m.GetToken();
            if (m.currentCode != Token::LeftParen) {
                skipPlainFrom(m);
                return;
            }
            // The semicolons between the three parts lie inside the brackets, so they do not end
            // the statement.
            skipBalanced(m);
        }
        if (endsRun(m.currentCode))
            return;
        m.GetToken();
        skipStatementFrom(m, kind);
        return;
    case Token::While:
        if (pascal)
            skipThrough(m, Token::Do);
        else
            skipExpression(m);
        if (endsRun(m.currentCode))
            return;
        m.GetToken();
        skipStatementFrom(m, kind);
        return;
    case Token::Repeat:
        if (pascal) {
            // The repeat word counts as the opener, and the skip stops at the matching until. The
            // end test after it is then passed over like a plain statement.
            m.SkipCompoundStatement(kind);
            if (endsRun(m.currentCode))
                return;
            m.GetRawToken();
            skipPlainFrom(m);
            return;
        }
        m.GetToken();
        skipStatementFrom(m, kind);
        // The while after the body belongs to this loop. Left unread, it would be taken for the
        // start of a new while loop.
        if (!endsRun(m.currentCode) && m.GetNextToken() == Token::While) {
            m.GetToken();
            skipExpression(m);
        }
        return;
    case Token::Switch:
        skipExpression(m);
        if (endsRun(m.currentCode))
            return;
        m.GetToken();
        if (m.currentCode == Token::Begin)
            m.SkipCompoundStatement(kind);
        else
            skipPlainFrom(m);
        return;
    default:
        skipPlainFrom(m);
        return;
    }
}

// The native stack budget of a run: well inside the default 8 MB stack, and
// inside half of a smaller limit. Worked out once, before any run.
quintptr computeNativeStackBudget()
{
    // With an 8 MB limit the result is the smaller of 3 MB and 4 MB, so 3 MB; with a 4 MB limit it
    // is 2 MB. If the limit is unlimited or cannot be read, 3 MB stands.
    quintptr b = 3 * 1024 * 1024;
    rlimit limit {};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        b = std::min<quintptr>(b, quintptr(limit.rlim_cur / 2));
    return b;
}

const quintptr kNativeStackBudget = computeNativeStackBudget();

} // namespace

// ---- busy state and the native stack guard ----

BusyState &Macro::busy() const { return busyStateHook ? *busyStateHook : BusyState::headless(); }

// Null switches back to the headless state. The pointer is kept as it is, so the object must stay
// alive until it is replaced.
void Macro::setBusyState(BusyState *state) { busyStateHook = state; }

// Room for a few hundred evaluator frames, also in a sanitizer build.
constexpr quintptr kExpressionRoom = 512 * 1024;

void Macro::setNativeStackBase(quintptr base)
{
    // With a budget of 3 MB the floor lies 2.5 MB below the base, which leaves 512 KB for
    // expression frames. A budget smaller than the room puts the floor at the base, so
    // nativeStackHasRoom is false everywhere; a very low base gives 0 instead of wrapping round.
    nativeStackBase = base;
    // here < base && base - here + room <= budget, for here at or above it.
    nativeStackFloor = kNativeStackBudget < kExpressionRoom ? base
        : base > kNativeStackBudget - kExpressionRoom    ? base - (kNativeStackBudget - kExpressionRoom)
                                                         : 0;
}

void Macro::markNativeStackBase() { setNativeStackBase(reinterpret_cast<quintptr>(__builtin_frame_address(0))); }

// Measures how far the stack has grown down from the base. Beyond the budget it reports
// StackOverflow and returns true, and callers must then return without reading further.
bool Macro::nativeStackExhausted()
{
    const quintptr here = reinterpret_cast<quintptr>(__builtin_frame_address(0));
    // The base is the shallowest frame seen, so an unmarked or stale base is harmless.
    if (here >= nativeStackBase) {
        setNativeStackBase(here);
        return false;
    }
    // The branch above has dealt with here at or above the base, so this unsigned difference
    // cannot wrap.
    if (nativeStackBase - here <= kNativeStackBudget)
        return false;
    // As the calls unwind, further checks may fail too; the test keeps them from reporting the
    // overflow again.
    if (currentCode != Token::Aborted)
        MacroError(message(Msg::StackOverflow), false);
    return true;
}

// A cheap test against the precomputed floor. Unlike nativeStackExhausted it neither moves the
// base nor reports an error, and it answers false while the base is not above the current frame.
bool Macro::nativeStackHasRoom() const
{
    const quintptr here = reinterpret_cast<quintptr>(__builtin_frame_address(0));
    return here < nativeStackBase && here >= nativeStackFloor;
}

// ---- statements ----

void Macro::DoStatement()
{
    // Raised before the early returns, so the count changes on every call, nested statements and
    // aborted runs included.
    ++statementEpoch;
    if (currentCode == Token::Aborted || nativeStackExhausted())
        return;
    // True means the statement has been carried out and only the poll remains. Otherwise the
    // switch below interprets it from its first token.
    if (runCompiledStatement()) {
        poll(*this);
        return;
    }

    switch (currentCode) {
    case Token::Unresolved:
        // Where declarations are required an unknown name is an error. Otherwise the first
        // assignment creates a global Double with value 0, which DoAssignment then sets.
        if (declarationsRequired) {
            MacroError(message(Msg::NumericVariableExpected), false);
            break;
        }
        AddToGlobalStack(VariableType::Double, 0);
        if (currentCode == Token::Aborted)
            return;
        currentCode = Token::Unresolved; // tells DoAssignment the variable is new
        DoAssignment();
        break;
    case Token::VariableName:
        DoAssignment();
        break;
    case Token::Begin:
        DoCompoundStatement();
        break;
    case Token::For:
        DoFor();
        break;
    case Token::If:
        DoIf();
        break;
    case Token::While:
        DoWhile();
        break;
    case Token::Repeat:
        DoRepeat();
        break;
    case Token::Switch:
        DoSwitch();
        break;
    case Token::Call:
        DoCall();
        break;
    case Token::BuiltInCommand:
        ExecuteCommand();
        break;
    case Token::UserProcedure:
        DoVoidFunction();
        break;
    case Token::PlugInFunction:
        DoPluginFunction();
        break;
    case Token::Return:
        DoReturn();
        break;
    case Token::UserFunction:
        // A function name can start an assignment or a call. The assignment is tried first, and
        // false means the text is to be evaluated as an expression.
        if (!DoFunctionAssignment())
            EvaluateExpression();
        break;
    // Reached when a running case falls through into the next label. The label's value is read but
    // not compared, since the switch has already chosen its entry point.
    case Token::Case: {
        int label = 0;
        GetInt(label);
        expect(*this, Token::Colon, Msg::ColonExpected);
        break;
    }
    case Token::Default:
        expect(*this, Token::Colon, Msg::ColonExpected);
        break;
    // Nothing is done here on purpose: the code stays current, and for cycle, leave and exit that
    // is the signal the enclosing structures look for.
    case Token::EndOfStatement:
    case Token::Cycle:
    case Token::Leave:
    case Token::Exit:
        break;
    // DoIf reads the else of its own if, so one that arrives here starts no valid statement.
    case Token::Else:
        MacroError(message(Msg::StatementExpected), true);
        break;
    default:
        EvaluateExpression();
        break;
    }
    poll(*this);
}

void Macro::EvaluateCompoundStatement()
{
    const bool blocks = hasBlocks(flavour);
    for (;;) {
        // The first token of a statement, or the token that ends the block, must be current on
        // entry. An empty block therefore runs nothing.
        const quint16 c = currentCode;
        if (c == Token::End || c == Token::Until || endsRun(c))
            break;
        if (!blocks && (c == Token::Else || c == Token::Next))
            break;
        DoStatement();
        // Returns with the loop control still current, before the terminator has been reached. The
        // loop or switch that receives it finds the end of its body by skipping again from the
        // start.
        if (endsRun(currentCode) || isLoopControl(currentCode))
            return;
        GetToken();
    }
    if (blocks)
        return;

    // The variable name after next is part of the terminator. It is read here so that it does not
    // start a statement of its own.
    if (currentCode == Token::Next && flavour == Flavour::Basic) {
        StackLocation loopVariable;
        GetNumericVariable(loopVariable);
    } else if (currentCode == Token::End) {
        // "end if" and "end do" are one terminator.
        GetRawToken();
        if (currentCode == Token::If || (flavour == Flavour::Fortran && currentCode == Token::For))
            currentCode = Token::End;
        else
            PutTokenBack();
    }
}

void Macro::DoCompoundStatement()
{
    if (currentCode == Token::Aborted || nativeStackExhausted())
        return;
    // On entry Begin must be current in Pascal and C, but the first statement's own token in the
    // other flavours. On a normal end the block's terminator has been read.
    if (hasBlocks(flavour)) {
        if (currentCode != Token::Begin) {
            MacroError(message(flavour == Flavour::Pascal ? Msg::BeginExpected : Msg::LeftBraceExpected),
                       false);
            return;
        }
        GetToken();
    }
    EvaluateCompoundStatement();
    poll(*this);
}

void Macro::SkipStatement(quint16 kind)
{
    if (currentCode == Token::Aborted)
        return;
    // Reads the first token itself, so the read position must lie just before the statement.
    // Callers that have already read that token put it back first.
    GetToken();
    if (currentCode == Token::Begin)
        SkipCompoundStatement(kind);
    else if (hasBlocks(flavour))
        skipStatementFrom(*this, kind);
    else
        skipPlainFrom(*this);
}

void Macro::SkipCompoundStatement(quint16 kind)
{
    if (currentCode == Token::Aborted)
        return;
    // The opener has already been passed, hence 1. In Pascal "begin repeat x; until y; end",
    // entered after begin, the depth goes 2 at repeat, 1 at until and 0 at end.
    int depth = 1;
    if (hasBlocks(flavour)) {
        const bool pascal = flavour == Flavour::Pascal;
        while (depth > 0) {
            GetRawToken();
            const quint16 c = currentCode;
            if (c == Token::Aborted)
                return;
            if (c == Token::EndOfText) {
                MacroError(message(pascal ? Msg::EndExpected : Msg::RightBraceExpected), true);
                return;
            }
            if (c == Token::Begin || (pascal && c == Token::Repeat))
                ++depth;
            else if (c == Token::End || (pascal && c == Token::Until))
                --depth;
        }
        return;
    }

    bool afterFor = false;
    while (depth > 0) {
        GetRawToken();
        const quint16 c = currentCode;
        if (c == Token::Aborted)
            return;
        if (c == Token::EndOfText) {
            MacroError(message(Msg::RightBraceExpected), true);
            return;
        }
        switch (c) {
        case Token::For:
        // A level is opened by then, not by if, because a one-line if has no then and no end of
        // its own.
        case Token::Then:
        case Token::Repeat:
            ++depth;
            break;
        case Token::While:
            if (!afterFor) // a Fortran "do while" is one loop
                ++depth;
            break;
        case Token::End:
            --depth;
            // Looks one token ahead for a two-word terminator. An if after end is joined to it
            // only for kind If or Stray; otherwise it goes back, which does not disturb the depth
            // since if itself opens no level.
            GetRawToken();
            if ((flavour == Flavour::Fortran && currentCode == Token::For)
                || (currentCode == Token::If && (kind == Token::If || kind == Token::Stray)))
                currentCode = Token::End;
            else
                PutTokenBack();
            break;
        case Token::Next:
            --depth;
            if (flavour == Flavour::Basic) {
                // The variable name after next is optional here. Anything else goes back, as it
                // may open or close a level itself.
                const int payload = GetRawToken();
                if (payload != Token::Unresolved && payload != Token::VariableName)
                    PutTokenBack();
            }
            break;
        case Token::Until:
            --depth;
            // Basic closes this loop with two words that both read as Until, as the messages in
            // DoRepeat show. Taking the second here leaves the read position at the end test, as
            // in the other flavours.
            if (flavour == Flavour::Basic && !expect(*this, Token::Until, Msg::UntilExpected))
                return;
            break;
        case Token::Else:
            // With kind If the skip stops at the else of the same level, so that DoIf can run that
            // branch. With Stray, or at a greater depth, an else is passed over and the skip goes
            // on to the end.
            if (depth == 1 && kind == Token::If)
                return;
            break;
        default:
            break;
        }
        // Uses the token read at the top of the pass, because the cases above may have read one
        // more.
        afterFor = c == Token::For;
    }
}

void Macro::DoIf()
{
    bool condition = false;
    GetBool(condition);
    if (currentCode == Token::Aborted)
        return;

    if (hasBlocks(flavour)) {
        if (flavour == Flavour::Pascal && !expect(*this, Token::Then, Msg::ThenExpected))
            return;
        if (condition) {
            GetToken();
            DoStatement();
        } else {
            SkipStatement(Token::If);
        }
        // On a loop control the else part stays unread. The enclosing loop or switch goes back to
        // its own start, so the position left here does not matter.
        if (isLoopControl(currentCode) || currentCode == Token::Aborted)
            return;
        // Looks for an else that belongs to this if; any other token goes back, since it starts
        // the next statement.
        GetToken();
        if (currentCode != Token::Else) {
            PutTokenBack();
            return;
        }
        if (condition) {
            SkipStatement(Token::Stray);
        } else {
            GetToken();
            DoStatement();
        }
        return;
    }

    GetToken();
    // Without then, the token just read is already the first one of the single statement. It can
    // be run at once, but must go back before SkipStatement, which reads it again.
    if (currentCode != Token::Then) {
        // A one-line if.
        if (condition) {
            DoStatement();
        } else {
            PutTokenBack();
            SkipStatement(Token::If);
        }
        return;
    }
    if (condition) {
        GetToken();
        DoCompoundStatement();
    } else {
        SkipCompoundStatement(Token::If);
    }
    if (isLoopControl(currentCode) || currentCode == Token::Aborted)
        return;
    // A branch that ran or was skipped can stop at Else or at the final terminator. With a true
    // condition the first branch stops at Else and the second is skipped; with a false one the
    // second is run.
    if (currentCode == Token::Else) {
        if (condition) {
            SkipCompoundStatement(Token::Stray);
        } else {
            GetToken();
            DoCompoundStatement();
        }
    }
}

namespace {

// The body of a counted or while loop as the flavour runs it.
void runBody(Macro &m)
{
    // The read position must be at the start of the body. In Basic and Fortran the compound
    // statement also takes the loop's terminator.
    m.GetToken();
    if (hasBlocks(m.flavour))
        m.DoStatement();
    else
        m.DoCompoundStatement();
}

void skipLoopBody(Macro &m, quint16 kind)
{
    if (hasBlocks(m.flavour))
        m.SkipStatement(kind);
    else
        m.SkipCompoundStatement(kind);
}

// The body may remove an older global, which moves the loop variable down
// the stack: the location follows its name. False, after reporting, when the
// variable itself is gone.
bool followLoopVariable(Macro &m, StackLocation &location, qint32 nameId)
{
    const std::vector<StackRecord> &stack = location.global ? m.globalStack : m.localStack;
    // The smaller of the live count and the vector's size bounds the search, so the index is valid
    // for both.
    const qint32 count = std::min(location.global ? m.globalCount : m.localCount, qint32(stack.size()));
    // The usual case: the variable has not moved and no search is needed.
    if (location.index >= 0 && location.index < count
        && stack[std::size_t(location.index)].nameId == nameId)
        return true;
    // A local search stops at the current frame, so a variable of the same name in a caller's
    // frame is not taken by mistake.
    const qint32 bottom = location.global ? 0 : std::max(m.frameBase, 0);
    // Searches from the top down, so the newest record of that name wins. If the variable was at
    // global index 5 and the body removed index 2, it is now found at 4.
    for (qint32 i = count - 1; i >= bottom; --i) {
        if (stack[std::size_t(i)].nameId == nameId) {
            location.index = i;
            return true;
        }
    }
    m.MacroError(m.message(Msg::UndefinedIdentifier), true);
    return false;
}

void doCFor(Macro &m)
{
    m.GetLeftParen();
    if (m.currentCode == Token::Aborted)
        return;
    for (;;) {
        m.GetToken();
        m.DoStatement();
        if (m.currentCode == Token::Exit || m.currentCode == Token::Aborted)
            return;
        // The statement stops at its own last token, so the separator still has to be read: a
        // comma brings another initial statement, a semicolon ends the list.
        m.GetRawToken();
        if (m.currentCode == Token::Comma)
            continue;
        if (m.currentCode != Token::EndOfStatement) {
            if (m.currentCode != Token::Aborted)
                m.MacroError(m.message(Msg::SemicolonExpected), false);
            return;
        }
        break;
    }

    const char *conditionPosition = m.scanPosition;
    bool condition = false;
    // This first result decides whether the body runs at all. Later results come from the
    // evaluation at the end of each pass.
    m.GetBool(condition);
    if (m.currentCode == Token::Aborted)
        return;
    m.GetRawToken();
    if (m.currentCode != Token::EndOfStatement) {
        if (m.currentCode != Token::Aborted)
            m.MacroError(m.message(Msg::SemicolonExpected), false);
        return;
    }

    // The increments must not run before the first pass, so they are only stepped over. The depth
    // starts at 1 for the opening bracket of the for itself.
    const char *incrementPosition = m.scanPosition;
    for (int depth = 1; depth > 0;) {
        m.GetRawToken();
        if (m.currentCode == Token::Aborted)
            return;
        if (m.currentCode == Token::EndOfText) {
            m.MacroError(m.message(Msg::RightArrayParenExpected), true);
            return;
        }
        if (m.currentCode == Token::LeftParen)
            ++depth;
        else if (m.currentCode == Token::RightParen)
            --depth;
    }
    const char *bodyPosition = m.scanPosition;

    while (condition) {
        m.GetToken();
        m.DoStatement();
        const quint16 c = m.currentCode;
        if (c == Token::Exit || endsRun(c))
            return;
        // The body was left in the middle, so its end is found by skipping it from the start.
        // Leave finishes there; Cycle goes on to the increments and the condition.
        if (c == Token::Cycle || c == Token::Leave) {
            goTo(m, bodyPosition);
            m.SkipStatement(Token::For);
            if (endsRun(m.currentCode))
                return;
            // The signal has done its work. Left in place, it would act on an outer loop as well.
            m.currentCode = Token::Stray;
            if (c == Token::Leave)
                return;
        }
        goTo(m, incrementPosition);
        for (;;) {
            m.GetToken();
            m.DoStatement();
            if (endsRun(m.currentCode) || m.currentCode == Token::Exit)
                return;
            // The increments are a comma list, and the first other token ends it, normally the
            // closing bracket.
            m.GetRawToken();
            if (m.currentCode != Token::Comma)
                break;
        }
        goTo(m, conditionPosition);
        m.GetBool(condition);
        if (m.currentCode == Token::Aborted)
            return;
        goTo(m, bodyPosition);
    }
    // The condition failed: the read goes on after the body.
    goTo(m, bodyPosition);
    m.SkipStatement(Token::For);
}

} // namespace

void Macro::DoFor()
{
    if (flavour == Flavour::C) {
        doCFor(*this);
        return;
    }
    if (flavour != Flavour::Pascal) {
        GetToken();
        // A do followed by while is a condition loop, not a counted one. Otherwise the token goes
        // back, because GetNumericVariable reads the loop variable itself.
        if (currentCode == Token::While) {
            DoWhile();
            return;
        }
        PutTokenBack();
    }

    StackLocation loopVariable;
    GetNumericVariable(loopVariable);
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    if (currentCode != Token::Assign && currentCode != Token::Equal) {
        if (currentCode != Token::Aborted)
            MacroError(message(Msg::AssignmentExpected), false);
        return;
    }
    int first = 0;
    GetInt(first);
    if (flavour == Flavour::Fortran) {
        if (!expect(*this, Token::Comma, Msg::CommaExpected))
            return;
    } else if (!expect(*this, Token::To, Msg::ToExpected)) {
        return;
    }
    int last = 0;
    GetInt(last);
    if (flavour == Flavour::Pascal && !expect(*this, Token::Do, Msg::DoExpected))
        return;
    if (currentCode == Token::Aborted)
        return;

    const char *bodyPosition = scanPosition;
    // With first above last, as in 5 to 1, the body is skipped and the loop variable keeps its old
    // value.
    if (first > last) {
        skipLoopBody(*this, Token::For);
        return;
    }
    StackRecord *record = nullptr;
    GetStackRecord(loopVariable, &record);
    const bool named = record != nullptr;
    // The name is copied rather than the record pointer kept, since the body may change the stack
    // that holds the record.
    const qint32 loopNameId = named ? record->nameId : 0;
    // A 64-bit counter, so that a last value of 2147483647 ends the loop.
    for (qint64 i = first; i <= last; ++i) {
        if (named && !followLoopVariable(*this, loopVariable, loopNameId))
            return;
        // The counter sets the variable before each pass, so an assignment to it in the body does
        // not change the number of passes. From 1 to 3 the body gets 1, 2 and 3.
        SetStackIntValue(loopVariable, int(i));
        goTo(*this, bodyPosition);
        runBody(*this);
        const quint16 c = currentCode;
        if (c == Token::Exit || endsRun(c))
            return;
        // The body is skipped again from its start, so that the read position ends up behind it
        // even when this was the last pass.
        if (c == Token::Cycle || c == Token::Leave) {
            goTo(*this, bodyPosition);
            skipLoopBody(*this, Token::For);
            if (endsRun(currentCode))
                return;
            currentCode = Token::Stray;
            if (c == Token::Leave)
                return;
        }
    }
}

void Macro::DoWhile()
{
    const char *conditionPosition = scanPosition;
    const char *bodyPosition = nullptr;
    for (;;) {
        // Also clears a Cycle left by the last pass. In the first pass the position is already
        // right.
        goTo(*this, conditionPosition);
        bool condition = false;
        GetBool(condition);
        if (currentCode == Token::Aborted)
            return;
        if (flavour == Flavour::Pascal && !expect(*this, Token::Do, Msg::DoExpected))
            return;
        bodyPosition = scanPosition;
        if (!condition) {
            // Skipping the body leaves the read behind the loop, ready for the next statement.
            skipLoopBody(*this, Token::While);
            return;
        }
        runBody(*this);
        const quint16 c = currentCode;
        if (c == Token::Exit || endsRun(c))
            return;
        if (c == Token::Leave) {
            goTo(*this, bodyPosition);
            skipLoopBody(*this, Token::While);
            return;
        }
        // After cycle the next pass evaluates the condition once, like any other.
    }
}

void Macro::DoRepeat()
{
    const char *startPosition = scanPosition;
    for (;;) {
        goTo(*this, startPosition);
        if (flavour == Flavour::Pascal) {
            currentCode = Token::Begin; // the body of repeat needs no begin
            // Runs to the until, which is left current for the end test below.
            DoCompoundStatement();
        } else if (flavour == Flavour::C) {
            GetToken();
            DoStatement();
        } else {
            GetToken();
            DoCompoundStatement();
        }
        const quint16 c = currentCode;
        if (c == Token::Exit || endsRun(c))
            return;

        bool skipped = false;
        // The rest of the body is skipped from its start, so that cycle still reaches the end
        // test.
        if (c == Token::Cycle || c == Token::Leave) {
            goTo(*this, startPosition);
            if (flavour == Flavour::C)
                SkipStatement(Token::For);
            else
                SkipCompoundStatement(Token::For);
            if (endsRun(currentCode))
                return;
            skipped = true;
            if (c == Token::Leave) {
                // The end test is passed over too.
                if (flavour == Flavour::C) {
                    // Takes the while, so that the condition after it is skipped as a plain
                    // statement up to its semicolon.
                    GetToken();
                    SkipStatement(Token::For);
                } else {
                    GetRawToken();
                    skipPlainFrom(*this);
                }
                return;
            }
        }

        bool condition = false;
        // The sense differs by flavour: C repeats while the condition is true, the others until it
        // becomes true.
        if (flavour == Flavour::C) {
            if (!expect(*this, Token::While, Msg::WhileExpected))
                return;
            GetBool(condition);
            if (currentCode == Token::Aborted || !condition)
                return;
            continue;
        }
        // A normal pass stops at the first of Basic's two closing words and must read the second.
        // After a skip, SkipCompoundStatement has already taken both.
        if (flavour == Flavour::Basic && !skipped) {
            if (currentCode != Token::Until) {
                MacroError(message(Msg::LoopExpected), false);
                return;
            }
            if (!expect(*this, Token::Until, Msg::UntilExpected))
                return;
        } else if (currentCode != Token::Until) {
            MacroError(message(Msg::UntilExpected), false);
            return;
        }
        GetBool(condition);
        if (currentCode == Token::Aborted || condition)
            return;
    }
}

namespace {

// The statements of the case that matched, then the rest of the switch; the
// switch's opening brace is just before bodyStart.
void runCase(Macro &m, const char *bodyStart)
{
    // Passes over labels that share one body: for "case 1: case 2: x" with selector 1, the second
    // label is read without being compared.
    for (;;) {
        m.GetToken();
        if (m.currentCode == Token::Case) {
            int label = 0;
            m.GetInt(label);
            if (!expect(m, Token::Colon, Msg::ColonExpected))
                return;
        } else if (m.currentCode == Token::Default) {
            if (!expect(m, Token::Colon, Msg::ColonExpected))
                return;
        } else {
            break;
        }
    }
    if (m.currentCode == Token::Aborted)
        return;

    if (m.currentCode == Token::Begin) {
        m.DoCompoundStatement();
        // This End closes only the block of the case. If another End follows directly, it is the
        // switch's own and nothing is left to skip.
        if (m.currentCode == Token::End) {
            m.GetToken();
            if (m.currentCode == Token::End)
                return;
        }
    } else {
        // Runs on through later labels, which DoStatement accepts, until a loop control or the
        // closing brace. With "case 1: a; case 2: b; break;" and selector 1, both a and b run.
        m.EvaluateCompoundStatement();
        if (m.currentCode == Token::End)
            return;
    }
    // Saved because the skip below overwrites the current code.
    const quint16 c = m.currentCode;
    if (endsRun(c))
        return;
    // break ends here; continue and exit end the switch and go on outwards.
    goTo(m, bodyStart);
    // Starting just after the opening brace, the skip ends at the switch's own closing brace,
    // however deep the case was left.
    m.SkipCompoundStatement(Token::For);
    if (m.currentCode != Token::Aborted && (c == Token::Cycle || c == Token::Exit))
        m.currentCode = c;
}

} // namespace

void Macro::DoSwitch()
{
    int selector = 0;
    GetInt(selector);
    if (currentCode == Token::Aborted)
        return;
    if (!expect(*this, Token::Begin, Msg::LeftBraceExpected))
        return;
    const char *bodyStart = scanPosition;
    bool nestedSwitch = false;
    GetToken();
    for (;;) {
        if (currentCode == Token::Aborted || currentCode == Token::End)
            return;
        bool matched = false;
        if (currentCode == Token::Case) {
            int label = 0;
            GetInt(label);
            if (currentCode == Token::Aborted)
                return;
            matched = label == selector;
        } else if (currentCode == Token::Default) {
            matched = true;
        } else {
            MacroError(tr("\"case\" expected"), false);
            return;
        }
        if (!expect(*this, Token::Colon, Msg::ColonExpected))
            return;
        if (matched) {
            runCase(*this, bodyStart);
            return;
        }

        // No match: looks for the next label at the level of the switch. Labels inside deeper
        // braces belong to another switch and are passed over.
        int depth = 1;
        for (;;) {
            GetRawToken();
            const quint16 c = currentCode;
            if (c == Token::Aborted)
                return;
            if (c == Token::EndOfText) {
                MacroError(message(Msg::RightBraceExpected), true);
                return;
            }
            if (c == Token::Begin) {
                ++depth;
            } else if (c == Token::End) {
                // The closing brace of the switch: no label matched, so nothing is run.
                if (--depth == 0)
                    return;
            } else if (c == Token::Switch) {
                nestedSwitch = true;
            } else if (c == Token::Case || c == Token::Default) {
                // This break leaves just the scanning loop, with the label still current for the
                // outer loop to test.
                if (depth == 1)
                    break;
                // A label at a greater depth is valid only inside a nested switch. If none has
                // been seen, a closing brace is missing before it.
                if (!nestedSwitch) {
                    MacroError(message(Msg::RightBraceExpected), true);
                    return;
                }
            }
        }
    }
}

void Macro::DoCall()
{
    // The name after call must be a user procedure or a plug-in function; both are then run just
    // as they would be without call.
    GetToken();
    if (currentCode == Token::UserProcedure)
        DoVoidFunction();
    else if (currentCode == Token::PlugInFunction)
        DoPluginFunction();
    else if (currentCode != Token::Aborted)
        MacroError(message(Msg::SubroutineNameExpected), false);
}
