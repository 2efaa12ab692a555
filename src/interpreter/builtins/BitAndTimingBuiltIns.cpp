// Bit fields of 32-bit integers, the significant-figure setting, waiting,
// binomial random numbers and the operating-system query.

#include "interpreter/Macro.h"

#include "framework/Clock.h"
#include "interpreter/BusyState.h"
#include "interpreter/ValueKinds.h"
#include "interpreter/builtins/BuiltInSupport.h"
#include "numerics/RandomNumbers.h"

#include <QDateTime>

#include <cstdint>

namespace {

// A field of a 32-bit integer: its width in bits and how many there are.
struct Field
{
    int bits;
    int count;
};

constexpr Field kBit { 1, 32 };
constexpr Field kByte { 8, 4 };
constexpr Field kWord { 16, 2 };

// The full-width case is separate because shifting a 32-bit value by 32 is undefined; a width of 8
// gives 0x100 - 1 = 0xFF.
std::uint32_t fieldMask(Field f) { return f.bits == 32 ? ~0u : (1u << f.bits) - 1u; }

// The shift of field number n (from 1 at the least significant end), clamped.
int fieldShift(Field f, int n) { return (qBound(1, n, f.count) - 1) * f.bits; }

// "( value, n, variable )": the field into the variable.
void getField(Macro &m, Field f)
{
    int value = 0;
    int n = 1;
    StackLocation location;
    m.GetLeftParen();
    m.GetInt(value);
    m.GetComma();
    m.GetInt(n);
    m.GetComma();
    m.GetNumericVariable(location);
    m.GetRightParen();
    // An aborted parse may leave the location unset, so nothing is stored after one.
    if (m.currentCode == Token::Aborted)
        return;
    // The unsigned cast makes the shift bring in zeros, so a negative value yields its raw bits:
    // word 2 of -1 is 65535. For byte 2 of 0x1234 the shift is 8 and the result 0x12. The clamped
    // n keeps the shift below 32.
    const std::uint32_t field = (std::uint32_t(value) >> fieldShift(f, n)) & fieldMask(f);
    m.SetStackIntValue(location, qint32(field));
}

// "( variable, n, value )": one field of the variable replaced.
void setField(Macro &m, Field f)
{
    StackLocation location;
    int n = 1;
    int value = 0;
    m.GetLeftParen();
    m.GetNumericVariable(location);
    m.GetComma();
    m.GetInt(n);
    m.GetComma();
    m.GetInt(value);
    m.GetRightParen();
    if (m.currentCode == Token::Aborted)
        return;
    // The variable holds a double, so it is read back and rounded to an integer before its bits
    // are changed.
    double current = 0.0;
    m.GetStackValue(location, current);
    const int shift = fieldShift(f, n);
    const std::uint32_t mask = fieldMask(f) << shift;
    // Clears the field, then inserts the value cut to the field's width, so neighbouring fields
    // survive. Setting byte 1 of 0x1234 to 0x1FF gives 0x12FF.
    const std::uint32_t word = (std::uint32_t(roundToInt(current)) & ~mask)
        | ((std::uint32_t(value) << shift) & mask);
    // Going through qint32 makes a word with its top bit set come out negative.
    m.SetStackIntValue(location, qint32(word));
}

// Seconds from 2001-01-01 00:00:00 local time to now.
qint64 secondsSince2001()
{
    static const QDateTime origin(QDate(2001, 1, 1), QTime(0, 0));
    return origin.secsTo(Clock::current().localDateTime());
}

} // namespace

void Macro::DoGetBit() { getField(*this, kBit); }
void Macro::DoSetBit() { setField(*this, kBit); }
void Macro::DoGetByte() { getField(*this, kByte); }
void Macro::DoSetByte() { setField(*this, kByte); }
void Macro::DoGetWord() { getField(*this, kWord); }
void Macro::DoSetWord() { setField(*this, kWord); }

void Macro::DoGetSignificantFigures()
{
    StackLocation location;
    GetLeftParen();
    GetNumericVariable(location);
    GetRightParen();
    if (currentCode != Token::Aborted)
        SetStackIntValue(location, busy().significantFigures());
}

void Macro::DoSetSignificantFigures()
{
    int figures = 6;
    GetLeftParen();
    GetInt(figures);
    GetRightParen();
    if (currentCode != Token::Aborted)
        busy().setSignificantFigures(qBound(1, figures, 20));
}

void Macro::DoPause()
{
    double seconds = 0.0;
    GetLeftParen();
    GetNumber(seconds);
    GetRightParen();
    // Written as a negated comparison so that NaN returns here too, along with zero and negative
    // times.
    if (currentCode == Token::Aborted || !(seconds > 0.0))
        return;
    const qint64 target = builtIns::roundToInt64(seconds * 1e6);
    const Clock &clock = Clock::current();
    const qint64 start = builtIns::roundToInt64(clock.secondsSinceBoot() * 1e6);
    // Compares elapsed microseconds with the target, so 0.5 waits for 500000. A true result from
    // spinCursor ends the wait early.
    while (target > builtIns::roundToInt64(clock.secondsSinceBoot() * 1e6) - start) {
        if (busy().spinCursor())
            return;
    }
}

void Macro::DoPauseUntil()
{
    double time = 0.0;
    GetLeftParen();
    GetNumber(time);
    GetRightParen();
    // Only NaN differs from itself, and it has no meaningful rounding to a second.
    if (currentCode == Token::Aborted || time != time)
        return;
    const qint64 until = builtIns::roundToInt64(time);
    // The comparison includes equality, so the wait lasts through the whole second numbered until;
    // a time already past returns at once.
    while (secondsSince2001() <= until) {
        if (busy().spinCursor())
            return;
    }
}

Variable Macro::DoRandomBinomial()
{
    double p = 0.0;
    int trials = 0;
    GetLeftParen();
    GetNumber(p);
    GetComma();
    GetInt(trials);
    GetRightParen();
    // Returns before the generator runs, so an aborted call draws nothing from randomSeed.
    if (currentCode == Token::Aborted)
        return valueKinds::makeInt(0);
    return valueKinds::makeInt(roundToInt(randomBinomial(p, trials, &randomSeed)));
}

Variable Macro::DoWindowsOS()
{
    NoParameters();
    return valueKinds::makeBool(false);
}
