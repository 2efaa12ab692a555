/*
 * Edits strings in place: converts between length-prefixed and zero-terminated bytes, and strips
 * padding or quotes.
 */
#include "data/TextHelpers.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <cstring>

void P2CString(unsigned char* s)
{
    if (!s)
        return;
    // The length must be read before the shift overwrites it; the freed byte then holds the
    // terminator.
    const unsigned n = s[0];
    std::memmove(s, s + 1, n);
    s[n] = 0;
}

void C2PString(char* s)
{
    if (!s)
        return;
    // "abc" becomes 3, 'a', 'b', 'c'; longer text is cut to 254 bytes.
    const std::size_t n = strnlen(s, 254);
    std::memmove(s + 1, s, n);
    s[0] = char(static_cast<unsigned char>(n));
}

void removePadding(QString& s)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*"));
    static const QRegularExpression trailing(QStringLiteral("\\s*$"));
    s.remove(leading);
    s.remove(trailing);
}

void removeQuotes(QByteArray& s)
{
    auto isQuote = [](char c) { return c == '\'' || c == '"'; };
    qsizetype first = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (isQuote(s.at(i))) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return;
    // x"ab"y first becomes ab"y, then ab.
    s.remove(0, first + 1);
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (isQuote(s.at(i))) {
            s.truncate(i);
            break;
        }
    }
}
