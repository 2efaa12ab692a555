// The file built-ins on the calculator layer: window titles count as files,
// file kinds decide what is text, and the preferences folder.

#include "CalcTestLayer.h"

#include "framework/FindReplaceDialog.h"
#include "support/CurrentFolderGuard.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

// Small programs are run on the application's interpreter and their printed output is compared, to
// check the file built-ins together with the windows and folders around them. A fresh application
// is started before each test and torn down after it. Both tests change or may change the current
// folder, which belongs to the whole process, so each holds a CurrentFolderGuard.
class TestCalcFiles : public QObject
{
    Q_OBJECT

    // Runs a program on the application's interpreter: what it wrote.
    QString run(const QString& text)
    {
        return calclayer::runProgram(text);
    }

private slots:
    void init() { calclayer::start(); }
    void cleanup() { calclayer::tearDown(); }

    void windowsAndFileKinds()
    {
        CurrentFolderGuard guard;
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        for (const char* name : { "notes.txt", "notes.vptx", "data.abf" }) {
            QFile file(QString::fromLatin1(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        VesCalcTextWindow* window = calclayer::newWindow();
        QVERIFY(window);
        const QString title = window->objectName();
        QVERIFY(!title.isEmpty());
        // No file has the window's title, so a true result from FileExists for it can come only
        // from the open window.
        QVERIFY(!QFileInfo::exists(title));
        // The Find dialog is a window with an object name too, but it holds no text file:
        // IsATextFile("Find") must be false although the dialog exists.
        gTextSearch->poseFindOrReplace(TextSearch::Find);
        QVERIFY(gTextSearch->findDialog());
        QCOMPARE(gTextSearch->findDialog()->objectName(), QStringLiteral("Find"));

        const QString out = run(QStringLiteral(
            "printf(FileExists(\"%1\"), FileExists(\"notes\"), FileExists(\"none\"), IsATextFile(\"%1\"), "
            "IsATextFile(\"notes.txt\"), IsATextFile(\"data.abf\"), IsATextFile(\"Find\"));\n"
            "s = NewFileName(\"notes.txt\");\nprintf(s);\n")
                                    .arg(title));
        // The seven values follow the order of the calls, each with a blank after it. "notes" is
        // true because notes.vptx exists; data.abf and Find are the two false at the end.
        // NewFileName drops .txt, finds "notes" taken and gives "notes 001".
        QCOMPARE(out, QStringLiteral("true true false true true false false \nnotes 001\n"));
        QVERIFY(run(QStringLiteral("b = IsATextFile(\"none\");\n")).contains(QStringLiteral("File not found")));
    }

    void preferencesFolderIsMadeAndEntered()
    {
        CurrentFolderGuard guard;
        const QString expected
            = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/VesCalculator");
        // The folder is removed first, so that the built-in has to create it and cannot merely
        // enter one left by an earlier run.
        QDir(expected).removeRecursively();
        QCOMPARE(run(QStringLiteral("SetPreferencesFolder;\n")), QString());
        // Canonical paths are compared because the current folder may be reported with symbolic
        // links resolved.
        QCOMPARE(QDir::current().canonicalPath(), QDir(expected).canonicalPath());
    }
};

VESPOLAR_CALC_TEST_MAIN(TestCalcFiles)
#include "tst_calcfiles.moc"
