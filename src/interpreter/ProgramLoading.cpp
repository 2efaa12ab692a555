// Program loading: procedure definitions and array data blocks found in a
// program text become loaded programs and global columns; loaded programs
// are removed again; and the listings of built-ins, programs and globals.

#include "interpreter/ProgramLoading.h"

#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"
#include "interpreter/RawText.h"

#include <QByteArrayList>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

using namespace rawText;

namespace {

constexpr quint16 kUserRecordBuiltInId = 4; // user records carry this id; nothing reads it
// The limit applies to the bytes converted, not to the step from cell to cell: a longer cell is
// cut to this length, and the next one still starts after the tab.
constexpr int kMaxCellLength = 255;

// Failure travels in the token code, not in an exception, so after a call that may report an error
// the callers test this before going on. The test has to come before rescan() or cutText(),
// because both overwrite the code with Stray.
bool aborted(const Macro &m) { return m.currentCode == Token::Aborted; }

// Names with these codes can be taken over: AddFunction replaces the program behind them, and
// freeColumnName removes it to make way for a column.
bool isProgramCode(quint16 code)
{
    return code == Token::UserProcedure || code == Token::UserFunction
        || code == Token::PlugInFunction;
}

// Names with these codes cannot be taken over: AddFunction reports them as reserved, and AddArray
// makes no column for a header item that resolves to one.
bool isBuiltInCode(quint16 code)
{
    return code == Token::BuiltInCommand || code == Token::BuiltInNumericFunction
        || code == Token::BuiltInStringFunction;
}

QString quoted(const QByteArray &name)
{
    return QLatin1Char('"') + QString::fromLatin1(name) + QLatin1Char('"');
}

// Resolves a name as the lexer would; the code is left in the current code.
void lookUp(Macro &m, qint32 nameId)
{
    // LookupSymbol takes its name from currentNameId, so the id of the token read before is lost
    // here. Besides the code, callers go on to use currentLocation for a variable and foundProgram
    // for a program.
    m.currentNameId = nameId;
    m.LookupSymbol();
}

// The header word's kind: a function (true) or a procedure, and the result kind.
void classifyHeader(int flavour, const QByteArray &word, bool &function, qint32 &resultKind)
{
    // The word must already be in lower case. "program" is tested first because it means a
    // procedure in all flavours; after that "int" in C gives a function, as does "integer
    // function" in Fortran, while "void" and "subroutine" give procedures.
    if (word == "program") {
        function = false;
    } else if (flavour == Flavour::C) {
        function = word != "void";
    } else if (flavour == Flavour::Fortran) {
        function = word != "subroutine";
    } else {
        function = word == "function";
    }

    // Words without a kind of their own fall through to Double, among them a plain "function" and
    // the procedure words, whose result kind then has no meaning. A bare "string" counts as a
    // string result in C alone.
    if (word == "short" || word == "int" || word == "long" || word == "integer function")
        resultKind = VariableType::Int;
    else if (word == "bool" || word == "boolean" || word == "logical function")
        resultKind = VariableType::Bool;
    else if ((flavour == Flavour::C && word == "string") || word == "string function")
        resultKind = VariableType::String;
    else
        resultKind = VariableType::Double;
}

// A program name made from a menu title: letters, digits, "_" and "$" stay,
// blanks become "_", anything else is dropped; a "/" ends the name.
QByteArray nameFromTitle(const QString &title)
{
    // For example, "Fit Line (x)/F" becomes "Fit_Line_x": the blanks turn into "_", the
    // parentheses are dropped, and the "/" stops the loop before the "F". A title with no usable
    // character gives an empty name, which the caller has to check.
    QByteArray name;
    for (const QChar c : title) {
        const ushort u = c.unicode();
        if (u == '/')
            break;
        if (u == ' ')
            name += '_';
        else if (u < 128 && isNameCharacter(char(u)))
            name += char(u);
    }
    return name;
}

bool isValidName(const QByteArray &name)
{
    // The emptiness test must come first, since at(0) needs a character. "x_1" passes, while "1x"
    // and "x y" do not.
    if (name.isEmpty() || !isLetter(name.at(0)))
        return false;
    for (const char c : name) {
        if (!isNameCharacter(c))
            return false;
    }
    return true;
}

// Restores the scan to offset with a neutral current token.
void rescan(Macro &m, qint64 offset)
{
    // The scan pointers are set anew because an edit of programText may have moved its buffer,
    // which would leave the old ones dangling. The offset counts from the start of the current,
    // possibly shortened, text.
    m.pointScanAtText(m.programText);
    m.setScanOffset(offset);
    m.previousPosition = m.scanPosition;
    // This also wipes out Aborted, so a caller that must pass a failure on has to test for it
    // beforehand or set the code again.
    m.currentCode = Token::Stray;
}

// Cuts [from, to) out of the text being loaded; the scan stays at from.
void cutText(Macro &m, qint64 from, qint64 to)
{
    const qint64 length = to - from;
    if (length > 0) {
        m.programText.remove(from, length);
        // Adding up the bytes removed lets a position in the shortened text be turned back into
        // one in the source. If sourceOffset was 0 and 40 bytes are cut, a block then found at 25
        // is recorded at 40 + 25 = 65.
        m.sourceOffset += qint32(length);
    }
    rescan(m, from);
}

// A new global double array of no elements; its index, or -1 after a report.
qint32 makeColumn(Macro &m, qint32 nameId)
{
    const qint32 index = m.IncrementGlobalStackSize();
    if (index < 0) {
        m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return -1;
    }
    StackRecord &record = m.globalStack[std::size_t(index)];
    record.nameId = nameId;
    record.variable = Variable(VariableType::DoubleArray);
    if (!record.variable.value.doubleArray) {
        m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return -1;
    }
    return index;
}

// Frees the name arrN for a column: a variable, procedure or function of that
// name goes. The name's id, or -1 after a report.
qint32 freeColumnName(Macro &m, int position)
{
    int id = -1;
    m.GetSymbolID("arr" + QByteArray::number(position), &id);
    if (id < 0) {
        m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return -1;
    }
    // The name may already be in use, and what it stands for decides how it is freed: a global
    // leaves the stack, a program leaves the user table. A local variable of that name stays.
    lookUp(m, id);
    if (m.currentCode == Token::VariableName && m.currentLocation.global)
        m.RemoveFromStack(m.currentLocation.index, true);
    else if (isProgramCode(m.currentCode))
        m.RemoveAndDeleteProgram(id);
    // A removal can be refused, as when the program of that name is running. The abort it leaves
    // behind is turned into -1 so that no column is made under a name still in use.
    return aborted(m) ? -1 : id;
}

// A number as a column stores it: rounded to single precision.
double toSingle(double x)
{
    if (std::isnan(x))
        return x;
    // Converting a double outside the range of float is undefined in C++, so such values become
    // infinities before the cast: 1e39 gives infinity. Values in range only lose digits; 0.1 comes
    // back as about 0.100000001.
    if (x > double(FLT_MAX))
        return double(INFINITY);
    if (x < -double(FLT_MAX))
        return -double(INFINITY);
    return double(float(x));
}

// The lines of a data block; "\r\n", "\r" and "\n" each end one.
QByteArrayList splitLines(const QByteArray &data)
{
    // A line end directly after another gives an empty line: "a\r\n\nb" yields "a", "" and "b". A
    // last line without an end is kept, and a final line end adds no empty line after it.
    QByteArrayList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(data.mid(start, i - start));
        if (c == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < data.size())
        lines.append(data.mid(start));
    return lines;
}

} // namespace

// Takes ownership of the program. The name is added to the table first, then the program to the
// list, and the two are linked last; if the list cannot grow, the table entry is taken back and
// the program is destroyed on return.
Program *registerProgram(Macro &m, std::unique_ptr<Program> program, quint16 code)
{
    SymbolTable &table = m.userTable();
    // AddNewSymbol's success is read from the count: unchanged means nothing was added. The old
    // count is also the index of the new record until the table is sorted.
    const qint32 before = table.count;
    m.AddNewSymbol(m.symbolName(program->nameId), code, kUserRecordBuiltInId, table);
    if (table.count == before)
        return nullptr; // reported
    Program *p = program.get();
    try {
        m.programs.push_back(std::move(program));
    } catch (const std::bad_alloc &) {
        // The new record is still the last one, so putting the old count back is enough to drop
        // it.
        table.count = before;
        m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return nullptr;
    }
    // The link must be set before sorting, because sorting may move the record away from this
    // index. The pointer stays valid since the list moves the owning pointers, not the Program
    // objects.
    table.records[std::size_t(before)].program = p;
    Macro::SortSymbolTable(table);
    return p;
}

// ---- procedure definitions ----

void Macro::AddFunction(QString headerWord)
{
    // Turns the definition at the scan position into a loaded program: read the header, free the
    // name, find the end of the block, copy the body out, cut the definition from the text, then
    // tokenize and register the copy. On success the scan is back at headerStart, where the text
    // after the definition now begins.
    if (currentCode == Token::Aborted)
        return;
    const qint64 headerStart = scanOffset();
    const QByteArray word = headerWord.toLatin1().toLower();
    const bool isProgram = word == "program";
    bool function = false;
    qint32 resultKind = VariableType::Double;
    classifyHeader(flavour, word, function, resultKind);
    // In C a type word starts a function only when "(" follows the name.
    const bool cTypeWord = flavour == Flavour::C && function;

    setScanOffset(headerStart + word.size());
    if (!SkipComment()) {
        rescan(*this, headerStart);
        return;
    }
    const qint64 nameStart = scanOffset();
    // Noted before GetTextToken moves the scan on. It is what later tells a missing name from a
    // present one, since currentNameId alone does not show whether this token set it.
    const bool nameFollows = nameStart < scanLength() && isLetter(scanStart[nameStart]);
    GetTextToken();
    if (aborted(*this))
        return;

    QString title;
    qint32 nameId = -1;
    qint64 afterHeader = scanOffset();
    if (isProgram && currentCode == Token::StringLiteral) {
        title = currentStringLiteral;
        const QByteArray name = nameFromTitle(title);
        if (name.isEmpty()) {
            MacroError(message(Msg::FunctionOrProgramNameExpected), true);
            return;
        }
        GetSymbolID(name, &nameId);
        if (nameId < 0) {
            MacroError(message(Msg::NotEnoughMemory), true);
            return;
        }
    } else {
        if (!nameFollows) {
            if (cTypeWord) {
                rescan(*this, headerStart); // a declaration, not a definition
                return;
            }
            MacroError(message(Msg::FunctionOrProgramNameExpected), true);
            return;
        }
        nameId = currentNameId;
        const quint16 nameCode = currentCode;
        if (cTypeWord
            && (nameCode == Token::Unresolved || nameCode == Token::VariableName
                || isProgramCode(nameCode))) {
            GetTextToken();
            const bool parenthesis = currentCode == Token::LeftParen;
            if (aborted(*this))
                return;
            if (!parenthesis) {
                rescan(*this, headerStart); // as in "int x;"
                return;
            }
            // The parenthesis was read only as a test. Going back to the end of the name keeps the
            // parameter list in the block: for "double f(double x) {...}" the stored source starts
            // at "(double x)".
            setScanOffset(afterHeader);
        }
        if (isProgram) {
            // An optional menu title after the name.
            GetTextToken();
            if (aborted(*this))
                return;
            if (currentCode == Token::StringLiteral) {
                title = currentStringLiteral;
                afterHeader = scanOffset();
            } else {
                setScanOffset(afterHeader);
            }
            if (title.isEmpty())
                title = QString::fromLatin1(symbolName(nameId));
        }
    }
    // Looking for "(" or a title has read tokens past the name, and a name made from a title was
    // never looked up, so the current code may belong to something else. The name is resolved
    // again before its meaning is judged.
    lookUp(*this, nameId);

    // A redefinition replaces the program; built-in and keyword names stay.
    const QByteArray name = symbolName(nameId);
    if (isProgramCode(currentCode) && foundProgram) {
        if (!RemoveAndDeleteProgram(nameId))
            return;
    } else if (isBuiltInCode(currentCode)) {
        MacroError(quoted(name) + message(Msg::IsAReservedFunctionName), true);
        return;
    } else if (currentCode == Token::VariableName) {
        if (currentLocation.global)
            RemoveFromStack(currentLocation.index, true);
        if (aborted(*this))
            return;
    } else if (currentCode != Token::Unresolved) {
        MacroError(quoted(name) + message(Msg::IsAReservedIdentifier), true);
        return;
    }

    // The block runs from here to the word or brace that closes it.
    pointScanAtText(programText);
    qint64 blockStart = afterHeader;
    const qint64 n = scanLength();
    while (blockStart < n
        && (scanStart[blockStart] == ' ' || scanStart[blockStart] == '\t'
            || isLineEnd(scanStart[blockStart]) || scanStart[blockStart] == ';'))
        ++blockStart;
    setScanOffset(blockStart);
    previousPosition = scanPosition;
    if (!FindEndOfBlock()) {
        MacroError(tr("Could not find end of function"), true);
        return;
    }
    // The end is limited to the text length so that the copy and the cut below stay within the
    // text.
    const qint64 blockEnd = std::min(scanOffset(), n);

    auto program = std::make_unique<Program>();
    program->flavour = flavour;
    program->isProgram = isProgram ? 1 : 0;
    program->nameId = nameId;
    program->resultType = resultKind;
    if (isProgram)
        program->menuTitle = tr(title.toUtf8().constData());
    program->filePath = sourcePath;
    // Taken before cutText adds this definition's own length to sourceOffset; computed afterwards,
    // the offset would be too large by that length.
    program->offset = qint32(sourceOffset + blockStart);
    program->source = programText.mid(blockStart, blockEnd - blockStart);

    cutText(*this, headerStart, blockEnd);
    Tokenize(program->source, program->tokens);
    // The result of Tokenize is saved because the rescan below sets the code to Stray. On failure
    // Aborted is put back, and the program is destroyed unregistered although its text is already
    // cut.
    const bool tokenized = !aborted(*this);
    rescan(*this, headerStart);
    if (!tokenized) {
        currentCode = Token::Aborted;
        return;
    }
    registerProgram(
        *this, std::move(program), function ? Token::UserFunction : Token::UserProcedure);
    // A failed registration has to stay visible to the caller, so the scan is reset only when
    // there was no abort.
    if (!aborted(*this))
        rescan(*this, headerStart);
}

// Removes the program and its record; true means the name is now free in the user table, which
// includes the case that it was never there. False means the program is running: it is left
// untouched and the error is reported.
bool Macro::RemoveAndDeleteProgram(int nameId)
{
    SymbolTable &table = userTable();
    qint32 found = -1;
    for (qint32 i = 0; i < table.count; ++i) {
        if (table.records[std::size_t(i)].nameId == nameId)
            found = i;
    }
    if (found < 0)
        return true;
    Program *program = table.records[std::size_t(found)].program;
    if (isRunning(program)) {
        MacroError(quoted(symbolName(nameId)) + tr(" cannot be removed while it runs"), true);
        return false;
    }
    // Closing the gap one step at a time keeps the remaining records in order, so the table needs
    // no new sort. The freed last slot is cleared so that it holds no pointer to the deleted
    // program.
    for (qint32 i = found; i + 1 < table.count; ++i)
        table.records[std::size_t(i)] = table.records[std::size_t(i + 1)];
    table.records[std::size_t(table.count - 1)] = SymbolTableRecord {};
    --table.count;
    ++bindingGeneration;
    ++statementEpoch;
    // Cleared before the erase below deletes the Program, since foundProgram would otherwise point
    // at freed memory.
    if (foundProgram == program)
        foundProgram = nullptr;
    for (auto it = programs.begin(); it != programs.end(); ++it) {
        if (it->get() == program) {
            programs.erase(it);
            break;
        }
    }
    return true;
}

// ---- array data blocks ----

void Macro::AddArray(bool valuesFollow)
{
    Q_UNUSED(valuesFollow);
    // Loads one data block in stages: settle the column names, create the globals, find the data,
    // cut the block from the text, fill the columns and report them. A block starts with a header
    // line of names or directly with numbers, which get the names arr1, arr2 and so on.
    if (currentCode == Token::Aborted)
        return;
    const qint64 blockStart = scanOffset();
    const char *t = scanStart;
    const qint64 n = scanLength();
    qint64 pos = blockStart + 5; // "array"
    while (pos < n && isBlank(t[pos]))
        ++pos;
    if (pos >= n)
        return;
    const bool named = isLetter(t[pos]);
    // A sign or a point may open a number too. Other characters after the word, as in "array = 3",
    // mean that this is no data block, and the scan is left where it was.
    const bool numbered = isDigit(t[pos]) || t[pos] == '-' || t[pos] == '+' || t[pos] == '.';
    if (!named && !numbered)
        return; // not a data block
    qint64 lineEnd = pos;
    while (lineEnd < n && !isLineEnd(t[lineEnd]))
        ++lineEnd;
    const QByteArray firstLine(t + pos, lineEnd - pos);

    // The columns' names, one per header item; -1 where an item gives none.
    // (Names, not places: freeing a later name may move the earlier columns.)
    std::vector<qint32> columnNames;
    qint64 dataStart = pos;
    if (named) {
        // Commas and tabs both separate names. An item that is no valid name still takes its place
        // as -1, so in "x, 2nd, z" the column z keeps the third cell of each row.
        const QByteArrayList items = QByteArray(firstLine).replace(',', '\t').split('\t');
        for (qsizetype k = 0; k < items.size(); ++k) {
            const QByteArray item = items.at(k).trimmed();
            qint32 column = -1;
            if (isValidName(item)) {
                int id = -1;
                GetSymbolID(item, &id);
                if (id < 0) {
                    MacroError(message(Msg::NotEnoughMemory), true);
                    return;
                }
                // A free name is used as it stands. One already taken by a variable or program
                // gives way to arrN, N being the item's position, so in "x, x" the second column
                // becomes arr2.
                lookUp(*this, id);
                if (currentCode == Token::Unresolved)
                    column = makeColumn(*this, id) >= 0 ? id : -1;
                else if (currentCode == Token::VariableName || isProgramCode(currentCode))
                    column = freeColumnName(*this, int(k + 1));
                if (column >= 0 && column != id && makeColumn(*this, column) < 0)
                    column = -1;
                if (aborted(*this))
                    return;
            }
            columnNames.push_back(column);
        }
        dataStart = lineEnd;
        while (dataStart < scanLength()
            && (isBlank(scanStart[dataStart]) || isLineEnd(scanStart[dataStart])
                || scanStart[dataStart] == ';'))
            ++dataStart;
    } else {
        // Without a header the first data row sets the number of columns: "1\t2\t3" has two tabs
        // and gives arr1, arr2 and arr3.
        const int count = int(firstLine.count('\t') + firstLine.count(',')) + 1;
        for (int k = 1; k <= count; ++k) {
            const qint32 id = freeColumnName(*this, k);
            const qint32 column = id >= 0 && makeColumn(*this, id) >= 0 ? id : -1;
            if (aborted(*this))
                return;
            columnNames.push_back(column);
        }
    }
    // Each column is the newest global of its name.
    std::vector<qint32> columns;
    for (const qint32 nameId : columnNames) {
        qint32 index = -1;
        // The search runs from the newest global down, so the first match is the latest one. A
        // name id of -1 ends the loop at once and leaves the index at -1, which keeps the list in
        // step with the cells.
        for (qint32 i = globalCount - 1; nameId >= 0 && i >= 0; --i) {
            if (globalStack[std::size_t(i)].nameId == nameId) {
                index = i;
                break;
            }
        }
        columns.push_back(index);
    }
    // Removing programs or variables does not touch the text; the scan may have moved.
    pointScanAtText(programText);
    setScanOffset(blockStart);
    previousPosition = scanPosition;
    if (std::none_of(columns.begin(), columns.end(), [](qint32 c) { return c >= 0; })) {
        MacroError(message(Msg::ArrayNamesExpected), true);
        return;
    }

    // The data: the rows that FindEndOfArray takes, up to the last character of the last.
    QByteArray data;
    // Without data, a named block gives up just its header line and the text after it stays to be
    // read as program. The columns are still created, with no elements.
    qint64 blockEnd = named ? lineEnd : pos;
    const qint64 length = scanLength();
    if (dataStart < length) {
        setScanOffset(dataStart);
        FindEndOfArray();
        const qint64 dataEnd = std::min(scanOffset(), length - 1);
        bool hasNumber = false;
        for (qint64 i = dataStart; i <= dataEnd && !hasNumber; ++i)
            hasNumber = isDigit(scanStart[i]);
        if (hasNumber && dataEnd >= dataStart) {
            // The bytes are copied out because cutText changes the text below them before they are
            // parsed.
            data = QByteArray(scanStart + dataStart, dataEnd - dataStart + 1);
            blockEnd = dataEnd + 1;
        }
    }
    if (!named && data.isEmpty())
        blockEnd = lineEnd;
    cutText(*this, blockStart, std::max(blockEnd, blockStart));

    ExtractArrayDataFromText(data, columns);
    if (aborted(*this))
        return;

    QString text = tr("Loaded arrays") + QStringLiteral(" : ");
    for (const qint32 column : columns) {
        if (column < 0 || column >= globalCount)
            continue;
        const StackRecord &record = globalStack[std::size_t(column)];
        text += QLatin1Char('\t') + QString::fromLatin1(symbolName(record.nameId))
            + QStringLiteral("[ ") + QString::number(record.variable.size()) + QStringLiteral(" ]");
    }
    emit writeString(1, 1, text);
    rescan(*this, blockStart);
}

// Fills the columns row by row; columns[k] is the global that takes the k-th cell, or -1 to skip
// it. With two columns, "1\t2\r\n3\t4" gives two rows, so the first holds 1 and 3 and the second 2
// and 4.
void Macro::ExtractArrayDataFromText(const QByteArray &data, const std::vector<qint32> &columns)
{
    const QByteArrayList lines = splitLines(data);
    const unsigned rows = unsigned(lines.size());
    for (const qint32 column : columns) {
        if (column < 0 || column >= globalCount)
            continue;
        Variable &v = globalStack[std::size_t(column)].variable;
        v.resize(rows);
        // The size is compared afterwards because this is how a failed resize shows itself;
        // writing rows into a column that did not grow would go past its end.
        if (v.size() != rows) {
            MacroError(message(Msg::NotEnoughMemory), true);
            return;
        }
    }
    const qsizetype lastColumn = qsizetype(columns.size()) - 1;
    for (unsigned row = 0; row < rows; ++row) {
        const QByteArray &line = lines.at(row);
        qsizetype cellStart = 0;
        for (qsizetype k = 0; k <= lastColumn; ++k) {
            // Tabs separate the cells; the last column runs to the line end.
            qsizetype cellEnd = k < lastColumn ? line.indexOf('\t', cellStart) : line.size();
            // No further tab means the cell runs to the line end. As the last column does so in
            // any case, "1\t2\t3" read into two columns gives the second cell "2\t3", which is no
            // number and is stored as 0.
            if (cellEnd < 0)
                cellEnd = line.size();
            const QByteArray cell = cellStart < line.size()
                ? line.mid(cellStart, std::min<qsizetype>(cellEnd - cellStart, kMaxCellLength))
                : QByteArray();
            // Moves on even for columns that are skipped below, or the later cells would shift.
            // Short rows stop one past the end: for "7" in three columns cellStart becomes 2, the
            // other cells are empty, and their elements are set to 0.
            cellStart = std::min<qsizetype>(cellEnd + 1, line.size() + 1);
            const qint32 column = columns[std::size_t(k)];
            if (column < 0 || column >= globalCount)
                continue;
            bool ok = false;
            const double x = cell.trimmed().toDouble(&ok);
            globalStack[std::size_t(column)].variable.set(row, ok ? toSingle(x) : 0.0);
        }
    }
}

// ---- listings ----

void Macro::DoListBuiltIns()
{
    NoParameters();
    if (currentCode == Token::Aborted)
        return;
    QString heading = tr("Built In Functions ");
    emit writeString(1, 1, heading);
    const SymbolTable &table = builtInTable();
    for (qint32 i = 0; i < table.count; ++i) {
        const SymbolTableRecord &record = table.records[std::size_t(i)];
        QString prefix;
        switch (record.code) {
        case Token::BuiltInStringFunction:
            prefix = QStringLiteral("string ");
            break;
        case Token::BuiltInNumericFunction:
            prefix = QStringLiteral("double ");
            break;
        case Token::BuiltInCommand:
            prefix = QStringLiteral("void ");
            break;
        default:
            // This goes on with the next record, not just out of the switch, so nothing is printed
            // for it.
            continue; // the operator words div and mod
        }
        QString line = prefix + QString::fromLatin1(symbolName(record.nameId));
        emit writeString(0, 1, line);
    }
}

void Macro::DoListPrograms()
{
    NoParameters();
    if (currentCode == Token::Aborted)
        return;
    // Indexed by the program's resultType, so the order must follow the numeric values of
    // VariableType; a new kind needs its word at the matching place. A value outside the list
    // gives a line without a prefix.
    static const char *const kResultKinds[] = { "int ", "double ", "bool ", "string ",
        "short array ", "int array ", "float array ", "double array ", "bool array ",
        "series array ", "scaled short array ", "string array " };
    QString heading = tr("Plug-In Programs and Functions");
    emit writeString(1, 1, heading);
    const SymbolTable &table = userTable();
    int listed = 0;
    for (qint32 i = 0; i < table.count; ++i) {
        const SymbolTableRecord &record = table.records[std::size_t(i)];
        // Records without a program are neither printed nor counted, so a table holding nothing
        // else still ends with "None Loaded".
        if (!record.program)
            continue;
        QString prefix;
        if (record.code == Token::UserFunction) {
            const qint32 kind = record.program->resultType;
            if (kind >= 0 && kind < qint32(std::size(kResultKinds)))
                prefix = QString::fromLatin1(kResultKinds[kind]);
        } else {
            prefix = QStringLiteral("void ");
        }
        QString line = prefix + QString::fromLatin1(symbolName(record.nameId));
        emit writeString(0, 1, line);
        ++listed;
    }
    if (listed == 0) {
        QString none = tr("None Loaded ");
        emit writeString(0, 1, none);
    }
}

void Macro::DoListGlobals()
{
    NoParameters();
    if (currentCode == Token::Aborted)
        return;
    QString heading = tr("Global Variables ");
    emit writeString(1, 1, heading);
    if (globalCount == 0) {
        QString none = tr("None Loaded ");
        emit writeString(0, 1, none);
        return;
    }
    const int figures = busy().significantFigures();
    for (qint32 i = 0; i < globalCount; ++i) {
        const StackRecord &record = globalStack[std::size_t(i)];
        const Variable &v = record.variable;
        const QString count = QString::number(v.size()) + QStringLiteral(" ]");
        QString description;
        switch (v.type.code) {
        case VariableType::Int:
            // Integers go through the same significant-figure format as doubles, so with 6 figures
            // 1234567 is listed as 1.23457e+06.
            description = QStringLiteral("int\t") + QString::number(v.value.intValue, 'g', figures);
            break;
        case VariableType::Double:
            description
                = QStringLiteral("double\t") + QString::number(v.value.doubleValue, 'g', figures);
            break;
        case VariableType::Bool:
            description = QStringLiteral("bool\t")
                + (v.value.boolValue ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        case VariableType::String:
            description
                = QStringLiteral("string\t") + (v.value.string ? *v.value.string : QString());
            break;
        case VariableType::ShortArray:
            description = QStringLiteral("short Array [ ") + count;
            break;
        case VariableType::IntArray:
            description = QStringLiteral("int Array [ ") + count;
            break;
        case VariableType::FloatArray:
            description = QStringLiteral("float Array [ ") + count;
            break;
        case VariableType::DoubleArray:
            description = QStringLiteral("double Array [ ") + count;
            break;
        case VariableType::BoolArray:
            description = QStringLiteral("bool Array [ ") + count;
            break;
        case VariableType::SeriesArray:
            description = QStringLiteral("series Array [ ") + count;
            break;
        case VariableType::ScaledShortArray:
            description = QStringLiteral("scaled short Array [ ") + count;
            break;
        case VariableType::StringArray:
            description = QStringLiteral("string Array [ ") + count;
            break;
        case VariableType::Reference:
            description = QStringLiteral("Reference Variable  ");
            break;
        default:
            // An unexpected kind is noted on stderr and does not end the listing; the global still
            // gets its line, with an empty description.
            std::fprintf(stderr, "ListGlobals: %s has a kind without a description (%d)\n",
                symbolName(record.nameId).constData(), int(v.type.code));
            break;
        }
        QString line
            = QString::fromLatin1(symbolName(record.nameId)) + QLatin1Char('\t') + description;
        emit writeString(0, 1, line);
    }
}
