/*
 * Drives one shared TopApplication through Qt Test slots and checks the return values, the windows
 * in gWindowManager and the flags left behind. A slot that needs windows starts the layer, acts
 * through app(), then looks windows up by number; cleanup tears the layer down so that the next
 * slot or data row starts without them. Calls that show a message box or file panel block until it
 * is answered, so the answer is queued before the call. A probe passed along with it records state
 * while the dialog is up, which the slot compares after the call returns.
 */
#include "TestLayer.h"

#include "framework/VesEditorEdit.h"

#include "support/CurrentFolderGuard.h"
#include "support/FakeFilePanel.h"
#include "support/ModalAnswerer.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

// The application base: untitled names, guarded event processing, the warning
// box, the main window, and opening text files.
class TestWindowManagerApplication : public QObject
{
    Q_OBJECT

private:
    static TopApplication* app() { return TopApplication::instance(); }

    // Numbers start at 1. A window of another type comes back as null because of the qobject_cast.
    static TextWindow* textWindow(int n) { return qobject_cast<TextWindow*>(gWindowManager->getNthWindow(n)); }

    // Returns the full path, or a null string when the file cannot be opened. The QFile closes on
    // return, so the contents are flushed before a caller opens the path.
    static QString writeFile(const QDir& dir, const QString& name, const QByteArray& contents = "text\n")
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(contents);
        return file.fileName();
    }

private slots:
    // Qt Test calls this after every test function and every data row, also when a comparison
    // failed and left the slot early.
    void cleanup() { testlayer::tearDownLayer(); }

    void frameworkIdentity()
    {
        QCOMPARE(gDomainName, QStringLiteral("vespolar.org"));
        // The framework's own name, the Qt application name and the layer's display name are three
        // different strings and must not be merged. The organization has a domain but an empty
        // name.
        QCOMPARE(gApplicationName, QStringLiteral("WindowManager"));
        QCOMPARE(QCoreApplication::organizationDomain(), QStringLiteral("vespolar.org"));
        QCOMPARE(QCoreApplication::organizationName(), QString());
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Vespolar"));
        QCOMPARE(app()->layerApplicationName(), QStringLiteral("Window Manager"));
    }

    void untitledNamesCountFromOneAndNamedWindowsLeaveTheCounter()
    {
        testlayer::startLayer();
        app()->createTextWindow();
        app()->createTextWindow();
        app()->createTextWindow(QStringLiteral("x"));

        QCOMPARE(gWindowManager->numberOfWindows(), 3);
        QCOMPARE(textWindow(1)->name, QStringLiteral("Text Window - 1"));
        QCOMPARE(textWindow(2)->name, QStringLiteral("Text Window - 2"));
        QCOMPARE(textWindow(2)->windowTitle(), QStringLiteral("Text Window - 2"));
        QCOMPARE(textWindow(3)->objectName(), QStringLiteral("x"));
        // Three windows were made but the one named "x" took no number, so the counter stays at 2.
        QCOMPARE(gWindowManager->untitledCount, 2u);
        QVERIFY(textWindow(3)->isVisible());
        QVERIFY(!textWindow(1)->editor->acceptRichText());
        QVERIFY(!textWindow(1)->richText);
    }

    void richTextWindowAcceptsRichText()
    {
        testlayer::startLayer();
        app()->createRichTextWindow();
        TextWindow* window = textWindow(1);
        QVERIFY(window->richText);
        QVERIFY(window->editor->acceptRichText());
        // Rich text windows use the same untitled name pattern as plain ones.
        QCOMPARE(window->name, QStringLiteral("Text Window - 1"));
    }

    // The timer fires inside an outer processUpdateEvents call, queues another event and calls
    // processUpdateEvents again. The inner call must return without delivering that event, which
    // runs only later. Both result flags start at the failing value, so a timer that never fires
    // cannot pass.
    void nestedProcessUpdateEventsReturnsAtOnce()
    {
        bool nestedGuardSeen = false;
        bool laterEventRanInsideNestedCall = true;
        bool laterEventRan = false;
        QTimer::singleShot(0, this, [&] {
            nestedGuardSeen = app()->processingEvents;
            // A queued call is needed here: a direct one would run the lambda at once and prove
            // nothing about the nested call.
            QMetaObject::invokeMethod(
                this, [&] { laterEventRan = true; }, Qt::QueuedConnection);
            app()->processUpdateEvents(1000);
            laterEventRanInsideNestedCall = laterEventRan;
        });
        // The comma expression processes events on each poll and then tests the flag. Waiting for
        // it also ensures that the queued lambda has run before the locals it refers to go out of
        // scope.
        QTRY_VERIFY_WITH_TIMEOUT((app()->processUpdateEvents(1000), laterEventRan), 5000);
        QVERIFY(nestedGuardSeen);
        QVERIFY(!laterEventRanInsideNestedCall);
        QVERIFY(!app()->processingEvents);
    }

    void warningReturnsTheButtonIndex_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("escapeButton");
        QTest::addColumn<QString>("action");  // a button text, "Return" or "Escape"
        QTest::addColumn<int>("expected");

        const QStringList three{QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Maybe")};
        // The texts carry a mnemonic ampersand, while the answer names the button without it.
        QTest::newRow("first button") << three << 0 << -1 << "Yes" << 0;
        QTest::newRow("second button") << three << 0 << -1 << "No" << 1;
        QTest::newRow("third button") << three << 0 << -1 << "Maybe" << 2;
        // Default and escape indexes differ in this row and the next, so mixing up the two
        // arguments would give the wrong result.
        QTest::newRow("Return gives the default") << three << 2 << 0 << "Return" << 2;
        QTest::newRow("Escape gives the escape index") << three << 0 << 1 << "Escape" << 1;
        QTest::newRow("null texts give one OK") << QStringList{QString(), QString(), QString()} << 0 << -1 << "OK"
                                                << 0;
        // With a single button, Escape gives index 0 although the escape index passed is -1.
        QTest::newRow("null texts, Escape") << QStringList{QString(), QString(), QString()} << 0 << -1 << "Escape"
                                            << 0;
        // The result is the position among the three text arguments, not among the buttons shown:
        // the box has two buttons, yet "Three" gives 2.
        QTest::newRow("a missing text keeps the others' indexes")
            << QStringList{QStringLiteral("One"), QString(), QStringLiteral("Three")} << 0 << -1 << "Three" << 2;
    }

    void warningReturnsTheButtonIndex()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, defaultButton);
        QFETCH(int, escapeButton);
        QFETCH(QString, action);
        QFETCH(int, expected);

        bool flagInside = false;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttonCount = 0;
        // Runs while the box is open, when dialogShowing must be true. If the modal widget were
        // not a QMessageBox, icon and buttonCount would keep their starting values and the
        // comparisons below would fail.
        auto probe = [&](QWidget* modal) {
            flagInside = app()->dialogShowing;
            caption = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                icon = box->icon();
                buttonCount = int(box->buttons().size());
            }
        };
        ModalAnswerer answerer;
        if (action == QLatin1String("Return"))
            answerer.pressReturn(probe);
        else if (action == QLatin1String("Escape"))
            answerer.pressEscape(probe);
        else
            answerer.clickButton(action, probe);

        const int result = app()->warning(nullptr, QStringLiteral("Caption"), QStringLiteral("Text"), texts.at(0),
                                          texts.at(1), texts.at(2), defaultButton, escapeButton);
        // Checked before the result, so that a dialog which was not answered as planned reports
        // its own reason.
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(result, expected);
        QVERIFY(flagInside);
        QVERIFY(!app()->dialogShowing);
        QCOMPARE(caption, QStringLiteral("Caption"));
        QCOMPARE(icon, QMessageBox::Warning);
        int nonEmpty = 0;
        for (const QString& text : texts)
            nonEmpty += text.isEmpty() ? 0 : 1;
        // Three texts give three buttons, "One" and "Three" give two, and no texts at all still
        // give one.
        QCOMPARE(buttonCount, nonEmpty == 0 ? 1 : nonEmpty);
    }

    void warningReturnsWhileEventsAreBeingProcessed()
    {
        // Set by hand to imitate a warning raised from within processUpdateEvents. The box must
        // still take its answer, and the flag must come out unchanged.
        app()->processingEvents = true;
        bool flagInside = false;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Two"), [&](QWidget*) { flagInside = app()->dialogShowing; });
        const int result = app()->warning(nullptr, QStringLiteral("Caption"), QStringLiteral("Text"),
                                          QStringLiteral("One"), QStringLiteral("Two"), QString(), 0, -1);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(result, 1);
        QVERIFY(flagInside);
        QVERIFY(!app()->dialogShowing);
        QVERIFY(app()->processingEvents);
        // The application object is shared with the other slots, and a flag left true would make
        // their processUpdateEvents calls return at once.
        app()->processingEvents = false;
    }

    void createMainWindowMakesOneNamedPlacedWindow_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void createMainWindowMakesOneNamedPlacedWindow()
    {
        QFETCH(bool, single);
        testlayer::writeSetting(QStringLiteral("/fSingleMainWindow"), single);
        // Four different values, so that swapped coordinates or a swapped width and height would
        // show. The settings are stored before the layer starts.
        testlayer::writeSetting(QStringLiteral("/newMainWindowPositionX"), 30);
        testlayer::writeSetting(QStringLiteral("/newMainWindowPositionY"), 40);
        testlayer::writeSetting(QStringLiteral("/newMainWindowWidth"), 900);
        testlayer::writeSetting(QStringLiteral("/newMainWindowHeight"), 700);
        testlayer::startLayer(false);

        app()->createMainWindow();
        MainWindow* first = gMainWindow;
        QVERIFY(first);
        // A second call must keep the existing window, which the pointer comparison proves.
        app()->createMainWindow();
        QCOMPARE(gMainWindow, first);

        QCOMPARE(first->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(first->windowTitle(), QStringLiteral("Window Manager"));
        QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(first->pos(), QPoint(30, 40));
        QCOMPARE(first->size(), QSize(900, 700));
        // The window is shown only in single main window mode; otherwise it exists but stays
        // hidden.
        QCOMPARE(first->isVisible(), single);
        QVERIFY(first->workspace);
        QVERIFY(first->fileMenu);
        QVERIFY(first->helpMenu);
    }

    void openTextFileNamesTheWindowAfterTheFile()
    {
        testlayer::startLayer();
        // Opening a file moves the process's current folder to the file's folder, as the last
        // comparison of this slot checks.
        CurrentFolderGuard folderGuard;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = writeFile(QDir(dir.path()), QStringLiteral("report.final.txt"));

        QVERIFY(app()->openTextFile(path));
        QCOMPARE(gWindowManager->numberOfWindows(), 1);
        TextWindow* window = textWindow(1);
        // Only the last suffix is dropped, so "report.final.txt" gives "report.final", while
        // fileName keeps the whole name.
        QCOMPARE(window->name, QStringLiteral("report.final"));
        QCOMPARE(window->objectName(), QStringLiteral("report.final"));
        QCOMPARE(window->windowTitle(), QStringLiteral("report.final"));
        QCOMPARE(window->fileName, QStringLiteral("report.final.txt"));
        QCOMPARE(window->path, QFileInfo(path).absoluteFilePath());
        // Loading the text must not count as an edit.
        QVERIFY(!window->editor->document()->isModified());
        QVERIFY(window->isVisible());
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
    }

    void openingAnOpenFileBringsItForwardAndWarns()
    {
        testlayer::startLayer();
        CurrentFolderGuard folderGuard;
        QTemporaryDir dir;
        const QString path = writeFile(QDir(dir.path()), QStringLiteral("report.final.txt"));
        QVERIFY(app()->openTextFile(path));
        app()->createTextWindow();
        // The second window has to be in front first, or the later check that the file's window
        // came forward would prove nothing. Activation may arrive with later events, hence the
        // wait.
        QTRY_COMPARE(gWindowManager->getFrontWindowNumber(), 2);

        QString text;
        QString caption;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            caption = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text = box->text();
        });
        QVERIFY(!app()->openTextFile(path));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        QCOMPARE(caption, QStringLiteral("Warning"));
        // The message cuts the name at the first dot, giving 'report', unlike the window name
        // "report.final".
        QCOMPARE(text, QStringLiteral("The file 'report' is already open."));
        QCOMPARE(gWindowManager->numberOfWindows(), 2);
        QTRY_COMPARE(gWindowManager->getFrontWindow(), textWindow(1));

        // The same file under a relative path is the same file.
        QDir::setCurrent(dir.path());
        // The relative name resolves against the folder set just above, so it must match the
        // absolute path stored by the open window.
        ModalAnswerer again;
        again.clickButton(QStringLiteral("OK"));
        QVERIFY(!app()->openTextFile(QStringLiteral("report.final.txt")));
        QVERIFY2(again.allAnswered(), qPrintable(again.failure()));
        QCOMPARE(gWindowManager->numberOfWindows(), 2);
    }

    void unreadableFileWarnsAndLeavesNoWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("message");
        // The message shows the bare file name with all its suffixes, without the folder.
        QTest::newRow("missing file") << "missing.data.txt" << false
                                      << "The file 'missing.data.txt' does not exist.";
        QTest::newRow("folder") << "missing.d" << true << "'missing.d' is a folder, not a file.";
    }

    void unreadableFileWarnsAndLeavesNoWindow()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        testlayer::startLayer();
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(name);
        if (folder)
            QVERIFY(QDir(dir.path()).mkdir(name));

        QString text;
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("OK"), [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text = box->text();
        });
        QVERIFY(!app()->openTextFile(path));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
        // QTEST compares with the "message" column of the current row, which is why that column is
        // not fetched above.
        QTEST(text, "message");
        QCOMPARE(gWindowManager->numberOfWindows(), 0);
        // A window discarded with deleteLater would still be listed among the top-level widgets
        // until its deferred delete is carried out.
        flushDeferredDeletes();
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TextWindow*>(widget));
    }

    void chooseShowsTheOpenPanelInTheCurrentFolder()
    {
        testlayer::startLayer();
        CurrentFolderGuard folderGuard;
        QTemporaryDir dir;
        const QString first = writeFile(QDir(dir.path()), QStringLiteral("first.txt"));
        const QString second = writeFile(QDir(dir.path()), QStringLiteral("second.txt"));
        QDir::setCurrent(dir.path());

        FakeFilePanel panel;
        bool flagInside = false;
        panel.probe = [&](const FilePanelRequest&) { flagInside = app()->dialogShowing; };
        // Answers are used in order: the first choose is cancelled, the second gets two files.
        panel.cancel();
        panel.answer(QStringList{second, first});

        QVERIFY(!app()->choose());
        QCOMPARE(gWindowManager->numberOfWindows(), 0);
        QVERIFY(flagInside);
        QVERIFY(!app()->dialogShowing);
        QCOMPARE(panel.requests().size(), 1);
        const FilePanelRequest& request = panel.requests().first();
        QCOMPARE(request.kind, FilePanelRequest::ExistingFiles);
        QCOMPARE(request.caption, QStringLiteral("Open (one or more files)"));
        QCOMPARE(request.directory, QDir(dir.path()).canonicalPath());
        QVERIFY(request.nameFilters.isEmpty());

        QVERIFY(app()->choose());
        QCOMPARE(gWindowManager->numberOfWindows(), 2);
        // Windows follow the order of the panel's answer, not the alphabet, so "second" becomes
        // window 1.
        QCOMPARE(textWindow(1)->name, QStringLiteral("second"));
        QCOMPARE(textWindow(2)->name, QStringLiteral("first"));
    }
};

// The include below brings in the moc output, needed because the Q_OBJECT class is defined in this
// source file.
VESPOLAR_FRAMEWORK_TEST_MAIN(TestWindowManagerApplication)
#include "tst_windowmanagerapplication.moc"
