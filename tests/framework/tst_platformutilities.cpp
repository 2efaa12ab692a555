/*
 * Checks the URL launcher, the version text and file references against live Qt services. The test
 * object registers itself as the QDesktopServices handler for four schemes, so a successful
 * launch_url ends in receiveUrl, which records the URL and the state of the wait cursor at that
 * moment. The launch tests clear the recorded URLs before each call, because all rows run on the
 * same object, and then compare what arrived. One temporary folder serves both the file rows and
 * the reference test.
 */
#include "framework/PlatformUtilities.h"
#include "support/CurrentFolderGuard.h"

#include <QtTest>
#include <QDesktopServices>
#include <QGuiApplication>

class TestPlatformUtilities : public QObject
{
    Q_OBJECT

public slots:
    // URL handler installed for the tests.
    void receiveUrl(const QUrl& url);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void launchUrlHandsUrlOverUnderWaitCursor_data();
    void launchUrlHandsUrlOverUnderWaitCursor();
    void launchUrlRefusesEmptyAndInvalidText_data();
    void launchUrlRefusesEmptyAndInvalidText();
    void versionIsFixed();
    void referencesHoldAbsolutePaths();

private:
    QTemporaryDir m_folder;
    QList<QUrl> m_received;           // URLs the handler got
    QList<bool> m_waitCursorShowing;  // whether the wait cursor was up at each
};

// QDesktopServices finds this slot by name through the meta-object, so a new name must also go
// into the strings in initTestCase.
void TestPlatformUtilities::receiveUrl(const QUrl& url)
{
    m_received.append(url);
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // overrideCursor() is null when no override cursor is set, which counts as not waiting.
    m_waitCursorShowing.append(cursor && cursor->shape() == Qt::WaitCursor);
}

void TestPlatformUtilities::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Every scheme a mangled URL could end up with is caught here, never
    // handed to the desktop.
    QDesktopServices::setUrlHandler("http", this, "receiveUrl");
    QDesktopServices::setUrlHandler("https", this, "receiveUrl");
    QDesktopServices::setUrlHandler("file", this, "receiveUrl");
    QDesktopServices::setUrlHandler("mailto", this, "receiveUrl");
}

void TestPlatformUtilities::cleanupTestCase()
{
    // The schemes must match those registered in initTestCase.
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("mailto");
}

void TestPlatformUtilities::launchUrlHandsUrlOverUnderWaitCursor_data()
{
    QTest::addColumn<QString>("fileName");  // empty: use the text as given
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("expected");

    QTest::newRow("web page") << "" << "https://example.org/x" << QUrl("https://example.org/x");
    // Text without a scheme is expected to arrive as an http URL.
    QTest::newRow("bare host") << "" << "www.example.org" << QUrl("http://www.example.org");
    QTest::newRow("mail") << "" << "mailto:support@example.org?SUBJECT=A question about Vespolar"
                          << QUrl("mailto:support@example.org?SUBJECT=A question about Vespolar");
    // The file rows leave text and expected blank because the test function builds both from the
    // temporary folder.
    QTest::newRow("file with a blank") << "notes 1.txt" << "" << QUrl();
    // Parsed as a plain URL, "run#2.txt" would end at "run" and leave "2.txt" as the fragment.
    QTest::newRow("file with a hash") << "run#2.txt" << "" << QUrl();
}

void TestPlatformUtilities::launchUrlHandsUrlOverUnderWaitCursor()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(QUrl, expected);
    if (!fileName.isEmpty()) {
        const QString path = m_folder.filePath(fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        text = "file://" + path;
        expected = QUrl::fromLocalFile(path);
    }
    m_received.clear();
    m_waitCursorShowing.clear();

    QCOMPARE(launch_url(text), 0);
    QCOMPARE(m_received, QList<QUrl>{expected});
    // A list of exactly one true shows that the URL was handed over once, while the wait cursor
    // was up; the next check shows the cursor was taken down again.
    QCOMPARE(m_waitCursorShowing, QList<bool>{true});
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestPlatformUtilities::launchUrlRefusesEmptyAndInvalidText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    // The bracket of the IPv6 host is never closed, so QUrl rejects the text.
    QTest::newRow("broken host") << "https://[::1";
    QTest::newRow("broken file URL") << "file://[x";
}

void TestPlatformUtilities::launchUrlRefusesEmptyAndInvalidText()
{
    QFETCH(QString, text);
    m_received.clear();
    QCOMPARE(launch_url(text, nullptr), -1);
    QVERIFY(m_received.isEmpty());
    // A refusal must not leave an override cursor behind either.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestPlatformUtilities::versionIsFixed()
{
    QCOMPARE(vespolarVersion(), QString("1.7.6"));
}

void TestPlatformUtilities::referencesHoldAbsolutePaths()
{
    CurrentFolderGuard guard;
    // The current folder belongs to the whole process, and both relative names below are resolved
    // against it.
    QVERIFY(QDir::setCurrent(m_folder.path()));
    QFile file("relative.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    FSRef reference;
    QCOMPARE(GetFSRefFromFileInfo(QFileInfo("relative.txt"), reference), 0);
    // QDir::current() gives the folder as the system resolves it, which can differ from
    // m_folder.path() when a symbolic link lies on the way.
    QCOMPARE(reference.path, QDir::current().absoluteFilePath("relative.txt"));
    // A folder directly under the root has a reference too.
    QCOMPARE(GetFSRefFromFileInfo(QFileInfo(QDir::tempPath()), reference), 0);
}

// The cursor checks need a GUI application, so the guiless main would not do here.
QTEST_MAIN(TestPlatformUtilities)
#include "tst_platformutilities.moc"
