// Calculator text windows and the log window: keypad Enter, closing rules and the log's settings.

#include "CalcTestLayer.h"

#include <QSignalSpy>

class CalcTextWindowTest : public QObject
{
    Q_OBJECT

private:
    int beeps = 0;

    void startCounting()
    {
        beeps = 0;
        calclayer::app()->beeper = [this] { ++beeps; };
    }

private slots:
    void cleanup() { calclayer::tearDown(); }

    void keypadEnterRunsTheLineOnce()
    {
        calclayer::start();
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("1+2"));
        window->editor->setCursorPosition(0, 1);

        QTest::keyClick(window->editor, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("1+2\n3"));
        QVERIFY(!window->editor->document()->isUndoAvailable());
        QVERIFY(!window->editor->document()->isRedoAvailable());
    }

    void keypadEnterOnAnEmptyLineOnlyOpensALine()
    {
        calclayer::start();
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("a\n\nb"));
        window->editor->setCursorPosition(1, 0);
        QTest::keyClick(window->editor, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(window->editor->toPlainText(), QStringLiteral("a\n\n\nb"));
        int paragraph = -1;
        int index = -1;
        window->editor->getCursorPosition(&paragraph, &index);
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
        log->editor->document()->setModified(false);

        QString seen;
        ModalAnswerer answerer;
        answerer.pressReturn(calclayer::recordBox(&seen));
        QVERIFY(!log->close());
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(seen, QStringLiteral("Warning|Can't close the log window \nwhen other windows are open."));
        QCOMPARE(beeps, 1);

        window->editor->document()->setModified(false);
        QVERIFY(window->close());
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
        gMacro->runNesting = 1;
        calclayer::app()->ignoreEscapeKey = ignoreEscape;

        QString seen;
        ModalAnswerer answerer(ignoreEscape ? 5000 : 300);
        if (ignoreEscape)
            answerer.pressReturn(calclayer::recordBox(&seen));
        const bool closed = window->close();
        gMacro->runNesting = 0;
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
        QCOMPARE(log->logPosition, QPoint(100, single ? 104 : 120));
        QCOMPARE(log->logSize, QSize(400, 300));
        QCOMPARE(log->logTabWidth, 7);
        QCOMPARE(log->logPaperColor, QColor(QStringLiteral("#ffffcc")));
        QCOMPARE(log->logLineWrap, false);

        log->paperColor = QColor(QStringLiteral("#ccffcc"));
        delete log;
        QCOMPARE(calclayer::readSetting(QStringLiteral("/LogWindowTop")), QString::number(single ? 104 : 120));
        QCOMPARE(calclayer::readSetting(QStringLiteral("/LogWindowWidth")), QStringLiteral("400"));
        QCOMPARE(calclayer::readSetting(QStringLiteral("/LogWindowPaperColor")), QStringLiteral("#ccffcc"));
        QCOMPARE(calclayer::readSetting(QStringLiteral("/LogWindowtabWidth")), QStringLiteral("7"));
        // The editor's own defaults stay untouched.
        QVERIFY(calclayer::readSetting(QStringLiteral("/PaperColor")).isEmpty());
        QVERIFY(calclayer::readSetting(QStringLiteral("/tabWidth")).isEmpty());
    }

    void damagedLogSettingsReadAsDefaults()
    {
        calclayer::writeSetting(QStringLiteral("/LogWindowWidth"), -5);
        calclayer::writeSetting(QStringLiteral("/LogWindowHeight"), QStringLiteral("tall"));
        calclayer::writeSetting(QStringLiteral("/LogWindowFontColor"), QStringLiteral("not a colour"));
        calclayer::start();
        VesCalcTextWindow* log = calclayer::logWindow();
        QCOMPARE(log->logSize, QSize(460, 530));
        QCOMPARE(log->logFontColor, QColor(QStringLiteral("#000000")));
        QCOMPARE(log->logTabWidth, 20);
    }
};

VESPOLAR_CALC_TEST_MAIN(CalcTextWindowTest)
#include "tst_calctextwindow.moc"
