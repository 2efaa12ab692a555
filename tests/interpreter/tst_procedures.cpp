// Procedures and functions: what a call leaves behind, runaway recursion, the
// loaded programs, and a call made by hand the way the general fitter makes it.
// (What calls print is pinned by the program corpus.)

#include "interpreter/Macro.h"
#include "tst_runner_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs texts on an interpreter of its own and gathers what they write.
using Runner = ProgramRunner;

// Searches from the newest entry down, so a name held twice yields the later entry. The result
// points into m.globalStack and is meant to be used at once; nullptr means that no global has the
// name.
const StackRecord *globalNamed(Macro &m, const char *name)
{
    for (qint32 i = m.globalCount - 1; i >= 0; --i) {
        const StackRecord &r = m.globalStack[std::size_t(i)];
        if (m.symbolName(r.nameId) == name)
            return &r;
    }
    return nullptr;
}

} // namespace

// Each test builds its own Runner, so definitions and globals never pass from one test to another.
// Within a test the same Runner is used for several runs on purpose, because what survives from
// run to run is what is being checked.
class TestProcedures : public QObject
{
    Q_OBJECT

private slots:
    void failedCallLeavesNoFrameBehind_data();
    void failedCallLeavesNoFrameBehind();
    void runawayRecursionReportsStackOverflowAndTheNextRunWorks();
    void redefinitionAndRefusedUnloadKeepOneProgram();
    void handCallReadsBackThePushedEntries();
    void namesFollowDeclarationsAndDefinitionsAcrossRuns_data();
    void namesFollowDeclarationsAndDefinitionsAcrossRuns();
    void laterCallsBindAsTheFirst_data();
    void laterCallsBindAsTheFirst();
    void procedureRedefinedByLoadingBetweenRuns_data();
    void procedureRedefinedByLoadingBetweenRuns();
    void parameterNameLaterTakenByAProcedure();
};

// The first three rows fail while the arguments of two are being read and the last fails inside a
// running body. In each, outer has a local of its own, so there are entries of an enclosing call
// to unwind as well. The report names the procedure being called, not outer.
void TestProcedures::failedCallLeavesNoFrameBehind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("report");
    // Shared by the three argument rows. Its body prints, but none of those rows gets as far as
    // running it.
    const QString two = QStringLiteral("void two(double a, double b) { printf(a + b); }\n");
    QTest::newRow("too few") << two
            + QStringLiteral("void outer() { double x; two(1); }\nouter();\n")
                             << QStringLiteral(
                                    "Too few parameters were passed : while executing two");
    QTest::newRow("too many") << two
            + QStringLiteral("void outer() { double x; two(1, 2, 3); }\nouter();\n")
                              << QStringLiteral(
                                     "Too many parameters were passed : while executing two");
    // The first argument is good and the second is not, so the failure comes when one argument has
    // already been read.
    QTest::newRow("bad argument")
        << two + QStringLiteral("void outer() { double x; two(1, ]); }\nouter();\n")
        << QStringLiteral("Numeric or string expression expected : while executing two");
    // Here the call has bound its parameter and declared a local before the division fails, and it
    // stands inside an assignment in outer, so an unfinished expression has to be dropped too.
    QTest::newRow("error in the body") << QStringLiteral(
        "double f(double a) { double local; return a / 0; }\nvoid outer() { double x; x = f(1); "
        "}\nouter();\n") << QStringLiteral("Divide by zero : while executing f");
}

// Checks the interpreter's own counters after the failure, then runs another text on the same
// Runner. A leftover frame might not show in the printed output, which is why the counters are
// compared directly.
void TestProcedures::failedCallLeavesNoFrameBehind()
{
    QFETCH(QString, text);
    QFETCH(QString, report);
    Runner r;
    r.run(text);
    QCOMPARE(r.reportLine(), report);
    // Zero means that both the entries of the failed call and outer's x have been removed.
    QCOMPARE(r.macro.localCount, 0);
    // The frame base has to return to the bottom as well; with an empty stack but an old base,
    // later lookups of locals would start from the wrong place.
    QCOMPARE(r.macro.frameBase, 0);
    QVERIFY(r.macro.activeCalls.empty());
    // A nesting count left above zero would make the next text look like one started from within a
    // run.
    QCOMPARE(r.macro.runNesting, 0);

    // The interpreter goes on as before.
    QCOMPARE(r.run(QStringLiteral("printf(1 + 1);\n")), QStringLiteral("2 \n"));
}

// The function has no end condition, so only the interpreter's own limit can stop it. The
// parameter and the local pad both take stack entries at every level. The limit must give an
// ordinary error report, and the stack must be usable again afterwards.
void TestProcedures::runawayRecursionReportsStackOverflowAndTheNextRunWorks()
{
    Runner r;
    r.run(QStringLiteral("int down(int n) { double pad; return down(n + 1); "
                         "}\ndown(1);\nprintf(\"not reached\");\n"));
    QCOMPARE(r.reportLine(), QStringLiteral("Stack overflow : while executing down"));
    // The error has to end the whole text, not just the innermost call; otherwise the statement
    // after down(1) would still print.
    QVERIFY(!r.output.contains(QLatin1String("not reached")));
    QCOMPARE(r.macro.localCount, 0);
    QVERIFY(r.macro.activeCalls.empty());

    // A recursion that does end, run on the stack that has just overflowed: 7 * 6 * 5 * 4 * 3 * 2
    // * 1 = 5040.
    QCOMPARE(r.run(QStringLiteral(
                 "int f(int n) { if (n <= 1) return 1; return n * f(n - 1); }\nprintf(f(7));\n")),
        QStringLiteral("5040 \n"));
}

// The list of programs and the user symbol table have to agree. The test compares both after a
// redefinition and after an unload, and checks the list again after a refused unload.
void TestProcedures::redefinitionAndRefusedUnloadKeepOneProgram()
{
    Runner r;
    // Both definitions stand in one text, so the second must replace the first while the text is
    // being loaded. One program and one table entry remain.
    r.run(QStringLiteral("void p() { printf(1); }\nvoid p() { printf(2); }\n"));
    QCOMPARE(r.macro.programs.size(), std::size_t(1));
    QCOMPARE(r.macro.userTable().count, 1);

    // q asks for its own removal while its body is being executed. Granting that would take away
    // the tokens being read, so the request is refused with an error.
    r.run(QStringLiteral("void q() { unload(q); }\nq();\n"));
    QVERIFY(r.reportLine().startsWith(QLatin1String("\"q\" cannot be removed while it runs")));
    // The refusal leaves q loaded beside p, which makes two.
    QCOMPARE(r.macro.programs.size(), std::size_t(2));
    // Printing 2 shows that the later definition of p was kept, and that it outlived the failed
    // run.
    QCOMPARE(r.run(QStringLiteral("p();\n")), QStringLiteral("2 \n"));

    // With no call active both can go, and one statement removes the two of them.
    r.run(QStringLiteral("unload(p, q);\n"));
    QVERIFY(r.macro.programs.empty());
    QCOMPARE(r.macro.userTable().count, 0);
}

// The general fitter's way: look the procedure up, save, push the arguments,
// switch to the procedure, bind, declare, run the body, restore.
void TestProcedures::handCallReadsBackThePushedEntries()
{
    Runner r;
    Macro &m = r.macro;
    r.run(QStringLiteral(
        "void model(double t, double y) { double scaled; scaled = t * 2; y = scaled + 1; }\n"));

    // The lookup takes its input from currentNameId and leaves its results in currentCode and
    // foundProgram, so the name must first be turned into its symbol id.
    int id = -1;
    m.GetSymbolID("model", &id);
    m.currentNameId = id;
    m.LookupIdentifier(m.userTable());
    // Confirms that the name was resolved as a user procedure before foundProgram is used.
    QCOMPARE(m.currentCode, quint16(Token::UserProcedure));
    Program *program = m.foundProgram;
    QVERIFY(program);

    // These members say which text is being read and where its frame lies. They are about to be
    // overwritten with the procedure's own, and nothing in this sequence but the assignments at
    // the end puts them back.
    const QByteArray text = m.programText;
    const QByteArray tokens = m.tokenArray;
    const qint32 flavour = m.flavour;
    const qint32 frameBase = m.frameBase;
    Program *running = m.runningProgram;

    // Index of the first argument. It is passed to the binding step, becomes the frame base and is
    // the mark down to which the stack is cleared at the end.
    const int base = m.localCount;
    // Arguments are pushed in parameter order: 1.5 becomes t, and 0.0 is the starting value of y,
    // which the body overwrites.
    for (double value : { 1.5, 0.0 }) {
        // Returns the index of the new entry; a negative one means that there was no entry to be
        // had, so it is checked before it is used as an index.
        const int index = m.IncrementLocalStackSize();
        QVERIFY(index >= 0);
        // Resets the entry before the value goes in, so that nothing from an earlier use of the
        // slot, such as a name, is taken over.
        m.localStack[std::size_t(index)] = StackRecord {};
        m.localStack[std::size_t(index)].variable.value.doubleValue = value;
    }
    // The switch comes after the pushes, so the frame starts at the first argument and takes in
    // whatever the procedure declares above it.
    m.frameBase = base;
    m.runningProgram = program;
    m.flavour = program->flavour;
    m.programText = program->source;
    m.tokenArray = program->tokens;
    // Has to follow the assignment of tokenArray, because the scan is set on that array; done
    // earlier it would still point at the previous text.
    m.pointScanAtTokens(m.tokenArray);
    // Replaces the UserProcedure code left by the lookup. The later checks only compare with
    // Aborted, so the code must start out as something else.
    m.currentCode = Token::Stray;
    // Takes the number of pushed arguments and the index of the first, and gives those entries the
    // parameter names. No values are read from a call's text, since there is none.
    QVERIFY(m.GetPassedParameters(2, base));
    // Creates scaled as a local before the body assigns to it. A failure shows as Aborted in
    // currentCode, which is why the body is run only when that code is absent.
    m.DoDeclarations(false);
    if (m.currentCode != Token::Aborted)
        m.DoCompoundStatement();
    // One check covers both steps, as declarations and body report failure through the same code.
    QVERIFY(m.currentCode != Token::Aborted);

    // The pushed entries are where they were pushed, renamed and written.
    QCOMPARE(m.symbolName(m.localStack[std::size_t(base)].nameId), QByteArray("t"));
    // The second entry carries the second name, so the pushing order is the parameter order.
    QCOMPARE(m.symbolName(m.localStack[std::size_t(base + 1)].nameId), QByteArray("y"));
    // With t = 1.5 the body sets scaled to 3 and y to 4. The pushed entry has no caller's variable
    // behind it, so the result is read from the entry itself, and this must happen before the
    // stack is cleared.
    QCOMPARE(m.localStack[std::size_t(base + 1)].variable.value.doubleValue, 4.0);

    // Removes from the top down: first the local the procedure declared, then the two arguments.
    // Going downwards keeps the indices of the remaining entries unchanged.
    while (m.localCount > base)
        m.RemoveFromStack(m.localCount - 1, false);
    // Puts back every member saved above, so that the next run does not start from the procedure's
    // frame, language or tokens.
    m.frameBase = frameBase;
    m.runningProgram = running;
    m.flavour = flavour;
    m.programText = text;
    m.tokenArray = tokens;
    QCOMPARE(m.localCount, 0);
    QVERIFY(r.output.isEmpty());
    // If the declarations had not been run in the procedure's frame, the assignment to scaled
    // could have ended up as a global.
    QVERIFY(!globalNamed(m, "scaled"));
    // An ordinary call of the same procedure still works after the one made by hand. The bare name
    // y is passed by reference, so the caller sees 2 * 2 + 1 = 5.
    QCOMPARE(r.run(QStringLiteral("y = 0;\nmodel(2, y);\nprintf(y);\n")), QStringLiteral("5 \n"));
}

// Supplies a main with a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in a .cpp file. The test functions below the macro belong
// to the same translation unit and are run like the others.
QTEST_GUILESS_MAIN(TestProcedures)
#include "tst_procedures.moc"

// One interpreter, three runs: a procedure's local hides the global of its
// name, a later run redeclares that global with another kind, and a third run
// redefines the procedure. Every run must see the names as they now stand.
void TestProcedures::namesFollowDeclarationsAndDefinitionsAcrossRuns_data()
{
    // Each row tells the same story in another language, and all of them share one expected
    // output.
    QTest::addColumn<int>("flavour");
    QTest::addColumn<QStringList>("runs");
    // Output of all three runs joined together. The first run writes two lines, the second two and
    // the third one.
    QTest::addColumn<QString>("expected");

    // The integer redeclaration rounds 3.7; the local still hides it.
    const QString expected = QStringLiteral(
        "local 2 \nglobal 1.5 \nlocal 2 \nredeclared 4 \nsecond show 4 \n");

    // In the first run the local gives 2 while the global stays 1.5. In the second, x becomes an
    // integer 4, yet show still prints its local 2. The new show in the third run has no local, so
    // the same name must now lead to the global and print 4.
    QTest::newRow("c") << int(Flavour::C)
                       << QStringList {
                              QStringLiteral("void show() { double x; x = 2; printf(\"local \", x); }\n"
                                             "double x = 1.5;\nshow();\nprintf(\"global \", x);\n"),
                              QStringLiteral("int x = 3.7;\nshow();\nprintf(\"redeclared \", x);\n"),
                              QStringLiteral("void show() { printf(\"second show \", x); }\nshow();\n"),
                          }
                       << expected;
    // Pascal declares and assigns in separate statements, so the rounding of 3.7 happens at the
    // assignment and not in the declaration.
    QTest::newRow("pascal") << int(Flavour::Pascal)
                            << QStringList {
                                   QStringLiteral("procedure show;\nvar x: real;\nbegin\n  x := 2;\n"
                                                  "  writeln('local ', x)\nend;\n\nvar x: real;\n"
                                                  "x := 1.5;\nshow;\nwriteln('global ', x);\n"),
                                   QStringLiteral("var x: integer;\nx := 3.7;\nshow;\n"
                                                  "writeln('redeclared ', x);\n"),
                                   QStringLiteral("procedure show;\nbegin\n  writeln('second show ', x)\n"
                                                  "end;\n\nshow;\n"),
                               }
                            << expected;
    // As in Pascal, the global is declared first and then assigned, and each call is written with
    // the call keyword.
    QTest::newRow("fortran") << int(Flavour::Fortran)
                             << QStringList {
                                    QStringLiteral("subroutine show()\n  real x\n  x = 2\n"
                                                   "  printf('local ', x)\nend\nreal x\nx = 1.5\n"
                                                   "call show()\nprintf('global ', x)\n"),
                                    QStringLiteral("integer x\nx = 3.7\ncall show()\n"
                                                   "printf('redeclared ', x)\n"),
                                    QStringLiteral("subroutine show()\n  printf('second show ', x)\nend\n"
                                                   "call show()\n"),
                                }
                             << expected;
}

void TestProcedures::namesFollowDeclarationsAndDefinitionsAcrossRuns()
{
    QFETCH(int, flavour);
    QFETCH(QStringList, runs);
    QFETCH(QString, expected);

    Runner r;
    // Set before the first run, since none of the texts names its own language.
    r.macro.defaultFlavour = qint16(flavour);
    // Outputs are joined and compared once, so a wrong line in an early run shows up beside what
    // the later runs wrote.
    QString written;
    for (const QString &text : runs)
        written += r.run(text);
    QCOMPARE(written, expected);
}

// Recursion runs the same procedure many times over one frame after another:
// every call must bind its own parameters and locals, also in a later run.
void TestProcedures::laterCallsBindAsTheFirst_data()
{
    QTest::addColumn<int>("flavour");
    QTest::addColumn<QString>("definitions");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");

    // The lines come out from the deepest level upwards because each level prints after its
    // recursive call. Each mine must still be ten times its own n; a name still bound to the frame
    // of the inner call would give a wrong pair. The last line is the value of depth(3), 30 + 1 =
    // 31.
    const QString depths = QStringLiteral("n 0  mine 0 \nn 1  mine 10 \nn 2  mine 20 \nn 3  mine 30 \n31 \n");
    QTest::newRow("c locals after the recursive call") << int(Flavour::C)
        << QStringLiteral("int depth(int n) { int mine; int inner; mine = n * 10; "
                          "if (n > 0) inner = depth(n - 1); printf(\"n \", n, \" mine \", mine); "
                          "return mine + 1; }\n")
        << QStringLiteral("printf(depth(3));\n") << depths;
    // The same check for a parameter: n is read again only after the inner call has returned and
    // its frame is gone.
    QTest::newRow("c parameter after the recursive call") << int(Flavour::C)
        << QStringLiteral("void down(int n) { if (n > 0) down(n - 1); printf(n); }\n")
        << QStringLiteral("down(3);\n") << QStringLiteral("0 \n1 \n2 \n3 \n");
    // Inside the function its own name is not followed by "=": the statement
    // calls it again and writes the value.
    QTest::newRow("c function called as a statement of its own") << int(Flavour::C)
        << QStringLiteral("int down(int n) { printf(n); if (n > 0) down(n - 1); return n; }\n")
        << QStringLiteral("down(3);\n") << QStringLiteral("3 \n2 \n1 \n0 \n0\n1\n2\n3");
    // The result is set by assigning to the function's name, while the same name followed by an
    // argument list is a recursive call. Both uses occur in one body.
    QTest::newRow("pascal locals after the recursive call") << int(Flavour::Pascal)
        << QStringLiteral("function depth(n: integer): integer;\nvar mine, inner: integer;\nbegin\n"
                          "  mine := n * 10;\n  if n > 0 then inner := depth(n - 1);\n"
                          "  writeln('n ', n, ' mine ', mine);\n  depth := mine + 1\nend;\n\n")
        << QStringLiteral("writeln(depth(3));\n") << depths;
    // The recursive call stands inside a block if, so execution must also find its way back into
    // that block.
    QTest::newRow("fortran locals after the recursive call") << int(Flavour::Fortran)
        << QStringLiteral("integer function depth(n)\n  integer mine, inner\n  mine = n * 10\n"
                          "  if (n > 0) then\n    inner = depth(n - 1)\n  end if\n"
                          "  printf('n ', n, ' mine ', mine)\n  depth = mine + 1\nend\n")
        << QStringLiteral("printf(depth(3))\n") << depths;
    // Basic declares nothing here, so the printed lines check the parameter alone. The value of
    // the outermost call is 3 * 10 + 1 = 31.
    QTest::newRow("basic parameter after the recursive call") << int(Flavour::Basic)
        << QStringLiteral("function depth(n)\n  if n > 0 then\n    inner = depth(n - 1)\n  end if\n"
                          "  printf \"n \", n\n  depth = n * 10 + 1\nend\n")
        << QStringLiteral("printf depth(3)\n")
        << QStringLiteral("n 0 \nn 1 \nn 2 \nn 3 \n31 \n");

    // A bare name passes the caller's variable; passed on down, every level
    // works on the outermost one.
    QTest::newRow("c by reference") << int(Flavour::C)
        << QStringLiteral("void addDown(double n, double total) { total = total + n; "
                          "if (n > 1) addDown(n - 1, total); }\n")
        << QStringLiteral("t = 0;\naddDown(4, t);\nprintf(t);\n") << QStringLiteral("10 \n");
    // Pascal needs var for total to reach the caller's variable; n has none and is passed by
    // value. The sum is 4 + 3 + 2 + 1 = 10. The declaration of t belongs to the definitions, so
    // the second run depends on that global still being there.
    QTest::newRow("pascal by reference") << int(Flavour::Pascal)
        << QStringLiteral("procedure addDown(n: integer; var total: integer);\nbegin\n"
                          "  total := total + n;\n  if n > 1 then addDown(n - 1, total)\nend;\n\n"
                          "var t: integer;\n")
        << QStringLiteral("t := 0;\naddDown(4, t);\nwriteln(t);\n") << QStringLiteral("10 \n");
    // No declarations at all: t comes into being by its first assignment, and n - 1 is an
    // expression, so each level has its own n.
    QTest::newRow("fortran by reference") << int(Flavour::Fortran)
        << QStringLiteral("subroutine addDown(n, total)\n  total = total + n\n  if (n > 1) then\n"
                          "    call addDown(n - 1, total)\n  end if\nend\n")
        << QStringLiteral("t = 0\ncall addDown(4, t)\nprintf(t)\n") << QStringLiteral("10 \n");
    // The call text sets t back to 0, here as in the other rows; without that the second run would
    // add to the first and print 20.
    QTest::newRow("basic by reference") << int(Flavour::Basic)
        << QStringLiteral("sub addDown(n, total)\n  total = total + n\n  if n > 1 then\n"
                          "    addDown(n - 1, total)\n  end if\nend\n")
        << QStringLiteral("t = 0\naddDown(4, t)\nprintf t\n") << QStringLiteral("10 \n");
}

// Runs the call twice on one interpreter, first together with the definitions and then alone. The
// second run has to find the procedures kept from the first and give exactly the same output.
void TestProcedures::laterCallsBindAsTheFirst()
{
    QFETCH(int, flavour);
    QFETCH(QString, definitions);
    QFETCH(QString, call);
    QFETCH(QString, expected);

    Runner r;
    r.macro.defaultFlavour = qint16(flavour);
    QCOMPARE(r.run(definitions + call), expected);
    QCOMPARE(r.run(call), expected);
    // Checked after both runs, so a frame left behind by either of them is caught.
    QCOMPARE(r.macro.localCount, 0);
}

// A procedure called once, then replaced by loading a program file that
// defines it with the parameters in the other order (and, in C, a local):
// the next run calls the new definition.
void TestProcedures::procedureRedefinedByLoadingBetweenRuns_data()
{
    // In each row the body computes a - b before and after loading, and only the parameter order
    // differs. For f(5, 2) the first definition has a = 5, b = 2 and gives 3; the loaded one has b
    // = 5, a = 2 and gives -3. A binding kept from the first call would give 3 again.
    QTest::addColumn<int>("flavour");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QByteArray>("loaded");
    QTest::addColumn<QString>("call");

    QTest::newRow("c") << int(Flavour::C)
                       << QStringLiteral("void f(double a, double b) { printf(a - b); }\n")
                       << QByteArray("void f(double b, double a) { double d; d = a - b; printf(d); }\n")
                       << QStringLiteral("f(5, 2);\n");
    QTest::newRow("pascal") << int(Flavour::Pascal)
                            << QStringLiteral("procedure f(a, b: real);\nbegin\n  writeln(a - b)\nend;\n\n")
                            << QByteArray("procedure f(b, a: real);\nbegin\n  writeln(a - b)\nend;\n\n")
                            << QStringLiteral("f(5, 2);\n");
    QTest::newRow("fortran") << int(Flavour::Fortran)
                             << QStringLiteral("subroutine f(a, b)\n  printf(a - b)\nend\n")
                             << QByteArray("subroutine f(b, a)\n  printf(a - b)\nend\n")
                             << QStringLiteral("call f(5, 2)\n");
    QTest::newRow("basic") << int(Flavour::Basic)
                           << QStringLiteral("sub f(a, b)\n  printf a - b\nend\n")
                           << QByteArray("sub f(b, a)\n  printf a - b\nend\n")
                           << QStringLiteral("f(5, 2)\n");
}

void TestProcedures::procedureRedefinedByLoadingBetweenRuns()
{
    QFETCH(int, flavour);
    QFETCH(QString, definition);
    QFETCH(QByteArray, loaded);
    QFETCH(QString, call);

    Runner r;
    r.macro.defaultFlavour = qint16(flavour);
    // The call must really happen before the file is loaded, so that anything remembered from a
    // first call is in place.
    QCOMPARE(r.run(definition + call), QStringLiteral("3 \n"));

    // A fresh folder holds nothing but the one file written here, and it is deleted when the
    // object goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(QDir(dir.path()).filePath(QStringLiteral("f.vptx")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(loaded) == loaded.size());
    // Closing flushes the buffered bytes, so that the loader finds the complete definition on
    // disk.
    file.close();
    int count = 0;
    r.macro.LoadPrograms(QDir(dir.path()), &count);
    // Still one program: the loaded definition has replaced the earlier one and was not added
    // beside it.
    QCOMPARE(r.macro.programs.size(), std::size_t(1));

    // The same call text as before, now answered by the new definition.
    QCOMPARE(r.run(call), QStringLiteral("-3 \n"));
}

// A parameter whose name a procedure defined later takes reads as that
// procedure: a call after the first reports what a first call reports.
void TestProcedures::parameterNameLaterTakenByAProcedure()
{
    // The parameter of g has the name that the procedure defined in the next line takes.
    const QString g = QStringLiteral("void g(double h) { printf(h); }\n");
    const QString h = QStringLiteral("void h() { printf(0); }\n");

    // Reference case: g and h are both known before g is called for the first time. The report is
    // recorded instead of written out, so the test pins only that both orders agree.
    Runner fresh;
    fresh.run(g + h + QStringLiteral("g(1);\n"));
    const QString firstCall = fresh.reportLine();
    // Without this check two empty reports would compare equal and the test would pass with no
    // error reported at all.
    QVERIFY(!firstCall.isEmpty());

    Runner r;
    // Here g is called while h is still nothing but a parameter name, so the call succeeds.
    QCOMPARE(r.run(g + QStringLiteral("g(1);\n")), QStringLiteral("1 \n"));
    // Now h is defined and g called again. What was bound in the first call must not hide the
    // change.
    r.run(h + QStringLiteral("g(1);\n"));
    QCOMPARE(r.reportLine(), firstCall);
    QCOMPARE(r.macro.localCount, 0);
}
