// The replaceable clock and the elapsed-time timer built on it.

#include "framework/Clock.h"

#include <QDateTime>
#include <QtTest>

namespace {

// Date and boot time are fixed; a test moves time by changing milliseconds itself.
class ManualClock : public Clock
{
public:
    QDateTime localDateTime() const override
    {
        return QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));
    }
    double secondsSinceBoot() const override { return 12.5; }
    qint64 monotonicMilliseconds() const override { return milliseconds; }
    qint64 milliseconds = 1000;
};

} // namespace

class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void installedClockReplacesTheSystemClockUntilRemoved()
    {
        ManualClock manual;
        // install() returns the clock installed before. Null means none was, so passing it back
        // later brings the system clock back.
        Clock *previous = Clock::install(&manual);
        QCOMPARE(previous, nullptr);
        QCOMPARE(Clock::current().localDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
        QCOMPARE(Clock::current().secondsSinceBoot(), 12.5);

        // The manual clock lives on the stack, so it has to be uninstalled before the function
        // ends.
        QCOMPARE(Clock::install(previous), &manual);
        QVERIFY(&Clock::current() != &manual);
        QVERIFY(Clock::current().secondsSinceBoot() > 0.0);
    }

    void elapsedTimerReadsTheCurrentClock()
    {
        ManualClock manual;
        Clock *previous = Clock::install(&manual);
        ElapsedTimer timer;
        QCOMPARE(timer.isValid(), false);
        // An unstarted timer gives 0, not the clock's reading of 1000.
        QCOMPARE(timer.elapsed(), qint64(0));
        timer.start();
        manual.milliseconds += 150;
        QCOMPARE(timer.elapsed(), qint64(150));
        QCOMPARE(timer.hasExpired(100), true);
        // Expiry needs more than the given time: exactly 150 is not yet expired.
        QCOMPARE(timer.hasExpired(150), false);
        Clock::install(previous);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
