// The busy state: abort keys, recorded input, event processing and the busy cursor.

#include "CalcTestLayer.h"

#include "framework/Clock.h"
#include "interpreter/BusyState.h"
#include "interpreter/CompiledStatements.h"
#include "interpreter/MacroOutput.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

namespace {

// Time that moves only when a test moves it: by adding to now, or by a step taken at each reading.
// With step 0 it stands still. The members changed while reading are mutable because the reading
// method is const.
class FakeClock : public Clock
{
public:
    mutable qint64 now = 1000;  // milliseconds
    qint64 step = 0;            // added at every reading
    mutable int readings = 0;
    qint64 monotonicMilliseconds() const override
    {
        ++readings;
        // The step is added before the value is returned: from 1000 with a step of 100, the first
        // reading gives 1100.
        now += step;
        return now;
    }
};

} // namespace

// Each test gets a new calculator layer and a line edit as the target of its input. The line edit
// shows whether an event got through: text that appears in it was not swallowed. The fake clock
// stays installed across the tests, except where one asks for real time.
class BusyStateTest : public QObject
{
    Q_OBJECT

private:
    FakeClock clock;
    Clock* previousClock = nullptr;
    QLineEdit* field = nullptr;

    // A run: the nesting counter as a menu run sets it, and the busy state started.
    void startRun(int nesting)
    {
        // A nesting of 1 stands for a running program and 0 for none; whether the space bar aborts
        // depends on it.
        gMacro->runNesting = nesting;
        calclayer::app()->startSpinCursor();
    }

private slots:
    void initTestCase()
    {
        // A fresh store: nothing stored, so the default stands.
        QCOMPARE(calclayer::app()->significantFigures, qint16(6));
        // install() returns the clock used before, which cleanupTestCase() puts back; the fake one
        // is a member of this object and must not stay installed after it.
        previousClock = Clock::install(&clock);
    }

    void cleanupTestCase() { Clock::install(previousClock); }

    void init()
    {
        // The layer comes first, so that the field is activated after its windows and gets the
        // focus.
        calclayer::start();
        field = new QLineEdit;
        field->show();
        field->activateWindow();
        field->setFocus();
    }

    void cleanup()
    {
        // Stops the clock again for teardown and the next test; now and readings keep their
        // values.
        clock.step = 0;
        // tearDown() deletes leftover main windows and dialogs but no line edit, so the field has
        // to be deleted here.
        delete field;
        field = nullptr;
        calclayer::tearDown();
    }

    void abortKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("nesting");
        QTest::addColumn<bool>("ignoreEscape");
        QTest::addColumn<bool>("aborts");
        QTest::addColumn<int>("recorded");

        // The last column is the code that is recorded: 27 for Escape, although its event carries
        // no text, and otherwise the character's code, such as 46 for the period.
        QTest::newRow("escape in a run") << int(Qt::Key_Escape) << QString() << 1 << false << true << 27;
        QTest::newRow("period in a run") << int(Qt::Key_Period) << "." << 1 << false << true << 46;
        QTest::newRow("space in a run") << int(Qt::Key_Space) << " " << 1 << false << false << 32;
        // The same key as in the row above, but with nesting 0, where the space bar aborts.
        QTest::newRow("space with no run") << int(Qt::Key_Space) << " " << 0 << false << true << 32;
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << 1 << false << false << 97;
        // Ignoring switches off the period as well as Escape, yet both are still recorded.
        QTest::newRow("escape ignored") << int(Qt::Key_Escape) << QString() << 1 << true << false << 27;
        QTest::newRow("period ignored") << int(Qt::Key_Period) << "." << 1 << true << false << 46;
    }

    void abortKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, nesting);
        QFETCH(bool, ignoreEscape);
        QFETCH(bool, aborts);
        QFETCH(int, recorded);

        VesCalcApplication* app = calclayer::app();
        app->ignoreEscapeKey = ignoreEscape;
        startRun(nesting);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // sendEvent() delivers at once, through the application's event filter, so the results can
        // be checked without running the event loop.
        QApplication::sendEvent(field, &press);

        QCOMPARE(app->lastKey, recorded);
        QCOMPARE(app->keyDown, recorded);
        // The clock has not moved since the start, so the answer comes from the recorded key and
        // not from events processed in this call.
        QCOMPARE(app->spinCursor(), aborts);
        QVERIFY(field->text().isEmpty());  // swallowed
        app->stopSpinCursor();
    }

    void keysWithoutTextPassAndReleasesClearKeyDown()
    {
        VesCalcApplication* app = calclayer::app();
        field->setText(QStringLiteral("ab"));
        field->setCursorPosition(2);
        startRun(1);

        // The arrow key has no text, so it reaches the field, moves its cursor from 2 to 1 and
        // leaves lastKey at 0.
        QTest::keyClick(field, Qt::Key_Left);
        QCOMPARE(field->cursorPosition(), 1);
        QCOMPARE(app->lastKey, 0);

        // Sent by hand because keyClick() would also release the key, and the state in between is
        // what counts here.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        QApplication::sendEvent(field, &press);
        QCOMPARE(app->keyDown, int('b'));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        QApplication::sendEvent(field, &release);
        QCOMPARE(app->keyDown, 0);
        // The release clears keyDown but leaves lastKey, so a program can still find the key after
        // it has gone up.
        QCOMPARE(app->lastKey, int('b'));
        QCOMPARE(field->text(), QStringLiteral("ab"));
        app->stopSpinCursor();
    }

    void mouseIsRecordedAndSwallowed()
    {
        VesCalcApplication* app = calclayer::app();
        startRun(1);
        QTest::mousePress(field, Qt::LeftButton);
        QVERIFY(app->mouseDown);
        // A press alone is not yet a click; that is recorded at the release.
        QVERIFY(!app->mouseClicked);
        QTest::mouseRelease(field, Qt::LeftButton);
        QVERIFY(!app->mouseDown);
        QVERIFY(app->mouseClicked);
        app->stopSpinCursor();
    }

    void dialogShowingLeavesInputAndEventsAlone()
    {
        VesCalcApplication* app = calclayer::app();
        startRun(1);
        // From here on input belongs to the dialog: Escape and the period, which would abort the
        // run, go to the field and are not recorded.
        app->dialogShowing = true;

        QTest::keyClick(field, Qt::Key_Escape);
        QTest::keyClicks(field, QStringLiteral("x."));
        QCOMPARE(field->text(), QStringLiteral("x."));
        QCOMPARE(app->lastKey, 0);

        int fired = 0;
        QTimer::singleShot(0, this, [&fired] { ++fired; });
        // Twice the 100 ms after which a poll processes events, so the timer stays silent because
        // of the dialog and not because it is too early.
        clock.now += 200;
        QVERIFY(!app->spinCursor());
        QCOMPARE(fired, 0);
        app->dialogShowing = false;
        app->stopSpinCursor();
        // Lets the pending timer fire while the counter it refers to still exists.
        QCoreApplication::processEvents();
    }

    void pollsWithin100msProcessEventsOnce()
    {
        VesCalcApplication* app = calclayer::app();
        startRun(1);
        int fired = 0;
        QTimer::singleShot(0, this, [&fired] { ++fired; });
        // The limit is inclusive: at 99 ms nothing is processed, and one millisecond more makes it
        // 100 and fires the timer.
        clock.now += 99;
        app->spinCursor();
        QCOMPARE(fired, 0);
        clock.now += 1;
        app->spinCursor();
        QCOMPARE(fired, 1);

        QTimer::singleShot(0, this, [&fired] { ++fired; });
        // Processing started a new interval, so 50 ms later the second timer still has to wait.
        clock.now += 50;
        app->spinCursor();
        QCOMPARE(fired, 1);
        app->stopSpinCursor();
        // The second timer is still pending and refers to a local counter, so it is run off before
        // the function ends.
        QCoreApplication::processEvents();
    }

    // Polls of statements that take no time read the clock now and then; a
    // stop asked is seen at the next poll all the same, and once polls take
    // a millisecond each reads it again.
    void pollsOfFastStatementsReadTheClockNowAndThen()
    {
        VesCalcApplication* app = calclayer::app();
        BusyState& busy = gMacro->busy();
        startRun(1);
        // Reset after the start, so that only readings made by the polls are counted.
        clock.readings = 0;
        for (int i = 0; i < 1000; ++i)
            QVERIFY(!busy.poll());
        // 1000 / 32 is 31 in whole numbers, so on average a reading has to serve more than 32
        // polls.
        QVERIFY2(clock.readings <= 1000 / 32, qPrintable(QString::number(clock.readings)));
        QVERIFY(busy.skipPoll());

        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
        QVERIFY(busy.poll());
        app->stopSpinCursor();

        startRun(1);
        for (int i = 0; i < 1000; ++i)
            busy.poll();
        // From now on each reading takes 1 ms, which makes the polls look slow.
        clock.step = 1;
        busy.poll();  // reads the clock at the end of an interval at the latest
        // Gives the polls time to shorten the interval between readings before the count starts.
        for (int i = 0; i < 300; ++i)
            busy.poll();
        clock.readings = 0;
        for (int i = 0; i < 10; ++i)
            busy.poll();
        // Ten polls with at least ten readings: the clock is consulted again at each poll on
        // average.
        QVERIFY(clock.readings >= 10);
        app->stopSpinCursor();
    }

    // A stop key pressed while a program runs ends it, whether its loop runs
    // compiled or from its tokens.
    void stopKeyEndsARunningLoop_data()
    {
        QTest::addColumn<bool>("compiled");
        QTest::newRow("compiled") << true;
        QTest::newRow("tokens") << false;
    }

    void stopKeyEndsARunningLoop()
    {
        QFETCH(bool, compiled);
        // Real time: the queued key reaches the filter at the first busy-cursor update.
        Clock::install(nullptr);
        // The switch is global to the process, so its value is kept and put back for the later
        // tests.
        const bool wasCompiled = CompiledStatements::enabled;
        CompiledStatements::enabled = compiled;
        // Posted rather than sent, so the key waits in the queue until the run has installed its
        // event filter. Sent now, it would go straight to the field.
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        const QString before = calclayer::logWindow()->editor->toPlainText();
        // The loop has no end of its own, so the call returns only if the key stops it; the print
        // behind it must then leave no trace in the log.
        gMacro->Evaluate(QStringLiteral("s = 0;\nwhile (1) s = s + 1;\nprint(\"not stopped\");\n"));
        // Put back before the comparisons, because a failed QCOMPARE leaves the function at once.
        CompiledStatements::enabled = wasCompiled;
        Clock::install(&clock);

        QCOMPARE(gMacro->currentCode, quint16(Token::Aborted));
        QCOMPARE(calclayer::logWindow()->editor->toPlainText(), before);
        QCOMPARE(calclayer::app()->lastKey, 27);
    }

    void overrideCursorStackIsRestored_data()
    {
        QTest::addColumn<bool>("canSpin");
        QTest::newRow("busy cursor shown") << true;
        QTest::newRow("busy cursor off") << false;
    }

    void overrideCursorStackIsRestored()
    {
        QFETCH(bool, canSpin);
        VesCalcApplication* app = calclayer::app();
        QApplication::setOverrideCursor(Qt::CrossCursor);  // someone else's
        // Counted with the foreign cursor in place, so each later depth is measured against it.
        const int before = calclayer::overrideCursorDepth();
        app->canSpinCursor = canSpin;

        startRun(1);
        // Moves the clock to the 100 ms limit, so the next call is due and may show the busy
        // cursor.
        clock.now += 100;
        app->spinCursor();
        QCOMPARE(calclayer::overrideCursorDepth(), before + (canSpin ? 1 : 0));
        app->pauseSpinCursor();
        QCOMPARE(calclayer::overrideCursorDepth(), before);
        // A second pause finds no busy cursor of its own and must not pop the foreign one.
        app->pauseSpinCursor();
        QCOMPARE(calclayer::overrideCursorDepth(), before);
        app->resumeSpinCursor();
        clock.now += 100;
        app->spinCursor();
        // ExecuteString's one restore, then the stop: neither pops the other cursor.
        gMacro->busy().restoreOverrideCursor();
        gMacro->busy().restoreOverrideCursor();
        QCOMPARE(calclayer::overrideCursorDepth(), before);
        app->stopSpinCursor();
        QCOMPARE(calclayer::overrideCursorDepth(), before);
        // The depth alone could hide a swapped cursor, so the shape is checked too.
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        QApplication::restoreOverrideCursor();
    }

    void keyTestSeesKeyPressedWhileBusy()
    {
        // A digitizer's key test: process events for 10 ms, then look at lastKey.
        VesCalcApplication* app = calclayer::app();
        startRun(1);
        // The key is still in the queue when the run starts, and processing events is enough to
        // record it, without a poll.
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier,
                                                          QStringLiteral("k")));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY(app->lastKey != 0);
        QCOMPARE(app->lastKey, int('k'));
        app->stopSpinCursor();
    }

    // Input queued before a run reaches the filter at the run's first poll;
    // the program then reads it with the built-ins.
    void builtInsReadTheRecordedInput_data()
    {
        QTest::addColumn<QString>("input");  // k: key "k" pressed, e: Escape, p: button pressed, r: released
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("output");

        // The nop gives the run a poll before print reads the input. The first GetKeyClicked
        // returns 107, the code of k, and clears it, so the second gives 0; GetKeyDown stays at
        // 107 because no release was sent.
        QTest::newRow("key clicked, then cleared")
            << "k" << "nop; print(GetKeyClicked, GetKeyClicked(), GetKeyDown, GetMouseClicked);" << "107 0 107 0";
        // With no key recorded, GetKeyClicked reports a mouse click as -1, once, and then 0.
        QTest::newRow("click only") << "pr"
                                    << "nop; print(GetKeyClicked, GetKeyClicked, GetMouseDown, GetKeyDown);"
                                    << "-1 0 0 0";
        // Key and click are both waiting: the key comes first as 107, the click next as -1, and
        // then nothing is left.
        QTest::newRow("key beats click") << "kpr" << "nop; print(GetKeyClicked, GetKeyClicked, GetKeyClicked);"
                                         << "107 -1 0";
        // A button that is still down gives -1 for GetMouseDown but is no click yet, so
        // GetMouseClicked is 0.
        QTest::newRow("mouse held down")
            << "kp" << "nop; print(GetKeyDown, GetMouseDown, GetMouseClicked, GetKeyClicked);" << "107 -1 0 107";
        // GetKeyDown also gives -1 while the button is held and no key is down.
        QTest::newRow("mouse held, no key") << "p" << "nop; print(GetKeyDown, GetMouseDown);" << "-1 -1";
        // GetMouseClicked uses up the click, so neither a second call nor GetKeyClicked finds it
        // again.
        QTest::newRow("mouse clicked") << "pr" << "nop; print(GetMouseClicked, GetMouseClicked, GetKeyClicked);"
                                       << "-1 0 0";
        QTest::newRow("escape aborts") << "e" << "nop; print(GetKeyClicked);" << "";
        // The switch is set before the nop, so the Escape no longer aborts and is read like any
        // other key, as 27.
        QTest::newRow("escape ignored")
            << "e" << "IgnoreEscapeKey(true); nop; print(GetKeyClicked, GetKeyDown);" << "27 27";
    }

    void builtInsReadTheRecordedInput()
    {
        QFETCH(QString, input);
        QFETCH(QString, program);
        QFETCH(QString, output);

        VesCalcApplication* app = calclayer::app();
        // Events are posted in the order of the letters, and the last branch takes r. The queue
        // owns and deletes posted events, so they are made with new.
        for (const QChar c : input) {
            const QPointF at(4, 4);
            QEvent* event = nullptr;
            if (c == QLatin1Char('k'))
                event = new QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
            else if (c == QLatin1Char('e'))
                event = new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            else if (c == QLatin1Char('p'))
                event = new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                                        Qt::NoModifier);
            else
                event = new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton,
                                        Qt::NoModifier);
            QCoreApplication::postEvent(field, event);
        }
        clock.step = 100;  // every poll processes events
        const QString before = calclayer::logWindow()->editor->toPlainText();
        gMacro->Evaluate(program);
        clock.step = 0;

        // Keeps just what this run added to the log; simplified() then evens out spaces and line
        // breaks, so the values alone are compared.
        const QString written = calclayer::logWindow()->editor->toPlainText().mid(before.size());
        QCOMPARE(written.simplified(), output);
        QVERIFY(field->text().isEmpty());
        // The switch outlasts the run, so it is on exactly in the row whose program set it.
        QCOMPARE(app->ignoreEscapeKey, program.contains(QLatin1String("IgnoreEscapeKey")));
    }

    void switchesOutlastTheRun()
    {
        VesCalcApplication* app = calclayer::app();
        QString text = QStringLiteral("IgnoreEscapeKey(true); CanSpinCursor(false);");
        gMacro->Evaluate(text);
        QVERIFY(app->ignoreEscapeKey);
        QVERIFY(!app->canSpinCursor);

        // With the busy cursor off a run shows none, and the abort keys stay off.
        const int before = calclayer::overrideCursorDepth();
        startRun(1);
        clock.now += 100;
        // A period would abort a run at this nesting, so the false answer from spinCursor() shows
        // that the switch still holds.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
        QApplication::sendEvent(field, &press);
        QVERIFY(!app->spinCursor());
        QCOMPARE(calclayer::overrideCursorDepth(), before);
        app->stopSpinCursor();
        // startRun() raised the nesting by hand; it goes back to 0 so that the next Evaluate()
        // starts as an outermost run.
        gMacro->runNesting = 0;

        text = QStringLiteral("IgnoreEscapeKey(false); CanSpinCursor(true);");
        gMacro->Evaluate(text);
        QVERIFY(!app->ignoreEscapeKey);
        QVERIFY(app->canSpinCursor);
    }

    // The interpreter reaches the busy state and the output window through its
    // interfaces, not only through the application.
    void interpreterHooksReachTheApplication()
    {
        VesCalcApplication* app = calclayer::app();
        BusyState& busy = gMacro->busy();
        busy.startSpinCursor();
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(busy.lastKey(), 27);
        QVERIFY(busy.spinCursor());
        busy.stopSpinCursor();
        // Stopping also drops the pending abort, so a later poll does not end another run.
        QVERIFY(!app->spinCursor());
        // Set to 0 so that the Escape sent next would show up as 27 if the filter were still
        // there.
        app->lastKey = 0;
        QTest::keyClick(field, Qt::Key_Escape);  // the filter is gone
        QCOMPARE(busy.lastKey(), 0);

        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("top"));
        gTextBuffer->setWriteToWindow(window);
        gMacro->output().makeLogTheWriteToWindow();
        QCOMPARE(gTextBuffer->getWriteToWindow(), calclayer::logWindow());
        // The call above sent the output to the log, so the window is chosen again before the
        // flush is tested.
        gTextBuffer->setWriteToWindow(window);
        QString out = QStringLiteral("out");
        gTextBuffer->addStringToBuffer(0, 0, out);
        gMacro->output().flushBufferToEndOfText();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("topout"));
        // The log is brought forward first, so that the window has to change places for the last
        // check to hold.
        gWindowManager->setFrontWindow(calclayer::logWindow());
        gMacro->output().bringWriteToWindowToFront();
        QCOMPARE(gWindowManager->getFrontWindow(), window);
    }

    void significantFiguresSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QString() << 6;
        QTest::newRow("in range") << "12" << 12;
        QTest::newRow("one") << "1" << 1;
        // Values outside the range move to the nearer limit, 0 to 1 and 99 to 20, whereas text
        // that is not a number gives the default 6.
        QTest::newRow("below") << "0" << 1;
        QTest::newRow("above") << "99" << 20;
        QTest::newRow("not a number") << "many" << 6;
    }

    void significantFiguresSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        if (!stored.isNull())
            calclayer::writeSetting(QStringLiteral("/fSignificantFigures"), stored);
        VesCalcApplication* app = calclayer::app();
        app->loadSignificantFigures();
        QCOMPARE(int(app->significantFigures), expected);
        // The interpreter asks through its own interface and must see the same figure as the
        // application.
        QCOMPARE(gMacro->busy().significantFigures(), expected);

        app->significantFigures = 9;
        app->saveSignificantFigures();
        // Differs from the saved 9, so the 9 found after loading can only come from the store.
        app->significantFigures = 3;
        app->loadSignificantFigures();
        QCOMPARE(int(app->significantFigures), 9);
    }

    // A program's setting is the application's, kept in 1 to 20.
    void programSetsTheApplicationsSignificantFigures()
    {
        VesCalcApplication* app = calclayer::app();
        // tearDown() does not reset this value, so the test keeps it and puts it back itself.
        const qint16 before = app->significantFigures;
        // 50 is above the range and is cut to 20.
        gMacro->Evaluate(QStringLiteral("SetSignificantFigures(50);\n"));
        QCOMPARE(int(app->significantFigures), 20);
        // A second name for the same setting: it changes the same application value.
        gMacro->Evaluate(QStringLiteral("SetSigFigs(3);\n"));
        QCOMPARE(int(app->significantFigures), 3);
        QCOMPARE(gMacro->busy().significantFigures(), 3);
        app->significantFigures = before;
    }
};

VESPOLAR_CALC_TEST_MAIN(BusyStateTest)
#include "tst_busystate.moc"
