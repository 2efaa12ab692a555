// The fit-data tool run as a program: the JSON of a fit of a NIST file from its start and
// of a plain x y file, and the messages and exit codes of what it refuses.

#include "support/TestData.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// Tests the tool from outside, as a child process: arguments and files go in, and the exit code,
// the JSON on standard output and the text on standard error are compared.
class FitDataTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is removed with it, so files written for the data rows
    // are still there when the rows run.
    QTemporaryDir folder;

    // A file in the test's folder.
    QString write(const QString& name, const QByteArray& text)
    {
        // Returns the full path, or an empty string if the file cannot be opened. Leaving the
        // function destroys the QFile, which flushes and closes it before the tool reads it.
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(text);
        return file.fileName();
    }

private slots:
    // Exit code 0 means a fit was made, 1 that the input or equation was refused, 2 that the
    // command line itself was incomplete.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("parameters"); // in the JSON
        QTest::addColumn<QString>("message"); // part of standard error

        const QString line = write(QStringLiteral("line.txt"), "# x y\n0 1\n\n1 3.01\n2 4.99\n3 7\n");
        const QString word = write(QStringLiteral("word.txt"), "0 1\n1 two\n");
        QTest::newRow("plain points") << QStringList{"--equation", "a * x + b", line} << 0 << 2 << QString();
        QTest::newRow("faster") << QStringList{"--faster", "--equation", "a * x + b", "--start", "1,0", line} << 0 << 2
                                << QString();
        // One amplitude, one time constant and the constant make three parameters.
        QTest::newRow("exponential") << QStringList{"--method", "exponential", "--constant", line} << 0 << 3
                                     << QString();
        QTest::newRow("missing file") << QStringList{"--equation", "a * x", folder.filePath("none.txt")} << 1 << 0
                                      << QStringLiteral("could not be opened");
        QTest::newRow("not a number") << QStringList{"--equation", "a * x", word} << 1 << 0
                                      << QStringLiteral("Line 2");
        QTest::newRow("no x") << QStringList{"--equation", "a * t", line} << 1 << 0
                              << QStringLiteral("did not contain an 'x' symbol");
        QTest::newRow("equation that does not load") << QStringList{"--equation", "a * x +", line} << 1 << 0
                                                     << QStringLiteral("fit-data: ");
        QTest::newRow("start of the wrong count") << QStringList{"--equation", "a * x + b", "--start", "1", line} << 1
                                                  << 0 << QStringLiteral("2 parameters (a, b); 1 start values");
        QTest::newRow("no file") << QStringList{"--equation", "a * x"} << 2 << 0 << QStringLiteral("usage");
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(int, parameters);
        QFETCH(QString, message);
        QProcess tool;
        tool.start(QStringLiteral(VESPOLAR_FIT_DATA), arguments);
        // Also fails when the tool could not be started or needs more than two minutes.
        QVERIFY(tool.waitForFinished(120000));
        const QString error = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exitCode);
        if (exitCode == 0) {
            // Output that is not JSON yields an empty object, whose parameter count of 0 then
            // fails the comparison.
            const QJsonObject json = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
            QCOMPARE(json.value(QStringLiteral("parameters")).toArray().size(), parameters);
            // Only the presence of these keys is checked, since a value such as the elapsed time
            // differs from run to run.
            for (const char* key : {"criterion", "evaluations", "converged", "reason", "milliseconds"})
                QVERIFY2(json.contains(QLatin1String(key)), key);
        } else {
            QVERIFY2(error.contains(message), qPrintable(error));
        }
    }

    // A NIST file, read from its data section, fitted from its first start.
    void nistFile()
    {
        const QString path = QStringLiteral(VESPOLAR_TESTDATA_DIR "/nist/BoxBOD.dat");
        if (!QFile::exists(path))
            SKIP_WITHOUT_TESTDATA("no NIST reference files");
        QProcess tool;
        tool.start(QStringLiteral(VESPOLAR_FIT_DATA),
                   {QStringLiteral("--equation"), QStringLiteral("b1*(1-exp(-b2*x))"), QStringLiteral("--start"),
                    QStringLiteral("1,1"), path});
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitCode(), 0);
        const QJsonObject json = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
        const QJsonArray p = json.value(QStringLiteral("parameters")).toArray();
        QCOMPARE(p.size(), 2);
        // Dividing by the certified value and subtracting 1 gives the relative error, so one
        // tolerance suits both parameters despite their different sizes.
        QVERIFY(std::fabs(p.at(0).toDouble() / 2.1380940889E+02 - 1) < 1e-8);
        QVERIFY(std::fabs(p.at(1).toDouble() / 5.4723748542E-01 - 1) < 1e-8);
        QVERIFY(json.value(QStringLiteral("converged")).toBool());
        // The criterion is the sum of squares divided by the number of points. Six points times
        // about 194.67 give the certified 1168.01.
        QVERIFY(std::fabs(6 * json.value(QStringLiteral("criterion")).toDouble() / 1.1680088766E+03 - 1) < 1e-8);
    }
};

// The test needs no windows of its own, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(FitDataTest)
#include "tst_fitdata.moc"
