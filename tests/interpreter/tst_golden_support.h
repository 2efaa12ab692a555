#pragma once
// The program corpus: every case of a flavour's folder is run by the
// run-program tool and its output compared with the expected text beside it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QtTest>

#include <vector>

namespace golden {

inline QString corpusFolder(const char *flavour)
{
    return QStringLiteral(VESPOLAR_SOURCE_DIR "/tests/interpreter/programs/")
        + QLatin1String(flavour);
}

inline QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A line diff of expected against actual ("-" expected only, "+" actual only).
inline QString lineDiff(const QString &expected, const QString &actual)
{
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = actual.split(QLatin1Char('\n'));
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    std::vector<std::vector<int>> common(
        std::size_t(n + 1), std::vector<int>(std::size_t(m + 1), 0));
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j) {
            common[std::size_t(i)][std::size_t(j)] = a[i] == b[j]
                ? common[std::size_t(i + 1)][std::size_t(j + 1)] + 1
                : qMax(common[std::size_t(i + 1)][std::size_t(j)],
                    common[std::size_t(i)][std::size_t(j + 1)]);
        }
    }
    QString diff;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            diff += QStringLiteral("  ") + a[i++] + QLatin1Char('\n');
            ++j;
        } else if (j < m
            && (i == n
                || common[std::size_t(i)][std::size_t(j + 1)]
                    >= common[std::size_t(i + 1)][std::size_t(j)])) {
            diff += QStringLiteral("+ ") + b[j++] + QLatin1Char('\n');
        } else {
            diff += QStringLiteral("- ") + a[i++] + QLatin1Char('\n');
        }
    }
    return diff;
}

// One row per case of the flavour's folder.
inline void addCases(const char *flavour)
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    const QDir folder(corpusFolder(flavour));
    const QStringList cases
        = folder.entryList({ QStringLiteral("*.vptx") }, QDir::Files, QDir::Name);
    QVERIFY2(!cases.isEmpty(), qPrintable(folder.path()));
    for (const QString &name : cases) {
        const QString base = folder.filePath(name.chopped(5));
        QTest::newRow(qPrintable(name))
            << base + QStringLiteral(".vptx") << readFile(base + QStringLiteral(".out"));
    }
}

// Runs the case through the run-program tool and compares what it prints.
inline void checkCase(const char *flavour)
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    // From the case's folder, so that reports name the file as the case does.
    const QFileInfo file(program);
    QProcess run;
    run.setWorkingDirectory(file.absolutePath());
    run.start(QStringLiteral(VESPOLAR_RUN_PROGRAM),
        { QStringLiteral("--flavour"), QLatin1String(flavour), file.fileName() });
    QVERIFY2(run.waitForFinished(60000), "run-program did not finish");
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QVERIFY2(
        run.exitStatus() == QProcess::NormalExit && (run.exitCode() == 0 || run.exitCode() == 1),
        qPrintable(QStringLiteral("exit code %1").arg(run.exitCode())));
    const QString actual = QString::fromUtf8(run.readAllStandardOutput());
    if (actual != expected)
        QFAIL(qPrintable(QStringLiteral("output differs (- expected, + actual):\n")
            + lineDiff(expected, actual)));
}

} // namespace golden
