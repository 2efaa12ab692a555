// Array built-ins: making, sizing, filling and writing arrays, splitting
// text into a string array, and the scale and offset of scaled arrays.

#include "interpreter/Macro.h"

#include "interpreter/BusyState.h"
#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/BuiltInSupport.h"

#include <QRegularExpression>

#include <limits>
#include <vector>

using valueKinds::makeDouble;

namespace {

// Where an array argument lives: a variable, an element of an array-list
// variable, or a name not declared yet.
struct ArrayTarget
{
    // Kept as a stack location and not as a pointer, so the target can be read first and looked up
    // later by resolve, after the remaining arguments have been evaluated.
    StackLocation location;
    qint32 listIndex = -1; // the element of an array list; -1 for the variable itself
    bool undeclared = false;
    qint32 nameId = 0; // of an undeclared name
};

// A range test, so it depends on the array kinds standing together in VariableType with ShortArray
// first and ArrayList last. A kind added outside that span would be refused by DoSetArraySize and
// DoWriteArray.
bool isAnyArray(const Variable &v)
{
    return v.type.code >= VariableType::ShortArray && v.type.code <= VariableType::ArrayList;
}

// Reads a variable name, with the bracketed index when it names an array
// list followed by one. An undeclared name is accepted when allowed; with
// arraysOnly anything but an array is "Array variable expected", otherwise
// anything but a variable is "Variable expected".
bool readTarget(Macro &m, ArrayTarget &target, bool allowUndeclared, bool arraysOnly)
{
    // An earlier failure shows as Aborted in currentCode. Leaving before the token is read keeps a
    // second message from following the first.
    if (m.currentCode == Token::Aborted)
        return false;
    const Msg refusal = arraysOnly ? Msg::ArrayVariableExpected : Msg::VariableExpected;
    m.GetToken();
    // The name id is saved because the size argument is read before DoNewArray declares the
    // variable, and reading it may move currentNameId on.
    if (m.currentCode == Token::Unresolved && allowUndeclared) {
        target.undeclared = true;
        target.nameId = m.currentNameId;
        return true;
    }
    if (m.currentCode != Token::VariableName || (arraysOnly && !isAnyArray(m.currentValue))) {
        if (m.currentCode != Token::Aborted)
            m.MacroError(m.message(refusal), false);
        return false;
    }
    target.location = m.currentLocation;
    if (m.currentValue.type.code != VariableType::ArrayList)
        return true;
    Variable list = m.currentValue;
    // The next token is only looked at here and taken by the GetToken below. A list name without
    // an index therefore leaves the comma for the caller and stands for the whole list.
    const quint16 next = m.GetNextToken();
    if (next != Token::LeftBracket && next != Token::LeftParen)
        return true;
    m.GetToken();
    int index = 0;
    m.GetSingleDimensionArrayIndex(index, list);
    m.GetRightArrayParen();
    target.listIndex = index;
    return m.currentCode != Token::Aborted;
}

// The variable a target stands for now; null when it is gone.
Variable *resolve(Macro &m, const ArrayTarget &target)
{
    // Looks the record up afresh on each call. The pointer it returns is for immediate use:
    // callers resolve again after evaluating arguments and do not keep an earlier result.
    StackRecord *record = nullptr;
    m.GetStackRecord(target.location, &record);
    if (!record)
        return nullptr;
    if (target.listIndex < 0)
        return &record->variable;
    Variable &list = record->variable;
    // Both the kind and the index are tested against the list as it is now, since the list may
    // have been resized or replaced after readTarget stored the index.
    if (list.type.code != VariableType::ArrayList || unsigned(target.listIndex) >= list.size())
        return nullptr;
    return list.arrayListElement(unsigned(target.listIndex));
}

VariableType newArrayKind(quint16 id)
{
    // The ids are the built-in numbers passed to DoNewArray. Two of them, 78 and 82, make the same
    // double array and share the default case.
    switch (id) {
    case 79:
        return VariableType::ShortArray;
    case 80:
        return VariableType::IntArray;
    case 81:
        return VariableType::FloatArray;
    case 83:
        return VariableType::BoolArray;
    case 84:
        return VariableType::SeriesArray;
    case 85:
        return VariableType::ScaledShortArray;
    default: // 78 and 82
        return VariableType::DoubleArray;
    }
}

// The text of one element of a column of "WriteArray".
QString elementText(const Variable &column, quint32 row, int figures)
{
    switch (column.type.code) {
    case VariableType::StringArray:
        return column.stringAt(row);
    case VariableType::BoolArray: {
        const bool *data = column.boolData();
        return data && data[row] ? QStringLiteral("true") : QStringLiteral("false");
    }
    case VariableType::ShortArray:
        if (const qint16 *data = column.shortData())
            return QString::number(data[row], 'g', figures);
        break;
    case VariableType::IntArray:
        // The three arguments select the floating-point overload of number, so integers are
        // rounded to the significant figures too: 123456 with 4 figures becomes 1.235e+05.
        if (const qint32 *data = column.intData())
            return QString::number(data[row], 'g', figures);
        break;
    case VariableType::FloatArray:
        if (const float *data = column.floatData())
            return QString::number(double(data[row]), 'g', figures);
        break;
    case VariableType::DoubleArray:
        if (const double *data = column.doubleData())
            return QString::number(data[row], 'g', figures);
        break;
    default:
        break;
    }
    // Reached by kinds without a case of their own, such as series and scaled arrays, whose values
    // at() works out, and by typed arrays that have no storage.
    return QString::number(column.at(row), 'g', figures);
}

// "FillArray" (linear) and "SetArray": (array, value [, step] [, first, last]).
// A series takes the value and step as its own and ignores the range; SetArray
// leaves it as it is.
void fillArray(Macro &m, bool linear)
{
    Variable array = makeDouble(0.0);
    double value = 0.0;
    double step = 0.0;
    int from = 0;
    int to = -1;
    m.GetLeftParen();
    m.GetNumericArray(array);
    m.GetComma();
    m.GetNumber(value);
    // SetArray leaves the step at 0, so the linear formula below gives the same value to each
    // element of the range.
    if (linear) {
        m.GetComma();
        m.GetNumber(step);
    }
    m.GetMinMaxIndex(array, &from, &to);
    if (m.currentCode == Token::Aborted)
        return;
    builtIns::visitNumericArray(
        array,
        [&](auto *data, quint32 n) {
            // The size is widened before 1 is taken off. For an empty array this gives -1 and
            // nothing is filled, where the unsigned difference would wrap to a huge index.
            if (data)
                builtIns::fillLinear(data, from, qMin<qint64>(to, qint64(n) - 1), value, step);
        },
        [&](SeriesArray &series) {
            if (!linear)
                return;
            series.first = value;
            series.increment = step;
        },
        [&](ScaledShortArray &scaled) {
            qint16 *data = scaled.data();
            const qint64 last = qMin<qint64>(to, qint64(scaled.size()) - 1);
            // The step counts from the first index of the range and not from element 0: with value
            // 10, step 2 and a range starting at 3, element 3 gets 10 and element 5 gets 14. Each
            // real value goes through sampleFor because the array holds 16-bit samples.
            for (qint64 i = from; data && i <= last; ++i)
                data[i] = scaled.sampleFor(value + double(i - from) * step);
        });
}

// "( expression )": the scale (or the offset) of a scaled 16-bit array
// value; 0 for any other value.
double scaledField(Macro &m, bool scale)
{
    m.GetLeftParen();
    Variable v = m.currentCode == Token::Aborted ? makeDouble(0.0) : m.GetExpression();
    m.GetRightParen();
    const ScaledShortArray *scaled = v.scaledArray();
    // The field is copied out before deleteArray, as scaled points into the value that is about to
    // be released.
    const double field = !scaled ? 0.0 : scale ? scaled->scale : scaled->offset;
    v.deleteArray();
    return field;
}

// DoWriteArray calls this on each way out once its columns are read, because the storage of the
// values is given up by explicit deleteArray calls.
void releaseAll(std::vector<Variable> &values)
{
    for (Variable &v : values)
        v.deleteArray();
    values.clear();
}

} // namespace

void Macro::DoNewArray(quint16 id)
{
    const VariableType kind = newArrayKind(id);
    ArrayTarget target;
    int size = 0;
    GetLeftParen();
    if (!readTarget(*this, target, true, false))
        return;
    GetComma();
    GetInt(size);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    // A negative size is treated as 0 and makes an empty array, so the conversion to unsigned
    // below cannot turn it into a huge request.
    size = qMax(size, 0);

    // The new storage comes first, so that a request that cannot be met
    // leaves the variable as it was.
    Variable fresh(kind, unsigned(size));
    // Only a size above 0 can count as a memory failure; an empty array may report no storage and
    // still be a valid result.
    if (size > 0 && (fresh.memoryError() || fresh.size() != unsigned(size))) {
        fresh.deleteArray();
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    if (target.undeclared) {
        // AddToGlobalStack takes the name from currentNameId, so the saved id is put back first.
        // It leaves the new variable's place in currentLocation.
        currentNameId = target.nameId;
        AddToGlobalStack(kind, 0);
        if (currentCode == Token::Aborted) {
            fresh.deleteArray();
            return;
        }
        target.location = currentLocation;
        // Declaring the name is not part of reading the argument list, so the token is set back to
        // the closing parenthesis that ended it.
        currentCode = Token::RightParen;
    }
    if (target.listIndex < 0) {
        SetStackVariable(target.location, fresh);
        return;
    }
    // Resolved only now, after the size has been evaluated and a variable possibly added, so the
    // pointer is current when the element is overwritten.
    Variable *element = resolve(*this, target);
    if (!element) {
        fresh.deleteArray();
        MacroError(message(Msg::VariableExpected), true);
        return;
    }
    // The element's old storage is released just before it is replaced, when nothing can fail any
    // more.
    element->deleteArray();
    *element = fresh;
}

void Macro::DoSetArraySize()
{
    ArrayTarget target;
    GetLeftParen();
    if (!readTarget(*this, target, false, true))
        return;
    const Variable *array = resolve(*this, target);
    if (!array || !isAnyArray(*array)) {
        MacroError(message(Msg::ArrayVariableExpected), true);
        return;
    }
    // The number of size arguments follows from the array itself: one for each of its dimensions.
    // The bound keeps the count within the six entries of sizes.
    const int dimensions = qBound(1, int(array->dimensionCount), 6);
    int sizes[6] = {};
    qint64 total = 1;
    for (int k = 0; k < dimensions; ++k) {
        GetComma();
        GetInt(sizes[k]);
        sizes[k] = qMax(sizes[k], 0);
        // The running product is capped at 2147483648, one more than a 32-bit count can hold. The
        // next factor is below that, so the 64-bit product cannot overflow: 100000 by 100000 stops
        // at the cap, and a later 0 still brings the total to 0.
        total = qMin<qint64>(total * sizes[k], qint64(std::numeric_limits<qint32>::max()) + 1);
    }
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    // Looked up a second time because evaluating the sizes may have changed the stack or the
    // variable since the first lookup.
    Variable *resized = resolve(*this, target);
    if (!resized || !isAnyArray(*resized)) {
        MacroError(message(Msg::ArrayVariableExpected), true);
        return;
    }
    if (!builtIns::resizeKeeping(*resized, total)) {
        if (total > 0)
            MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    // The dimension sizes are replaced only after the storage has been resized, so a refused
    // request leaves them matching the old elements.
    if (resized->dimensionCount > 1) {
        for (int k = 0; k < dimensions; ++k)
            resized->dimensionSizes[k] = sizes[k];
    }
}

void Macro::DoFillArray() { fillArray(*this, true); }

void Macro::DoSetArray() { fillArray(*this, false); }

void Macro::DoSetBoolArray()
{
    Variable array = makeDouble(0.0);
    bool value = false;
    int from = 0;
    int to = -1;
    GetLeftParen();
    GetBoolArray(array);
    GetComma();
    GetBool(value);
    GetMinMaxIndex(array, &from, &to);
    if (currentCode == Token::Aborted)
        return;
    bool *data = array.boolData();
    // Computed in 64 bits so that an empty array gives -1 and the loop does not run; missing
    // storage ends the loop in the same way.
    const qint64 last = qMin<qint64>(to, qint64(array.size()) - 1);
    for (qint64 i = from; data && i <= last; ++i)
        data[i] = value;
}

Variable Macro::DoMultiLineStringToStringArray()
{
    QString text;
    GetLeftParen();
    GetString(text);
    GetRightParen();
    Variable lines(VariableType::StringArray);
    if (currentCode == Token::Aborted)
        return lines;
    // Pairs become single breaks before the split; otherwise "a\r\nb" would give three pieces with
    // an empty one in the middle, and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    static const QRegularExpression lineBreak(QStringLiteral("[\n\r]"));
    // Empty lines are kept so that element numbers match line numbers. A text ending in a break
    // gives a last empty element, and an empty text gives one empty element.
    const QStringList pieces = text.split(lineBreak, Qt::KeepEmptyParts);
    if (!builtIns::resizeKeeping(lines, pieces.size())) {
        lines.deleteArray();
        MacroError(message(Msg::NotEnoughMemory), true);
        return Variable(VariableType::StringArray);
    }
    for (qsizetype i = 0; i < pieces.size(); ++i)
        lines.setString(unsigned(i), pieces[i]);
    return lines;
}

void Macro::DoWriteArray()
{
    constexpr std::size_t kMaxColumns = 100;
    std::vector<Variable> columns;
    bool ranged = false;
    int first = 0;
    int last = -1;
    GetLeftParen();
    while (currentCode != Token::Aborted) {
        Variable v = GetExpression();
        if (currentCode == Token::Aborted) {
            v.deleteArray();
            break;
        }
        // A plain number ends the column list and starts the row range. It has already been
        // evaluated as an expression, so it is rounded here, while the second bound is read with
        // GetInt.
        if (valueKinds::isScalarNumber(v)) {
            first = roundToInt(valueKinds::scalarAsDouble(v));
            ranged = true;
            GetComma();
            GetInt(last);
            GetRightParen();
            break;
        }
        if (!isAnyArray(v)) {
            v.deleteArray();
            MacroError(message(Msg::ArrayExpressionExpected), true);
            break;
        }
        if (columns.size() == kMaxColumns) {
            v.deleteArray();
            MacroError(message(Msg::TooManyParameters), true);
            break;
        }
        columns.push_back(v);
        if (!builtIns::nextInList(*this))
            break;
    }
    if (currentCode == Token::Aborted) {
        releaseAll(columns);
        return;
    }

    qint64 rows = 0;
    // The longest column sets the number of rows; shorter ones are filled up with empty fields
    // below.
    for (const Variable &column : columns)
        rows = qMax<qint64>(rows, column.size());
    qint64 from = 0;
    qint64 to = rows - 1;
    if (ranged) {
        from = builtIns::zeroBased(*this, first);
        to = builtIns::zeroBased(*this, last);
        // A last row that comes out negative stands for the final row. With 5 rows, to becomes 4.
        if (to < 0)
            to = rows - 1;
        // An explicit range must lie inside the rows, and nothing has been written yet when it is
        // refused. A first row after the last passes this test and writes no rows.
        if (from < 0 || from >= rows || to < 0 || to >= rows) {
            releaseAll(columns);
            MacroError(message(Msg::ArrayIndexOutOfRange), true);
            return;
        }
    }

    QString opening;
    builtIns::writeOutput(*this, opening, 0);
    const int figures = busy().significantFigures();
    // With no columns this subtraction wraps round; the empty test in the loop condition keeps the
    // value from being used.
    const std::size_t lastColumn = columns.size() - 1;
    for (qint64 row = from; row <= to && !columns.empty(); ++row) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Variable &column = columns[c];
            // A column that has run out still adds its separator, so the columns after it keep
            // their places. Columns of 3 and 1 elements give a second row of value, tab, line
            // break.
            QString field = row < qint64(column.size())
                ? elementText(column, quint32(row), figures)
                : QString();
            field += c == lastColumn ? QLatin1Char('\n') : QLatin1Char('\t');
            emit writeString(0, 0, field);
        }
    }
    releaseAll(columns);
}

Variable Macro::DoScaledShortScale() { return makeDouble(scaledField(*this, true)); }

Variable Macro::DoScaledShortOffset() { return makeDouble(scaledField(*this, false)); }
