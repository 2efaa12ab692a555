// Calculator text windows and the log window: keypad Enter, closing rules and the log's settings.

#include "CalcTestLayer.h"

#include "framework/TextFormatDialog.h"
#include "framework/TextFormatMenu.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTextBlock>

// Real key presses, selections and close calls are sent to text windows, and the resulting text,
// message boxes and stored settings are compared. Evaluation takes text from the editor and puts
// the result back below it. The log is treated apart from other windows: it closes last, and its
// appearance is kept under setting keys of its own. Those keys are written before
// calclayer::start, because the log takes them up when it is created.
class CalcTextWindowTest : public QObject
{
    Q_OBJECT

private:
    int beeps = 0;

    // The counter is a member of the one object that serves all tests, so it must be set to 0
    // here. Callers start the application first and then install this.
    void startCounting()
    {
        beeps = 0;
        calclayer::app()->beeper = [this] { ++beeps; };
    }

private slots:
    void cleanup() { calclayer::tearDown(); }

    // The history is emptied before the run: one Undo takes the output away, and no more.
    void keypadEnterRunsTheLineOnceAndUndoRemovesTheOutput()
    {
        calclayer::start();
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("1+"));
        window->editor->moveCursor(QTextCursor::End);
        // The 2 is typed and not set with the rest, which puts a real edit in the undo history. If
        // running the line did not empty the history, a second Undo would still be available at
        // the end.
        QTest::keyClick(window->editor, Qt::Key_2);
        // The cursor is moved into the middle of the line: the whole line must be evaluated, not
        // just the part before the cursor.
        window->editor->setCursorPosition(0, 1);

        // The keypad modifier and Key_Enter mark this as the keypad key; the main Return key sends
        // Key_Return and evaluates nothing.
        QTest::keyClick(window->editor, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("1+2\n3"));
        QVERIFY(window->editor->document()->isUndoAvailable());
        window->editor->undo();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("1+2"));
        QVERIFY(!window->editor->document()->isUndoAvailable());
    }

    void keypadEnterOnAnEmptyLineOnlyOpensALine()
    {
        calclayer::start();
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("a\n\nb"));
        // Positions are paragraph and index, both from 0, so this is the empty line between "a"
        // and "b".
        window->editor->setCursorPosition(1, 0);
        QTest::keyClick(window->editor, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("a\n\n\nb"));
        int paragraph = -1;
        int index = -1;
        window->editor->getCursorPosition(&paragraph, &index);
        // The cursor moves from paragraph 1 down to the new empty line, 2, and no result is
        // written.
        QCOMPARE(paragraph, 2);
        QCOMPARE(index, 0);
    }

    void returnEvaluatesNothing()
    {
        calclayer::start();
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("1+2"));
        window->editor->moveCursor(QTextCursor::End);
        QTest::keyClick(window->editor, Qt::Key_Return);
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("1+2\n"));
    }

    void twoLineSelectionRunsAndOutputFollowsIt()
    {
        calclayer::start();
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("x := 4;\nx * 2\nlast"));
        // Selects from the start of the first line to index 5 of the second, the end of "x * 2".
        // Both lines must run together, since the second needs the x set by the first: 4 * 2 gives
        // 8, placed before "last".
        window->editor->setSelection(0, 0, 1, 5);
        window->evaluateSelection();
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("x := 4;\nx * 2\n8\nlast"));
    }

    void definingAProgramRebuildsTheProgramMenu()
    {
        calclayer::start();
        VesCalcTextWindow* window = calclayer::newWindow();
        const int before = int(gProgramManager->programMenu->actions().size());
        window->editor->setPlainText(QStringLiteral("program Hello { print(\"hi\"); }"));
        // Nothing is selected, so evaluateSelection has to take the line that the cursor is in.
        window->editor->setCursorPosition(0, 0);
        window->evaluateSelection();
        QVERIFY(gProgramManager->programMenu->actions().size() > before);
        QStringList texts;
        for (QAction* action : gProgramManager->programMenu->actions())
            texts.append(action->text());
        QVERIFY2(texts.contains(QStringLiteral("Hello")), qPrintable(texts.join(QLatin1Char('|'))));
    }

    void logRefusesToCloseWhileOtherWindowsAreOpen()
    {
        calclayer::start();
        startCounting();
        VesCalcTextWindow* window = calclayer::newWindow();
        QPointer<VesCalcTextWindow> log = calclayer::logWindow();
        // An unmodified log raises no save question, so the only box that can appear is the
        // refusal.
        log->editor->document()->setModified(false);

        QString seen;
        ModalAnswerer answerer;
        answerer.pressReturn(calclayer::recordBox(&seen));
        // close() returns false when the window declines. The box is modal, which is why the
        // answerer is ready beforehand.
        QVERIFY(!log->close());
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(seen, QStringLiteral("Warning|Can't close the log window \nwhen other windows are open."));
        QCOMPARE(beeps, 1);

        window->editor->document()->setModified(false);
        QVERIFY(window->close());
        // The closed window is deleted before the log is tried again, so nothing of it is left
        // when the log checks for other windows.
        flushDeferredDeletes();
        QVERIFY(log->close());
    }

    void closingDuringARun_data()
    {
        QTest::addColumn<bool>("ignoreEscape");
        QTest::newRow("run ignoring the abort keys") << true;
        QTest::newRow("normal run") << false;
    }

    void closingDuringARun()
    {
        QFETCH(bool, ignoreEscape);
        calclayer::start();
        startCounting();
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->document()->setModified(false);
        // Stands in for a running program without starting one: a nesting of 1 is what the closing
        // window looks at.
        gMacro->runNesting = 1;
        calclayer::app()->ignoreEscapeKey = ignoreEscape;

        QString seen;
        ModalAnswerer answerer(ignoreEscape ? 5000 : 300);
        // An answer is prepared only for the row that expects a box; in a normal run the window
        // must close without asking.
        if (ignoreEscape)
            answerer.pressReturn(calclayer::recordBox(&seen));
        const bool closed = window->close();
        // Set back before the first check, because a failing check returns at once and teardown
        // would then find a program seemingly still running.
        gMacro->runNesting = 0;
        // A run by itself does not block closing. The window is refused only when the run also
        // ignores the abort keys.
        QCOMPARE(closed, !ignoreEscape);
        if (ignoreEscape) {
            QVERIFY(answerer.waitUntilDone());
            QCOMPARE(seen, QStringLiteral("Warning|Can't close window while \na program is running."));
            QCOMPARE(beeps, 1);
        }
    }

    void logGeometryAndAppearanceRoundTrip_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void logGeometryAndAppearanceRoundTrip()
    {
        QFETCH(bool, single);
        calclayer::writeSetting(QStringLiteral("/LogWindowLeft"), 100);
        calclayer::writeSetting(QStringLiteral("/LogWindowTop"), 120);
        calclayer::writeSetting(QStringLiteral("/LogWindowWidth"), 400);
        calclayer::writeSetting(QStringLiteral("/LogWindowHeight"), 300);
        calclayer::writeSetting(QStringLiteral("/LogWindowtabWidth"), 7);
        calclayer::writeSetting(QStringLiteral("/LogWindowPaperColor"), QStringLiteral("#ffffcc"));
        calclayer::start(single);
        VesCalcTextWindow* log = calclayer::logWindow();
        // In single mode the stored top of 120 is read as 104, 16 less, while the left edge and
        // the size stay as stored.
        QCOMPARE(log->logPosition, QPoint(100, single ? 104 : 120));
        QCOMPARE(log->logSize, QSize(400, 300));
        QCOMPARE(log->logTabWidth, 7);
        QCOMPARE(log->logPaperColor, QColor(QStringLiteral("#ffffcc")));
        // No line wrap setting was written, so this is the default.
        QCOMPARE(log->logLineWrap, false);

        // The colour is changed on the window itself, not in logPaperColor, to show that the
        // current state is what gets saved.
        log->paperColor = QColor(QStringLiteral("#ccffcc"));
        // Deleting the log writes its settings, so they can be read back straight away.
        delete log;
        // The adjusted value is stored as it is: in single mode 104 is written, not the 120 that
        // was read.
        QCOMPARE(calclayer::readSetting(QStringLiteral("/LogWindowTop")), QString::number(single ? 104 : 120));
        QCOMPARE(calclayer::readSetting(QStringLiteral("/LogWindowWidth")), QStringLiteral("400"));
        QCOMPARE(calclayer::readSetting(QStringLiteral("/LogWindowPaperColor")), QStringLiteral("#ccffcc"));
        QCOMPARE(calclayer::readSetting(QStringLiteral("/LogWindowtabWidth")), QStringLiteral("7"));
        // The editor's own defaults stay untouched.
        QVERIFY(calclayer::readSetting(QStringLiteral("/PaperColor")).isEmpty());
        // These keys without the LogWindow prefix hold the defaults for ordinary windows, and
        // saving the log must not create them.
        QVERIFY(calclayer::readSetting(QStringLiteral("/tabWidth")).isEmpty());
    }

    // Output has no colour of its own: the log's text colour must reach it through the palette.
    void logOutputTakesTheLogsTextColour()
    {
        calclayer::writeSetting(QStringLiteral("/LogWindowFontColor"), QStringLiteral("#c00000"));
        calclayer::start();
        VesCalcTextWindow* log = calclayer::logWindow();
        QString result = QStringLiteral("3");
        gTextBuffer->makeLogTheWriteToWindow();
        gTextBuffer->addStringToBuffer(0, 1, result);
        gTextBuffer->flushBufferToEndOfText();
        QCOMPARE(log->editor->toPlainText(), QStringLiteral("3\n"));

        QTextCursor output(log->editor->document());
        // Selects the first character, the "3", so that charFormat() reports the format of the
        // output itself.
        output.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QTextCharFormat format = output.charFormat();
        // A colour set on the text would be drawn in place of the palette's, so it is used when
        // present; otherwise the palette's text colour is what the user sees.
        const QColor drawn = format.hasProperty(QTextFormat::ForegroundBrush)
            ? format.foreground().color()
            : log->editor->palette().color(QPalette::Text);
        QCOMPARE(drawn, QColor(QStringLiteral("#c00000")));
    }

    // Format > Tab and Wrap offers "Use these settings for new text windows" to text
    // windows only; the log's settings never become the defaults.
    void tabAndWrapMakesDefaultsOnlyOutsideTheLog_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("log");
        QTest::newRow("log, own menu") << false << true;
        QTest::newRow("log, main window's menu") << true << true;
        QTest::newRow("text window, own menu") << false << false;
        QTest::newRow("text window, main window's menu") << true << false;
    }

    void tabAndWrapMakesDefaultsOnlyOutsideTheLog()
    {
        QFETCH(bool, single);
        QFETCH(bool, log);
        calclayer::start(single);
        VesCalcTextWindow* window = log ? calclayer::logWindow() : calclayer::newWindow();
        // As in the menu tests, the front window and the active subwindow are set separately, so
        // that the shared menu acts on the intended window.
        gWindowManager->setFrontWindow(window);
        if (single)
            gVesCalcMainWindow->workspace->setActiveSubWindow(
                qobject_cast<QMdiSubWindow*>(WindowManager::frameOf(window)));
        TextFormatMenu* menu = single ? gVesCalcMainWindow->formatMenu : window->formatMenu;
        QVERIFY(menu && menu->tabAndWrapItem);
        // A known start value that differs from the 9 entered below, so a changed default can be
        // told from an untouched one.
        calclayer::app()->defaultTabWidth = 4;

        bool offered = true;
        ModalAnswerer answerer;
        // The function runs while the dialog is open, before OK is clicked, so the 9 it enters is
        // what the dialog applies.
        answerer.clickButton(QStringLiteral("OK"), [&offered](QWidget* modal) {
            auto* dialog = qobject_cast<TextFormatDialog*>(modal);
            QVERIFY(dialog);
            // Offered means that the box is both shown and ticked. isHidden() tells whether the
            // box was hidden explicitly, whatever the state of its parent.
            offered = !dialog->defaultSettings->isHidden() && dialog->defaultSettings->isChecked();
            dialog->tabWidth->setText(QStringLiteral("9"));
        });
        menu->tabAndWrapItem->trigger();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(window->tabWidth, 9);
        QCOMPARE(offered, !log);
        // The window itself gets 9 in all four rows, but only an ordinary text window passes it on
        // as the default; after the log it is still 4.
        QCOMPARE(calclayer::app()->defaultTabWidth, log ? 4 : 9);
    }

    void damagedLogSettingsReadAsDefaults()
    {
        // Three kinds of damage: a number out of range, a word where a number belongs, and a
        // colour name that cannot be read. Each value falls back by itself to its default.
        calclayer::writeSetting(QStringLiteral("/LogWindowWidth"), -5);
        calclayer::writeSetting(QStringLiteral("/LogWindowHeight"), QStringLiteral("tall"));
        calclayer::writeSetting(QStringLiteral("/LogWindowFontColor"), QStringLiteral("not a colour"));
        calclayer::start();
        VesCalcTextWindow* log = calclayer::logWindow();
        QCOMPARE(log->logSize, QSize(460, 530));
        QCOMPARE(log->logFontColor, QColor(QStringLiteral("#000000")));
        // No tab width was stored here, so 20 is the default for a missing key.
        QCOMPARE(log->logTabWidth, 20);
    }
};

VESPOLAR_CALC_TEST_MAIN(CalcTextWindowTest)
#include "tst_calctextwindow.moc"
