// The graph program's open commands: by name, by position in the current folder, and all of
// a folder, for graph files, numeric text and recorded data; with the round trip through
// NewGraph, SaveAs, Close and OpenGraph.

#include "GraphProgramFixture.h"
#include "calculator/VesCalcTextWindow.h"
#include "framework/VesEditorEdit.h"
#include "graph-import/ImportPreferences.h"
#include "graph-window/VespolarPreferences.h"
#include "support/CurrentFolderGuard.h"
#include "support/FakeFilePanel.h"
#include "support/ModalAnswerer.h"
#include "support/TestData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives the window's number as text, ready to be spliced into program source in place of %1.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

// Counts text windows as well as graph windows. Tests take it just before running a program, and
// expect the next window opened to get that count plus one.
int windowCount() { return gWindowManager->numberOfWindows(); }

// A relative name lands in the current folder, which init has pointed at the test's temporary one.
// The QFile closes when it goes out of scope, so the bytes are flushed before a program reads
// them.
void writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A native graph file of that name (without extension) in the current folder.
void writeGraph(GraphProgramRunner &runner, const QString &name, int traces = 1)
{
    // The graph is built in a window of the runner first, because the file is produced by the
    // program's own saving code rather than written as raw bytes.
    GraphWindow *window = runner.openWindow(documentWithGroups({ traces }), name);
    // The name decides the file: a window named g ends up as g.vplx, the name the tests open
    // later.
    window->name = name;
    QVERIFY(window->saveAs(false));
    // Leaves the graph on disk and no longer open. A window that still carried the title would be
    // found by OpenGraph in place of the file.
    runner.closeWindows();
}

// The graph windows opened after the first `before` windows, by name; they join the runner's.
QStringList newWindowNames(GraphProgramRunner &runner, int before)
{
    // Window positions start at 1 and new windows come last, so with 2 windows before and 4 now,
    // positions 3 and 4 are visited. A window that is not a graph is listed as <text>, so an
    // unexpected one makes the caller's comparison of names fail.
    QStringList names;
    for (int i = before + 1; i <= windowCount(); ++i) {
        QWidget *window = gWindowManager->getNthWindow(i);
        if (auto *graph = qobject_cast<GraphWindow *>(window)) {
            runner.windows << graph;
            names << graph->name;
        } else {
            names << QStringLiteral("<text>");
        }
    }
    return names;
}

// Closes the text windows that a test or its program left open, so that they do not count in the
// next test. Graph windows are left to the runner.
void closeTextWindows()
{
    // Goes from the last window to the first, so that a window leaving the list does not shift the
    // ones still to be visited.
    for (int i = windowCount(); i >= 1; --i) {
        if (auto *text = qobject_cast<VesCalcTextWindow *>(gWindowManager->getNthWindow(i))) {
            // The calculator's log window belongs to the application and stays open between tests.
            if (text == calcApp()->logWindow.data())
                continue;
            // Clears the modified mark first, so that unsaved text gives no reason for a question
            // while cleaning up.
            text->editor->document()->setModified(false);
            text->close();
        }
    }
    // Delivers pending deferred deletions now. Without this they would wait for an event loop and
    // could reach into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each test, and each data row, gets an empty folder of its own, puts files there, runs a short
// program through GraphProgramRunner and then compares the program's variables with the windows
// that appeared. The results seen here are a window number on success, 0 for a cancelled panel, -1
// for nothing found, -2 for a file or window that was not opened as asked, and -3 for a file that
// is not newer than the given date.
class GraphOpenTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void roundTrip();
    void openByName_data();
    void openByName();
    void openDialog_data();
    void openDialog();
    void indexCountsByFlavour();
    void indexOpenOfAnOldFile();
    void textAsGraphRestoresTheSettings_data();
    void textAsGraphRestoresTheSettings();
    void openAll();
    void openAllAfterTheYear2038();
    void realRecordings();
    void noStandInsLeft_data();
    void noStandInsLeft();

private:
    // Held by pointer because both live for one test function or data row, not for the lifetime of
    // the test object.
    QTemporaryDir *folder = nullptr;
    CurrentFolderGuard *guard = nullptr;
};

// The guard is created before the current folder changes and is deleted before the temporary
// folder, so that the process has left that folder when QTemporaryDir removes it.
void GraphOpenTest::init()
{
    folder = new QTemporaryDir;
    QVERIFY(folder->isValid());
    guard = new CurrentFolderGuard;
    QVERIFY(QDir::setCurrent(folder->path()));
}

void GraphOpenTest::cleanup()
{
    closeTextWindows();
    delete guard;
    delete folder;
    // Back to null, so that when init stops at its validity check, before the guard exists,
    // deleting the guard does nothing.
    guard = nullptr;
    folder = nullptr;
}

void GraphOpenTest::roundTrip()
{
    GraphProgramRunner runner;
    // The values i * i - 3 for i from 0 to 4 are -3, -2, 1, 6 and 13, including negative ones. The
    // window count n is taken after Close, so the reopened graph must have number n + 1.
    runner.run(QStringLiteral("double y[5]; w = NewGraph; for (i = 0; i < 5; i++) y[i] = i * i - 3; "
                              "YData(w, 1) = y; SaveAs(w, \"g\"); Close(w); n = NWindows; r = OpenGraph(\"g\");"));
    // Joins message and line into one string, so that a failure shows both.
    QCOMPARE(runner.errorText() + runner.errorLine(), QString());
    QCOMPARE(runner.global("r"), runner.global("n") + 1);
    auto *window = qobject_cast<GraphWindow *>(gWindowManager->getNthWindow(int(runner.global("r"))));
    QVERIFY(window);
    // The program opened this window, so it has to be handed to the runner to be closed with the
    // others.
    runner.windows << window;
    QCOMPARE(window->name, QStringLiteral("g"));
    QVERIFY(!window->document->traces.isEmpty());
    QCOMPARE(valuesOf(window->document->traces.first()->yColumn->dataArray),
             (std::vector<double> { -3, -2, 1, 6, 13 }));

    // For looking at: the graph the round trip reopened.
    window->resize(640, 480);
    GraphView *view = window->graphView;
    view->resizeRedraw();
    QCoreApplication::processEvents();
    view->visibilityPending = true;
    view->prepareToDrawGraph();
    // Saved beside the test executable, because the current folder is temporary and is removed in
    // cleanup.
    const QString pictures = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(pictures);
    QVERIFY(window->grab().save(pictures + QStringLiteral("/graph-round-trip.png")));
}

// Expected window numbers are not known until the row runs, so the result column holds the markers
// -100 and 100 for them; other values are compared as they stand.
void GraphOpenTest::openByName_data()
{
    QTest::addColumn<QString>("program"); // %1 the open graph window "graph", %2 the text window "notes"
    QTest::addColumn<QString>("answer");  // a button of a question that comes up, or empty
    QTest::addColumn<int>("result");      // -100: the new window's number; 100: the graph window's
    QTest::addColumn<QString>("opened");  // name of the window opened, empty for none
    QTest::newRow("graph by name") << "r = OpenGraph(\"g\");" << "" << -100 << "g";
    QTest::newRow("graph with extension") << "r = OpenGraph(\"g.vplx\");" << "" << -100 << "g";
    QTest::newRow("missing") << "r = OpenGraph(\"missing\");" << "" << -1 << "";
    // The title of an open graph window is enough: the command returns that window's number and
    // opens nothing, though no file of that name exists.
    QTest::newRow("title of a graph window") << "r = OpenGraph(\"graph\");" << "" << 100 << "";
    QTest::newRow("title of a text window") << "r = OpenGraph(\"notes\");" << "" << -2 << "";
    QTest::newRow("unknown kind declined") << "r = OpenGraph(\"x.xyz\");" << "Don't Open" << -2 << "";
    // The file exists but is a graph, not recorded data, which gives -2 where a missing file gives
    // -1.
    QTest::newRow("digitized of a graph file") << "r = OpenDigitized(\"g.vplx\");" << "" << -2 << "";
    QTest::newRow("digitized missing") << "r = OpenDigitized(\"none\");" << "" << -1 << "";
    QTest::newRow("digitized title") << "r = OpenDigitized(\"graph\");" << "" << 100 << "";
    QTest::newRow("numeric text") << "r = OpenTextAsGraph(\"n.txt\");" << "" << -100 << "n";
    QTest::newRow("text title of a text window") << "r = OpenTextAsGraph(\"notes\");" << "" << -2 << "";
    QTest::newRow("text missing") << "r = OpenTextAsGraph(\"none\");" << "" << -1 << "";
    // The first call opens the file and the second finds the window by its title, so r and s must
    // be equal and just one window may appear.
    QTest::newRow("opened, then by its title") << "r = OpenGraph(\"g\"); s = OpenGraph(\"g\");" << "" << -100 << "g";
}

void GraphOpenTest::openByName()
{
    QFETCH(QString, program);
    QFETCH(QString, answer);
    QFETCH(int, result);
    QFETCH(QString, opened);
    GraphProgramRunner runner;
    writeGraph(runner, QStringLiteral("g"));
    writeBytes(QStringLiteral("n.txt"), "1\t2\n3\t4\n5\t6\n");
    writeBytes(QStringLiteral("x.xyz"), QByteArray(64, '\x07'));
    // This window is open but was never saved, so the name graph can be matched by title alone.
    GraphWindow *graph = runner.openWindow(documentWithGroups({ 1 }), QStringLiteral("graph"));
    QString notes = QStringLiteral("notes");
    QWidget *text = calcApp()->newTextWindow(notes);
    QVERIFY(text);
    text->show();
    program.replace(QStringLiteral("%1"), number(graph)).replace(QStringLiteral("%2"), number(text));
    // Taken after the graph and text windows are open, so that what follows counts just the
    // program's own windows.
    const int before = windowCount();
    ModalAnswerer answerer(answer.isEmpty() ? 300 : 5000);
    if (!answer.isEmpty())
        answerer.clickButton(answer);
    runner.run(QStringLiteral("s = 0;") + program);
    // A file that is missing or refused is reported through the returned number. It is not a
    // program error, so this holds for every row.
    QCOMPARE(runner.errorText(), QString());
    if (!answer.isEmpty())
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
    const QStringList names = newWindowNames(runner, before);
    QCOMPARE(names, opened.isEmpty() ? QStringList() : QStringList { opened });
    // Turns the markers into numbers: with 3 windows before, -100 becomes 4, while 100 becomes the
    // number of the graph window opened above.
    const int expected = result == -100 ? before + 1 : result == 100 ? gWindowManager->getWindowNumberFromWindow(graph)
                                                                     : result;
    QCOMPARE(int(runner.global("r")), expected);
    if (program.contains(QStringLiteral("s = OpenGraph")))
        QCOMPARE(int(runner.global("s")), expected);
}

// Each program sets r to -5 first, so that a 0 after a cancelled panel must have come from the
// command.
void GraphOpenTest::openDialog_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("choose");
    QTest::newRow("no parentheses, cancelled") << "r = -5; r = OpenGraph;" << false;
    QTest::newRow("empty parentheses, cancelled") << "r = -5; r = OpenGraph();" << false;
    QTest::newRow("empty parentheses, chosen") << "r = -5; r = OpenGraph();" << true;
    QTest::newRow("text, cancelled") << "r = -5; r = OpenTextAsGraph();" << false;
}

void GraphOpenTest::openDialog()
{
    QFETCH(QString, program);
    QFETCH(bool, choose);
    GraphProgramRunner runner;
    writeGraph(runner, QStringLiteral("g"));
    FakeFilePanel panel;
    if (choose)
        panel.answer(QDir::current().absoluteFilePath(QStringLiteral("g.vplx")));
    else
        panel.cancel();
    const int before = windowCount();
    runner.run(program);
    QCOMPARE(runner.errorText(), QString());
    // Exactly one panel may be asked for, whether the command is written with or without
    // parentheses.
    QCOMPARE(panel.requests().size(), 1);
    const QStringList names = newWindowNames(runner, before);
    QCOMPARE(names, choose ? QStringList { QStringLiteral("g") } : QStringList());
    QCOMPARE(int(runner.global("r")), choose ? before + 1 : 0);
}

// Pascal programs count files from 1 and C programs from 0, so B is number 2 in one and number 1
// in the other. The order ignores case, which puts a before B. The hidden file would shift the
// positions if it were counted.
void GraphOpenTest::indexCountsByFlavour()
{
    GraphProgramRunner runner;
    writeGraph(runner, QStringLiteral("a"));
    writeGraph(runner, QStringLiteral("B"));
    writeBytes(QStringLiteral(".hidden.vplx"), "x");
    const int before = windowCount();
    runner.run(QStringLiteral("r := IndexOpenGraph(2);"), Flavour::Pascal);
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(newWindowNames(runner, before), QStringList { QStringLiteral("B") });
    // B must be closed before the second program, since a file that is already open is not opened
    // again. Closing also brings the window count back to before.
    runner.closeWindows();
    // With two visible files, position 2 is past the end when counting from 0, so m becomes -1.
    runner.run(QStringLiteral("r = IndexOpenGraph(1); m = IndexOpenGraph(2);"));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(newWindowNames(runner, before), QStringList { QStringLiteral("B") });
    QCOMPARE(runner.global("m"), -1.0);
}

void GraphOpenTest::indexOpenOfAnOldFile()
{
    GraphProgramRunner runner;
    writeBytes(QStringLiteral("d.vpld"), QByteArray(512, '\0'));
    QFile file(QStringLiteral("d.vpld"));
    // The file must be open for its time to be set. ReadWrite keeps the content, where WriteOnly
    // would truncate it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1000000000);
    QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
    const int before = windowCount();
    // The file's time equals the first limit and lies half a second before the second, and both
    // calls give -3: a file must be newer than the limit, not just as new. The same file is at
    // position 0 for both commands, since an absent position would have given -1.
    runner.run(QStringLiteral("r = IndexOpenDigitized(0, 1000000000); g = IndexOpenGraph(0, 1000000000.5);"));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("r"), -3.0);
    QCOMPARE(runner.global("g"), -3.0);
    QCOMPARE(windowCount(), before);
}

// One row succeeds and one fails, because the settings must come back on both paths.
void GraphOpenTest::textAsGraphRestoresTheSettings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    QTest::newRow("numeric text") << QByteArray("1\t2\n3\t4\n5\t6\n") << true;
    QTest::newRow("empty file") << QByteArray() << false;
}

void GraphOpenTest::textAsGraphRestoresTheSettings()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    GraphProgramRunner runner;
    writeBytes(QStringLiteral("t.txt"), content);
    VespolarPreferences &preferences = vespolarPreferences();
    const QString filter = preferences.gSelectedFileOpenFilter;
    // Starts from a known value, so that the last check proves the flag is off again after the
    // command.
    importPreferences().fBypassTextImportDialog = false;
    const int before = windowCount();
    ModalAnswerer answerer(opens ? 300 : 5000);
    // The empty file brings up a warning, which Return dismisses.
    if (!opens)
        answerer.pressReturn();
    runner.run(QStringLiteral("r = IndexOpenTextAsGraph(0);"));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("r"), opens ? double(before + 1) : -2.0);
    QCOMPARE(newWindowNames(runner, before).size(), opens ? 1 : 0);
    QCOMPARE(preferences.gSelectedFileOpenFilter, filter);
    QVERIFY(!importPreferences().fBypassTextImportDialog);
}

// Folders and hidden names are skipped, the order ignores case, and a file that cannot be read is
// passed over after its warning.
void GraphOpenTest::openAll()
{
    // Ignoring case, the order is A, b, Bad, c. The unreadable file comes before c, so finding c
    // open shows that the command went on after the warning.
    GraphProgramRunner runner;
    writeGraph(runner, QStringLiteral("b"));
    writeGraph(runner, QStringLiteral("A"));
    writeGraph(runner, QStringLiteral("c"));
    // A copy of a valid graph, so that its hidden name is the one reason to skip it. The folder
    // made next likewise has the right extension but is not a file.
    QVERIFY(QFile::copy(QStringLiteral("c.vplx"), QStringLiteral(".hidden.vplx")));
    QVERIFY(QDir().mkdir(QStringLiteral("sub.vplx")));
    writeBytes(QStringLiteral("Bad.vplx"), QByteArray()); // empty: its warning, then passed over
    const int before = windowCount();
    ModalAnswerer answerer;
    answerer.pressReturn();
    runner.run(QStringLiteral("OpenAllGraph; done = 1;"));
    const QStringList names = newWindowNames(runner, before);
    QCOMPARE(names, (QStringList { "A", "b", "c" }));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
    QCOMPARE(runner.errorText(), QString());
    // The statement after OpenAllGraph ran, so the warning did not end the program.
    QCOMPARE(runner.global("done"), 1.0);
}

// Noon on 1 June 2040 is 2222164800 seconds after 1970, beyond the signed 32-bit limit of
// 2147483647. Cut to 32 bits it would turn negative and look older than the limit 0, and the file
// would be passed over.
void GraphOpenTest::openAllAfterTheYear2038()
{
    GraphProgramRunner runner;
    writeGraph(runner, QStringLiteral("late"));
    QFile file(QStringLiteral("late.vplx"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2040, 6, 1), QTime(12, 0), Qt::UTC),
                             QFileDevice::FileModificationTime));
    file.close();
    const int before = windowCount();
    ModalAnswerer answerer;
    answerer.pressReturn();
    // OpenAllGraph must open the file without a warning, since the single queued Return is needed
    // for IndexOpenGraph. There -2 rather than -3 shows that the file passed the limit of
    // 2000000000.
    runner.run(QStringLiteral("OpenAllGraph(0); r = IndexOpenGraph(0, 2000000000);"));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.failure()));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(newWindowNames(runner, before), QStringList { QStringLiteral("late") });
    QCOMPARE(runner.global("r"), -2.0); // open already: its warning, then -2
}

void GraphOpenTest::realRecordings()
{
    const QDir source(QStringLiteral(VESPOLAR_TESTDATA_DIR "/abf"));
    const QStringList recordings = source.entryList({ QStringLiteral("*.abf") }, QDir::Files, QDir::Name);
    if (recordings.isEmpty())
        SKIP_WITHOUT_TESTDATA("no ABF recordings in the test data");
    GraphProgramRunner runner;
    // Copies the recordings into the temporary folder, so that bare names work and the originals
    // are not touched.
    for (const QString &name : recordings)
        QVERIFY(QFile::copy(source.filePath(name), name));
    for (const QString &name : recordings) {
        const int before = windowCount();
        // One arg call fills both places, as it replaces every occurrence of %1.
        runner.run(QStringLiteral("k = IsADigitizedFile(\"%1\"); r = OpenDigitized(\"%1\");").arg(name));
        QCOMPARE(runner.errorText(), QString());
        QCOMPARE(runner.global("k"), 1.0);
        QCOMPARE(runner.global("r"), double(before + 1));
        // Called for its side effect: it hands the opened window to the runner, so that
        // closeWindows can close it before the next recording.
        newWindowNames(runner, before);
        runner.closeWindows();
    }
    const int before = windowCount();
    runner.run(QStringLiteral("OpenAllDigitized;"));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(newWindowNames(runner, before).size(), recordings.size());
}

void GraphOpenTest::noStandInsLeft_data()
{
    QTest::addColumn<QString>("program"); // %1 the graph window
    // Each program also serves as its row's name. The arguments just have to reach the command, so
    // missing files and positions past the end will do.
    const char *programs[] = {
        "NewGraph;", "SetGraphType(%1, 1);", "SetGraphCreator(%1, 1);", "GetExportFileName(%1, s);",
        "GetGraphFileName(%1, s);", "a = IsAGraphFile(\"x\");", "a = IsAGraphWindow(%1);",
        "a = AGraphWindowIsOpen;", "a = IsADigitizedFile(\"x\");", "a = IsADigitizedWindow(%1);",
        "a = OpenGraph(\"x\");", "a = IndexOpenGraph(5);", "OpenAllGraph;", "a = OpenTextAsGraph(\"x\");",
        "a = IndexOpenTextAsGraph(5);", "OpenAllTextAsGraph;", "a = OpenDigitized(\"x\");",
        "a = IndexOpenDigitized(5);", "OpenAllDigitized;", "Save(%1);", "SaveAs(%1, \"x\");",
        "SaveViaDialog(%1);", "Close(%1);", "ForceClose(%1);", "SaveACopy(%1, \"x\");", "Export(%1, \"x\");",
        "ExportDisplayed(%1, \"x\");", "ExportSVG(%1, \"x\");", "ExportPNG(%1, \"x\");", "ExportPICT(%1, \"x\");",
        "a = FileExists(\"x\");", "Files;", "SetPreferencesFolder;",
    };
    for (const char *program : programs)
        QTest::newRow(program) << QString::fromLatin1(program);
}

// Every command answers with its own behaviour; none is a stand-in any more.
void GraphOpenTest::noStandInsLeft()
{
    QFETCH(QString, program);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }), QStringLiteral("graph"));
    FakeFilePanel panel;
    // Answers commands that ask for a file, such as SaveViaDialog, so that they do not wait for a
    // user.
    panel.cancel();
    // The program starts by making s a string, for the commands that store a file name in it.
    // Errors of other kinds are accepted; the check below looks for the one message.
    const QString out = runner.run(QStringLiteral("s = \"\";") + program.replace(QStringLiteral("%1"), number(window)));
    QVERIFY2(!out.contains(QStringLiteral("is not available yet")), qPrintable(out));
    newWindowNames(runner, 0);
}

// Written out instead of using QTEST_MAIN, because the tests need GraphCommandsApplication,
// created and started before the first of them runs.
int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphOpenTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphopen.moc"
