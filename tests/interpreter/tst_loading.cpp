// Program loading: the "Plug-In Programs" folder walk with its submenus,
// array data blocks meeting existing names, loading refused during a run,
// and the console lines of the run-program tool.

#include "interpreter/BusyState.h"
#include "interpreter/Macro.h"
#include "tst_runner_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The tests write small program files into temporary folders, or hand text to a Runner, and
// compare the interpreter's program list, globals and printed text with exact expectations. The
// folder tests call CountPrograms and LoadPrograms directly, or LoadPlugIns, which is led to the
// test's folder by the environment variable VESPOLAR_PLUGIN_FOLDER. The reload test calls the
// loader from inside a run by way of the busy state. The tool tests start run-program as a process
// of its own and read its two output streams.
struct Runner : ProgramRunner
{
    // Each entry of the program list as "kind title" or "program name".
    QStringList programList() const
    {
        QStringList list;
        for (const auto &p : macro.programs) {
            // A negative flavour marks an entry that is not a program but a submenu's start or
            // end, so it is listed by number and title. Programs have a flavour from 0 up and are
            // listed by the name their nameId stands for.
            if (p->flavour < 0)
                list << QStringLiteral("%1 %2").arg(p->flavour).arg(p->menuTitle);
            else
                list << QStringLiteral("program ")
                        + QString::fromLatin1(macro.symbolName(p->nameId));
        }
        return list;
    }
    // Searches from the newest global down and gives nullptr when the name is absent. The pointer
    // leads into the global stack itself, so use it before running more program text.
    const StackRecord *global(const char *name) const
    {
        for (qint32 i = macro.globalCount - 1; i >= 0; --i) {
            if (macro.symbolName(macro.globalStack[std::size_t(i)].nameId) == name)
                return &macro.globalStack[std::size_t(i)];
        }
        return nullptr;
    }
};

// False when the file cannot be opened or fewer bytes were taken than given, so callers can wrap
// it in QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A program file defining one menu program.
QByteArray programFile(const char *name)
{
    // For "zulu" this gives: program zulu { printf("zulu"); }. The leading QByteArray makes each +
    // a concatenation, as two plain char pointers cannot be added.
    return QByteArray("program ") + name + " { printf(\"" + name + "\"); }\n";
}

// Calls UnloadPlugIns and LoadPlugIns at every poll of the run.
class ReloadingBusyState : public BusyState
{
public:
    explicit ReloadingBusyState(Macro &m)
        : macro(m)
    { }
    // Returning false lets the run go on, so the loader is tried again at each later poll and not
    // just once.
    bool spinCursor() override
    {
        ++polls;
        macro.UnloadPlugIns();
        macro.LoadPlugIns();
        return false;
    }
    // Held by reference, so the interpreter must outlive this object.
    Macro &macro;
    int polls = 0;
};

} // namespace

class TestLoading : public QObject
{
    Q_OBJECT

private slots:
    void folderLoadsInNameOrderWithSubmenus();
    void loadPlugInsWalksTheNamedFolderAndKeepsTheCurrentFolder();
    void arrayBlockMeetingExistingNames_data();
    void arrayBlockMeetingExistingNames();
    void loadingDuringARunChangesNothing();
    void consoleLinesOfTheTool_data();
    void consoleLinesOfTheTool();
};

// Builds one tree with the special folder and file names side by side, then checks that counting
// and loading agree on it and in which order the entries appear.
void TestLoading::folderLoadsInNameOrderWithSubmenus()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    for (const char *folder :
        { "!Tools", "#Menu Extras", ".hidden", ".skipped", "Empty", "Nested/Inner" })
        QVERIFY(root.mkpath(QLatin1String(folder)));
    // Bare carriage returns end the lines, and a plain statement stands before the program, so
    // this file tests both line ends and statements run while loading.
    QVERIFY(writeFile(root.filePath("a.vptx"), "loaded = 1\rprogram alpha { printf(1); }\r"));
    QVERIFY(writeFile(root.filePath("z.vptx"), programFile("zulu")));
    QVERIFY(writeFile(root.filePath("!Tools/t.vptx"), programFile("tool")));
    QVERIFY(writeFile(root.filePath("#Menu Extras/e.vptx"), programFile("extra")));
    QVERIFY(writeFile(root.filePath(".hidden/h.vptx"), programFile("hidden")));
    QVERIFY(writeFile(root.filePath(".skipped/s.vptx"), programFile("skipped")));
    QVERIFY(writeFile(root.filePath(".x.vptx"), programFile("dotted")));
    QVERIFY(writeFile(root.filePath("Empty/readme.txt"), "no programs here\n"));
    QVERIFY(writeFile(root.filePath("z.functionList"), "zulu\n"));

    Runner r;
    int total = 0;
    r.macro.CountPrograms(root, &total);
    // The five are t, e, h, a and z. The dotted file, the .skipped folder, the text file and the
    // function list add nothing.
    QCOMPARE(total, 5);
    int count = 0;
    r.macro.LoadPrograms(root, &count);
    QCOMPARE(count, 5);
    // Nine entries for five programs, because each submenu adds a start and an end mark. The first
    // character of a folder name is gone from the menu title, .hidden gives its program without a
    // submenu, and the folders without programs leave no marks at all.
    QCOMPARE(r.programList(),
        QStringList({ QStringLiteral("-1 Tools"), QStringLiteral("program tool"),
            QStringLiteral("-2 EndOfSubMenu"), QStringLiteral("-11 Extras"),
            QStringLiteral("program extra"), QStringLiteral("-2 EndOfSubMenu"),
            QStringLiteral("program hidden"), QStringLiteral("program alpha"),
            QStringLiteral("program zulu") }));
    // The file with carriage returns ran its top-level statement.
    const StackRecord *loaded = r.global("loaded");
    // QVERIFY leaves the test when the global is missing, so the next line does not read through a
    // null pointer.
    QVERIFY(loaded);
    QCOMPARE(loaded->variable.value.doubleValue, 1.0);
    // Entry 7 is alpha in the list checked above; if the expected order changes, this index has to
    // change with it.
    const Program *alpha = r.macro.programs[7].get();
    QCOMPARE(alpha->filePath, root.filePath("a.vptx"));
    // The stored source is the body with its braces, without the program heading and the line end.
    QCOMPARE(alpha->source, QByteArray("{ printf(1); }"));
}

void TestLoading::loadPlugInsWalksTheNamedFolderAndKeepsTheCurrentFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(QDir(dir.path()).filePath("p.vptx"), programFile("fromFolder")));
    const QString before = QDir::currentPath();
    qputenv("VESPOLAR_PLUGIN_FOLDER", QFile::encodeName(dir.path()));
    Runner r;
    r.macro.LoadPlugIns();
    // Removed before the checks, since a failing check returns at once and would leave the
    // variable set for later tests.
    qunsetenv("VESPOLAR_PLUGIN_FOLDER");
    QCOMPARE(r.programList(), QStringList({ QStringLiteral("program fromFolder") }));
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(!r.macro.plugInProgressDialog);

    // Unloading must take the user names and globals away together with the programs.
    r.macro.UnloadPlugIns();
    QVERIFY(r.macro.programs.empty());
    QCOMPARE(r.macro.userTable().count, 0);
    QCOMPARE(r.macro.globalCount, 0);
}

// Each row gives a text that sets up names, an array block, the report expected from the block,
// and a text that prints values with its expected output. A column whose name cannot be used is
// called arrN, where N is the column's position.
void TestLoading::arrayBlockMeetingExistingNames_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("printed");
    QTest::newRow("variable") << QStringLiteral("x = 5;\n") << QStringLiteral("array x\ty\n1\t2\n")
                              << QStringLiteral("\nLoaded arrays : \tarr1[ 1 ]\ty[ 1 ]\n")
                              << QStringLiteral("printf(x, arr1[0], y[0]);\n")
                              << QStringLiteral("5 1 2 \n");
    // The name clash is in the second column, so it becomes arr2 although arr1 is free.
    QTest::newRow("procedure") << QStringLiteral("void x() { print(\"x \"); }\n")
                               << QStringLiteral("array y, x\n1\t2\n")
                               << QStringLiteral("\nLoaded arrays : \ty[ 1 ]\tarr2[ 1 ]\n")
                               << QStringLiteral("x();\nprintf(arr2[0]);\n")
                               << QStringLiteral("x 2 \n");
    // The block has no names, only the values 7 and 8. The variable arr1 gives way to the array of
    // that name, so 7 is printed and not 5.
    QTest::newRow("arrN taken") << QStringLiteral("arr1 = 5;\n") << QStringLiteral("array 7\t8\n")
                                << QStringLiteral("\nLoaded arrays : \tarr1[ 1 ]\tarr2[ 1 ]\n")
                                << QStringLiteral("printf(arr1[0], arr2[0]);\n")
                                << QStringLiteral("7 8 \n");
    // Both columns are called x, which is taken, so they become arr1 and arr2. The old arr2 was
    // created first and lies below the new arr1; removing it moves arr1 down a slot, and the value
    // 1 must still arrive there.
    QTest::newRow("a name freed below an earlier column")
        << QStringLiteral("arr2 = 9;\nx = 5;\n") << QStringLiteral("array x\tx\n1\t2\n")
        << QStringLiteral("\nLoaded arrays : \tarr1[ 1 ]\tarr2[ 1 ]\n")
        << QStringLiteral("printf(arr1[0], arr2[0], x);\n") << QStringLiteral("1 2 5 \n");
    // A column named like a built-in is dropped, and z still gets 2, the value of its own column.
    QTest::newRow("built-in name") << QString() << QStringLiteral("array print\tz\n1\t2\n")
                                   << QStringLiteral("\nLoaded arrays : \tz[ 1 ]\n")
                                   << QStringLiteral("printf(z[0]);\n") << QStringLiteral("2 \n");
    // 16777217 is 2^24 + 1, which single precision rounds to 16777216, so the difference prints 0
    // where double precision would give 1. The lone dot is no number and prints as 0.
    QTest::newRow("not a number, single precision")
        << QString() << QStringLiteral("array v\tw\n.\t16777217\n")
        << QStringLiteral("\nLoaded arrays : \tv[ 1 ]\tw[ 1 ]\n")
        << QStringLiteral("printf(v[0], w[0] - 16777216);\n") << QStringLiteral("0 0 \n");
}

// The three texts run on one Runner, so the names made by the first are present when the block
// loads and its arrays when the last one prints.
void TestLoading::arrayBlockMeetingExistingNames()
{
    QFETCH(QString, before);
    QFETCH(QString, block);
    QFETCH(QString, loaded);
    QFETCH(QString, after);
    QFETCH(QString, printed);
    Runner r;
    r.run(before);
    QCOMPARE(r.run(block), loaded);
    QCOMPARE(r.run(after), printed);
}

// A reload that took effect in mid-run would remove p and x, which are in use, or add the program
// intruder. The checks on the output, the program list and x would each show it.
void TestLoading::loadingDuringARunChangesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(QDir(dir.path()).filePath("p.vptx"), programFile("intruder")));
    qputenv("VESPOLAR_PLUGIN_FOLDER", QFile::encodeName(dir.path()));
    Runner r;
    ReloadingBusyState busy(r.macro);
    r.macro.setBusyState(&busy);
    const QString output
        = r.run(QStringLiteral("void p(double a) { double local; local = a * 2; printf(local); }\n"
                               "x = 1;\np(x);\nprintf(\"done \", x);\n"));
    // Taken back before the checks, which can return early, and before busy goes out of scope
    // ahead of the interpreter.
    r.macro.setBusyState(nullptr);
    qunsetenv("VESPOLAR_PLUGIN_FOLDER");
    // Without a poll no reload would have been tried and the other checks would prove nothing.
    QVERIFY(busy.polls > 0);
    QCOMPARE(output, QStringLiteral("2 \ndone 1 \n"));
    QCOMPARE(r.programList(), QStringList({ QStringLiteral("program p") }));
    QVERIFY(r.global("x"));
}

void TestLoading::consoleLinesOfTheTool_data()
{
    QTest::addColumn<QString>("plugins");
    QTest::addColumn<QString>("line");
    QTest::newRow("missing folder") << QStringLiteral("/nonexistent/Plug-In Programs")
                                    << QStringLiteral("Plug-In Programs folder not found");
    QTest::newRow("name the library lacks") << QStringLiteral(
        VESPOLAR_PLUGIN_FIXTURE) << QStringLiteral("PlugInMissing is missing from plug-in library");
}

// Both problems belong on standard error as one line, and the program must still run and exit with
// 0.
void TestLoading::consoleLinesOfTheTool()
{
    QFETCH(QString, plugins);
    QFETCH(QString, line);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = QDir(dir.path()).filePath(QStringLiteral("run.vptx"));
    QVERIFY(writeFile(file, "printf(\"ran\");\n"));
    QProcess run;
    run.start(QStringLiteral(VESPOLAR_RUN_PROGRAM), { QStringLiteral("--plugins"), plugins, file });
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(run.readAllStandardError()), line + QLatin1Char('\n'));
    QCOMPARE(QString::fromUtf8(run.readAllStandardOutput()), QStringLiteral("ran\n\n"));
}

QTEST_GUILESS_MAIN(TestLoading)
#include "tst_loading.moc"
