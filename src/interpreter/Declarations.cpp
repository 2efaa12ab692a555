// Declarations and assignments: the declaration sections of the four flavours,
// creating and removing variables, assignments to numbers, booleans and
// strings, the variable readers for built-ins, and "unload".

#include "interpreter/Macro.h"
#include "interpreter/ScalarOperators.h"

#include "data/Rounding.h"
#include "interpreter/CallPlan.h"
#include "interpreter/ValueKinds.h"

#include <cstring>
#include <limits>

using namespace valueKinds;

namespace {

// The test is a range check on token codes, so the codes from ShortType to StringType must stay
// contiguous and hold nothing but scalar type keywords.
bool isScalarTypeKeyword(quint16 c) { return c >= Token::ShortType && c <= Token::StringType; }

// The scalar kind a type keyword declares.
VariableType scalarKind(quint16 typeCode)
{
    // Scalars have fewer kinds than arrays: short and int share Int, and a keyword without a case
    // of its own, float among them, is stored as Double.
    switch (typeCode) {
    case Token::ShortType:
    case Token::IntType:
        return VariableType::Int;
    case Token::BoolType:
        return VariableType::Bool;
    case Token::StringType:
        return VariableType::String;
    default:
        return VariableType::Double;
    }
}

// The array kind a type keyword (or Basic's dim) declares.
VariableType arrayKind(quint16 typeCode)
{
    // Unlike scalars, arrays keep short, int and float elements apart. A dim without an element
    // type gives floats, and codes not listed fall back to doubles.
    switch (typeCode) {
    case Token::ShortType:
        return VariableType::ShortArray;
    case Token::IntType:
        return VariableType::IntArray;
    case Token::FloatType:
    case Token::Dim:
        return VariableType::FloatArray;
    case Token::BoolType:
        return VariableType::BoolArray;
    case Token::StringType:
    case Token::StringArrayType:
        return VariableType::StringArray;
    case Token::SeriesType:
        return VariableType::SeriesArray;
    case Token::ScaledShortType:
        return VariableType::ScaledShortArray;
    case Token::ArrayListType:
        return VariableType::ArrayList;
    default:
        return VariableType::DoubleArray;
    }
}

// A fresh scalar of a declared kind; a declared boolean starts true.
Variable freshScalar(VariableType kind)
{
    Variable v(kind);
    if (kind.code == VariableType::Bool)
        v.value.boolValue = true;
    return v;
}

// A new zero-filled array of kind with the given sizes (string arrays and array
// lists take the first size only); false when it would exceed 2147483647
// elements or its storage cannot be had.
bool makeArray(Variable &out, VariableType kind, int dimensions, const int *sizes)
{
    // Relies on the order of the VariableType codes: ShortArray to ScaledShortArray must stay one
    // unbroken run of kinds that may have several dimensions. The others are cut down to one
    // dimension here, so later sizes are ignored.
    const bool plain = kind.code >= VariableType::ShortArray && kind.code <= VariableType::ScaledShortArray;
    if (!plain)
        dimensions = 1;
    qint64 total = 1;
    for (int k = 0; k < dimensions; ++k) {
        // The limit is tested after each factor, so total fits in 31 bits before the next
        // multiplication and the 64-bit product cannot overflow. For example, 50000 by 50000 gives
        // 2500000000, which is above 2147483647 and is refused before storage is requested.
        total *= sizes[k];
        if (total > std::numeric_limits<qint32>::max())
            return false;
    }
    Variable v;
    if (dimensions <= 1)
        v.initialize(kind, unsigned(sizes[0]));
    else
        v.initializeArray(kind, dimensions, sizes);
    // A size other than the one asked for is how failed storage shows up, so it is compared here,
    // before the zero fill touches the elements.
    if (qint64(v.size()) != total) {
        v.deleteArray();
        return false;
    }
    v.zeroArray();
    // out is written on success alone; after a false return the caller's variable is as it was.
    out = v;
    return true;
}

// The current value converted to a declared scalar kind (a C initialiser); false,
// after reporting and releasing it, when it does not fit.
bool convertInitialiser(Macro &m, Variable &v, VariableType kind)
{
    qint32 i = 0;
    // Each case either leaves v in an accepted form or hands it to assignmentError, so after a
    // false return the caller must not release v again.
    switch (kind.code) {
    case VariableType::String:
        if (v.type.code != VariableType::String) {
            m.assignmentError(m.message(Msg::StringExpressionExpected), v);
            return false;
        }
        // The declared variable needs text of its own, so a value that refers to a string held
        // elsewhere is copied before it is accepted.
        if (v.reference && !v.deepCopy()) {
            m.assignmentError(m.message(Msg::NotEnoughMemory), v);
            return false;
        }
        return true;
    case VariableType::Bool:
        if (v.type.code == VariableType::Bool)
            return true;
        // An integer initialiser counts as a truth value: 0 gives false, and 5 or -1 gives true.
        if (asCInteger(v, i)) {
            v = makeBool(i != 0);
            return true;
        }
        m.assignmentError(m.message(Msg::LogicalExpressionExpected), v);
        return false;
    case VariableType::Int:
        if (v.type.code == VariableType::Int || v.type.code == VariableType::Bool)
            return true;
        // A real initialiser for an integer is rounded instead of refused; kinds that are neither
        // number nor boolean reach the error below.
        if (v.type.code == VariableType::Double) {
            v = makeInt(roundToInt(v.value.doubleValue));
            return true;
        }
        m.assignmentError(m.message(Msg::NumericExpressionExpected), v);
        return false;
    default:
        // Real is the default case, so it also serves series, scaledshort and arraylist names
        // declared without a size. Integers are widened, while booleans and strings are refused.
        if (v.type.code == VariableType::Double)
            return true;
        if (v.type.code == VariableType::Int) {
            v = makeDouble(v.value.intValue);
            return true;
        }
        m.assignmentError(m.message(Msg::NumericExpressionExpected), v);
        return false;
    }
}

// The word of the current token as the text spells it (keywords carry no name).
QString currentTokenText(Macro &m)
{
    // Names are looked up by their id; for anything else the word has to be cut out of the program
    // text again.
    if (m.currentCode == Token::Unresolved || m.currentCode == Token::VariableName)
        return QString::fromLatin1(m.symbolName(m.currentNameId));
    // The record after the current one holds where the scan for the current token began.
    if (!m.scanPosition || !m.scanEnd || m.scanPosition + sizeof(qint32) > m.scanEnd + 1)
        return QString();
    qint32 offset = 0;
    // The offset is copied bytewise because the scan position need not be aligned for a qint32.
    std::memcpy(&offset, m.scanPosition, sizeof offset);
    const QByteArray &text = m.programText;
    qsizetype i = offset;
    // The scan for a token can begin on blanks in front of it, so these are skipped to reach the
    // word itself.
    while (i >= 0 && i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < 0 || i >= text.size())
        return QString();
    qsizetype end = i;
    while (end < text.size()
           && ((text[end] >= 'a' && text[end] <= 'z') || (text[end] >= 'A' && text[end] <= 'Z')
               || (text[end] >= '0' && text[end] <= '9') || text[end] == '_' || text[end] == '$'))
        ++end;
    // No word character was found, so the token is a symbol; one character of it is quoted. For
    // text like "  (x" the result is "(".
    if (end == i)
        end = i + 1;
    return QString::fromLatin1(text.mid(i, end - i));
}

void reportReservedName(Macro &m)
{
    m.MacroError(QLatin1Char('"') + currentTokenText(m) + QLatin1Char('"')
                     + m.message(Msg::IsAReservedIdentifier),
                 true);
}

// The number of records in use on a stack.
qint32 &stackCount(Macro &m, bool global) { return global ? m.globalCount : m.localCount; }

// Creates the current name as a real for a declaration; a global of that name is
// replaced. group counts the names of the declaration, which stay the newest
// records of their stack. False after an error.
bool declareName(Macro &m, bool global, int &group)
{
    // Only an existing global is replaced, and only by a global declaration. A local declaration
    // adds its record without removing anything, even when a global has the same name.
    if (global && m.currentCode == Token::VariableName && m.currentLocation.global) {
        const int index = m.currentLocation.index;
        // The name may occur twice in one declaration, as in "a, b, a". With globalCount 10 and
        // group 2, a is at 8 and b at 9; the second a has index 8 >= 10 - 2, so group drops to 1.
        // After the removal b is at 8, the new a goes to 9 and group is 2 again, so the group is
        // still the top of the stack.
        if (index >= m.globalCount - group)
            --group;
        m.RemoveFromStack(index, true);
        // RemoveFromStack refuses a variable that is passed by reference, in which case no second
        // record of the name may be added.
        if (m.currentCode == Token::Aborted)
            return false;
    }
    // The real with size 0 is a placeholder; the callers put in the declared kind once they have
    // read the type or the sizes.
    if (global)
        m.AddToGlobalStack(VariableType::Double, 0);
    else
        m.AddToLocalStack(VariableType::Double, 0);
    if (m.currentCode == Token::Aborted)
        return false;
    ++group;
    return true;
}

// The location of the k-th name of a group, counted from 0 in the order of the records. With 10
// records in use and a group of 3, k = 0 is index 7 and k = 2 is index 9. It holds only while
// nothing is pushed above the group.
StackLocation groupMember(Macro &m, bool global, int group, int k)
{
    return StackLocation { global, stackCount(m, global) - group + k };
}

// Gives every name of the group an array of kind; on failure the group's names
// are removed again and nothing is left of them.
bool giveGroupArrays(Macro &m, bool global, int group, VariableType kind, int dimensions,
                     const int *sizes)
{
    for (int k = 0; k < group; ++k) {
        Variable v;
        // The array is built anew for each name, so that no two names of a group share storage.
        if (!makeArray(v, kind, dimensions, sizes)) {
            // The group is the top of the stack, so removing the newest record group times removes
            // exactly these names, including those that already got their array. The index is
            // taken from the count each time because the count shrinks.
            for (int j = 0; j < group; ++j)
                m.RemoveFromStack(stackCount(m, global) - 1, global);
            m.MacroError(m.message(Msg::NotEnoughMemory), true);
            return false;
        }
        StackLocation location = groupMember(m, global, group, k);
        m.SetStackVariable(location, v);
    }
    return true;
}

// Replaces the placeholder real of each name in the group with a fresh value of the declared kind.
void giveGroupScalars(Macro &m, bool global, int group, VariableType kind)
{
    for (int k = 0; k < group; ++k) {
        Variable v = freshScalar(kind);
        StackLocation location = groupMember(m, global, group, k);
        m.SetStackVariable(location, v);
    }
}

// The type after "array" in a Pascal declaration: "[" or "(", the size or
// 1 ".." size, "]" or ")", then optionally "of" and the element type.
bool readPascalArrayType(Macro &m, VariableType &kind, int &size)
{
    m.GetLeftArrayParen();
    // The first number is read before it is known whether it is a low bound or the size; the token
    // after it decides.
    int first = 0;
    m.GetInt(first);
    m.GetToken();
    if (m.currentCode == Token::Aborted)
        return false;
    // For "[1..50]" first is 1 and size becomes 50. A low bound other than 1 is refused.
    if (m.currentCode == Token::Range) {
        if (first != 1) {
            m.MacroError(Macro::tr("Array low bound must be 1"), true);
            return false;
        }
        m.GetInt(size);
        m.GetRightArrayParen();
    } else if (m.currentCode == Token::RightBracket || m.currentCode == Token::RightParen) {
        // A lone 1 is taken for a low bound whose ".." is missing, so "[1]" is an error while
        // "[50]" is an array of 50. An array of one element has to be written "[1..1]".
        if (first == 1) {
            m.MacroError(QStringLiteral("\"..\" expected"), false);
            return false;
        }
        size = first;
    } else {
        // The same reading picks the message here: after a 1 the ".." is named as missing, after
        // another number the closing bracket.
        m.MacroError(first == 1 ? QStringLiteral("\"..\" expected")
                                : m.message(Msg::RightArrayParenExpected),
                     false);
        return false;
    }
    if (m.currentCode == Token::Aborted)
        return false;
    if (size < 0) {
        m.MacroError(m.message(Msg::NegativeArraySize), true);
        return false;
    }
    kind = VariableType::DoubleArray;
    // Without "of" the elements are doubles, and the token read to find that out must go back
    // because it belongs to what follows the declaration.
    m.GetToken();
    if (m.currentCode != Token::Of) {
        m.PutTokenBack();
        return true;
    }
    m.GetToken();
    // The scalar keywords plus series and scaledshort may follow "of"; arrayKind then turns the
    // element type into the array kind, so "of" with the string keyword gives a string array.
    const quint16 element = m.currentCode;
    if (!isScalarTypeKeyword(element) && element != Token::SeriesType
        && element != Token::ScaledShortType) {
        m.MacroError(m.message(Msg::PascalTypeExpected), false);
        return false;
    }
    kind = arrayKind(element);
    return true;
}

// Declares one group such as "a, b: type" whose first name is the current token. When the current
// token does not start a group, it is left unread and the code is set to Stray, which is the
// signal DoDeclarations uses to end the var section.
void pascalDeclaration(Macro &m, bool global)
{
    // The start of the current token, which has to be saved before the lookahead below moves
    // previousPosition on to the next token.
    const char *start = m.previousPosition;
    m.GetToken();
    if (m.currentCode != Token::Comma && m.currentCode != Token::Colon) {
        // Not a group of names: the section is over.
        m.scanPosition = start;
        m.previousPosition = start;
        m.currentCode = Token::Stray;
        return;
    }
    // The lookahead replaced the current token, so the first name is read a second time to get its
    // code, name id and location back for declareName.
    m.scanPosition = start;
    m.previousPosition = start;
    m.currentCode = Token::Stray;
    m.GetToken();

    // The names are first created as placeholders, because their type is known only after the
    // colon; group tells the later steps how many of the newest records to fill.
    int group = 0;
    for (;;) {
        if (m.currentCode != Token::Unresolved && m.currentCode != Token::VariableName) {
            if (m.currentCode != Token::Aborted)
                reportReservedName(m);
            return;
        }
        if (!declareName(m, global, group))
            return;
        m.GetToken();
        if (m.currentCode == Token::Comma) {
            m.GetToken();
            continue;
        }
        if (m.currentCode == Token::Colon)
            break;
        if (m.currentCode != Token::Aborted)
            m.MacroError(m.message(Msg::ColonExpected), false);
        return;
    }

    m.GetToken();
    const quint16 type = m.currentCode;
    if (isScalarTypeKeyword(type)) {
        giveGroupScalars(m, global, group, scalarKind(type));
    } else if (type == Token::Array) {
        VariableType kind;
        int size = 0;
        if (readPascalArrayType(m, kind, size))
            giveGroupArrays(m, global, group, kind, 1, &size);
    } else if (type == Token::StringArrayType || type == Token::SeriesType
               || type == Token::ScaledShortType) {
        // These keywords used directly, without "array", declare an array that starts with no
        // elements.
        const int none = 0;
        giveGroupArrays(m, global, group, arrayKind(type), 1, &none);
    } else if (type != Token::Aborted) {
        m.MacroError(m.message(Msg::PascalTypeExpected), false);
    }
}

// One name of a Fortran or C declaration, with its sizes and C initialiser.
bool fortranOrCName(Macro &m, bool global, quint16 type)
{
    m.GetToken();
    if (m.currentCode != Token::Unresolved && m.currentCode != Token::VariableName) {
        if (m.currentCode != Token::Aborted)
            m.MacroError(m.message(Msg::VariableExpected), false);
        return false;
    }
    // Names are handled one at a time here, so the group holds just this one and its record is the
    // newest of the stack, as giveGroupArrays needs.
    int group = 0;
    if (!declareName(m, global, group))
        return false;
    // Kept now, since reading sizes and an initialiser moves the current token, and with it
    // currentLocation, on to other names.
    StackLocation location = m.currentLocation;

    int sizes[6] = {};
    int dimensions = 0;
    // Fortran allows one size in parentheses; the loop for C below takes one bracket pair per
    // dimension.
    if (m.flavour == Flavour::Fortran) {
        m.GetToken();
        if (m.currentCode == Token::LeftParen) {
            m.GetInt(sizes[0]);
            m.GetRightArrayParen();
            dimensions = 1;
        } else {
            m.PutTokenBack();
        }
    } else {
        for (;;) {
            m.GetToken();
            // At most six dimensions fit in sizes. A seventh bracket is put back unread, so it is
            // met by the caller, which looks for a comma. "a[3][4]" leaves sizes at 3, 4 and
            // dimensions at 2.
            if (m.currentCode != Token::LeftBracket || dimensions == 6) {
                m.PutTokenBack();
                break;
            }
            m.GetInt(sizes[dimensions]);
            m.GetRightArrayParen();
            if (m.currentCode == Token::Aborted)
                return false;
            // Each size must be checked by itself, because makeArray looks at the product alone,
            // where -2 and -3 would pass as 6 elements.
            if (sizes[dimensions] < 0) {
                m.MacroError(m.message(Msg::NegativeArraySize), true);
                return false;
            }
            ++dimensions;
        }
    }
    if (m.currentCode == Token::Aborted)
        return false;

    // A name with sizes is finished here, so it never reaches the C initialiser. The size from the
    // Fortran branch has not been tested yet, hence the check for a negative first size.
    if (dimensions > 0) {
        if (sizes[0] < 0) {
            m.MacroError(m.message(Msg::NegativeArraySize), true);
            return false;
        }
        return giveGroupArrays(m, global, 1, arrayKind(type), dimensions, sizes);
    }

    if (type == Token::StringArrayType) {
        // A string array without a size starts empty. fortranOrCDeclaration lets this keyword
        // through for Fortran alone.
        const int none = 0;
        return giveGroupArrays(m, global, 1, arrayKind(type), 1, &none);
    }
    // series, scaledshort and arraylist stay real until they get a size.
    const VariableType kind = isScalarTypeKeyword(type) ? scalarKind(type) : VariableType::Double;
    Variable fresh = freshScalar(kind);
    // The fresh value is stored before an initialiser is read, so the name exists while its own
    // initialiser is evaluated and keeps this value if the initialiser fails.
    m.SetStackVariable(location, fresh);

    if (m.flavour != Flavour::C)
        return true;
    m.GetToken();
    // Both assignment tokens introduce an initialiser; another token is put back, since it may be
    // the comma before the next name.
    if (m.currentCode != Token::Assign && m.currentCode != Token::Equal) {
        m.PutTokenBack();
        return true;
    }
    Variable v = m.GetExpression();
    if (m.currentCode == Token::Aborted) {
        v.deleteArray();
        return false;
    }
    // On failure convertInitialiser has already reported the error and released v.
    if (!convertInitialiser(m, v, kind))
        return false;
    m.SetStackVariable(location, v);
    return true;
}

void fortranOrCDeclaration(Macro &m, bool global)
{
    // The keyword is saved because it applies to the whole list, while each name brings its own
    // sizes and initialiser, as in "int a, b[5], c = 3".
    const quint16 type = m.currentCode;
    // The string array keyword passes isCDeclaration but is not accepted here for C, so in C it
    // ends in the CTypeExpected message.
    const bool accepted = isScalarTypeKeyword(type) || type == Token::SeriesType
        || type == Token::ScaledShortType || type == Token::ArrayListType
        || (m.flavour == Flavour::Fortran && type == Token::StringArrayType);
    if (!accepted) {
        m.MacroError(m.message(m.flavour == Flavour::C ? Msg::CTypeExpected : Msg::PascalTypeExpected),
                     false);
        return;
    }
    for (;;) {
        if (!fortranOrCName(m, global, type))
            return;
        m.GetToken();
        // The token that ends the list is put back, because DoDeclarations reads the next token
        // itself after each declaration.
        if (m.currentCode != Token::Comma) {
            m.PutTokenBack();
            return;
        }
    }
}

// Handles a list such as "dim a(10), b(20)", where each name must have its size in parentheses and
// the keyword sets the element kind for all of them.
void basicDeclaration(Macro &m, bool global)
{
    const quint16 keyword = m.currentCode;
    if (keyword != Token::Dim && keyword != Token::StringArrayType && keyword != Token::SeriesType
        && keyword != Token::ScaledShortType) {
        m.MacroError(m.message(Msg::DimExpected), false);
        return;
    }
    for (;;) {
        m.GetToken();
        if (m.currentCode != Token::Unresolved && m.currentCode != Token::VariableName) {
            if (m.currentCode != Token::Aborted)
                m.MacroError(m.message(Msg::VariableExpected), false);
            return;
        }
        int group = 0;
        if (!declareName(m, global, group))
            return;
        int size = 0;
        m.GetLeftParen();
        m.GetInt(size);
        m.GetRightParen();
        // One test covers the three reads above; size is used only after it.
        if (m.currentCode == Token::Aborted)
            return;
        if (size < 0) {
            m.MacroError(m.message(Msg::NegativeArraySize), true);
            return;
        }
        if (!giveGroupArrays(m, global, 1, arrayKind(keyword), 1, &size))
            return;
        m.GetToken();
        if (m.currentCode != Token::Comma) {
            m.PutTokenBack();
            return;
        }
    }
}

bool isFortranDeclaration(quint16 c)
{
    return isScalarTypeKeyword(c) || c == Token::StringArrayType || c == Token::SeriesType
        || c == Token::ScaledShortType;
}

bool isBasicDeclaration(quint16 c)
{
    return c == Token::Dim || c == Token::StringArrayType || c == Token::SeriesType
        || c == Token::ScaledShortType;
}

bool isCDeclaration(quint16 c) { return isFortranDeclaration(c) || c == Token::ArrayListType; }

} // namespace

// ---- declarations ----

void Macro::DoDeclarations(bool global)
{
    // On a normal return from the Pascal, Fortran and Basic branches the current token is the
    // first one that is not part of a declaration. The C branch instead puts that token back and
    // makes Begin the current code.
    if (currentCode == Token::Aborted)
        return;
    // Stray means that the scan position is set but no token has been read from it yet.
    if (currentCode == Token::Stray)
        GetToken();
    switch (flavour) {
    case Flavour::Pascal:
        // Without "var" there is no section, and the token stays current for the caller.
        if (currentCode != Token::Var)
            return;
        // Each pass reads the first token of a possible group. pascalDeclaration answers Stray
        // when no comma or colon follows it, having moved the scan back, so the token is read
        // again after the loop.
        do {
            GetToken();
            DoDeclaration(global);
        } while (currentCode != Token::Stray && currentCode != Token::Aborted);
        if (currentCode == Token::Stray)
            GetToken();
        return;
    case Flavour::Fortran:
        while (isFortranDeclaration(currentCode)) {
            DoDeclaration(global);
            if (currentCode == Token::Aborted)
                return;
            GetToken();
        }
        return;
    case Flavour::Basic:
        while (isBasicDeclaration(currentCode)) {
            DoDeclaration(global);
            if (currentCode == Token::Aborted)
                return;
            GetToken();
        }
        return;
    default:
        // A local section in C lies inside the braces of the body, so the opening brace must be
        // current and is stepped over. A global section starts with the current token itself.
        if (!global) {
            if (currentCode != Token::Begin) {
                MacroError(message(Msg::LeftBraceExpected), false);
                return;
            }
            // A procedure body known to start without declarations: the scan
            // is left as reading its first token and putting it back leaves it.
            CallPlan *plan = runningPlan(*this, false);
            // The position is kept as an offset from scanStart; -1 stands for no running plan and
            // switches the shortcut off.
            const qint64 at = plan ? scanPosition - scanStart : -1;
            // The recorded offset equals this one, so an earlier run found no declaration at this
            // brace. currentCode is already Begin from the test above, and only the previous
            // token's state has to be set.
            if (plan && at >= 0 && plan->noDeclarationsAt == at) {
                previousPosition = scanPosition;
                previousCode = Token::Begin;
                return;
            }
            GetToken();
            // Recorded only after a token was read without error and turned out not to declare
            // anything. A body with declarations must run through the loop below on each call,
            // since that is what creates its variables.
            if (plan && at >= 0 && currentCode != Token::Aborted && !isCDeclaration(currentCode))
                plan->noDeclarationsAt = at;
        }
        while (isCDeclaration(currentCode)) {
            DoDeclaration(global);
            if (currentCode == Token::Aborted)
                return;
            GetToken();
        }
        // The rest runs as the body of a block.
        PutTokenBack();
        // The first token after the declarations has been put back, so whoever continues sees an
        // opening brace followed by the statements. This holds for the global section too, even
        // when no brace was read.
        currentCode = Token::Begin;
        return;
    }
}

// Handles one declaration with the current token as its start: the first name in Pascal, the type
// keyword in the other flavours. Fortran and C share one routine that asks for the flavour where
// they differ.
void Macro::DoDeclaration(bool global)
{
    if (currentCode == Token::Aborted)
        return;
    switch (flavour) {
    case Flavour::Pascal:
        pascalDeclaration(*this, global);
        return;
    case Flavour::Basic:
        basicDeclaration(*this, global);
        return;
    default:
        fortranOrCDeclaration(*this, global);
        return;
    }
}

namespace {

// Creates a record for the current name and makes the new variable the current token, so callers
// can go on as if they had just read an existing variable. A size of 0 is used for scalars and for
// empty arrays.
void addToStack(Macro &m, bool global, VariableType type, int size)
{
    if (m.currentCode == Token::Aborted || !m.CheckNewSymbol())
        return;
    if (size < 0) {
        m.MacroError(m.message(Msg::NegativeArraySize), true);
        return;
    }
    // The storage comes first, so that a failure leaves no record behind.
    Variable v;
    v.initialize(type, unsigned(size));
    // Size 0 is left out of the comparison because scalars are created with it and have no element
    // count to compare.
    if (size != 0 && qint64(v.size()) != size) {
        v.deleteArray();
        m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return;
    }
    v.zeroArray();
    const int index = global ? m.IncrementGlobalStackSize() : m.IncrementLocalStackSize();
    StackRecord *record = nullptr;
    // A negative index means that the stack could not grow; record then stays null and the storage
    // made above is released.
    if (index >= 0)
        m.GetStackRecord(StackLocation { global, index }, &record);
    if (!record) {
        v.deleteArray();
        m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return;
    }
    record->nameId = m.currentNameId;
    record->variable = v;
    // declareName's callers, GetNumericVariable and GetStringVariable depend on this update: they
    // read the location or the value of the new variable from the current token.
    m.currentLocation = StackLocation { global, index };
    m.currentCode = Token::VariableName;
    m.currentValue = v;
}

} // namespace

void Macro::AddToGlobalStack(VariableType type, int size) { addToStack(*this, true, type, size); }

void Macro::AddToLocalStack(VariableType type, int size) { addToStack(*this, false, type, size); }

// Removes one record, frees its storage and closes the gap, so records above it get an index one
// lower. Locations saved by callers for such records are stale afterwards. An index out of range
// is ignored.
void Macro::RemoveFromStack(int index, bool global)
{
    std::vector<StackRecord> &stack = global ? globalStack : localStack;
    qint32 &count = global ? globalCount : localCount;
    if (index < 0 || index >= count || std::size_t(index) >= stack.size())
        return;
    const StackLocation removed { global, index };

    // A variable that a procedure parameter stands for must stay.
    for (qint32 j = 0; j < localCount && std::size_t(j) < localStack.size(); ++j) {
        const Variable &v = localStack[std::size_t(j)].variable;
        // The record being removed may itself be a reference; that does not hold it in place.
        if (v.type.code != VariableType::Reference || StackLocation { false, j } == removed)
            continue;
        if (referencedLocation(v) == removed) {
            const QString name = QString::fromLatin1(symbolName(stack[std::size_t(index)].nameId));
            MacroError(QLatin1Char('"') + name + QLatin1Char('"')
                           + tr(" cannot be removed while it is passed by reference"),
                       true);
            return;
        }
    }

    // The storage must go before the loop below overwrites the record that leads to it.
    stack[std::size_t(index)].variable.deleteArray();
    for (qint32 i = index; i + 1 < count; ++i)
        stack[std::size_t(i)] = stack[std::size_t(i + 1)];
    // After the shift the old top slot still repeats the record below it, so it is reset. With 5
    // records and index 2, records 3 and 4 move to 2 and 3, slot 4 is cleared and the count
    // becomes 4.
    stack[std::size_t(count - 1)] = StackRecord {};
    --count;
    // A local below the current frame was removed, so the frame's first record moved down by one
    // and the base has to move with it.
    if (!global && index < frameBase)
        --frameBase;

    // References to the records that moved down follow them.
    for (qint32 j = 0; j < localCount && std::size_t(j) < localStack.size(); ++j) {
        Variable &v = localStack[std::size_t(j)].variable;
        if (v.type.code != VariableType::Reference)
            continue;
        StackLocation target = referencedLocation(v);
        // Example: after global 2 is removed, a parameter that stood for global 5 is made to stand
        // for global 4; one that stood for global 1 is unchanged.
        if (target.global == global && target.index > index) {
            --target.index;
            makeReferenceVariable(v, target);
        }
    }
}

// Removes the locals of the current frame, from frameBase upwards. Going from the newest down
// means that no record has to be shifted and frameBase stays put.
void Macro::UnloadStack()
{
    for (qint32 i = localCount - 1; i >= frameBase && i >= 0; --i)
        RemoveFromStack(i, false);
}

// ---- assignments ----

namespace {

// Moves the read position back to where the statement began.
void rewindTo(Macro &m, const char *position)
{
    if (m.currentCode == Token::Aborted)
        return; // after an error the scan lies on the text
    m.scanPosition = position;
    m.previousPosition = position;
    // Stray marks that no token is current, so the expression that follows reads the statement
    // from its first token.
    m.currentCode = Token::Stray;
    m.previousCode = Token::Stray;
}

bool insideProcedure(const Macro &m) { return m.inProcedure || m.runningProgram != nullptr; }

// The kind rules for a variable that existed before the statement; false after
// reporting and releasing the value.
bool fitToVariable(Macro &m, Variable &v, const Variable &old)
{
    // logical is set by fitsStoredKind when the old variable is a boolean, and picks the message.
    bool logical = false;
    // The kind check applies inside procedures alone. Elsewhere a value of another kind goes on,
    // and convertToStoredKind leaves a string as it is instead of refusing it.
    if (insideProcedure(m) && !scalarOperators::fitsStoredKind(v, old, m.flavour == Flavour::C, &logical)) {
        m.assignmentError(m.message(logical ? Msg::LogicalExpressionExpected : Msg::NumericExpressionExpected), v);
        return false;
    }
    if (v.reference && !v.deepCopy()) {
        m.assignmentError(m.message(Msg::NotEnoughMemory), v);
        return false;
    }
    scalarOperators::convertToStoredKind(v, old);
    return true;
}

// Adds in unsigned arithmetic, because signed overflow is undefined in C++. 2147483647 + 1 wraps
// to -2147483648.
qint32 wrappingAdd(qint32 a, qint32 b) { return qint32(quint32(a) + quint32(b)); }

// v (a number) combined with the old value by a compound assignment operator;
// false after reporting.
bool combineCompound(Macro &m, quint16 op, Variable &v, const Variable &old)
{
    bool numeric = true;
    bool overflow = false;
    if (scalarOperators::combineCompound(op, v, old, &numeric, &overflow))
        return true;
    // Three failures are told apart by the two flags. A value that is not a number may own storage
    // and goes to assignmentError for release; in the other two cases v is a plain number with
    // nothing to release.
    if (!numeric)
        m.assignmentError(m.message(Msg::NumericExpressionExpected), v);
    else
        m.MacroError(m.message(overflow ? Msg::IntegerOverflow : Msg::DivideByZero), true);
    return false;
}

} // namespace

void Macro::DoAssignment()
{
    if (currentCode == Token::Aborted)
        return;
    // Unresolved here marks a name whose record was made just for this statement. It has no
    // earlier kind to respect, and the record is removed again if no assignment operator follows.
    const bool created = currentCode == Token::Unresolved;
    // Start, location and old value are all taken before the next token is read, since reading
    // replaces the current token's data. The start is needed if the statement turns out to be an
    // expression.
    const char *statementStart = previousPosition;
    StackLocation location = currentLocation;
    const Variable old = currentValue;

    // Strings and arrays go to their own routines before the operator is read, so those routines
    // still find the variable as the current token.
    switch (old.type.code) {
    case VariableType::String:
        DoStringAssignment();
        return;
    case VariableType::StringArray:
        DoStringArrayAssignment();
        return;
    case VariableType::ArrayList:
        DoArrayListAssignment();
        return;
    default:
        if (old.type.code >= VariableType::ShortArray && old.type.code <= VariableType::ScaledShortArray) {
            DoArrayAssignment();
            return;
        }
        break;
    }

    GetToken();
    const quint16 op = currentCode;
    Variable v;
    switch (op) {
    case Token::Assign:
    case Token::Equal:
        v = GetExpression();
        if (currentCode == Token::Aborted) {
            v.deleteArray();
            return;
        }
        break;
    case Token::Increment:
    case Token::Decrement: {
        const int step = op == Token::Increment ? 1 : -1;
        // Integers wrap at their limits. A boolean counts as -1 for true and 0 for false, and a
        // result other than 0 is true: incrementing true gives -1 + 1 = 0, so false, while
        // decrementing it gives -2, so true.
        if (old.type.code == VariableType::Int)
            v = makeInt(wrappingAdd(old.value.intValue, step));
        else if (old.type.code == VariableType::Bool)
            v = makeBool((old.value.boolValue ? -1 : 0) + step != 0);
        else
            v = makeDouble(scalarAsDouble(old) + step);
        break;
    }
    case Token::PlusAssign:
    case Token::MinusAssign:
    case Token::TimesAssign:
    case Token::DivideAssign:
    case Token::ShiftLeftAssign:
    case Token::ShiftRightAssign:
        // The right side is evaluated in full and then combined with old, the value the variable
        // had when the statement began.
        v = GetExpression();
        if (currentCode == Token::Aborted) {
            v.deleteArray();
            return;
        }
        if (!combineCompound(*this, op, v, old))
            return;
        break;
    default:
        if (currentCode == Token::Aborted)
            return;
        // The name is neither known nor assigned to, so its record is taken away before the error
        // is raised and does not stay behind as a variable.
        if (created) {
            RemoveFromStack(location.index, location.global);
            MacroError(message(Msg::UndefinedIdentifier), true);
            return;
        }
        // Not an assignment: the statement is an expression.
        rewindTo(*this, statementStart);
        EvaluateExpression();
        return;
    }

    // A variable that existed keeps its kind where the value can be converted; a new one takes the
    // kind of the value and needs no more than storage of its own.
    if (!created && !fitToVariable(*this, v, old))
        return;
    if (created && v.reference && !v.deepCopy()) {
        assignmentError(message(Msg::NotEnoughMemory), v);
        return;
    }
    SetStackVariable(location, v);
}

void Macro::DoStringAssignment()
{
    if (currentCode == Token::Aborted)
        return;
    const char *statementStart = previousPosition;
    StackLocation location = currentLocation;
    // This copy leads to the same text as currentValue; the character assignment further down
    // writes through its string pointer.
    Variable text = currentValue;

    GetToken();
    const quint16 op = currentCode;
    if (op == Token::Assign || op == Token::Equal || op == Token::PlusAssign) {
        Variable v = GetExpression();
        if (currentCode == Token::Aborted) {
            v.deleteArray();
            return;
        }
        // The value is released here because the error is raised with MacroError, which is not
        // given v.
        if (v.type.code != VariableType::String) {
            v.deleteArray();
            currentStringLiteral.clear();
            MacroError(message(Msg::StringExpressionExpected), false);
            return;
        }
        if (op == Token::PlusAssign) {
            // The joined text is built before v is released, since v holds its right half. A
            // missing string counts as empty.
            const QString joined = (text.value.string ? *text.value.string : QString())
                + (v.value.string ? *v.value.string : QString());
            v.deleteArray();
            v = Variable(VariableType::String);
            if (v.value.string)
                *v.value.string = joined;
        } else if (v.reference && !v.deepCopy()) {
            assignmentError(message(Msg::NotEnoughMemory), v);
            return;
        }
        // A string variable without its text object means that the allocation failed; storing it
        // would leave the variable without text.
        if (!v.value.string) {
            assignmentError(message(Msg::NotEnoughMemory), v);
            return;
        }
        SetStackVariable(location, v);
        return;
    }

    if (op == Token::LeftBracket || op == Token::LeftParen) {
        int index = 0;
        // The operator token was an opening bracket, so this is s[i]; reading the index and the
        // closing bracket leaves the scan at a possible assignment sign.
        GetSingleDimensionArrayIndex(index, text);
        GetRightArrayParen();
        if (currentCode == Token::Aborted)
            return;
        GetToken();
        if (currentCode == Token::Assign || currentCode == Token::Equal) {
            Variable v = GetExpression();
            if (currentCode == Token::Aborted) {
                v.deleteArray();
                return;
            }
            int code = 0;
            if (isScalarNumber(v)) {
                // The character is given as a code, rounded and cut to its low 8 bits: 65 gives
                // "A", and so does 321, because 321 - 256 is 65.
                code = roundToInt(scalarAsDouble(v)) & 0xFF;
            } else if (v.type.code == VariableType::Bool) {
                // True is stored as all 8 bits set, which agrees with -1 cut to 8 bits.
                code = v.value.boolValue ? 255 : 0;
            } else {
                assignmentError(message(Msg::CannotAssignArrayOrString), v);
                return;
            }
            // The character is replaced in place, so no SetStackVariable follows. An index at or
            // past the end changes nothing and raises no error.
            if (text.value.string && index < text.value.string->size())
                (*text.value.string)[index] = QChar(ushort(code));
            return;
        }
    }
    if (currentCode == Token::Aborted)
        return;
    // s[i] alone shows the character's code, s alone its text.
    rewindTo(*this, statementStart);
    EvaluateExpression();
}

// ---- variable readers for built-ins ----

void Macro::GetNumericVariable(StackLocation &location)
{
    // Reads a scalar variable that a built-in will write to. location is set on success alone, so
    // callers must test for Aborted before they use it.
    if (currentCode == Token::Aborted)
        return;
    GetToken();
    if (currentCode == Token::Unresolved) {
        // An unknown name is an error where declarations are required; otherwise it is created as
        // a global real, also when a procedure is running.
        if (declarationsRequired) {
            MacroError(message(Msg::NumericVariableExpected), false);
            return;
        }
        AddToGlobalStack(VariableType::Double, 0);
        if (currentCode == Token::Aborted)
            return;
    } else if (currentCode != Token::VariableName || !isScalar(currentValue)) {
        if (currentCode != Token::Aborted)
            MacroError(message(Msg::NumericVariableExpected), false);
        return;
    }
    location = currentLocation;
}

// Leaves the string variable as the current token, where the caller finds its location and value.
// On failure currentStringLiteral is emptied, so that no text from an earlier token is taken for
// the result.
void Macro::GetStringVariable()
{
    if (currentCode == Token::Aborted) {
        currentStringLiteral.clear();
        return;
    }
    GetToken();
    // When declarations are required an unknown name fails this test and the next one, and so ends
    // in the error at the bottom.
    if (currentCode == Token::Unresolved && !declarationsRequired) {
        AddToGlobalStack(VariableType::String, 0);
        if (currentCode == Token::Aborted)
            currentStringLiteral.clear();
        return;
    }
    if (currentCode == Token::VariableName && currentValue.type.code == VariableType::String)
        return;
    currentStringLiteral.clear();
    if (currentCode != Token::Aborted)
        MacroError(message(Msg::StringVariableExpected), false);
}

// ---- unload ----

void Macro::DoUnload()
{
    GetLeftParen();
    for (;;) {
        if (currentCode == Token::Aborted)
            return;
        GetToken();
        // Without this test an unclosed list would be read on past the end of the program text.
        if (currentCode == Token::EndOfText) {
            MacroError(message(Msg::RightArrayParenExpected), false);
            return;
        }
        if (currentCode == Token::VariableName) {
            // A global disappears with its record, and later globals move down. This is why each
            // name is read and resolved after the one before it has been removed.
            if (currentLocation.global) {
                RemoveFromStack(currentLocation.index, true);
                if (currentCode == Token::Aborted)
                    return;
            } else {
                StackRecord *record = nullptr;
                GetStackRecord(currentLocation, &record);
                // A local keeps its record and its name, and an array just becomes an empty one of
                // the same kind. Local scalars are left alone.
                if (record && record->variable.isArray()) {
                    const VariableType kind = record->variable.type;
                    record->variable.deleteArray();
                    record->variable = Variable(kind);
                }
            }
        } else if (currentCode == Token::UserProcedure || currentCode == Token::UserFunction
                   || currentCode == Token::PlugInFunction) {
            // When the removal fails the rest of the list is not read. Names that are neither
            // variables nor one of these three kinds are passed over without an error.
            if (!RemoveAndDeleteProgram(currentNameId))
                return;
        }
        GetToken();
        if (currentCode == Token::Comma)
            continue;
        if (currentCode != Token::RightParen && currentCode != Token::Aborted)
            MacroError(message(Msg::RightArrayParenExpected), false);
        return;
    }
}

bool scalarOperators::fitsStoredKind(const Variable &v, const Variable &old, bool c, bool *logical)
{
    qint32 i = 0;
    *logical = old.type.code == VariableType::Bool;
    // Boolean variables take booleans, and in C also values that asCInteger accepts.
    if (*logical)
        return v.type.code == VariableType::Bool || (c && asCInteger(v, i));
    // Other variables take numbers. In C a boolean also fits an integer variable, but not a real
    // one.
    return isScalarNumber(v) || (c && old.type.code == VariableType::Int && v.type.code == VariableType::Bool);
}

// Brings a number to the kind the variable had, so that assigning 2 to a real keeps it real and
// assigning a real to an integer rounds it. Pairs without a rule here leave v unchanged.
void scalarOperators::convertToStoredKind(Variable &v, const Variable &old)
{
    switch (old.type.code) {
    case VariableType::Int:
        if (v.type.code == VariableType::Double)
            v = makeInt(roundToInt(v.value.doubleValue));
        break;
    case VariableType::Double:
        if (v.type.code == VariableType::Int)
            v = makeDouble(v.value.intValue);
        break;
    case VariableType::Bool:
        // A number stored into a boolean becomes true unless it is zero; 0.25 is true, as there is
        // no rounding first.
        if (isScalarNumber(v))
            v = makeBool(scalarAsDouble(v) != 0.0);
        break;
    default:
        break;
    }
}

// v enters as the right operand and leaves as the result, while old is the left operand and is not
// changed. On false, numeric and overflow tell why: not a number, integer overflow, or, with
// numeric true and overflow false, a zero divisor.
bool scalarOperators::combineCompound(quint16 op, Variable &v, const Variable &old, bool *numeric, bool *overflow)
{
    *numeric = isScalarNumber(v);
    *overflow = false;
    if (!*numeric)
        return false;
    switch (op) {
    case Token::PlusAssign:
        v.plus(old);
        break;
    case Token::MinusAssign:
        // The operands stand in reverse here, since v is the right one: with old 10 and v 3 the
        // result is 10 - 3 = 7. divideInto below works the same way round.
        v.minusFrom(old);
        break;
    case Token::TimesAssign:
        v.multiplyBy(old);
        break;
    case Token::DivideAssign:
        // Both integer and real division by zero stop here, before the division is tried.
        if (scalarAsDouble(v) == 0.0)
            return false;
        // -2147483648 divided by -1 is 2147483648, one more than a qint32 can hold, and it is the
        // one quotient of two integers that does not fit.
        if (old.type.code == VariableType::Int && v.type.code == VariableType::Int
            && old.value.intValue == std::numeric_limits<qint32>::min() && v.value.intValue == -1) {
            *overflow = true;
            return false;
        }
        v.divideInto(old);
        break;
    case Token::ShiftLeftAssign:
        v.bitShiftLeftThis(old);
        break;
    // DoAssignment passes six operators, five of which have a case above, so this one is the right
    // shift.
    default:
        v.bitShiftRightThis(old);
        break;
    }
    return true;
}
