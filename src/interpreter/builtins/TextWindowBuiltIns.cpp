// Text windows as input files and output devices: reading lines and values
// from the read window, choosing where output goes, positions, selections
// and the editor's clipboard commands.

#include "interpreter/Macro.h"

#include "framework/TextWindow.h"
#include "framework/VesEditorEdit.h"
#include "framework/WindowManager.h"
#include "interpreter/MacroFiles.h"
#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/BuiltInSupport.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

using builtIns::asWritten;
using builtIns::zeroBased;

namespace {

// DoReadText tests this limit before it reads a further variable, so a list of 101 is accepted and
// a comma after the 101st ends in an error.
constexpr int kMostReadVariables = 101;

// The editor of the text window of that number; null after the report.
VesEditorEdit *editorOf(Macro &m, int number)
{
    // The cast gives null both for a null result and for a window of another kind, so callers need
    // just one test.
    auto *window = qobject_cast<TextWindow *>(m.GetTextWindow(number));
    return window ? window->editor : nullptr;
}

// "( window )": its editor; null after the report.
VesEditorEdit *editorArgument(Macro &m)
{
    // After an abort the number read here means nothing, so it must not reach the window lookup.
    const int window = builtIns::readIntArgument(m);
    return m.currentCode == Token::Aborted ? nullptr : editorOf(m, window);
}

// A window and the place in it that a program gave; paragraph -1 when none.
struct Place
{
    int window = 0;
    // A program that passes -1 itself is treated as if it had left the paragraph out, because
    // callers test for paragraph >= 0.
    int paragraph = -1;
    int index = 0;
};

// "( window [, paragraph [, index]] )".
bool readPlace(Macro &m, Place &place)
{
    m.GetLeftParen();
    m.GetInt(place.window);
    // The index can follow only a paragraph; with a paragraph alone it stays 0, the start of that
    // paragraph.
    if (m.GetOptionalComma()) {
        m.GetInt(place.paragraph);
        if (m.GetOptionalComma())
            m.GetInt(place.index);
    }
    m.GetRightParen();
    return m.currentCode != Token::Aborted;
}

// "( variable [, variable [, variable]] )": how many were given.
int readPlaceVariables(Macro &m, StackLocation (&places)[3])
{
    m.GetLeftParen();
    // The first variable is required, so a good list gives 1 to 3 and the callers can take 0 as
    // the one sign of failure.
    m.GetNumericVariable(places[0]);
    int given = 1;
    while (given < 3 && m.GetOptionalComma())
        m.GetNumericVariable(places[given++]);
    m.GetRightParen();
    // Places that were not given stay unset, which is why storePlace has to be told the count.
    return m.currentCode == Token::Aborted ? 0 : given;
}

// The numbers go out just as the editor counts them, without asWritten. DoReadFrom and DoWriteTo
// hand theirs to setCursorPosition unconverted too, so a place fetched here can be given back as
// it is.
void storePlace(Macro &m, const StackLocation (&places)[3], int given, int window, VesEditorEdit *editor)
{
    int paragraph = 0;
    int index = 0;
    editor->getCursorPosition(&paragraph, &index);
    m.SetStackIntValue(places[0], window);
    if (given > 1)
        m.SetStackIntValue(places[1], paragraph);
    if (given > 2)
        m.SetStackIntValue(places[2], index);
}

// "( window, v1, v2, ... )" with n integers after the window.
bool readWindowAndInts(Macro &m, int &window, int *values, int n)
{
    // The loop does not stop at an abort; the check at the end decides for the whole list. On
    // false the caller must not use window or values, since they may be partly filled.
    m.GetLeftParen();
    m.GetInt(window);
    for (int i = 0; i < n; ++i) {
        m.GetComma();
        m.GetInt(values[i]);
    }
    m.GetRightParen();
    return m.currentCode != Token::Aborted;
}

// The cursor's whole line; the cursor then starts the next line, or stays
// at the end of the last one.
QString takeLine(VesEditorEdit *editor)
{
    int paragraph = 0;
    int index = 0;
    // Only the paragraph matters: a cursor in the middle of a line still yields the whole line,
    // from its first character.
    editor->getCursorPosition(&paragraph, &index);
    const int length = editor->paragraphLength(paragraph);
    // The cut to paragraphLength keeps out whatever text() may return beyond the line proper.
    const QString line = length > 0 ? editor->text(paragraph).left(length) : QString();
    if (paragraph + 1 < editor->paragraphs())
        editor->setCursorPosition(paragraph + 1, 0);
    else
        editor->setCursorPosition(paragraph, length);
    return line;
}

// A variable that Read and readf fill: a scalar, or an element of a
// numeric array (element -1 for a scalar).
struct ReadTarget
{
    StackLocation location;
    // The -1 is what storeNumber tests to tell a scalar from an array element, so a real element
    // must never be negative.
    int element = -1;
    bool text = false;
};

// Arrays of booleans and of strings are left out, so readTarget refuses them with an error.
bool isNumericArrayKind(qint32 code)
{
    switch (code) {
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
    case VariableType::SeriesArray:
    case VariableType::ScaledShortArray:
        return true;
    default:
        return false;
    }
}

// One variable of the list; false after the report.
bool readTarget(Macro &m, ReadTarget &target)
{
    m.GetToken();
    if (m.currentCode == Token::Aborted)
        return false;
    // A name not yet known becomes a new global Double, and its location is taken after it has
    // been added. Such a variable is thus filled as a number; a string must exist before it can be
    // read into.
    if (m.currentCode == Token::Unresolved) {
        m.AddToGlobalStack(VariableType::Double, 0);
        target.location = m.currentLocation;
        return m.currentCode != Token::Aborted;
    }
    if (m.currentCode != Token::VariableName) {
        m.MacroError(m.message(Msg::NumericOrStringExpressionExpected), false);
        return false;
    }
    // Kept before anything else is parsed, because reading an array index goes through the same
    // token state and may replace currentLocation.
    target.location = m.currentLocation;
    const qint32 code = m.currentValue.type.code;
    if (code == VariableType::Int || code == VariableType::Double)
        return true;
    if (code == VariableType::String) {
        target.text = true;
        return true;
    }
    if (!isNumericArrayKind(code)) {
        m.MacroError(m.message(Msg::NumericOrStringExpressionExpected), false);
        return false;
    }
    // An array has to come with an index, in either bracket style; the bare name of an array is an
    // error here, as Read fills single values.
    const quint16 next = m.GetNextToken();
    if (next != Token::LeftBracket && next != Token::LeftParen) {
        m.MacroError(m.message(Msg::NumericVariableExpected), false);
        return false;
    }
    // This local Variable only serves the index reading; the element itself is written later by
    // storeNumber, through the stack record.
    Variable array;
    m.GetStackVariable(target.location, array);
    m.GetLeftArrayParen();
    int index = -1;
    m.GetSingleDimensionArrayIndex(index, array);
    m.GetRightArrayParen();
    target.element = index;
    // A negative index must not pass, or storeNumber would take the target for a scalar and
    // overwrite at the array's location.
    return m.currentCode != Token::Aborted && index >= 0;
}

// The record is looked up at the moment of storing. An element at or past the array's size is
// dropped without a report: with size 10, element 9 is stored and element 10 is not.
void storeNumber(Macro &m, const ReadTarget &target, double x)
{
    if (target.element < 0) {
        m.SetStackValue(target.location, x);
        return;
    }
    StackRecord *record = nullptr;
    m.GetStackRecord(target.location, &record);
    if (record && unsigned(target.element) < record->variable.size())
        record->variable.set(unsigned(target.element), x);
}

// The content of the existing string is replaced, so the pointer in the record stays the same. If
// the record is gone or no longer holds a string, nothing happens.
void storeText(Macro &m, const ReadTarget &target, const QString &field)
{
    StackRecord *record = nullptr;
    m.GetStackRecord(target.location, &record);
    if (record && record->variable.type.code == VariableType::String && record->variable.value.string)
        *record->variable.value.string = field;
}

} // namespace

void Macro::DoReadLn()
{
    // The read window is checked before the arguments are parsed, so without one the statement
    // ends there.
    VesEditorEdit *editor = editorOf(*this, readFromWindow);
    if (!editor)
        return;
    GetLeftParen();
    GetStringVariable();
    // Taken before the closing parenthesis is read, as that moves the token state on.
    const StackLocation target = currentLocation;
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    // The line is taken only after the arguments have parsed well; a faulty statement leaves the
    // cursor where it was.
    const QString line = takeLine(editor);
    StackRecord *record = nullptr;
    GetStackRecord(target, &record);
    if (record && record->variable.type.code == VariableType::String && record->variable.value.string)
        *record->variable.value.string = line;
}

// With read true the line must supply a field for each variable, and a field that is no number
// leaves its variable unchanged. With read false the gaps are filled with 0 or an empty string.
// For "3, x 5" into numbers a, b, c, both set a to 3 and c to 5, but b keeps its value in the
// first case and becomes 0 in the second.
void Macro::DoReadText(bool read)
{
    std::vector<ReadTarget> targets;
    GetLeftParen();
    for (;;) {
        // This also catches an abort from the opening parenthesis, before the first variable is
        // read.
        if (currentCode == Token::Aborted)
            return;
        if (int(targets.size()) == kMostReadVariables) {
            MacroError(message(Msg::TooManyParameters), false);
            return;
        }
        ReadTarget target;
        if (!readTarget(*this, target))
            return;
        targets.push_back(target);
        GetToken();
        if (currentCode == Token::RightParen)
            break;
        if (currentCode != Token::Comma) {
            if (currentCode != Token::Aborted)
                MacroError(message(Msg::RightArrayParenExpected), false);
            return;
        }
    }
    VesEditorEdit *editor = editorOf(*this, readFromWindow);
    if (!editor)
        return;
    static const QRegularExpression separators(QStringLiteral("[, \\t]"));
    // Runs of separators count as one, so "1,,2" gives two fields and an empty column does not
    // hold a place. The whole line is used up, and fields beyond the last variable are lost.
    const QStringList fields = takeLine(editor).split(separators, Qt::SkipEmptyParts);
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const ReadTarget &target = targets[k];
        if (k >= std::size_t(fields.size())) {
            if (read) {
                // Variables before this one have already been stored and keep their new values.
                MacroError(tr("Reached end of input line during read"), false);
                return;
            }
            if (target.text)
                storeText(*this, target, QString());
            else
                storeNumber(*this, target, 0.0);
            continue;
        }
        const QString &field = fields.at(qsizetype(k));
        if (target.text) {
            storeText(*this, target, field);
            continue;
        }
        bool ok = false;
        const double x = field.toDouble(&ok);
        if (ok)
            storeNumber(*this, target, x);
        else if (!read)
            storeNumber(*this, target, 0.0);
    }
}

void Macro::DoReadFrom()
{
    Place place;
    if (!readPlace(*this, place))
        return;
    VesEditorEdit *editor = editorOf(*this, place.window);
    if (!editor)
        return;
    // Set only once the window is known to have an editor, so a wrong number leaves the former
    // read window in force.
    readFromWindow = place.window;
    int pf = 0, xf = 0, pt = 0, xt = 0;
    if (place.paragraph >= 0)
        editor->setCursorPosition(place.paragraph, place.index);
    else if (editor->getSelection(&pf, &xf, &pt, &xt))
        editor->setCursorPosition(pf, xf);
    editor->viewport()->update();
}

void Macro::DoGetReadFrom()
{
    StackLocation places[3];
    const int given = readPlaceVariables(*this, places);
    if (given == 0)
        return;
    if (VesEditorEdit *editor = editorOf(*this, readFromWindow))
        storePlace(*this, places, given, readFromWindow, editor);
}

void Macro::DoWriteTo()
{
    Place place;
    if (!readPlace(*this, place))
        return;
    // The old window gets what is pending before the new one takes over.
    emit flushTextWindowBuffer();
    // The flush and this reset come before the window is looked up, so they happen even when the
    // new window turns out not to exist and output stays with the old one.
    pendingLineBreaks = 0;
    auto *target = qobject_cast<TextWindow *>(GetTextWindow(place.window));
    if (!target)
        return;
    files().setWriteToWindow(target);
    if (place.paragraph >= 0 && target->editor)
        target->editor->setCursorPosition(place.paragraph, place.index);
}

void Macro::DoGetWriteTo()
{
    StackLocation places[3];
    const int given = readPlaceVariables(*this, places);
    if (given == 0)
        return;
    auto *window = qobject_cast<TextWindow *>(files().writeToWindow());
    // The number is 0 whenever window is null, so the test below ends before it would reach
    // window->editor.
    const int number = window && gWindowManager ? gWindowManager->getWindowNumberFromWindow(window) : 0;
    if (number <= 0 || !window->editor) {
        MacroError(message(Msg::WindowNotFound), true);
        return;
    }
    storePlace(*this, places, given, number, window->editor);
}

Variable Macro::DoEndOfFile()
{
    VesEditorEdit *editor = editorArgument(*this);
    // With no such window the answer is true, so a loop that reads until the end of the file does
    // not go on.
    if (!editor)
        return valueKinds::makeBool(true);
    int paragraph = 0;
    int index = 0;
    editor->getCursorPosition(&paragraph, &index);
    // For the lines "a", "b" and an empty third, taking "b" puts the cursor at paragraph 2, index
    // 0. Last is 2 and its length 0, so the end is reached without reading the empty line.
    const int last = editor->paragraphs() - 1;
    // At the end only once the last line's every character lies behind the cursor.
    const bool atEnd = paragraph > last || (paragraph == last && index >= editor->paragraphLength(last));
    return valueKinds::makeBool(atEnd);
}

Variable Macro::DoTextLength()
{
    VesEditorEdit *editor = editorArgument(*this);
    // The length is a count of paragraphs, not of characters, and 0 when there is no editor.
    return valueKinds::makeDouble(editor ? double(editor->paragraphs()) : 0.0);
}

void Macro::DoSetUpdatesEnabled()
{
    int window = 0;
    bool enabled = true;
    GetLeftParen();
    GetInt(window);
    GetComma();
    GetBool(enabled);
    GetRightParen();
    // Nothing is switched until the whole statement has parsed, so an error in it cannot leave the
    // window frozen.
    if (currentCode == Token::Aborted)
        return;
    if (VesEditorEdit *editor = editorOf(*this, window))
        editor->setUpdatesEnabled(enabled);
}

void Macro::DoSelectOffset()
{
    int window = 0;
    int offsets[2] = { 0, 0 };
    if (!readWindowAndInts(*this, window, offsets, 2))
        return;
    VesEditorEdit *editor = editorOf(*this, window);
    if (!editor)
        return;
    // Offsets count each paragraph's line break; beyond the text they stop at its end.
    const qint64 end = qMax(0, editor->document()->characterCount() - 1);
    // Clamping is done in 64 bits, before the value is narrowed to int.
    const auto position = [&](qint64 written) { return int(qBound<qint64>(0, zeroBased(*this, written), end)); };
    int paraFrom = 0, indexFrom = 0, paraTo = 0, indexTo = 0;
    editor->paragraphIndexOf(position(offsets[0]), &paraFrom, &indexFrom);
    editor->paragraphIndexOf(position(offsets[1]), &paraTo, &indexTo);
    for (const int near : { paraFrom - 15, paraFrom + 15 }) {
        if (near >= 0 && near < editor->paragraphs()) {
            editor->setCursorPosition(near, 0);
            editor->ensureCursorVisible();
        }
    }
    // This must come last, since the cursor moves above would undo a selection made earlier.
    editor->setSelection(paraFrom, indexFrom, paraTo, indexTo);
}

void Macro::DoSetSelection()
{
    int window = 0;
    int range[4] = { 0, 0, 0, 0 };
    if (!readWindowAndInts(*this, window, range, 4))
        return;
    VesEditorEdit *editor = editorOf(*this, window);
    if (!editor)
        return;
    for (int &value : range)
        value = int(zeroBased(*this, value));
    // The end is held within the text, paragraph first, because the limit for its index is the
    // length of the paragraph settled on. With 10 paragraphs, an end paragraph of 99 becomes 9.
    const int paraTo = qMin(range[2], editor->paragraphs() - 1);
    const int indexTo = qMin(range[3], editor->paragraphLength(paraTo));
    editor->setSelection(range[0], range[1], paraTo, indexTo);
}

void Macro::DoGetSelection()
{
    int window = 0;
    StackLocation places[4];
    GetLeftParen();
    GetInt(window);
    for (StackLocation &place : places) {
        GetComma();
        GetNumericVariable(place);
    }
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;
    VesEditorEdit *editor = editorOf(*this, window);
    if (!editor)
        return;
    // These values stand unless getSelection replaces them, and they pass through asWritten like
    // real ones.
    int range[4] = { -1, -1, -1, -1 };
    editor->getSelection(&range[0], &range[1], &range[2], &range[3]);
    for (int i = 0; i < 4; ++i)
        SetStackIntValue(places[i], int(asWritten(*this, range[i])));
}

void Macro::DoShowSelection()
{
    if (VesEditorEdit *editor = editorArgument(*this))
        editor->ensureCursorVisible();
}

void Macro::DoClearText()
{
    VesEditorEdit *editor = editorArgument(*this);
    if (!editor)
        return;
    // textCursor returns a copy that edits the document directly; setTextCursor then moves the
    // editor's own cursor to it. Only selected text is removed, and unlike cut the clipboard is
    // left alone.
    QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
        editor->setTextCursor(cursor);
    }
}

void Macro::DoCutCopyPasteText()
{
    // Saved first, because the argument may be an expression that calls another built-in function
    // and so changes currentBuiltInId.
    const quint16 command = currentBuiltInId;
    VesEditorEdit *editor = editorArgument(*this);
    if (!editor)
        return;
    switch (command) {
    case 216:
        editor->cut();
        break;
    case 217:
        editor->copy();
        break;
    // Any id other than 216 and 217 pastes, so a new command routed here needs a case of its own.
    default:
        editor->paste();
        break;
    }
}
