// The README's example programs, each run through the run-program tool as a
// file with a line that calls its program: they load and run without an error.

#include "../support/ReadmeExamples.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestReadme : public QObject
{
    Q_OBJECT

private slots:
    void exampleProgramsRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        const QStringList files = readme::programFiles();
        QVERIFY2(files.size() >= 5, "the README has fewer example programs than expected");
        // A program's name is the word after "program", or its title up to a "/".
        const QRegularExpression header(
            QStringLiteral("\\bprogram\\s+(?:\"([^\"/]+)|'([^'/]+)|(\\w+))"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString &text : files) {
            const QRegularExpressionMatch m = header.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            const QString name = m.captured(1) + m.captured(2) + m.captured(3);
            QTest::newRow(qPrintable(text.section(QLatin1Char('\n'), 0, 0) + QLatin1Char(' ') + name))
                << text << name;
        }
    }

    void exampleProgramsRun()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("example.vptx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((text + name + QLatin1Char('\n')).toUtf8());
        file.close();

        QProcess run;
        run.start(QStringLiteral(VESPOLAR_RUN_PROGRAM), { path });
        QVERIFY2(run.waitForFinished(60000), "run-program did not finish");
        const QString output = QString::fromUtf8(run.readAllStandardOutput());
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(output));
        QCOMPARE(QString::fromLocal8Bit(run.readAllStandardError()), QString());
        QVERIFY2(!output.contains(QLatin1String("-----")), qPrintable(output)); // no error report
        QVERIFY2(!output.trimmed().isEmpty(), "the program wrote nothing");
    }
};

QTEST_GUILESS_MAIN(TestReadme)
#include "tst_readme.moc"
