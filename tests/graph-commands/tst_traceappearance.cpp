// How a trace is drawn, set and read by graph programs: symbols, spacing, line, colour and
// histogram, with their limits.

#include "GraphProgramFixture.h"
#include "ProgramStops.h"

#include <QtTest>

namespace {

// Runs short graph programs against a window and checks how trace appearance commands store, limit
// and report values. A data table supplies program text and expected globals; one test function
// prepares the trace, runs the text with the window's number filled in, and compares each global
// by name. Two further tests check that setters mark the document changed while getters leave it
// alone, and that an unknown trace number stops the program. The window number is looked up
// through gWindowManager, so the window must already be open.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

} // namespace

// Qt Test pairs setAndRead with setAndRead_data by name and runs it once per row; the other two
// slots run once each.
class TraceAppearanceTest : public QObject
{
    Q_OBJECT

private slots:
    void setAndRead_data();
    void setAndRead();
    void setsCountAndGetsDoNot();
    void missingTrace();
};

void TraceAppearanceTest::setAndRead_data()
{
    QTest::addColumn<bool>("spacingOn"); // the dialog's choice, set directly
    QTest::addColumn<QString>("program"); // %1 window; trace 1 starts with symbol 4 size 6
    QTest::addColumn<QString>("expected"); // name=value, separated by blanks
    // Code 20 comes back as 13 and size 50 as 20, so both arguments are held to an upper limit
    // rather than rejected.
    QTest::newRow("symbol limited") << false << "SetSymbol(%1, 1, 20, 50); GetSymbol(%1, 1, c, s);" << "c=13 s=20";
    QTest::newRow("symbol size below 0") << false << "SetSymbol(%1, 1, 2, -3); GetSymbol(%1, 1, c, s);" << "c=2 s=0";
    // Code 0 hides the symbols and the size passed with it is ignored: the starting size 6 is read
    // back, not 5.
    QTest::newRow("symbols hidden, size kept") << false << "SetSymbol(%1, 1, 0, 5); GetSymbol(%1, 1, c, s);" << "c=0 s=6";
    // A negative number means spacing in pixels: GetSymSpacing keeps the sign, while
    // GetSymbolSpacing splits -4 into the flag 1 and the distance 4.
    QTest::newRow("pixel spacing on") << true << "SetSymSpacing(%1, 1, -4); GetSymSpacing(%1, 1, n); GetSymbolSpacing(%1, 1, p, d);"
                                      << "n=-4 p=1 d=4";
    // With skipSymbols off both getters report distance 0, yet the pixel flag still reads 1
    // because the setting itself is stored.
    QTest::newRow("pixel spacing off") << false << "SetSymSpacing(%1, 1, -4); GetSymSpacing(%1, 1, n); GetSymbolSpacing(%1, 1, p, d);"
                                       << "n=0 p=1 d=0";
    QTest::newRow("point spacing") << true << "SetSymbolSpacing(%1, 1, false, 7); GetSymSpacing(%1, 1, n);" << "n=7";
    QTest::newRow("line") << false << "SetLine(%1, 1, 1.5, 3); GetLine(%1, 1, t, d);" << "t=1.5 d=3";
    // Thickness 0 reads back as 0 and leaves the earlier dash 4 in place, ignoring the 5. A later
    // positive thickness shows the line again, also after a negative one.
    QTest::newRow("line hidden, kept") << false << "SetLine(%1, 1, 2, 4); SetLine(%1, 1, 0, 5); GetLine(%1, 1, t, d); "
                                                   "SetLine(%1, 1, -1, 5); SetLine(%1, 1, 2, 4); GetLine(%1, 1, t2, d2);"
                                       << "t=0 d=4 t2=2 d2=4";
    // Colours are kept in 8 bits: 0.5 x 255 = 127.5 rounds to 128, and 128 / 255 gives 0.50196.
    QTest::newRow("colour") << false << "SetColor(%1, 1, 1, 0.5, 0); GetColor(%1, 1, r, g, b);" << "r=1 g=0.50196078431 b=0";
    // Out-of-range parts wrap at 256 instead of being clamped: 1.01 gives 258, so 2; -0.004 gives
    // -1, so 255; 2 gives 510, so 254. Each is then divided by 255.
    QTest::newRow("colour wraps") << false << "SetTraceColor(%1, 1, 1.01, -0.004, 2); GetTraceColor(%1, 1, r, g, b);"
                                  << "r=0.00784313725 g=1 b=0.99607843137";
    // Style 7 is expected back as 2, not as the 3 that a later row accepts, and width -30 as 30.
    QTest::newRow("histogram limited") << false << "SetHistogram(%1, 1, 7, -30); GetHistogram(%1, 1, s, w);" << "s=2 w=30";
    QTest::newRow("histogram too wide") << false << "SetHistogram(%1, 1, 1, 150); GetHistogram(%1, 1, s, w);" << "s=1 w=100";
    QTest::newRow("histogram off, kept") << false << "SetHistogram(%1, 1, 3, 40); SetHistogram(%1, 1, 0, 90); "
                                                     "GetHistogram(%1, 1, s, w); SetHistogram(%1, 1, 3, 40); GetHistogram(%1, 1, s2, w2);"
                                         << "s=0 w=40 s2=3 w2=40";
}

void TraceAppearanceTest::setAndRead()
{
    QFETCH(bool, spacingOn);
    QFETCH(QString, program);
    QFETCH(QString, expected);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2 }));
    // The starting values differ from what the rows set, so a value that was kept can be told from
    // one that was written.
    Trace *trace = window->document->traces.first();
    trace->symbolCode = 4;
    trace->symbolSize = 6;
    trace->skipSymbols = spacingOn;
    runner.run(program.arg(number(window)));
    // Checked before the globals, so that a program that stopped is reported by its own message
    // and not as a wrong value.
    QCOMPARE(runner.errorText(), QString());
    for (const QString &pair : expected.split(QLatin1Char(' '))) {
        const QStringList parts = pair.split(QLatin1Char('='));
        const double value = runner.global(parts.at(0).toLatin1());
        QVERIFY2(qAbs(value - parts.at(1).toDouble()) < 1e-9, qPrintable(pair + QStringLiteral(" got ") + QString::number(value)));
    }
    // The other trace is untouched.
    const Trace *other = window->document->traces.at(1);
    // Size 3 is what the second trace has without any command; a setter that reached every trace
    // would change it.
    QCOMPARE(other->symbolSize, 3);
    QVERIFY(!other->showHistogram);
}

void TraceAppearanceTest::setsCountAndGetsDoNot()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    GraphView *view = runner.viewOf(window);
    // Updates stay off until all the programs have run, because the checks read redrawPending
    // after run() returns.
    runner.macro().applyUpdates = false;
    const QStringList sets { "SetSymbol(%1, 1, 2, 3);",     "SetSymSpacing(%1, 1, 2);", "SetSymbolSpacing(%1, 1, true, 2);",
                             "SetLine(%1, 1, 1, 1);",       "SetColor(%1, 1, 0, 0, 1);", "SetHistogram(%1, 1, 1, 50);" };
    for (const QString &set : sets) {
        const int changes = window->document->changeCount();
        // Cleared before each command, so that one setter's redraw request cannot pass for the
        // next one's.
        view->redrawPending = false;
        runner.run(set.arg(number(window)));
        QVERIFY2(view->redrawPending, qPrintable(set));
        // Exactly one change per command, even for those that set several values.
        QCOMPARE(window->document->changeCount(), changes + 1);
    }
    const int changes = window->document->changeCount();
    view->redrawPending = false;
    runner.run(QStringLiteral("GetSymbol(%1, 1, a, b); GetSymSpacing(%1, 1, a); GetSymbolSpacing(%1, 1, a, b); "
                              "GetLine(%1, 1, a, b); GetColor(%1, 1, a, b, c); GetHistogram(%1, 1, a, b);")
                   .arg(number(window)));
    runner.macro().applyUpdates = true;
    // Without this check, a program that stopped at its first getter would also leave the change
    // count as it was.
    QCOMPARE(runner.errorText(), QString());
    QVERIFY(!view->redrawPending);
    QCOMPARE(window->document->changeCount(), changes);
}

void TraceAppearanceTest::missingTrace()
{
    GraphProgramRunner runner;
    // The window has a single trace, so number 4 must end the program with both texts.
    checkProgramStops(runner, runner.openWindow(documentWithGroups({ 1 })), QStringLiteral("SetSymbol(%1, 4, 1, 1);"),
                      QStringLiteral("Requested trace number : 4"), QStringLiteral("Trace not found"));
}

int main(int argc, char **argv)
{
    // The application object has to exist before the test opens windows.
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    TraceAppearanceTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_traceappearance.moc"
