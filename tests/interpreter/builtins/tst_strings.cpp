// String built-ins run through the interpreter, per flavour: positions,
// conversions, in-place edits, length-prefixed strings, date and time, type
// queries and the refusals of their arguments.

#include "../tst_runner_support.h"

#include "framework/Clock.h"

#include <QDateTime>
#include <QtTest>

namespace {

// 15 Dec 2026 14:05:09, standing still.
class FixedDateClock : public Clock
{
public:
    QDateTime localDateTime() const override
    {
        return QDateTime(QDate(2026, 12, 15), QTime(14, 5, 9));
    }
};

} // namespace

// Most checks here are table rows, so a new case needs a row rather than a new function. In the
// expected texts a printed number is followed by a space and a printed string is not, which is why
// "2 -1 0 \n" has a blank before the line end.
class TestStrings : public QObject
{
    Q_OBJECT

private slots:
    void stringBuiltInsWrite_data()
    {
        // The expected column holds either the output of the program or, for a refused argument,
        // the message of the refusal, such as "Variable expected".
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        const int c = Flavour::C;
        const int pascal = Flavour::Pascal;
        // The second argument counts significant digits, not decimals: pi with 3 gives 3.14.
        // Without it 1234567 is cut to six digits, and an oversized 500 is accepted and adds no
        // trailing zeros to 0.5.
        QTest::newRow("C: NumToString") << c
            << "printf(NumToString(1234567), \" \", NumToString(pi, 3), \" \", NumToString(0.5, 500));\n"
            << "1.23457e+06 3.14 0.5\n";
        // C positions start at 0, so "c" in "abc" is at 2 and a miss has to be -1. An empty search
        // text is found at 0.
        QTest::newRow("C: Find") << c << "printf(Find(\"c\", \"abc\"), Find(\"x\", \"abc\"), Pos(\"\", \"abc\"));\n"
                                 << "2 -1 0 \n";
        // Pascal positions start at 1, which leaves 0 free to mean not found.
        QTest::newRow("Pascal: Find") << pascal << "writeln(Find('c', 'abc'), Find('x', 'abc'), Pos('bc', 'abc'));\n"
                                      << "3 0 2 \n";
        // A count running past the end is cut, so 10 characters from 4 give "ef". A negative
        // start, a start equal to the length and a negative count each give an empty string.
        QTest::newRow("C: Copy") << c
            << "printf(Copy(\"abcdef\", 2, 3), \"|\", Copy(\"abcdef\", 4, 10), \"|\", Copy(\"abcdef\", -1, 3), \"|\", "
               "Copy(\"abcdef\", 6, 1), \"|\", Copy(\"abcdef\", 1, -2), \"|\");\n"
            << "cde|ef||||\n";
        QTest::newRow("Pascal: Copy") << pascal
            << "writeln(Copy('abcdef', 2, 3), '|', Copy('abcdef', 0, 3), '|', Copy('abcdef', 1, -1), '|');\n"
            << "bcd|||\n";
        // Removing two characters from position 1 leaves "adef". Start 3 is just past the end of
        // "abc", and it changes nothing, nor does a negative count.
        QTest::newRow("C: Delete") << c
            << "s = \"abcdef\"; Delete(s, 1, 2); t = \"abc\"; Remove(t, 3, 1); u = \"abc\"; Delete(u, 1, -1);\n"
               "printf(s, \"|\", t, \"|\", u);\n"
            << "adef|abc|abc\n";
        QTest::newRow("Pascal: Delete") << pascal
            << "s := 'abcdef'; Delete(s, 2, 10); t := 'abc'; Delete(t, 0, 2); u := 'abc'; Delete(u, 1, -3);\n"
               "writeln(s, '|', t, '|', u);\n"
            << "a|abc|abc\n";
        // A position past the end is reached by padding with spaces: "abc" gets 7 of them so that
        // X lands at index 10. A negative position inserts at the front.
        QTest::newRow("C: Insert") << c
            << "s = \"abc\"; Insert(\"X\", s, 10); t = \"abc\"; Insert(\"X\", t, -4); u = \"abc\"; Insert(\"XY\", u, 1);\n"
               "printf(s, \"|\", t, \"|\", u);\n"
            << "abc       X|Xabc|aXYbc\n";
        // With positions from 1 the same call pads with only 6 spaces, making X the tenth
        // character. Position 4 appends to "abc" without padding.
        QTest::newRow("Pascal: Insert") << pascal
            << "s := 'abc'; Insert('X', s, 10); t := 'abc'; Insert('X', t, 0); u := 'abc'; Insert('X', u, 4);\n"
               "writeln(s, '|', t, '|', u);\n"
            << "abc      X|Xabc|abcX\n";
        // Replaced text is not searched again: "aaa" with "a" turned into "ab" ends as "ababab",
        // where a rescan would keep finding new matches.
        QTest::newRow("C: Replace, LowerCase") << c
            << "s = \"a-b-c\"; Replace(\"-\", \"+\", s); t = \"aaa\"; Replace(\"a\", \"ab\", t); u = \"ÄBC\"; LowerCase(u);\n"
               "printf(s, \"|\", t, \"|\", u);\n"
            << "a+b+c|ababab|\u00E4bc\n";
        // Blanks around a number are ignored, but trailing letters make the whole result 0 rather
        // than 12.
        QTest::newRow("C: StringToNum, Length") << c
            << "printf(StringToNum(\"  12 \") + 1, StringToNum(\"12abc\"), StringToNum(\"-1.5e2\"), Length(\"abcd\"), Length(\"\"));\n"
            << "13 0 -150 4 0 \n";
        QTest::newRow("Pascal: StringToNum, Length") << pascal
            << "writeln(StringToNum(' 7 '), Length('ab'));\n" << "7 2 \n";
        QTest::newRow("C: Translate") << c << "printf(tr(\"hello\"), Translate(\"x\"));\n" << "hellox\n";
        QTest::newRow("C: Translate of a variable") << c << "s = \"a\";\nt = tr(s);\n"
                                                     << "String expression expected";
        // NewString changes the type of an existing variable, here from a double array to an empty
        // string of type 3, and creates the unknown name fresh.
        QTest::newRow("C: NewString on a double array") << c
            << "double a[3];\nNewString(a);\nNewString(fresh);\nprintf(VariableType(a), Length(a), VariableType(fresh));\n"
            << "3 0 3 \n";
        QTest::newRow("C: NewString of no variable") << c << "NewString(3);\n" << "Variable expected";
        QTest::newRow("C: VariableType of no variable") << c << "x = VariableType(nothing);\n"
                                                         << "Variable expected";
        // The codes agree with those of VariableType below: the whole array is 7, while one of its
        // elements is a plain number, 1.
        QTest::newRow("C: ExpressionType") << c
            << "double a[2];\nprintf(ExpressionType(1.5), ExpressionType(\"a\"), ExpressionType(1 < 2), ExpressionType(a), "
               "ExpressionType(a[0]));\n"
            << "1 3 2 7 1 \n";
        QTest::newRow("C: Copy of a number") << c << "s = Copy(12, 1, 1);\n" << "String expression expected";
        QTest::newRow("C: Delete of a number variable") << c << "x = 1;\nDelete(x, 1, 1);\n"
                                                         << "String variable expected";
    }
    void stringBuiltInsWrite()
    {
        QFETCH(int, flavour);
        QFETCH(QString, program);
        QFETCH(QString, expected);
        ProgramRunner r;
        QCOMPARE(r.resultFor(flavour, program, expected), expected);
    }

    // The type code of a variable of every kind.
    void variableTypeOfEveryKind()
    {
        ProgramRunner r;
        // The variables are printed in the order of their codes, so the output must count from 0
        // to 12 without a gap.
        const QString out = r.run(QStringLiteral(
            "int i; double d; bool b; string s; short sa[2]; int ia[2]; float fa[2]; double da[2]; bool ba[2];\n"
            "series se[2]; scaledshort sc[2]; string st[2]; arraylist li[2];\n"
            "printf(VariableType(i), VariableType(d), VariableType(b), VariableType(s), VariableType(sa), "
            "VariableType(ia), VariableType(fa), VariableType(da), VariableType(ba), VariableType(se), "
            "VariableType(sc), VariableType(st), VariableType(li));\n"));
        QCOMPARE(out, QStringLiteral("0 1 2 3 4 5 6 7 8 9 10 11 12 \n"));
    }

    // The length character counts at most 255 characters, and unwrapping
    // gives back what was wrapped.
    void lengthPrefixedStrings_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("255") << 255;
        QTest::newRow("256") << 256;
        QTest::newRow("300") << 300;
    }
    void lengthPrefixedStrings()
    {
        QFETCH(int, length);
        ProgramRunner r;
        const QString out = r.run(QStringLiteral(
            "s = \"\";\nfor (i = 0; i < %1; i++) s = Concat(s, \"x\");\np = CToPString(s);\nback = PToCString(p);\n"
            "none = PToCString(\"\");\n").arg(length));
        QCOMPARE(out, QString());
        // For length 300, p holds 256 characters, the first with code 255. For length 0 it is a
        // single character of code 0.
        const int kept = qMin(length, 255);
        const QString p = r.textOf("p");
        QCOMPARE(p.size(), kept + 1);
        QCOMPARE(int(p.at(0).unicode()), kept);
        QCOMPARE(r.textOf("back"), QString(kept, QLatin1Char('x')));
        QCOMPARE(r.textOf("none"), QString());
    }

    void dateAndTimeFromTheClock()
    {
        FixedDateClock clock;
        Clock *previous = Clock::install(&clock);
        ProgramRunner r;
        const QString out = r.run(QStringLiteral("printf(GetDate(), \"|\", GetTime());\n"));
        // The clock is a local object and a failing QCOMPARE returns at once, so the previous
        // clock goes back in before the comparison.
        Clock::install(previous);
        QCOMPARE(out, QStringLiteral("Tue Dec 15 2026|14:05:09\n"));
    }
};

QTEST_GUILESS_MAIN(TestStrings)
#include "tst_strings.moc"
