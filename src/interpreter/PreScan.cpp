// Pre-scan and program discovery: the raw-text passes that run before a text
// is tokenized. The flavour directive, the check of strings and comments, the
// search for procedure headers and array blocks at line starts, and the
// scanners that find where a procedure or an array block ends.

#include "interpreter/Macro.h"
#include "interpreter/RawText.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

using namespace rawText;

namespace {

bool isWordCharacter(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

// Whole-word, case-insensitive test of the text at pos, as Macro::match does it.
bool wordAt(const char *t, qint64 n, qint64 pos, const char *word)
{
    const qint64 length = qint64(std::strlen(word));
    if (pos < 0 || pos + length > n)
        return false;
    if (pos > 0 && isWordCharacter(t[pos - 1]))
        return false;
    if (pos + length < n && isWordCharacter(t[pos + length]))
        return false;
    for (qint64 i = 0; i < length; ++i) {
        if (Macro::lowerCase(t + pos + i) != word[i])
            return false;
    }
    return true;
}

// A line comment of Fortran ("C" or "c" and a blank) or Basic ("'") starts at pos.
bool startsLineComment(const char *t, qint64 n, qint64 pos, int flavour)
{
    if (pos >= n)
        return false;
    if (flavour == Flavour::Basic)
        return t[pos] == '\'';
    if (flavour == Flavour::Fortran)
        return pos + 1 < n && (t[pos] == 'C' || t[pos] == 'c')
            && (t[pos + 1] == ' ' || t[pos + 1] == '\t' || t[pos + 1] == '\n');
    return false;
}

bool twoCharacters(const char *t, qint64 n, qint64 pos, char first, char second)
{
    return pos + 1 < n && t[pos] == first && t[pos + 1] == second;
}

} // namespace

// ---- PreScan ----

bool Macro::PreScan()
{
    pointScanAtText(programText);
    applyLanguageDirective();
    return checkStringsAndComments();
}

void Macro::applyLanguageDirective()
{
    const char *t = scanStart;
    const qint64 n = scanLength();
    qint64 pos = 0;
    while (pos < n && (isBlank(t[pos]) || isLineEnd(t[pos])))
        ++pos;
    setScanOffset(pos);
    if (!match("LocalLanguage"))
        return;

    static constexpr struct
    {
        const char *word;
        int flavour;
    } kLanguages[] = {
        { "Fortran", Flavour::Fortran },
        { "Pascal", Flavour::Pascal },
        { "Basic", Flavour::Basic },
        { "C", Flavour::C },
    };

    // The word and the character after it.
    pos = std::min<qint64>(pos + qint64(sizeof("LocalLanguage") - 1) + 1, n);
    setScanOffset(pos);
    bool known = false;
    for (const auto &language : kLanguages) {
        if (match(language.word)) {
            flavour = language.flavour;
            pos = std::min<qint64>(pos + qint64(std::strlen(language.word)) + 1, n);
            known = true;
            break;
        }
    }
    if (!known) {
        // The report marks the word that stands where a flavour should.
        previousPosition = scanPosition;
        MacroError(message(Msg::LanguageExpected), true);
        pos = std::clamp(scanOffset(), pos, n); // the report read past the word
    }

    // The directive, and the blanks before it, leave the text.
    programText.remove(0, pos);
    sourceOffset += qint32(pos);
    pointScanAtText(programText);
}

bool Macro::checkStringsAndComments()
{
    const char *t = scanStart;
    const qint64 n = scanLength();
    const char quote = stringQuote(flavour);
    const bool pascal = flavour == Flavour::Pascal;
    const bool c = flavour == Flavour::C;
    const bool lineComments = flavour == Flavour::Fortran || flavour == Flavour::Basic;

    // The line of a position, with the scan left there for the report that follows.
    auto lineAt = [this](qint64 pos) {
        setScanOffset(pos);
        previousPosition = scanPosition;
        return LineNumber();
    };
    auto refuse = [this](const QString &text) {
        writeScanMessage(text);
        return false;
    };

    bool inString = false;
    bool inComment = lineComments && startsLineComment(t, n, 0, flavour);
    bool inLineComment = false; // a Pascal or C "//" comment
    qint64 commentStart = 0;

    for (qint64 i = 0; i < n; ++i) {
        const char ch = t[i];
        if (isLineEnd(ch)) {
            if (inString)
                return refuse(tr("The string in line %1 has no terminating quote.").arg(lineAt(i)));
            inLineComment = false;
            // A "\r\n" pair is one line end for the comment test of the next line.
            const bool pairStart = ch == '\r' && i + 1 < n && t[i + 1] == '\n';
            if (lineComments && !pairStart) {
                if (inComment || n - (i + 1) >= 3)
                    inComment = startsLineComment(t, n, i + 1, flavour);
            }
            continue;
        }
        if (inLineComment) {
            // As the lexer reads it: "}" also ends a Pascal "//" comment, "*/" a C one.
            if (pascal && ch == '}') {
                inLineComment = false;
            } else if (c && twoCharacters(t, n, i, '*', '/')) {
                inLineComment = false;
                ++i;
            }
            continue;
        }
        if (inString) {
            if (ch == '\\')
                ++i; // the escaped character, as the lexer takes it
            else if (ch == quote)
                inString = false;
            continue;
        }
        if (inComment) {
            if (pascal) {
                if (ch == '{')
                    return refuse(message(Msg::NestedComments) + QString::number(lineAt(i)));
                if (ch == '}')
                    inComment = false;
            } else if (c) {
                if (twoCharacters(t, n, i, '/', '*'))
                    return refuse(message(Msg::NestedComments) + QString::number(lineAt(i)));
                if (twoCharacters(t, n, i, '*', '/')) {
                    inComment = false;
                    ++i;
                }
            }
            continue;
        }
        if (ch == quote && (i == 0 || t[i - 1] != '\\')) {
            inString = true;
        } else if (pascal) {
            if (ch == '{') {
                inComment = true;
                commentStart = i;
            } else if (ch == '}') {
                return refuse(tr("\" { \" expected. Error in line ") + QString::number(lineAt(i)));
            } else if (twoCharacters(t, n, i, '/', '/')) {
                inLineComment = true;
                ++i;
            }
        } else if (c) {
            if (twoCharacters(t, n, i, '/', '*')) {
                inComment = true;
                commentStart = i;
                ++i;
            } else if (twoCharacters(t, n, i, '*', '/')) {
                return refuse(
                    tr("Unmatched C comment terminator. Error in line %1").arg(lineAt(i)));
            } else if (twoCharacters(t, n, i, '/', '/')) {
                inLineComment = true;
                ++i;
            }
        }
    }

    if ((pascal || c) && inComment) {
        return refuse(
            tr("The comment starting in line %1 is not terminated. ").arg(lineAt(commentStart)));
    }
    setScanOffset(0);
    previousPosition = scanPosition;
    return true;
}

// ---- program discovery ----

void Macro::LoadProgramsAndArrays()
{
    pointScanAtText(programText);
    bool wordStart = true;
    while (scanOffset() < scanLength()) {
        if (!SkipComment() || scanOffset() >= scanLength())
            break;
        const qint64 beforeString = scanOffset();
        SkipString();
        if (scanOffset() != beforeString)
            continue; // a string: look again for comments and strings after it
        if (wordStart)
            tryHeaderWords();

        // The hooks may have cut the text and moved the scan.
        const qint64 pos = scanOffset();
        if (pos >= scanLength())
            break;
        const char ch = scanStart[pos];
        wordStart = isLineEnd(ch) || (wordStart && isBlank(ch));
        setScanOffset(pos + 1);
    }
}

void Macro::tryHeaderWords()
{
    const bool pascal = flavour == Flavour::Pascal;
    const bool fortran = flavour == Flavour::Fortran;
    const bool basic = flavour == Flavour::Basic;
    const bool c = flavour == Flavour::C;

    // Hands the header word to the loader when it stands here.
    auto header = [this](const char *word) {
        if (!match(word))
            return false;
        AddFunction(QString::fromLatin1(word));
        return true;
    };

    switch (lowerCase(scanPosition)) {
    case 'a':
        if (match("array"))
            AddArray(true);
        break;
    case 'b':
        if (c)
            header("bool") || header("boolean");
        break;
    case 'd':
        if (c)
            header("double");
        break;
    case 'f':
        if (c)
            header("float");
        else
            header("function");
        break;
    case 'i':
        if (c)
            header("int");
        else if (fortran)
            header("integer function");
        break;
    case 'l':
        if (c)
            header("long");
        else if (fortran)
            header("logical function");
        break;
    case 'p':
        header("program") || (pascal && header("procedure"));
        break;
    case 'r':
        if (fortran)
            header("real function");
        break;
    case 's':
        if (basic)
            header("sub");
        else if (c)
            header("short") || header("string");
        else if (fortran)
            header("subroutine") || header("string function");
        break;
    case 'v':
        if (c)
            header("void");
        break;
    default:
        break;
    }
}

void Macro::SkipString()
{
    const char *t = scanStart;
    const qint64 n = scanLength();
    qint64 pos = scanOffset();
    const char quote = stringQuote(flavour);
    if (pos >= n || t[pos] != quote || (pos > 0 && t[pos - 1] == '\\'))
        return;
    for (++pos; pos < n; ++pos) {
        if (t[pos] == '\\') {
            ++pos;
        } else if (t[pos] == quote) {
            ++pos;
            break;
        }
    }
    setScanOffset(std::min(pos, n));
}

bool Macro::FindEndOfBlock()
{
    const bool lineFlavour = flavour == Flavour::Fortran || flavour == Flavour::Basic;
    const char quote = stringQuote(flavour);
    int depth = lineFlavour ? 1 : 0; // the header opens the block in Fortran and Basic
    bool opened = lineFlavour;

    for (;;) {
        if (!SkipComment())
            return false;
        const char *t = scanStart;
        const qint64 n = scanLength();
        const qint64 pos = scanOffset();
        if (pos >= n)
            break;

        const char ch = t[pos];
        qint64 step = 1;
        if (ch == quote && (pos == 0 || t[pos - 1] != '\\')) {
            // Comments and block words inside strings do not count.
            SkipString();
            continue;
        }
        if (flavour == Flavour::Pascal && match("begin")) {
            ++depth;
            opened = true;
            step = 5;
        } else if (flavour != Flavour::C && match("end")) {
            const bool endsInnerBlock
                = lineFlavour && (wordAt(t, n, pos + 4, "if") || wordAt(t, n, pos + 4, "do"));
            if (!endsInnerBlock) {
                --depth;
                step = 3;
            }
        } else if (flavour == Flavour::C && ch == '{') {
            ++depth;
            opened = true;
        } else if (flavour == Flavour::C && ch == '}') {
            --depth;
        }
        setScanOffset(pos + step);
        if (opened && depth == 0)
            return true;
    }
    setScanOffset(std::max<qint64>(scanLength() - 1, 0));
    return false;
}

void Macro::FindEndOfArray()
{
    const char *t = scanStart;
    const qint64 n = scanLength();
    const qint64 start = scanOffset();
    qint64 lastDataEnd = -1; // last character of the last line that held a number
    bool lineHasNumber = false;
    bool stopped = false;
    for (qint64 pos = start; pos < n && !stopped; ++pos) {
        const char ch = t[pos];
        if (isLineEnd(ch)) {
            if (ch == '\n' && pos > start && t[pos - 1] == '\r')
                continue; // the second half of "\r\n"
            if (!lineHasNumber) {
                stopped = true; // an empty line ends the data
            } else {
                lastDataEnd = pos - 1;
                lineHasNumber = false;
            }
        } else if (isDigit(ch) || ch == '+' || ch == '-' || ch == '.' || ch == 'e' || ch == 'E') {
            lineHasNumber = true;
        } else if (!isBlank(ch)) {
            stopped = true;
        }
    }
    if (!stopped && (lineHasNumber || lastDataEnd >= 0))
        setScanOffset(n - 1); // the data run to the end of the text
    else if (lastDataEnd >= 0)
        setScanOffset(lastDataEnd);
}
