// Delayed execution (the timer intervals asked for, texts firing between runs
// and inside a run, an interpreter gone before its texts) and the window
// lookup of program window numbers.

#include "framework/Clock.h"
#include "framework/TextWindow.h"
#include "framework/WindowManager.h"
#include "interpreter/BusyState.h"
#include "interpreter/DelayedExecution.h"
#include "interpreter/Macro.h"
#include "interpreter/MacroOutput.h"

#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Seconds since boot stand still at 1000.
class FixedClock : public Clock
{
public:
    double secondsSinceBoot() const override { return 1000.0; }
};

// Counts the flush requests the interpreter makes, so a test can tell how often finished output
// was handed on without needing a real window.
class CountingOutput : public MacroOutput
{
public:
    void flushBufferToEndOfText() override { ++flushesToEnd; }
    int flushesToEnd = 0;
};

// Processes pending events at every poll, as the busy cursor does while a run goes on.
class EventProcessingBusyState : public BusyState
{
public:
    bool spinCursor() override
    {
        // A delayed text whose timer is due fires inside this call, on the stack of the run that
        // polled. This is how the tests get a text to start in the middle of a program.
        QCoreApplication::processEvents();
        return false;
    }
    void startSpinCursor() override { ++starts; }
    int starts = 0;
};

// Holds the interpreter by pointer so that a test can destroy it while the hooks and the collected
// output live on.
struct Runner
{
    Runner()
        : macro(std::make_unique<Macro>())
    {
        macro->defaultFlavour = Flavour::C;
        macro->setOutput(&outputHooks);
        // The two counts are line breaks around the piece: before 1 and after 0 with "abc" gives a
        // newline followed by abc. Negative counts write none. The lambda captures this, so the
        // Runner must stay where it was built.
        QObject::connect(
            macro.get(), &Macro::writeString, [this](short before, short after, QString &piece) {
                output += QString(qMax<int>(before, 0), QLatin1Char('\n')) + piece
                    + QString(qMax<int>(after, 0), QLatin1Char('\n'));
            });
    }
    // Members die in reverse order, so outputHooks is gone before macro, and a busy state declared
    // after the Runner in a test is gone even earlier. Both are detached here so that the dying
    // interpreter holds no pointer to them. The pointer is null if a test has already reset it.
    ~Runner()
    {
        if (macro) {
            macro->setOutput(nullptr);
            macro->setBusyState(nullptr);
        }
    }
    QString run(const QString &text)
    {
        // Clearing first means the result holds this run alone. Texts that fire later append to
        // the same string.
        output.clear();
        macro->Evaluate(text);
        return output;
    }
    QList<DelayedProgramExecutor *> executors() const
    {
        // Waiting executors are children of the interpreter, so this list is the set of texts
        // still scheduled. It needs a live macro.
        return macro->findChildren<DelayedProgramExecutor *>();
    }

    std::unique_ptr<Macro> macro;
    CountingOutput outputHooks;
    QString output;
};

// Registers a window without making it a text window.
class TestWindowManager : public WindowManager
{
public:
    // Window numbers count from 1, so the new size is also the number of the window just added:
    // after one text window, the next gets 2 and becomes the front one.
    void addOtherWindow(QWidget *window)
    {
        windows.append(window);
        activationList.append(window);
        frontWindowNumber = int(windows.size());
    }
};

} // namespace

class TestDelayed : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test row, and cleanup puts back the clock that install returned, so the
    // fixed time does not leak out of a row.
    void init() { previousClock = Clock::install(&clock); }
    void cleanup() { Clock::install(previousClock); }

    void delayBecomesTheTimerInterval_data();
    void delayBecomesTheTimerInterval();
    void argumentErrorSchedulesNothing();
    void textFiringBetweenRunsRunsByItself();
    void textFiringDuringARunRunsInsideIt();
    void interpreterGoneFirstRunsNothing();
    void windowNumbersWithoutAWindowAreNotFound_data();
    void windowNumbersWithoutAWindowAreNotFound();
    void windowLookupFindsWindowsByNumber();

private:
    FixedClock clock;
    Clock *previousClock = nullptr;
};

void TestDelayed::delayBecomesTheTimerInterval_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("milliseconds");
    // 0.4 ms rounds down to 0, which still schedules a text rather than running it at once.
    QTest::newRow("0.0004 s") << QStringLiteral("ExecuteAfterDelay(\"y = 1\", 0.0004);") << 0;
    QTest::newRow("1.5 s") << QStringLiteral("ExecuteAfterDelay(\"y = 1\", 1.5);") << 1500;
    // 2.5 ms becomes 3; rounding halves to even would give 2.
    QTest::newRow("halves round up")
        << QStringLiteral("ExecuteAfterDelay(\"y = 1\", 0.0025);") << 3;
    QTest::newRow("negative") << QStringLiteral("ExecuteAfterDelay(\"y = 1\", -3);") << 0;
    // 1e12 s is 1e15 ms, far past what an int holds, so the interval is capped at the largest int
    // instead of wrapping.
    QTest::newRow("beyond the timer")
        << QStringLiteral("ExecuteAfterDelay(\"y = 1\", 1e12);") << 2147483647;
    // With the clock held at 1000 the target is 1002, exactly 2000 ms away. A running clock would
    // take a little off that.
    QTest::newRow("at a time 2 s ahead")
        << QStringLiteral("ExecuteAtTime(\"y = 1\", CurrentTime + 2);") << 2000;
    // 995 - 1000 is -5 s, which is cut to 0 just as a negative delay is.
    QTest::newRow("at a time past")
        << QStringLiteral("ExecuteAtTime(\"y = 1\", CurrentTime - 5);") << 0;
}

void TestDelayed::delayBecomesTheTimerInterval()
{
    QFETCH(QString, call);
    QFETCH(int, milliseconds);
    Runner r;
    QCOMPARE(r.run(call + QLatin1Char('\n')), QString());
    // No events are processed between the run and this look, so even a 0 ms text is still waiting.
    const QList<DelayedProgramExecutor *> executors = r.executors();
    QCOMPARE(executors.size(), 1);
    QCOMPARE(executors.front()->delayMilliseconds(), milliseconds);
    QCOMPARE(executors.front()->programText(), QStringLiteral("y = 1"));
}

void TestDelayed::argumentErrorSchedulesNothing()
{
    Runner r;
    const QString output = r.run(QStringLiteral("ExecuteAfterDelay(\"y = 1\" 2);\n"));
    // The message starts with a line break, so section 1 is its first line of words.
    QCOMPARE(output.section(QLatin1Char('\n'), 1, 1), QStringLiteral("\", \" expected"));
    QVERIFY(r.executors().isEmpty());
}

void TestDelayed::textFiringBetweenRunsRunsByItself()
{
    Runner r;
    auto busy = std::make_unique<EventProcessingBusyState>();
    QCOMPARE(r.run(QStringLiteral(
                 "n = 1;\nExecuteAfterDelay(\"n = n + 1; printf(\\\"later \\\", n)\", 0);\n")),
        QString());
    QCOMPARE(r.executors().size(), 1);
    // Attached only after the run, so no poll in that run can fire the text early, and starts
    // counts nothing but what the fired text does.
    r.macro->setBusyState(busy.get());
    r.output.clear();
    QTRY_COMPARE(r.output, QStringLiteral("later 2 \n"));
    QCOMPARE(busy->starts, 0); // not a run: no busy cursor
    QCOMPARE(r.macro->runNesting, 0);
    QCOMPARE(r.outputHooks.flushesToEnd, 1);
    // The executor may outlive its output by a turn of the event loop, hence the retry.
    QTRY_VERIFY(r.executors().isEmpty());
    // The fired text worked on the same global n: 1 became 2 and stays so for later runs.
    QCOMPARE(r.run(QStringLiteral("printf(n);\n")), QStringLiteral("2 \n"));
}

void TestDelayed::textFiringDuringARunRunsInsideIt()
{
    Runner r;
    EventProcessingBusyState busy;
    r.macro->setBusyState(&busy);
    // The first poll after scheduling fires the text while p is active, so it sees p's local as 3,
    // prints it and sets it to 4. Its exit skips the assignment of 5, and p then prints 4.
    const QString output = r.run(
        QStringLiteral("void p() { double local; local = 3; ExecuteAfterDelay(\"printf(\\\"fired "
                       "\\\", local); local = 4; exit; local = 5\", 0); "
                       "printf(\"p goes on \", local); }\n"
                       "p();\n"
                       "printf(\"after p\");\n"));
    // An exit in the fired text ends that text only.
    QCOMPARE(output, QStringLiteral("fired 3 \np goes on 4 \nafter p\n"));
    // Only the outer run starts the busy cursor; the text nested in it does not.
    QCOMPARE(busy.starts, 1);
    QCOMPARE(r.macro->runNesting, 0);
    QTRY_VERIFY(r.executors().isEmpty());
}

void TestDelayed::interpreterGoneFirstRunsNothing()
{
    Runner r;
    r.run(QStringLiteral("ExecuteAfterDelay(\"printf(\\\"too late\\\")\", 0);\n"));
    QCOMPARE(r.executors().size(), 1);
    QPointer<DelayedProgramExecutor> executor = r.executors().front();
    // Done by hand because the Runner's destructor skips a null macro.
    r.macro->setOutput(nullptr);
    r.macro.reset();
    QVERIFY(executor.isNull());
    // Gives a 0 ms timer ample time to fire, had it survived its parent.
    QTest::qWait(20);
    QVERIFY(r.output.isEmpty());
}

void TestDelayed::windowNumbersWithoutAWindowAreNotFound_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("front window") << 0;
    QTest::newRow("beyond the count") << 3;
    QTest::newRow("negative") << -1;
}

void TestDelayed::windowNumbersWithoutAWindowAreNotFound()
{
    QFETCH(int, number);
    TestWindowManager manager;
    TextWindow text(nullptr, QStringLiteral("text"));
    gWindowManager = &manager;
    QWidget graph;
    Runner r;
    // Only the row for 3 registers windows, two of them, so 3 is one too many. The rows for 0 and
    // -1 look into an empty manager, where there is no front window either.
    if (number > 0) {
        manager.newWindowToManage(&text, false);
        manager.addOtherWindow(&graph);
    }
    r.run(QStringLiteral("x = 1\n"));
    r.output.clear();
    QVERIFY(!r.macro->GetWindow(number));
    QVERIFY(r.output.startsWith(
        QStringLiteral("\nRequested window number : %1\nWindow not found\n").arg(number)));
    QCOMPARE(r.macro->currentCode, quint16(Token::Aborted));

    r.output.clear();
    // The failed lookup left Aborted behind, so the second one is given a different code to start
    // from.
    r.macro->currentCode = Token::Stray;
    QVERIFY(!r.macro->GetTextWindow(number));
    const QStringList lines = r.output.split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("Window not found")));
    QVERIFY(lines.contains(QStringLiteral("Not a text document")));
    // The text window lookup searches by number first and then adds its own complaint, so both
    // messages appear, in this order.
    QVERIFY(r.output.indexOf(QLatin1String("Window not found"))
        < r.output.indexOf(QLatin1String("Not a text document")));
    gWindowManager = nullptr;
}

void TestDelayed::windowLookupFindsWindowsByNumber()
{
    TestWindowManager manager;
    TextWindow text(nullptr, QStringLiteral("text"));
    gWindowManager = &manager;
    QWidget graph;
    manager.newWindowToManage(&text, false);
    manager.addOtherWindow(&graph);
    Runner r;
    r.run(QStringLiteral("x = 1\n"));
    r.output.clear();

    QCOMPARE(r.macro->GetWindow(1), &text);
    QCOMPARE(r.macro->GetWindow(2), &graph);
    QCOMPARE(r.macro->GetWindow(0), manager.getFrontWindow());
    QCOMPARE(r.macro->GetTextWindow(1), &text);
    QVERIFY(r.output.isEmpty());

    // Window 2 exists but is a plain widget, so only the second of the two messages may appear.
    QVERIFY(!r.macro->GetTextWindow(2));
    QCOMPARE(r.output.section(QLatin1Char('\n'), 1, 1), QStringLiteral("Not a text document"));
    QVERIFY(!r.output.contains(QLatin1String("Window not found")));

    // A dialog managed like a text window is still no text window.
    QWidget dialog;
    manager.newWindowToManage(&dialog, false);
    // The manager's answer is yes, yet the lookup below must refuse window 3: it goes by what the
    // widget really is, not by the manager's list.
    QVERIFY(manager.isATextWindow(&dialog));
    r.output.clear();
    r.macro->currentCode = Token::Stray;
    QVERIFY(!r.macro->GetTextWindow(3));
    QVERIFY(r.output.contains(QLatin1String("Not a text document")));
    gWindowManager = nullptr;
}

// The widgets above need a full application object, which this macro provides when the widgets
// module is in use.
QTEST_MAIN(TestDelayed)
#include "tst_delayed.moc"
