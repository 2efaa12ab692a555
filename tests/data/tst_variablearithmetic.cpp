// In-place arithmetic: plain and variable operands, promotion, bits, refusals, and the
// cases that must not fault.

#include "data/SeriesArray.h"
#include "data/Variable.h"

#include "tst_variable_support.h"

#include <QtTest>

using namespace variableText;

// Checks the arithmetic members of Variable in two ways. The two table-driven tests build a
// variable from text, apply one member found by name, and compare the printed result. The other
// three set up storage by hand, because sharing between variables and very long series can't be
// written as a table row.
class TestVariableArithmetic : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once for each
    // row, so the two names must change together.
    void plainOperand_data();
    void plainOperand();
    void variableOperand_data();
    void variableOperand();
    void borrowedStorageIsNeverChanged();
    void operandSharingThisStorage();
    void longSeriesStayComputed();
};

namespace {

// Ties the name used in the table to both overloads of a member, so that a row can choose the int
// or the double form by its text.
struct PlainMember
{
    const char *name;
    // Null for a member listed without an int form. applyPlain() calls through it directly, so
    // rows may say "power 2" but not "power int 2".
    void (Variable::*intForm)(int);
    void (Variable::*doubleForm)(double);
};

// Each address is written twice because the type of the field being initialized selects the
// overload.
const PlainMember plainMembers[] = {
    { "plus", &Variable::plus, &Variable::plus },
    { "minus", &Variable::minus, &Variable::minus },
    { "minusFrom", &Variable::minusFrom, &Variable::minusFrom },
    { "multiplyBy", &Variable::multiplyBy, &Variable::multiplyBy },
    { "divideBy", &Variable::divideBy, &Variable::divideBy },
    { "divideInto", &Variable::divideInto, &Variable::divideInto },
    { "integerDivideBy", &Variable::integerDivideBy, &Variable::integerDivideBy },
    { "integerDivideInto", &Variable::integerDivideInto, &Variable::integerDivideInto },
    { "moduloBy", &Variable::moduloBy, &Variable::moduloBy },
    { "moduloInto", &Variable::moduloInto, &Variable::moduloInto },
    { "power", nullptr, &Variable::power },
};

struct VariableMember
{
    const char *name;
    void (Variable::*member)(const Variable &);
};

// Names must be unique here: variableOperand() doesn't stop at the first match, so a repeated name
// would apply the operation twice.
const VariableMember variableMembers[] = {
    { "plus", &Variable::plus },
    { "minus", &Variable::minus },
    { "multiplyBy", &Variable::multiplyBy },
    { "divideBy", &Variable::divideBy },
    { "integerDivideBy", &Variable::integerDivideBy },
    { "moduloBy", &Variable::moduloBy },
    { "minusFrom", &Variable::minusFrom },
    { "divideInto", &Variable::divideInto },
    { "bitwiseOr", &Variable::bitwiseOr },
    { "bitwiseAnd", &Variable::bitwiseAnd },
    { "bitShiftRight", &Variable::bitShiftRight },
    { "bitShiftLeft", &Variable::bitShiftLeft },
    { "bitShiftRightThis", &Variable::bitShiftRightThis },
    { "bitShiftLeftThis", &Variable::bitShiftLeftThis },
    { "orWith", &Variable::orWith },
    { "andWith", &Variable::andWith },
};

// "plus 1.5" calls the double form, "plus int 2" the int form, "unaryMinus" no operand.
void applyPlain(Variable &v, const QString &call)
{
    // Empty parts are kept, so the words of a call must be separated by exactly one blank.
    const QStringList words = call.split(' ');
    if (words[0] == "unaryMinus") {
        v.unaryMinus();
        return;
    }
    for (const PlainMember &m : plainMembers) {
        if (words[0] != m.name)
            continue;
        if (words[1] == "int")
            (v.*m.intForm)(words[2].toInt());
        else
            (v.*m.doubleForm)(number(words[1]));
        return;
    }
    // QFAIL marks the test as failed but returns from this helper only; the calling test goes on
    // with an unchanged variable.
    QFAIL(qPrintable("no member " + call));
}

} // namespace

void TestVariableArithmetic::plainOperand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");

    // scalars and promotion
    addRow("int plus real rounds", "int 2", "plus 1.5", "int 4", "");
    // The int form wraps modulo 2^32, so 2147483647 + 1 becomes -2147483648, and in the next row
    // 4294967294 becomes -2.
    addRow("int plus int wraps", "int 2147483647", "plus int 1", "int -2147483648", "");
    addRow("int times int wraps", "int 2147483647", "multiplyBy int 2", "int -2", "");
    // The double form clamps instead of wrapping: 2e300 is far above the int range and ends at
    // 2147483647.
    addRow("int times huge real saturates", "int 2", "multiplyBy 1e300", "int 2147483647", "");
    // "2" without "int" takes the double form, so 7 / 2 = 3.5 is rounded to 4. The int form
    // truncates, as the row "int array divided" shows with 7 / 2 = 3.
    addRow("int divided by real", "int 7", "divideBy 2", "int 4", "");
    addRow("double minus", "double 1", "minus int 3", "double -2", "");
    addRow("short plus real becomes double", "short[] 1 2", "plus 1.5", "double[] 2.5 3.5", "");
    addRow("short plus int stays short", "short[] 1 2", "plus int 1", "short[] 2 3", "");
    // 20000 * 2 = 40000 doesn't fit a short; keeping the low 16 bits gives 40000 - 65536 = -25536.
    addRow(
        "short times 2 keeps low bits", "short[] 20000", "multiplyBy int 2", "short[] -25536", "");
    addRow("int array wraps", "int[] 2147483647", "plus int 1", "int[] -2147483648", "");
    addRow("float stays float", "float[] 1.5", "multiplyBy 2", "float[] 3", "");
    addRow("int array minus real", "int[] 1", "minus 0.25", "double[] 0.75", "");
    addRow("int array minusFrom real", "int[] 1", "minusFrom 0.5", "double[] -0.5", "");
    addRow("int array divided", "int[] 7 -7", "divideBy int 2", "int[] 3 -3", "");
    addRow("short divideInto", "short[] 3 -4", "divideInto int 12", "short[] 4 -3", "");
    // A scalar int keeps its type under power, while an int array becomes a double array in the
    // next row.
    addRow("int power stays int", "int 3", "power 2", "int 9", "");
    addRow("int array power", "int[] 2 3", "power 2", "double[] 4 9", "");

    // series and scaled arrays change their parameters where they stay computed
    addRow("series plus", "series 1 2 4", "plus int 3", "series 4 2 4", "");
    addRow("series times", "series 1 2 4", "multiplyBy int 3", "series 3 6 4", "");
    // Subtracting from 10 gives first 10 - 1 = 9 and a negated increment, so 1 3 5 7 becomes 9 7 5
    // 3 without expanding the series.
    addRow("series minusFrom", "series 1 2 4", "minusFrom int 10", "series 9 -2 4", "");
    addRow("series divided", "series 3 1 4", "divideBy 2", "series 1.5 0.5 4", "");
    // Reciprocals don't have a constant increment, so the result can't stay a series and is
    // expanded to doubles.
    addRow("series divideInto", "series 1 1 4", "divideInto int 1",
        "double[] 1 0.5 0.333333333333333 0.25", "");
    addRow("series power", "series 1 1 3", "power 2", "double[] 1 4 9", "");
    addRow("series negated", "series 1 2 3", "unaryMinus", "series -1 -2 3", "");
    addRow("scaled plus", "scaled 0.5 1 : 2", "plus 3", "scaled 0.5 4 : 2", "");
    // The sample 2 stood for 0.5 * 2 + 1 = 2. With scale -0.5 and offset 9 the same sample gives
    // 8, which is 10 - 2.
    addRow("scaled minusFrom", "scaled 0.5 1 : 2", "minusFrom int 10", "scaled -0.5 9 : 2", "");
    addRow("scaled times", "scaled 0.5 1 : 2", "multiplyBy int 2", "scaled 1 2 : 2", "");
    // Here the samples change and the parameters stay: 0.5 * 8 = 4, then 4 / 4 = 1, which is
    // stored as 1 / 0.5 = 2.
    addRow("scaled divideInto restores", "scaled 0.5 0 : 8", "divideInto int 4", "scaled 0.5 0 : 2",
        "");
    addRow("scaled power", "scaled 1 0 : 3", "power 2", "double[] 9", "");
    addRow("scaled negated", "scaled 0.5 1 : 2", "unaryMinus", "scaled -0.5 -1 : 2", "");

    // integer division and remainder
    addRow("double integerDivideBy", "double 7.4", "integerDivideBy int 2", "double 3", "");
    // Both sides are rounded before dividing: 7.4 becomes 7 and 2.4 becomes 2, and 7 / 2 truncates
    // to 3.
    addRow("divisor rounded", "double 7.4", "integerDivideBy 2.4", "double 3", "");
    // A series is divided as reals even by this member, so 3 / 2 stays 1.5 and the result is still
    // a series.
    addRow("series integerDivideBy as reals", "series 3 1 4", "integerDivideBy int 2",
        "series 1.5 0.5 4", "");
    // 7.5 rounds to 8 and gives 8 / 2 = 4, but -7.5 rounds up to -7, and -7 / 2 truncates to -3.
    addRow(
        "float elements rounded", "float[] 7.5 -7.5", "integerDivideBy int 2", "float[] 4 -3", "");
    addRow(
        "series integerDivideInto", "series 1 1 3", "integerDivideInto int 6", "int[] 6 3 2", "");
    addRow("int modulo", "int -7", "moduloBy int 3", "int -1", "");
    addRow("series modulo refused", "series 1 1 3", "moduloBy int 3", "series 1 1 3",
        "moduloBy: can't apply to series array");
    // 0.5 * 14 = 7 and 7 % 3 = 1, stored as sample 1 / 0.5 = 2 under the old scale.
    addRow("scaled modulo restores", "scaled 0.5 0 : 14", "moduloBy int 3", "scaled 0.5 0 : 2", "");
    addRow("series moduloInto", "series 1 1 4", "moduloInto int 5", "int[] 0 1 2 1", "");
    addRow("int moduloInto", "int 5", "moduloInto int 17", "int 2", "");

    // must not fault
    addRow("int by 0", "int 5", "divideBy int 0", "int 0", "");
    addRow("int array modulo 0", "int[] 5", "moduloBy int 0", "int[] 0", "");
    // The true quotient 2147483648 doesn't fit an int, and C++ leaves this division undefined (on
    // x86 it traps). The expected result is the wrapped value; the remainder in the next row is 0.
    addRow("INT_MIN / -1", "int -2147483648", "divideBy int -1", "int -2147483648", "");
    addRow("INT_MIN % -1", "int -2147483648", "moduloBy int -1", "int 0", "");
    addRow("short -32768 / -1", "short[] -32768", "divideBy int -1", "short[] -32768", "");
    addRow("int into 0", "int 0", "integerDivideInto int 5", "int 0", "");
    // In the double form 5 / 0 is infinite, which is clamped to the largest int. The int form in
    // the row above gives 0 instead.
    addRow("real into int 0", "int 0", "divideInto 5", "int 2147483647", "");
    addRow("double by int 0", "double 5", "divideBy int 0", "double inf", "");
    // 1e300 is clamped to 2147483647 before the remainder is taken, and 2147483647 = 7 * 306783378
    // + 1.
    addRow("huge double modulo", "double 1e300", "moduloBy int 7", "double 1", "");
    addRow("NaN integer division", "double nan", "integerDivideBy int 2", "double 0", "");
    addRow("negate INT_MIN", "int -2147483648", "unaryMinus", "int -2147483648", "");
    addRow("negate short -32768", "short[] -32768 5", "unaryMinus", "short[] -32768 -5", "");

    // refusals
    addRow(
        "bool array plus", "bool[] 1", "plus int 1", "bool[] 1", "plus: unknow numeric/array type");
    // A refused call leaves the variable as it was and reports through a debug message, whose text
    // must match the last column letter for letter.
    addRow("string negated", "string abc", "unaryMinus", "string abc",
        "unaryMinus: unknown array type");
    addRow("bool power", "bool 1", "power 2", "bool 1", "power: unknow numeric/array type");
    addRow("strings divideInto", "strings a", "divideInto 2", "strings a",
        "divideInto: unknow numeric/array type");
}

void TestVariableArithmetic::plainOperand()
{
    QFETCH(QString, text);
    QFETCH(QString, call);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    Variable v = make(text);
    Release release(v);
    // The expected message has to be registered before the call that emits it. Qt Test fails the
    // row if the message never arrives, so this also checks that the refusal was reported.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    applyPlain(v, call);
    QCOMPARE(describe(v), expected);
}

void TestVariableArithmetic::variableOperand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("operand");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");

    // element by element: promotion and the shorter length
    addRow("short + int", "short[] 1 2 3 4 5", "plus", "int[] 10 20 30", "int[] 11 22 33", "");
    // The result has the shorter length, 5 of 5 and 8. The series gives 0 0.5 1 1.5 2, and its
    // reals promote the shorts to doubles.
    addRow("short + series", "short[] 1 2 3 4 5", "plus", "series 0 0.5 8",
        "double[] 1 2.5 4 5.5 7", "");
    addRow("int - short", "int[] 5 6", "minus", "short[] 1 1 1", "int[] 4 5", "");
    addRow("float * double", "float[] 1.5 2", "multiplyBy", "double[] 2 2", "double[] 3 4", "");
    addRow("double * float", "double[] 1.5 2", "multiplyBy", "float[] 2 0.5", "double[] 3 1", "");
    // Element division truncates toward zero, and a zero divisor yields 0 rather than a fault.
    addRow("int / int truncates", "int[] 7 -7 1", "divideBy", "int[] 2 2 0", "int[] 3 -3 0", "");
    addRow("short / short -1", "short[] -32768", "divideBy", "short[] -1", "short[] -32768", "");
    addRow("short * short wraps", "short[] 20000", "multiplyBy", "short[] 2", "short[] -25536", "");
    addRow("series + int", "series 1 1 3", "plus", "int[] 1 1 1", "double[] 2 3 4", "");
    addRow("scaled * int", "scaled 0.5 0 : 4 6", "multiplyBy", "int[] 2 2", "double[] 4 6", "");
    // An empty operand cuts the result to no elements, yet the type still changes from series to
    // double array.
    addRow("series + empty", "series 1 1 5", "plus", "int[]", "double[]", "");

    // integer division and remainder of arrays
    addRow("reals rounded first", "double[] 7.6 -7.6", "integerDivideBy", "double[] 2.4 2.4",
        "int[] 4 -4", "");
    addRow("short by short stays short", "short[] 7 -7", "integerDivideBy", "short[] 2 2",
        "short[] 3 -3", "");
    addRow("short remainder", "short[] 7 -7", "moduloBy", "short[] 2 2", "short[] 1 -1", "");
    // 2.5 rounds to 3 and 7 / 3 = 2. Only short by short keeps the short type; a double operand
    // makes the result an int array.
    addRow("short by double becomes int", "short[] 7", "integerDivideBy", "double[] 2.5", "int[] 2",
        "");
    addRow("series remainder", "series 7 1 2", "moduloBy", "int[] 3 3", "int[] 1 2", "");
    addRow("by zero element", "int[] 5 6", "integerDivideBy", "int[] 0 2", "int[] 0 3", "");

    // scalars
    addRow("int + int", "int 2", "plus", "int 3", "int 5", "");
    // With a variable operand the int is promoted to double, unlike the plain form, where int 2
    // plus 1.5 stays int and rounds to 4.
    addRow("int + double", "int 2", "plus", "double 0.5", "double 2.5", "");
    addRow("int / int", "int 7", "divideBy", "int 2", "int 3", "");
    addRow("int / double", "int 7", "divideBy", "double 2", "double 3.5", "");
    addRow("INT_MIN / -1", "int -2147483648", "divideBy", "int -1", "int -2147483648", "");
    addRow("double integerDivideBy int", "double 7.6", "integerDivideBy", "int 2", "double 4", "");
    // The operand 2.4 is rounded to 2, and the variable keeps its own int type: 7 / 2 = 3.
    addRow("int integerDivideBy double", "int 7", "integerDivideBy", "double 2.4", "int 3", "");
    addRow("int modulo double", "int 7", "moduloBy", "double 2.6", "int 1", "");
    addRow("int modulo 0", "int 5", "moduloBy", "int 0", "int 0", "");
    addRow("minusFrom ints", "int 3", "minusFrom", "int 10", "int 7", "");
    addRow("minusFrom mixed", "double 0.5", "minusFrom", "int 1", "double 0.5", "");
    addRow("divideInto ints", "int 4", "divideInto", "int 9", "int 2", "");
    // The operand is the dividend: 9 / 4 = 2.25 as reals, against 2 for the two ints in the row
    // above.
    addRow("divideInto mixed", "int 4", "divideInto", "double 9", "double 2.25", "");
    addRow("divideInto by 0", "int 0", "divideInto", "int 5", "int 0", "");

    // bits
    addRow("or", "int 12", "bitwiseOr", "int 3", "int 15", "");
    addRow("and rounded", "int 12", "bitwiseAnd", "double 4.4", "int 4", "");
    addRow("-8 >> 1", "int -8", "bitShiftRight", "int 1", "int -4", "");
    // Only the low five bits of the shift count matter: 33 and, in the next row, -31 both reduce
    // to 1.
    addRow("-8 >> 33", "int -8", "bitShiftRight", "int 33", "int -4", "");
    addRow("-8 >> -31", "int -8", "bitShiftRight", "int -31", "int -4", "");
    addRow("-1 << 31", "int -1", "bitShiftLeft", "int 31", "int -2147483648", "");
    addRow("1 << 2.6", "int 1", "bitShiftLeft", "double 2.6", "int 8", "");
    // In the "This" forms the variable is the count and the operand is what gets shifted: 2.6
    // rounds to 3, and 1 << 3 = 8. The variable turns from double to int.
    addRow("shift this 2.6", "double 2.6", "bitShiftLeftThis", "int 1", "int 8", "");
    addRow("shift this right", "int 1", "bitShiftRightThis", "int -8", "int -4", "");
    addRow("bools or", "bool[] 1 0 0 1", "orWith", "bool[] 0 1", "bool[] 1 1", "");
    addRow("bools and", "bool[] 1 1 0", "andWith", "bool[] 1 0 1", "bool[] 1 0 0", "");
    addRow("or with non-bools", "int[] 1", "orWith", "bool[] 1", "int[] 1", "");

    // refusals
    addRow("int + array", "int 2", "plus", "int[] 1", "int 2",
        "plus( Variable &f ): int * array type not supported");
    addRow("double - string", "double 2", "minus", "string abc", "double 2",
        "minus( Variable &f ): double * array type not supported");
    // The cut to the shorter length comes before the types are refused, so one of the two elements
    // is left. With a scalar operand, as in the next row, none are.
    addRow("bool array / array", "bool[] 1 0", "divideBy", "int[] 1", "bool[] 1",
        "divideBy( Variable &f ): unknow array type");
    addRow("array * scalar", "int[] 1 2 3", "multiplyBy", "double 2", "int[]",
        "multiplyBy( Variable &f ): unknow array type");
    addRow("int integerDivideBy bools", "int 1", "integerDivideBy", "bool[] 1", "int 1",
        "integerDivideBy( Variable &f ): int * array type not supported");
    addRow("doubles modulo strings", "double[] 1 2", "moduloBy", "strings a b", "double[] 1 2",
        "moduloBy( Variable &f ): unknow array type");
    addRow("minusFrom array", "int[] 1", "minusFrom", "int 1", "int[] 1",
        "minusFrom: array type not handled");
    addRow("divideInto array operand", "int 1", "divideInto", "int[] 1", "int 1",
        "divideInto( Variable &f ): array type not supported");
    addRow("or on double", "double 1", "bitwiseOr", "int 1", "double 1",
        "bitwiseOr: non-int type not handled");
    addRow("and with string", "int 1", "bitwiseAnd", "string x", "int 1",
        "bitwiseAnd( Variable &f ): array type not supported");
    addRow("shift this by double", "int 1", "bitShiftLeftThis", "double 1", "int 1",
        "bitShiftLeftThis( Variable &f ): non-int type not supported");
    addRow("shift array this", "int[] 1", "bitShiftRightThis", "int 1", "int[] 1",
        "bitShiftRightThis: array type not handled");
}

void TestVariableArithmetic::variableOperand()
{
    QFETCH(QString, text);
    QFETCH(QString, member);
    QFETCH(QString, operand);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    Variable v = make(text);
    // Declared right after its variable, so the storage is released even when a failing check
    // returns early.
    Release release(v);
    Variable f = make(operand);
    Release releaseF(f);
    // Kept as text because the operand is passed to the member itself; the last check compares
    // against it to show that the operand was only read.
    const QString operandBefore = describe(f);
    if (!message.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    bool found = false;
    for (const VariableMember &m : variableMembers) {
        if (member == m.name) {
            (v.*m.member)(f);
            found = true;
        }
    }
    // A misspelled member name would otherwise leave the variable untouched and could pass in a
    // row that expects no change.
    QVERIFY(found);
    QCOMPARE(describe(v), expected);
    QCOMPARE(describe(f), operandBefore);
}

void TestVariableArithmetic::borrowedStorageIsNeverChanged()
{
    // The calls cover a result that keeps the int type, one that converts to doubles, a negation
    // and a reversed division, since each could write into the owner's elements in its own way.
    const QStringList calls = { "plus int 5", "multiplyBy 1.5", "unaryMinus", "divideInto 2" };
    for (const QString &call : calls) {
        Variable owner = make("int[] 1 2");
        Release release(owner);
        Variable borrowed = owner;
        // The copy shares the owner's storage, and this flag marks it as not owning it.
        borrowed.reference = true;
        applyPlain(borrowed, call);
        QVERIFY2(!borrowed.reference, qPrintable(call));
        // Different bits mean a different storage pointer, so the result was written to storage of
        // its own.
        QVERIFY2(borrowed.value.bits != owner.value.bits, qPrintable(call));
        QCOMPARE(describe(owner), QString("int[] 1 2"));
        // The variable owns its new storage by now, so it is released apart from the owner.
        borrowed.deleteArray();
    }

    Variable owner = make("series 1 1 3");
    Release release(owner);
    Variable borrowed = owner;
    borrowed.reference = true;
    Variable operand = make("double[] 1 1 1");
    Release releaseOperand(operand);
    // Expands a borrowed series: 1 2 3 plus 1 1 1 gives doubles in new storage, while the owner
    // must still be the same series.
    borrowed.plus(operand);
    QCOMPARE(describe(borrowed), QString("double[] 2 3 4"));
    QCOMPARE(describe(owner), QString("series 1 1 3"));
    borrowed.deleteArray();
}

void TestVariableArithmetic::operandSharingThisStorage()
{
    // the owner converts and releases its series while the operand still reads it
    Variable owner = make("series 1 1 3");
    Release release(owner);
    Variable view = owner;
    view.reference = true;
    // Each element is added to itself, giving 2 4 6. After this call the view still refers to the
    // released series, so it must be neither read nor released.
    owner.plus(view);
    QCOMPARE(describe(owner), QString("double[] 2 4 6"));

    Variable same = make("short[] 3 4");
    Release releaseSame(same);
    // Target and operand are the same object here, so each element must be read before its product
    // is stored: 3 * 3 and 4 * 4.
    same.multiplyBy(same);
    QCOMPARE(describe(same), QString("short[] 9 16"));
}

void TestVariableArithmetic::longSeriesStayComputed()
{
    // Expanded to doubles, a billion elements would take 8 GB, so these steps are only practical
    // if they change the parameters alone.
    Variable series = make("series 1 1 1000000000");
    Release release(series);
    series.multiplyBy(3);
    series.plus(0.5);
    series.minusFrom(1);
    // First and increment go from 1, 1 to 3, 3, then 3.5, 3, and finally 1 - 3.5 = -2.5 and -3.
    QCOMPARE(describe(series), QString("series -2.5 -3 1000000000"));

    // a short operand cuts the series before it is expanded
    Variable operand = make("int[] 1 2");
    Release releaseOperand(operand);
    // Only two elements are needed: -2.5 + 1 = -1.5 and -5.5 + 2 = -3.5.
    series.plus(operand);
    QCOMPARE(describe(series), QString("double[] -1.5 -3.5"));
}

// Runs the tests with a core application, so no display is needed. The .moc include below is
// required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestVariableArithmetic)
#include "tst_variablearithmetic.moc"
