// The calculator application: start-up hooks, names, file kinds and the ordered quit.

#include "CalcTestLayer.h"

#include "support/AppleDoubleBuilder.h"

#include "framework/FourCharCode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QSplashScreen>
#include <QTemporaryDir>

// These tests drive the application object from start-up to quit: the globals and signal links it
// sets up, how it picks new file names and judges file types, plug-in loading, opening files and
// quitting. Most tests call calclayer::start first and then work through calclayer::app() and
// globals such as gMacro and gWindowManager, while fileKinds uses the application object without
// that start. Tests that raise a modal box arm a ModalAnswerer before the call that opens it,
// since that call returns only after the box is answered. The quit tests watch windows through
// QPointer and flush deferred deletions before looking.
class CalcApplicationTest : public QObject
{
    Q_OBJECT

private:
    // A window whose object name is name.
    VesCalcTextWindow* windowNamed(QString name)
    {
        // newTextWindow returns the base type, so the cast also checks the class: it gives null if
        // the application made some other kind of window.
        TextWindow* window = calclayer::app()->newTextWindow(name);
        return qobject_cast<VesCalcTextWindow*>(window);
    }

private slots:
    // Qt Test calls this after each test function and each data row, even when a failed check
    // returned early, so no windows or globals carry over into the next row.
    void cleanup() { calclayer::tearDown(); }

    void hooksSetTheGlobalsAndConnections()
    {
        calclayer::start();
        QVERIFY(gMacro);
        QVERIFY(gProgramManager);
        QVERIFY(gTextBuffer);
        QVERIFY(gVesCalcMainWindow);
        QCOMPARE(static_cast<QObject*>(gMainWindow), static_cast<QObject*>(gVesCalcMainWindow));
        QCOMPARE(static_cast<QObject*>(gVesEditorMainWindow), static_cast<QObject*>(gVesCalcMainWindow));
        // Started without an argument, the application uses separate windows: the main window
        // exists but stays hidden.
        QVERIFY(gVesCalcMainWindow->isHidden());
        QCOMPARE(calclayer::logWindow()->windowTitle(), QStringLiteral("VesCalculator Log"));
        // Window numbers start at 1 and the log is the first window. Other tests here count on
        // this when they expect the first window they open to be number 2.
        QCOMPARE(gWindowManager->getNthWindow(1), static_cast<QWidget*>(calclayer::logWindow()));
        QCOMPARE(gTextBuffer->getWriteToWindow(), static_cast<TextWindow*>(calclayer::logWindow()));

        // writeString and flushTextWindowBuffer reach the buffer; FinishedProgram appends.
        QString text = QStringLiteral("written");
        // The signal takes a non-const QString&, so the text has to be a named, modifiable
        // variable and not a literal. After this emission the text is only pending in the buffer.
        emit gMacro->writeString(0, 0, text);
        QCOMPARE(gTextBuffer->pending(), text);
        emit gProgramManager->FinishedProgram();
        QVERIFY(calclayer::logWindow()->editor->toPlainText().endsWith(text));
        // FinishedProgram has already dealt with the first text, so the buffer is filled again;
        // this way the flush has something to empty.
        emit gMacro->writeString(0, 0, text);
        emit gMacro->flushTextWindowBuffer();
        QVERIFY(gTextBuffer->pending().isEmpty());
    }

    void newFileNameAvoidsWindowsAndFiles_data()
    {
        QTest::addColumn<QString>("openWindow");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Both the extension and the trailing " Copy" are dropped, which leaves "Results". An open
        // window has that name, so the first number, 001, is added.
        QTest::newRow("copy and extension") << "Results" << "Results Copy.txt" << "Results 001";
        // A number at the end is counted on and padded to three digits: 7 becomes 008, not "7
        // 001".
        QTest::newRow("number continues") << "Trace 7" << "Trace 7" << "Trace 008";
        // Nothing is called "Fresh", so the name loses its extension and gets no number.
        QTest::newRow("free name") << "Other" << "Fresh.dat" << "Fresh";
        // Not everything after a dot is dropped: "values" stays part of the name, and the number
        // goes after it.
        QTest::newRow("long extension kept") << "Data.values" << "Data.values" << "Data.values 001";
        QTest::newRow("blank after dot kept") << "a.b c" << "a.b c" << "a.b c 001";
    }

    void newFileNameAvoidsWindowsAndFiles()
    {
        QFETCH(QString, openWindow);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        calclayer::start();
        // No file is created here, so an open window alone must be enough to make a name count as
        // taken.
        windowNamed(openWindow);
        QCOMPARE(calclayer::app()->newFileName(name), expected);
    }

    void newFileNameGoesOnPast999()
    {
        calclayer::start();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString base = folder.filePath(QStringLiteral("Run"));
        // Opening for writing creates the empty file, and the temporary QFile closes it at the end
        // of the statement.
        QFile(base).open(QIODevice::WriteOnly);
        // Takes "Run 001" to "Run 1000" as well as "Run" itself, so the first free number is 1001
        // and the search must go beyond three digits.
        for (int n = 1; n <= 1000; ++n) {
            // The field width of 3 is a minimum: 7 gives "007", while 1000 keeps its four digits.
            QFile file(base + QStringLiteral(" %1").arg(n, 3, 10, QLatin1Char('0')));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(calclayer::app()->newFileName(base), base + QStringLiteral(" 1001"));
    }

    void windowNumberFromTitle()
    {
        calclayer::start();
        windowNamed(QStringLiteral("Data"));
        windowNamed(QStringLiteral("Notes"));
        VesCalcApplication* app = calclayer::app();
        // The log is window 1, so "Data" is 2 and "Notes" is 3. The folder part and the .vplx
        // ending are ignored when the title is matched.
        QCOMPARE(app->getWindowNumberFromTitle(QStringLiteral("/a/b/Data.vplx")), 2);
        QCOMPARE(app->getWindowNumberFromTitle(QStringLiteral("Notes.vptx")), 3);
        // Unlike .vptx, the .txt ending is not removed, so "Notes.txt" matches no title. 0 means
        // that no window was found.
        QCOMPARE(app->getWindowNumberFromTitle(QStringLiteral("Notes.txt")), 0);
        QCOMPARE(app->getWindowNumberFromTitle(QStringLiteral("Unknown")), 0);
    }

    void fileKinds_data()
    {
        QTest::addColumn<QString>("fileName");
        // 0 in this column means that the file gets no sidecar; 0 in the expected column means
        // that the file has no known text type.
        QTest::addColumn<quint32>("sidecarType");
        QTest::addColumn<quint32>("expected");
        const quint32 text = fourCharCode("TEXT");
        QTest::newRow("txt") << "notes.txt" << 0u << text;
        // The extension is compared with case: "TXT" is not taken for "txt".
        QTest::newRow("upper-case TXT") << "notes.TXT" << 0u << 0u;
        QTest::newRow("vptx") << "prog.vptx" << 0u << text;
        QTest::newRow("hpp") << "a.hpp" << 0u << text;
        QTest::newRow("no extension") << "README" << 0u << 0u;
        // Without an extension the type in the sidecar decides, so the same README that gave 0
        // above is now text.
        QTest::newRow("Mac TEXT type") << "README" << text << text;
        // Here name and sidecar disagree, and the .txt extension wins.
        QTest::newRow("other Mac type") << "notes.txt" << fourCharCode("VpLr") << text;
    }

    void fileKinds()
    {
        QFETCH(QString, fileName);
        QFETCH(quint32, sidecarType);
        QFETCH(quint32, expected);
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        // The file is empty, so its type can come only from its name or its sidecar, not from its
        // contents.
        QFile(path).open(QIODevice::WriteOnly);
        if (sidecarType)
            QVERIFY(writeAppleDouble(path, sidecarType, fourCharCode("VPLR")));
        QFileInfo info(path);
        VesCalcApplication* app = calclayer::app();
        QCOMPARE(quint32(app->getFileType(info)), expected);
        // The expected values are either the TEXT code or 0, so this checks that isTextType
        // accepts the one and refuses the other.
        QCOMPARE(app->isTextType(expected), expected != 0);
    }

    void fileExistsTriesTheProgramExtension()
    {
        calclayer::start();
        QTemporaryDir folder;
        QString plain = folder.filePath(QStringLiteral("Script"));
        // Only "Script.vptx" is on disk. Asking for "Script" can succeed only if the extension is
        // tried as well, and "Missing" shows that this does not make every name exist.
        QFile(plain + QStringLiteral(".vptx")).open(QIODevice::WriteOnly);
        QVERIFY(calclayer::app()->fileExists(plain));
        QString missing = folder.filePath(QStringLiteral("Missing"));
        QVERIFY(!calclayer::app()->fileExists(missing));
    }

    void quitCancelledBySaveKeepsWindowsOpen()
    {
        calclayer::start();
        QPointer<VesCalcTextWindow> window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("unsaved"));
        // setPlainText leaves the document unmodified, so the flag must be set after it; otherwise
        // quitting would have no unsaved text to ask about.
        window->editor->document()->setModified(true);
        QPointer<VesCalcTextWindow> log = calclayer::logWindow();

        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"));
        calclayer::app()->quitViaMenu();
        QVERIFY(answerer.waitUntilDone());
        // Closed windows may be waiting for deleteLater. Running those deletions now turns the
        // QPointer of a wrongly closed window null, so the checks below would notice it.
        flushDeferredDeletes();
        QVERIFY(window);
        QVERIFY(log);
        QVERIFY(gMainWindow);
        // A cancelled quit must also leave the log without a pending quit request.
        QVERIFY(!log->quitRequested);
    }

    void quitCancelledAtTheLogLeavesItAsItWas()
    {
        calclayer::start();
        QPointer<VesCalcTextWindow> log = calclayer::logWindow();
        // The log is the only text window with unsaved text and no other was opened, so Cancel
        // here answers the question about the log itself.
        log->editor->setPlainText(QStringLiteral("results"));
        log->editor->document()->setModified(true);

        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"));
        calclayer::app()->quitViaMenu();
        QVERIFY(answerer.waitUntilDone());
        flushDeferredDeletes();
        QVERIFY(log && log->isVisible());
        QVERIFY(!calclayer::app()->quitting);
        // Outside a quit the log still refuses to close while other windows are open.
        QVERIFY(!log->quitRequested);
    }

    void quitClosesEveryWindow_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void quitClosesEveryWindow()
    {
        QFETCH(bool, single);
        calclayer::start(single);
        QPointer<VesCalcTextWindow> window = calclayer::newWindow();
        // With nothing modified there is no save question. No answerer is armed in this test, so a
        // modal box would leave quitViaMenu waiting.
        window->editor->document()->setModified(false);
        QPointer<VesCalcTextWindow> log = calclayer::logWindow();
        log->editor->document()->setModified(false);
        calclayer::app()->quitViaMenu();
        flushDeferredDeletes();
        QVERIFY(!window);
        QVERIFY(!log);
        // The globals must be empty again once the main window is gone, because other code tests
        // them to see whether it exists.
        QVERIFY(!gVesCalcMainWindow);
        QVERIFY(!gMainWindow);
    }

    // The label of the plug-in loading panel is in the dialog font; while the splash screen
    // shows, the panel stands 360 right and 190 down from the splash screen's corner.
    void plugInProgressFontAndPlace_data()
    {
        QTest::addColumn<bool>("splash");
        QTest::newRow("splash screen up") << true;
        QTest::newRow("no splash screen") << false;
    }

    void plugInProgressFontAndPlace()
    {
        QFETCH(bool, splash);
        calclayer::start();
        QTemporaryDir folder;
        // The plug-in prints a line when it is loaded. That output raises writeString during
        // loadPlugIns, which gives the test a moment to look at the panel.
        QFile file(folder.filePath(QStringLiteral("note.vptx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("print(\"loaded\");\n");
        file.close();
        // The folder must be set before loadPlugIns runs. It is unset again afterwards because an
        // environment variable lasts for the whole process and would reach later tests.
        qputenv("VESPOLAR_PLUGIN_FOLDER", QFile::encodeName(folder.path()));
        VesCalcApplication* app = calclayer::app();
        if (splash) {
            QPixmap picture(400, 300);
            picture.fill(Qt::black);
            app->splashScreen = new QSplashScreen(picture);
            app->splashScreen->move(40, 30);
            app->splashScreen->show();
        }

        QString family;
        int pointSize = 0;
        bool bold = false;
        QPoint place;
        // The lambda runs inside loadPlugIns and writes to local variables by reference, so it is
        // disconnected as soon as loading is over.
        const QMetaObject::Connection connection
            = connect(gMacro, &Macro::writeString, this, [&](short, short, QString&) {
                  const QProgressDialog* dialog = gMacro->plugInProgressDialog;
                  const QLabel* label = dialog ? dialog->findChild<QLabel*>() : nullptr;
                  // A non-zero pointSize marks the values as already taken, so the first output
                  // that finds a label counts. Output that comes while there is no panel is passed
                  // over.
                  if (!label || pointSize)
                      return;
                  family = label->font().family();
                  pointSize = label->font().pointSize();
                  bold = label->font().bold();
                  place = dialog->pos();
              });
        app->loadPlugIns();
        disconnect(connection);
        qunsetenv("VESPOLAR_PLUGIN_FOLDER");
        app->deleteSplashScreen();

        const QFont expected = VesCalcApplication::dialogFont(75);
        QCOMPARE(family, expected.family());
        // If the lambda never found a label, pointSize is still 0 and the test fails here.
        QCOMPARE(pointSize, 16);
        QVERIFY(bold);
        // The splash screen stands at (40, 30), so the panel belongs at 40 + 360 = 400 and 30 +
        // 190 = 220. Without a splash screen no position is checked.
        if (splash)
            QCOMPARE(place, QPoint(400, 220));
    }

    void openDocumentsOpensEachReadableFile()
    {
        calclayer::start();
        QTemporaryDir folder;
        const QString good = folder.filePath(QStringLiteral("good.txt"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1+2\n");
        file.close();
        QString seen;
        ModalAnswerer answerer;
        answerer.pressReturn(calclayer::recordBox(&seen));
        // The missing file comes first on purpose: its message must not keep the second file from
        // being opened.
        calclayer::app()->handleOpenDocuments({folder.filePath(QStringLiteral("missing.txt")), good});
        QVERIFY(answerer.waitUntilDone());
        QVERIFY(seen.contains(QStringLiteral("missing")));
        // The log is window 1. The good file being number 2 shows that the missing one left no
        // window behind.
        auto* opened = qobject_cast<VesCalcTextWindow*>(gWindowManager->getNthWindow(2));
        QVERIFY(opened);
        QCOMPARE(opened->editor->toPlainText(), QStringLiteral("1+2\n"));
    }
};

VESPOLAR_CALC_TEST_MAIN(CalcApplicationTest)
#include "tst_calcapplication.moc"
