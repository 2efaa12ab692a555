// Symbol lookup and the variable stacks: resolving a name id through the
// scopes, keeping the symbol tables sorted, and the handle-based access to
// program variables.

#include "interpreter/Macro.h"

#include "data/Rounding.h"

#include <QDebug>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// Expects a character already put through lowerCase(). A capital would count as no word character,
// and match() would then accept a word that is part of a longer one.
bool isWordCharacter(char lowered)
{
    return (lowered >= 'a' && lowered <= 'z') || (lowered >= '0' && lowered <= '9')
        || lowered == '_';
}

// Relies on the type codes from String to ArrayList lying side by side. A type with storage of its
// own but a code outside that range would be missed by the test in SetStackVariable().
bool ownsStorage(const Variable &v)
{
    return v.type.code >= VariableType::String && v.type.code <= VariableType::ArrayList;
}

} // namespace

// ---- lookup ----

void Macro::LookupSymbol()
{
    // The first place that knows the name wins, so a variable hides a keyword or a table entry of
    // the same name. The tests against 0 count on Token::Unresolved being 0.
    currentCode = Token::Unresolved;
    currentValue.type = VariableType::Double;

    LookupLocalVariable();
    if (currentCode != 0)
        return;
    LookupGlobalVariable();
    if (currentCode != 0)
        return;
    if (flavour >= Flavour::Pascal && flavour <= Flavour::C) {
        LookupIdentifier(keywordTable(flavour));
        if (currentCode != 0)
            return;
    }
    LookupIdentifier(userTable());
    if (currentCode != 0)
        return;
    LookupIdentifier(builtInTable());
}

// Searches the current frame from its newest record down, so the later of two equal names is
// found. A reference is followed to the variable it stands for, and currentLocation then names
// that variable, so a store through it reaches the target and not the reference.
void Macro::LookupLocalVariable()
{
    // The vector grows in blocks and can be longer than the number of records in use, so both
    // bounds apply.
    const qint32 top = std::min(localCount, qint32(localStack.size())) - 1;
    qint32 found = -1;
    for (qint32 i = top; i >= frameBase && i >= 0; --i) {
        if (localStack[std::size_t(i)].nameId == currentNameId) {
            found = i;
            break;
        }
    }

    StackRecord *record = nullptr;
    StackLocation location { false, found };
    if (found >= 0) {
        record = &localStack[std::size_t(found)];
        // A reference chain visits each record at most once; a longer one is a loop.
        qint64 steps = qint64(globalCount) + localCount + 1;
        // With 2 globals and 3 locals, steps starts at 6: five hops are allowed and the sixth
        // gives up with a null record.
        while (record && record->variable.type.code == VariableType::Reference) {
            location = referencedLocation(record->variable);
            record = --steps > 0 ? recordAt(location) : nullptr;
        }
        if (!record)
            qDebug() << "LookupLocalVariable: broken reference chain for name id" << currentNameId;
    }

    // A broken chain ends like a name that was not found, so LookupSymbol() goes on to the
    // globals.
    if (!record) {
        currentCode = Token::Unresolved;
        currentValue.type = VariableType::Double;
        return;
    }

    currentCode = Token::VariableName;
    currentValue = record->variable;
    if (currentValue.type.code == VariableType::String && currentValue.value.string)
        currentStringLiteral = *currentValue.value.string;
    currentLocation = location;
}

// Changes nothing when no global has the name, so the caller must have set currentCode to
// Unresolved beforehand.
void Macro::LookupGlobalVariable()
{
    const qint32 top = std::min(globalCount, qint32(globalStack.size())) - 1;
    for (qint32 i = top; i >= 0; --i) {
        const StackRecord &record = globalStack[std::size_t(i)];
        if (record.nameId != currentNameId)
            continue;
        currentValue = record.variable;
        currentCode = Token::VariableName;
        if (currentValue.type.code == VariableType::String && currentValue.value.string)
            currentStringLiteral = *currentValue.value.string;
        currentLocation = StackLocation { true, i };
        return;
    }
}

// Needs the table sorted by name id, as SortSymbolTable() leaves it. The index it records counts
// within the table passed in, whichever that is.
void Macro::LookupIdentifier(SymbolTable &table)
{
    // Cleared first, so that a failed search leaves no index from an earlier one.
    currentBuiltInRecordIndex = -1;

    qint32 lo = 0;
    qint32 hi = std::min(table.count, qint32(table.records.size())) - 1;
    while (lo < hi) {
        // Rounds up so that lo = mid makes progress: with lo 3 and hi 4, mid is 4, where rounding
        // down would give 3 again and again. Among equal ids the search ends at the last.
        const qint32 mid = lo + (hi - lo + 1) / 2;
        if (currentNameId < table.records[std::size_t(mid)].nameId)
            hi = mid - 1;
        else
            lo = mid;
    }

    // An empty table starts with hi at -1, which skips the loop and fails this test.
    if (hi >= 0 && table.records[std::size_t(hi)].nameId == currentNameId) {
        const SymbolTableRecord &record = table.records[std::size_t(hi)];
        currentCode = record.code;
        currentBuiltInId = record.builtInId;
        foundProgram = record.program;
        currentBuiltInRecordIndex = hi;
        return;
    }
    currentCode = Token::Unresolved;
    currentValue.type = VariableType::Double;
}

// Selection sort, so the time is quadratic but each place costs one swap at most. Equal ids may
// change order: 5a, 5b, 2 becomes 2, 5b, 5a. Records move, so the built-in table must not be
// sorted again while a token array holds indexes into it.
void Macro::SortSymbolTable(SymbolTable &table)
{
    const qint32 count = std::min(table.count, qint32(table.records.size()));
    for (qint32 i = 0; i < count; ++i) {
        qint32 smallest = i;
        for (qint32 j = i + 1; j < count; ++j) {
            if (table.records[std::size_t(j)].nameId < table.records[std::size_t(smallest)].nameId)
                smallest = j;
        }
        if (smallest != i)
            std::swap(table.records[std::size_t(i)], table.records[std::size_t(smallest)]);
    }
}

// ---- stack access ----

StackRecord *Macro::recordAt(const StackLocation &location)
{
    // Null stands for an index outside the records in use. The pointer lasts until the stack
    // grows, as incrementStack() may move the records.
    std::vector<StackRecord> &stack = location.global ? globalStack : localStack;
    const qint32 count = location.global ? globalCount : localCount;
    if (location.index < 0 || location.index >= count
        || std::size_t(location.index) >= stack.size())
        return nullptr;
    return &stack[std::size_t(location.index)];
}

namespace {

void reportBadLocation(const char *operation, const StackLocation &location)
{
    qDebug() << operation << ": no variable at" << (location.global ? "global" : "local") << "index"
             << location.index;
}

} // namespace

void Macro::GetStackRecord(const StackLocation &location, StackRecord **record)
{
    *record = recordAt(location);
    if (!*record)
        reportBadLocation("GetStackRecord", location);
}

void Macro::GetStackValue(const StackLocation &location, double &value)
{
    const StackRecord *record = recordAt(location);
    if (!record) {
        reportBadLocation("GetStackValue", location);
        value = 0.0;
        return;
    }
    const Variable &v = record->variable;
    switch (v.type.code) {
    case VariableType::Int:
        value = v.value.intValue;
        break;
    case VariableType::Double:
        value = v.value.doubleValue;
        break;
    case VariableType::Bool:
        // True reads as -1, the number ScalarOperand::asDouble() gives for it too.
        value = v.value.boolValue ? -1.0 : 0.0;
        break;
    default:
        value = 0.0;
        break;
    }
}

// Keeps the kind of the variable and converts the number to it, unlike SetStackIntValue() and
// SetStackBoolValue(), which change the kind. A variable that is no scalar stays as it is.
void Macro::SetStackValue(const StackLocation &location, double value)
{
    StackRecord *record = recordAt(location);
    if (!record) {
        reportBadLocation("SetStackValue", location);
        return;
    }
    Variable &v = record->variable;
    switch (v.type.code) {
    case VariableType::Int:
        v.value.intValue = roundToInt(value);
        break;
    case VariableType::Double:
        v.value.doubleValue = value;
        break;
    case VariableType::Bool:
        v.value.boolValue = value != 0.0; // a NaN counts as true
        break;
    default:
        break;
    }
}

void Macro::SetStackIntValue(const StackLocation &location, int value)
{
    StackRecord *record = recordAt(location);
    if (!record) {
        reportBadLocation("SetStackIntValue", location);
        return;
    }
    record->variable.type = VariableType::Int;
    // Clears the whole union first, since the int may fill just a part of it.
    record->variable.value.bits = 0;
    record->variable.value.intValue = value;
}

void Macro::SetStackBoolValue(const StackLocation &location, bool value)
{
    StackRecord *record = recordAt(location);
    if (!record) {
        reportBadLocation("SetStackBoolValue", location);
        return;
    }
    record->variable.type = VariableType::Bool;
    record->variable.value.bits = 0;
    record->variable.value.boolValue = value;
}

void Macro::GetStackVariable(const StackLocation &location, Variable &out)
{
    const StackRecord *record = recordAt(location);
    if (!record) {
        reportBadLocation("GetStackVariable", location);
        out = Variable(VariableType::Double);
        return;
    }
    out = record->variable;
}

// Takes over the storage of v in either outcome, so the caller must not release it afterwards.
void Macro::SetStackVariable(const StackLocation &location, Variable &v)
{
    StackRecord *record = recordAt(location);
    if (!record) {
        reportBadLocation("SetStackVariable", location);
        // The storage was handed over; with nowhere to keep it, it is released.
        v.deleteArray();
        return;
    }
    Variable &old = record->variable;
    // Storing a variable's own storage back must not free it first.
    const bool sameStorage
        = ownsStorage(old) && old.type == v.type && old.value.bits == v.value.bits;
    if (!sameStorage)
        old.deleteArray();
    old = v;
}

// Returns the index of the new record, or -1 with the count unchanged when there is no room.
int Macro::incrementStack(std::vector<StackRecord> &stack, qint32 &count)
{
    if (count == std::numeric_limits<qint32>::max())
        return -1;
    if (std::size_t(count) >= stack.size()) {
        try {
            stack.resize(stack.size() + kStackGrowth);
        } catch (const std::bad_alloc &) {
            return -1;
        } catch (const std::length_error &) {
            return -1;
        }
    }
    static const StackRecord fresh;
    // The slot may hold the value of a record dropped earlier, so it is reset before use.
    stack[std::size_t(count)] = fresh;
    return count++;
}

int Macro::IncrementGlobalStackSize()
{
    ++statementEpoch; // what a name stands for may change with a new global
    return incrementStack(globalStack, globalCount);
}

int Macro::IncrementLocalStackSize() { return incrementStack(localStack, localCount); }

// ---- raw text ----

bool Macro::match(const QByteArray &word) const
{
    // True when the whole word, in any mix of cases, stands at the cursor. For an empty text
    // scanEnd lies before scanStart, which ends the test here.
    if (!scanStart || !scanPosition || !scanEnd || scanEnd < scanStart || scanPosition < scanStart)
        return false;
    const qint64 position = scanPosition - scanStart;
    const qint64 last = scanEnd - scanStart;
    const qint64 length = word.size();

    // The neighbours on both sides must be no word characters: "end" matches in "the end" but not
    // in "ending", where an "i" follows. The offset last is that of the last byte itself, hence
    // the <= tests.
    if (position > 0 && position - 1 <= last && isWordCharacter(lowerCase(scanPosition - 1)))
        return false;
    if (position + length <= last && isWordCharacter(lowerCase(scanPosition + length)))
        return false;
    if (position + length - 1 > last)
        return false;
    for (qint64 i = 0; i < length; ++i) {
        if (lowerCase(word.constData() + i) != lowerCase(scanPosition + i))
            return false;
    }
    return true;
}

// Changes the ASCII capitals alone, so the result does not depend on the locale.
char Macro::lowerCase(const char *c)
{
    const char ch = *c;
    return (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch;
}
