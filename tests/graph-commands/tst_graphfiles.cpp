// The graph program's file commands: the kind and creator a graph is saved with, and the
// listing of the current folder by kind.

#include "GraphProgramFixture.h"
#include "support/CurrentFolderGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString number(QWidget *window) { return QString::number(gWindowManager->getWindowNumberFromWindow(window)); }

const QString graphTypeList = QStringLiteral(
    "The graph type must be one of the following:\n  1) Vespolar \n  2) KaleidaGraph \n  3) Igor Packed \n"
    "  4) ATF Text Data \n  5) Tab-Text Data\n  6) pClamp ABF\n  7) Tecella");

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
    void files_data();
    void files();
};

void GraphFilesTest::kindAndCreator_data()
{
    QTest::addColumn<QString>("program"); // %1 window
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("error");
    QTest::newRow("type 0 accepted") << "SetGraphType(%1, 0);" << "vpld" << "VpLX" << "";
    QTest::newRow("type 2") << "SetGraphType(%1, 2);" << "QDAT" << "VpLX" << "";
    QTest::newRow("type 3") << "SetGraphType(%1, 3);" << "IGsU" << "VpLX" << "";
    QTest::newRow("type 4 is tab text") << "SetGraphType(%1, 4);" << "vplt" << "VpLX" << "";
    QTest::newRow("type 5 is tab text") << "SetGraphType(%1, 5);" << "vplt" << "VpLX" << "";
    QTest::newRow("type 6") << "SetGraphType(%1, 6);" << "ABF " << "VpLX" << "";
    QTest::newRow("type 7") << "SetGraphType(%1, 7);" << "TLC " << "VpLX" << "";
    QTest::newRow("type 8 refused") << "SetGraphType(%1, 8);" << "vplx" << "VpLX" << graphTypeList;
    QTest::newRow("negative type refused") << "SetGraphType(%1, -1);" << "vplx" << "VpLX" << graphTypeList;
    QTest::newRow("creator 2") << "SetGraphCreator(%1, 2);" << "vplx" << "QKPT" << "";
    QTest::newRow("creator 3") << "SetGraphCreator(%1, 3);" << "vplx" << "IGR0" << "";
    QTest::newRow("creator 5 then 1")
        << "SetGraphCreator(%1, 3); SetGraphCreator(%1, 5);" << "vplx" << "VpLX" << "";
    QTest::newRow("creator 0 refused") << "SetGraphCreator(%1, 0);" << "vplx" << "VpLX" << graphTypeList;
    QTest::newRow("creator 6 refused") << "SetGraphCreator(%1, 2); SetGraphCreator(%1, 6);" << "vplx" << "QKPT"
                                       << graphTypeList;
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
    runner.run(program.arg(number(window)));
    QCOMPARE(runner.errorText(), error);
    QCOMPARE(fourCharCodeToString(window->document->typeCode), type);
    QCOMPARE(fourCharCodeToString(window->document->creatorCode), creator);
}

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
    for (const char *name : { "notes.vptx", "README", "X.TXT", "g.vplx", "d.abf", ".hidden" })
        touch(folder.filePath(QString::fromLatin1(name)));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    CurrentFolderGuard guard;
    QVERIFY(QDir::setCurrent(folder.path()));
    GraphProgramRunner runner;
    const QString output = runner.run(program + QStringLiteral(";\n"));
    QCOMPARE(runner.errorText(), error);
    if (error.isEmpty())
        QCOMPARE(output, listed.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

int main(int argc, char **argv)
{
    GraphCommandsApplication application(QStringLiteral("Vespolar"), argc, argv);
    startGraphCommandsApplication(application);
    GraphFilesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphfiles.moc"
