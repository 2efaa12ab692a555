// Loops run from their compiled form: each program runs once compiled and
// once through the token reader, and both runs must write the same text,
// poll the same number of times and end in the same state. The programs
// include what a cache of resolved names can break: names removed, declared
// or shadowed while a loop runs, recursion, errors in the middle of a loop.

#include "interpreter/BusyState.h"
#include "interpreter/CompiledStatements.h"
#include "interpreter/Macro.h"

#include <QtTest>

namespace {

// Counts polls; at the poll numbered runAt it runs a text inside the run, as
// a delayed execution that fires between two statements does.
class ScriptedBusyState : public BusyState
{
public:
    // Returning true asks the interpreter to stop. Polls count from 1, and the stop is tested
    // before the script, so a stop at the same poll wins.
    bool spinCursor() override
    {
        ++polls;
        if (polls == stopAt)
            return true;
        // Statements of the script poll through here as well. By then the counter has moved past
        // runAt, so the script cannot start itself again, and its own polls add to the total that
        // the tests compare.
        if (polls == runAt && macro) {
            QString text = script;
            macro->ExecuteString(text);
        }
        return false;
    }
    long long polls = 0;
    // The counter never takes the value -1, so the default means that no script runs. The same
    // holds for stopAt.
    long long runAt = -1;
    long long stopAt = -1; // a stop request at this poll
    QString script;
    Macro *macro = nullptr;
};

// What one run leaves behind for comparison, apart from the variables, which stay in the Macro
// that ran it.
struct Outcome
{
    QString output;
    long long polls = 0;
    // The interpreter's current code when the run ended. It is Token::Aborted after a stop
    // request.
    quint16 code = 0;
    qint64 compiled = 0; // statements run compiled
};

// Evaluates the texts one after another on the given interpreter, so a later text sees the globals
// and functions of the earlier ones. The caller owns the macro and can inspect its variables
// afterwards.
Outcome runProgram(Macro &macro, const QStringList &texts, bool compiled, long long runAt = -1,
    const QString &script = QString(), long long stopAt = -1)
{
    Outcome o;
    ScriptedBusyState busy;
    busy.stopAt = stopAt;
    busy.runAt = runAt;
    busy.script = script;
    busy.macro = &macro;
    macro.defaultFlavour = Flavour::C;
    macro.setBusyState(&busy);
    // The signal gives the line breaks before and after a piece as counts, and a negative count is
    // taken as none. The lambda writes into the local o, so the connection has to be cut before
    // this function returns.
    const QMetaObject::Connection c = QObject::connect(
        &macro, &Macro::writeString, [&o](short before, short after, QString &piece) {
            o.output += QString(qMax<int>(before, 0), QLatin1Char('\n')) + piece
                + QString(qMax<int>(after, 0), QLatin1Char('\n'));
        });
    // This switch is static and so applies to every interpreter in the process. It is put back to
    // true after the texts, or the following tests would run on the token path.
    CompiledStatements::enabled = compiled;
    // The counter is a running total over the whole process, so only its growth across the texts
    // belongs to this run.
    const qint64 before = CompiledStatements::compiledRuns;
    for (const QString &text : texts)
        macro.Evaluate(text);
    o.compiled = CompiledStatements::compiledRuns - before;
    CompiledStatements::enabled = true;
    QObject::disconnect(c);
    // The busy state is a local object and the macro outlives it, so the pointer is taken back
    // here.
    macro.setBusyState(nullptr);
    o.polls = busy.polls;
    o.code = macro.currentCode;
    return o;
}

// The globals of two runs: kinds, numbers and the elements of numeric arrays alike.
void compareGlobals(const Macro &got, const Macro &expected)
{
    // The counts are settled before the slots are walked. A failing QCOMPARE leaves only this
    // helper, and the calling test continues after it.
    QCOMPARE(got.globalCount, expected.globalCount);
    for (qint32 i = 0; i < expected.globalCount; ++i) {
        // Variables are matched by slot and not by name, so both runs also have to create their
        // globals in the same order.
        const Variable &a = got.globalStack[std::size_t(i)].variable;
        const Variable &b = expected.globalStack[std::size_t(i)].variable;
        QCOMPARE(a.type.code, b.type.code);
        // Single numbers are compared by their raw bits, so a difference in the last digit of a
        // double is a failure. The kinds were compared first, which makes the bits mean the same
        // on both sides. Variables that enter neither branch are compared by kind alone.
        if (b.type.code <= VariableType::Bool) {
            QCOMPARE(a.value.bits, b.value.bits);
        } else if (b.isArray() && b.type.code < VariableType::StringArray) {
            // Equal sizes are needed before the element loop, which indexes both arrays by the
            // length of one.
            QCOMPARE(a.size(), b.size());
            for (unsigned k = 0; k < b.size(); ++k)
                QCOMPARE(a.at(k), b.at(k));
        }
    }
}

// The program compiled and through the token reader, each on a fresh interpreter.
void compareRuns(const QStringList &texts, long long runAt = -1, const QString &script = QString(),
    bool expectCompiled = true)
{
    // The token reader's run gives the reference. Each path has its own interpreter, so nothing
    // declared by the first run can help the second.
    Macro tokenMacro;
    const Outcome expected = runProgram(tokenMacro, texts, false, runAt, script);
    Macro compiledMacro;
    const Outcome got = runProgram(compiledMacro, texts, true, runAt, script);
    QCOMPARE(got.output, expected.output);
    // Equal poll counts matter beyond the total: a script bound to a poll number meets the same
    // statement on both paths only if they poll in step.
    QCOMPARE(got.polls, expected.polls);
    QCOMPARE(got.code, expected.code);
    // Proves that the switch really turned compiling off, as otherwise the reference would not
    // come from the token reader.
    QCOMPARE(expected.compiled, qint64(0));
    // Without this check a program that quietly fell back to the token reader would be compared
    // with itself and pass.
    if (expectCompiled)
        QVERIFY2(got.compiled > 0, "no statement ran compiled");
    compareGlobals(compiledMacro, tokenMacro);
}

// Lets a number of polls pass after each spinCursor, as the desktop's busy
// state does for fast statements; a stop asked at the call numbered askAt
// is seen by the poll after it, which then stops the run.
class PassingBusyState : public BusyState
{
public:
    explicit PassingBusyState(int passes, long long askAt)
        : passes(passes)
        , askAt(askAt)
    {
        // Gives the base class a view of the flag, so a request can be noticed between calls of
        // spinCursor. The pointer leads into this very object, which must therefore stay where it
        // is while a run uses it.
        stopAsked = &asked;
    }
    bool spinCursor() override
    {
        // Counts calls of spinCursor, not polls. Polls that are let pass do not come here.
        ++calls;
        if (asked)
            return true;
        // The call numbered askAt still returns false and only raises the flag; the next call sees
        // it and returns true. With askAt 50 the run is stopped by call 51. A negative askAt never
        // matches.
        asked = calls == askAt;
        // Set again at every call that goes on, because the allowance is used up by the polls in
        // between.
        pollsToSkip = passes;
        return false;
    }
    int passes = 0;
    long long askAt = -1;
    long long calls = 0;
    bool asked = false;
};

// An interpreter extended as the graph interpreter extends it: built-in
// records added after construction, a function, a command and a token class
// of its own read through the virtual hooks.
class ExtendedMacro : public Macro
{
public:
    static constexpr quint16 kTwiceId = 900; // twice(x): 2x
    static constexpr quint16 kTallyId = 901; // tally(): counts its calls
    static constexpr quint16 kCounterCode = 120; // counter: reads as tallies + 0.5

    ExtendedMacro()
    {
        AddNewSymbol("twice", Token::BuiltInNumericFunction, kTwiceId, builtInTable());
        AddNewSymbol("tally", Token::BuiltInCommand, kTallyId, builtInTable());
        // This name gets a token code of its own and no built-in id. That is why the hooks below
        // recognise it by currentCode and the other two by currentBuiltInId.
        AddNewSymbol("counter", kCounterCode, 0, builtInTable());
        // Sorted once, after all three names have been added to the table.
        SortSymbolTable(builtInTable());
    }
    // Only counter is given a class here. Every other token must still reach the base class, or
    // the ordinary language would stop working.
    int TokenClass() override
    {
        return currentCode == kCounterCode ? int(Token::BuiltInCommand) : Macro::TokenClass();
    }
    // Ids of the base class are passed on before any token is consumed. For twice, the parentheses
    // and the number are read in the order they stand in the text, so twice(3) leaves the reader
    // after the closing parenthesis and yields 6.
    Variable ExecuteFunction() override
    {
        if (currentBuiltInId != kTwiceId)
            return Macro::ExecuteFunction();
        GetLeftParen();
        double x = 0.0;
        GetNumber(x);
        GetRightParen();
        Variable v(VariableType::Double);
        v.value.doubleValue = 2.0 * x;
        return v;
    }
    // The call is counted only after NoParameters has dealt with the argument list.
    void ExecuteCommand() override
    {
        if (currentBuiltInId != kTallyId) {
            Macro::ExecuteCommand();
            return;
        }
        NoParameters();
        ++tallies;
    }
    // The value depends on how many commands have run, so it must be read afresh at each use: 0.5
    // at first and 1.5 after one tally.
    Variable GetValue() override
    {
        if (currentCode != kCounterCode)
            return Macro::GetValue();
        Variable v(VariableType::Double);
        v.value.doubleValue = tallies + 0.5;
        return v;
    }
    // Kept per object, so a new ExtendedMacro starts from zero.
    int tallies = 0;
};

} // namespace

// In the tests that compare the two paths, the token reader's run supplies the expected result. A
// row therefore needs only a program, with a poll and a script where something is to happen in the
// middle. Lines that hold just a name, such as s, write its value.
class TestCompiled : public QObject
{
    Q_OBJECT

private slots:
    void loopsMatchTheTokenPath_data()
    {
        QTest::addColumn<QString>("program");
        // Gives s = 0.5 * 499500 = 249750 and leaves i at 1000.
        QTest::newRow("sum") << "s = 0;\nfor (i = 0; i < 1000; i++) s = s + i * 0.5;\ns\ni\n";
        // Five passes each add j to a[j], so a[9] ends at 45.
        QTest::newRow("nested array updates")
            << "double a[10];\nfor (k = 0; k < 5; k++) for (j = 0; j < 10; j++) a[j] = a[j] + j;\na[9]\n";
        QTest::newRow("while, if and else in a block")
            << "n = 0; e = 0; o = 0;\nwhile (n < 20) { if (n / 2 == (n + 1) / 2) e += 1; else o = o + 1; n++; }\n"
               "e\no\n";
        // Results of one kind go into variables of another: k is an integer that receives halves,
        // and b takes a comparison. The real d goes 1, 0.5, 0.125 over the first two passes.
        QTest::newRow("compound operators and kinds")
            << "int k; bool b; double d;\nk = 7; d = 1; b = false;\n"
               "for (i = 1; i <= 5; i++) { k = k * 3 - i * 0.5; d *= 1.5; d /= 2; d -= 0.25; b = i > 3; k--; }\n"
               "k\nd\nb\n";
        // Products such as 3 * 2.6 = 7.8 have to be converted when they are stored in the integer
        // array.
        QTest::newRow("int and bool arrays")
            << "int a[4]; bool f[4];\nfor (i = 0; i < 4; i++) { a[i] = i * 2.6; f[i] = i > 1; }\na[3]\nf[2]\n";
        // The not ends the loop at i = 4, before i < 6 does. In the four passes i - 2 is zero
        // once, at i = 2.
        QTest::newRow("conditions of C integers and logic")
            << "c = 0;\nfor (i = 0; i < 6 and not (i == 4); i += 1) if (i - 2) c = c + 1;\nc\n";
        // The condition is tested before the first pass, so i is 0 afterwards and s is never
        // created.
        QTest::newRow("empty loop and a loop over no passes")
            << "for (i = 0; i < 0; i++) s = 1;\ni\nwhile (false) { s = 2; }\n";
        // Neither t nor u exists when the loop starts, so the first pass has to create them while
        // the loop is running. At the end u is 3.
        QTest::newRow("new variables in the loop")
            << "for (i = 0; i < 3; i++) { t = i; u = t + 1; }\nu\n";
        // Six passes succeed and the seventh divides by i - 6 = 0. The partial sum in s has to be
        // the same on both paths.
        QTest::newRow("divide by zero in a late pass")
            << "s = 0;\nfor (i = 0; i < 10; i++) s = s + 1 / (i - 6);\ns\n";
        // Elements 0 to 4 are written and i = 5 fails. The comparison of globals then covers the
        // filled array and the value of i.
        QTest::newRow("index outside the array")
            << "double a[5];\nfor (i = 0; i < 9; i++) a[i] = i;\n";
        // The very first pass reads a[8], so the error comes before s has changed.
        QTest::newRow("index outside the array when read")
            << "double a[5]; s = 0;\nfor (i = 0; i < 9; i++) s = s + a[8 - i];\n";
        // At i = 4 the element a[4] is already 5 when reading a[5] fails. The statement for t is
        // not reached, so t still holds the 4 of the pass before.
        QTest::newRow("index outside the array when read into the target")
            << "double a[5]; s = 0;\nfor (i = 0; i < 9; i++) { a[i] = i + 1; s = a[i + 1] * 2; t = a[i]; }\n";
        QTest::newRow("condition of the wrong kind")
            << "x = 0.5;\nwhile (x) x = 0;\n";
        // The divisor runs 3, 2, 1 and then 0, so the fourth pass fails after three integer
        // divisions.
        QTest::newRow("integer quotient by zero")
            << "int k; k = 8;\nfor (i = 3; i > -3; i--) k /= i;\nk\n";
        QTest::newRow("undefined name in the body")
            << "for (i = 0; i < 3; i++) s = s + nothing;\n";
        QTest::newRow("array assigned to a number")
            << "double a[3]; x = 1;\nfor (i = 0; i < 3; i++) x = a;\n";
        // The body ends at the first semicolon. The assignment to t runs once after the loop and
        // gives 2 * 2 = 4, although it stands on the same line.
        QTest::newRow("statement after the loop on the same line")
            << "for (i = 0; i < 3; i++) s = i; t = s * 2;\nt\n";
        // The text ends right behind the body, without a line break, so the end of the loop is
        // also the end of the input. The result is s = 16.
        QTest::newRow("last statement of the text")
            << "s = 1;\nfor (i = 0; i < 4; i++) s = s * 2;";
        // Inside p the name x is the local and reaches 3, while the global goes from 100 to 103.
        // After the redeclaration the same loop text has to find the new x, which goes from 7 to
        // 10, and a second p() still works on its own local.
        QTest::newRow("local shadows a global, then a redeclaration")
            << "void p() { double x; x = 0; for (i = 0; i < 3; i++) x = x + 1; x }\n"
               "x = 100;\np();\nfor (i = 0; i < 3; i++) x = x + 1;\nx\ndouble x;\nx = 7;\n"
               "for (i = 0; i < 3; i++) x = x + 1;\nx\np();\n";
        // Each level prints s after the inner call has come back, so the sums appear innermost
        // first: 0, 0, 1, 3, 6. Locals kept in a place shared between levels would be overwritten
        // by then.
        QTest::newRow("recursion reads its locals after the call")
            << "int f(int n) { int s, k; s = 0; for (k = 0; k < n; k++) s = s + k; if (n > 0) f(n - 1); "
               "s }\nf(4);\n";
        // Every pass adds 1 * 3 + 1 = 4. The twelfth pass goes over the 32-bit limit of
        // 2147483647, having started from 2147483600.
        QTest::newRow("integer arithmetic that wraps")
            << "int k, one, n; k = 2147483600; one = 1; n = 3;\n"
               "for (i = 0; i < 100; i++) k = k + one * n - -one;\nk\n";
        // The values run from -2.5 to 3 in steps of 0.5, so exact halves of both signs are rounded
        // into k. Any difference in the rounding rule adds up in t.
        QTest::newRow("reals rounded into an integer, integers into a real")
            << "int k, t; double r; t = 0;\nfor (i = 0; i < 12; i++) { k = i * 0.5 - 2.5; t = t + k; r = k; }\nt\nr\n";
        // The loop limit n * 2 is an integer expression compared with i, and - -i combines a
        // subtraction with a negation. The while loop ends with j = 5.
        QTest::newRow("mixed kinds, negation and not")
            << "int n; n = 3; x = 0.25;\nfor (i = 0; i < n * 2; i++) { x = x + i * n - -i; x = x * 1.5; }\nx\n"
               "j = 0;\nwhile (not (j >= 5) and true) j++;\nj\n";
        QTest::newRow("array element read outside it in a late pass")
            << "double a[5]; s = 0;\nfor (i = 0; i < 9; i++) { s = s + 1; a[i - 4 * (i > 4)] = a[8 - i] + s; }\ns\n";
        QTest::newRow("kind error inside a procedure")
            << "void p() { bool b; b = true; for (i = 0; i < 2; i++) b = 2.5; }\np();\n";
        // The array gets a new size in every pass and is then written at its new last element, i +
        // 1. Element storage looked up before SetArraySize must not be used after it.
        QTest::newRow("string built-ins and a resize read by element")
            << "double a[2]; t = \"\"; s = 0;\n"
               "for (i = 0; i < 6; i++) { t = Concat(t, NumToString(i * 1.5)); SetArraySize(a, i + 2); a[i + 1] = Length(t) + Find(\"3\", t);\n"
               "  for (j = 0; j < i + 2; j++) s = s + a[j] * j; }\n"
               "s\na[6]\nt\nCopy(t, 2, 3)\n";
        // The size is asked again after PowerSpectrum, since the result need not have the length
        // of the input. NewShortArray then brings the array back to 8 elements for the next pass.
        QTest::newRow("statistics and a power spectrum read by element")
            << "short a[8]; s = 0;\n"
               "for (i = 0; i < 3; i++) { FillArray(a, i, 1); s = s + sd(a) + mean(a, 2, 5); PowerSpectrum(a); n = arraysize(a);\n"
               "  for (j = 0; j < n; j++) s = s + a[j] / 1000; NewShortArray(a, 8); }\n"
               "s\narraysize(a)\n";
        // The name a stands for a double array, then a short one after pass 1, then a bool array
        // of two elements after pass 2. In the last pass the inner loop still counts up to j = 2.
        QTest::newRow("an array made a different kind inside the loop")
            << "double a[3]; s = 0;\n"
               "for (i = 0; i < 4; i++) { for (j = 0; j < 3; j++) { a[j] = a[j] + 1.5; s = s + a[j]; } if (i == 1) NewShortArray(a, 3); if (i == 2) NewBoolArray(a, 2); }\n"
               "s\na[1]\n";
        // Without a GUI no dialog shows: a choice reads as the left-hand answer,
        // a radio list without Cancel as rejected.
        QTest::newRow("dialogs that change a variable's kind in a loop")
            << "int a[3]; int n; s = 0; c = 2.5; n = 4;\n"
               "for (i = 0; i < 4; i++) { VariableRadioDialogNoCancel(\"t\", \"n\", n, true); ChoiceDialog(\"p\", \"l\", \"r\", c);\n"
               "  for (j = 0; j < 3; j++) { a[j] = a[j] + j + n; s = s + a[j]; } if (c) s = s + 100; }\n"
               "s\nc\nn\n";
        // The variable b does not exist until GetByte sets it in the first pass, and v is changed
        // by SetBit in each pass before being used as a fill value.
        QTest::newRow("bits and fills in a loop")
            << "int a[4]; v = 0;\n"
               "for (i = 1; i <= 8; i++) { SetBit(v, i * 3, 1); FillArray(a, v, i); GetByte(v, 2, b); for (j = 0; j < 4; j++) a[0] = a[0] + b + a[j]; }\n"
               "v\na[0]\nb\n";
        // Nothing restores the 12 elements, so each shortening by DecimateArray carries over into
        // the next pass. The inner loop takes its limit from arraysize each time.
        QTest::newRow("filters and a shortening decimation read by element")
            << "short a[12]; s = 0;\n"
               "for (i = 0; i < 3; i++) { FillArray(a, i * 7, 3); GaussianFilter(a, 0.25, 1); MedianFilter(a, 3); DecimateArray(a, 0, 2, i == 1);\n"
               "  n = arraysize(a); for (j = 0; j < n; j++) s = s + a[j] * (j + 1); }\n"
               "s\na[1]\narraysize(a)\n";
        // The process id in the file name keeps test processes that run at the same time apart.
        // Both paths use the same name one after the other, which works because the program
        // creates the file at its start and deletes it at its end.
        QTest::newRow("binary reads that resize the array a loop reads")
            << QStringLiteral(
                   "double w[4]; short a[1]; s = 0;\nf = \"%1\";\nCreateBinary(f);\nr = OpenBinaryWrite(f);\np = 0;\n"
                   "w[0] = 1; w[1] = -2.5; w[2] = 300; w[3] = 4;\nWriteBinary(r, p, 32, 10, w);\n"
                   "for (i = 0; i < 5; i++) { p = 0; ReadBinary(r, p, 8 * (i + 1), 10, a); "
                   "n = arraysize(a); for (j = 0; j < n; j++) s = s + a[j] * (j + 1); }\n"
                   "CloseBinary(r);\nDeleteFile(f);\ns\narraysize(a)\np\n")
                   .arg(QDir::temp().filePath(
                       QStringLiteral("compiled-%1.bin").arg(QCoreApplication::applicationPid())));
        // The last value goes 1.7, 2.7, 4.7, 7.7, so h, declared with a single element, has to
        // gain bins while the loop is reading it.
        QTest::newRow("histogram grown in a loop, read by element")
            << "double v[3]; int h[1]; s = 0;\nv[0] = 0.5; v[1] = 1.5; v[2] = 1.7;\n"
               "for (i = 0; i < 4; i++) { v[2] = v[2] + i; BinList(v, 0, 1, false, h); for (j = 0; j < i + 2; j++) s = s + h[j] * (j + 1); }\n"
               "s\nh[5]\n";
        // Without a window manager there are no windows: counts and tests, then the error.
        QTest::newRow("window counts and tests, then a text window that is not there")
            << "double a[4]; n = 0;\n"
               "for (i = 0; i < 3; i++) { n = n + NWindows() + 1; if (IsATextWindow(i)) n = -1; for (j = 0; j < 4; j++) a[j] = a[j] + n * j; }\n"
               "s = 0;\nfor (j = 0; j < 400; j++) s = s + a[3] - a[1];\nn\ns\n"
               "for (i = 0; i < 3; i++) { e = EndOfFile(i); }\ne\n";
    }

    void loopsMatchTheTokenPath()
    {
        QFETCH(QString, program);
        compareRuns({ program });
    }

    // A text run between two statements of a loop, as a delayed execution
    // runs, changes what the loop's names stand for.
    void namesChangedWhileALoopRuns_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("poll");
        QTest::addColumn<QString>("script");
        // The script removes x between two passes, so the next read of x has to fail on both
        // paths. A value remembered from the earlier passes would let the compiled loop carry on.
        QTest::newRow("unload of a name the loop reads")
            << "x = 1; s = 0;\nfor (i = 0; i < 10; i++) s = s + x;\ns\n" << 8 << "unload(x);";
        // With w gone, the globals behind it move down one slot. A loop that kept the slot numbers
        // of s and x would then read its neighbours.
        QTest::newRow("unload of an earlier global moves the names")
            << "w = 5; x = 1; s = 0;\nfor (i = 0; i < 10; i++) s = s + x;\ns\n" << 8 << "unload(w);";
        // The branch that reads q is not taken before i = 7, and q is declared well before that.
        // Passes 7, 8 and 9 then add 5 each, giving s = 15.
        QTest::newRow("name declared in the middle of a loop")
            << "s = 0;\nfor (i = 0; i < 10; i++) if (i > 6) s = s + q;\ns\n" << 6 << "double q; q = 5;";
        // The name survives but its kind changes, so checking only that x still exists would not
        // be enough.
        QTest::newRow("redeclared as an array")
            << "x = 1; s = 0;\nfor (i = 0; i < 10; i++) s = s + x;\ns\n" << 6 << "double x[3];";
        QTest::newRow("value changed by a script")
            << "x = 1; s = 0;\nfor (i = 0; i < 10; i++) s = s + x;\ns\n" << 7 << "x = 100;";
        // The redeclaration leaves three elements while the loops count to ten, so a later index
        // falls outside the new array.
        QTest::newRow("array resized by a script")
            << "double a[10]; s = 0;\nfor (i = 0; i < 10; i++) a[i] = i;\nfor (i = 0; i < 10; i++) s = s + a[i];\ns\n"
            << 24 << "double a[3];";
        // The declaration arrives while p is running, so the x that the loop has resolved may no
        // longer be the variable the name stands for.
        QTest::newRow("local declared by a script inside a procedure's loop")
            << "x = 1;\nvoid p() { s = 0; for (i = 0; i < 10; i++) s = s + x; s }\np();\n" << 8 << "double x; x = 50;";
        // Here the loop's own condition and step lose their variable, not just its body.
        QTest::newRow("the loop variable is unloaded")
            << "for (i = 0; i < 10; i++) s = i;\n" << 5 << "unload(i);";
    }

    void namesChangedWhileALoopRuns()
    {
        QFETCH(QString, program);
        QFETCH(int, poll);
        QFETCH(QString, script);
        compareRuns({ program }, poll, script);
    }

    // Function bodies run compiled, with the calls they make from their
    // expressions; a script may run at one poll, as a delayed execution does.
    void functionsMatchTheTokenPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("poll");
        QTest::addColumn<QString>("script");
        // Defined once and reused by the rows that need a recursion with two calls in one return.
        // fib(10) is 55 and fib(15) is 610.
        const QString fib = "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n";
        QTest::newRow("recursion") << fib + "fib(15)\nr = fib(10); r\n" << -1 << "";
        // The parameter n is read after the inner call has returned, so each level needs its own.
        // The values go 0, 1, 4, 11, 26, 57 and 120 for f(6).
        QTest::newRow("locals read after the recursive call")
            << "double f(double n) { if (n > 0) return f(n - 1) * 2 + n; return 0; }\nf(6)\n" << -1 << "";
        // Neither s nor j is declared in the body, so they are globals shared by all calls. The
        // last line prints 1, left behind by sumTo(1, 1).
        QTest::newRow("two parameters and a loop in the body")
            << "double sumTo(double x, double k) { s = 0; for (j = 0; j < k; j++) s = s + x; return s; }\n"
               "sumTo(1.5, 4)\nsumTo(2, 3) + sumTo(1, 1)\ns\n"
            << -1 << "";
        QTest::newRow("result kinds")
            << "bool big(double x) { return x > 2; }\ndouble half(int k) { return k * 0.5; }\n"
               "int near(double x) { return x + 0.5; }\nbig(3)\nhalf(3)\nnear(2.2)\nnear(-2.7)\n"
            << -1 << "";
        // The loop runs from i = 0 to 7, as 8 * 8 exceeds 50. Indexes such as 49 / 10 are not
        // whole, so both paths must turn them into the same element.
        QTest::newRow("calls in conditions, indexes and loops")
            << "double sq(double x) { return x * x; }\ndouble a[10];\n"
               "for (i = 0; sq(i) < 50; i++) a[sq(i) / 10] = sq(i) + a[i];\na[4]\ni\n"
            << -1 << "";
        // A plain variable is passed by reference, so inc changes y itself: 2, 3, then 4, with z
        // equal to it each time.
        QTest::newRow("argument passed by reference")
            << "double inc(double x) { x = x + 1; return x; }\ny = 1;\nfor (i = 0; i < 3; i++) z = inc(y);\ny\nz\n"
            << -1 << "";
        // The second call returns before its assignment, so q keeps 0.5.
        QTest::newRow("procedure that returns early")
            << "void p(double x) { if (x > 1) return; q = x; }\np(0.5);\np(3);\nq\n" << -1 << "";
        // The body has no return; assigning to h sets the result, as Pascal functions do. The sum
        // is 8 + 2 = 10.
        QTest::newRow("result assigned to the function's name")
            << "double h(double x) { h = x * 2; }\nh(4) + h(1)\n" << -1 << "";
        // The division 1 / 0 happens at the fourth level, with three callers waiting in the middle
        // of their expressions.
        QTest::newRow("divide by zero deep in the recursion")
            << "double g(double n) { if (n < 1) return 1 / n; return g(n - 1) + 1; }\ng(3)\n" << -1 << "";
        // At i = 2 the divisor n - 2 is zero, after one(n) has already been called twice. The
        // assignment to t must not take place, so t keeps 1 - 1 = 0 from i = 1.
        QTest::newRow("error after a call in the same expression")
            << "double one(double x) { return 1; }\ndouble k(double n) { return one(n) + one(n) / (n - 2); }\n"
               "for (i = 0; i < 4; i++) t = k(i);\nt\n"
            << -1 << "";
        // The sum of 4000000000 is beyond a 32-bit integer, and the result has to wrap alike on
        // both paths.
        QTest::newRow("integer result that wraps")
            << "int twice(int n) { return n + n; }\nint k; k = 2000000000;\ntwice(k)\n" << -1 << "";
        // Adding g2 during the recursion can change where globals are kept, and g changes its
        // value at the same time. The additions still waiting on the way back have to read g
        // afresh.
        QTest::newRow("global declared between two calls of one expression")
            << "g = 1;\ndouble t(double n) { if (n < 1) return g; return t(n - 1) + g; }\nr = t(4);\nr\n"
            << 4 << "double g2; g = 10;";
        // The unload of w shifts g to another slot while several calls of t are waiting to add it.
        QTest::newRow("global unloaded between two calls of one expression")
            << "w = 3; g = 1;\ndouble t(double n) { if (n < 1) return g; return t(n - 1) + g; }\nr = t(4);\nr\n"
            << 5 << "unload(w);";
        QTest::newRow("read name unloaded inside the recursion")
            << "g = 1;\ndouble t(double n) { if (n < 1) return 0; return t(n - 1) + g; }\nr = t(4);\n"
            << 5 << "unload(g);";
        // The recursion first goes down to v(0), and u is called on the way back up. Calls made
        // before the script ran give n and the later ones give 100.
        QTest::newRow("function defined again by a script")
            << "double u(double n) { return n; }\ndouble v(double n) { if (n < 1) return 0; return v(n - 1) + u(n); }\n"
               "v(5)\n"
            << 6 << "double u(double n) { return 100; }";
        // The first f(3) gives 12 without any script. The poll falls into the longer f(30), and
        // the body of g must stay usable for a call that is still running it.
        QTest::newRow("function unloaded while a typed call runs it")
            << "double h(double n) { return n; }\ndouble g(double n) { return h(n) * 2; }\n"
               "double f(double n) { if (n < 1) return 0; return f(n - 1) + g(n); }\nf(3)\ns = f(30);\ns\n"
            << 60 << "unload(g);";
        // For i above 0 the result is 2 * (i - 1) + 1, so r would end at 9 without the script.
        const QString inner = "double g(double n) { if (n > 0) n = n - 1; return n * 2; }\n"
                              "double f(double n) { return g(n) + 1; }\nfor (i = 0; i < 6; i++) r = f(i);\nr\n";
        // The three polls put the unload at different statements of the nested calls. The number
        // goes into the row name so that the rows can be told apart.
        for (const int poll : { 2, 6, 10 })
            QTest::addRow("function unloaded at poll %d, inside a call of a typed body", poll)
                << inner << poll << "unload(g);";
        // The loop is the first to call sq, so the call meets a function that has not run before.
        // The sum is 0 + 1 + 4 + 9 = 14.
        QTest::newRow("first call before the function has a plan")
            << "double sq(double x) { return x * x; }\ns = 0;\nfor (i = 0; i < 4; i++) s = s + sq(i);\ns\n"
            << -1 << "";
        // Arguments contain calls of the same functions, so an inner call must not disturb
        // arguments already worked out for the outer one. The last pass gives 4 + 10 + 16 = 30.
        QTest::newRow("nested calls in arguments")
            << "double sq(double x) { return x * x; }\ndouble add(double a, double b) { return a + b; }\n"
               "for (i = 0; i < 3; i++) r = add(sq(i), add(sq(i + 1), 1)) + sq(sq(2));\nr\n"
            << -1 << "";
        // Since f counts its calls in c, the printed number shows which operands were evaluated,
        // and not only whether the conditions came out right.
        QTest::newRow("calls on both sides of and, or and not")
            << "c = 0;\nbool f(double k) { c = c + 1; return k > 1; }\n"
               "for (i = 0; i < 4; i++) { if (i > 1 and f(i)) t = 1; if (f(i) or i > 1) u = 1; if (not f(i)) w = 1; }\n"
               "c\n"
            << -1 << "";
        // Each function returns an expression of another kind than it declares. The arguments of
        // rn make -0.5, -1.5 and -2.5, so halves are rounded here as well.
        QTest::newRow("result kinds converted by return")
            << "int ri(double x) { return x > 1; }\nbool rb(double x) { return x; }\ndouble rd(int k) { return k > 1; }\n"
               "int rn(double x) { return -x; }\nfor (i = 0; i < 3; i++) { a = ri(i); b = rb(i - 1); d = rd(i); e = rn(i + 0.5); }\n"
               "a\nb\nd\ne\n"
            << -1 << "";
        // The result of word is also stored in the global t from inside another function, so the
        // text has to outlive the call that made it.
        QTest::newRow("string result")
            << "string word(double k) { if (k > 1) return \"big\"; return \"small\"; }\n"
               "double len(double k) { t = word(k); return k; }\nfor (i = 0; i < 3; i++) { w = word(i); r = len(i); }\nw\nt\nr\n"
            << -1 << "";
        // At i = 0 the product is 0 and fits; from i = 1 on it is 1e10 or more and does not fit
        // into the integer result.
        QTest::newRow("integer result out of range")
            << "int big(double x) { return x * 1e10; }\nfor (i = 0; i < 3; i++) r = big(i);\nr\n" << -1 << "";
        QTest::newRow("return of a string from a number function")
            << "double s(double x) { return \"a\"; }\nfor (i = 0; i < 2; i++) r = s(i);\n" << -1 << "";
        // One correct call comes first, so the argument count has to be checked for each call and
        // not only when the function is first met.
        QTest::newRow("wrong number of arguments")
            << "double two(double a, double b) { return a + b; }\nr = two(1, 2);\nfor (i = 0; i < 2; i++) r = two(i);\n"
            << -1 << "";
        // The variable y ends at 3 because it is passed by reference. Printing a[2] shows whether
        // both paths treat an element as argument in the same way.
        QTest::newRow("argument that is an element and one by reference")
            << "double inc(double x) { x = x + 1; return x; }\ndouble a[3]; y = 0;\n"
               "for (i = 0; i < 3; i++) { z = inc(a[i]) + inc(y); }\na[2]\ny\nz\n"
            << -1 << "";
        // The break leaves the loop once j exceeds n, and j = 1 is skipped by continue. At i = 2
        // the call g(2) reaches exit while the sum is only half evaluated.
        QTest::newRow("break, continue and exit in a body")
            << "double f(double n) { s = 0; for (j = 0; j < 10; j++) { if (j > n) break; if (j == 1) continue; s = s + j; } return s; }\n"
               "double g(double n) { if (n > 1) exit; return n; }\n"
               "for (i = 0; i < 4; i++) r = f(i) + g(i);\nr\ni\n"
            << -1 << "";
        // The number g becomes an array in the first call and is made again with n + 2 elements in
        // each later one. The last call stores 4 in g[2] and returns 4 + 4 = 8.
        QTest::newRow("NewDoubleArray turns a global real into an array")
            << "g = 1;\ndouble f(double n) { NewDoubleArray(g, n + 2); g[n] = n * 2; return g[n] + arraysize(g); }\n"
               "for (i = 0; i < 3; i++) r = f(i);\nr\ng[2]\n"
            << -1 << "";
        // The same body reads g as a real in its first statement and as a boolean after the
        // dialog. Work prepared for a real g is out of date both for the rest of this call and for
        // the next one.
        QTest::newRow("ChoiceDialog turns a global real into a boolean inside a body")
            << "g = 3;\ndouble f(double n) { double t; t = g + n; ChoiceDialog(\"p\", \"l\", \"r\", g); for (j = 0; j < 2; j++) t = t + g; return t; }\n"
               "for (i = 0; i < 3; i++) r = f(i);\nr\ng\n"
            << -1 << "";
        // The results o1 and o2 are declared with one element and read at 18 to 20 and above, so
        // the built-in has to resize them while the body runs.
        QTest::newRow("EventDetection inside a function body")
            << "double d[40]; double t[4]; double o1[1]; double o2[1];\nFillArray(t, 1, 1);\n"
               "for (i = 0; i < 40; i++) d[i] = i * 0.1;\nd[20] = 5;\n"
               "double f(double k) { EventDetection(d, t, o1, o2); for (j = 0; j < 4; j++) t[j] = t[j] * 1.5 - j; return o1[k] + o2[k]; }\n"
               "for (i = 0; i < 3; i++) r = f(i + 18);\ns = 0;\nfor (i = 0; i < 40; i++) s = s + o1[i] * i;\nr\ns\no1[21]\n"
            << -1 << "";
        // FitLine creates b, c and r as globals in the first call, while the local m lives only as
        // long as that call.
        QTest::newRow("FitLine and max inside a body")
            << "double x[4]; double y[4];\nFillArray(x, 1, 1);\n"
               "double f(double k) { double m; FillArray(y, k, k); FitLine(x, y, b, c, r); m = max(y); return b + c + r + m; }\n"
               "for (i = 0; i < 3; i++) t = f(i + 1);\nt\nb\nc\n"
            << -1 << "";
        // The assignment replaces c with an array whose length follows k, from 1 up to 3 elements,
        // so the loop after it must not use the previous array.
        QTest::newRow("CopyArray assigned inside a body, then read by element")
            << "double a[5];\nFillArray(a, 1, 1);\n"
               "double f(double k) { double s; c = CopyArray(a, 1, k); s = 0; for (j = 0; j < k; j++) s = s + c[j]; SortArray(c, 0); return s + c[0]; }\n"
               "for (i = 1; i < 4; i++) t = f(i);\nt\narraysize(c)\n"
            << -1 << "";
        // The function is called by the built-in and not by a statement of the program. Its lowest
        // point is at x = 3, so r comes to 3000.
        QTest::newRow("Minimize of a function whose body runs typed")
            << "double f(double x) { double t; t = x - 3; for (j = 0; j < 2; j++) t = t * 1; return t * t + 1; }\n"
               "for (i = 0; i < 2; i++) { x = 1 + i; Minimize 1e-10 f(x); r = round(x * 1000); }\nr\n"
            << -1 << "";
        // The program writes 7 first, so it does not depend on what the store held before. Each
        // call puts keep back to 7 and adds n, and the last pass gives 9 + 9 = 18.
        QTest::newRow("preferences read into a global inside a body")
            << "keep = 7;\nWriteToPreferences(keep);\nkeep = 0;\n"
               "double f(double n) { ReadFromPreferences(keep); keep = keep + n; return keep; }\n"
               "for (i = 0; i < 3; i++) r = f(i) + keep;\nr\nkeep\n"
            << -1 << "";
        QTest::newRow("procedure called from a loop")
            << "void p(double x) { q = q + x; }\nq = 0;\nfor (i = 0; i < 5; i++) p(i);\nq\n" << -1 << "";
        QTest::newRow("procedure called from a function body")
            << "void p(double x) { q = q + x; }\ndouble f(double x) { p(x); return q; }\nq = 0;\n"
               "for (i = 0; i < 3; i++) r = f(i);\nr\n"
            << -1 << "";
        // Unlike the undeclared t in other rows, this one belongs to its call. Every level
        // therefore keeps its own sum, and f(2) is 4 + 2 + 0 = 6.
        QTest::newRow("function with a local declaration")
            << "double f(double n) { double t; t = n * 2; if (n > 0) t = t + f(n - 1); return t; }\n"
               "for (i = 0; i < 3; i++) r = f(i);\nr\n"
            << -1 << "";
        QTest::newRow("undefined name inside the callee")
            << "double f(double n) { return n + nothing; }\nfor (i = 0; i < 3; i++) r = f(i);\n" << -1 << "";
        // At i = 1 the callee sets t to 1 and then divides by zero. The change to t stays, while r
        // keeps the 1 from the pass before.
        QTest::newRow("error in the second statement of the callee")
            << "double f(double n) { t = n; return t / (n - 1); }\nfor (i = 0; i < 3; i++) r = 1 + f(i);\nt\n"
            << -1 << "";
        QTest::newRow("deep recursion that stops")
            << "double d(double n) { if (n < 1) return 0; return d(n - 1) + 1; }\nfor (i = 0; i < 2; i++) r = d(200);\nr\n"
            << -1 << "";
        QTest::newRow("global made by a script inside the callee")
            << "double f(double n) { t = n; s = t * 2; return s + 1; }\nfor (i = 0; i < 4; i++) r = f(i) + f(i + 1);\nr\nnw\n"
            << 7 << "nw = 4;";
        // The script stores t + 4, so nw records how far the nested calls had come when it ran.
        // Both paths have to be at the same statement by then.
        QTest::newRow("global made by a script inside a callee called from a body")
            << "double f(double n) { t = n; s = t * 2; return s + 1; }\ndouble g(double n) { q = f(n) + f(n + 1) + t; return q; }\n"
               "for (i = 0; i < 4; i++) r = g(i) + t;\nr\nnw\n"
            << 12 << "nw = t + 4;";
        // The script enters f again while a call of f is in progress. The interrupted call must
        // keep its own n, although t and s now hold the values of f(10).
        QTest::newRow("function called by a script at a poll inside the callee")
            << "double f(double n) { t = n; s = t * 2; return s + 1; }\nfor (i = 0; i < 4; i++) r = f(i) + f(i + 1);\nr\nk\n"
            << 4 << "k = f(10);";
        // The statement t = 99 stands behind a return that is always taken for these arguments, so
        // it would show a run that slips past the return after the script.
        QTest::newRow("function called by a script at the poll of a return")
            << "double f(double n) { if (n >= 0) return n + 1; t = 99; return 0; }\nr = f(1);\nr = f(2);\nr\nt\nk\n"
            << 5 << "k = f(10);";
        // The script brings a loop of its own, which ends with k = 3 and j = 3, and the value
        // being returned must not be lost meanwhile.
        QTest::newRow("loop run by a script at the poll of a return")
            << "double f(double n) { if (n >= 0) return n + 1; return 0; }\nr = f(1);\nr = f(2);\nr\nk\nj\n"
            << 3 << "k = 0; for (j = 0; j < 3; j++) k = k + j;";
        QTest::newRow("function of no arguments")
            << "double two() { return 2; }\ns = 0;\nfor (i = 0; i < 3; i++) s = s + two() * two();\ns\n" << -1 << "";
        // The return leaves a while inside a for at once. For n = 15 this happens at j = 4 and k =
        // 4, and both globals have to show exactly that.
        QTest::newRow("return from inside loops")
            << "double first(double n) { for (j = 0; j < 10; j++) { k = j; while (k > 0) { if (k * j > n) return j; k--; } } return -1; }\n"
               "for (i = 0; i < 4; i++) r = first(i * 5);\nr\nj\nk\n"
            << -1 << "";
        // The inner call assigns made first and the outer one last, so made ends at 2. The caller
        // reads it to the right of the call that creates it, which gives 3 + 2 = 5.
        QTest::newRow("callee creates a global")
            << "double f(double n) { if (n > 0) t = f(n - 1); made = n; return n + 1; }\nfor (i = 0; i < 3; i++) r = f(i) + made;\nr\nmade\n"
            << -1 << "";
        QTest::newRow("running function unloaded by a script")
            << "double f(double n) { t = n; s = t * 2; return s + 1; }\nfor (i = 0; i < 4; i++) r = f(i) + f(i + 1);\nr\n"
            << 7 << "unload(f);";
        QTest::newRow("exit run by a script inside the callee")
            << "double f(double n) { t = n; s = t * 2; return s + 1; }\nfor (i = 0; i < 4; i++) r = f(i) + f(i + 1);\nr\n"
            << 9 << "exit;";
        // The value of u(i) has been taken when the script removes u, so that sum can still
        // finish. The name is missing only when u is called again.
        QTest::newRow("function unloaded after its call in the same expression")
            << "double u(double n) { return n; }\ndouble v(double n) { t = n; return 1; }\nfor (i = 0; i < 3; i++) r = u(i) + v(i);\nr\nt\n"
            << 5 << "unload(u);";
        // The text given to Execute is read while the body runs and sees its parameter n. The last
        // pass has t = 6, f = 8 and r = 12.
        QTest::newRow("Execute inside bodies")
            << "double g(double n) { return n * 2; }\n"
               "double f(double n) { Execute(\"t = g(n) + n\"); return t + g(1); }\n"
               "for (i = 0; i < 3; i++) r = f(i) + g(i);\nr\nt\n"
            << -1 << "";
        QTest::newRow("integer and bool arguments")
            << "int half(int k) { return k / 2; }\nbool flip(bool b) { return not b; }\nint k; k = 7;\n"
               "h = 0; g = 0; f = false;\nfor (i = 0; i < 3; i++) { h = half(k + i); f = flip(i > 0); g = half(k * 1.5); }\nh\nf\ng\n"
            << -1 << "";
        // The call stands between finding the target a[i] and reading the operand a[i], so the
        // array can vanish after the statement has begun.
        QTest::newRow("caller's array unloaded by a script inside the callee")
            << "double f(double n) { t = n; s = n; return 1; }\ndouble a[4];\nfor (i = 0; i < 4; i++) a[i] = f(i) + a[i];\n"
               "a[3]\n"
            << 5 << "unload(a);";
        // Removing w moves x to another slot during the call, yet the result has to be stored in
        // x.
        QTest::newRow("caller's global unloaded by a script inside the callee")
            << "w = 1; x = 2;\ndouble f(double n) { t = n; s = n; return 1; }\nfor (i = 0; i < 4; i++) x = f(i) + x;\nx\n"
            << 5 << "unload(w);";
        // The callee changes x while x += is under way, so the result depends on when the old
        // value is read. Both paths must choose the same moment.
        QTest::newRow("compound assignment with a call")
            << "double f(double n) { x = x + 10; return n; }\nx = 1;\nfor (i = 0; i < 3; i++) x += f(i);\nx\n" << -1 << "";
        // Shared by several rows below. For f(1, 2) the steps are k = 3, x = 5 and g = 5, then k
        // goes back to 2 and the result is 7. The global g is changed in the middle of the body,
        // so values held for speed must be written back before a script can look at them.
        const QString mixed = "g = 0;\n"
                              "double f(double x, int k) { k++; x = x * 2 + k; g = g + x; "
                              "if (x > 10) { if (k > 3) return x; else { g--; return -x; } } "
                              "else if (x < 0) return 0; k = k - 1; return k + x; }\n";
        QTest::newRow("typed body: parameters, globals, steps and nested branches")
            << "int n;\n" + mixed
                + "double pick(bool b, double x) { if (b) return x; return -x; }\nn = 2;\ns = 0;\n"
                  "for (i = -3; i < 6; i++) s = s + f(i + 1, n + n) + f(n + n, i * 0.75) + pick(i > 2, i + 1);\ns\ng\n"
            << -1 << "";
        QTest::newRow("typed body: a global it reads changed by a script")
            << mixed + "s = 0;\nfor (i = 0; i < 6; i++) s = s + f(i + 1, 2);\ns\ng\n" << 9 << "g = 1000;";
        QTest::newRow("typed body: a global declared by a script")
            << mixed + "s = 0;\nfor (i = 0; i < 6; i++) s = s + f(i + 1, 2);\ns\ng\nq\n" << 9 << "double q; q = 3; g = -5;";
        // The names x and k are the parameters of f, so a script that runs during a call can
        // change what that call computes next.
        QTest::newRow("typed body: a parameter changed by a script")
            << mixed + "s = 0;\nfor (i = 0; i < 6; i++) s = s + f(i + 1, 2);\ns\ng\n" << 8 << "x = 50; k = 7;";
        QTest::newRow("typed body: its global unloaded by a script")
            << mixed + "s = 0;\nfor (i = 0; i < 6; i++) s = s + f(i + 1, 2);\ns\n" << 9 << "unload(g);";
        // The poll lies inside the recursion, where one return needs fib twice, so the second call
        // can find the name gone. The next row gives the name a new body instead.
        QTest::newRow("typed body: the callee unloaded between two calls of a return")
            << fib + "s = 0;\nfor (i = 0; i < 3; i++) s = s + fib(i + 4);\ns\n" << 30 << "unload(fib);";
        QTest::newRow("typed body: the callee defined again between two calls")
            << fib + "s = 0;\nfor (i = 0; i < 3; i++) s = s + fib(i + 4);\ns\n" << 30
            << "int fib(int n) { return 1; }";
        // The condition holds for n = 3, 4 and 5, where n is above 2 and n - 3 is not. The sum is
        // 10.5 from the loops plus 3, so s is 13.5, and t ends at 3.
        QTest::newRow("typed body: calls of bool results in conditions and loops in the body")
            << "bool big(double x) { return x > 2; }\n"
               "double c(double n) { t = 0; if (big(n) and not big(n - 3)) t = 1; for (j = 0; j < n; j++) t = t + 0.5; return t; }\n"
               "s = 0;\nfor (i = 0; i < 7; i++) s = s + c(i);\ns\nt\n"
            << -1 << "";
        // A sum prepared for two doubles suddenly gets a string from u, so the kind of each result
        // has to be checked when it arrives.
        QTest::newRow("typed body: a result of another kind from a redefined callee")
            << "double u(double n) { return n; }\ndouble v(double n) { return u(n) + u(n + 1); }\n"
               "s = 0;\nfor (i = 0; i < 4; i++) s = s + v(i);\ns\n"
            << 7 << "string u(double n) { return \"x\"; }";
        // The initialisers run from left to right: x = 1 + 1 = 2, then g is declared again with
        // 10, and y = 2 + 10 = 12. The loop afterwards gives 11 + 12 + 13 = 36.
        QTest::newRow("typed body: a global declared again between two calls of one declaration")
            << "double f(double n) { return n + g; }\ndouble g = 1;\ndouble x = f(1), g = 10, y = f(2);\n"
               "s = 0;\nfor (i = 0; i < 3; i++) s = s + f(i + 1);\nx\ny\ns\n"
            << -1 << "";
        QTest::newRow("kinetic model run inside a function body")
            << "double o[2], g[2], e[2], kf[1], kb[1], cmd[3], out[3], rec[6]; int fr[1], tt[1];\n"
               "NewIntArray(q1, 0); NewIntArray(q2, 0); NewIntArray(q3, 0); NewDoubleArray(q4, 0); NewDoubleArray(q5, 0);\n"
               "NewDoubleArray(q6, 0); NewDoubleArray(q7, 0); NewIntArray(q8, 0); NewIntArray(q9, 0); NewDoubleArray(q10, 0);\n"
               "NewDoubleArray(q11, 0); NewIntArray(q12, 0); NewIntArray(q13, 0); NewIntArray(q14, 0); NewIntArray(q15, 0);\n"
               "NewBoolArray(q16, 0); NewDoubleArray(q17, 0);\n"
               "o[0] = 1; g[1] = 1e-9; tt[0] = 1; kf[0] = 300; kb[0] = 100; SetArray(cmd, -0.06);\n"
               "double sim(double v) { SetArray(cmd, v); run_kineticmodel(o, g, e, fr, tt, kf, kb, q1, q2, q3, q4, q5, q6, q7, q8, q9, q10, q11, "
               "q12, q13, q14, q15, q16, 1e-4, 2, false, true, 0, cmd, q17, out, rec);\n"
               "  t = 0; for (j = 0; j < 3; j++) t = t + out[j] * 1e12 + rec[j + 3]; return t; }\n"
               "s = 0;\nfor (i = 0; i < 3; i++) s = s + sim(i * 0.01 - 0.07);\ns\no[1]\n"
            << -1 << "";
        // The step in the callee and the i++ of the loop both count, so i goes 0, 2, 4, 6 and
        // there are three passes.
        QTest::newRow("function that writes the caller's loop variable")
            << "double f(double n) { i = i + 1; return n; }\ns = 0;\nfor (i = 0; i < 6; i++) s = s + f(i);\ns\ni\n"
            << -1 << "";
        QTest::newRow("text-window built-ins in the body")
            << "double f(double k) { s = 0; for (j = 0; j < 4; j++) s = s + j * k; if (IsATextWindow(k)) s = -1; return s + NWindows(); }\n"
               "f(1)\nf(2)\ndouble g(double k) { return TextLength(k); }\ng(1)\n"
            << -1 << "";
    }

    void functionsMatchTheTokenPath()
    {
        QFETCH(QString, program);
        QFETCH(int, poll);
        QFETCH(QString, script);
        compareRuns({ program }, poll, script);
    }

    // Recursion without end stops with the same report on both paths, but
    // for one known difference: the "<<" ">>" marker stands where the native
    // stack ran out. Compiled calls use less of it per level and hand the last
    // levels to the token reader, which then runs out at another token of the
    // statement. So each report must mark one token, and the reports must be
    // the same with the marker taken out.
    void endlessRecursionStops_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("from a statement") << "double d(double n) { return d(n + 1) + 1; }\nd(0)\n";
        QTest::newRow("from a loop") << "double d(double n) { t = n; return d(n + 1) + 1; }\nfor (i = 0; i < 2; i++) r = d(i);\nr\n";
    }

    void endlessRecursionStops()
    {
        QFETCH(QString, program);
        Macro tokenMacro;
        const Outcome expected = runProgram(tokenMacro, { program }, false);
        Macro compiledMacro;
        const Outcome got = runProgram(compiledMacro, { program }, true);
        // Two empty outputs would pass all comparisons, so the error report has to be there first.
        QVERIFY(!expected.output.isEmpty());
        QCOMPARE(got.code, expected.code);
        // Each report must hold exactly one opening and one closing marker in that order,
        // otherwise removing them below could hide a real difference.
        for (const QString &output : { expected.output, got.output }) {
            QCOMPARE(output.count(QLatin1String("<<")), 1);
            QCOMPARE(output.count(QLatin1String(">>")), 1);
            QVERIFY(output.indexOf(QLatin1String("<<")) < output.indexOf(QLatin1String(">>")));
        }
        // The text is taken by value, so the recorded outputs keep their markers.
        const auto unmarked = [](QString text) { return text.remove(QLatin1String("<<")).remove(QLatin1String(">>")); };
        QCOMPARE(unmarked(got.output), unmarked(expected.output));
    }

    // A procedure defined again between two runs, as a program loaded from
    // the Program menu does, runs its new text.
    void procedureRedefinedBetweenRuns()
    {
        // The three texts run on one interpreter. The second replaces p, and the third calls it
        // without a definition of its own.
        const QStringList texts {
            "void p() { s = 0; for (i = 0; i < 4; i++) s = s + i; s }\np();\n",
            "void p() { s = 1; for (i = 0; i < 4; i++) s = s * 2; s }\np();\n",
            "p();\n",
        };
        compareRuns(texts);
        Macro macro;
        // The runs write 6, 16 and 16. A loop kept from the old p would repeat the 6, which
        // comparing the two paths alone does not pin down to a fixed text.
        QCOMPARE(runProgram(macro, texts, true).output, QStringLiteral("61616"));
    }

    // Names the extension handles keep going through its hooks inside loops.
    void extensionHooksInsideLoops_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("tallies");
        // The sum is 2 * (0 + 1 + 2 + 3) = 12.
        QTest::newRow("function") << "s = 0;\nfor (i = 0; i < 4; i++) s = s + twice(i);\ns\n" << "12" << 0;
        QTest::newRow("command") << "s = 0;\nfor (i = 0; i < 4; i++) { tally(); s = s + i; }\ns\n" << "6" << 4;
        // After one tally the counter reads 1.5, so s goes 1.5, 3, 4.5, 6 and the loop ends.
        QTest::newRow("token class")
            << "s = 0;\ntally();\nwhile (s < 5) s = s + counter;\ns\n" << "6" << 1;
    }

    void extensionHooksInsideLoops()
    {
        QFETCH(QString, program);
        QFETCH(QString, output);
        QFETCH(int, tallies);
        // A new interpreter for each path starts the tallies at zero, so a hook called twice or
        // left out shows in the count.
        for (const bool compiled : { false, true }) {
            ExtendedMacro macro;
            const Outcome o = runProgram(macro, { program }, compiled);
            QCOMPARE(o.output, output);
            QCOMPARE(macro.tallies, tallies);
        }
    }

    // Loops of numbers and real arrays run with their variables fixed; a
    // condition of another kind, or a call, keeps them on the general path.
    void typedLoopsRunWhereTheKindsAllow_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<qint64>("typed");
        QTest::newRow("sum") << "s = 0;\nfor (i = 0; i < 100; i++) s = s + i * 0.5;\n" << qint64(1);
        // The count is 5 because the inner loop runs typed once for each k, while the outer loop
        // is not counted.
        QTest::newRow("nested array updates")
            << "double a[10];\nfor (k = 0; k < 5; k++) for (j = 0; j < 10; j++) a[j] = a[j] + j;\n" << qint64(5);
        QTest::newRow("integer while") << "int n; n = 0;\nwhile (n < 7) n = n + 1;\n" << qint64(1);
        // The condition is a number and not a comparison, so the loop stays on the general path.
        QTest::newRow("condition of a C integer") << "n = 3;\nwhile (n) n = 0;\n" << qint64(0);
        QTest::newRow("a call in the body")
            << "double f(double x) { return x; }\nfor (i = 0; i < 3; i++) s = f(i);\n" << qint64(0);
    }

    void typedBodiesRunWhereTheKindsAllow_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("typed");
        QTest::newRow("recursion")
            << "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\nfor (i = 0; i < 3; i++) r = fib(6);\n"
            << true;
        QTest::newRow("string result") << "string w(double k) { return \"a\"; }\nfor (i = 0; i < 3; i++) r = w(i);\n"
                                       << false;
        // The body is numeric throughout, yet the division keeps it from running typed. The
        // element read in the next row does the same.
        QTest::newRow("division") << "double h(double k) { return k / 2; }\nfor (i = 0; i < 3; i++) r = h(i);\n"
                                  << false;
        QTest::newRow("array element read")
            << "double a[4];\ndouble e(double k) { return a[k]; }\nfor (i = 0; i < 3; i++) r = e(i);\n" << false;
    }

    void typedBodiesRunWhereTheKindsAllow()
    {
        QFETCH(QString, program);
        QFETCH(bool, typed);
        compareRuns({ program });
        // Read after compareRuns, whose compiled run raises the same counter.
        const qint64 before = CompiledStatements::typedBodyRuns;
        Macro macro;
        runProgram(macro, { program }, true);
        // Only whether the count grew is tested, not by how much.
        QCOMPARE(CompiledStatements::typedBodyRuns > before, typed);
    }

    void typedLoopsRunWhereTheKindsAllow()
    {
        QFETCH(QString, program);
        QFETCH(qint64, typed);
        // The last argument drops the demand for compiled statements, as this test has its own
        // measure in typedLoopRuns.
        compareRuns({ program }, -1, QString(), false);
        const qint64 before = CompiledStatements::typedLoopRuns;
        Macro macro;
        runProgram(macro, { program }, true);
        QCOMPARE(CompiledStatements::typedLoopRuns - before, typed);
    }

    // A user stop during a compiled loop ends it after the statement that was running.
    // A stop request while a compiled callee runs ends the run where the
    // token path ends it, with the caller's values as they were then.
    void stopRequestInsideACallee_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("stopAt");
        const QString fib = "int fib(int n) { if (n < 2) return n; t = n; return fib(n - 1) + fib(n - 2); }\n";
        // The assignment to t between the two returns leaves a trace in a global, so the
        // comparison shows at which level the stop came.
        QTest::newRow("in a recursion") << fib + "s = 0;\nfor (i = 0; i < 5; i++) s = s + fib(i + 3);\n" << 40;
        QTest::newRow("at a return")
            << "double f(double n) { t = n; return n * 2; }\ns = 0;\nfor (i = 0; i < 5; i++) s = s + f(i) + f(i);\n" << 12;
        QTest::newRow("in a loop in the callee")
            << "double f(double n) { u = 0; for (j = 0; j < n; j++) u = u + j; return u; }\ns = 0;\n"
               "for (i = 0; i < 9; i++) s = s + f(i);\n"
            << 30;
    }

    void stopRequestInsideACallee()
    {
        QFETCH(QString, program);
        QFETCH(int, stopAt);
        Macro tokenMacro;
        const Outcome expected = runProgram(tokenMacro, { program }, false, -1, QString(), stopAt);
        Macro compiledMacro;
        const Outcome got = runProgram(compiledMacro, { program }, true, -1, QString(), stopAt);
        QCOMPARE(got.output, expected.output);
        QCOMPARE(got.polls, expected.polls);
        // Both codes are compared with Aborted itself, since two runs that were never stopped
        // would also agree with each other.
        QCOMPARE(got.code, quint16(Token::Aborted));
        QCOMPARE(expected.code, quint16(Token::Aborted));
        QVERIFY(got.compiled > 0);
        // A stop inside a callee leaves the run with calls unfinished. The number of locals on the
        // stack afterwards has to match as well.
        QCOMPARE(compiledMacro.localCount, tokenMacro.localCount);
        compareGlobals(compiledMacro, tokenMacro);
    }

    // Polls the busy state lets pass are counted off by compiled runs as by
    // the token path: spinCursor is called at the same statements, a stop
    // asked is seen at the next poll, and the run ends in the same state.
    void passingPollsMatchTheTokenPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("askAt");
        const QString sum = "s = 0;\nfor (i = 0; i < 100000; i++) s = s + i * 0.5;\n";
        const QString block = "s = 0; t = 0;\nfor (i = 0; i < 100000; i++) { s = s + i; t = t - 1; }\n";
        const QString arrays
            = "double a[10];\nfor (k = 0; k < 10000; k++) for (j = 0; j < 10; j++) a[j] = a[j] + j;\n";
        // c counts the calls and d adds it up halfway through the body, so a stop at any point of
        // the recursion leaves a telling pair of values.
        const QString fib = "c = 0; d = 0;\n"
                            "int fib(int n) { c = c + 1; if (n < 2) return n; d = d + c; return fib(n - 1) + fib(n - 2); }\n"
                            "r = fib(18);\n";
        // Seven polls pass after each call of spinCursor, the request is made at the fiftieth call
        // and the stop follows at the next one.
        QTest::newRow("loop, stopped") << sum << 7 << 50;
        QTest::newRow("loop, to its end") << sum << 7 << -1;
        QTest::newRow("loop of a block, stopped") << block << 5 << 31;
        QTest::newRow("loop of a block, to its end") << block << 6 << -1;
        QTest::newRow("nested loops, stopped") << arrays << 6 << 40;
        // This row and the two after it shift the stop by a call or change the pace, so that it
        // meets other statements of the same body.
        QTest::newRow("recursion, stopped") << fib << 3 << 400;
        QTest::newRow("recursion, stopped a poll later") << fib << 3 << 401;
        QTest::newRow("recursion, stopped at another pace") << fib << 4 << 402;
        QTest::newRow("recursion, to its end") << fib << 4 << -1;
        // Calls of typed bodies that run many polls at a time, with nothing
        // but locals, and stopped or at a depth error deep inside.
        const QString pure = "int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\nr = fib(20);\n";
        QTest::newRow("pure recursion, stopped") << pure << 500 << 5;
        QTest::newRow("pure recursion, stopped inside a call") << pure << 333 << 7;
        QTest::newRow("pure recursion, to its end") << pure << 1000 << -1;
        QTest::newRow("pure recursion, a poll asked at every call") << pure << 1 << -1;
        // The bodies differ in result and parameter kinds: h takes an integer but is handed the
        // double n. For example f(1) is 0 + 2 - 1 = 1.
        const QString mixed = "double g(double x) { return x * 2; }\nint h(int n) { if (n > 3) return 1; return n; }\n"
                              "double f(double n) { if (n < 1) return h(n); return f(n - 1) + g(n) - h(n); }\n"
                              "r = 0;\nfor (i = 0; i < 40; i++) r = r + f(i);\n";
        QTest::newRow("calls of other bodies and kinds, stopped") << mixed << 200 << 4;
        QTest::newRow("calls of other bodies and kinds, to its end") << mixed << 200 << -1;
        // As a call number -2 never matches, so no stop is asked for. It marks the row whose run
        // is ended by an error instead.
        QTest::newRow("recursion too deep")
            << "double d(double n) { return d(n + 1) + 1; }\nr = d(0);\n" << 1000 << -2;
        // Each f(i) goes down to inc(y) exactly once, so y ends at 30 if the reference still
        // reaches the global through all the levels.
        QTest::newRow("reference parameter under typed calls")
            << "y = 0;\ndouble inc(double x) { x = x + 1; return x; }\n"
               "double f(double n) { if (n < 1) return inc(y); return f(n - 1) + 1; }\n"
               "for (i = 0; i < 30; i++) r = f(i);\n"
            << 300 << -1;
    }

    void passingPollsMatchTheTokenPath()
    {
        QFETCH(QString, program);
        QFETCH(int, passes);
        QFETCH(int, askAt);
        // askAt -2: an error ends the run.
        const auto run = [&](Macro &macro, bool compiled, QString &output) {
            // Created for each run, so calls and the stop flag start afresh. It is detached from
            // the macro before the lambda returns.
            PassingBusyState busy(passes, askAt);
            macro.defaultFlavour = Flavour::C;
            macro.setBusyState(&busy);
            // The bar closes each piece of output, which lets the depth error row compare just the
            // first piece.
            const QMetaObject::Connection c = QObject::connect(&macro, &Macro::writeString,
                [&output](short, short, QString &piece) { output += piece + QLatin1Char('|'); });
            CompiledStatements::enabled = compiled;
            macro.Evaluate(program);
            CompiledStatements::enabled = true;
            QObject::disconnect(c);
            macro.setBusyState(nullptr);
            return busy.calls;
        };
        Macro tokenMacro;
        QString expectedOutput;
        const long long expected = run(tokenMacro, false, expectedOutput);
        // Taken after the token run and before the compiled one, so the growth checked below comes
        // from the compiled run alone.
        const qint64 before = CompiledStatements::compiledRuns;
        Macro compiledMacro;
        QString output;
        const long long got = run(compiledMacro, true, output);
        QVERIFY(CompiledStatements::compiledRuns > before);
        // Equal numbers of calls mean that the skipped polls were counted off alike on both paths.
        QCOMPARE(got, expected);
        // Where the native stack runs out differs between the paths: the
        // same message for the same function, in the same statement.
        if (askAt == -2)
            QCOMPARE(output.section(QLatin1Char('|'), 0, 0), expectedOutput.section(QLatin1Char('|'), 0, 0));
        else
            QCOMPARE(output, expectedOutput);
        QCOMPARE(compiledMacro.currentCode, tokenMacro.currentCode);
        // The run must end as aborted in every row that asks for a stop or runs into the error,
        // and in no row with askAt -1. This keeps a stop that comes too late from passing
        // unnoticed.
        QCOMPARE(tokenMacro.currentCode == Token::Aborted, askAt != -1);
        QCOMPARE(compiledMacro.localCount, tokenMacro.localCount);
        compareGlobals(compiledMacro, tokenMacro);
    }

    void stopRequestEndsACompiledLoop()
    {
        class StoppingBusyState : public BusyState
        {
        public:
            // Only the poll numbered 100 returns true, so a loop that ignored the answer would go
            // on polling and the count below would be higher.
            bool spinCursor() override { return ++polls == 100; }
            long long polls = 0;
        };
        Macro macro;
        macro.defaultFlavour = Flavour::C;
        StoppingBusyState busy;
        macro.setBusyState(&busy);
        // The limit is far beyond what 100 polls allow, so the loop can only end through the stop.
        macro.Evaluate(QStringLiteral("s = 0;\nfor (i = 0; i < 1000000; i++) s = s + 1;\n"));
        macro.setBusyState(nullptr);
        QCOMPARE(busy.polls, 100LL);
        QCOMPARE(macro.currentCode, quint16(Token::Aborted));
        // Slot 0 is s, the first global the program creates. Within 100 polls 49 additions are
        // complete, which fits two polls for a pass.
        QCOMPARE(macro.globalStack[0].variable.value.doubleValue, 49.0);
    }
};

// Needs no GUI application, and the programs that name dialogs or windows rely on there being
// none.
QTEST_GUILESS_MAIN(TestCompiled)
#include "tst_compiled.moc"
