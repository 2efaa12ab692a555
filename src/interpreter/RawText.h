#pragma once
// Character classes of raw program text, shared by the lexer, the pre-scan
// and the error report. ASCII only: other bytes are no letters or digits.

#include "interpreter/MacroTypes.h"

namespace rawText {

inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Letters, digits, "_" and "$": the characters of a name after its first letter.
inline bool isNameCharacter(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '$'; }

inline bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The quote that opens a string: double in Basic and C, single in Pascal and Fortran.
inline char stringQuote(int flavour)
{
    return (flavour == Flavour::Basic || flavour == Flavour::C) ? '"' : '\'';
}

} // namespace rawText
