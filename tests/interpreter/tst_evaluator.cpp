// The argument readers on tokenized snippets, and evaluator behaviour that the
// program corpus cannot show: operand counts, degrees, integer quotients.

#include "tst_evaluator_support.h"
#include "tst_runner_support.h"

#include <QtTest>

#include <cmath>

using testRuns::OutputCollector;
using testRuns::outputOf;

namespace {

// Tokenizes text and leaves the reading position before its first token.
void prepare(Macro &macro, int flavour, const QString &text)
{
    // Both flavours are set before the text is tokenized, so the readers see the same language
    // whether they consult the current or the default one.
    macro.flavour = flavour;
    macro.defaultFlavour = qint16(flavour);
    // The text is kept in the macro because reports quote from it. The Latin-1 conversion limits
    // snippets to characters of that set.
    macro.programText = text.toLatin1();
    macro.pointScanAtText(macro.programText);
    macro.currentCode = Token::Stray;
    macro.Tokenize(macro.programText, macro.tokenArray);
    // The scan has to move from the text to the tokens after Tokenize has filled the array; the
    // readers under test then start at the first token.
    macro.pointScanAtTokens(macro.tokenArray);
    macro.currentCode = Token::Stray;
}

// A global variable the snippets can name, made by running an assignment.
void define(Macro &macro, int flavour, const QString &assignment)
{
    // The variable stays on the macro's global stack after the run, so a later prepare on the same
    // macro can refer to it. Whatever the run writes is dropped here.
    outputOf(macro, flavour, assignment + QLatin1Char('\n'));
}

// A numeric function "probe" that counts its calls and gives its argument.
class ProbeMacro : public Macro
{
public:
    // ExecuteFunction tells functions apart by this id, so it must not be the id of a built-in the
    // tests use.
    static constexpr quint16 kProbeId = 500;

    ProbeMacro()
    {
        // The name is registered and the table sorted in the constructor, so "probe" is known
        // before any text is tokenized.
        AddNewSymbol("probe", Token::BuiltInNumericFunction, kProbeId, builtInTable());
        SortSymbolTable(builtInTable());
    }

    Variable ExecuteFunction() override
    {
        // Other built-ins go on to the base class, so snippets can mix them with probe.
        if (currentBuiltInId != kProbeId)
            return Macro::ExecuteFunction();
        // Counted before the argument is read, so a call counts even when its argument fails.
        ++calls;
        GetLeftParen();
        // The argument is returned with its kind unchanged. Though registered as a numeric
        // function, probe therefore passes booleans through, which the logical and loop tests rely
        // on.
        Variable v = GetExpression();
        GetRightParen();
        return v;
    }

    int calls = 0;
};

} // namespace

class TestEvaluator : public QObject
{
    Q_OBJECT

private slots:
    void getIntRoundsHalvesUpward_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("error");
        // Halves go toward plus infinity, as in the floor of x + 0.5: 2.5 gives 3, -2.5 gives -2,
        // and -2.6 gives the floor of -2.1, which is -3.
        QTest::newRow("2.5") << "2.5" << 3 << "";
        QTest::newRow("-2.5") << "-2.5" << -2 << "";
        QTest::newRow("-2.6") << "-2.6" << -3 << "";
        // A value beyond 32 bits is clamped to the largest int and raises no error.
        QTest::newRow("1e12 saturates") << "1e12" << 2147483647 << "";
        QTest::newRow("boolean") << "true" << 99 << "Numeric expression expected";
        QTest::newRow("string") << "\"a\"" << 99 << "Numeric expression expected";
    }
    void getIntRoundsHalvesUpward()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QFETCH(QString, error);
        Macro macro;
        OutputCollector output(macro);
        prepare(macro, Flavour::C, text);
        // A marker value: the rows with an error expect it back, since a refused argument must
        // leave the caller's variable alone.
        int value = 99;
        macro.GetInt(value);
        QCOMPARE(value, expected);
        // An empty expected error is contained in any text, so for the good rows it is the next
        // line that shows nothing went wrong.
        QCOMPARE(output.text.contains(error), true);
        QCOMPARE(macro.currentCode == Token::Aborted, !error.isEmpty());
    }

    void getBoolTakesIntegersOnlyInC_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("expected");
        QTest::newRow("C 1") << int(Flavour::C) << "1" << true << true;
        QTest::newRow("C 0") << int(Flavour::C) << "0" << true << false;
        // C takes a number by its value, not its kind: 1 and 0 pass although such literals are
        // doubles, while 0.5 has no whole value and is refused.
        QTest::newRow("C 0.5") << int(Flavour::C) << "0.5" << false << false;
        // Pascal refuses even a whole number and wants a real logical expression, as the
        // comparison in the next row is.
        QTest::newRow("Pascal 1") << int(Flavour::Pascal) << "1" << false << false;
        QTest::newRow("Pascal comparison") << int(Flavour::Pascal) << "1 < 2" << true << true;
    }
    void getBoolTakesIntegersOnlyInC()
    {
        QFETCH(int, flavour);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(bool, expected);
        Macro macro;
        OutputCollector output(macro);
        prepare(macro, flavour, text);
        bool value = false;
        macro.GetBool(value);
        QCOMPARE(value, expected);
        QCOMPARE(output.text.contains("Logical expression expected"), !accepted);
    }

    void argumentListReportsOnlyTheFirstError()
    {
        Macro macro;
        OutputCollector output(macro);
        // The comma is missing. GetInt takes the 1, GetComma reports, and the two readers after it
        // must stay silent, so built-ins can read a whole argument list without checking after
        // each step.
        prepare(macro, Flavour::C, "(1 2)");
        int first = 0;
        double second = -1.0;
        macro.GetLeftParen();
        macro.GetInt(first);
        macro.GetComma();
        macro.GetNumber(second);
        macro.GetRightParen();
        QCOMPARE(first, 1);
        // Unchanged, so GetNumber stored nothing once the error had been raised.
        QCOMPARE(second, -1.0);
        QCOMPARE(output.text.count("\", \" expected"), 1);
        // The line before counts the comma message; this one shows that no other "expected"
        // message was added by the later readers.
        QCOMPARE(output.text.count("expected"), 1);
    }

    void minMaxIndexClampsOrTakesTheWholeArray_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // Pascal indices start at 1, so 0 and 20 become -1 and 19, which are then held within 0 to
        // 9 for ten elements.
        QTest::newRow("Pascal clamped") << int(Flavour::Pascal) << ", 0, 20)" << 0 << 9;
        QTest::newRow("Pascal 1-based") << int(Flavour::Pascal) << ", 2, 4)" << 1 << 3;
        // C indices are taken as they are, so the same text gives 2 to 4 here and 1 to 3 in
        // Pascal.
        QTest::newRow("C 0-based") << int(Flavour::C) << ", 2, 4)" << 2 << 4;
        QTest::newRow("no range") << int(Flavour::Pascal) << ")" << 0 << 9;
    }
    void minMaxIndexClampsOrTakesTheWholeArray()
    {
        QFETCH(int, flavour);
        QFETCH(QString, range);
        QFETCH(int, first);
        QFETCH(int, last);
        Macro macro;
        OutputCollector output(macro);
        // The snippet starts where a built-in stands after reading its array argument: at a comma
        // if a range follows, else at the closing bracket.
        prepare(macro, flavour, range);
        Variable array(VariableType(VariableType::DoubleArray), 10);
        int from = -1;
        int to = -1;
        macro.GetMinMaxIndex(array, &from, &to);
        QCOMPARE(from, first);
        QCOMPARE(to, last);
        QCOMPARE(output.text, QString());
        // The array's storage is released by hand; the test made it and no macro owns it.
        array.deleteArray();
    }

    void minMaxIndexRefusesAnEmptyArray()
    {
        Macro macro;
        OutputCollector output(macro);
        prepare(macro, Flavour::C, ")");
        // An array without elements has no valid first or last index, so the reader reports an
        // error and leaves the outputs as they were.
        Variable array(VariableType(VariableType::DoubleArray), 0);
        int from = -1;
        int to = -1;
        macro.GetMinMaxIndex(array, &from, &to);
        QVERIFY(output.text.contains("An array with at least two points was expected"));
        QCOMPARE(from, -1);
        array.deleteArray();
    }

    void noParametersReadsBracketsOnlyInC_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("next");
        // In C the empty brackets are optional and are consumed when present, so both C rows go on
        // to the number.
        QTest::newRow("C with ()") << int(Flavour::C) << "() 5" << int(Token::Number);
        QTest::newRow("C without") << int(Flavour::C) << "5" << int(Token::Number);
        // Basic leaves the bracket for whoever reads next, since there it may open an expression.
        QTest::newRow("Basic leaves (") << int(Flavour::Basic) << "() 5" << int(Token::LeftParen);
    }
    void noParametersReadsBracketsOnlyInC()
    {
        QFETCH(int, flavour);
        QFETCH(QString, text);
        QFETCH(int, next);
        Macro macro;
        OutputCollector output(macro);
        prepare(macro, flavour, text);
        macro.NoParameters();
        // The token that follows tells how far NoParameters has read.
        QCOMPARE(int(macro.GetNextToken()), next);
        QCOMPARE(output.text, QString());
    }

    void writeParametersFormatTheirArguments_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<int>("builtInId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("print") << int(Flavour::C) << 0 << "(1, 2)" << "1 2 ";
        // The built-in id changes the layout: with 51 nothing is put between the values, while
        // with 0 a blank follows the numbers.
        QTest::newRow("Concat") << int(Flavour::C) << 51 << "(\"a\", 1)" << "a1";
        // The figure after the colon counts significant digits and not decimals: 3.14159 with 3
        // gives 3.14.
        QTest::newRow("precision") << int(Flavour::Pascal) << 0 << "(x:3)" << "3.14 ";
        // With two figures the second one decides, so 10 has no effect and 2 gives 3.1. The first
        // may also be left empty, as in the next row.
        QTest::newRow("second precision") << int(Flavour::Pascal) << 0 << "(x:10:2)" << "3.1 ";
        QTest::newRow("second precision alone") << int(Flavour::Pascal) << 0 << "(x::4)" << "3.142 ";
        QTest::newRow("six figures") << int(Flavour::Pascal) << 0 << "(x)" << "3.14159 ";
        QTest::newRow("Basic without brackets") << int(Flavour::Basic) << 0 << "1, 2" << "1 2 ";
        QTest::newRow("C empty list") << int(Flavour::C) << 0 << "()" << "";
        QTest::newRow("print without list") << int(Flavour::Pascal) << 0 << "" << "";
        // A boolean is followed by a blank as a number is, but a string is not, so "t" and the
        // value of s run together.
        QTest::newRow("boolean and text") << int(Flavour::C) << 0 << "(true, \"t\", s)" << "true tu";
        // The element was declared but not assigned, and it writes as an empty string without an
        // error.
        QTest::newRow("string array element") << int(Flavour::C) << 0 << "(names[1])" << "";
    }
    void writeParametersFormatTheirArguments()
    {
        QFETCH(int, flavour);
        QFETCH(int, builtInId);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Macro macro;
        // The assignment has to be written in the flavour of the row, because define runs it as a
        // program of that flavour.
        define(macro, flavour, flavour == Flavour::Pascal ? "x := 3.14159" : "x = 3.14159");
        if (flavour == Flavour::C)
            define(macro, flavour, "string names[2];\ns = \"u\";");
        // Created after the definitions, so the text it collects comes from the reader alone.
        OutputCollector output(macro);
        prepare(macro, flavour, text);
        // No function call is being executed here, so the id that selects the layout has to be set
        // by hand.
        macro.currentBuiltInId = quint16(builtInId);
        // The old content must be replaced and not added to; the rows with an empty list expect an
        // empty string.
        QString written = QStringLiteral("stale");
        macro.GetWriteParameters(written);
        QCOMPARE(written, expected);
        QCOMPARE(output.text, QString());
    }

    void writeParametersRefuseNumericArrays()
    {
        Macro macro;
        define(macro, Flavour::C, "double a[3];");
        OutputCollector output(macro);
        prepare(macro, Flavour::C, "(a)");
        QString written;
        macro.GetWriteParameters(written);
        QVERIFY(output.text.contains("Cannot use an array here"));
    }

    void getStringReadsOneOperand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("accepted");
        // Here tab and newline are names in the language and not quoted text; each yields its
        // single character.
        QTest::newRow("tab") << "tab" << "\t" << true;
        QTest::newRow("newline") << "newline" << "\n" << true;
        QTest::newRow("literal") << "\"lit\"" << "lit" << true;
        QTest::newRow("number") << "5" << "" << false;
    }
    void getStringReadsOneOperand()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(bool, accepted);
        Macro macro;
        OutputCollector output(macro);
        prepare(macro, Flavour::C, text);
        // Unlike GetInt, a refused operand still changes the result: the number row expects an
        // empty string and not the old text.
        QString read = QStringLiteral("stale");
        macro.GetString(read);
        QCOMPARE(read, expected);
        QCOMPARE(output.text.contains("String expression expected"), !accepted);
        if (accepted)
            QCOMPARE(macro.currentCode, quint16(Token::StringLiteral));
    }

    void getDeclaredVariableNamesItsError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("declared") << "x" << "";
        QTest::newRow("unknown name") << "nosuch" << "Undefined identifier";
        QTest::newRow("number") << "5" << "Variable expected";
    }
    void getDeclaredVariableNamesItsError()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        Macro macro;
        define(macro, Flavour::C, "x = 1;");
        OutputCollector output(macro);
        prepare(macro, Flavour::C, text);
        // Neither value can result from a successful lookup of x, so the checks show whether the
        // location was written.
        StackLocation location { false, -7 };
        macro.GetDeclaredVariable(location);
        if (error.isEmpty()) {
            // The one variable defined sits at index 0 of the globals, and the first member is
            // true for it.
            QCOMPARE(location, (StackLocation { true, 0 }));
            QCOMPARE(output.text, QString());
        } else {
            QCOMPARE(location.index, -7);
            QVERIFY(output.text.contains(error));
        }
    }

    void logicalOperatorsEvaluateEveryOperand()
    {
        ProbeMacro macro;
        // A short-circuiting evaluator would stop after the first call and still answer true, so
        // the count is what matters. Functions with side effects run whatever the left operand
        // gives.
        const QString out
            = outputOf(macro, Flavour::Pascal, "probe(true) or probe(false) and probe(true)\n");
        QCOMPARE(out, QStringLiteral("true"));
        QCOMPARE(macro.calls, 3);
    }

    void whileWithCycleEvaluatesItsConditionOncePerPass()
    {
        ProbeMacro macro;
        const QString out = outputOf(macro, Flavour::C,
                                     "k = 0;\nwhile (probe(k < 3)) { k++; if (k == 2) continue; k }\n");
        // The passes run with k at 1, 2 and 3 after the increment. A bare k writes its value, and
        // the pass with 2 leaves by continue before reaching it.
        QCOMPARE(out, QStringLiteral("1\n3"));
        QCOMPARE(macro.calls, 4); // three passes and the failing test
    }

    void trigonometryTakesDegreesWhenAsked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sin") << "sin(90)" << "1";
        // The inverse function has its result converted instead of its argument, so 1 gives 45.
        QTest::newRow("arctan") << "arctan(1)" << "45";
        // Hyperbolic functions scale their argument too: 90 becomes half of pi before sinh is
        // taken. Six figures match the way results are written.
        QTest::newRow("sinh") << "sinh(90)" << QString::number(std::sinh(1.5707963267948966), 'g', 6);
        // The array form converts element by element; a[1] comes from d[1] = 90.
        QTest::newRow("array") << "a = sin(d);\na[1]" << "1";
    }
    void trigonometryTakesDegreesWhenAsked()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Macro macro;
        macro.degrees = true;
        // The array is declared in all rows, though just the last one uses it.
        QCOMPARE(outputOf(macro, Flavour::C, "double d[2];\nd[1] = 90;\n" + text + "\n"), expected);
    }

    void integerQuotientsReportFaults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // Declared elements start at zero, so b holds 1 and 0 and the fault appears at the second
        // element, not the first.
        QTest::newRow("int array by a zero element")
            << "int a[2];\nint b[2];\nb[0] = 1;\na / b" << "Divide by zero";
        QTest::newRow("int by an int array with a zero")
            << "int a[2];\nint i = 1;\ni / a" << "Divide by zero";
        // The true quotient, 2147483648, is one more than a 32-bit int can hold, and the bare
        // machine division can trap on it.
        QTest::newRow("smallest int by -1")
            << "int i = 0;\nint j = 0;\ni = -2147483648;\nj = -1;\ni / j" << "Integer overflow";
        QTest::newRow("smallest int element by -1")
            << "int a[2];\nint j = 0;\na[0] = -2147483648;\nj = -1;\na / j" << "Integer overflow";
        QTest::newRow("smallest int by an element -1")
            << "int a[1];\nint i = 0;\ni = -2147483648;\na[0] = -1;\ni div a" << "Integer overflow";
        // The remainder would be 0, but computing it involves the same overflowing division, so
        // mod reports it as well.
        QTest::newRow("smallest int mod -1")
            << "int i = 0;\nint j = 0;\ni = -2147483648;\nj = -1;\ni mod j" << "Integer overflow";
        // Doubles follow other rules: dividing by a zero element raises no error, and the program
        // goes on to write its last line.
        QTest::newRow("double array by a zero element")
            << "double a[2];\ndouble b[2];\nb[0] = 1;\nc = a / b;\n\"no error\"" << "no error";
        // A computed operand is the evaluator's own copy: the sanitizer build reports it
        // as a leak unless the failed quotient releases it.
        const QString computed = "int a[2];\nint b[2];\nint j = -1;\nint k = 0;\n";
        // Adding k, which is zero, keeps the values but makes the left operand a computed array.
        QTest::newRow("computed int array by -1")
            << computed + "a[0] = -2147483648;\n(a + k) / j" << "Integer overflow";
        QTest::newRow("computed int array mod -1")
            << computed + "a[0] = -2147483648;\n(a + k) mod j" << "Integer overflow";
        QTest::newRow("computed int array by a zero element")
            << computed + "b[0] = 1;\n(a + k) / b" << "Divide by zero";
        // The second divisor is 1 and not the initial zero, so the overflow at the first element
        // is the one fault to be found.
        QTest::newRow("computed int array mod an element -1")
            << computed + "a[0] = -2147483648;\nb[0] = -1;\nb[1] = 1;\n(a + k) mod b" << "Integer overflow";
        // The first element of 1 / d is -2147483648 as a double, so mod has to check its range
        // after turning doubles into whole numbers.
        QTest::newRow("scalar over an array, then mod -1")
            << "double d[2];\nint j = -1;\nd[0] = -1 / 2147483648;\nd[1] = 1;\n(1 / d) mod j"
            << "Integer overflow";
    }
    void integerQuotientsReportFaults()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        Macro macro;
        const QString out = outputOf(macro, Flavour::C, text + "\n");
        QVERIFY2(out.contains(error), qPrintable(out));
    }

    void failedAssignmentKeepsTheOldValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("/= by zero") << "x = 6;\nx /= 0;";
        QTest::newRow("division by zero") << "x = 6;\nx = 1 / 0;";
        // In C a number variable does not take a string through +=, and its old value must survive
        // the refusal.
        QTest::newRow("string into number in C") << "x = 6;\nx += \"s\";";
    }
    void failedAssignmentKeepsTheOldValue()
    {
        QFETCH(QString, text);
        Macro macro;
        outputOf(macro, Flavour::C, text + "\n");
        // One global shows that the failed statement added no variable beside x.
        QCOMPARE(macro.globalCount, 1);
        // The kind is checked before the value, since doubleValue is meaningful just when the
        // variable is still a double.
        QCOMPARE(macro.globalStack[0].variable.type.code, qint32(VariableType::Double));
        QCOMPARE(macro.globalStack[0].variable.value.doubleValue, 6.0);
    }

    // Arithmetic and ordering of two scalars: ints wrap in 32 bits, an int
    // meeting a double gives a double, and a boolean orders as -1 or 0.
    void scalarOperatorsKeepKindsAndWrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::newRow("int + int wraps") << "int i = 2147483647;\nint j = 1;\nr = i + j;" << int(VariableType::Int)
                                         << -2147483648.0;
        QTest::newRow("int - int wraps") << "int i = -2147483648;\nint j = 1;\nr = i - j;" << int(VariableType::Int)
                                         << 2147483647.0;
        // A literal is a double, so the product 4294967296 is kept in full although i is an int.
        QTest::newRow("int * literal is a double") << "int i = 65536;\nr = i * 65536;" << int(VariableType::Double)
                                         << 4294967296.0;
        // The product is 4295032832; less 4294967296 it leaves 65536. Using 65536 twice would
        // leave 0, which is harder to tell from a missing result.
        QTest::newRow("int * int variable wraps")
            << "int i = 65536;\nint j = 65537;\nr = i * j;" << int(VariableType::Int) << 65536.0;
        QTest::newRow("int with double") << "int i = 3;\nr = i * 0.5;" << int(VariableType::Double) << 1.5;
        QTest::newRow("double with int") << "int i = 3;\nr = 0.5 - i;" << int(VariableType::Double) << -2.5;
        QTest::newRow("literals are doubles") << "r = 1 + 2;" << int(VariableType::Double) << 3.0;
        // As -1, true is less than 0. Were it ordered as 1, the answer would be false.
        QTest::newRow("true orders as -1") << "r = true < 0;" << int(VariableType::Bool) << 1.0;
        // The int is widened for the comparison. Cutting 2.5 down to 2 instead would make this
        // true.
        QTest::newRow("int against double") << "int i = 2;\nr = i >= 2.5;" << int(VariableType::Bool)
                                            << 0.0;
    }
    void scalarOperatorsKeepKindsAndWrap()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(double, value);
        Macro macro;
        const QString out = outputOf(macro, Flavour::C, text + "\n");
        QVERIFY2(out.isEmpty(), qPrintable(out));
        QVERIFY(macro.globalCount > 0);
        // The snippets assign r last, so it is the newest global.
        const Variable &r = macro.globalStack[std::size_t(macro.globalCount - 1)].variable;
        QCOMPARE(r.type.code, qint32(kind));
        // The member to read depends on the kind; a boolean true comes out as 1 here, although it
        // orders as -1.
        const double got = r.type.code == VariableType::Int ? double(r.value.intValue)
            : r.type.code == VariableType::Bool            ? double(r.value.boolValue)
                                                            : r.value.doubleValue;
        QCOMPARE(got, value);
    }

    // Expressions met again in a loop are not read again. Texts of the same
    // size run one after another (their tokens may land where the last ones
    // were), and a variable that changes kind between passes, still get what
    // the evaluator gives, reports included.
    void repeatedExpressionsFollowTheirTextAndOperands_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected"); // each run's output, simplified, starts so
        // The three texts differ in one operator character, so anything remembered from one run
        // and used in the next would repeat the earlier numbers.
        QTest::newRow("same size, other operator")
            << QStringList { "for (k = 0; k < 2; k++) printf(k + 3);\n", "for (k = 0; k < 2; k++) printf(k - 3);\n",
                   "for (k = 0; k < 2; k++) printf(k * 3);\n" }
            << QStringList { "3 4", "-3 -2", "0 3" };
        // In C, b orders as -1, so k < b is false and its negation true on both passes. The Pascal
        // text compares with 1 instead, giving false for 0 and true for 1.
        QTest::newRow("other flavour")
            << QStringList { "LocalLanguage C\nb = true;\nfor (k = 0; k < 2; k++) printf(!(k < b));\n",
                   "LocalLanguage Pascal\nfor k := 0 to 1 do writeln(not (k < 1));\n" }
            << QStringList { "true true", "false true" };
        // The first pass writes 2 and then makes s a string. The second pass must notice the new
        // kind and report an error instead of computing with a number again.
        QTest::newRow("number becomes a string")
            << QStringList { "s = 1;\nfor (k = 0; k < 3; k++) { printf(s * 2); if (k == 0) s = \"ab\"; }\n" }
            << QStringList { "2 \"]\" or \")\" expected" };
        // The divisor goes 2, 1, 0, which writes 3 and 6 before the report; the zero must still be
        // caught on a repeated pass.
        QTest::newRow("divisor reaches zero")
            << QStringList { "int n = 2;\nfor (k = 0; k < 3; k++) { printf(6 / (n - k)); }\n" }
            << QStringList { "3 6 Divide by zero" };
    }
    void repeatedExpressionsFollowTheirTextAndOperands()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);
        // One runner takes all texts of a row in turn, so a later text runs in the same object as
        // the ones before it.
        ProgramRunner r;
        for (int i = 0; i < texts.size(); ++i) {
            // Runs of blanks and line breaks are folded to single blanks. Comparing just the start
            // leaves out the rest of an error report, such as its rules and source line.
            const QString out = r.run(texts.at(i)).simplified();
            QVERIFY2(out.startsWith(expected.at(i)), qPrintable(out));
        }
    }

    void loneUnknownNameLeavesNoVariable()
    {
        Macro macro;
        // Looking up an unknown name for its value must not create it, unlike an assignment; a
        // global left behind would turn the next use of y into a valid one.
        const QString out = outputOf(macro, Flavour::C, "y\n");
        QVERIFY(out.contains("Undefined identifier"));
        QCOMPARE(macro.globalCount, 0);
    }
};

// Runs on a core application without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestEvaluator)
#include "tst_evaluator.moc"
