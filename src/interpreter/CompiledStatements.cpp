// Statement trees: read once from the tokens, bound to stack slots, and run
// statement by statement with their expressions evaluated in place.

#include "interpreter/CompiledStatements.h"

#include "data/VariableElements.h"
#include "interpreter/BusyState.h"
#include "interpreter/CallPlan.h"
#include "interpreter/CompiledStatementTree.h"
#include "interpreter/Macro.h"
#include "interpreter/RunState.h"
#include "interpreter/ScalarOperators.h"
#include "interpreter/ValueKinds.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace compiled {

namespace {

// The offset fills bytes 0 to 3 and the code bytes 4 and 5, so a record at 20 has its code at 24
// and its payload, if it has one, from 26.
constexpr qint64 kRecordHead = 6; // 32-bit source offset and 16-bit code
// Statements and expressions count against the same limit, so "x = 1;" alone uses two levels. The
// 49th refuses the whole tree, which bounds the parser's recursion on the native stack.
constexpr int kMaxNesting = 48; // statements and expressions within one another

// A UserFunction record is left out on purpose: it can be neither the target of an assignment nor
// an argument that names a variable. factor() lists it apart, since there it may start a call.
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
    // run() passes No, and then a return anywhere within the loop refuses the whole loop.
    // runBody() passes Bare for a procedure and Value for a function, so the tree fits just the
    // kind of call it was parsed for.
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

    // Builds the tree by recursion, moving position past what it reads. One construct that is not
    // handled returns null through all the levels, so a tree is either complete or refused as a
    // whole, and position means nothing after null.
    std::unique_ptr<Statement> statement(qint64 &position)
    {
        if (!enter())
            return nullptr;
        auto s = std::make_unique<Statement>();
        // Taken before the first token is read, so it may lie on ends of statement that precede
        // it. A later reading from here passes over them just as get() does.
        s->start = position;
        Record r;
        if (!get(position, r))
            return leave(nullptr);
        switch (r.code) {
        case Token::Begin:
            s->kind = Statement::Block;
            for (;;) {
                bool end = false;
                // The end is looked for without consuming anything else, so a child starts at its
                // own first token and its start is right.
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
            // A for without an initial assignment is refused here: get() passes over its
            // semicolon, and what comes next does not parse as an assignment ended by another one.
            if (!assignments(position, s->children, Token::EndOfStatement))
                return leave(nullptr);
            s->conditionStart = position;
            // raw() and not get(), because get() would pass over the very semicolon that has to
            // end the condition.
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
            // The search for an else passes over ends of statement, so the semicolon of the
            // then-branch does not hide it. When what follows is no else, it stays unread for the
            // statement after the if.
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
            // The value is parsed as a condition is, into the unit's root. A procedure's return
            // leaves the root at -1, which runReturn() relies on to tell the two apart.
            if (returns == Returns::No)
                return leave(nullptr);
            s->kind = Statement::Return;
            if (returns == Returns::Value && !condition(position, s->unit))
                return leave(nullptr);
            break;
        default:
            // The token just read is the name to be assigned, so the position goes back for
            // assignment() to read it itself. The statement made above is dropped for the one it
            // returns.
            position = s->start;
            return leave(assignment(position));
        }
        return leave(std::move(s));
    }

    // One past the last byte looked at.
    qint64 furthest = 0;

private:
    // The count is raised even when the limit refuses, and is not lowered again: the failure ends
    // the whole parse, so the count is not used after it.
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
        // A head cut off by the end of the buffer refuses before any byte of it is read.
        if (position + kRecordHead > length)
            return false;
        quint16 c = 0;
        std::memcpy(&c, buffer + position + 4, sizeof c);
        // Moved before the record is accepted, because a refusal depends on these bytes too. run()
        // keeps refusals and compares all the bytes up to furthest before it relies on one.
        furthest = std::max(furthest, position + kRecordHead);
        // The class cache has 256 places, so a code beyond it refuses instead of indexing past the
        // end.
        if (c >= classes.size())
            return false;
        // A negative entry has not been asked for yet. The cache belongs to the macro, so a class
        // found in one parse serves the later ones, and TokenClass() is called once for a code.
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
        // The payload must fit as well as the head, which lets the readers of names and numbers
        // copy from field without checks of their own.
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
        // Kept for the end of the loop: run() sets the scan here and skips the body to reach what
        // follows.
        loop.bodyStart = position;
        loop.body = statement(position);
        return loop.body != nullptr;
    }

    // Reads the next token only when it is code; false when none can be read.
    bool take(qint64 &position, quint16 code, bool &taken)
    {
        // Reading ahead uses a copy of the position but still moves furthest. A cached tree is
        // thus tied to the token after it too, so an if without an else is parsed again when an
        // else has appeared there.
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
        // Copied bytewise because a payload follows a six-byte head and need not be aligned for a
        // 32-bit read.
        qint32 id = 0;
        std::memcpy(&id, buffer + r.field, sizeof id);
        return id;
    }

    // Nodes refer to one another by index, since a growing vector would move them under a pointer.
    // Operands are added before the node that uses them, so they have the lower indices.
    int add(Unit &u, const Node &n)
    {
        u.nodes.push_back(n);
        return int(u.nodes.size()) - 1;
    }

    bool condition(qint64 &position, Unit &u)
    {
        // Also used for the value of a return. Level 0 admits the operators of all levels from
        // there up, and a negative root means refused.
        u.root = expression(position, u, 0);
        return u.root >= 0;
    }

    // Assignments separated by commas, through the token that ends them.
    bool assignments(qint64 &position, std::vector<std::unique_ptr<Statement>> &list, quint16 end)
    {
        for (;;) {
            // The token after each assignment is read by raw(), as get() would lose the semicolon
            // that ends the first part of a for. At least one assignment is needed, and one ended
            // by neither a comma nor end refuses.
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
        // For "a[i] = v" the nodes are added as index, target, value, with target and root
        // pointing at the last two. For a step of a name, root stays at -1, so only assign() and
        // assignGenerally() may run such a unit, by its operator.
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
        // Either opening and either closing mark is taken, so a(3) and a[3] are the same target. A
        // second index refuses, since a comma is no closing mark, and so does a compound operator
        // or a step on an element.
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
        // What follows the value or the step is left unread. assignments() needs it to tell a
        // comma from the end of the list, and a block passes over it when it reads the next
        // statement.
        return s;
    }

    // As the evaluator's levels: operands joined by operators of minLevel and
    // above; the token after the expression stays unread.
    int expression(qint64 &position, Unit &u, int minLevel)
    {
        // Operators of one level are joined from the left in the loop, and tighter ones are taken
        // by the recursion for the right operand. With times above plus, "a + b * 2" becomes a at
        // 0, b at 1, 2 at 2, the product at 3 and the sum at 4.
        if (!enter())
            return -1;
        int left = factor(position, u);
        while (left >= 0) {
            qint64 ahead = position;
            Record r;
            if (!get(ahead, r))
                return leave(-1);
            const int level = scalarOperators::level(r.code);
            // An operator of a lower level belongs to a caller further out, so it stays unread;
            // only ahead has moved.
            if (level < minLevel)
                break;
            // An operator that binds here but is not quiet refuses the tree. Ending the expression
            // at it would give the wrong value.
            if (!scalarOperators::isQuiet(r.code))
                return leave(-1);
            position = ahead;
            // One level up, so that an operator of the same level is left to this loop: 10 - 4 - 3
            // is (10 - 4) - 3, which is 3, and not 10 - (4 - 3).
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
        // The sign or not applies to this factor alone, so "-2 * 3" is the negated 2 times 3. Just
        // one prefix is taken; a second one reaches the default below and refuses.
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
            // What the record already says about the name is kept for bind(): a function's name is
            // not looked up among the variables, and a variable's name is not tried as a function.
            n.functionRecord = r.code == Token::UserFunction;
            n.variableRecord = r.code == Token::VariableName;
            qint64 ahead = position;
            Record next;
            if (!get(ahead, next))
                return -1;
            // The token after the name decides: a parenthesis may be an element or a call, a
            // bracket is an element, anything else leaves the name alone. In the last case the
            // token stays unread.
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
        // Tested before the prefix is applied, so a power refuses whether or not its base has a
        // sign.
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
        // Collected here and added to the unit only at the end, because a call inside an argument
        // adds its own meanwhile. In f(g(1, 2), 3) g's two arguments take places 0 and 1 and f's
        // take 2 and 3, so each call's stay together.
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
                // Two tokens of lookahead find an argument that is nothing but a name: f(x) marks
                // the call as by reference, f(x + 1) does not. bindFunction() refuses a marked
                // call, while an array element with such an index is not affected.
                if (!get(ahead, first) || (isName(first.code) && !get(ahead, second)))
                    return false;
                if (isName(first.code) && (second.code == Token::Comma || second.code == Token::RightParen))
                    n.byReference = true;
                const int argument = expression(position, u, 0);
                if (argument < 0 || !get(position, r))
                    return false;
                arguments.push_back(argument);
                // After the eighth argument another comma is not followed; it falls through the
                // tests below and refuses.
                if (r.code == Token::Comma && int(arguments.size()) < kMaxCallArguments)
                    continue;
                if (r.code == Token::RightParen)
                    break;
                // An element read to its bracket.
                if (r.code != Token::RightBracket || arguments.size() != 1 || n.functionRecord)
                    return false;
                // callable stays false here, so bind() looks for a variable only and does not try
                // a function.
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
        // With one argument the parser cannot know whether a(1) is an element or a call. It is set
        // up as an element, and bind() settles it once the variables are known.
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

// Reference is kept apart from None because bind() may try a function after None. A name that is
// held by a reference must refuse instead.
enum class Found : quint8 { None, Variable, Reference };

// The variable a name stands for, as the token reader finds it: the current
// frame's locals, then the globals, newest first. A reference is not bound.
Found findVariable(const Macro &m, Node &n)
{
    // Fills in global and slot only when it returns Variable. A local's slot counts from the frame
    // base: with the base at 40, a name found at 42 gets slot 2, and recordOf() adds the base of
    // the frame then running.
    if (m.localCount > m.frameBase) {
        const qint32 top = std::min(m.localCount, qint32(m.localStack.size())) - 1;
        for (qint32 i = top; i >= m.frameBase && i >= 0; --i) {
            const StackRecord &record = m.localStack[std::size_t(i)];
            if (record.nameId != n.nameId)
                continue;
            // The search ends here and does not go on to the globals, where an older variable of
            // the same name would be taken for this one.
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

// The loaded C function a name with an argument list calls when no variable
// has the name, if its arguments and result are ones a compiled call passes.
bool bindFunction(Macro &m, Node &n)
{
    // Changes the node only when all the conditions hold. The name's record must lead to a loaded
    // C program with tokens of its own, and plug-in functions are refused.
    const SymbolTableRecord *record = userRecord(m, n.nameId);
    if (!record || record->code != Token::UserFunction || n.byReference)
        return false;
    Program *program = record->program;
    if (!program || program->plugInFunction || program->flavour != Flavour::C || program->tokens.isEmpty())
        return false;
    // A compiled call hands back one operand, so only a function whose result is an int, a double
    // or a bool can be bound.
    const qint32 kind = resultKindOf(*program);
    if (kind != VariableType::Int && kind != VariableType::Double && kind != VariableType::Bool)
        return false;
    n.kind = Node::Call;
    n.program = program;
    return true;
}

// The array of an Element node and its 0-based index, with the checks of the
// token path; false where the token path would report an error.
bool elementOf(Macro &m, const Unit &u, const Node &n, Variable *&array, qint64 &index);

// The cases the evaluator below leaves to the general rules, kept out of its
// frame.
[[gnu::noinline]] bool combineGenerally(Macro &m, quint16 op, Operand &left, const Operand &right)
{
    // evaluate() calls itself for nested expressions, and two full variables in its own frame
    // would make each level larger. The rules work on copies, and left receives the result only
    // when they accept the pair.
    Variable l = left.toVariable();
    Variable r = right.toVariable();
    return scalarOperators::combineQuietly(m, op, l, r) && left.take(l);
}

[[gnu::noinline]] bool elementGenerally(const Variable &array, qint64 index, Operand &out)
{
    // Serves the arrays that do not hold doubles. elementOf() has checked the index, so it is not
    // negative and the cast keeps its value.
    Variable e = makeDouble(0.0);
    e.copyArrayElement(array, quint32(index));
    return out.take(e);
}

[[gnu::noinline]] bool notGenerally(Macro &m, Operand &value)
{
    qint32 i = 0;
    // Only C code negates a number here, and the result is an integer and not a bool: not 0 gives
    // -1 and not 5 gives 0. A value that is no C integer refuses.
    if (m.flavour != Flavour::C || !asCInteger(value.toVariable(), i))
        return false;
    value.setInt(i == 0 ? -1 : 0);
    return true;
}

// The operators evaluate computes in place for two doubles.
inline bool isFastDoubleOperator(quint16 op)
{
    // Keep in step with the switch for doubles in evaluate(). That branch turns ints into doubles
    // first, so an operator listed here but not there would reach the general rules with changed
    // kinds.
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
    // Numbers and names are the usual leaves, and reading them here saves a recursive call for
    // each. The outcome is the same as evaluate() gives.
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

} // namespace

// Computes operands before their operator, left before right, with out as the running value. After
// false, out has no meaning and no variable was stored by the expression itself; calls already
// made stay in the log for readAgain() to give back.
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
        // A null record means the slot no longer holds this name. The failure sends the statement
        // to the token reader and has the unit bound afresh.
        const StackRecord *record = recordOf(m, n);
        return record && out.take(record->variable);
    }
    case Node::Element: {
        Variable *array = nullptr;
        qint64 index = 0;
        if (!elementOf(m, u, n, array, index))
            return false;
        // Doubles are read straight from the array's storage, without a second check, since
        // elementOf() has compared the index with that storage's size.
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
        // The integer negation wraps, so -2147483648 stays as it is. A bool has no negation here
        // and refuses.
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
        // The left value goes into out and is a copy, so a call in the right operand cannot change
        // it even if it assigns the variable it came from.
        Operand right;
        if (!operand(m, u, n.left, out) || !operand(m, u, n.right, right))
            return false;
        if (out.code == VariableType::Int && right.code == VariableType::Int) {
            // Integers wrap, as the evaluator's integer arithmetic does.
            const qint32 a = out.i;
            const qint32 b = right.i;
            // 2147483647 + 1 gives -2147483648. An operator not listed falls through with both
            // operands still ints, as the general rules must see them.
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
            // Both are doubles by now: 3 * 0.5 is computed as 3.0 * 0.5 and gives 1.5. A
            // comparison leaves a bool in out.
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
        // Reached by pairs with a bool and by the operators that neither switch handles.
        return combineGenerally(m, n.op, out, right);
    }
    case Node::Call:
        // The function may move the stacks or resize an array. A caller that holds a pointer into
        // them must find it again after evaluate() when the unit has calls, as assign() does.
        return CompiledStatements::call(m, u, n, out);
    }
    return false;
}

namespace {

// Shared by the reading and the writing of elements. array and index may be used only after true,
// as index can already be set when the range check fails.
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
    // There is one index to go by, so an array of more than one dimension refuses.
    if (!isPlainArray(v) || v.dimensionCount > 1)
        return false;
    if (written.code == VariableType::Int) {
        index = written.i;
    } else if (written.code == VariableType::Double) {
        // An index written as a number is a double, so a[2] comes this way too. 2.0 becomes 2 at
        // once, and a fraction such as 2.6 goes through roundToInt().
        index = indexOf(written.d);
    } else {
        return false;
    }
    const qint64 count = v.type.code == VariableType::DoubleArray
        ? qint64(variableElements::storeSize(v.value.doubleArray))
        : qint64(v.size());
    // Ten elements accept 0 to 9. Anything outside returns false, so nothing beyond the storage is
    // touched and the token reader deals with the statement.
    if (index < 0 || index >= count)
        return false;
    array = &v; // an expression adds no variable, so the array stays where it is
    return true;
}

} // namespace
} // namespace compiled

CompiledStatements::CompiledStatements(Macro &macro)
    : m(macro)
{ }

CompiledStatements::~CompiledStatements() = default;

// Runs the loop whose keyword was just read and returns true once it has run or was stopped. False
// leaves the scan where it was, so the token path can go on as if nothing had been tried. Trees
// are kept by the address of the keyword's record.
bool CompiledStatements::run()
{
    if ((m.currentCode != Token::For && m.currentCode != Token::While) || m.flavour != Flavour::C
        || m.scanOnText || !m.scanStart || !m.scanEnd || m.scanPosition < m.scanStart + kRecordHead
        || m.scanPosition > m.scanEnd + 1)
        return false;
    // scanEnd is the last byte and not one past it: a scan from 100 to 149 holds 50 bytes.
    const qint64 length = qint64(m.scanEnd - m.scanStart) + 1;
    const char *first = m.scanPosition - kRecordHead; // for and while carry no payload
    const qint64 start = first - m.scanStart;
    quint16 code = 0;
    std::memcpy(&code, first + 4, sizeof code);
    // The record before the scan position must be the keyword itself. If the current code came
    // from elsewhere, the tree would be built from the wrong place.
    if (code != m.currentCode)
        return false;

    // An address alone proves nothing, because another program's tokens may come to lie in the
    // same memory. The bytes the parser looked at are therefore compared with those there now.
    auto found = entries.find(first);
    bool same = false;
    if (found != entries.end()) {
        const Entry &e = found->second;
        same = start + qint64(e.bytes.size()) <= length && (e.bufferLength < 0 || e.bufferLength == length)
            && std::memcmp(e.bytes.data(), first, e.bytes.size()) == 0;
    }
    if (!same) {
        // The cache is emptied as a whole when full. A loop that is running meanwhile keeps its
        // tree through its own pointer.
        if (entries.size() >= 4096)
            entries.clear();
        Parser parser(m, m.scanStart, length, m.tokenClassCache, Parser::Returns::No);
        qint64 position = start;
        std::unique_ptr<Statement> parsed = parser.statement(position);
        Entry e;
        e.bytes.assign(first, m.scanStart + parser.furthest);
        // The parse touched the end of the buffer, and get() treats the last record differently,
        // so the same bytes in a longer or shorter buffer may parse otherwise. The length then
        // becomes part of the match.
        if (parser.furthest >= length)
            e.bufferLength = length;
        e.statement = std::move(parsed);
        found = entries.insert_or_assign(first, std::move(e)).first;
    }
    // Kept alive here: a statement run through the token reader may add entries.
    const std::shared_ptr<Statement> statement = found->second.statement;
    // A refused loop is kept as a null statement, so meeting it again costs the comparison and not
    // a new parse.
    if (!statement)
        return false;

    ++compiledRuns;
    // Its positions are in the tokens the scan is on.
    CallFrame *const outer = frame;
    // With a frame set, goTo() could move the scan onto that frame's body, while this loop's
    // offsets count from the present scan start.
    frame = nullptr;
    const bool outerReturning = returning; // a text run at the poll after a return
    returning = false;
    runInner(*statement);
    // After a stop the scan is left alone. Otherwise the body is skipped from its start, since the
    // run may have left the scan anywhere, or not moved it at all.
    if (!stopped()) {
        // Where the token path leaves the read once the condition fails.
        goTo(statement->bodyStart);
        m.SkipStatement(statement->kind == Statement::For ? quint16(Token::For) : quint16(Token::While));
    }
    frame = outer;
    returning = outerReturning;
    return true;
}

// Runs the body whose opening brace was just read. True means the call's body is done, also when
// the native stack guard ended it; false means nothing was run. The parsed tree stays in the call
// plan, so later calls go straight to running it.
bool CompiledStatements::runBody()
{
    Program *program = m.runningProgram;
    CallPlan *plan = runningPlan(m, false);
    // The plan must have noted this very offset as one without declarations. The last test keeps a
    // tree parsed for a function from running as a procedure's or the other way round, as their
    // returns are read differently.
    if (!program || !plan || m.currentCode != Token::Begin || m.flavour != Flavour::C
        || m.scanPosition < m.scanStart + kRecordHead || m.scanPosition > m.scanEnd + 1
        || plan->noDeclarationsAt != m.scanPosition - m.scanStart
        || (plan->body && plan->bodyOfFunction == m.inProcedure))
        return false;
    // Parsed at most once for a plan: either the tree is kept or the refusal is.
    if (!plan->body && !plan->bodyRefused) {
        // The body from its brace, which was the last token read.
        const qint64 length = qint64(m.scanEnd - m.scanStart) + 1;
        // A brace has no payload, so its record starts six bytes back: with the scan at offset 30
        // it is at 24 and its code at 28.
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
    // When the body can run typed, runFrame() does all of it and the tree below is not walked. The
    // caller's returning flag is put aside in both ways, since a return in this body must not end
    // the caller too.
    if (TypedBody *typed = typedBodyOfFrame(*program, *plan)) {
        const bool outerReturning = returning;
        returning = false;
        runFrame(*program, *typed, m.frameBase, true);
        returning = outerReturning;
        return true;
    }
    // A copy of the pointer keeps the tree alive while it runs, even if the plan lets go of it.
    const std::shared_ptr<Statement> body = plan->body;
    CallFrame here;
    here.program = program;
    // The scan is already on this body's tokens, so goTo() has nothing to switch.
    here.materialized = true;
    CallFrame *const outer = frame;
    frame = &here;
    const qint32 outerResult = resultEntry;
    // The index belongs to one frame of the local stack, so the caller's would point at the wrong
    // entry here. It is put back after the run.
    resultEntry = -1; // found by the first return
    const bool outerReturning = returning;
    returning = false;
    runInner(*body);
    resultEntry = outerResult;
    frame = outer;
    returning = outerReturning;
    return true;
}

// Hands one statement or condition to the token reader after compiled evaluation gave up partway.
// In "x = f(1) + g(2)" with f already called, the log from mark on holds f's result; the reader
// takes that and does not call f again. The assignment itself must not have been stored yet.
void CompiledStatements::readAgain(std::size_t mark, qint64 start, bool asCondition, bool *result)
{
    // The calls made since mark are given back to the token reader in their order.
    std::vector<LoggedCall> outerReplay = std::move(replay);
    const std::size_t outerAt = replayAt;
    replay.assign(std::make_move_iterator(callLog.begin() + qint64(mark)),
        std::make_move_iterator(callLog.end()));
    replayAt = 0;
    // Cut before the reading starts, so calls made during it are logged from mark on, and entries
    // of enclosing statements below mark stay.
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
    // Taken first, since the lines below overwrite what it saves.
    f.saved = std::make_unique<RunState>(RunState::takenFrom(m));
    m.programText = f.program->source;
    m.tokenArray = f.program->tokens;
    // The scan is pointed into the macro's own copy of the tokens, so the assignment above has to
    // come first.
    m.pointScanAtTokens(m.tokenArray);
    m.flavour = f.program->flavour;
    m.currentCode = Token::Stray;
    f.materialized = true;
}

void CompiledStatements::goTo(qint64 offset)
{
    // After an error the code must stay Aborted. Setting it to Stray below would hide the error
    // from those who test for it.
    if (m.currentCode == Token::Aborted)
        return;
    // Before the position is computed, because materialize() changes scanStart, from which the
    // offset counts.
    if (frame && !frame->materialized)
        materialize(*frame);
    m.scanPosition = m.scanStart + offset;
    m.previousPosition = m.scanPosition;
    m.currentCode = Token::Stray;
}

bool CompiledStatements::bind(Unit &unit)
{
    // recordOf() reads by slot without a bounds check. The stacks must hold at least their counts,
    // or a slot found here could lie beyond them.
    if (m.globalStack.size() < std::size_t(std::max(m.globalCount, 0))
        || m.localStack.size() < std::size_t(std::max(m.localCount, 0)))
        return false;
    const Signature now = signatureOf(m);
    // A refusal is remembered as well: under the same signature a refused unit is not searched
    // again. A caller that wants a new search sets the unit to Unbound, as condition() and
    // finishByTokens() do.
    if (unit.state == Unit::Unbound || !(unit.signature == now)) {
        unit.signature = now;
        unit.state = Unit::Bound;
        unit.hasCalls = false;
        for (Node &n : unit.nodes) {
            bool ok = true;
            if (n.callable) {
                // As the token reader reads the name: a variable, else a function.
                const Found found = n.functionRecord ? Found::None : findVariable(m, n);
                // a(3) becomes an element when a variable a exists, and otherwise a call of the
                // function a. The choice is made anew at each binding, so a variable declared
                // later can turn the call into an element.
                if (found == Found::Variable && n.argumentCount == 1) {
                    n.kind = Node::Element;
                    n.left = unit.arguments[std::size_t(n.firstArgument)];
                } else {
                    // A variable with no argument or with several refuses here, as does a
                    // reference. Only a name that no variable has may become a function.
                    ok = found == Found::None && !n.variableRecord && bindFunction(m, n);
                    unit.hasCalls = unit.hasCalls || ok;
                }
            } else if (n.kind == Node::Name || n.kind == Node::Element) {
                ok = findVariable(m, n) == Found::Variable;
            }
            if (!ok) {
                unit.state = Unit::Refused;
                // One name that cannot be bound refuses the whole unit. The nodes after it may
                // keep slots of an earlier binding, which are not read while the unit is refused.
                break;
            }
        }
    }
    return unit.state == Unit::Bound;
}

// Evaluates the bound condition, or has the token reader read it from start. After an error it
// returns false as well, so callers test stopped() before they take false for the condition's own
// answer.
bool CompiledStatements::condition(Unit &unit, qint64 start)
{
    const std::size_t mark = callLog.size();
    if (bound(unit)) {
        Operand value;
        if (evaluate(m, unit, unit.root, value)) {
            qint32 i = 0;
            if (value.code == VariableType::Bool) {
                // The value is final, so the logged calls will not be read again and are dropped.
                if (unit.hasCalls)
                    callLog.resize(mark);
                return value.b;
            }
            // A number counts as true unless it is zero: 7 gives true and 0 false. A value that is
            // no C integer goes to the token reader below.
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

// Walks the tree by recursion. Two signals end it early: stopped(), and returning, which
// runReturn() sets. Both are tested after a child has run, so that each level unwinds without
// starting another statement.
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
        // Made after a return too, but not after a stop. When the block is itself a child,
        // runChild() polls once more for it as a statement.
        poll();
        return;
    case Statement::For: {
        for (const auto &init : s.children) {
            runChild(*init);
            if (stopped() || returning)
                return;
        }
        // Tried once the initial statements have run, so they run a single time whichever way the
        // loop goes on. If it declines, the condition is evaluated here as for an untyped loop.
        if (runTypedLoop(s))
            return;
        bool go = condition(s.unit, s.conditionStart);
        while (go && !stopped()) {
            runChild(*s.body);
            // A return in the body skips the steps and the next test.
            if (returning)
                return;
            for (const auto &step : s.steps) {
                // Tested before each step, since a poll in the body or in the step before may have
                // stopped the run.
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
        // A condition that failed by an error is false, and without this test the else-branch
        // would run.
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

void CompiledStatements::runAssignment(Statement &s)
{
    // Marks where this statement's calls begin in the log. If assign() gives up, finishByTokens()
    // hands over those calls and no earlier ones.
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
        // The statement will not be read again, so its logged calls have no further use.
        callLog.resize(mark);
        return;
    }
    // Through the token reader, from its first token; nothing was changed yet
    // but by the calls, whose results it is given.
    s.unit.state = Unit::Unbound;
    readAgain(mark, s.start, false);
}

// Finds the entry that takes the function's result, evaluates, converts to the entry's kind and
// sets returning, by which runInner() unwinds. Nothing is written before all checks have passed,
// so the token reader can still do the whole statement.
void CompiledStatements::runReturn(Statement &s)
{
    // The result's entry, as the token path finds it; a procedure has none.
    qint32 result = m.inProcedure ? -1 : resultEntry;
    // The remembered index is used only if it still lies within the locals and still bears the
    // result's name. Otherwise the frame is searched.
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
            // The token path signals a return by the code Exit. It is turned into returning here,
            // so the enclosing compiled statements end as after a compiled return.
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
    // Checked again after the evaluation, because a call in the value may have changed the local
    // stack. The reference to the entry is taken only after that.
    if (bound(s.unit) && evaluate(m, s.unit, s.unit.root, value) && result < m.localCount
        && m.localStack[std::size_t(result)].nameId == kResultNameId) {
        Variable &entry = m.localStack[std::size_t(result)].variable;
        const qint32 kind = entry.type.code;
        // The entry's kind decides and not the value's: an int function that returns 2.0 stores
        // the integer 2. An entry of another kind is left to the token reader.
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

// Returns true when the value is stored and false when the variable is unchanged. All that can
// fail comes before the write, which is why the caller may have the same statement read again.
bool CompiledStatements::assign(Statement &s)
{
    Unit &u = s.unit;
    const Node &target = u.nodes[std::size_t(u.target)];
    if (target.kind == Node::Element) {
        Variable *array = nullptr;
        qint64 index = 0;
        Operand value;
        // The index is evaluated before the value. Arrays of bools are refused ahead of the value,
        // so no call in it is made for them.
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
            // The index was checked before the value was computed. Index 9 was good for ten
            // elements but not if a call has left five; that it is not negative still holds.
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
    // An array named without an index is no scalar and refuses.
    if (!record || !isScalar(record->variable))
        return false;
    // The common kinds in place: a number into a variable of its own kind, a
    // step of a number.
    const qint32 kind = record->variable.type.code;
    if (!record->variable.reference && (kind == VariableType::Double || kind == VariableType::Int)) {
        if (s.op == Token::Increment || s.op == Token::Decrement) {
            Variable &stored = record->variable;
            const int step = s.op == Token::Increment ? 1 : -1;
            // An integer step wraps: 2147483647 stepped up becomes -2147483648.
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
            // Numbers in the tokens evaluate to doubles, so "i = 2" for an int i ends here and
            // goes through the kind rules, while "i = j" with an int j was stored above.
            return store(m, stored, value.toVariable());
        }
    }
    // Compound operators with a call read the old value after it.
    if (u.hasCalls)
        return false;
    // Without a call nothing moves the stacks during the evaluation, so the reference into the
    // record stays good until store() writes through it.
    return assignGenerally(s, record->variable);
}

bool CompiledStatements::assignGenerally(Statement &s, Variable &stored)
{
    Unit &u = s.unit;
    // The new value is worked out from this copy into v, and the variable itself is not touched
    // before store() has accepted the result.
    const Variable old = stored;
    Variable v;
    switch (s.op) {
    case Token::Increment:
    case Token::Decrement: {
        // A bool steps as a number with true as -1: true stepped up is 0 and becomes false, false
        // stepped up is 1 and becomes true, and true stepped down is -2 and stays true.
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
        // v goes in as the right-hand value and comes out as the result: for "x -= 3" with x at 10
        // it enters as 3 and leaves as 7. Only the return value is looked at here.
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
    // Tested on the value as computed, before the conversion below gives it the variable's kind.
    // Outside a procedure or program the test is not made and the value is just converted.
    if ((m.inProcedure || m.runningProgram) && !scalarOperators::fitsStoredKind(v, stored, true, &logical))
        return false;
    scalarOperators::convertToStoredKind(v, stored);
    stored = v;
    return true;
}

// The way in from the interpreter for loops. The cheap tests come first, and the compiler object
// is made the first time a loop or a body gets past them. False means the token path runs the
// loop.
bool Macro::runCompiledStatement()
{
    if ((currentCode != Token::For && currentCode != Token::While) || !CompiledStatements::enabled)
        return false;
    if (!compiledStatements)
        compiledStatements = std::make_unique<CompiledStatements>(*this);
    return compiledStatements->run();
}

// The same for a body at its opening brace, with the same object, so the call log and the caches
// are shared with the loops.
bool Macro::runCompiledBody()
{
    if (currentCode != Token::Begin || flavour != Flavour::C || !CompiledStatements::enabled)
        return false;
    if (!compiledStatements)
        compiledStatements = std::make_unique<CompiledStatements>(*this);
    return compiledStatements->runBody();
}

// Gives a call met by the token reader its result when the compiled run had already made that
// call, so its effects do not happen twice. Before anything has run compiled there is no object
// and no such result.
bool Macro::replayCompiledCall(const Program *program, Variable &result)
{
    return compiledStatements && compiledStatements->replayedCall(program, result);
}
