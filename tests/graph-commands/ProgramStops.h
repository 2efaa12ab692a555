// The check that a graph program stops with a report.
#pragma once

#include "GraphProgramFixture.h"

#include <QtTest>

// Runs the program (%1 the window's number) and then a print that must not run; the run
// stops with report, after the number line when line (%1 likewise) is not empty.
inline void checkProgramStops(GraphProgramRunner &runner, QWidget *window, const QString &program, const QString &line,
                              const QString &report)
{
    const QString w = QString::number(gWindowManager->getWindowNumberFromWindow(window));
    const QString out = runner.run(QString(program).replace(QStringLiteral("%1"), w) + QStringLiteral(" print(6 * 7);"));
    QCOMPARE(runner.errorText(), report);
    if (!line.isEmpty())
        QVERIFY2(out.contains(QString(line).replace(QStringLiteral("%1"), w)), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("42")), qPrintable(out));
}
