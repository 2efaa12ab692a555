// Lexical analyzer: the scan cursor, the raw-text lexer of the four flavours,
// the packing of a text into a token array, and the run-time readers that walk
// that array.

#include "interpreter/Macro.h"
#include "interpreter/RawText.h"
#include "interpreter/ValueKinds.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

using namespace rawText;

namespace {

constexpr qint64 kTokenArrayStart = 2048; // bytes a token array starts with
constexpr qint64 kTokenArrayGrowth = 1024; // bytes added whenever a record needs room
// The writer and all the readers below find the code at byte 4 of a record and the payload at byte
// 6.
constexpr qint64 kRecordHead = 6; // 32-bit source offset and 16-bit code

// The scan of an empty buffer starts one past a byte that exists, so that its
// last byte (start - 1) and the positions up to start + 1 are valid pointers.
const char kEmptyText[2] = { 0, 0 };

// ---- comments ----

enum class CommentEnd {
    Clean, // at a token or at the end of the text
    RunsToEnd, // a line comment without a line end ends the text
    Nested, // a comment opener inside a comment; the position is at it
    Unterminated, // a block comment runs to the end; the position is at its start
};

struct CommentScan
{
    CommentEnd end;
    qint64 position;
};

// Tests the bound itself, so pos may be the last byte of the text.
bool twoCharacters(const char *t, qint64 n, qint64 pos, char first, char second)
{
    return pos + 1 < n && t[pos] == first && t[pos + 1] == second;
}

// Skips spaces, tabs and comments from pos. Line ends are tokens, not blanks.
CommentScan skipBlanksAndComments(const char *t, qint64 n, qint64 pos, int flavour)
{
    const bool pascal = flavour == Flavour::Pascal;
    const bool c = flavour == Flavour::C;
    // Goes round again after each comment, as blanks and further comments may follow it.
    for (;;) {
        while (pos < n && isBlank(t[pos]))
            ++pos;
        if (pos >= n)
            return { CommentEnd::Clean, pos };

        const char first = t[pos];
        const char next = pos + 1 < n ? t[pos + 1] : '\0';
        const qint64 start = pos;
        // The test holds wherever a token may start, not just at the start of a line: "C = 1" is a
        // comment, "C=1" is not.
        const bool fortranLine = flavour == Flavour::Fortran && (first == 'C' || first == 'c')
            && (next == ' ' || next == '\t' || next == '\n');
        const bool basicLine = flavour == Flavour::Basic && first == '\'';

        if (fortranLine || basicLine) {
            while (pos < n && !isLineEnd(t[pos]))
                ++pos;
            if (pos >= n)
                return { CommentEnd::RunsToEnd, n };
        } else if ((pascal || c) && first == '/' && next == '/') {
            // Ends at the line end (which stays), and also at "}" in Pascal and "*/" in C.
            pos += 2;
            // Tells a comment closed by its last byte from one that merely ran out of text.
            // Pascal's "// x }" at the end of the text is closed, so the next round returns Clean
            // at n.
            bool closed = false;
            while (pos < n && !isLineEnd(t[pos]) && !closed) {
                if (pascal && t[pos] == '}') {
                    pos += 1;
                    closed = true;
                } else if (c && twoCharacters(t, n, pos, '*', '/')) {
                    pos += 2;
                    closed = true;
                } else {
                    ++pos;
                }
            }
            if (!closed && pos >= n)
                return { CommentEnd::RunsToEnd, n };
        } else if (pascal && first == '{') {
            for (++pos;; ++pos) {
                if (pos >= n)
                    return { CommentEnd::Unterminated, start };
                // In "{ a { b }" the scan stops at offset 4, the second brace, before any closing
                // brace is looked for.
                if (t[pos] == '{')
                    return { CommentEnd::Nested, pos };
                if (t[pos] == '}')
                    break;
            }
            ++pos;
        } else if (c && first == '/' && next == '*') {
            for (pos += 2;; ++pos) {
                if (pos >= n)
                    return { CommentEnd::Unterminated, start };
                if (twoCharacters(t, n, pos, '/', '*'))
                    return { CommentEnd::Nested, pos };
                if (twoCharacters(t, n, pos, '*', '/'))
                    break;
            }
            pos += 2;
        } else {
            return { CommentEnd::Clean, pos };
        }
    }
}

// ---- numbers, strings and operators ----

struct NumberScan
{
    qint64 end = 0; // just past the characters taken
    bool hex = false;
    bool malformed = false; // a second "." or "e", or an "e" without a sign or digit after it
    quint32 hexValue = 0; // hex digits accumulated; more than eight wrap
};

// A point counts as the start of a number unless a second one follows, so ".5" is a number and
// ".." is left for the range token. The caller must make sure that pos is below n.
bool startsNumber(const char *t, qint64 n, qint64 pos)
{
    const char c = t[pos];
    return isDigit(c) || c == '$' || (c == '.' && !(pos + 1 < n && t[pos + 1] == '.'));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Finds the extent of a number without converting decimal ones; lexNumber() does that. It stops at
// the first character that does not fit, and textTokenEnd() relies on the same end.
NumberScan scanNumber(const char *t, qint64 n, qint64 pos)
{
    NumberScan number;
    if (t[pos] == '$') {
        number.hex = true;
        pos += 1;
    } else if (t[pos] == '0' && pos + 1 < n && (t[pos + 1] == 'x' || t[pos + 1] == 'X')) {
        number.hex = true;
        pos += 2;
    }
    if (number.hex) {
        for (int digit; pos < n && (digit = hexDigit(t[pos])) >= 0; ++pos)
            number.hexValue = (number.hexValue << 4) | quint32(digit);
        number.end = pos;
        return number;
    }

    bool dot = false;
    bool exponent = false;
    while (pos < n) {
        const char c = t[pos];
        if (isDigit(c)) {
            ++pos;
        } else if (c == '.') {
            // In "1..5" the number ends behind the 1, at offset 1, and both points stay for the
            // next token.
            if (pos + 1 < n && t[pos + 1] == '.')
                break; // a range follows
            if (dot) {
                number.malformed = true;
                break;
            }
            dot = true;
            ++pos;
        } else if (c == 'e' || c == 'E') {
            const char next = pos + 1 < n ? t[pos + 1] : '\0';
            if (exponent || !(next == '+' || next == '-' || isDigit(next))) {
                number.malformed = true;
                break;
            }
            exponent = true;
            // Takes the "e" together with the sign or digit checked above: "1e5" goes from offset
            // 1 straight to 3. A sign with no digit behind it passes here and fails in the
            // conversion in lexNumber().
            pos += 2;
        } else {
            break;
        }
    }
    number.end = pos;
    return number;
}

// Reads the string whose quote is at pos; returns the position past its closing
// quote (or the end of the text). A backslash takes the next character
// literally; n and r give a line feed, t a tab.
qint64 scanString(const char *t, qint64 n, qint64 pos, char quote, QByteArray *text)
{
    // With a null text the string is just measured, as textTokenEnd() needs it. Line ends do not
    // stop the scan, so a string may span lines.
    for (++pos; pos < n; ++pos) {
        char c = t[pos];
        if (c == quote)
            return pos + 1;
        if (c == '\\') {
            // Steps onto the escaped character before the quote test can see it, so an escaped
            // quote does not end the string.
            if (++pos >= n)
                break;
            c = t[pos];
            if (c == 'n' || c == 'N' || c == 'r' || c == 'R')
                c = '\n';
            else if (c == 't' || c == 'T')
                c = '\t';
        }
        if (text)
            text->append(c);
    }
    return n;
}

// Folds the blanks and line ends behind a ";" into that one token. Comments are left for the next
// read.
qint64 skipStatementEnd(const char *t, qint64 n, qint64 pos)
{
    while (pos < n && (isBlank(t[pos]) || isLineEnd(t[pos])))
        ++pos;
    return pos;
}

// Punctuation and operators, longest match first; any other character is a
// one-character stray token. Returns the length taken.
int scanOperator(const char *t, qint64 n, qint64 pos, int flavour, quint16 &code)
{
    // Gives NUL beyond the text, so the cases below can look ahead without bounds tests of their
    // own.
    auto at = [&](int k) { return pos + k < n ? t[pos + k] : '\0'; };
    const bool c = flavour == Flavour::C;
    switch (at(0)) {
    case '(':
        code = Token::LeftParen;
        return 1;
    case ')':
        code = Token::RightParen;
        return 1;
    case '[':
        code = Token::LeftBracket;
        return 1;
    case ']':
        code = Token::RightBracket;
        return 1;
    case ',':
        code = Token::Comma;
        return 1;
    case ':':
        if (at(1) == '=') {
            code = Token::Assign;
            return 2;
        }
        code = Token::Colon;
        return 1;
    // Each character is a token of its own, so a CR LF pair gives two statement ends; GetToken()
    // passes over such runs.
    case '\n':
    case '\r':
        code = Token::EndOfStatement;
        return 1;
    case '{':
        // In Pascal a "{" does not get this far, as skipBlanksAndComments() takes it for a
        // comment.
        code = c ? Token::Begin : Token::Stray;
        return 1;
    case '}':
        code = c ? Token::End : Token::Stray;
        return 1;
    case '+':
        code = at(1) == '+' ? Token::Increment : at(1) == '=' ? Token::PlusAssign : Token::Plus;
        // The length follows from the code chosen: the plain operator took one character, the
        // others two.
        return code == Token::Plus ? 1 : 2;
    case '-':
        code = at(1) == '-' ? Token::Decrement : at(1) == '=' ? Token::MinusAssign : Token::Minus;
        return code == Token::Minus ? 1 : 2;
    case '*':
        code = at(1) == '*' ? Token::Power : at(1) == '=' ? Token::TimesAssign : Token::Times;
        return code == Token::Times ? 1 : 2;
    case '/':
        code = at(1) == '=' ? Token::DivideAssign : Token::Divide;
        return code == Token::Divide ? 1 : 2;
    case '^':
        code = Token::Power;
        return 1;
    case '\\':
        code = Token::IntegerDivide;
        return 1;
    case '%':
        code = Token::Modulo;
        return 1;
    case '=':
        // "=" and "==" give the same code, so a later reader cannot tell which was written.
        code = Token::Equal;
        return at(1) == '=' ? 2 : 1;
    case '<':
        // The three-character form is tested first; otherwise "<<=" would split into "<<" and "=".
        if (at(1) == '<') {
            code = at(2) == '=' ? Token::ShiftLeftAssign : Token::ShiftLeft;
            return code == Token::ShiftLeft ? 2 : 3;
        }
        code = at(1) == '=' ? Token::LessOrEqual : at(1) == '>' ? Token::NotEqual : Token::Less;
        return code == Token::Less ? 1 : 2;
    case '>':
        if (at(1) == '>') {
            code = at(2) == '=' ? Token::ShiftRightAssign : Token::ShiftRight;
            return code == Token::ShiftRight ? 2 : 3;
        }
        code = at(1) == '=' ? Token::GreaterOrEqual : Token::Greater;
        return code == Token::Greater ? 1 : 2;
    case '!':
        code = at(1) == '=' ? Token::NotEqual : Token::Not;
        return code == Token::Not ? 1 : 2;
    case '&':
        if (at(1) == '&') {
            code = Token::And;
            return 2;
        }
        // A single "&" or "|" works on bits in the C flavour and is the logical operator in the
        // others; the doubled forms are logical in all of them.
        code = c ? Token::BitAnd : Token::And;
        return 1;
    case '|':
        if (at(1) == '|') {
            code = Token::Or;
            return 2;
        }
        code = c ? Token::BitOr : Token::Or;
        return 1;
    default:
        code = Token::Stray;
        return 1;
    }
}

qint32 readInt32(const char *p)
{
    qint32 value;
    // Copied bytewise because a record may start at any address: string payloads have any length
    // and no padding follows them.
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Bisection over a table sorted by name id; no state of the interpreter changes.
bool tableHolds(const SymbolTable &table, qint32 nameId)
{
    // Needs the same order by name id as LookupIdentifier(), which CheckNewSymbol() cannot use
    // because it would overwrite the current token. An empty table starts with hi at -1 and gives
    // false.
    qint32 lo = 0;
    qint32 hi = std::min(table.count, qint32(table.records.size())) - 1;
    while (lo <= hi) {
        const qint32 mid = lo + (hi - lo) / 2;
        const qint32 id = table.records[std::size_t(mid)].nameId;
        if (id == nameId)
            return true;
        if (id < nameId)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return false;
}

} // namespace

// ---- scan cursor ----

void Macro::pointScanAtText(const QByteArray &text)
{
    // The scan keeps raw pointers into the buffer, so the byte array must stay alive and unchanged
    // while it is scanned.
    if (text.isEmpty()) {
        scanStart = kEmptyText + 1;
        scanEnd = kEmptyText;
    } else {
        scanStart = text.constData();
        // scanEnd is the last byte itself, not one past it, so a length is end - start + 1. For
        // the empty text the end lies one before the start, which gives 0.
        scanEnd = scanStart + (text.size() - 1);
    }
    scanPosition = scanStart;
    previousPosition = scanStart;
    scanOnText = true;
}

void Macro::pointScanAtTokens(const QByteArray &tokens)
{
    pointScanAtText(tokens);
    // Must follow the call, which sets the flag to true.
    scanOnText = false;
}

qint64 Macro::scanLength() const
{
    if (!scanStart || !scanEnd)
        return 0;
    // Integer arithmetic: the pointers may not belong together.
    const qint64 length = qint64(quintptr(scanEnd) - quintptr(scanStart)) + 1;
    return std::max<qint64>(length, 0);
}

// Gives -1 for a position that does not belong to the current buffer. Up to length + 1 is allowed,
// for the two end positions described at setScanOffset().
qint64 Macro::offsetOf(const char *position) const
{
    if (!position || !scanStart)
        return -1;
    const qint64 offset = qint64(quintptr(position) - quintptr(scanStart));
    return (offset >= 0 && offset <= scanLength() + 1) ? offset : -1;
}

// A position foreign to the buffer counts as past the end, so the readers give EndOfText instead
// of reading from it.
qint64 Macro::scanOffset() const
{
    const qint64 offset = offsetOf(scanPosition);
    return offset < 0 ? scanLength() + 1 : offset;
}

// Two positions lie behind the data: at length a last EndOfStatement is still to be given, at
// length + 1 the readers give EndOfText. Larger offsets are cut to that, negative ones to 0.
void Macro::setScanOffset(qint64 offset)
{
    if (!scanStart)
        pointScanAtText(QByteArray());
    scanPosition = scanStart + std::clamp<qint64>(offset, 0, scanLength() + 1);
}

// ---- the lexer ----

bool Macro::SkipComment()
{
    const CommentScan scan = skipBlanksAndComments(scanStart, scanLength(), scanOffset(), flavour);
    // Moves the cursor before anything is reported, so the line numbers are asked for at the
    // comment in question. Tokenize() also tells the failures apart by this position: at the end
    // of the text for RunsToEnd, before it for the other two.
    setScanOffset(scan.position);
    switch (scan.end) {
    case CommentEnd::Clean:
        return true;
    case CommentEnd::RunsToEnd:
        return false;
    case CommentEnd::Nested:
        writeScanMessage(message(Msg::NestedComments) + QString::number(LineNumber()));
        return false;
    case CommentEnd::Unterminated:
        writeScanMessage(
            tr("The comment starting in line %1 is not terminated. ").arg(LineNumber()));
        return false;
    }
    return false;
}

void Macro::GetTextToken()
{
    // Building names and strings may run out of memory; the exception is turned into a macro error
    // here and does not reach the caller.
    try {
        readTextToken();
    } catch (const std::exception &) {
        MacroError(message(Msg::NotEnoughMemory), false);
    }
}

bool Macro::readTextToken()
{
    // Saved before anything moves, as PutTokenBack() returns to exactly this state.
    previousPosition = scanPosition;
    previousCode = currentCode;
    if (currentCode == Token::Aborted)
        return true; // an aborted run stays aborted
    const qint64 n = scanLength();
    const qint64 start = scanOffset();
    if (start > n) {
        currentCode = Token::EndOfText;
        return true;
    }
    // Closes the last statement of a text that has no line end or ";" behind it, then moves on so
    // that the next read gives EndOfText.
    if (start == n) {
        currentCode = Token::EndOfStatement;
        setScanOffset(n + 1);
        return true;
    }
    // False means that no token was read: the text ended in a line comment, or a broken comment
    // was reported. currentCode still holds the previous token.
    if (!SkipComment())
        return false;

    const qint64 pos = scanOffset();
    if (pos >= n) {
        currentCode = Token::EndOfStatement;
        return true;
    }
    const char *t = scanStart;
    const char c = t[pos];

    if (isLetter(c)) {
        qint64 end = pos;
        while (end < n && isNameCharacter(t[end]))
            ++end;
        setScanOffset(end);
        int id = -1;
        GetSymbolID(QByteArray(t + pos, end - pos), &id);
        if (id < 0) {
            MacroError(message(Msg::NotEnoughMemory), false);
            // The report may leave the run going, so the failed name is then marked Stray; an
            // abort must stay visible.
            if (currentCode != Token::Aborted)
                currentCode = Token::Stray;
            return true;
        }
        currentNameId = id;
        LookupSymbol();
        return true;
    }
    // Must come before the test for a point, since ".5" is a number.
    if (startsNumber(t, n, pos)) {
        lexNumber(pos);
        return true;
    }
    // startsNumber() has taken a single point, so a second one is sure to follow and pos + 2 is
    // right.
    if (c == '.') {
        currentCode = Token::Range;
        setScanOffset(pos + 2);
        return true;
    }
    if (c == stringQuote(flavour)) {
        QByteArray text;
        const qint64 end = scanString(t, n, pos, c, &text);
        // One byte becomes one character, so toLatin1() in Tokenize() gets the same bytes back.
        currentStringLiteral = QString::fromLatin1(text);
        currentCode = Token::StringLiteral;
        setScanOffset(end);
        return true;
    }
    if (c == ';') {
        currentCode = Token::EndOfStatement;
        setScanOffset(skipStatementEnd(t, n, pos + 1));
        return true;
    }
    quint16 code = Token::Stray;
    const int length = scanOperator(t, n, pos, flavour, code);
    currentCode = code;
    setScanOffset(pos + length);
    return true;
}

void Macro::lexNumber(qint64 start)
{
    const char *t = scanStart;
    const qint64 n = scanLength();
    const NumberScan number = scanNumber(t, n, start);
    if (number.malformed) {
        reportLexicalError(start, Msg::BadVariableName);
        return;
    }

    double value = 0.0;
    if (number.hex) {
        // The 32 bits are read as a signed number: $FFFFFFFF gives -1, not 4294967295.
        value = double(qint32(number.hexValue));
    } else {
        bool ok = false;
        // The C locale, whatever the user's.
        value = QByteArray(t + start, number.end - start).toDouble(&ok);
        if (!ok) {
            reportLexicalError(start, Msg::NumberExpected);
            return;
        }
    }

    const qint64 end = number.end;
    // A number must not run straight into a name: "2abc" is reported as a bad name, and for
    // decimal numbers the whole of it is written out first.
    if (end < n && (isLetter(t[end]) || t[end] == '_' || t[end] == '$')) {
        if (!number.hex) {
            qint64 nameEnd = end;
            while (nameEnd < n && isNameCharacter(t[nameEnd]))
                ++nameEnd;
            QString line = tr("Variable Name") + QStringLiteral(" = ")
                + QString::fromLatin1(t + start, nameEnd - start);
            emit writeString(1, 0, line);
        }
        reportLexicalError(start, Msg::BadVariableName);
        return;
    }

    setScanOffset(end);
    // A numeric literal is a Double even when it is written as a whole number or in hex.
    currentValue = Variable(VariableType::Double);
    currentValue.value.doubleValue = value;
    currentCode = Token::Number;
}

void Macro::reportLexicalError(qint64 start, Msg m)
{
    // Measured before the report, which may move the cursor. The cursor is then set to the start
    // of the bad token so that the report is made there.
    const qint64 badEnd = textTokenEnd(start);
    setScanOffset(start);
    MacroError(message(m), false);
    // A report that does not abort (an override) must still leave the bad token behind.
    if (scanOffset() < badEnd)
        setScanOffset(badEnd);
    if (currentCode != Token::Aborted)
        currentCode = Token::Stray;
}

// Finds where the token at an offset ends without changing the interpreter's state or looking up a
// name. Its tests must keep the order and extents of readTextToken(), or the skip after a lexical
// error lands inside a token.
qint64 Macro::textTokenEnd(qint64 from) const
{
    const qint64 n = scanLength();
    if (from > n)
        return from;
    if (from == n)
        return n + 1;
    const CommentScan skipped
        = skipBlanksAndComments(scanStart, n, std::max<qint64>(from, 0), flavour);
    qint64 pos = skipped.position;
    if (skipped.end != CommentEnd::Clean || pos >= n)
        return pos;

    const char *t = scanStart;
    const char c = t[pos];
    if (isLetter(c)) {
        while (pos < n && isNameCharacter(t[pos]))
            ++pos;
        return pos;
    }
    if (startsNumber(t, n, pos)) {
        // A malformed number is measured whole: "1.5.2", "2abc".
        pos = scanNumber(t, n, pos).end;
        // For "1.5.2" scanNumber() stops at offset 3 and this loop takes the rest, up to 5. It
        // stops before "..", so a range behind a bad number stays whole.
        while (pos < n
            && (isNameCharacter(t[pos]) || (t[pos] == '.' && !(pos + 1 < n && t[pos + 1] == '.'))))
            ++pos;
        return pos;
    }
    if (c == '.')
        return pos + 2;
    if (c == stringQuote(flavour))
        return scanString(t, n, pos, c, nullptr);
    if (c == ';')
        return skipStatementEnd(t, n, pos + 1);
    quint16 code = Token::Stray;
    return pos + scanOperator(t, n, pos, flavour, code);
}

// ---- token array ----

void Macro::Tokenize(const QByteArray &text, QByteArray &tokens)
{
    // Writes one record per token: a 4-byte source offset, the 2-byte code, then a payload of 0, 4
    // or 8 bytes, or a 4-byte length with the text. A 5-character string so takes 6 + 4 + 5 = 15
    // bytes. The scan is left on the text, so a run must first call pointScanAtTokens().
    pointScanAtText(text);
    // An Aborted code left from an earlier run would make readTextToken() return without reading.
    currentCode = Token::Stray;
    qint64 written = 0;

    // When a record finds no room the array becomes one aborted record, so
    // that no run starts on part of a program.
    auto endWithAbort = [&] {
        if (tokens.size() < kRecordHead)
            return;
        const qint32 offset = 0;
        const quint16 code = Token::Aborted;
        char *out = tokens.data();
        std::memcpy(out, &offset, sizeof offset);
        std::memcpy(out + 4, &code, sizeof code);
        // Cuts off the records already written, leaving just the aborted one.
        tokens.resize(kRecordHead);
    };

    try {
        tokens.resize(kTokenArrayStart);
    } catch (const std::exception &) {
        MacroError(message(Msg::NotEnoughMemory), true);
        tokens = QByteArray();
        return;
    }

    try {
        // Ends with the text, so a closing EndOfStatement may not be stored; the readers supply it
        // when they reach the end of the array.
        while (scanOffset() < scanLength()) {
            const qint32 recordOffset = qint32(std::clamp<qint64>(
                offsetOf(previousPosition), 0, std::numeric_limits<qint32>::max()));
            if (!readTextToken()) {
                if (scanOffset() >= scanLength())
                    break; // a comment ends the text: the array ends here
                currentCode = Token::Aborted; // a broken comment, already reported
            }

            // The class decides the payload alone; the record keeps the token's own code. This
            // switch, the one that writes and payloadBytes() must agree, or the readers lose the
            // start of the next record.
            const int tokenClass = TokenClass();
            QByteArray literal;
            qint64 payloadSize = 0;
            switch (tokenClass) {
            case Token::Unresolved:
            case Token::VariableName:
            case Token::UserFunction:
            case Token::BuiltInCommand:
                payloadSize = 4;
                break;
            case Token::Number:
                payloadSize = 8;
                break;
            case Token::StringLiteral:
                // Encoded once, so the size reserved and the bytes copied come from the same
                // array.
                literal = currentStringLiteral.toLatin1();
                payloadSize = 4 + literal.size();
                break;
            default:
                break;
            }

            // Room is made before any byte is written, so a record is stored whole or not at all.
            const qint64 needed = written + kRecordHead + payloadSize;
            if (needed > tokens.size()) {
                qint64 size = tokens.size();
                while (size < needed)
                    size += kTokenArrayGrowth;
                if (size > std::numeric_limits<qint32>::max()) {
                    MacroError(message(Msg::NotEnoughMemory), true);
                    endWithAbort();
                    return;
                }
                tokens.resize(size);
            }

            // Fetched anew for each record, as the resize above may move the buffer.
            char *out = tokens.data() + written;
            const quint16 code = currentCode;
            std::memcpy(out, &recordOffset, 4);
            std::memcpy(out + 4, &code, 2);
            out += kRecordHead;
            switch (tokenClass) {
            case Token::Unresolved:
            case Token::VariableName:
            case Token::UserFunction: {
                // The id is stored and not the value or stack position, so the name is looked up
                // again each time the token is read.
                const qint32 id = currentNameId;
                std::memcpy(out, &id, 4);
                break;
            }
            case Token::BuiltInCommand: {
                // An index into the built-in table, which spares the search at run time. It holds
                // as long as the records of that table keep their places.
                const qint32 index = currentBuiltInRecordIndex;
                std::memcpy(out, &index, 4);
                break;
            }
            case Token::Number: {
                const double value = currentValue.value.doubleValue;
                std::memcpy(out, &value, 8);
                break;
            }
            case Token::StringLiteral: {
                const qint32 length = qint32(literal.size());
                std::memcpy(out, &length, 4);
                if (length > 0)
                    std::memcpy(out + 4, literal.constData(), std::size_t(length));
                break;
            }
            default:
                break;
            }
            written = needed;

            // An aborted read does not move the cursor, so without this step the loop would go on
            // for ever.
            if (tokenClass == Token::EndOfText || tokenClass == Token::Aborted)
                setScanOffset(scanOffset() + 1);
        }
        // Gives back the unused room: the readers take the size of the array as the end of the
        // program.
        tokens.resize(written);
    } catch (const std::exception &) {
        MacroError(message(Msg::NotEnoughMemory), true);
        endWithAbort();
    }
}

namespace {

// Bytes of payload after a record head, by payload class; -1 when a string
// record's length is missing or negative.
inline qint64 payloadBytes(int tokenClass, const char *start, qint64 payload, qint64 length)
{
    switch (tokenClass) {
    case Token::Unresolved:
    case Token::VariableName:
    case Token::UserFunction:
    case Token::BuiltInCommand:
        return 4;
    case Token::Number:
        return 8;
    case Token::StringLiteral: {
        // The length field must itself lie inside the array before it is read.
        if (payload + 4 > length)
            return -1;
        const qint32 text = readInt32(start + payload);
        // Added in 64 bits, so a length near the 32-bit limit cannot overflow; the caller then
        // finds it past the end of the array.
        return text < 0 ? -1 : 4 + qint64(text);
    }
    default:
        return 0;
    }
}

} // namespace

// TokenClass() works from currentCode, so the caller must have set that to code first, as
// readTokenRecord() does. A negative entry means not yet known. Once filled, it also opens the
// short path in GetToken() to that code.
inline int Macro::payloadClass(quint16 code)
{
    if (code >= kClassCacheSize)
        return TokenClass();
    qint16 &known = tokenClassCache[code];
    if (known < 0)
        known = qint16(TokenClass());
    return known;
}

// Moves position past the record when all of it lies inside the array, and leaves position alone
// otherwise. currentCode may be changed even on failure, so callers then set it to EndOfText.
inline bool Macro::readTokenRecord(qint64 &position, qint64 &payload, qint64 length, int &tokenClass)
{
    if (position < 0 || position + kRecordHead > length)
        return false;
    quint16 code = 0;
    std::memcpy(&code, scanStart + position + 4, sizeof code);
    currentCode = code;
    payload = position + kRecordHead;
    tokenClass = payloadClass(code);
    const qint64 size = payloadBytes(tokenClass, scanStart, payload, length);
    if (size < 0 || payload + size > length)
        return false;
    position = payload + size;
    return true;
}

// Turns a payload into the current token. The cursor must already stand behind the record, because
// the string case reads on from there.
void Macro::loadTokenPayload(int tokenClass, qint64 payload)
{
    const char *field = scanStart + payload;
    switch (tokenClass) {
    case Token::Unresolved:
    case Token::VariableName:
        currentNameId = readInt32(field);
        // With no record above frameBase the local search is skipped, leaving the same fields it
        // would set after finding nothing.
        if (localCount > frameBase) {
            LookupLocalVariable();
        } else {
            // No locals in the frame: the local search finds nothing.
            currentCode = Token::Unresolved;
            currentValue.type = VariableType::Double;
        }
        if (currentCode == Token::Unresolved)
            LookupGlobalVariable();
        // A name unknown when the text was tokenized may have come into the user table since. One
        // stored as a variable is not looked for there and stays Unresolved if the variable is
        // gone.
        if (tokenClass == Token::Unresolved && currentCode == Token::Unresolved)
            LookupIdentifier(userTable());
        break;
    case Token::UserFunction:
        currentNameId = readInt32(field);
        LookupIdentifier(userTable());
        break;
    case Token::Number: {
        double value = 0.0;
        std::memcpy(&value, field, sizeof value);
        currentValue = valueKinds::makeDouble(value);
        break;
    }
    case Token::StringLiteral: {
        currentStringLiteral = QString::fromLatin1(field + 4, readInt32(field));
        // Adjacent literals, with the statement ends between and after them, read as one.
        for (;;) {
            // Literals "ab" and "cd" on two lines give "abcd". previousPosition still points
            // before the first of them, so one PutTokenBack() undoes the whole group.
            const qint64 length = scanLength();
            const qint64 position = scanOffset();
            if (position + kRecordHead > length)
                break;
            quint16 code = 0;
            std::memcpy(&code, scanStart + position + 4, sizeof code);
            if (code == Token::EndOfStatement) {
                // Moves the cursor at once, so these statement ends are gone even when no further
                // literal follows.
                setScanOffset(position + kRecordHead);
                continue;
            }
            const qint64 text = position + kRecordHead;
            if (code != Token::StringLiteral || text + 4 > length)
                break;
            const qint32 size = readInt32(scanStart + text);
            if (size < 0 || text + 4 + size > length)
                break;
            currentStringLiteral += QString::fromLatin1(scanStart + text + 4, size);
            setScanOffset(text + 4 + size);
        }
        break;
    }
    case Token::BuiltInCommand: {
        const qint32 index = readInt32(field);
        const SymbolTable &table = builtInTable();
        // The index comes from the array, so it is checked against the table as it is now; one
        // that does not fit gives Unresolved.
        if (index >= 0 && index < std::min(table.count, qint32(table.records.size()))) {
            const SymbolTableRecord &record = table.records[std::size_t(index)];
            currentCode = record.code;
            currentNameId = record.nameId;
            currentBuiltInId = record.builtInId;
            foundProgram = record.program;
            currentBuiltInRecordIndex = index;
        } else {
            currentCode = Token::Unresolved;
            currentBuiltInRecordIndex = -1;
        }
        break;
    }
    default:
        break;
    }
}

namespace {

// The bytes under a scan and the read position within them, as scanLength()
// and scanOffset() give them, worked out once per read.
struct ScanSpan
{
    qint64 length = 0;
    qint64 position = 0;
};

// Must follow the rules of scanLength() and scanOffset(): a null or foreign position becomes
// length + 1, the place of EndOfText.
inline ScanSpan spanOf(const char *start, const char *end, const char *position)
{
    ScanSpan span;
    if (start && end) {
        const qint64 length = qint64(quintptr(end) - quintptr(start)) + 1;
        span.length = length > 0 ? length : 0;
    }
    span.position = span.length + 1;
    if (start && position) {
        const qint64 offset = qint64(quintptr(position) - quintptr(start));
        if (offset >= 0 && offset <= span.length + 1)
            span.position = offset;
    }
    return span;
}

} // namespace

// Reads one record without looking up names or loading values, and returns its payload class.
// Unlike GetToken() it reports every statement end it meets, and the fields of the current token
// other than its code keep their old contents.
int Macro::GetRawToken()
{
    previousPosition = scanPosition;
    previousCode = currentCode;
    if (currentCode == Token::Aborted)
        return TokenClass();
    const ScanSpan span = spanOf(scanStart, scanEnd, scanPosition);
    const qint64 length = span.length;
    qint64 position = span.position;
    qint64 payload = 0;
    int tokenClass = 0;
    if (position > length) {
        currentCode = Token::EndOfText;
    } else if (position == length) {
        currentCode = Token::EndOfStatement;
        setScanOffset(length + 1);
    } else if (readTokenRecord(position, payload, length, tokenClass)) {
        scanPosition = scanStart + position;
        return tokenClass;
    } else {
        // A record cut short counts as the end of the program, and the cursor goes behind the data
        // so that later reads agree.
        currentCode = Token::EndOfText;
        setScanOffset(length + 1);
    }
    return TokenClass();
}

void Macro::GetToken()
{
    previousPosition = scanPosition;
    previousCode = currentCode;
    if (currentCode == Token::Aborted)
        return;

    // The common case, read straight off the records: a whole record of a
    // fixed-size payload whose class is already known. Anything else takes
    // the general read below, from the same position.
    if (scanStart && scanPosition >= scanStart && scanPosition <= scanEnd) {
        const char *const start = scanStart;
        const qint64 length = qint64(scanEnd - start) + 1;
        qint64 position = scanPosition - start;
        for (;;) {
            if (position + kRecordHead > length)
                break;
            quint16 code = 0;
            std::memcpy(&code, start + position + 4, sizeof code);
            // An unknown class leaves for the general read, which fills the cache through
            // payloadClass(), so the next token of that code can stay here. Strings leave because
            // their length is in the record and needs checking.
            const int tokenClass = code < kClassCacheSize ? tokenClassCache[code] : -1;
            if (tokenClass < 0 || tokenClass == Token::StringLiteral)
                break;
            const qint64 payload = position + kRecordHead;
            const qint64 size = payloadBytes(tokenClass, start, payload, length);
            if (payload + size > length)
                break;
            position = payload + size;
            // Statement ends are passed over unless they close the array. In 20 bytes with an
            // EndOfStatement and a Number, position goes 0, 6, 20 and the number is returned.
            if (code == Token::EndOfStatement && position < length)
                continue;
            // Nothing has been changed up to here, so each break above hands the general read an
            // untouched cursor and code.
            currentCode = code;
            scanPosition = start + position;
            loadTokenPayload(tokenClass, payload);
            return;
        }
    }

    const ScanSpan span = spanOf(scanStart, scanEnd, scanPosition);
    const qint64 length = span.length;
    qint64 position = span.position;
    if (position > length) {
        currentCode = Token::EndOfText;
        return;
    }
    if (position == length) {
        currentCode = Token::EndOfStatement;
        setScanOffset(length + 1);
        return;
    }
    // Follows the same rule for statement ends as the loop above; the two must stay alike, or the
    // result would depend on what the cache holds.
    qint64 payload = 0;
    int tokenClass = 0;
    do {
        if (!readTokenRecord(position, payload, length, tokenClass)) {
            currentCode = Token::EndOfText;
            setScanOffset(length + 1);
            return;
        }
    } while (currentCode == Token::EndOfStatement && position < length);
    // A record was read, so the scan has a start and position lies within it.
    scanPosition = scanStart + position;
    loadTokenPayload(tokenClass, payload);
}

void Macro::PutTokenBack()
{
    if (currentCode == Token::Aborted)
        return; // an abort is never undone
    // Goes back a single token; calling it twice does not go back two. The position and the code
    // return, but the name id, value, string and location stay those of the token put back.
    scanPosition = previousPosition;
    currentCode = previousCode;
}

quint16 Macro::GetNextToken()
{
    // Looks ahead by reading and putting back, so afterwards the name id, value and string may
    // belong to the next token while currentCode is the old one. previousPosition now equals the
    // cursor, so a PutTokenBack() after this no longer reaches the token before. If the read
    // aborts, the abort stays.
    GetToken();
    const quint16 code = currentCode;
    PutTokenBack();
    return code;
}

// ---- declarations ----

bool Macro::CheckNewSymbol()
{
    // Refuses a new name that is a keyword of one of the other flavours in this range; the current
    // flavour's own table is left out. Expects the name in currentNameId, which tableHolds()
    // leaves as it is for the code that goes on to declare it.
    for (int other = Flavour::Pascal; other <= Flavour::C; ++other) {
        if (other == flavour || !tableHolds(keywordTable(other), currentNameId))
            continue;
        const QString name = QString::fromLatin1(symbolName(currentNameId));
        MacroError(
            QLatin1Char('"') + name + QLatin1Char('"') + message(Msg::IsAReservedIdentifier), true);
        return false;
    }
    return true;
}
