// The graph program's file commands: the kind and creator a graph is saved with, and the
// listing of the current folder by kind.

#include "GraphProgramFixture.h"
#include "calculator/VesCalcTextWindow.h"
#include "support/CurrentFolderGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each test runs a short graph program through a GraphProgramRunner and compares what is left
// behind: the error text, the program's globals, its output, or the codes in the document. The
// data functions fill tables whose columns the test of the same name fetches again by name and
// type. Window numbers are known only at run time, so programs carry place markers that are filled
// just before the run. Tests that name files first make a temporary folder the current one.
QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

// The comparison is exact, so the blanks before the first four line breaks and the missing final
// one matter. Refused creator numbers are expected to give this same text.
const QString graphTypeList = QStringLiteral(
    "The graph type must be one of the following:\n  1) Vespolar \n  2) KaleidaGraph \n  3) Igor Packed \n"
    "  4) ATF Text Data \n  5) Tab-Text Data\n  6) pClamp ABF\n  7) Tecella");

// A failing QVERIFY returns only from this helper: the test is marked as failed, but its caller
// carries on. An existing file would be truncated.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1\n");
}

} // namespace

class GraphFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void kindAndCreator_data();
    void kindAndCreator();
    void kindQueries_data();
    void kindQueries();
    void noGraphWindowOpen();
    void newGraph_data();
    void newGraph();
    void files_data();
    void files();
};

// Each row checks both codes, so setting one also shows that the other stays. A document nobody
// changed has "vplx" and "VpLX", as the row with no such window expects.
void GraphFilesTest::kindAndCreator_data()
{
    QTest::addColumn<QString>("program"); // %1 window
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("error");
    // 0 is accepted although the list in the error message starts at 1.
    QTest::newRow("type 0 accepted") << "SetGraphType(%1, 0);" << "vpld" << "VpLX" << "";
    QTest::newRow("type 2") << "SetGraphType(%1, 2);" << "QDAT" << "VpLX" << "";
    QTest::newRow("type 3") << "SetGraphType(%1, 3);" << "IGsU" << "VpLX" << "";
    QTest::newRow("type 4 is tab text") << "SetGraphType(%1, 4);" << "vplt" << "VpLX" << "";
    QTest::newRow("type 5 is tab text") << "SetGraphType(%1, 5);" << "vplt" << "VpLX" << "";
    // The code has four characters, so the blank after ABF is part of it.
    QTest::newRow("type 6") << "SetGraphType(%1, 6);" << "ABF " << "VpLX" << "";
    QTest::newRow("type 7") << "SetGraphType(%1, 7);" << "TLC " << "VpLX" << "";
    QTest::newRow("type 8 refused") << "SetGraphType(%1, 8);" << "vplx" << "VpLX" << graphTypeList;
    QTest::newRow("negative type refused") << "SetGraphType(%1, -1);" << "vplx" << "VpLX" << graphTypeList;
    QTest::newRow("creator 2") << "SetGraphCreator(%1, 2);" << "vplx" << "QKPT" << "";
    QTest::newRow("creator 3") << "SetGraphCreator(%1, 3);" << "vplx" << "IGR0" << "";
    // Creator 3 is set first because "VpLX" is also the starting value: after IGR0, only a working
    // SetGraphCreator(%1, 5) can bring it back.
    QTest::newRow("creator 5 then 1")
        << "SetGraphCreator(%1, 3); SetGraphCreator(%1, 5);" << "vplx" << "VpLX" << "";
    QTest::newRow("creator 0 refused") << "SetGraphCreator(%1, 0);" << "vplx" << "VpLX" << graphTypeList;
    // Setting 2 first shows that a refused number keeps the creator already set, QKPT, and does
    // not fall back to VpLX.
    QTest::newRow("creator 6 refused") << "SetGraphCreator(%1, 2); SetGraphCreator(%1, 6);" << "vplx" << "QKPT"
                                       << graphTypeList;
    // There is no %1 here, so arg() leaves the program as it is and Qt merely prints a warning.
    QTest::newRow("no such window") << "SetGraphType(99, 2);" << "vplx" << "VpLX" << "Window not found";
}

void GraphFilesTest::kindAndCreator()
{
    QFETCH(QString, program);
    QFETCH(QString, type);
    QFETCH(QString, creator);
    QFETCH(QString, error);
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    // arg() fills every %1 with the same number, so a program with two calls acts on one window.
    runner.run(program.arg(number(window)));
    QCOMPARE(runner.errorText(), error);
    QCOMPARE(fourCharCodeToString(window->document->typeCode), type);
    QCOMPARE(fourCharCodeToString(window->document->creatorCode), creator);
}

void GraphFilesTest::kindQueries_data()
{
    QTest::addColumn<QString>("program"); // %1 the graph window, %2 a text window; the answer into a
    QTest::addColumn<double>("a");
    QTest::addColumn<QString>("error");
    QTest::newRow("graph window") << "a = IsAGraphWindow(%1);" << 1.0 << "";
    QTest::newRow("not digitized") << "a = IsADigitizedWindow(%1);" << 0.0 << "";
    // Type 0 gives the code "vpld", as kindAndCreator checks, and the window then counts as
    // digitized.
    QTest::newRow("digitized once typed so") << "SetGraphType(%1, 0); a = IsADigitizedWindow(%1);" << 1.0 << "";
    QTest::newRow("text window") << "a = IsAGraphWindow(%2);" << 0.0 << "";
    // Window numbers without a window answer 0 with no error here, while SetGraphType(99, 2)
    // reports one.
    QTest::newRow("window 0 is none") << "a = IsAGraphWindow(0);" << 0.0 << "";
    QTest::newRow("window out of range") << "a = IsADigitizedWindow(99);" << 0.0 << "";
    QTest::newRow("one is open") << "a = AGraphWindowIsOpen;" << 1.0 << "";
    QTest::newRow("title of a graph window") << "a = IsADigitizedFile(\"graph\");" << 1.0 << "";
    QTest::newRow("title of a text window") << "a = IsAGraphFile(\"notes\");" << 0.0 << "";
    QTest::newRow("numeric text file") << "a = IsAGraphFile(\"n.txt\");" << 1.0 << "";
    QTest::newRow("numeric text not digitized") << "a = IsADigitizedFile(\"n.txt\");" << 0.0 << "";
    // The run stops before the second assignment, so a keeps the 1 from true. FileExists answers 0
    // for the same name without an error.
    QTest::newRow("missing file") << "a = true; a = IsAGraphFile(\"missing\");" << 1.0 << "File not found";
    QTest::newRow("exists as title") << "a = FileExists(\"graph\");" << 1.0 << "";
    // The folder holds only rec.vpld, so the name has to be found without its extension.
    QTest::newRow("exists as digitized") << "a = FileExists(\"rec\");" << 1.0 << "";
    QTest::newRow("exists as named") << "a = FileExists(\"n.txt\");" << 1.0 << "";
    QTest::newRow("exists nowhere") << "a = FileExists(\"missing\");" << 0.0 << "";
}

void GraphFilesTest::kindQueries()
{
    QFETCH(QString, program);
    QFETCH(double, a);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Declared after the folder, the guard is destroyed before QTemporaryDir removes it, and it is
    // built before the current folder changes.
    CurrentFolderGuard guard;
    QVERIFY(QDir::setCurrent(folder.path()));
    touch(folder.filePath(QStringLiteral("rec.vpld")));
    QFile numbers(folder.filePath(QStringLiteral("n.txt")));
    QVERIFY(numbers.open(QIODevice::WriteOnly));
    numbers.write("1\t2\n3\t4\n5\t6\n");
    // The QFile lives until the test ends, so without close() the numbers could still be in its
    // buffer when the program reads n.txt.
    numbers.close();
    GraphProgramRunner runner;
    GraphWindow *window = runner.openWindow(documentWithGroups({ 1 }));
    QString notes = QStringLiteral("notes");
    // The cast is unchecked and needs the application made in main to be a VesCalcApplication.
    QWidget *text = static_cast<VesCalcApplication *>(qApp)->newTextWindow(notes);
    QVERIFY(text);
    text->show();
    // arg() fills the lowest marker left, so in a row with only %2 it would insert the graph
    // window's number. replace() ties each marker to its own window.
    runner.run(program.replace(QStringLiteral("%1"), number(window)).replace(QStringLiteral("%2"), number(text)));
    // The text window is closed before the comparisons, because a failing QCOMPARE returns at once
    // and would leave it open for the next row.
    static_cast<VesCalcTextWindow *>(text)->setWindowModified(false);
    text->close();
    // Deferred deletes otherwise wait for the event loop, so any that are pending are carried out
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(runner.errorText(), error);
    QCOMPARE(runner.global("a"), a);
}

// No window is opened here, so the expected 0 also needs the earlier tests to have left no graph
// window open.
void GraphFilesTest::noGraphWindowOpen()
{
    GraphProgramRunner runner;
    runner.run(QStringLiteral("a = AGraphWindowIsOpen;"));
    QCOMPARE(runner.errorText(), QString());
    QCOMPARE(runner.global("a"), 0.0);
}

void GraphFilesTest::newGraph_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("caption"); // of the new window
    QTest::addColumn<QString>("error");
    QTest::newRow("no name") << "w = NewGraph;" << "" << "";
    QTest::newRow("named") << "w = NewGraph(\"fresh\");" << "fresh" << "";
    // "n" is taken by n.vplx in the folder, found without its extension. In error rows the caption
    // is not looked at.
    QTest::newRow("graph file taken") << "w = NewGraph(\"n\");" << "" << "File already exists";
    QTest::newRow("window title taken") << "w = NewGraph(\"graph\");" << "" << "File already exists";
}

void GraphFilesTest::newGraph()
{
    QFETCH(QString, program);
    QFETCH(QString, caption);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CurrentFolderGuard guard;
    QVERIFY(QDir::setCurrent(folder.path()));
    touch(folder.filePath(QStringLiteral("n.vplx")));
    GraphProgramRunner runner;
    runner.openWindow(documentWithGroups({ 1 }));
    const int before = gWindowManager->numberOfWindows();
    // w starts at -1, which the later comparison cannot accept, so NewGraph itself must have set
    // it.
    runner.run(QStringLiteral("w = -1;") + program);
    QCOMPARE(runner.errorText(), error);
    if (!error.isEmpty()) {
        QCOMPARE(gWindowManager->numberOfWindows(), before);
        return;
    }
    // The new window gets the next number: with one window open before, w must be 2.
    QCOMPARE(runner.global("w"), double(before + 1));
    auto *made = qobject_cast<GraphWindow *>(gWindowManager->getNthWindow(before + 1));
    QVERIFY(made);
    // Added before the last comparisons, since a failing one returns and would leave this window
    // out of the runner's list.
    runner.windows << made;
    QCOMPARE(made->caption(), caption);
    QCOMPARE(made->document->typeCode, fourCharCode("vplx"));
}

// The order of names counts too: the folder sub comes first, then capitals before small letters.
void GraphFilesTest::files_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("error");
    // A name without extension belongs to every kind; capitals are another extension.
    QTest::newRow("text") << "Files -t" << QStringList { "README", "notes.vptx" } << "";
    QTest::newRow("graphs") << "ls -g" << QStringList { "README", "g.vplx" } << "";
    QTest::newRow("digitized") << "dir /d" << QStringList { "README", "d.abf" } << "";
    QTest::newRow("no switch") << "Files"
                               << QStringList { "sub", "README", "X.TXT", "d.abf", "g.vplx", "notes.vptx" } << "";
    QTest::newRow("files switch") << "Files -f"
                                  << QStringList { "sub", "README", "X.TXT", "d.abf", "g.vplx", "notes.vptx" } << "";
    // Even -a leaves out .hidden; it adds only the two dot entries.
    QTest::newRow("all") << "Files -a"
                         << QStringList { ".", "..", "sub", "README", "X.TXT", "d.abf", "g.vplx", "notes.vptx" }
                         << "";
    QTest::newRow("bad switch") << "Files -x" << QStringList {} << "Qualifier -a, -f, -t, -g or -d expected";
}

void GraphFilesTest::files()
{
    QFETCH(QString, program);
    QFETCH(QStringList, listed);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The names are created out of order, so the sorted listing has to come from the command.
    for (const char *name : { "notes.vptx", "README", "X.TXT", "g.vplx", "d.abf", ".hidden" })
        touch(folder.filePath(QString::fromLatin1(name)));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    CurrentFolderGuard guard;
    QVERIFY(QDir::setCurrent(folder.path()));
    GraphProgramRunner runner;
    const QString output = runner.run(program + QStringLiteral(";\n"));
    QCOMPARE(runner.errorText(), error);
    // One name per line with a line break after the last, as in "README\ng.vplx\n" for ls -g.
    // After an error the output is not compared.
    if (error.isEmpty())
        QCOMPARE(output, listed.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// The tests need a GraphCommandsApplication that has been started before the first slot runs, so
// main is written out here.
int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphFilesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphfiles.moc"
