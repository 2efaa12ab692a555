// The statement executor and the variable stacks under runs: the abort poll,
// the native stack guard, removal of globals that parameters stand for, unload,
// and declarations that cannot get their storage.

#include "tst_evaluator_support.h"

#include <QtTest>

using testRuns::FakeBusyState;
using testRuns::outputOf;

namespace {

// The tests run short program texts through a real interpreter with outputOf and then check both
// the collected text and the interpreter's public state, such as currentCode, globalCount and
// localCount. Several of them run more than one text on the same Macro, so the globals left by one
// run are the starting point of the next. For references, pushReference builds a parameter-like
// local entry by hand and referenceTarget reads back where it points after globals were removed. A
// run sets currentCode to Stray at its start, so a test that calls interpreter methods directly
// has to do that itself.
int nameId(Macro &macro, const QByteArray &name)
{
    // Starts at -1 because 0 is a real name id.
    int id = -1;
    macro.GetSymbolID(name, &id);
    return id;
}

// A local entry that stands for a global, as a procedure parameter passed by
// reference does; the frame base is moved above it so that runs keep it.
StackLocation pushReference(Macro &macro, const QByteArray &name, const StackLocation &target)
{
    const int index = macro.IncrementLocalStackSize();
    StackRecord *record = nullptr;
    macro.GetStackRecord({ false, index }, &record);
    record->nameId = nameId(macro, name);
    makeReferenceVariable(record->variable, target);
    macro.frameBase = macro.localCount;
    return { false, index };
}

// Gives where the entry points now, which can differ from the target it was made with once a lower
// global has been removed.
StackLocation referenceTarget(Macro &macro, const StackLocation &entry)
{
    StackRecord *record = nullptr;
    macro.GetStackRecord(entry, &record);
    return referencedLocation(record->variable);
}

QString repeated(const QString &piece, int n) { return piece.repeated(n); }

} // namespace

class TestExecutor : public QObject
{
    Q_OBJECT

private slots:
    // The loop would make ten million passes. The busy state answers true at poll 1000, and a
    // count of exactly 1000 shows that the interpreter does not ask again after that.
    void abortPollStopsALongLoopAfterTheCurrentStatement()
    {
        Macro macro;
        FakeBusyState busy(1000);
        macro.setBusyState(&busy);
        const QString out
            = outputOf(macro, Flavour::C, "for (i = 0; i < 10000000; i++) k = i;\n\"not reached\"\n");
        // The text ends in a line feed, so runText starts with no closing line break pending and
        // the output can be wholly empty.
        QCOMPARE(out, QString());
        QCOMPARE(busy.polls, 1000L);
        QCOMPARE(macro.currentCode, quint16(Token::Aborted));
        // busy is declared after macro and so destroyed before it; clearing the pointer keeps the
        // interpreter from holding a dead object.
        macro.setBusyState(nullptr);
    }

    // Compares two runs instead of one total, so polls made outside the loop cancel out: (100 + c)
    // - (50 + c) = 50, one poll per pass.
    void everyStatementIsPolled()
    {
        const auto pollsFor = [](int passes) {
            Macro macro;
            FakeBusyState busy;
            macro.setBusyState(&busy);
            outputOf(macro, Flavour::Pascal, QStringLiteral("for i := 1 to %1 do a := i\n").arg(passes));
            return busy.polls;
        };
        QCOMPARE(pollsFor(100) - pollsFor(50), 50L);
    }

    // The command is written once bare and once with empty parentheses, and each form must beep
    // once.
    void beepGoesToTheBusyState()
    {
        Macro macro;
        FakeBusyState busy;
        macro.setBusyState(&busy);
        outputOf(macro, Flavour::C, "beep;\nbeep();\n");
        QCOMPARE(busy.beeps, 2);
        macro.setBusyState(nullptr);
    }

    // Each row nests a different construct 100000 deep, so that each recursive path of the
    // interpreter has to meet the stack guard.
    void deepNestingReportsStackOverflow_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("text");
        const int n = 100000;
        QTest::newRow("parentheses")
            << int(Flavour::C) << "x = " + repeated("(", n) + "1" + repeated(")", n) + ";\n";
        QTest::newRow("unary operators") << int(Flavour::Pascal)
                                         << "x := " + repeated("(-", n) + "1" + repeated(")", n) + "\n";
        QTest::newRow("blocks") << int(Flavour::Pascal)
                                << repeated("begin ", n) + "x := 1 " + repeated("end ", n) + "\n";
        // The outer condition is false, so the inner ifs are passed over and not executed;
        // skipping has to be guarded as well.
        QTest::newRow("skipped ifs")
            << int(Flavour::C) << "if (0) " + repeated("if (1) ", n) + "x = 1;\n";
        QTest::newRow("statements in braces")
            << int(Flavour::C) << repeated("{ ", n) + "x = 1; " + repeated("} ", n) + "\n";
    }
    // The message must appear once although the error unwinds through many nested levels.
    void deepNestingReportsStackOverflow()
    {
        QFETCH(int, flavour);
        QFETCH(QString, text);
        Macro macro;
        const QString out = outputOf(macro, flavour, text);
        QCOMPARE(out.count("Stack overflow"), 1);
        QCOMPARE(macro.currentCode, quint16(Token::Aborted));
    }

    // Tries the removal in two ways, by the program's unload command and by a direct
    // RemoveFromStack, and both must leave the two globals in place.
    void globalNamedByAReferenceIsNotRemoved()
    {
        Macro macro;
        outputOf(macro, Flavour::C, "x = 1;\ny = 2;\n");
        // x takes global slot 0 and y slot 1, so { true, 1 } makes p stand for y.
        const StackLocation entry = pushReference(macro, "p", { true, 1 });

        const QString out = outputOf(macro, Flavour::C, "unload(y);\n\"not reached\"\n");
        QVERIFY(out.startsWith("\n\"y\" cannot be removed while it is passed by reference"));
        QVERIFY(!out.contains("not reached"));
        QCOMPARE(macro.globalCount, 2);

        // Reset first, so that the Aborted checked below comes from this direct call and not from
        // the run before it.
        macro.currentCode = Token::Stray;
        macro.RemoveFromStack(1, true);
        QCOMPARE(macro.globalCount, 2);
        QCOMPARE(macro.currentCode, quint16(Token::Aborted));
        QCOMPARE(referenceTarget(macro, entry), (StackLocation { true, 1 }));
    }

    // Removing x moves y from slot 1 to slot 0, and the reference has to follow it or it would
    // point past the last global.
    void removingAnEarlierGlobalRepointsTheReference()
    {
        Macro macro;
        outputOf(macro, Flavour::C, "x = 1;\ny = 2;\n");
        const StackLocation entry = pushReference(macro, "p", { true, 1 });

        QCOMPARE(outputOf(macro, Flavour::C, "unload(x);\ny\n"), QStringLiteral("2"));
        QCOMPARE(macro.globalCount, 1);
        QCOMPARE(referenceTarget(macro, entry), (StackLocation { true, 0 }));

        // pushReference left p below the frame. A frame base of 0 brings it back into view, and
        // looking p up must then give the location and value of y, not p's own slot.
        macro.frameBase = 0;
        macro.currentNameId = nameId(macro, "p");
        macro.LookupSymbol();
        QCOMPARE(macro.currentLocation, (StackLocation { true, 0 }));
        QCOMPARE(macro.currentValue.value.doubleValue, 2.0);
    }

    // The new a takes the old one's place with another type: the count stays at 2 and b still
    // reads 4.
    void redeclaringAGlobalReplacesIt()
    {
        Macro macro;
        outputOf(macro, Flavour::Pascal, "var a, b: integer;\nb := 4;\n");
        QCOMPARE(outputOf(macro, Flavour::Pascal, "var a: boolean;\na\nb\n"),
                 QStringLiteral("true\n4"));
        QCOMPARE(macro.globalCount, 2);
    }

    // Unloading treats the two kinds of variable differently: a global disappears from its stack,
    // while a local array keeps its entry and drops to 0 elements.
    void unloadRemovesGlobalsAndEmptiesLocals()
    {
        Macro macro;
        outputOf(macro, Flavour::C, "x = 1;\ny = 2;\ndouble z[1];\n");
        QCOMPARE(outputOf(macro, Flavour::C, "unload(x, z);\ny\n"), QStringLiteral("2"));
        QCOMPARE(macro.globalCount, 1);

        // Unlike in pushReference the frame base stays where it is, so the run finds v by name and
        // releases it at its end.
        const int index = macro.IncrementLocalStackSize();
        StackRecord *record = nullptr;
        macro.GetStackRecord({ false, index }, &record);
        record->nameId = nameId(macro, "v");
        record->variable = Variable(VariableType(VariableType::DoubleArray), 5);
        QCOMPARE(outputOf(macro, Flavour::C, "v\nunload(v);\nv\n"),
                 QStringLiteral("double array[ 5 ]\ndouble array[ 0 ]"));
        QCOMPARE(macro.localCount, 0); // the run releases its locals
    }

    // The sizes fail in different ways. 100000 * 100000 doubles need 80 billion bytes, and 65536 *
    // 65536 is 2^32 elements. With the third dimension of 2 the product is 2^33, whose low 32 bits
    // are 0, so a 32-bit count would see an empty array. The Pascal size fits an int but needs 16
    // billion bytes per array.
    void oversizedArraysAreNotCreated_data()
    {
        QTest::addColumn<int>("flavour");
        QTest::addColumn<QString>("text");
        QTest::newRow("C, memory") << int(Flavour::C) << "double a[100000][100000];\n";
        QTest::newRow("C, over 2^31 elements") << int(Flavour::C) << "int a[65536][65536];\n";
        QTest::newRow("C, wraps to a small count")
            << int(Flavour::C) << "bool a[65536][65536][2];\n";
        QTest::newRow("Pascal") << int(Flavour::Pascal) << "var a, b: array[2000000000] of double;\n";
    }
    // One message is expected even where two names are declared, and a count of 0 shows that no
    // half-made global stays behind.
    void oversizedArraysAreNotCreated()
    {
        QFETCH(int, flavour);
        QFETCH(QString, text);
        Macro macro;
        const QString out = outputOf(macro, flavour, text);
        QCOMPARE(out.count("Not enough memory to complete command"), 1);
        QCOMPARE(macro.globalCount, 0);
    }
};

QTEST_GUILESS_MAIN(TestExecutor)
#include "tst_executor.moc"
