// The graph program's Save, SaveAs, Close and ForceClose, the exports and the file-name
// queries, on graph and text windows in a temporary current folder.

#include "GraphProgramFixture.h"
#include "calculator/VesCalcTextWindow.h"
#include "framework/MainWindow.h"
#include "framework/VesEditorEdit.h"
#include "graph-view/GraphPreferences.h"
#include "graph-view/GroupView.h"
#include "graph-window/VespolarPreferences.h"
#include "support/CurrentFolderGuard.h"
#include "support/ModalAnswerer.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs short programs against real windows and checks the error text, the files on disk and the
// state of the windows afterwards. Before a test, init moves the process into a fresh temporary
// folder, so relative names in a program land there and a listing of the current folder shows what
// was written; cleanup undoes this. The program text holds window numbers rather than pointers, so
// a number has to be taken while its window is open. Saved files are read back through reopen and
// compared by their data. Where a dialog is expected, a ModalAnswerer is armed before the run,
// since the run cannot go on until the dialog is answered.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

// The cast is unchecked: it holds because main creates the application object before any test
// runs.
VesCalcApplication *calc() { return static_cast<VesCalcApplication *>(qApp); }

// The graph window that opening the path made, or null.
GraphWindow *reopen(const QString &path)
{
    // The new window is taken to be the last one: with 2 windows open before, the count must
    // become 3 and window 3 is returned. An open that succeeds but adds no window, or more than
    // one, counts as a failure.
    const int before = gWindowManager->numberOfWindows();
    if (!static_cast<VespolarApplication *>(qApp)->openGraphFile(path) || gWindowManager->numberOfWindows() != before + 1)
        return nullptr;
    // A window of another kind gives null here, so callers check the result before using it.
    return qobject_cast<GraphWindow *>(gWindowManager->getNthWindow(before + 1));
}

// A null window, a missing document and a document without traces give an empty vector, so a
// caller sees a failed check, or the exception of at(), instead of a null pointer being followed.
std::vector<double> firstTrace(GraphWindow *window)
{
    if (!window || !window->document || window->document->traces.isEmpty())
        return {};
    return valuesOf(window->document->traces.first()->yColumn->dataArray);
}

// A snapshot of the settings that exports depend on, gathered from two separate preference
// objects. Tests compare one taken after the run with one from before it, to show that a command
// left the user's settings as they were.
struct ExportPreferences
{
    bool onlyDisplayed, show, save, everySegment;
    static ExportPreferences now()
    {
        const VespolarPreferences &p = vespolarPreferences();
        // The values are matched to the fields by position. All four are bool, so a changed order
        // would still compile and would silently swap settings; setExportPreferences has to agree
        // with it too.
        return { p.fOnlyExportDisplayedData, p.fShowExportedGraph, p.fSaveExportedGraph,
                 graphPreferences().drawEveryLineSegment };
    }
    bool operator==(const ExportPreferences &) const = default;
};

// Nothing here puts the old values back. exportPictures takes its starting point from now() and so
// works with whatever values are set.
void setExportPreferences(const ExportPreferences &given)
{
    VespolarPreferences &p = vespolarPreferences();
    p.fOnlyExportDisplayedData = given.onlyDisplayed;
    p.fShowExportedGraph = given.show;
    p.fSaveExportedGraph = given.save;
    graphPreferences().drawEveryLineSegment = given.everySegment;
}

// A shown text window holding one line.
QWidget *textWindowWithALine()
{
    QString name = QStringLiteral("notes");
    auto *text = qobject_cast<VesCalcTextWindow *>(calc()->newTextWindow(name));
    text->show();
    text->editor->setPlainText(QStringLiteral("a line"));
    return text;
}

// Clearing the modified mark first leaves the close no unsaved text to ask about. Qt carries out a
// deferred delete only when its event is delivered, so the events are sent at once and the window
// does not live on into the next test.
void closeTextWindow(QWidget *window)
{
    static_cast<VesCalcTextWindow *>(window)->editor->document()->setModified(false);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// QtTest runs init and cleanup around each data row, not just around each test function, so every
// row starts in an empty folder of its own.
class GraphSaveTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void badWindowNumber_data();
    void badWindowNumber();
    void saveWritesTheUpdatedView();
    void saveAsNamesTheWindow();
    void textWindowSavesUnderItsName();
    void closing_data();
    void closing();
    void closeKeepsTheEscapeFlag_data();
    void closeKeepsTheEscapeFlag();
    void closeInTheWorkspace_data();
    void closeInTheWorkspace();
    void exportDisplayed();
    void exportPictures_data();
    void exportPictures();
    void exportIntoMissingFolder();
    void exportOnTextWindowDoesNothing();
    void absoluteNamesAreUsedAsGiven_data();
    void absoluteNamesAreUsedAsGiven();
    void failuresNameTheFileAndTheCause_data();
    void failuresNameTheFileAndTheCause();

private:
    // Both are owned by this object and are null between tests. If init stops at the first check,
    // guard is still null and cleanup deletes a null pointer, which does nothing.
    QTemporaryDir *folder = nullptr;
    CurrentFolderGuard *guard = nullptr;
};

void GraphSaveTest::init()
{
    folder = new QTemporaryDir;
    QVERIFY(folder->isValid());
    // The guard is made before the current folder changes, so it is in place if the change itself
    // fails.
    guard = new CurrentFolderGuard;
    QVERIFY(QDir::setCurrent(folder->path()));
}

void GraphSaveTest::cleanup()
{
    // The guard goes first, so its destructor runs while the temporary folder still exists.
    delete guard;
    delete folder;
    guard = nullptr;
    folder = nullptr;
}

// One window is opened for each row, and the requested numbers lie on both sides of the valid
// range: 0, below 0 and far above the count. The second column is the number the report has to
// repeat.
void GraphSaveTest::badWindowNumber_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("requested");
    QTest::newRow("Save 0") << "Save(0);" << "0";
    QTest::newRow("SaveViaDialog above the count") << "SaveViaDialog(99);" << "99";
    QTest::newRow("SaveAs 0") << "SaveAs(0, \"x\");" << "0";
    QTest::newRow("Close 0") << "Close(0);" << "0";
    QTest::newRow("ForceClose below 0") << "ForceClose(-1);" << "-1";
    QTest::newRow("ExportSVG 0") << "ExportSVG(0, \"x\");" << "0";
    QTest::newRow("GetExportFileName 99") << "GetExportFileName(99, s);" << "99";
}

void GraphSaveTest::badWindowNumber()
{
    QFETCH(QString, program);
    QFETCH(QString, requested);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    // The assignment to s comes first so that GetExportFileName gets an existing variable and only
    // its window number is wrong. The product would print 42 if the program went on after the bad
    // call; the program text itself does not contain 42, so an echo of it cannot upset the check.
    const QString out = runner.run(QStringLiteral("s = \"\";") + program + QStringLiteral(" print(6 * 7);"));
    QCOMPARE(runner.errorText(), QStringLiteral("Window not found"));
    QVERIFY2(out.contains(QStringLiteral("Requested window number : ") + requested), qPrintable(out));
    QVERIFY(!out.contains(QStringLiteral("42")));
    QVERIFY(window->isVisible());
    QCOMPARE(QDir::current().entryList(QDir::Files), QStringList());
}

// Save right after an assignment writes the new data with the rescaled range.
void GraphSaveTest::saveWritesTheUpdatedView()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }), QStringLiteral("g"));
    // The assignment and Save share one program, so no second run comes between them. The
    // fixture's first trace starts at 100 and rises by 1 a point, so a saved maximum of 9000 or
    // more can only come from a range worked out after the assignment.
    runner.run(QStringLiteral("double y[11]; for (i = 0; i < 11; i++) y[i] = 5000; y[3] = 9000; YData(%1, 1) = y; Save(%1); "
                              "s = \"\"; GetGraphFileName(%1, s);")
                   .arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    // A saved document counts as unchanged, so a later Close would have nothing to ask.
    QCOMPARE(window->document->changeCount(), 0);
    QVERIFY(QFileInfo::exists(QStringLiteral("g.vplx")));
    // A null string pointer is read as an empty string, which fails the comparison instead of
    // being followed.
    QCOMPARE(runner.globalVariable("s")->value.string ? *runner.globalVariable("s")->value.string : QString(),
             QStringLiteral("g.vplx"));
    // The window goes before the file is opened, so the values checked below come from the file
    // and not from the document that wrote it.
    runner.closeWindows();

    GraphWindow *opened = reopen(QStringLiteral("g.vplx"));
    QVERIFY(opened);
    // This window was not opened by the runner, so it has to be added by hand to the windows the
    // runner keeps.
    runner.windows << opened;
    QCOMPARE(firstTrace(opened).at(3), 9000.0);
    // value(0) gives null when there is no panel, and the next check catches that before the range
    // is read.
    GroupView *panel = opened->graphView->groupViews.value(0);
    QVERIFY(panel);
    QVERIFY2(panel->yDisplayMax >= 9000.0, qPrintable(QString::number(panel->yDisplayMax)));
}

void GraphSaveTest::saveAsNamesTheWindow()
{
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    // e starts as a question mark because the expected answer is an empty string: had it started
    // empty, a query that never wrote to it would pass. One arg() call fills every %1 in the text.
    runner.run(QStringLiteral("SaveAs(%1, \"renamed\"); e = \"?\"; g = \"\"; GetGraphFileName(%1, g); GetExportFileName(%1, e);")
                   .arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(window->name, QStringLiteral("renamed"));
    QVERIFY(QFileInfo::exists(QStringLiteral("renamed.vplx")));
    QCOMPARE(*runner.globalVariable("g")->value.string, QStringLiteral("renamed.vplx"));
    QCOMPARE(*runner.globalVariable("e")->value.string, QString());
}

// Save on a text window writes the file of its name in the current folder, without a dialog.
void GraphSaveTest::textWindowSavesUnderItsName()
{
    GraphProgramRunner runner;
    QString name = QStringLiteral("notes");
    auto *text = qobject_cast<VesCalcTextWindow *>(calc()->newTextWindow(name));
    QVERIFY(text);
    text->show();
    text->editor->setPlainText(QStringLiteral("a line"));
    // No ModalAnswerer is armed, so a file dialog would find nobody to answer it.
    runner.run(QStringLiteral("Save(%1);").arg(number(text)));
    QCOMPARE(runner.errorText(), QString());
    QVERIFY(QFileInfo::exists(QStringLiteral("notes.vptx")) || QFileInfo::exists(QStringLiteral("notes")));
    // The window and its text document each carry a modified mark, and both are cleared before the
    // close.
    text->setWindowModified(false);
    text->editor->document()->setModified(false);
    text->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The rows pair a changed or unchanged document with the expected question. ForceClose on a
// changed document must close without asking, while Close leaves the decision to the answer, and
// Cancel keeps the window.
void GraphSaveTest::closing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("answer"); // the button of the save question; empty: none comes
    QTest::addColumn<bool>("closed");
    QTest::newRow("Close unchanged") << "Close" << false << "" << true;
    QTest::newRow("ForceClose changed asks nothing") << "ForceClose" << true << "" << true;
    QTest::newRow("Close changed, cancelled") << "Close" << true << "Cancel" << false;
    QTest::newRow("Close changed, not saved") << "Close" << true << "Don't Save" << true;
}

void GraphSaveTest::closing()
{
    QFETCH(QString, command);
    QFETCH(bool, changed);
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    // A count of 1 marks the document as changed without editing any data. The 0 is set explicitly
    // as well, so nothing done while opening the window can bring up the question.
    window->document->setChangeCount(changed ? 1 : 0);
    // The pointer turns null when the window is destroyed, so it can be tested after the run, when
    // the plain pointer may no longer be used.
    QPointer<GraphWindow> watched(window);
    const int before = gWindowManager->numberOfWindows();
    ModalAnswerer answerer(answer.isEmpty() ? 300 : 5000);
    if (!answer.isEmpty())
        answerer.clickButton(answer);
    // NWindows is read inside the same program, so the window must leave the count as soon as
    // Close returns, not when it is deleted later. With 3 windows before, n is 2 for a closed
    // window and 3 after Cancel. The 42 shows that the program goes on in both cases.
    const QString out = runner.run(command + QStringLiteral("(%1); n = NWindows; print(6 * 7);").arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QVERIFY2(out.contains(QStringLiteral("42")), qPrintable(out));
    if (answer.isEmpty())
        QCOMPARE(answerer.answeredCount(), 0);
    else
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
    QCOMPARE(runner.global("n"), double(closed ? before - 1 : before));
    // The closed window is destroyed only by its deferred delete, so without this line watched
    // would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(watched.isNull(), closed);
    // No row saves, so a file here would mean that the save question was answered wrongly or
    // passed over.
    QVERIFY(QDir::current().entryList(QDir::Files).isEmpty());
}

void GraphSaveTest::closeKeepsTheEscapeFlag_data()
{
    QTest::addColumn<QString>("window"); // %1 the graph window
    QTest::addColumn<QString>("error");
    QTest::newRow("closes") << "%1" << "";
    QTest::newRow("window not found") << "99" << "Window not found";
}

// The flag lives in the application, not in the program. Close has to leave it set both when it
// succeeds and when it stops the program with an error.
void GraphSaveTest::closeKeepsTheEscapeFlag()
{
    QFETCH(QString, window);
    QFETCH(QString, error);
    GraphProgramRunner runner;
    GraphWindow *graph = runner.openWindow(documentWithGroups({ 1 }));
    QPointer<GraphWindow> watched(graph);
    const int before = gWindowManager->numberOfWindows();
    // The row with 99 has no placeholder, so arg() returns it unchanged and the program asks for
    // window 99.
    runner.run(QStringLiteral("IgnoreEscapeKey(true); Close(") + window.arg(number(graph)) + QStringLiteral(");"));
    QCOMPARE(runner.errorText(), error);
    QVERIFY(calc()->ignoreEscapeKey);
    // Reset by hand, since the flag would otherwise stay on for the tests that follow.
    calc()->ignoreEscapeKey = false;
    QCOMPARE(gWindowManager->numberOfWindows(), error.isEmpty() ? before - 1 : before);
}

void GraphSaveTest::closeInTheWorkspace_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Close") << "Close";
    QTest::newRow("ForceClose") << "ForceClose";
}

void GraphSaveTest::closeInTheWorkspace()
{
    QFETCH(QString, command);
    if (!gWindowManager->singleMainWindow)
        gWindowManager->toggleUserInterface();
    // The guard switches the interface back even when a failed check returns early. It is declared
    // before the runner, so the runner is destroyed first, while the workspace is still in use.
    const auto back = qScopeGuard([] {
        if (gWindowManager->singleMainWindow)
            gWindowManager->toggleUserInterface();
    });
    QVERIFY(gMainWindow && gMainWindow->workspace);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    // Each command gets the state in which it asks nothing: Close an unchanged document,
    // ForceClose a changed one. No dialog is answered here.
    window->document->setChangeCount(command == QStringLiteral("ForceClose") ? 1 : 0);
    QCoreApplication::processEvents();
    // The workspace wraps a window in a frame of its own, so closing must remove the frame as
    // well; an empty frame left behind would keep this count up.
    const qsizetype frames = gMainWindow->workspace->subWindowList().size();
    QVERIFY(frames >= 1);
    runner.run(command + QStringLiteral("(%1);").arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCOMPARE(gMainWindow->workspace->subWindowList().size(), frames - 1);
}

// Only the displayed X range of the displayed episodes goes out; no window shows it, and the
// preferences are as they were.
void GraphSaveTest::exportDisplayed()
{
    // The first three values are the opposite of what the command has to do: it exports only
    // displayed data, shows no window and does write a file. It therefore cannot pass by simply
    // following the preferences, and it has to leave all four as they were.
    const ExportPreferences before { false, true, false, true };
    setExportPreferences(before);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 2 }));
    GraphView *view = window->graphView;
    // With automatic scaling left on, a rescale could replace the two limits set below.
    view->autoScaleX = false;
    view->xDisplayMin = 2.0;
    view->xDisplayMax = 5.0;
    // One of the two traces is hidden, which is why the exported file must hold a single trace.
    view->episodesDisplayed[1] = false;
    const int windows = gWindowManager->numberOfWindows();
    runner.run(QStringLiteral("ExportDisplayed(%1, \"x\");").arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(gWindowManager->numberOfWindows(), windows);
    QVERIFY(ExportPreferences::now() == before);
    QVERIFY(QFileInfo::exists(QStringLiteral("x.vplx")));

    GraphWindow *opened = reopen(QStringLiteral("x.vplx"));
    QVERIFY(opened);
    runner.windows << opened;
    QCOMPARE(opened->document->traces.size(), 1);
    const std::vector<double> values = firstTrace(opened);
    // The trace has 11 points, with Y equal to 100 plus X. The range from 2 to 5 starts at 102 and
    // may not pass 105, so fewer than 11 values remain.
    QVERIFY(!values.empty() && values.size() < 11);
    QCOMPARE(values.front(), 102.0);
    QVERIFY(values.back() <= 105.0);
}

void GraphSaveTest::exportPictures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("head"); // the first bytes of the file
    QTest::newRow("SVG") << "ExportSVG" << "x.svg" << QByteArray("<?xml");
    // P is not a hexadecimal digit, so the escape ends after 89 and the array holds four bytes.
    QTest::newRow("PNG") << "ExportPNG" << "x.png" << QByteArray("\x89PNG");
    QTest::newRow("PICT") << "ExportPICT" << "x.pict" << QByteArray();
    QTest::newRow("copy") << "SaveACopy" << "x.vplx" << QByteArray();
}

void GraphSaveTest::exportPictures()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QByteArray, head);
    const ExportPreferences before = ExportPreferences::now();
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    const int windows = gWindowManager->numberOfWindows();
    runner.run(command + QStringLiteral("(%1, \"x\"); e = \"\"; GetExportFileName(%1, e);").arg(number(window)));
    QCOMPARE(runner.errorText(), QString());
    // The whole listing is compared, so a leftover temporary file or a second format fails too.
    // The program gives only x; the extension comes from the command.
    QCOMPARE(QDir::current().entryList(QDir::Files), QStringList { file });
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.size() > 0);
    // An empty head reads no bytes and matches, so the PICT and copy rows rest on the size check
    // alone.
    QVERIFY(written.read(head.size()) == head);
    QCOMPARE(gWindowManager->numberOfWindows(), windows);
    QVERIFY(ExportPreferences::now() == before);
}

void GraphSaveTest::exportIntoMissingFolder()
{
    const ExportPreferences before { true, true, false, true };
    setExportPreferences(before);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    ModalAnswerer answerer;
    // The failure is reported in a dialog and not as a program error: once Return is pressed the
    // program runs on, prints 42 and leaves no error text. The preferences must survive this path
    // as well.
    answerer.pressReturn();
    const QString out = runner.run(QStringLiteral("SaveACopy(%1, \"nodir/x\"); print(6 * 7);").arg(number(window)));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
    QCOMPARE(runner.errorText(), QString());
    QVERIFY(out.contains(QStringLiteral("42")));
    QVERIFY(ExportPreferences::now() == before);
    // Folders are listed along with files, so a command that created nodir to make room for the
    // file would fail here.
    QVERIFY(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The command passes over a window of the wrong kind silently: no error, no file, and the program
// continues.
void GraphSaveTest::exportOnTextWindowDoesNothing()
{
    GraphProgramRunner runner;
    QString name = QStringLiteral("notes");
    QWidget *text = calc()->newTextWindow(name);
    QVERIFY(text);
    text->show();
    const QString out = runner.run(QStringLiteral("ExportPNG(%1, \"x\"); print(6 * 7);").arg(number(text)));
    QCOMPARE(runner.errorText(), QString());
    QVERIFY(out.contains(QStringLiteral("42")));
    QVERIFY(QDir::current().entryList(QDir::Files).isEmpty());
    text->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The given name ends in x without an extension; the command adds one that suits its format or the
// kind of window, vplx for a graph and vptx for text.
void GraphSaveTest::absoluteNamesAreUsedAsGiven_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("textWindow");
    QTest::addColumn<QString>("file");
    QTest::newRow("ExportSVG") << "ExportSVG" << false << "x.svg";
    QTest::newRow("SaveACopy") << "SaveACopy" << false << "x.vplx";
    QTest::newRow("SaveAs") << "SaveAs" << false << "x.vplx";
    QTest::newRow("SaveAs of a text window") << "SaveAs" << true << "x.vptx";
}

void GraphSaveTest::absoluteNamesAreUsedAsGiven()
{
    QFETCH(QString, command);
    QFETCH(bool, textWindow);
    QFETCH(QString, file);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    GraphProgramRunner runner;
    QWidget *window = textWindow ? textWindowWithALine() : runner.openWindow(documentWithGroups({ 1 }));
    const QString target = elsewhere.filePath(QStringLiteral("x"));
    // Taken before the run, so the check below still lists the original folder if the command were
    // to change the current one.
    const QDir start = QDir::current();
    // The two-argument form of arg() replaces both placeholders in one pass, so a percent sign in
    // the path cannot be taken for a placeholder.
    runner.run(command + QStringLiteral("(%1, \"%2\");").arg(number(window), target));
    QCOMPARE(runner.errorText(), QString());
    // size() is 0 for a file that does not exist, so this covers a missing file as well as an
    // empty one; the message then lists what the folder does hold.
    QVERIFY2(QFileInfo(elsewhere.filePath(file)).size() > 0, qPrintable(QDir(elsewhere.path()).entryList().join(',')));
    QCOMPARE(start.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    if (textWindow)
        closeTextWindow(window);
}

// The warning names the file as the program gave it and says why it could not be written.
void GraphSaveTest::failuresNameTheFileAndTheCause_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("textWindow");
    QTest::addColumn<QString>("message");
    QTest::newRow("ExportSVG") << "ExportSVG" << false << "Could not export to '%1.svg':\n%2.";
    QTest::newRow("SaveAs") << "SaveAs" << false << "Could not save the document to '%1.vplx':\n%2.";
    QTest::newRow("SaveAs of a text window") << "SaveAs" << true << "Could not save the document to '%1.vptx':\n%2.";
}

void GraphSaveTest::failuresNameTheFileAndTheCause()
{
    QFETCH(QString, command);
    QFETCH(bool, textWindow);
    QFETCH(QString, message);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    GraphProgramRunner runner;
    QWidget *window = textWindow ? textWindowWithALine() : runner.openWindow(documentWithGroups({ 1 }));
    // This folder is never created, which is what makes the write fail. The local name hides the
    // member of the same name.
    const QString folder = elsewhere.filePath(QStringLiteral("missing"));
    const QString target = folder + QStringLiteral("/x");
    QString shown;
    ModalAnswerer answerer;
    // The text is copied inside the callback because the box may be gone once the run returns.
    // shown is declared before the answerer, so the reference stays valid for as long as the
    // callback can be called.
    answerer.pressReturn([&shown](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            shown = box->text();
    });
    runner.run(command + QStringLiteral("(%1, \"%2\");").arg(number(window), target));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
    // With a target of D/missing/x, the SVG row expects D/missing/x.svg in quotes and then, on a
    // new line, that the folder D/missing does not exist.
    QCOMPARE(shown, message.arg(target, QStringLiteral("the folder '%1' does not exist").arg(folder)));
    if (textWindow)
        closeTextWindow(window);
}

// The application must exist before the tests open windows, and it outlives the test object
// because it is declared first. The exit code is the result of qExec, so a failing test gives a
// nonzero code.
int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphSaveTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphsave.moc"
