/*
 * Runs LogFile against real files in the folder that XDG_DATA_HOME points to. initTestCase runs
 * first, setting the application name and insisting on the variable, since every later expectation
 * is built from both. The tests then append through LogFile and read the bytes back with
 * contents(). They share one folder, so those that depend on its state set that state up
 * themselves.
 */
#include "framework/LogFile.h"

#include <QtTest>

namespace {

QString dataFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Vespolar";
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // The marker makes a missing or locked file fail a comparison instead of passing for an empty
    // one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestLogFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pathLivesUnderDataHomeWithNameUnchanged();
    void missingFolderIsCreated();
    void appendsFollowExistingContentInCallOrder();
    void impossibleFolderGivesTwoDebugLines();
};

void TestLogFile::initTestCase()
{
    // As the application object does: a name and no organisation.
    QCoreApplication::setApplicationName("Vespolar");
    QCoreApplication::setOrganizationName(QString());
    QVERIFY(!qEnvironmentVariable("XDG_DATA_HOME").isEmpty());
}

void TestLogFile::pathLivesUnderDataHomeWithNameUnchanged()
{
    QCOMPARE(LogFile("Vespolar").path(), dataFolder() + "/Vespolar.log");
    QCOMPARE(LogFile("MixedCase Name.txt").path(), dataFolder() + "/MixedCase Name.txt.log");
}

void TestLogFile::missingFolderIsCreated()
{
    QDir(dataFolder()).removeRecursively();
    LogFile log("Fresh");
    log.append("first", "second");
    QCOMPARE(contents(log.path()), QByteArray("first\nsecond\n"));
}

void TestLogFile::appendsFollowExistingContentInCallOrder()
{
    LogFile log("Existing");
    QVERIFY(QDir().mkpath(dataFolder()));
    {
        // The inner block closes the file, so the earlier entry is on disk before LogFile appends.
        QFile file(log.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("earlier entry\n");
    }
    log.append("NI search", "found: Dev1 (µs timing)");
    log.append("second message", "");
    // Message and detail each end in a newline, so an empty detail leaves a blank line.
    QCOMPARE(contents(log.path()),
             QByteArray("earlier entry\nNI search\nfound: Dev1 (\xC2\xB5s timing)\nsecond message\n\n"));
}

void TestLogFile::impossibleFolderGivesTwoDebugLines()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // A regular file standing where a parent folder is needed makes creating the folder fail,
    // whatever the user's rights.
    const QString regularFile = scratch.filePath("not-a-folder");
    {
        QFile file(regularFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", regularFile.toLocal8Bit());
    LogFile log("Vespolar");
    // Restored before the checks: the path stays the one fixed at construction.
    qputenv("XDG_DATA_HOME", savedDataHome);

    QCOMPARE(log.path(), regularFile + "/Vespolar/Vespolar.log");
    // Must be registered before append(); an expected message that does not arrive fails the test.
    QTest::ignoreMessage(QtDebugMsg, "writeToLog could not open log file : ");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(log.path()));
    log.append("lost", "entry");
    QVERIFY(QFileInfo(regularFile).isFile());
    QCOMPARE(QFileInfo(regularFile).size(), 0);
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
