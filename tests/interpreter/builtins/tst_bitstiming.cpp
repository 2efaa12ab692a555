// Bit fields, the significant-figure setting, waiting on the clock, binomial
// random numbers and the operating-system query, run through the interpreter.

#include "../tst_evaluator_support.h"
#include "../tst_runner_support.h"

#include "framework/Clock.h"

#include <QDateTime>
#include <QtTest>

#include <limits>

namespace {

// A clock that moves only when told to.
class SteppedClock : public Clock
{
public:
    // Cuts to whole seconds, while secondsSinceBoot() keeps the fraction. A quarter-second step
    // therefore shows at once in one reading and only at each full second in the other.
    QDateTime localDateTime() const override { return QDateTime(QDate(2026, 12, 15), QTime(14, 5, 9)).addSecs(qint64(seconds)); }
    double secondsSinceBoot() const override { return 500.0 + seconds; }
    double seconds = 0.0;
};

// Moves the clock by a step at every poll; asks for an abort from the
// n-th poll on (never when n is 0).
class ClockMovingBusyState : public testRuns::FakeBusyState
{
public:
    // The clock is held by reference and must outlive this object.
    ClockMovingBusyState(SteppedClock &c, double s, long abortFrom = 0)
        : FakeBusyState(abortFrom)
        , clock(c)
        , step(s)
    {
    }
    // Time moves before the base class handles the poll, so a wait that only polls still sees its
    // clock advance and can end.
    bool spinCursor() override
    {
        clock.seconds += step;
        return FakeBusyState::spinCursor();
    }
    SteppedClock &clock;
    double step;
};

} // namespace

class TestBitsTiming : public QObject
{
    Q_OBJECT

private slots:
    void bitFields_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        // Positions count from 1, and this row and the next two read the highest bit, byte and
        // word of a 32-bit integer with all bits set.
        QTest::newRow("GetBit 32 of -1") << "GetBit(-1, 32, v);" << "1";
        QTest::newRow("GetByte 4 of -1") << "GetByte(-1, 4, v);" << "255";
        QTest::newRow("GetWord 2 of -1") << "GetWord(-1, 2, v);" << "65535";
        // Positions outside the valid span are pulled to its nearest end, not refused. 5 is binary
        // 101, so position 0 gives bit 1, which is set.
        QTest::newRow("bit 0 reads bit 1") << "GetBit(5, 0, v);" << "1";
        QTest::newRow("bit 40 reads bit 32") << "GetBit(-2147483648, 40, v);" << "1";
        QTest::newRow("bit 2") << "GetBit(5, 2, v);" << "0";
        // 4660 is hexadecimal 1234, whose second byte from the low end is 12, or 18 in decimal.
        QTest::newRow("byte 2") << "GetByte(4660, 2, v);" << "18";
        QTest::newRow("byte 9 reads byte 4") << "GetByte(305419896, 9, v);" << "18";
        // 305419896 is hexadecimal 12345678; position -3 becomes 1, the low word 5678, which is
        // 22136.
        QTest::newRow("word -3 reads word 1") << "GetWord(305419896, -3, v);" << "22136";
        // 511 is cut to its low 8 bits, 255, and stored in the second byte: 255 * 256 = 65280.
        QTest::newRow("SetByte keeps the low 8 bits of the value") << "v = 0; SetByte(v, 2, 511);" << "65280";
        QTest::newRow("SetBit 32") << "v = 0; SetBit(v, 32, 1);" << "-2147483648";
        QTest::newRow("SetBit clears") << "v = 7; SetBit(v, 2, 0);" << "5";
        QTest::newRow("SetWord 2 of -1") << "v = -1; SetWord(v, 2, 0);" << "65535";
        QTest::newRow("SetWord rounds the variable") << "v = 1.6; SetWord(v, 1, 3);" << "3";
        // The variable is first rounded to 2, and setting bit 1 then gives 3.
        QTest::newRow("SetBit of a real variable") << "v = 2.4; SetBit(v, 1, 1);" << "3";
    }
    void bitFields()
    {
        QFETCH(QString, program);
        QFETCH(QString, expected);
        ProgramRunner r;
        // The :12 lets ten-digit results such as -2147483648 print in full.
        QCOMPARE(r.run(program + QStringLiteral("\nprintf(v:12);\n")), expected + QStringLiteral(" \n"));
    }

    void bitFieldRefusals_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("report");
        QTest::newRow("GetBit into a string") << "s = \"a\";\nGetBit(1, 1, s);\n" << "Numeric variable expected";
        QTest::newRow("SetByte of a literal") << "SetByte(3, 1, 1);\n" << "Numeric variable expected";
        QTest::newRow("GetWord of a string") << "GetWord(\"a\", 1, v);\n" << "Numeric expression expected";
    }
    void bitFieldRefusals()
    {
        QFETCH(QString, program);
        QFETCH(QString, report);
        ProgramRunner r;
        QCOMPARE(r.reportOf(program), report);
    }

    // The setting is held between 1 and 20: 50 ends as 20 and 0 as 1, and both the value read back
    // and the printed pi show it.
    void significantFigures_data()
    {
        QTest::addColumn<int>("figures");
        QTest::addColumn<QString>("expected");
        QTest::newRow("50 is 20") << 50 << "20 3.141592653589793116 \n";
        QTest::newRow("0 is 1") << 0 << "1 3 \n";
        QTest::newRow("4") << 4 << "4 3.142 \n";
    }
    void significantFigures()
    {
        QFETCH(int, figures);
        QFETCH(QString, expected);
        ProgramRunner r;
        testRuns::FakeBusyState busy;
        r.macro.setBusyState(&busy);
        const QString out = r.run(QStringLiteral("SetSigFigs(%1);\nGetSignificantFigures(n);\nprintf(n, pi);\n").arg(figures));
        // Detached before the comparisons, because a failing one returns at once and busy is
        // destroyed before r.
        r.macro.setBusyState(nullptr);
        QCOMPARE(out, expected);
        QCOMPARE(busy.significantFigures(), r.elementsOf("n").value(0));
    }

    void pauseWaitsOnTheClock_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<long>("abortFrom");
        QTest::addColumn<long>("pollsInThePause");
        // Each poll moves the clock by 0.25 s, so 2 s takes 8 polls.
        QTest::newRow("2 s in steps of 0.25 s") << "Pause(2);" << 0L << 8L;
        QTest::newRow("0 s") << "Pause(0);" << 0L << 0L;
        QTest::newRow("negative") << "Pause(-3);" << 0L << 0L;
        // The variable nan is created by the test itself, and a NaN duration must end at once
        // instead of looping.
        QTest::newRow("NaN") << "Pause(nan);" << 0L << 0L;
        QTest::newRow("abort asked") << "Pause(10);" << 1L << 1L;
        QTest::newRow("until a time past") << "PauseUntil(1000);" << 0L << 0L;
        // %1 stands for the current time in seconds. The eight polls move the clock by 2 s though
        // the target is 1 s ahead, since the wait reads a clock that changes on whole seconds.
        QTest::newRow("until 1 s from now") << "PauseUntil(%1 + 1);" << 0L << 8L;
        QTest::newRow("until, abort asked") << "PauseUntil(%1 + 100);" << 1L << 1L;
    }
    // Replaces the global clock and the busy state, measures how many polls one plain statement
    // costs, then counts the polls of the pause beyond that.
    void pauseWaitsOnTheClock()
    {
        QFETCH(QString, program);
        QFETCH(long, abortFrom);
        QFETCH(long, pollsInThePause);
        SteppedClock clock;
        Clock *previous = Clock::install(&clock);
        // PauseUntil takes seconds counted from the start of 2001, so the present is worked out on
        // the same scale.
        const qint64 now = QDateTime(QDate(2001, 1, 1), QTime(0, 0)).secsTo(clock.localDateTime());
        ProgramRunner r;
        ClockMovingBusyState busy(clock, 0.25, abortFrom);
        r.macro.setBusyState(&busy);
        // Every statement polls once as well.
        r.run(QStringLiteral("nan = 0;\n"));
        r.global("nan")->value.doubleValue = std::numeric_limits<double>::quiet_NaN();
        const long perStatement = busy.polls;
        busy.polls = 0;
        // The preparing run has already moved the clock by its polls; going back to 0 makes it
        // agree again with the time stored in now.
        clock.seconds = 0.0;
        const QString out = r.run(program.arg(now) + QStringLiteral("\n"));
        // Busy state and clock are put back before any check, since a failed check leaves the
        // function and both objects die with it.
        r.macro.setBusyState(nullptr);
        Clock::install(previous);
        QVERIFY2(out.isEmpty(), qPrintable(out));
        QCOMPARE(busy.polls - perStatement, pollsInThePause);
    }

    void randomBinomial()
    {
        ProgramRunner r;
        // Certain success gives all 7 trials; no chance of success, or no trials, gives 0.
        QCOMPARE(r.run(QStringLiteral("printf(randomBinomial(1, 7), randomBinomial(0, 7), randomBinomial(0.5, 0), WindowsOS);\n")),
            QStringLiteral("7 0 0 false \n"));
        const QString draws = QStringLiteral("for (i = 0; i < 5; i++) print(randomBinomial(0.5, 20));\n");
        // Setting the seed again must replay the same five draws, and another seed must change
        // them. With fixed seeds the outcome is the same on every run.
        r.macro.randomSeed = 12345;
        const QString first = r.run(draws);
        r.macro.randomSeed = 12345;
        QCOMPARE(r.run(draws), first);
        r.macro.randomSeed = 54321;
        QVERIFY(r.run(draws) != first);
    }
};

QTEST_GUILESS_MAIN(TestBitsTiming)
#include "tst_bitstiming.moc"
