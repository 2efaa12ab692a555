// The text buffer: gathering output and putting it into the write-to window.

#include "CalcTestLayer.h"

// Checks how output text is gathered and then placed in a window. addStringToBuffer() adds line
// breaks and text to a pending string, and a flush moves that string into the write-to window,
// either at the end of the text or, with flushBuffer(), after the selection. The first tests use a
// buffer of their own and look only at the pending text; the later ones use the global buffer,
// which needs its window set before the flush. When that window is closed the log takes its place,
// and without a log the text stays pending.
class TextBufferTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { calclayer::start(); }
    void cleanup() { calclayer::tearDown(); }

    // The two numbers are line breaks put before and after the text. Trailing tabs are cut only
    // when a line break follows: "a\tb\t\t" with 1 after becomes "a\tb\n", with the inner tab
    // kept, but with 0 after it stays as it is. Negative counts act as 0. Text made only of tabs
    // shrinks to nothing, which leaves just the line break.
    void trailingTabsGoOnlyBeforeLinesAfter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("callerAfter");

        QTest::newRow("tabs cut") << "a\tb\t\t" << 0 << 1 << "a\tb\n" << "a\tb";
        QTest::newRow("tabs kept") << "a\tb\t\t" << 0 << 0 << "a\tb\t\t" << "a\tb\t\t";
        QTest::newRow("lines around") << "x" << 2 << 1 << "\n\nx\n" << "x";
        QTest::newRow("negative counts") << "x" << -3 << -1 << "x" << "x";
        QTest::newRow("only tabs") << "\t\t" << 0 << 1 << "\n" << "";
    }

    void trailingTabsGoOnlyBeforeLinesAfter()
    {
        QFETCH(QString, text);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, pending);
        QFETCH(QString, callerAfter);

        TextBuffer buffer;
        // The text is passed by reference and the cut is made in the caller's own string, so the
        // last column checks the variable after the call. The added line breaks do not show up
        // there.
        buffer.addStringToBuffer(short(before), short(after), text);
        QCOMPARE(buffer.pending(), pending);
        QCOMPARE(text, callerAfter);
    }

    void longPieceIsAccepted()
    {
        TextBuffer buffer;
        QString piece(25000, QLatin1Char('z'));
        buffer.addStringToBuffer(0, 0, piece);
        buffer.addStringToBuffer(1, 0, piece);
        // The sum is 25000 characters, one line break before the second piece, and 25000 more. The
        // piece can be used twice because it has no tabs to lose.
        QCOMPARE(buffer.pending().size(), 50001);
        QVERIFY(buffer.pending().capacity() >= 50001);
    }

    void flushToEndWithNothingPendingChangesNothing()
    {
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("one\ntwo"));
        // Filling the editor may mark the document as modified. The flag is cleared so that the
        // check at the end concerns the flush alone.
        window->editor->document()->setModified(false);
        // The cursor is put after the first character, away from the end, so a flush that jumped
        // to the end of the text would be noticed.
        window->editor->setCursorPosition(0, 1);
        gTextBuffer->setWriteToWindow(window);

        gTextBuffer->flushBufferToEndOfText();
        int paragraph = -1;
        int index = -1;
        window->editor->getCursorPosition(&paragraph, &index);
        QCOMPARE(paragraph, 0);
        QCOMPARE(index, 1);
        QVERIFY(!window->editor->document()->isModified());
    }

    void flushToEndAppends()
    {
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("one\n"));
        // With the cursor at the top, the expected result can only come from a flush that goes to
        // the end by itself.
        window->editor->setCursorPosition(0, 0);
        gTextBuffer->setWriteToWindow(window);
        QString text = QStringLiteral("result");
        gTextBuffer->addStringToBuffer(0, 1, text);
        gTextBuffer->flushBufferToEndOfText();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("one\nresult\n"));
        QVERIFY(window->editor->document()->isModified());
        QVERIFY(gTextBuffer->pending().isEmpty());
    }

    // A line break alone, as output of a run on selected text, is dropped when another line
    // follows the selection. After the last line it is inserted, so that there is a new line to go
    // on with.
    void newlineOnlyOutputOfASelectionRun_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not the last line") << 0 << "x = 1\ny = 2";
        QTest::newRow("the last line") << 1 << "x = 1\ny = 2\n";
    }

    void newlineOnlyOutputOfASelectionRun()
    {
        QFETCH(int, line);
        QFETCH(QString, expected);
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("x = 1\ny = 2"));
        // Both lines are five characters long, so 0 to 5 selects either one completely.
        window->editor->setSelection(line, 0, line, 5);
        gTextBuffer->setWriteToWindow(window);
        QString newline = QStringLiteral("\n");
        gTextBuffer->addStringToBuffer(0, 0, newline);
        gTextBuffer->flushBuffer();
        QCOMPARE(window->editor->toPlainText(), expected);
        QVERIFY(gTextBuffer->pending().isEmpty());
    }

    void selectionRunOutputFollowsTheSelection()
    {
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("1+2\nend"));
        window->editor->setSelection(0, 0, 0, 3);
        gTextBuffer->setWriteToWindow(window);
        // The leading line break puts the result on its own line below the selected "1+2". The
        // selection must be kept, not replaced, and must be gone as a selection afterwards.
        QString text = QStringLiteral("\n3");
        gTextBuffer->addStringToBuffer(0, 0, text);
        gTextBuffer->flushBuffer();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("1+2\n3\nend"));
        QVERIFY(!window->editor->textCursor().hasSelection());
    }

    void closedWriteToWindowSendsOutputToTheLog()
    {
        VesCalcTextWindow* window = calclayer::newWindow();
        gTextBuffer->setWriteToWindow(window);
        delete window;
        // The cast gives both sides of the comparison the same pointer type, which QCOMPARE needs.
        QCOMPARE(gTextBuffer->getWriteToWindow(), static_cast<TextWindow*>(calclayer::logWindow()));

        const QString logBefore = calclayer::logWindow()->editor->toPlainText();
        QString text = QStringLiteral("to the log");
        gTextBuffer->addStringToBuffer(0, 0, text);
        gTextBuffer->flushBufferToEndOfText();
        QCOMPARE(calclayer::logWindow()->editor->toPlainText(), logBefore + text);

        // With the log gone too, the text waits.
        delete calclayer::logWindow();
        // Without any window the getter gives null. Both kinds of flush must then leave the
        // pending text alone instead of dropping it.
        QVERIFY(!gTextBuffer->getWriteToWindow());
        gTextBuffer->addStringToBuffer(0, 0, text);
        gTextBuffer->flushBufferToEndOfText();
        gTextBuffer->flushBuffer();
        QCOMPARE(gTextBuffer->pending(), text);
    }
};

VESPOLAR_CALC_TEST_MAIN(TextBufferTest)
#include "tst_textbuffer.moc"
