// Program runs: Evaluate on whole texts (empty, faulty, definitions only,
// nested inside a run), runProgram, and what a run asks of the busy state
// and the output window.

#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"
#include "interpreter/MacroOutput.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Counts what the interpreter asks of the busy state, with no cursor behind it. Since spinCursor
// returns false each time, the runs in these tests go on to their own end.
class CountingBusyState : public BusyState
{
public:
    bool spinCursor() override
    {
        ++polls;
        return false;
    }
    void startSpinCursor() override { ++starts; }
    void stopSpinCursor() override { ++stops; }
    void restoreOverrideCursor() override { ++cursorRestores; }

    int polls = 0;
    int starts = 0;
    int stops = 0;
    int cursorRestores = 0;
};

// Records requests to the output window without having one, so a test can tell whether a run asked
// for the log window.
class CountingOutput : public MacroOutput
{
public:
    void makeLogTheWriteToWindow() override { ++logRequests; }
    void flushBufferToEndOfText() override { ++flushesToEnd; }

    int logRequests = 0;
    int flushesToEnd = 0;
};

// Counts window updates; "nop" evaluates a text of the test's choosing, the
// way a graph command or a program-posed dialog would in the middle of a run.
class TestMacro : public Macro
{
public:
    // Installs the two counting hooks and gathers the written text. The hooks are members of this
    // class, so they exist by the time the constructor body hands out their addresses.
    TestMacro()
    {
        defaultFlavour = Flavour::C;
        setBusyState(&busyState);
        setOutput(&outputHooks);
        // The signal carries line break counts around the piece, and a negative count is taken as
        // none. With 1 before, the piece "1 " and 1 after, the gathered text grows by "\n1 \n".
        connect(this, &Macro::writeString, [this](short before, short after, QString &piece) {
            output += QString(qMax<int>(before, 0), QLatin1Char('\n')) + piece
                + QString(qMax<int>(after, 0), QLatin1Char('\n'));
        });
    }
    // The hook members are destroyed before the Macro base is, so the base must let go of both
    // pointers first.
    ~TestMacro() override
    {
        setBusyState(nullptr);
        setOutput(nullptr);
    }

    void updateAllWindows() override { ++windowUpdates; }
    // Runs the nested text in place of the one built-in command and leaves all others to Macro.
    // The test is on null, not on empty, so a test that sets no nestedText gets the ordinary
    // command. A nested text that used the same command would nest again.
    void ExecuteCommand() override
    {
        if (currentBuiltInId == 26 && !nestedText.isNull()) {
            ++nestedRuns;
            Evaluate(nestedText);
            return;
        }
        Macro::ExecuteCommand();
    }

    // Returns what this one run wrote. The nested text goes straight to Evaluate, not through
    // here, so its output is added to that of the outer run instead of clearing it.
    QString run(const QString &text)
    {
        output.clear();
        Evaluate(text);
        return output;
    }

    CountingBusyState busyState;
    CountingOutput outputHooks;
    QString output;
    QString nestedText;
    int windowUpdates = 0;
    int nestedRuns = 0;
};

} // namespace

class TestProgramRun : public QObject
{
    Q_OBJECT

private slots:
    void emptyTextWritesNothingAndEmitsNothing_data();
    void emptyTextWritesNothingAndEmitsNothing();
    void pendingLineBreakIsWrittenAtTheEnd_data();
    void pendingLineBreakIsWrittenAtTheEnd();
    void definitionsOnlyTextLoadsForLaterTexts();
    void failingPreScanReportsAndStartsNoRun();
    void faultyTextRunsNothing_data();
    void faultyTextRunsNothing();
    void bodyErrorEndsTheRunLikeAFinishedOne();
    void nestedEvaluateLeavesTheOuterRunIntact_data();
    void nestedEvaluateLeavesTheOuterRunIntact();
    void runProgramRunsIntoTheLogWindow();
    void runProgramIgnoresProgramsItDoesNotHold();
};

// Qt tells a null string from an empty one, and both must count as no text.
void TestProgramRun::emptyTextWritesNothingAndEmitsNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QString();
    QTest::newRow("empty") << QStringLiteral("");
}

// Not even a flush or a busy state may come from an empty text, unlike a run that merely writes
// nothing.
void TestProgramRun::emptyTextWritesNothingAndEmitsNothing()
{
    QFETCH(QString, text);
    TestMacro m;
    QSignalSpy writes(&m, &Macro::writeString);
    QSignalSpy flushes(&m, &Macro::flushTextWindowBuffer);
    m.Evaluate(text);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(flushes.count(), 0);
    QCOMPARE(m.busyState.starts, 0);
    QCOMPARE(m.windowUpdates, 0);
}

// A text without a final line end owes one line break. It is paid before the first output, or at
// the end of the run if there was none: "x = 1" gives just "\n", while printf(1) gives "\n1 \n"
// and nothing more at the end.
void TestProgramRun::pendingLineBreakIsWrittenAtTheEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("output");
    QTest::newRow("no final line end") << QStringLiteral("x = 1") << QStringLiteral("\n");
    QTest::newRow("final line end") << QStringLiteral("x = 1\n") << QString();
    QTest::newRow("output pays it") << QStringLiteral("printf(1)") << QStringLiteral("\n1 \n");
    QTest::newRow("nothing owed") << QStringLiteral("print(1)\n") << QStringLiteral("1 ");
}

void TestProgramRun::pendingLineBreakIsWrittenAtTheEnd()
{
    QFETCH(QString, text);
    QFETCH(QString, output);
    TestMacro m;
    QSignalSpy flushes(&m, &Macro::flushTextWindowBuffer);
    QCOMPARE(m.run(text), output);
    // One flush for each run, whether or not anything was printed.
    QCOMPARE(flushes.count(), 1);
    QCOMPARE(m.pendingLineBreaks, 0);
}

void TestProgramRun::definitionsOnlyTextLoadsForLaterTexts()
{
    TestMacro m;
    // Loading a definition writes nothing, and the program stays for the next text.
    QCOMPARE(
        m.run(QStringLiteral("void greet(string who) { printf(\"hello \", who); }\n")), QString());
    QCOMPARE(m.programs.size(), std::size_t(1));
    QCOMPARE(m.run(QStringLiteral("greet(\"you\");\n")), QStringLiteral("hello you\n"));
}

// An unterminated comment is found before the run begins. That sets it apart from the faults in
// the next test, where the busy state is started and stopped: here neither happens, and no window
// is updated.
void TestProgramRun::failingPreScanReportsAndStartsNoRun()
{
    TestMacro m;
    // Pascal is needed because a brace opens a comment there, while in C it would open a block.
    m.defaultFlavour = Flavour::Pascal;
    const QString output = m.run(QStringLiteral("x := 1;\n{ open"));
    QVERIFY2(output.startsWith(
                 QLatin1String("\nThe comment starting in line 1 is not terminated. \n\n"
                               "Error during initial scan. Possibly an incomplete program\n")),
        qPrintable(output));
    QCOMPARE(m.runNesting, 0);
    QCOMPARE(m.busyState.starts, 0);
    QCOMPARE(m.windowUpdates, 0);
    // The assignment ahead of the comment was not carried out, so x does not exist.
    QCOMPARE(m.globalCount, 0);
}

// Faults that are found at different stages of preparing a text. Three of the rows have valid
// statements ahead of the fault, so a run that began too early would create x.
void TestProgramRun::faultyTextRunsNothing_data()
{
    QTest::addColumn<int>("flavour");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("report");
    QTest::newRow("lexical error")
        << int(Flavour::C) << QStringLiteral("x = 1;\nprintf(\"executed\");\ny = 1.2.3;\n")
        << QStringLiteral("Variable names cannot start with 0-9, \".\" or \"$\"");
    QTest::newRow("unknown language")
        << int(Flavour::C) << QStringLiteral("LocalLanguage Cobol\nx = 1;\nprintf(\"executed\");\n")
        << QStringLiteral("\"Pascal\", \"Fortran\", \"C\" or \"Basic\" expected");
    QTest::newRow("loading error")
        << int(Flavour::C)
        << QStringLiteral("x = 1;\nprintf(\"executed\");\nint print(int a) { return a; }\n")
        << QStringLiteral("\"print\" is a reserved function name");
    // An array block must name arrays, and print is a name already taken by a function.
    QTest::newRow("array block error")
        << int(Flavour::C) << QStringLiteral("x = 1;\narray print\n1\n")
        << QStringLiteral("Array names expected");
}

void TestProgramRun::faultyTextRunsNothing()
{
    QFETCH(int, flavour);
    QFETCH(QString, text);
    QFETCH(QString, report);
    TestMacro m;
    m.defaultFlavour = qint16(flavour);
    const QString output = m.run(text);
    // The report begins with a line break, so field 0 is empty and field 1 is the message itself.
    QCOMPARE(output.section(QLatin1Char('\n'), 1, 1), report);
    QVERIFY(!output.contains(QLatin1String("executed")));
    // No x was created and the busy state was never polled, which together show that no statement
    // was executed.
    QCOMPARE(m.globalCount, 0);
    QCOMPARE(m.busyState.polls, 0);
    // The run still ends as runs end.
    QCOMPARE(m.busyState.starts, 1);
    QCOMPARE(m.busyState.stops, 1);
    QCOMPARE(m.runNesting, 0);
}

// The error strikes two levels down, inside a procedure with a local, and the closing steps must
// still each happen once: busy state stopped, windows updated, nesting and local stack back to
// zero.
void TestProgramRun::bodyErrorEndsTheRunLikeAFinishedOne()
{
    TestMacro m;
    QSignalSpy flushes(&m, &Macro::flushTextWindowBuffer);
    const QString output = m.run(QStringLiteral(
        "void p() { double local; local = 1 / 0; }\np();\nprintf(\"not reached\");\n"));
    QVERIFY(output.startsWith(QLatin1String("\nDivide by zero : while executing p\n")));
    QVERIFY(!output.contains(QLatin1String("not reached")));
    QCOMPARE(m.busyState.starts, 1);
    QCOMPARE(m.busyState.stops, 1);
    QCOMPARE(m.windowUpdates, 1);
    QCOMPARE(m.runNesting, 0);
    QCOMPARE(m.localCount, 0);
    QCOMPARE(flushes.count(), 2); // the report's and the run's
}

// Each nested text is evaluated while p is in the middle of its body.
void TestProgramRun::nestedEvaluateLeavesTheOuterRunIntact_data()
{
    QTest::addColumn<QString>("nested");
    QTest::addColumn<QString>("nestedOutput");
    // This text has no final line end, so its own owed line break comes ahead of its output.
    QTest::newRow("statements") << QStringLiteral("y = 2;\nprintf(\"inner \", y)")
                                << QStringLiteral("\ninner 2 \n");
    QTest::newRow("a new procedure")
        << QStringLiteral("void q() { printf(\"q runs\"); }\nq();\n") << QStringLiteral("q runs\n");
    // The report does not mention p, although p is active: the faulty statement belongs to the
    // nested text.
    QTest::newRow("an error")
        << QStringLiteral("z = 1 / 0;\n")
        << QStringLiteral(
               "\nDivide by zero\n-----------------------------------------------------------\n"
               "z = 1 / <<0>>;\n-----------------------------------------------------------\n");
    // Replacing p now would remove the body being executed, so the definition is refused and p
    // carries on.
    QTest::newRow("redefining the running procedure")
        << QStringLiteral("void p(double a) { }\n")
        << QStringLiteral("\n\"p\" cannot be removed while it "
                          "runs\n-----------------------------------------------------------\n"
                          "void <<p(>>double a) { "
                          "}\n-----------------------------------------------------------\n");
}

void TestProgramRun::nestedEvaluateLeavesTheOuterRunIntact()
{
    QFETCH(QString, nested);
    QFETCH(QString, nestedOutput);
    TestMacro m;
    m.nestedText = nested;
    // x is passed by reference, so a reads 1 until a = 5 writes back to x. The expected lines show
    // that the nested run has disturbed neither the parameter, the local, the place in the body
    // nor the link to the caller's variable.
    const QString output = m.run(QStringLiteral("void p(double a) { double local; local = 7; nop; "
                                                "printf(\"p goes on \", a, local); a = 5; }\n"
                                                "x = 1;\n"
                                                "p(x);\n"
                                                "printf(\"outer goes on \", x);\n"));
    // Makes sure that the nested text really ran; otherwise the counters below would prove
    // nothing.
    QCOMPARE(m.nestedRuns, 1);
    QCOMPARE(output, nestedOutput + QStringLiteral("p goes on 1 7 \nouter goes on 5 \n"));
    // The nested run neither starts nor stops the busy state and updates no windows; that is left
    // to the outer run.
    QCOMPARE(m.busyState.starts, 1);
    QCOMPARE(m.busyState.stops, 1);
    QCOMPARE(m.windowUpdates, 1);
    QCOMPARE(m.runNesting, 0);
    QCOMPARE(m.localCount, 0);
}

void TestProgramRun::runProgramRunsIntoTheLogWindow()
{
    TestMacro m;
    m.run(QStringLiteral("program \"Say Hello\" { printf(\"hello\"); }\n"));
    QCOMPARE(m.programs.size(), std::size_t(1));
    // The list owns the program, so this pointer holds only as long as the program stays loaded.
    Program *program = m.programs.front().get();
    QCOMPARE(program->isProgram, qint16(1));
    QCOMPARE(program->menuTitle, QStringLiteral("Say Hello"));
    // The title keeps its space for the menu, while the symbol name has an underscore there, so
    // that it can be written as one identifier.
    QCOMPARE(m.symbolName(program->nameId), QByteArray("Say_Hello"));

    // runProgram does not go through run, so the gathered output has to be cleared by hand.
    m.output.clear();
    m.runProgram(program);
    QCOMPARE(m.output, QStringLiteral("hello\n"));
    QCOMPARE(m.outputHooks.logRequests, 1);
    QCOMPARE(m.outputHooks.flushesToEnd, 1);
    // The counts of two include the run that loaded the program; runProgram adds one more to each.
    QCOMPARE(m.busyState.starts, 2);
    QCOMPARE(m.busyState.stops, 2);
    QCOMPARE(m.windowUpdates, 2);
    QCOMPARE(m.runNesting, 0);
    QVERIFY(m.activeCalls.empty());
}

// The pointer is checked against the programs held before anything is started. The tokens given to
// the stranger are no token stream, so the test also shows that they are never read as one.
void TestProgramRun::runProgramIgnoresProgramsItDoesNotHold()
{
    TestMacro m;
    Program stranger;
    stranger.tokens = QByteArray("not tokens");
    m.runProgram(nullptr);
    m.runProgram(&stranger);
    QCOMPARE(m.outputHooks.logRequests, 0);
    QCOMPARE(m.busyState.starts, 0);
    QVERIFY(m.output.isEmpty());
}

// No window is needed, as the busy state and the output window are replaced by the counting
// classes.
QTEST_GUILESS_MAIN(TestProgramRun)
#include "tst_programrun.moc"
