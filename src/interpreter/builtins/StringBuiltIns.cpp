// String built-ins: conversions between numbers and text, searching,
// cutting, inserting and replacing, length-prefixed strings, date and time
// texts, translation of literals and the two type queries.

#include "interpreter/Macro.h"

#include "framework/Clock.h"
#include "interpreter/BusyState.h"
#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/BuiltInSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

using valueKinds::makeDouble;
using valueKinds::makeInt;
using builtIns::makeString;

namespace {

// The string variable at the location, or null.
QString *stringAt(Macro &m, const StackLocation &location)
{
    StackRecord *record = nullptr;
    m.GetStackRecord(location, &record);
    if (!record || record->variable.type.code != VariableType::String)
        return nullptr;
    // This is the variable's own string, not a copy, so an edit through the pointer changes the
    // program's variable directly.
    return record->variable.value.string;
}

// Reads "( strings..., variable, integers... )" of the in-place edits: the
// string items before the string variable and the integers after it. The
// variable's text, or null after an error.
QString *readEditArguments(Macro &m, QString *strings, int stringCount, int *integers, int integerCount)
{
    m.GetLeftParen();
    for (int i = 0; i < stringCount; ++i) {
        m.GetString(strings[i]);
        m.GetComma();
    }
    if (m.currentCode == Token::Aborted)
        return nullptr;
    m.GetStringVariable();
    // The location is saved because reading the integers moves currentLocation on. The string
    // pointer is fetched only after the last argument, as evaluating an expression can make an
    // earlier pointer stale.
    const StackLocation location = m.currentLocation;
    for (int i = 0; i < integerCount; ++i) {
        m.GetComma();
        m.GetInt(integers[i]);
    }
    m.GetRightParen();
    return m.currentCode == Token::Aborted ? nullptr : stringAt(m, location);
}

// The characters from a position as the program wrote it, at most count of
// them; false when the position lies outside the text or count is not positive.
bool insideText(const Macro &m, const QString &text, int position, int count, qsizetype &from,
    qsizetype &length)
{
    const qint64 first = builtIns::zeroBased(m, position);
    if (first < 0 || first >= text.size() || count <= 0)
        return false;
    from = qsizetype(first);
    // The length is cut at the end of the text: with 5 characters, first 3 and count 10, from is 3
    // and length is 2. The test above ensures that at least one character remains.
    length = qsizetype(qMin<qint64>(count, text.size() - first));
    return true;
}

// "( name )" for the built-ins that take a variable by its name: the
// variable's location, or false after "Variable expected". An undeclared
// name is left for the caller when allowUndeclared is set (location index -1).
bool readVariableName(Macro &m, StackLocation &location, qint32 &nameId, bool allowUndeclared)
{
    m.GetLeftParen();
    if (m.currentCode == Token::Aborted)
        return false;
    m.GetToken();
    if (m.currentCode == Token::VariableName) {
        location = m.currentLocation;
    } else if (m.currentCode == Token::Unresolved && allowUndeclared) {
        // The name id is taken now, because reading the right parenthesis replaces the current
        // token. Index -1 tells the caller that there is no variable yet.
        location = StackLocation { true, -1 };
        nameId = m.currentNameId;
    } else {
        // An aborted run already has its error, so a second one is not raised over it.
        if (m.currentCode != Token::Aborted)
            m.MacroError(m.message(Msg::VariableExpected), false);
        return false;
    }
    m.GetRightParen();
    return m.currentCode != Token::Aborted;
}

} // namespace

Variable Macro::DoStringToNum()
{
    QString text;
    GetWriteParameters(text);
    bool ok = false;
    // The whole trimmed text must be a number: " 12.5 " gives 12.5, while "12abc" gives 0.
    const double x = text.trimmed().toDouble(&ok);
    return makeDouble(ok ? x : 0.0);
}

Variable Macro::DoNumToString()
{
    double x = 0.0;
    int digits = busy().significantFigures();
    GetLeftParen();
    GetNumber(x);
    // Without a second argument, the digits stay at the program's current significant figures. A
    // given value is limited below to 0 through 100, so 200 becomes 100.
    if (currentCode != Token::Aborted && GetOptionalComma())
        GetInt(digits);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return makeString(*this, QString());
    return makeString(*this, QString::number(x, 'g', qBound(0, digits, 100)));
}

Variable Macro::DoLength()
{
    QString text;
    GetLeftParen();
    GetString(text);
    GetRightParen();
    // The size counts UTF-16 units, so a character outside the basic plane counts as two.
    return makeInt(qint32(text.size()));
}

Variable Macro::DoFind()
{
    QString pattern;
    QString text;
    GetLeftParen();
    GetString(pattern);
    GetComma();
    GetString(text);
    GetRightParen();
    const qsizetype at = text.indexOf(pattern, 0, Qt::CaseSensitive);
    // An absent pattern gives -1 in the C flavour and 0 otherwise. An empty pattern is found at
    // the very start. The asWritten call is the counterpart of the zeroBased call in insideText,
    // so a result can be passed on to DoCopy or DoDelete.
    if (at < 0)
        return makeInt(flavour == Flavour::C ? -1 : 0);
    return makeInt(qint32(builtIns::asWritten(*this, at)));
}

Variable Macro::DoCopy()
{
    QString text;
    int position = 0;
    int count = 0;
    GetLeftParen();
    GetString(text);
    GetComma();
    GetInt(position);
    GetComma();
    GetInt(count);
    GetRightParen();
    qsizetype from = 0;
    qsizetype length = 0;
    // A position outside the text, or a count of zero or less, gives an empty string rather than
    // an error.
    if (currentCode == Token::Aborted || !insideText(*this, text, position, count, from, length))
        return makeString(*this, QString());
    return makeString(*this, text.mid(from, length));
}

void Macro::DoDelete()
{
    int numbers[2] = { 0, 0 };
    QString *text = readEditArguments(*this, nullptr, 0, numbers, 2);
    qsizetype from = 0;
    qsizetype length = 0;
    // A count that runs past the end removes just the tail, and a position outside the text leaves
    // it unchanged.
    if (text && insideText(*this, *text, numbers[0], numbers[1], from, length))
        text->remove(from, length);
}

void Macro::DoInsert()
{
    QString insertion;
    int position = 0;
    QString *text = readEditArguments(*this, &insertion, 1, &position, 1);
    if (!text)
        return;
    // A position before the start inserts at the front. One past the end first pads with blanks:
    // for 3 characters and at = 5, two blanks are added and the insertion follows them. When at
    // equals the size, the insertion is simply appended.
    const qint64 at = qMax<qint64>(builtIns::zeroBased(*this, position), 0);
    if (at > text->size())
        *text = text->leftJustified(qsizetype(at), QLatin1Char(' '));
    text->insert(qsizetype(at), insertion);
}

void Macro::DoReplace()
{
    QString pair[2];
    QString *text = readEditArguments(*this, pair, 2, nullptr, 0);
    // An empty search string is skipped because QString would otherwise put the replacement around
    // every character. Replaced text is not searched again, so replacing "a" by "aa" ends.
    if (text && !pair[0].isEmpty())
        text->replace(pair[0], pair[1], Qt::CaseSensitive);
}

void Macro::DoLowerCase()
{
    if (QString *text = readEditArguments(*this, nullptr, 0, nullptr, 0))
        *text = text->toLower();
}

void Macro::DoNewString()
{
    StackLocation location;
    qint32 nameId = 0;
    if (!readVariableName(*this, location, nameId, true))
        return;
    if (location.index < 0) {
        // AddToGlobalStack gets no name argument, so the undeclared name's id is put back as the
        // current one before the global string is created.
        currentNameId = nameId;
        AddToGlobalStack(VariableType::String, 0);
        return;
    }
    Variable text(VariableType::String);
    // The new string is checked before SetStackVariable runs, so running out of memory leaves the
    // existing variable as it was.
    if (!text.value.string) {
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }
    SetStackVariable(location, text);
}

Variable Macro::DoPToCString()
{
    QString text;
    GetLeftParen();
    GetString(text);
    GetRightParen();
    if (currentCode == Token::Aborted || text.isEmpty())
        return makeString(*this, QString());
    // The first character's code is the length. Code 3 before "abcde" gives "abc"; a code larger
    // than what follows gives just the characters present.
    return makeString(*this, text.mid(1, text.at(0).unicode()));
}

Variable Macro::DoCToPString()
{
    QString text;
    GetLeftParen();
    GetString(text);
    GetRightParen();
    // One length byte can express at most 255, so the text is cut before its size becomes the
    // leading character: "abc" turns into code 3 followed by "abc".
    if (text.size() > 255)
        text.truncate(255);
    return makeString(*this, QChar(char16_t(text.size())) + text);
}

Variable Macro::DoGetDate()
{
    NoParameters();
    return makeString(*this, Clock::current().localDateTime().date().toString(Qt::TextDate));
}

Variable Macro::DoGetTime()
{
    NoParameters();
    // The default text form has hours, minutes and seconds, but no milliseconds.
    return makeString(*this, Clock::current().localDateTime().time().toString());
}

Variable Macro::DoTranslate()
{
    GetLeftParen();
    if (currentCode == Token::Aborted)
        return makeString(*this, QString());
    GetToken();
    // Only a literal is accepted, not a general string expression, since the source text itself is
    // the key for the translation lookup.
    if (currentCode != Token::StringLiteral) {
        if (currentCode != Token::Aborted)
            MacroError(message(Msg::StringExpressionExpected), false);
        return makeString(*this, QString());
    }
    // The literal is copied before the right parenthesis replaces the current token, and the byte
    // array must outlive the translate call that reads its data. Text without a translation comes
    // back unchanged.
    const QByteArray literal = currentStringLiteral.toUtf8();
    GetRightParen();
    if (currentCode == Token::Aborted)
        return makeString(*this, QString());
    return makeString(*this, QCoreApplication::translate("Macro", literal.constData()));
}

Variable Macro::DoVariableType()
{
    StackLocation location;
    qint32 nameId = 0;
    // An undeclared name is an error here, unlike in DoNewString, and gives 0. The variable's
    // value is never evaluated; only the kind in its record is read.
    if (!readVariableName(*this, location, nameId, false))
        return makeInt(0);
    StackRecord *record = nullptr;
    GetStackRecord(location, &record);
    return makeInt(record ? record->variable.type.code : 0);
}

Variable Macro::DoExpressionType()
{
    GetLeftParen();
    Variable v = makeDouble(0.0);
    if (currentCode != Token::Aborted)
        v = GetExpression();
    // The kind is taken before the value is released. If the left parenthesis already failed, v is
    // still the double placeholder and its kind is returned.
    const qint32 kind = v.type.code;
    v.deleteArray();
    GetRightParen();
    return makeInt(kind);
}
