/*
 * Turns unit text into prefix, unit, power and suffix, and rescales numbers between base units and
 * a readable prefix. cutFromTitleString() locates the bracketed or quoted part of a title with
 * findUnits() and hands it to extractFromString(). Scaling runs through ordinateNumber() and
 * setOrdinateFromNumber(), which map a prefix letter to a power of 1000 and back. The converting
 * methods change the object along with the numbers, so a factor belongs to the units as they were
 * before the call. Global preferences switch prefix and time scaling on or off, and autoTick()
 * scales its range first, then chooses spacings in the displayed units.
 */
#include "data/SIUnits.h"

#include "data/DataPreferences.h"
#include "data/PowerOfTen.h"
#include "data/TextHelpers.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// Lies far outside -6 ... 6, so it must be compared before the ordinate is used in arithmetic.
constexpr int kUnrecognised = -9999;
// Both this character and 'u' are read as -2, but setOrdinateFromNumber() writes this one.
constexpr short kMicro = 0x00B5;

// Unit words go through the translator, so the same words are recognised and written in the
// language of the program.
QString trText(const char* text)
{
    return QCoreApplication::translate("SIUnits", text);
}

// Going through powerOfTen() keeps the result exact for n from 0 to 7, since 10^21 still fits a
// double exactly.
double powerOfThousand(int n)
{
    return powerOfTen(3 * n);
}

// Halves go up, toward positive infinity: 2.5 gives 3 and -2.5 gives -2.
double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

bool isPrefixLetter(QChar c)
{
    switch (c.unicode()) {
    case 'E': case 'G': case 'M': case 'P': case 'T':
    case 'f': case 'k': case 'm': case 'n': case 'p': case 'u': case kMicro:
        return true;
    default:
        return false;
    }
}

// Units that a prefix letter may stand before. A prefix is split off only when the rest of
// the text starts with one of these ("mV", "kHz", "pA/pF"); otherwise the whole text is the
// unit ("mmHg", "Pa").
bool isKnownUnit(QStringView text)
{
    // Built once, on the first call. The comparison is case-sensitive, which keeps "m" apart from
    // "M" and "s" apart from "S".
    static const QStringList known = {
        // SI base units and the derived units with names of their own
        QStringLiteral("m"), QStringLiteral("g"), QStringLiteral("s"), QStringLiteral("A"),
        QStringLiteral("K"), QStringLiteral("mol"), QStringLiteral("cd"), QStringLiteral("Hz"),
        QStringLiteral("N"), QStringLiteral("Pa"), QStringLiteral("J"), QStringLiteral("W"),
        QStringLiteral("C"), QStringLiteral("V"), QStringLiteral("F"), QStringLiteral("S"),
        QStringLiteral("Wb"), QStringLiteral("T"), QStringLiteral("H"), QStringLiteral("lm"),
        QStringLiteral("lx"), QStringLiteral("Bq"), QStringLiteral("Gy"), QStringLiteral("Sv"),
        QStringLiteral("kat"), QStringLiteral("rad"),
        QString(QChar(0x03A9)), QString(QChar(0x2126)), QStringLiteral("Ohm"), QStringLiteral("ohm"),
        // units of the lab used with prefixes
        QStringLiteral("L"), QStringLiteral("l"), QStringLiteral("M"), QStringLiteral("Osm"),
        QStringLiteral("eV"), QStringLiteral("Da"), QStringLiteral("bar"), QStringLiteral("cal"),
        QStringLiteral("sec"), QStringLiteral("B"), QStringLiteral("bit")};
    return known.contains(text);
}

// True when text (a unit without power or suffix) is a prefix letter before a known unit.
bool startsWithPrefix(const QString& text)
{
    // A single letter is always a unit: "m" alone stays the unit and is not read as a prefix.
    if (text.length() < 2 || !isPrefixLetter(text.at(0)))
        return false;
    // The unit is the run of letters after the prefix; a quotient or a product may follow.
    qsizetype end = 1;
    // The run ends at the first non-letter. For "pA/pF" only "A" is looked up, so p is a prefix;
    // for "mmHg" it is "mHg", which is not in the list.
    while (end < text.length() && text.at(end).isLetter())
        ++end;
    return isKnownUnit(QStringView(text).mid(1, end - 1));
}

// Opening character that pairs with a closing one.
QChar openerFor(QChar close)
{
    // Quotes fall through to the last return because they open and close with the same character.
    if (close == QLatin1Char(')'))
        return QLatin1Char('(');
    if (close == QLatin1Char(']'))
        return QLatin1Char('[');
    return close;
}

} // namespace

// Zero and a blank both mean no prefix, so a test for "no prefix" should use this result and not
// the raw field.
int SIUnits::ordinateNumber() const
{
    switch (prefix) {
    case 'E': return 6;
    case 'P': return 5;
    case 'T': return 4;
    case 'G': return 3;
    case 'M': return 2;
    case 'k': return 1;
    case 0:
    case ' ': return 0;
    case 'm': return -1;
    case kMicro:
    case 'u': return -2;
    case 'n': return -3;
    case 'p': return -4;
    case 'f': return -5;
    case 'a': return -6;
    default: return kUnrecognised;
    }
}

void SIUnits::setOrdinateFromNumber(int n)
{
    // The order must mirror ordinateNumber(): entry n + 6 is the letter for n, so -2 picks entry
    // 4, the micro sign. No prefix is stored as a blank here, not as 0.
    static const short letters[] = {'a', 'f', 'p', 'n', kMicro, 'm', ' ', 'k', 'M', 'G', 'T', 'P', 'E'};
    // Clamping keeps the index inside the 13 letters; larger steps end at 'E' or 'a'.
    if (n > 6)
        n = 6;
    if (n < -6)
        n = -6;
    prefix = letters[n + 6];
}

// Only a plain time qualifies. With a power or suffix, as in "s^-1", the factors for minutes and
// hours would not apply directly.
bool SIUnits::areTimeUnits() const
{
    if (power != 1 || !suffix.isEmpty())
        return false;
    const QString lower = unit.toLower();
    if (lower == QLatin1String("s"))
        return true;
    static const char* const words[] = {"sec", "second", "seconds", "min", "minute", "minutes",
                                        "hour", "hours", "day", "days"};
    for (const char* word : words) {
        if (lower == trText(word))
            return true;
    }
    return false;
}

// Overwrites the unit with "s" whatever it was, so callers check areTimeUnits() first. The prefix
// stays and must be accounted for separately; with autoTime off nothing changes and the factor is
// 1.
void SIUnits::convertTimeToSeconds(double& factor)
{
    factor = 1.0;
    if (!dataPreferences().autoTime)
        return;
    // Three letters cover singular and plural alike: "hour" and "hours" both give "hou". A unit
    // that matches none of the three is taken as seconds.
    const QString start = unit.toLower().left(3);
    if (start == trText("min"))
        factor = 60.0;
    else if (start == trText("hou"))
        factor = 3600.0;
    else if (start == trText("day"))
        factor = 86400.0;
    unit = QStringLiteral("s");
}

double SIUnits::convertToAbsolute()
{
    double factor = 1.0;
    const DataPreferences& prefs = dataPreferences();
    if (!prefs.autoSI)
        return factor;
    // Time comes first so that its factor and the prefix factor multiply into one result.
    if (prefs.autoTime && areTimeUnits())
        convertTimeToSeconds(factor);
    const int exponent = ordinateNumber();
    // An unknown prefix is left in place; a factor from the time conversion is still returned.
    if (exponent == kUnrecognised)
        return factor;
    // The power applies to the prefix too: "mm^2" has ordinate -1 and power 2, so n is -2 and the
    // factor is 10^-6.
    const int n = exponent * power;
    if (n != 0) {
        factor *= powerOfThousand(n);
        prefix = 0;
    }
    return factor;
}

// Multiplying old values by the factor gives displayed ones. For 0 ... 0.002 V and a threshold of
// 1000, 1000 / 1000 > 0.002 causes one step down: the prefix becomes 'm', the factor 1000 and the
// range 0 ... 2. On an early return the range is untouched and the factor is 1.
void SIUnits::convertToDisplayed(double& lo, double& hi, double& factor)
{
    factor = 1.0;
    const DataPreferences& prefs = dataPreferences();
    if (!prefs.autoSI || unit.isEmpty() || ordinateNumber() == kUnrecognised)
        return;
    // The larger magnitude decides, so both ends share one prefix.
    const double m0 = std::max(std::fabs(lo), std::fabs(hi));
    // Nothing to scale: no magnitude to choose a prefix for.
    if (m0 == 0.0 || !std::isfinite(m0))
        return;

    if (prefs.autoTime && areTimeUnits() && power == 1) {
        double m = m0;
        convertTimeToDisplayed(m, factor);
    } else {
        // With a negative power a smaller prefix makes the number smaller: 5000 V^-1 is 5 mV^-1.
        // The direction d turns the prefix steps around for that case.
        const int d = power < 0 ? -1 : 1;
        const int absPower = std::abs(int(power));
        const double k = powerOfThousand(absPower);
        // A very large power makes k infinite, and dividing by it would destroy the magnitude.
        if (!std::isfinite(k) || k == 0.0)
            return;
        const double threshold = prefs.autoSIThreshold;
        double m = m0;
        int exponent = ordinateNumber();
        int steps = 0;     // prefix steps taken, at most 100 in all
        int netUp = 0;     // times m was divided by k, less times it was multiplied
        // The ordinate test stops before setOrdinateFromNumber() would clamp, which would let
        // prefix and number drift apart.
        while (steps < 100 && prefix != 'E' && m >= threshold && std::abs(exponent + d) <= 6) {
            m /= k;
            exponent += d;
            setOrdinateFromNumber(exponent);
            ++netUp;
            ++steps;
        }
        // This does not undo the first loop: a value that was at least the threshold is still at
        // least threshold / k after one division by k.
        while (steps < 100 && prefix != 'a' && threshold / k > m && std::abs(exponent - d) <= 6) {
            m *= k;
            exponent -= d;
            setOrdinateFromNumber(exponent);
            --netUp;
            ++steps;
        }
        // Rebuilt from the net step count, so that rounding errors of the repeated divisions do
        // not reach the factor.
        factor = powerOfThousand(-netUp * absPower);
    }
    lo *= factor;
    hi *= factor;
}

// Passes through seconds, then picks a prefix or a longer unit. 600 s lies between 300 and 18000,
// so the unit becomes minutes and the factor 1/60, which shows 10. The magnitude is only read; the
// caller applies the factor.
void SIUnits::convertTimeToDisplayed(double& magnitude, double& factor)
{
    factor = 1.0;
    const DataPreferences& prefs = dataPreferences();
    if (!prefs.autoSI)
        return;
    if (magnitude == 0.0 || !std::isfinite(magnitude))
        return;
    double toSeconds = 1.0;
    convertTimeToSeconds(toSeconds);
    int exponent = ordinateNumber();
    // An unknown prefix counts as none here and is dropped below.
    if (exponent == kUnrecognised)
        exponent = 0;
    // Tracked as a product so that whole steps give exact factors.
    double f = powerOfThousand(exponent) * toSeconds;
    // From here m1 is in plain seconds, so prefix and exponent restart from none.
    double m1 = magnitude * f;
    prefix = 0;
    exponent = 0;

    // Below this limit prefixes are used; from the limit up to 300 s the value stays in seconds.
    const double limit = prefs.autoSIThreshold / 1000.0;
    if (m1 < limit) {
        for (int i = 0; i < 10 && prefix != 'a' && limit > m1; ++i) {
            m1 *= 1000.0;
            f *= 1000.0;
            --exponent;
            setOrdinateFromNumber(exponent);
        }
    } else if (m1 >= 300.0) {
        // The limits are 5 hours (18000 s) and 5 days (432000 s); both values themselves still
        // belong to the smaller unit.
        if (m1 <= 18000.0) {
            f /= 60.0;
            unit = trText("min");
        } else if (m1 > 432000.0) {
            f /= 86400.0;
            unit = trText("days");
        } else {
            f /= 3600.0;
            unit = trText("hours");
        }
    }
    factor = f;
}

QString SIUnits::convertToString(bool parenthesised) const
{
    // Without a unit there is nothing to print, even when a prefix or suffix is set.
    if (unit.isEmpty())
        return QString();
    QString text;
    const int exponent = ordinateNumber();
    // An unknown prefix is left out of the text instead of being printed as a stray character.
    if (exponent != 0 && exponent != kUnrecognised)
        text += QChar(char16_t(prefix));
    text += unit;
    // Every power but 0 and 1 is printed, negative ones included.
    if (quint16(power) > 1)
        text += QLatin1Char('^') + QString::number(power);
    text += suffix;
    if (parenthesised)
        return QStringLiteral(" (") + text + QLatin1Char(')');
    return text;
}

// The leading :: selects the free function; without it this method would call itself without end.
void SIUnits::removePadding(QString& text)
{
    ::removePadding(text);
}

// Gives the positions of the enclosing characters themselves, or -1. "Current (pA)" gives open 8
// and close 11. A closer at the very end takes precedence; otherwise the last closer in the text
// is used.
void SIUnits::findUnits(const QString& text, int& open, int& close)
{
    open = close = -1;
    const int n = int(text.length());
    if (n == 0)
        return;
    const QChar last = text.at(n - 1);
    if (last == QLatin1Char(')') || last == QLatin1Char(']')) {
        close = n - 1;
        // The later of the two kinds of opener wins, which selects the innermost start when
        // brackets are nested.
        open = int(std::max(text.lastIndexOf(QLatin1Char('(')), text.lastIndexOf(QLatin1Char('['))));
        return;
    }
    if (last == QLatin1Char('"') || last == QLatin1Char('\'')) {
        close = n - 1;
        // The search starts before the last character, or the closing quote would find itself. One
        // lone quote has no room for a partner.
        open = n >= 2 ? int(text.lastIndexOf(last, n - 2)) : -1;
        return;
    }
    int position = -1;
    for (QChar closer : {QLatin1Char(')'), QLatin1Char(']'), QLatin1Char('"'), QLatin1Char('\'')})
        position = std::max(position, int(text.lastIndexOf(closer)));
    // A closer among the first four characters is not taken as the end of units.
    if (position < 4)
        return;
    close = position;
    // May still be -1 when no opener precedes, so callers must test both positions.
    open = int(text.lastIndexOf(openerFor(text.at(position)), position - 1));
}

// Splits the power off first, then the prefix: "mV^2/Hz" gives power 2, suffix "/Hz" and "mV",
// which becomes prefix 'm' and unit "V". Prefix, power and suffix are written only when the text
// supplies them.
void SIUnits::extractFromString(const QString& text)
{
    QString t = text;
    removePadding(t);
    unit = t;
    if (t.length() > 2) {
        // The first caret, blank or dot decides. When a blank or dot comes before the caret, no
        // power is read and the text stays whole.
        static const QRegularExpression separator(QStringLiteral("[\\^ \\.]"));
        const int caret = int(t.indexOf(separator));
        if (caret > 0 && t.at(caret) == QLatin1Char('^')) {
            // Returns 0 for other characters and past the end, so the result serves as both test
            // and value; powers of one digit, 1 to 3, are accepted.
            auto powerDigit = [&t](int i) {
                return i < t.length() && t.at(i) >= QLatin1Char('1') && t.at(i) <= QLatin1Char('3')
                           ? t.at(i).unicode() - '0'
                           : 0;
            };
            if (caret + 1 < t.length() && t.at(caret + 1) == QLatin1Char('-') && powerDigit(caret + 2)) {
                power = short(-powerDigit(caret + 2));
                suffix = t.mid(caret + 3);
                unit = t.left(caret);
            } else if (powerDigit(caret + 1)) {
                power = short(powerDigit(caret + 1));
                suffix = t.mid(caret + 2);
                unit = t.left(caret);
            }
        }
    }
    if (startsWithPrefix(unit)) {
        prefix = short(unit.at(0).unicode());
        unit.remove(0, 1);
    }
}

// Padding is removed from the title even when the result is false. On success "Current (pA)"
// becomes "Current" and the units are parsed from "pA".
bool SIUnits::cutFromTitleString(QString& title)
{
    removePadding(title);
    if (title.length() <= 2)
        return false;
    int open = -1;
    int close = -1;
    findUnits(title, open, close);
    if (open < 0 || close <= open)
        return false;
    // Copied before the removal, which shifts the positions.
    const QString units = title.mid(open + 1, close - open - 1);
    title.remove(open, close - open + 1);
    // Clears the blank that separated the name from its units.
    static const QRegularExpression trailing(QStringLiteral("\\s*$"));
    title.remove(trailing);
    extractFromString(units);
    return true;
}

// For 0 ... 10 without scaling, g is 10 and the first try of 10 yields two ticks, too few; the
// next try gives major 5 and minor 1 with ticks at 0, 5 and 10. On false, lo and hi may already be
// scaled.
bool SIUnits::autoTick(double& lo, double& hi, double& factor, double& major, double& minor)
{
    convertToDisplayed(lo, hi, factor);
    major = minor = 0.0;

    const double width = hi - lo;
    // A margin of 0.1% on each side keeps ticks that sit on the ends from being lost to rounding.
    const double top = hi + 0.001 * width;
    const double bottom = lo - 0.001 * width;
    const double span = (top - bottom) * 1.001;
    // The negated comparison also rejects NaN, besides empty and reversed ranges.
    if (!(span > 0.0) || !std::isfinite(span))
        return false;

    // A power of ten p that puts span / p between 10 and 100.
    int decade = 0;
    double p = 1.0;
    double g = 0.0;
    bool found = false;
    for (int step = 0; step <= 301; ++step) {
        p = powerOfTen(decade);
        g = roundHalfUp(span / p + 0.001);
        if (g >= 10.0 && g <= 100.0) {
            found = true;
            break;
        }
        // One decade per step; the step limit ends the search for spans no usable power fits.
        decade += g < 10.0 ? -1 : 1;
    }
    if (!found || p == 0.0)
        return false;

    // Major and minor multiples of p.
    int majorMultiple = 40;
    int minorMultiple = 20;
    if (g < 20) {
        majorMultiple = 10; minorMultiple = 1;
    } else if (g < 40) {
        majorMultiple = g == 25 ? 25 : 20; minorMultiple = 5;
    } else if (g < 50) {
        majorMultiple = 20; minorMultiple = 10;
    } else if (g < 60) {
        majorMultiple = 50; minorMultiple = 10;
    } else if (g < 80) {
        if (g == 75) {
            majorMultiple = 25; minorMultiple = 5;
        } else {
            majorMultiple = 30; minorMultiple = 10;
        }
    }

    bool accepted = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Set before the test, so the caller receives the last spacing tried, not a later
        // replacement.
        minor = minorMultiple * p;
        major = majorMultiple * p;

        // Multiples of major inside bottom ... top, from a few majors below the low end.
        int ticks = 0;
        double lowGap = span;
        double highGap = span;
        // Whole index values are counted and multiplied by major, so no error builds up from
        // adding major repeatedly.
        double index = roundHalfUp(bottom / major - 4.001);
        for (int i = 0; i < 200; ++i, index += 1.0) {
            const double tick = index * major;
            if (tick > top)
                break;
            if (tick < bottom)
                continue;
            if (ticks == 0)
                lowGap = tick - bottom;
            highGap = top - tick;
            ++ticks;
        }

        // Three ticks are the minimum, and neither end may leave more than a third of the span
        // without one.
        accepted = ticks >= 3 && lowGap <= span / 3.0 && highGap <= span / 3.0;
        if (!accepted) {
            switch (majorMultiple) {
            case 5: majorMultiple = 2; break;
            case 10: majorMultiple = 5; minorMultiple = 1; break;
            case 20: majorMultiple = 10; minorMultiple = 5; break;
            case 25: majorMultiple = 10; break;
            case 30: majorMultiple = 20; break;
            case 50: majorMultiple = 20; break;
            case 40: majorMultiple = 20; minorMultiple = 10; break;
            default: break;
            }
        }
        // More than six ticks are crowded, so a coarser spacing is tried even when the present one
        // was accepted.
        if (ticks > 6) {
            switch (majorMultiple) {
            case 10: majorMultiple = 20; minorMultiple = 10; break;
            case 20: majorMultiple = 40; minorMultiple = 20; break;
            case 5: majorMultiple = 10; minorMultiple = 5; break;
            default: break;
            }
        } else if (accepted) {
            break;
        }
    }
    return accepted;
}

QDataStream& operator<<(QDataStream& stream, const SIUnits& units)
{
    // The casts fix both numbers at 16 bits in the stream; the order must match operator>>.
    stream << qint16(units.prefix) << units.unit << qint16(units.power) << units.suffix;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, SIUnits& units)
{
    qint16 prefix = 0;
    qint16 power = 1;
    QString unit;
    QString suffix;
    stream >> prefix >> unit >> power >> suffix;
    // Every field is replaced without a look at the stream state, so callers check the stream's
    // status for a short read.
    units.prefix = prefix;
    units.unit = unit;
    units.power = power;
    units.suffix = suffix;
    return stream;
}
