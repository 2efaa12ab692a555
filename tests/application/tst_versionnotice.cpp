// The notice of a newer version: the version order, the decision, the notice and its
// answers, and the record read from the data folder.

#include "GraphTestApplication.h"
#include "UrlCatcher.h"
#include "application/VersionNotice.h"
#include "application/VespolarApplication.h"
#include "calculator/VesCalcMenus.h"
#include "framework/Settings.h"
#include "framework/WindowManagerApplication.h"

#include "support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Each call opens the application's own settings by domain and product name, so separate Settings
// objects in these tests meet in one stored state. That shared state is why the skip keys have to
// be cleared between tests.
Settings store()
{
    return Settings(gDomainName, QString::fromLatin1(kVespolarProduct));
}

// Both keys go, because a leftover number is enough by itself to quiet a version: the "number
// only, same" row below expects no notice for 1.8 when just 1.8 is stored as a number.
void forgetSkips()
{
    Settings settings = store();
    settings.remove(QStringLiteral("/skipVersionNumber"));
    settings.remove(QStringLiteral("/skipVersionString"));
    settings.sync();
}

QStringList buttonTexts(QWidget* modal)
{
    QStringList texts;
    // The cast is unchecked, so the caller must already know that the widget is a message box. The
    // texts keep their "&" mnemonic marks.
    for (QAbstractButton* button : static_cast<QMessageBox*>(modal)->buttons())
        texts << button->text();
    return texts;
}

} // namespace

class VersionNoticeTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each data row, so a skip stored by
    // one row cannot decide the next.
    void init() { forgetSkips(); }

    void versionNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        // Each further part weighs a tenth of the one before it: 1 + 7/10 + 6/100 = 1.76.
        QTest::newRow("three parts") << "1.7.6" << 1.76;
        QTest::newRow("one part") << "2" << 2.0;
        QTest::newRow("two parts") << "2.0" << 2.0;
        // A part of ten or more carries over: 1 + 10/10 = 2.0, the same number as version 2.0. The
        // number therefore cannot order versions by itself, which the decision rows below rely on.
        QTest::newRow("spill") << "1.10" << 2.0;
        QTest::newRow("empty") << "" << 0.0;
        // A part that is not a number counts as zero but keeps its place: 1 + 0/10 + 3/100 = 1.03.
        QTest::newRow("not a number") << "1.x.3" << 1.03;
    }

    void versionNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        // Sums of decimal fractions are not exact in binary, hence a tolerance instead of
        // equality.
        QVERIFY(qAbs(VersionNotice::versionStringToNumber(text) - number) < 1e-12);
    }

    void decisions_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("skippedText");
        QTest::addColumn<double>("skippedNumber");  // negative: none stored
        QTest::addColumn<bool>("due");
        QTest::newRow("newer") << "1.7.6" << "1.8" << "" << -1.0 << true;
        QTest::newRow("skipped") << "1.7.6" << "1.8" << "1.8" << 1.8 << false;
        QTest::newRow("newer than skipped") << "1.7.6" << "1.9" << "1.8" << 1.8 << true;
        QTest::newRow("same") << "1.7.6" << "1.7.6" << "" << -1.0 << false;
        QTest::newRow("none known") << "1.7.6" << "" << "" << -1.0 << false;
        QTest::newRow("1.10 before 2.0") << "2.0" << "1.10" << "" << -1.0 << false;
        // By number this would come out wrong: 1.12 gives 1 + 12/10 = 2.2, more than 2.0. The
        // expected answer needs a comparison part by part.
        QTest::newRow("1.12 before 2.0") << "2.0" << "1.12" << "" << -1.0 << false;
        QTest::newRow("1.10 after 1.9") << "1.9" << "1.10" << "" << -1.0 << true;
        // The opposite trap: 1.20 gives 3.0 and 2.0.1 gives 2.01, so by number the newer version
        // would look older.
        QTest::newRow("2.0.1 after 1.20") << "1.20" << "2.0.1" << "" << -1.0 << true;
        // The stored text outranks the stored number. 1.10 also turns into 2.0, so going by the
        // number would treat it as already skipped, while the text 1.9 shows that it is newer.
        QTest::newRow("older skipped text") << "1.7.6" << "1.10" << "1.9" << 2.0 << true;
        // With no text stored, the number is the fallback: 1.8 equals the skipped 1.8 and stays
        // quiet, and 1.9 in the next row does not.
        QTest::newRow("number only, same") << "1.7.6" << "1.8" << "" << 1.8 << false;
        QTest::newRow("number only, newer") << "1.7.6" << "1.9" << "" << 1.8 << true;
    }

    void decisions()
    {
        QFETCH(QString, running);
        QFETCH(QString, latest);
        QFETCH(QString, skippedText);
        QFETCH(double, skippedNumber);
        QFETCH(bool, due);
        Settings settings = store();
        // Keys are written just for the values a row supplies, so "none stored" is tested as a
        // missing key and not as a stored -1 or empty text.
        if (skippedNumber >= 0)
            settings.write(QStringLiteral("/skipVersionNumber"), skippedNumber);
        if (!skippedText.isEmpty())
            settings.write(QStringLiteral("/skipVersionString"), skippedText);
        QCOMPARE(VersionNotice::isDue(running, latest, settings), due);
    }

    void noticeAnswers()
    {
        // The note holds a backslash followed by the letter n, not a line break. The notice turns
        // the pair into a real break, as the expected text shows.
        const LatestVersionRecord record{QStringLiteral("1.8"), QStringLiteral("New\\nfeatures")};
        const QString text = QStringLiteral("New\nfeatures\n\nCurrent version: 1.7.6\nLatest version: 1.8");

        // Return: the download page, nothing stored.
        {
            UrlCatcher catcher;
            ModalAnswerer answerer;
            // The answer is arranged before the notice is offered, so it is ready when the box
            // opens. A failing QVERIFY inside the lambda leaves the lambda only; the failure is
            // recorded and the outer function goes on.
            answerer.pressReturn([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                QVERIFY(!box->parentWidget());
                QVERIFY(wmApp()->dialogShowing);
                QCOMPARE(box->windowTitle(), QStringLiteral("A Newer Version of Vespolar is Available"));
                QCOMPARE(box->text(), text);
                QCOMPARE(box->icon(), QMessageBox::Information);
                QCOMPARE(buttonTexts(box),
                         QStringList({"&Skip This Version", "&Download Later", "&Download Now"}));
                QCOMPARE(box->defaultButton()->text(), QStringLiteral("&Download Now"));
            });
            Settings settings = store();
            VersionNotice::offer(QStringLiteral("1.7.6"), record, settings);
            QVERIFY(answerer.waitUntilDone());
            QCOMPARE(catcher.urls, QStringList{QStringLiteral("https://vespolar.org/download")});
            QVERIFY(!wmApp()->dialogShowing);
            QVERIFY(!settings.contains(QStringLiteral("/skipVersionNumber")));
        }
        // Escape: later, nothing stored, and it comes again.
        for (int round = 0; round < 2; ++round) {
            UrlCatcher catcher;
            ModalAnswerer answerer;
            answerer.pressEscape();
            Settings settings = store();
            VersionNotice::offer(QStringLiteral("1.7.6"), record, settings);
            QVERIFY(answerer.waitUntilDone());
            QVERIFY(catcher.urls.isEmpty());
            QVERIFY(!settings.contains(QStringLiteral("/skipVersionNumber")));
        }
        // Skip: both keys, and 1.8 is quiet from then on while 1.9 is not.
        {
            ModalAnswerer answerer;
            answerer.clickButton(QStringLiteral("Skip This Version"));
            Settings settings = store();
            VersionNotice::offer(QStringLiteral("1.7.6"), record, settings);
            QVERIFY(answerer.waitUntilDone());
        }
        // A fresh Settings object reads the keys back, so the check covers what was stored and not
        // just what the object passed to the notice remembers.
        Settings settings = store();
        QCOMPARE(settings.readDouble(QStringLiteral("/skipVersionNumber"), 0.0), 1.8);
        QCOMPARE(settings.readString(QStringLiteral("/skipVersionString"), QString()), QStringLiteral("1.8"));
        QVERIFY(!VersionNotice::isDue(QStringLiteral("1.7.6"), QStringLiteral("1.8"), settings));
        QVERIFY(VersionNotice::isDue(QStringLiteral("1.7.6"), QStringLiteral("1.9"), settings));
    }

    void recordLoading_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // "missing" for no file
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("note");
        QTest::newRow("missing") << QByteArray("missing") << "" << "";
        QTest::newRow("empty") << QByteArray() << "" << "";
        QTest::newRow("words") << QByteArray("abc\nnote\n") << "" << "";
        QTest::newRow("double dot") << QByteArray("1..2\nnote\n") << "" << "";
        // The explicit length matters: the data starts with a zero byte, and without a length the
        // array would end there and repeat the "empty" row.
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe\x80", 5) << "" << "";
        // The first line is a valid version, so the size alone, 4 + 71680 bytes, must make the
        // whole record be refused.
        QTest::newRow("70 KiB") << QByteArray("1.8\n") + QByteArray(70 * 1024, 'x') << "" << "";
        QTest::newRow("version only") << QByteArray(" 1.8 ") << "1.8" << "";
        // Line ends become plain "\n" and the last one is dropped, but a written-out backslash and
        // n stays as it is. Reading leaves that pair for the notice to convert.
        QTest::newRow("CR LF note") << QByteArray("1.8 \r\nFaster fits.\r\nNew importer.\\nMore.\r\n") << "1.8"
                                    << "Faster fits.\nNew importer.\\nMore.";
    }

    void recordLoading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, version);
        QFETCH(QString, note);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("latest-version.txt"));
        if (bytes != "missing") {
            // The file object lives only in this block; its destructor closes the file and flushes
            // the bytes before the record is read.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const LatestVersionRecord record = VersionNotice::readRecord(path);
        QCOMPARE(record.version, version);
        QCOMPARE(record.note, note);
    }

    // Start-up reads the file in the data folder once and shows the notice from it.
    void startUpReadsTheDataFolder()
    {
        const QString path = VersionNotice::recordPath();
        // Opening a file does not create its folder, and the data folder may not exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1.9\nFaster fits.\\nA new importer.\n");
        // Closing flushes the text to disk, which must happen before the application reads the
        // same path.
        file.close();

        ModalAnswerer answerer;
        answerer.pressEscape([](QWidget* modal) {
            // The picture is taken only after the window is exposed, so that it shows the box as
            // laid out on screen.
            QVERIFY(QTest::qWaitForWindowExposed(modal));
            const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
            QVERIFY(QDir().mkpath(shots));
            QVERIFY(modal->grab().save(shots + QStringLiteral("/version-notice.png")));
        });
        vespolarApp()->checkForUpdate();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(vespolarApp()->latestVersionRecord.version, QStringLiteral("1.9"));
        QCOMPARE(vespolarApp()->latestVersionRecord.note, QStringLiteral("Faster fits.\\nA new importer."));

        // An unreadable record: no notice at all.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("abc\n");
        file.close();
        vespolarApp()->checkForUpdate();
        // The second check must replace the 1.9 record kept from the first one; an unreadable file
        // leaves an empty version, not the earlier one.
        QVERIFY(vespolarApp()->latestVersionRecord.version.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        // The record sits at the path the application itself reads, so it is removed to keep it
        // from feeding a later start-up.
        QFile::remove(path);
    }
};

int main(int argc, char** argv)
{
    // A hand-written main takes the place of QTEST_MAIN because the tests need this application
    // class, created and set up before any test runs.
    VespolarApplication application(QStringLiteral("Vespolar"), argc, argv);
    setUpGraphTestApplication(application);
    VersionNoticeTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_versionnotice.moc"
