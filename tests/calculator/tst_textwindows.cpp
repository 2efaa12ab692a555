// Programs creating, opening, closing and saving text windows, asking for
// the front window, counts and titles, and sizing and placing windows.

#include "CalcTestLayer.h"

#include "framework/FindReplaceDialog.h"
#include "support/CurrentFolderGuard.h"
#include "support/FakeFilePanel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// Relative names land in the temporary folder that init() makes current. A failing QVERIFY is
// recorded but returns from this helper only, so the calling test runs on. Without a valid time
// the file keeps the moment of writing.
void writeFile(const QString& name, const QByteArray& contents, const QDateTime& modified = QDateTime())
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    // QFile buffers what is written. Unflushed bytes would reach the disk when the file closes,
    // after the time was set, and would move the modification time back to now.
    file.flush();
    if (modified.isValid())
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Takes a window number as programs use it. The cast gives null both for a number without a window
// and for a window of another kind, and the marker text then makes the comparison fail readably
// instead of crashing.
QString textOf(int number)
{
    auto* window = qobject_cast<TextWindow*>(gWindowManager->getNthWindow(number));
    return window ? window->editor->toPlainText() : QStringLiteral("<no text window>");
}

// Runs a Pascal program: what it wrote, blanks folded.
QString run(const QString& text)
{
    // Set before every program, so the result does not depend on a flavour chosen earlier.
    gMacro->defaultFlavour = Flavour::Pascal;
    // Line ends count as blanks too, so the output of several printf calls reads as one line: "10"
    // and "20" in padded columns or on separate lines both become "10 20".
    return calclayer::runProgram(text).simplified();
}

} // namespace

// Each test gets its own temporary folder and a freshly started application layer. A new window
// takes the highest number, so count() read right after a window was made is that window's number;
// most expected values are built from this rather than from fixed numbers.
class TestTextWindows : public QObject
{
    Q_OBJECT

    int count() const { return gWindowManager->numberOfWindows(); }

    // Created before the current folder changes and deleted after everything else, so it spans the
    // whole stay in the temporary folder.
    CurrentFolderGuard* guard = nullptr;
    QTemporaryDir* folder = nullptr;

private slots:
    void init()
    {
        guard = new CurrentFolderGuard;
        folder = new QTemporaryDir;
        // Comes before the layer starts, so that names in programs and names given to writeFile()
        // resolve in the same folder from the beginning.
        QVERIFY(QDir::setCurrent(folder->path()));
        calclayer::start();
    }

    void cleanup()
    {
        // The reverse order of init(): the layer and its windows go while their folder still
        // exists, and the guard goes last.
        calclayer::tearDown();
        delete folder;
        delete guard;
    }

    void newTextGivesTheCount()
    {
        // The file carries the extension but the program below asks for 'x' alone, so the clash
        // shows that NewText completes the name before it looks.
        writeFile(QStringLiteral("x.vptx"), "taken");
        const QString made = run(QStringLiteral("n := NewText;\nm := NewText('memo');\nprintf(n, m, WindowTitle(m));\n"));
        // Both windows exist by the time count() is read. With one window open at the start the
        // program makes numbers 2 and 3, and the expected text is "2 3 memo".
        QCOMPARE(made, QStringLiteral("%1 %2 memo").arg(count() - 1).arg(count()));
        // The error has to end the program, which is why the absence of "after" matters as much as
        // the message.
        const QString out = run(QStringLiteral("n := NewText('x');\nprintf('after');\n"));
        QVERIFY2(out.contains(QLatin1String("File already exists")) && !out.contains(QLatin1String("after")),
                 qPrintable(out));
    }

    void openTextByTitleAndByFile()
    {
        writeFile(QStringLiteral("notes.vptx"), "from the file");
        // GetReadFrom shows that OpenText also makes the opened window the one to read from; both
        // printed numbers must be the same.
        const QString opened = run(QStringLiteral("n := OpenText('notes');\nGetReadFrom(r);\nprintf(n, r);\n"));
        QCOMPARE(opened, QStringLiteral("%1 %1").arg(count()));
        QCOMPARE(textOf(count()), QStringLiteral("from the file"));
        const int notes = count();
        // Its title now finds the open window, whatever the file holds.
        writeFile(QStringLiteral("notes.vptx"), "changed");
        // Reading is first moved to window 1. Otherwise r would still hold the right number from
        // the previous program, and would not show that finding an open window selects it too.
        QCOMPARE(run(QStringLiteral("ReadFrom(1);\nn := OpenText('notes');\nGetReadFrom(r);\nprintf(n, r);\n")),
                 QStringLiteral("%1 %1").arg(notes));
        QCOMPARE(count(), notes);
        QCOMPARE(textOf(notes), QStringLiteral("from the file"));
        // No second extension is tried.
        QCOMPARE(run(QStringLiteral("printf(OpenText('other.vptx'), OpenText('other'));\n")),
                 QStringLiteral("-1 -1"));

        FakeFilePanel panel;
        // Without a name OpenText asks through the file panel. Cancelling gives 0, which differs
        // from the -1 for a file that is not found.
        panel.cancel();
        QCOMPARE(run(QStringLiteral("printf(OpenText);\n")), QStringLiteral("0"));
        // Confirms that the 0 came from one cancelled panel and not from a call that never asked.
        QCOMPARE(panel.requests().size(), 1);
    }

    void openTextOfAFileAlreadyOpen()
    {
        // Opening by full file name behaves differently from opening by title: the second attempt
        // shows a box and returns -2 instead of the number of the open window.
        writeFile(QStringLiteral("notes.txt"), "1 2 3");
        const QString opened = run(QStringLiteral("printf(OpenText('notes.txt'));\n"));
        QCOMPARE(opened, QString::number(count()));
        QString seen;
        ModalAnswerer answerer;
        // Must be set up before the program runs, because the box is modal and run() does not
        // return until somebody clicks it.
        answerer.clickButton(QStringLiteral("OK"), calclayer::recordBox(&seen));
        QCOMPARE(run(QStringLiteral("printf(OpenText('notes.txt'));\n")), QStringLiteral("-2"));
        QVERIFY(answerer.waitUntilDone());
        QVERIFY2(seen.endsWith(QLatin1String("The file 'notes' is already open.")), qPrintable(seen));
    }

    void indexOpenTextByTimeAndKind()
    {
        // Whole seconds go to the program although the file's own time may carry a fraction. The
        // limit is exclusive: a file as old as the given second is refused with -3, and one second
        // less opens it.
        const QDateTime modified = QDateTime::currentDateTime().addDays(-1);
        const qint64 seconds = modified.toSecsSinceEpoch();
        writeFile(QStringLiteral("a.txt"), "1 2", modified);
        // Index 1 is a.txt and index 2 is B.abf, an order that ignores case, as 'B' sorts before
        // 'a' by character code. The second file is not text and gives -2; index 3 lies past the
        // end and gives -1.
        writeFile(QStringLiteral("B.abf"), QByteArray(64, '\0'));
        const QString program = QStringLiteral("printf(IndexOpenText(1, %1), IndexOpenText(2), IndexOpenText(3));\n"
                                               "GetReadFrom(r);\nprintf(r);\n");
        // The final 1 is the read window, which none of the three refused calls may change.
        QCOMPARE(run(program.arg(seconds)), QStringLiteral("-3 -2 -1 1"));
        const int before = count();
        QCOMPARE(run(QStringLiteral("n := IndexOpenText(1, %1);\nGetReadFrom(r);\nprintf(n, r);\n").arg(seconds - 1)),
                 QStringLiteral("%1 %1").arg(before + 1));
        QCOMPARE(textOf(before + 1), QStringLiteral("1 2"));
    }

    void openAllTextOpensTheNewerTextFiles()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // With a limit one day back, a.txt is too old and d.abf is new but not text, so two files
        // remain. They open as b then C, again ignoring case.
        writeFile(QStringLiteral("a.txt"), "old", now.addDays(-2));
        writeFile(QStringLiteral("C.txt"), "new c", now.addSecs(-60));
        writeFile(QStringLiteral("b.txt"), "new b", now.addSecs(-60));
        writeFile(QStringLiteral("d.abf"), QByteArray(64, '\0'), now.addSecs(-60));
        const int before = count();
        // Unlike IndexOpenText, opening all files leaves the read window at 1.
        QCOMPARE(run(QStringLiteral("OpenAllText(%1);\nGetReadFrom(r);\nprintf(r);\n")
                         .arg(now.addDays(-1).toSecsSinceEpoch())),
                 QStringLiteral("1"));
        QCOMPARE(count(), before + 2);
        QCOMPARE(textOf(before + 1), QStringLiteral("new b"));
        QCOMPARE(textOf(before + 2), QStringLiteral("new c"));
    }

    void closeRepairsTheReadWindow()
    {
        VesCalcTextWindow* first = calclayer::newWindow();
        VesCalcTextWindow* second = calclayer::newWindow();
        QVERIFY(first && second);
        const int number = gWindowManager->getWindowNumberFromWindow(second);
        // The window about to close is both the front window and the read window, so the program
        // has to find a new one to read from.
        gWindowManager->setFrontWindow(second);
        const QString out
            = run(QStringLiteral("ReadFrom(%1);\nClose(%1);\nGetReadFrom(r);\nprintf(r, NWindows);\n").arg(number));
        // Rules out that the comparison below succeeds merely because both sides are 0.
        QVERIFY(gWindowManager->getFrontWindowNumber() > 0);
        QCOMPARE(out, QStringLiteral("%1 %2").arg(gWindowManager->getFrontWindowNumber()).arg(number - 1));
    }

    void closeOfAModifiedWindowMayBeCancelled()
    {
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("unsaved"));
        // setPlainText() clears the modified flag, so it has to be set afterwards; without it
        // there would be nothing to ask about.
        window->editor->document()->setModified(true);
        const int number = gWindowManager->getWindowNumberFromWindow(window);
        ModalAnswerer answerer;
        answerer.clickButton(QStringLiteral("Cancel"));
        // Cancelling keeps the window and does not end the program: the lines after Close still
        // run and reading stays where it was.
        QCOMPARE(run(QStringLiteral("ReadFrom(%1);\nClose(%1);\nGetReadFrom(r);\nprintf(r);\n").arg(number)),
                 QString::number(number));
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(gWindowManager->getWindowNumberFromWindow(window), number);
    }

    void forceCloseAsksNothing()
    {
        VesCalcTextWindow* window = calclayer::newWindow();
        window->editor->setPlainText(QStringLiteral("unsaved"));
        window->editor->document()->setModified(true);
        // The window may be deleted at once or later, so the test accepts either a pointer that
        // has become null or a window that no longer has a number.
        QPointer<VesCalcTextWindow> watched(window);
        const int number = gWindowManager->getWindowNumberFromWindow(window);
        const int before = count();
        // The run ignores the abort key, which would make the window refuse.
        QCOMPARE(run(QStringLiteral("IgnoreEscapeKey(true);\nForceClose(%1);\nprintf(NWindows);\n").arg(number)),
                 QString::number(before - 1));
        QVERIFY(!QApplication::activeModalWidget());
        // The setting made by the program outlives its run.
        QVERIFY(calclayer::app()->ignoreEscapeKey);
        QVERIFY(!watched || gWindowManager->getWindowNumberFromWindow(watched) == 0);
    }

    void aWindowClosesItselfFromItsOwnLine()
    {
        VesCalcTextWindow* window = calclayer::newWindow();
        const int number = gWindowManager->getWindowNumberFromWindow(window);
        const int before = count();
        window->editor->setPlainText(QStringLiteral("ForceClose(%1)").arg(number));
        window->editor->setCursorPosition(0, 3);
        QPointer<VesCalcTextWindow> watched(window);
        // Enter on the keypad runs the line holding the cursor, so the window is closed from
        // within a key event of its own editor.
        QTest::keyClick(window->editor, Qt::Key_Enter, Qt::KeypadModifier);
        // The object cannot go while its own event is still being handled. Its deletion is
        // deferred, and has to be carried out here before the pointer is checked.
        flushDeferredDeletes();
        QVERIFY(!watched);
        QCOMPARE(count(), before - 1);
    }

    void saveAsThenOpenGivesTheTextBack()
    {
        // FlushOutput brings pending text into the window before it is saved, and SetWriteTo(1)
        // moves the output off w before w closes. The result has no blank between "kept text" and
        // "true" because print ends no line.
        const QString out = run(QStringLiteral(
            "w := NewText;\nSetWriteTo(w);\nprint('kept text');\nFlushOutput;\nSaveAs(w, 'memo');\n"
            "SetWriteTo(1);\nForceClose(w);\nn := OpenText('memo');\nprintf(n = NWindows);\n"));
        QCOMPARE(out, QStringLiteral("kept texttrue"));
        QVERIFY(QFileInfo::exists(QStringLiteral("memo.vptx")));
        QVERIFY(textOf(count()).contains(QLatin1String("kept text")));

        FakeFilePanel panel;
        const QString target = QDir::current().absoluteFilePath(QStringLiteral("chosen.vptx"));
        panel.answer(target);
        // The count is taken while the reopened memo is the last window, so that is the one saved.
        // The panel's answer is an absolute path, and the file must appear there.
        run(QStringLiteral("SaveViaDialog(%1);\n").arg(count()));
        QCOMPARE(panel.requests().size(), 1);
        QVERIFY(QFileInfo::exists(target));
    }

    void frontCountsAndTitles()
    {
        VesCalcTextWindow* window = calclayer::newWindow();
        const int number = gWindowManager->getWindowNumberFromWindow(window);
        // The find dialog gets a window number without being a text window, which gives
        // IsATextWindow a real number to reject besides 0.
        gTextSearch->poseFindOrReplace(TextSearch::Find);
        const int dialog = gWindowManager->getWindowNumberFromWindow(gTextSearch->findDialog());
        QVERIFY(dialog > 0);
        run(QStringLiteral("SetFrontTextWindow(%1);\n").arg(number));
        // The window system may activate a window only after events have been processed, so the
        // check is repeated until it holds or times out.
        QTRY_COMPARE(gWindowManager->getFrontWindowNumber(), number);
        QCOMPARE(run(QStringLiteral("GetFrontTextWindow(f);\n"
                                    "printf(f, IsATextWindow(%1), IsATextWindow(0), IsATextWindow(%2), NWindows);\n"
                                    "printf(WindowTitle(%1));\n")
                         .arg(number)
                         .arg(dialog)),
                 QStringLiteral("%1 true false false %2 %3").arg(number).arg(count()).arg(window->windowTitle()));

        QString out = run(QStringLiteral("ReadFrom(%1);\n").arg(dialog));
        QVERIFY2(out.contains(QLatin1String("Not a text document")), qPrintable(out));
        out = run(QStringLiteral("SetFrontTextWindow(7);\n"));
        QVERIFY2(out.contains(QLatin1String("Requested window number : 7"))
                     && out.contains(QLatin1String("Window not found")),
                 qPrintable(out));
    }
};

// Geometry runs in both window modes, so it has its own start.
class TestWindowGeometry : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { calclayer::tearDown(); }

    void geometry_data()
    {
        QTest::addColumn<bool>("single");
        QTest::newRow("separate windows") << false;
        QTest::newRow("single main window") << true;
    }

    void geometry()
    {
        QFETCH(bool, single);
        calclayer::start(single);
        QCOMPARE(gWindowManager->singleMainWindow, single);
        VesCalcTextWindow* window = calclayer::newWindow();
        QVERIFY(window);
        const int n = gWindowManager->getWindowNumberFromWindow(window);
        const QRect usable = gWindowManager->maxUsableRect();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Positions and edges are checked on this widget, sizes on the client area of the window
        // itself.
        QWidget* frame = WindowManager::frameOf(window);

        QCOMPARE(run(QStringLiteral("GetScreenSize(w, h);\nprintf(w, h);\nGetUsableScreenSize(w, h);\nprintf(w, h);\n")),
                 QStringLiteral("%1 %2 %3 %4").arg(screen.width()).arg(screen.height()).arg(usable.width()).arg(
                     usable.height()));

        QCOMPARE(run(QStringLiteral("SetWindowLocation(%1, 10, 20);\nGetWindowLocation(%1, x, y);\nprintf(x, y);\n")
                         .arg(n)),
                 QStringLiteral("10 20"));
        // Programs count from the corner of the usable area: with that corner at (0, 30), location
        // 10, 20 is the point (10, 50).
        QCOMPARE(frame->pos(), usable.topLeft() + QPoint(10, 20));

        // A window's own minimum size may hold it above 50.
        const QSize smallest = QSize(50, 50).expandedTo(window->minimumSize());
        QCOMPARE(run(QStringLiteral("SetWindowSize(%1, 10, 10);\nGetWindowSize(%1, w, h);\nprintf(w, h);\n").arg(n)),
                 QStringLiteral("%1 %2").arg(smallest.width()).arg(smallest.height()));
        QCOMPARE(WindowManager::clientSizeOf(window), smallest);

        run(QStringLiteral("SetWindowSize(%1, 100000, 60);\n").arg(n));
        // A width of 100000 is cut where the frame meets the right edge of the usable area. The
        // cut starts from the position set further up, so the order of these steps matters.
        QCOMPARE(frame->frameGeometry().right(), usable.right());

        run(QStringLiteral("SetWindowLocation(%1, -20, 5);\n").arg(n));
        // Each coordinate is limited on its own: -20 becomes 0 while 5 stays.
        QCOMPARE(frame->pos(), usable.topLeft() + QPoint(0, 5));
    }
};

// Written out because the tests need this application class and share one instance. The results
// are joined with |, so both classes run and a failure in either gives a nonzero exit code.
int main(int argc, char** argv)
{
    VesCalcApplication app(QStringLiteral("Vespolar"), argc, argv);
    // Tests close their windows again and again; the application must outlive the last of them.
    app.setQuitOnLastWindowClosed(false);
    app.createTextSearch();
    TestTextWindows windows;
    TestWindowGeometry geometry;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&windows, argc, argv) | QTest::qExec(&geometry, argc, argv);
}

#include "tst_textwindows.moc"
