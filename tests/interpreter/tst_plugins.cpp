// Compiled plug-in functions, with the test library built beside the
// run-program tool: registration from the list file, the parameter block of
// every kind, what comes back, and the statuses.

#include "interpreter/Macro.h"
#include "tst_runner_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Registers the fixture library in the constructor, so each test that creates a Runner starts with
// the plug-in functions already callable.
struct Runner : ProgramRunner
{
    Runner()
    {
        macro.AddPluginFunctions(
            QDir(QStringLiteral(VESPOLAR_PLUGIN_FIXTURE)), QStringLiteral("TestPlugIn.so"));
    }
};

} // namespace

class TestPlugIns : public QObject
{
    Q_OBJECT

private slots:
    void listedFunctionsTheLibraryHasAreRegistered();
    // Qt Test pairs a slot with the _data slot of the same name and runs it once per row, so the
    // two must be renamed together.
    void argumentsGoInAndComeBack_data();
    void argumentsGoInAndComeBack();
    void statusesReportTheirMessageAndStillWriteBack_data();
    void statusesReportTheirMessageAndStillWriteBack();
    void aLibraryWithoutListOrThatDoesNotLoadAddsNothing();
};

void TestPlugIns::listedFunctionsTheLibraryHasAreRegistered()
{
    Runner r;
    QStringList names;
    for (const auto &p : r.macro.programs) {
        QVERIFY(p->plugInFunction);
        QCOMPARE(p->isProgram, qint16(0));
        names << QString::fromLatin1(r.macro.symbolName(p->nameId));
    }
    // An ordered comparison: the functions must be registered in exactly this sequence, with
    // nothing else in the program list.
    QCOMPARE(names,
        QStringList({ QStringLiteral("PlugInTransform"), QStringLiteral("PlugInStatus"),
            QStringLiteral("PlugInEmpty"), QStringLiteral("PlugInOthers") }));
    QCOMPARE(r.macro.userTable().count, 4);
    QCOMPARE(r.run(QStringLiteral("ListPrograms;\n")),
        QStringLiteral("\nPlug-In Programs and Functions\nvoid PlugInTransform\nvoid PlugInStatus\n"
                       "void PlugInEmpty\nvoid PlugInOthers\n"));
}

void TestPlugIns::argumentsGoInAndComeBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("output");
    // Each argument comes back changed: 4 becomes 8, 1.25 becomes 1.75, true becomes false, and
    // the string gains "!". The array grows from 3 to 4 elements, the new one holding 6, which
    // equals 1 + 2 + 3. In the output, numbers and booleans bring their own trailing blank and
    // strings do not.
    QTest::newRow("scalars, a changed string, a resized array")
        << QStringLiteral(
               "int i = 4;\ndouble r = 1.25;\nbool b = true;\nstring s = \"abc\";\ndouble a[3];\n"
               "a[0] = 1; a[1] = 2; a[2] = 3;\n"
               "PlugInTransform(i, r, b, s, a);\n"
               "printf(i, r, b, s, \" \", arraysize(a), a[3]);\n")
        << QStringLiteral("8 1.75 false abc! 4 6 \n");
    // The changes have to travel back through two calls, from the plug-in to the parameters of
    // call and from there to the globals. The int i passes through a double parameter and still
    // prints as 8.
    QTest::newRow("through a procedure's parameters") << QStringLiteral(
        "void call(double n, double x, bool flag, string text, double values[]) "
        "{ PlugInTransform(n, x, flag, text, values); }\n"
        "int i = 4;\ndouble r = 1.25;\nbool b = true;\nstring s = \"abc\";\ndouble a[1];\n"
        "a[0] = 2;\ncall(i, r, b, s, a);\nprintf(i, r, b, s, \" \", arraysize(a), a[1]);\n")
                                                      << QStringLiteral("8 1.75 false abc! 2 2 \n");
    QTest::newRow("null text and negative count read as empty") << QStringLiteral(
        "string s = \"abc\";\ndouble a[3];\nPlugInEmpty(s, a);\n"
        "printf(\"[\", s, \"] \", arraysize(a));\n") << QStringLiteral("[] 0 \n");
    QTest::newRow("series, scaled, boolean and string arrays") << QStringLiteral(
        "series ser[5];\nscaledshort sc[2];\nbool flags[2];\nstring names[2];\n"
        "flags[0] = false;\nnames[0] = \"one\";\nnames[1] = \"two\";\n"
        "PlugInOthers(ser, sc, flags, names);\n"
        "printf(arraysize(ser), ser[0], ser[3], sc[0], sc[1], flags[0], flags[1], names[0], \" \", "
        "names[1]);\n") << QStringLiteral("4 10 16 15 1 true false one new\n");
    // The extra parentheses turn i into an expression, so the plug-in's change has no variable to
    // return to and i stays 0. Passed plainly, a 0 would come back as 1.
    QTest::newRow("by value: nothing comes back")
        << QStringLiteral("int i = 0;\nPlugInStatus((i));\nprintf(i);\n") << QStringLiteral("0 \n");
    // The argument adds nothing to the parameter block, so the plug-in finds too few parameters.
    // The leading line break in the expected text selects the comparison of the message alone.
    QTest::newRow("array list gets no record")
        << QStringLiteral("arraylist l[1];\nPlugInStatus(l);\nprintf(\"after\");\n")
        << QStringLiteral("\nToo few parameters were passed to the precompiled plug-in\n");
}

void TestPlugIns::argumentsGoInAndComeBack()
{
    QFETCH(QString, text);
    QFETCH(QString, output);
    Runner r;
    const QString actual = r.run(text);
    // An expected text that starts with a line break is an error message. Sections 0 to 1 are the
    // empty piece before that break and the message line; whatever the report prints after them is
    // not compared.
    if (output.startsWith(QLatin1Char('\n')))
        QCOMPARE(actual.section(QLatin1Char('\n'), 0, 1) + QLatin1Char('\n'), output);
    else
        QCOMPARE(actual, output);
    // Locals must be released after a failed call as well as after a normal one.
    QCOMPARE(r.macro.localCount, 0);
}

void TestPlugIns::statusesReportTheirMessageAndStillWriteBack_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("-1")
        << -1
        << QStringLiteral("Incorrect number of parameters were passed to the precompiled plug-in");
    QTest::newRow("-2") << -2
                        << QStringLiteral(
                               "Too few parameters were passed to the precompiled plug-in");
    QTest::newRow("-3")
        << -3
        << QStringLiteral("A parameter was not of the type expected by the precompiled plug-in");
    // A number without a text of its own falls back to the general message, which quotes it.
    QTest::newRow("7") << 7
                       << QStringLiteral("Error reported by precompiled add-on. Error number 7");
}

void TestPlugIns::statusesReportTheirMessageAndStillWriteBack()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    Runner r;
    // The plug-in returns the value it receives in k as its status, so each row chooses its own
    // error. A nonzero status must stop the program before the printf.
    const QString output = r.run(
        QStringLiteral("int k = %1;\nPlugInStatus(k);\nprintf(\"not reached\");\n").arg(status));
    QCOMPARE(output.section(QLatin1Char('\n'), 1, 1), message);
    QVERIFY(output.contains(QStringLiteral("PlugInStatus(<<k>>);")));
    QVERIFY(!output.contains(QLatin1String("not reached")));
    // Globals survive the aborted run, so a second program can read k. The plug-in had added 1
    // before returning, and that must be stored despite the error: -2 prints as -1, 7 as 8.
    QCOMPARE(r.run(QStringLiteral("printf(k);\n")), QStringLiteral("%1 \n").arg(status + 1));
    QCOMPARE(r.macro.localCount, 0);
}

void TestPlugIns::aLibraryWithoutListOrThatDoesNotLoadAddsNothing()
{
    Runner r;
    const std::size_t loaded = r.macro.programs.size();
    // The library is there; the list file of this name is not.
    r.macro.AddPluginFunctions(QDir(QStringLiteral(VESPOLAR_PLUGIN_FIXTURE)), QStringLiteral("Absent.so"));
    QCOMPARE(r.macro.programs.size(), loaded);

    // A list file beside something that is no library.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile library(QDir(dir.path()).filePath(QStringLiteral("Broken.so")));
    QVERIFY(library.open(QIODevice::WriteOnly) && library.write("not a library") > 0);
    // Closing writes the buffered bytes to disk before AddPluginFunctions opens the file by its
    // path.
    library.close();
    // The list file shares the library's base name. It names a function that is already
    // registered, so a failed load could also disturb the existing entry.
    QFile list(QDir(dir.path()).filePath(QStringLiteral("Broken.functionList")));
    QVERIFY(list.open(QIODevice::WriteOnly) && list.write("PlugInStatus\n") > 0);
    list.close();
    r.macro.AddPluginFunctions(QDir(dir.path()), QStringLiteral("Broken.so"));
    QCOMPARE(r.macro.programs.size(), loaded);
    // The function from the first library must still run: k goes in as 0, which is the status for
    // success, and comes back as 1.
    QCOMPARE(r.run(QStringLiteral("int k = 0;\nPlugInStatus(k);\nprintf(k);\n")), QStringLiteral("1 \n"));
}

QTEST_GUILESS_MAIN(TestPlugIns)
#include "tst_plugins.moc"
